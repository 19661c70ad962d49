// Set-up of the engine position.
#include "engine/board/kyokumen.h"

#include <cstdio>
#include <cstring>

#include "engine/board/effect_update.h"

// Sets up the engine position with its derived tables, builds moves from it and compares two
// positions. InitKyokumen fills koma and ban from the start table, and InitFuFiles and InitEffects
// then derive their records from those, so they must run afterwards. Both hands share one stack
// per kind inside that kind's slot range: with two pawns in one hand and one in the other,
// MochiTop reads entry first + 2. The Init functions rebuild from scratch and can be rerun when
// the board or hands have been written directly.
int MochiTop(const Kyokumen& k, int kind) {
    if (kind < 1 || kind > 7) return -1;
    const int n = k.mochigoma[0][kind] + k.mochigoma[1][kind];
    if (n == 0 || n > KomaSlotTable.count[kind]) return -1;
    return k.mochi_list[KomaSlotTable.first[kind] + n - 1];
}

// Does no legality test. An empty target gives his_number 40 and his_koma 0.
Sashite BoardSashite(const Kyokumen& k, int fx, int fy, int tx, int ty, int promote) {
    Sashite m{};
    m.from_x = fx;
    m.from_y = fy;
    m.to_x = tx;
    m.to_y = ty;
    m.my_number = k.BanAt(fx, fy);
    m.my_koma = k.CodeAt(fx, fy);
    m.his_number = k.BanAt(tx, ty);
    m.his_koma = k.CodeAt(tx, ty);
    m.promote = static_cast<std::uint8_t>(promote ? 1 : 0);
    return m;
}

// The code is built from kind and side, not read from the slot, whose stored code may differ while
// the piece is in hand; gote's pawn becomes 0x47. my_number is -1 when neither hand holds the
// kind.
Sashite DropSashite(const Kyokumen& k, int side, int kind, int tx, int ty) {
    Sashite m{};
    m.to_x = tx;
    m.to_y = ty;
    m.my_number = MochiTop(k, kind);
    m.my_koma = static_cast<KomaCode>(kind | KomaOwnerBit(side));
    m.his_number = NumberNASHI;
    return m;
}

void InitKyokumen(Kyokumen* k) {
    std::memset(k, 0, sizeof *k);
    InitMochiList(k);
    for (int i = 0; i < KomaCount; ++i) k->koma[i].x = KomaNotInPlay;
    // Every empty cell of ban points to this entry, and its code 0 is what lets the walks in
    // InitLineTable pass over such cells.
    k->koma[NumberNASHI] = KomaEntry{0, 0, 0};
    for (int x = 0; x <= 10; ++x) {
        for (int y = 0; y <= 10; ++y) {
            // The index alone sorts the cells: 41 and up is frame, below 40 a piece, and 40 an
            // empty square that needs no entry of its own.
            const int n = KyokumenStartBan[x][y];
            k->ban[BanCell(x, y)] = n;
            if (n >= FrameFirst) {
                k->koma[n] = KomaEntry{static_cast<std::uint8_t>(x), static_cast<std::uint8_t>(y), KomaWAKU};
            } else if (n < KomaCount) {
                // In the start position gote's pieces stand on the low ranks and sente's on the
                // high ones, so the rank decides the owner.
                const int owner = y <= 5 ? KomaGOTE : KomaSENTE;
                k->koma[n] = KomaEntry{static_cast<std::uint8_t>(x), static_cast<std::uint8_t>(y),
                                       static_cast<KomaCode>(KomaSlotTable.kind[n] | owner)};
            }
        }
    }
    k->teban = 0;
    InitFuFiles(k);
    InitEffects(k);
    k->mochi_nonpawn[0] = k->mochi_nonpawn[1] = 0;
}

void InitFuFiles(Kyokumen* k) {
    std::memset(k->fu_file, 0, sizeof k->fu_file);
    for (int i = KomaSlotTable.first[KomaFU]; i < KomaCount; ++i) {
        const KomaEntry& e = k->koma[i];
        // Pieces in hand (x = 0) and slots not in play (0xFF) fall outside 1..9. Promoted pawns
        // are skipped because they do not bar another pawn from the file.
        if (e.x < 1 || e.x > 9 || (e.code & KomaNARI)) continue;
        const int owner = (e.code & KomaSENTE) ? 0 : 1;
        k->fu_file[owner][e.x] = e.y;
    }
}

// The slots of pieces on the board must already have their x, as the others are taken to be free.
void InitMochiList(Kyokumen* k) {
    for (int kind = 1; kind <= 7; ++kind) {
        const int n = k->mochigoma[0][kind] + k->mochigoma[1][kind];
        const int first = KomaSlotTable.first[kind];
        int taken = 0;
        for (int i = first; i < first + KomaSlotTable.count[kind]; ++i) {
            if (k->koma[i].x >= 1 && k->koma[i].x <= 9) continue;
            // Free slots fill the stack in index order. With n = 2 and only slot first on the
            // board, first + 1 and first + 2 go to entries first and first + 1, and later slots
            // leave play.
            if (taken < n) {
                k->mochi_list[first + taken] = i;
                ++taken;
            } else {
                k->koma[i].x = KomaNotInPlay;
            }
        }
    }
    for (int s = 0; s < 2; ++s) {
        int sum = 0;
        for (int kind = 1; kind <= 6; ++kind) sum += k->mochigoma[s][kind];
        k->mochi_nonpawn[s] = static_cast<std::uint8_t>(sum);
    }
}

void InitLineTable(Kyokumen* k) {
    for (int x = 0; x <= 10; ++x) {
        for (int y = 0; y <= 10; ++y) {
            for (int d = 0; d < 8; ++d) {
                int cx = x + DirectionTable[d].dx, cy = y + DirectionTable[d].dy;
                // A step that leaves the 11 by 11 area has no cell to read, so the frame cell
                // records its own index.
                if (cx < 0 || cx > 10 || cy < 0 || cy > 10) {
                    k->line[BanCell(x, y)][d] = k->ban[BanCell(x, y)];
                    continue;
                }
                // Has no bounds test: the nonzero code of the frame cells ends the walk. The
                // starting cell is not examined, so the result lies beyond it even when it is
                // occupied.
                while (k->koma[k->ban[BanCell(cx, cy)]].code == 0) {
                    cx += DirectionTable[d].dx;
                    cy += DirectionTable[d].dy;
                }
                k->line[BanCell(x, y)][d] = k->ban[BanCell(cx, cy)];
            }
        }
    }
}

void InitEffects(Kyokumen* k) {
    InitLineTable(k);
    // Zero counts are enough to empty the lists, since attackers past total are not part of the
    // record.
    for (EffectEntry& e : k->kiki) {
        e.direct[0] = e.direct[1] = 0;
        e.total[0] = e.total[1] = 0;
    }
    for (int i = 0; i < KomaCount; ++i) {
        const KomaEntry& e = k->koma[i];
        if (e.x == 0 || e.x == KomaNotInPlay) continue;
        UpdateKomaEffect(k, e.x, e.y, i, LineNone, +1, 0);
    }
}

namespace {

// A negative j means the field has one index, and the text then shows i alone.
std::string Describe(const char* what, int a, int b, int i, int j = -1) {
    char buf[160];
    if (j >= 0)
        std::snprintf(buf, sizeof buf, "%s[%d][%d]: %d != %d", what, i, j, a, b);
    else
        std::snprintf(buf, sizeof buf, "%s[%d]: %d != %d", what, i, a, b);
    return buf;
}

}  // namespace

std::string KyokumenDifference(const Kyokumen& a, const Kyokumen& b) {
    if (a.teban != b.teban) return Describe("teban", a.teban, b.teban, 0);
    for (int i = 0; i < KomaEntryCount; ++i) {
        const KomaEntry& p = a.koma[i];
        const KomaEntry& q = b.koma[i];
        if (p.x != q.x) return Describe("koma.x", p.x, q.x, i);
        // Both slots are out of play here, so their y and code carry no meaning and may differ.
        if (p.x == KomaNotInPlay) continue;
        if (p.x != 0 && p.y != q.y) return Describe("koma.y", p.y, q.y, i);
        if (p.x != 0 && p.code != q.code) return Describe("koma.code", p.code, q.code, i);
        // The kind is compared without owner and promoted bits, so 0x37 and 0x47 both count as a
        // pawn.
        if (p.x == 0 && KomaKind(p.code) != KomaKind(q.code)) return Describe("koma.kind(hand)", p.code, q.code, i);
    }
    for (int x = 0; x <= 10; ++x)
        for (int y = 0; y <= 10; ++y) {
            const int c = BanCell(x, y);
            if (a.ban[c] != b.ban[c]) return Describe("ban", a.ban[c], b.ban[c], x, y);
            for (int d = 0; d < 8; ++d)
                if (a.line[c][d] != b.line[c][d]) return Describe("line", a.line[c][d], b.line[c][d], c, d);
        }
    for (int sq = 0; sq < 81; ++sq) {
        const EffectEntry& p = a.kiki[sq];
        const EffectEntry& q = b.kiki[sq];
        for (int s = 0; s < 2; ++s) {
            if (p.direct[s] != q.direct[s]) return Describe("kiki.direct", p.direct[s], q.direct[s], sq, s);
            if (p.total[s] != q.total[s]) return Describe("kiki.total", p.total[s], q.total[s], sq, s);
            // The totals were found equal just above, so one bound serves both lists. The second
            // index in the message packs side and list position: 103 is side 1, entry 3.
            for (int i = 0; i < p.total[s]; ++i)
                if (p.attackers[s][i] != q.attackers[s][i])
                    return Describe("kiki.attackers", p.attackers[s][i], q.attackers[s][i], sq, s * 100 + i);
        }
    }
    for (int s = 0; s < 2; ++s) {
        for (int kind = 0; kind < 8; ++kind)
            if (a.mochigoma[s][kind] != b.mochigoma[s][kind])
                return Describe("mochigoma", a.mochigoma[s][kind], b.mochigoma[s][kind], s, kind);
        for (int f = 0; f < 10; ++f)
            if (a.fu_file[s][f] != b.fu_file[s][f]) return Describe("fu_file", a.fu_file[s][f], b.fu_file[s][f], s, f);
        if (a.mochi_nonpawn[s] != b.mochi_nonpawn[s])
            return Describe("mochi_nonpawn", a.mochi_nonpawn[s], b.mochi_nonpawn[s], s);
    }
    for (int kind = 1; kind <= 7; ++kind) {
        // The hand counts already match, so n taken from a holds for b as well. Entries past n are
        // leftovers and are not compared.
        const int n = a.mochigoma[0][kind] + a.mochigoma[1][kind];
        const int first = KomaSlotTable.first[kind];
        for (int i = first; i < first + n && i < KomaCount; ++i)
            if (a.mochi_list[i] != b.mochi_list[i]) return Describe("mochi_list", a.mochi_list[i], b.mochi_list[i], i);
    }
    return {};
}
