/*
 * Translates positions and moves between the engine's records, the GUI's byte image and a 32-bit
 * packed move. Positions from the GUI are checked while a local copy is filled, and that copy
 * reaches the caller only when everything fits. Packed moves and GUI records carry no piece
 * numbers, so those are looked up in a position: the one before the move for UnpackSashite, the
 * one after it for SetSashiteFromGui. In the packed and engine forms, from_x 0 marks a drop.
 */
#include "engine/search/convert.h"

#include <cstring>

#include "engine/board/debug.h"

namespace {

// GuiKoma & 0xf -> KomaCode without owner bits.
constexpr KomaCode GuiToEngineTable[16] = {
    0,  // 0 empty
    KomaFU,    KomaKYOU, KomaKEI,   KomaGIN,      KomaKIN,     KomaKAKU,
    KomaHISHA, KomaOU,   KomaTOKIN, KomaNARIKYOU, KomaNARIKEI, KomaNARIGIN,
    0,  // 13 is no piece
    KomaUMA,   KomaRYU,
};

// The rank from which an unpromoted piece of this code could never move
// again: 1 for the last rank, 2 for the last two ranks, 0 none.
int DeadRanks(int code) {
    switch (KomaNoOwner(code)) {
    case KomaKEI: return 2;
    case KomaKYOU:
    case KomaFU: return 1;
    default: return 0;
    }
}

bool OnDeadRank(int code, int y) {
    const int n = DeadRanks(code);
    if (n == 0) return false;
    // The count is mirrored for gote: a knight is stuck on ranks 1 and 2 for sente and on 8 and 9
    // for gote, a pawn or lance on 1 or 9.
    return (code & KomaSENTE) ? y <= n : y >= 10 - n;
}

}  // namespace

// The owner bit is added after the empty test, so a byte with the gote bit but no piece still
// reads as 0.
KomaCode GuiToEngineKoma(int g) {
    const KomaCode c = GuiToEngineTable[g & 0xf];
    if (c == 0) return 0;
    return c | ((g & GuiGoteBit) ? KomaGOTE : KomaSENTE);
}

// A code without owner bits comes out like a sente piece, which lets callers pass a bare kind to
// get the GUI's number for it.
GuiKoma EngineToGuiKoma(int c) {
    GuiKoma g = 0;
    switch (KomaNoOwner(c)) {
    case KomaHISHA: g = 7; break;
    case KomaKAKU: g = 6; break;
    case KomaKIN: g = 5; break;
    case KomaGIN: g = 4; break;
    case KomaKEI: g = 3; break;
    case KomaKYOU: g = 2; break;
    case KomaFU: g = 1; break;
    case KomaOU: g = 8; break;
    case KomaRYU: g = 15; break;
    case KomaUMA: g = 14; break;
    case KomaNARIGIN: g = 12; break;
    case KomaNARIKEI: g = 11; break;
    case KomaNARIKYOU: g = 10; break;
    case KomaTOKIN: g = 9; break;
    default: return 0;
    }
    return (c & KomaGOTE) ? g + GuiGoteBit : g;
}

// Layout from the low bit: from_x 4 bits, from_y 4, to_x 4, to_y 4, my_koma 7, his_koma 7, promote
// 2. A move from (7,7) to (7,6) has the low 16 bits 0x6777.
PackedMove PackSashite(const Sashite& s) {
    if (s.from_x == SashitePassX) return PackedMovePass;
    PackedMove p =
        (PackedMove(s.to_x) & 0xf) << 8 | (PackedMove(s.to_y) & 0xf) << 12 | (PackedMove(s.my_koma) & 0x7f) << 16;
    // A drop leaves the origin, capture and promotion bits at zero, and the zero from_x is how
    // UnpackSashite recognises it.
    if (s.from_x == 0) return p;
    p |= PackedMove(s.from_x) & 0xf;
    p |= (PackedMove(s.from_y) & 0xf) << 4;
    p |= (PackedMove(s.his_koma) & 0x7f) << 23;
    p |= (PackedMove(s.promote) & 0x3) << 30;
    return p;
}

// k must be the position before the move, since the piece numbers are read from its board and
// hands.
void UnpackSashite(const Kyokumen& k, PackedMove p, Sashite* s) {
    if (p == PackedMovePass) {
        *s = MakePassSashite(k.teban);
        return;
    }
    *s = Sashite{};
    s->from_x = PackedFromX(p);
    s->to_x = PackedToX(p);
    s->to_y = PackedToY(p);
    s->my_koma = KomaCode(PackedMyKoma(p));
    if (s->from_x == 0) {
        s->from_y = 0;
        s->his_koma = 0;
        s->promote = 0;
        s->his_number = NumberNASHI;
        const int top = MochiTop(k, KomaKind(s->my_koma));
        s->my_number = top < 0 ? NumberNASHI : top;
        return;
    }
    s->from_y = PackedFromY(p);
    s->his_koma = KomaCode(PackedHisKoma(p));
    s->promote = std::uint8_t(PackedPromote(p));
    auto on_board = [](int x, int y) { return x >= 1 && x <= 9 && y >= 1 && y <= 9; };
    if (!on_board(s->from_x, s->from_y) || !on_board(s->to_x, s->to_y)) {
        // Not a move of this board (4-bit fields reach 15): no pieces.
        s->my_number = NumberNASHI;
        s->his_number = NumberNASHI;
        return;
    }
    // An empty destination holds NumberNASHI in ban, so a move without a capture gets that number
    // with no separate case.
    s->my_number = k.ban[BanCell(s->from_x, s->from_y)];
    s->his_number = k.ban[BanCell(s->to_x, s->to_y)];
}

// Each kind owns a block of slots, filled in this order: board pieces, side 0's hand, side 1's
// hand, then slots not in play. With 3 on the board and hands of 2 and 1, the offsets are 0-2, 3-4
// and 5. On -1, *out is unchanged.
int SetKyokumenFromGui(Kyokumen* out, const std::uint8_t* b, int side) {
    if (side != 0 && side != 1) {
        DebugPrint("side to move %d(ent%d)\n", side, 5);
        return -1;
    }
    Kyokumen t;
    InitKyokumen(&t);
    // Must come before the board scan, which detects a second king by finding its slot already in
    // play.
    for (int i = 0; i < KomaCount; ++i) t.koma[i].x = KomaNotInPlay;
    int placed[9] = {};
    bool pawn_on_file[2][10] = {};

    // Board, rank by rank.
    for (int y = 1; y <= 9; ++y) {
        for (int x = 1; x <= 9; ++x) {
            const KomaCode c = GuiToEngineKoma(b[GuiBanCell(x, y)]);
            if (c == 0) {
                t.ban[BanCell(x, y)] = NumberNASHI;
                continue;
            }
            const int kind = KomaKind(c);
            int slot;
            if (kind == KomaOU) {
                // Kings have fixed slots, 0 for sente and 1 for gote, rather than the next one of
                // a block.
                slot = (c & KomaGOTE) ? 1 : 0;
                if (t.koma[slot].x != KomaNotInPlay) {
                    DebugPrint("two kings at one side(ent%d)\n", 1);
                    return -1;
                }
            } else {
                // Tested before the slot is taken, so a surplus piece cannot spill into the next
                // kind's block. Promoted pieces draw on the block of their base kind.
                if (placed[kind] >= KomaSlotTable.count[kind]) {
                    DebugPrint("(ent%d)\n", 2);
                    return -1;
                }
                slot = KomaSlotTable.first[kind] + placed[kind]++;
            }
            if (!IsKomaPromoted(c) && OnDeadRank(c, y)) {
                DebugPrint("koma without a move at (%d,%d)(ent%d)\n", x, y, 4);
                return -1;
            }
            // KomaNoOwner keeps the promotion bit, so a promoted pawn may share a file with an
            // unpromoted one.
            if (KomaNoOwner(c) == KomaFU) {
                // One pawn rank per file and side is all the position keeps.
                bool& seen = pawn_on_file[(c & KomaGOTE) ? 1 : 0][x];
                if (seen) {
                    DebugPrint("two pawns on file %d(ent%d)\n", x, 6);
                    return -1;
                }
                seen = true;
            }
            t.ban[BanCell(x, y)] = slot;
            t.koma[slot] = KomaEntry{std::uint8_t(x), std::uint8_t(y), c};
        }
    }

    // Hands, GuiKoma kinds 1..7.
    for (int g = 1; g <= 7; ++g) {
        const int kind = KomaKind(GuiToEngineKoma(g));
        const int ns = b[GuiHandCell(0, g)];
        const int ng = b[GuiHandCell(1, g)];
        // Fewer pieces than the count are accepted, more are not: with a count of 2, one rook on
        // the board and one in each hand make 3 and fail. The test also keeps the slot loops below
        // inside the block.
        if (ns + ng + placed[kind] > KomaSlotTable.count[kind]) {
            DebugPrint("(ent%d)\n", 3);
            return -1;
        }
        t.mochigoma[0][kind] = std::uint8_t(ns);
        t.mochigoma[1][kind] = std::uint8_t(ng);
        int slot = KomaSlotTable.first[kind] + placed[kind];
        for (int i = 0; i < ns; ++i, ++slot) t.koma[slot] = KomaEntry{KomaInHand, 0, KomaCode(kind | KomaSENTE)};
        for (int i = 0; i < ng; ++i, ++slot) t.koma[slot] = KomaEntry{KomaInHand, 0, KomaCode(kind | KomaGOTE)};
        placed[kind] += ns + ng;
        // Slots left over are not in play.
        const int end = KomaSlotTable.first[kind] + KomaSlotTable.count[kind];
        for (; slot < end; ++slot) t.koma[slot] = KomaEntry{KomaNotInPlay, 0, KomaCode(kind | KomaGOTE)};
    }
    // A missing king is accepted; its slot still gets the proper code but stays out of play.
    if (t.koma[0].x == KomaNotInPlay) t.koma[0] = KomaEntry{KomaNotInPlay, 0, KomaOU | KomaSENTE};
    if (t.koma[1].x == KomaNotInPlay) t.koma[1] = KomaEntry{KomaNotInPlay, 0, KomaOU | KomaGOTE};

    t.teban = std::uint8_t(side);
    // The derived tables are set up once squares, hands and side are all in place.
    InitFuFiles(&t);
    InitMochiList(&t);
    InitEffects(&t);
    *out = t;
    return 0;
}

void SetGuiFromKyokumen(const Kyokumen& k, std::uint8_t* b) {
    // Clearing first matters for the box cells, which are counted up from zero below.
    std::memset(b, 0, GuiBanSize);
    for (int c = 0; c < 16; ++c) {
        b[GuiBanCell(c, 0)] = GuiBorder;
        b[GuiBanCell(c, 10)] = GuiBorder;
    }
    for (int r = 1; r <= 9; ++r) {
        b[GuiBanCell(0, r)] = GuiBorder;
        b[GuiBanCell(10, r)] = GuiBorder;
        b[GuiBanCell(14, r)] = GuiBorder;
        b[GuiBanCell(15, r)] = GuiBorder;
    }
    b[GuiBanCell(11, 9)] = b[GuiBanCell(12, 9)] = b[GuiBanCell(13, 9)] = GuiBorder;

    for (int y = 1; y <= 9; ++y)
        for (int x = 1; x <= 9; ++x) b[GuiBanCell(x, y)] = EngineToGuiKoma(k.CodeAt(x, y));
    for (int side = 0; side < 2; ++side)
        for (int kind = 1; kind <= 7; ++kind) b[GuiHandCell(side, EngineToGuiKoma(kind))] = k.mochigoma[side][kind];
    // Each slot out of play adds one piece to the box, a missing king included.
    for (int i = 0; i < KomaCount; ++i) {
        if (k.koma[i].x != KomaNotInPlay) continue;
        b[GuiBoxCell(EngineToGuiKoma(KomaSlotTable.kind[i]))] += 1;
    }
}

// Writes the board image and the side; other fields, such as the history, stay as the caller set
// them.
void SetEngineRequestPosition(EngineRequest* r, const Kyokumen& k) {
    SetGuiFromKyokumen(k, r->ban);
    r->teban = k.teban;
}

namespace {

// Whether the record can be taken back on the position after it: the mover
// is the side not to move, its piece (promoted when the record promotes)
// stands on the destination, a board move's origin is empty, and a captured
// piece is an opponent's piece other than the king whose kind the mover now
// holds.  Squares are on the board (checked by the caller).
bool HistoryMoveFits(const Kyokumen& after, const GuiMove& g) {
    const KomaCode mover = GuiToEngineKoma(g.koma);
    if (mover == 0) return false;
    const int side = (mover & KomaGOTE) ? 1 : 0;
    if (after.teban != (side ^ 1)) return false;
    const int there = after.ban[BanCell(g.to_x, g.to_y)];
    if (there < 0 || there >= KomaCount) return false;
    // The record names the piece as it was before the move, so a promoting pawn must be found here
    // as a promoted one.
    if (after.koma[there].code != (mover | (g.promote ? KomaNARI : 0))) return false;
    const KomaCode captured = GuiToEngineKoma(g.captured);
    if (g.from_x == 0) {
        const int kind = KomaKind(mover);
        return captured == 0 && g.promote == 0 && !IsKomaPromoted(mover) && kind >= 1 && kind <= 7;
    }
    if (after.ban[BanCell(g.from_x, g.from_y)] != NumberNASHI) return false;
    if (captured == 0) return true;
    const int kind = KomaKind(captured);
    // A captured promoted piece is looked for in hand under its base kind. MochiTop must find one
    // too, because its number becomes the captured piece's number.
    return (captured & KomaOwnerBit(side)) == 0 && kind >= 1 && kind <= 7 && after.mochigoma[side][kind] > 0 &&
           MochiTop(after, kind) >= 0;
}

}  // namespace

// after is the position the move led to. On failure *s becomes a pass by the side that had just
// moved, so it holds a defined move even with -1.
int SetSashiteFromGui(const Kyokumen& after, const GuiMove& g, Sashite* s) {
    const bool drop = g.from_x == 0;
    // Range checks come first because HistoryMoveFits indexes the board with these squares. A
    // drop's from_y is not tested.
    if (g.to_x < 1 || g.to_x > 9 || g.to_y < 1 || g.to_y > 9 ||
        (!drop && (g.from_x > 9 || g.from_y < 1 || g.from_y > 9))) {
        *s = MakePassSashite(after.teban ^ 1);
        return -1;
    }
    if (!HistoryMoveFits(after, g)) {
        *s = MakePassSashite(after.teban ^ 1);
        return -1;
    }
    *s = Sashite{};
    s->from_x = g.from_x;
    s->from_y = g.from_y;
    s->to_x = g.to_x;
    s->to_y = g.to_y;
    s->my_koma = GuiToEngineKoma(g.koma);
    s->his_koma = GuiToEngineKoma(g.captured);
    s->promote = g.promote;
    // The piece has already moved, so its number is found on the destination, not the origin.
    s->my_number = after.ban[BanCell(g.to_x, g.to_y)];
    if (s->his_koma != 0) {
        // The captured piece is taken to be the top one of its kind in hand.
        const int top = MochiTop(after, KomaKind(s->his_koma));
        s->his_number = top < 0 ? NumberNASHI : top;
    } else {
        s->his_number = NumberNASHI;
    }
    return 0;
}

// A pass gives an all-zero record with valid 0, which ReadChubanRequest refuses in a history. For
// a drop, from_y carries the GUI number of the piece.
GuiMove SashiteToGuiMove(const Sashite& s) {
    GuiMove g{};
    if (s.from_x == SashitePassX) return g;
    g.from_x = std::uint8_t(s.from_x);
    g.from_y = s.from_x == 0 ? EngineToGuiKoma(KomaKind(s.my_koma)) : std::uint8_t(s.from_y);
    g.to_x = std::uint8_t(s.to_x);
    g.to_y = std::uint8_t(s.to_y);
    g.koma = EngineToGuiKoma(s.my_koma);
    g.captured = EngineToGuiKoma(s.his_koma);
    g.promote = s.promote;
    g.valid = 1;
    return g;
}

// A drop is written as column 11 or 12 by side, then the GUI piece number: side 1 dropping a pawn
// on (5,5) starts 12, 1, 5, 5. Bytes 4 and 5 are left as they were.
void SetReplyFromSashite(const Sashite& m, int teban, std::uint8_t* reply) {
    if (m.from_x > 0) {
        reply[0] = std::uint8_t(m.from_x);
        reply[1] = std::uint8_t(m.from_y);
    } else {
        reply[0] = std::uint8_t(11 + teban);
        reply[1] = EngineToGuiKoma(KomaKind(m.my_koma));
    }
    reply[2] = std::uint8_t(m.to_x);
    reply[3] = std::uint8_t(m.to_y);
    reply[6] = m.promote;
    reply[7] = 0;
}

// after is the position in which p would be played, so its side to move is the one dropping. A
// promotion from (8,8) to (2,2) gives 0x12288; a pawn drop by side 0 on (5,5) gives 0x551B. A pass
// gives 0.
int EncodeYosoku(const Kyokumen& after, PackedMove p) {
    if (p == PackedMovePass) return 0;
    int from_x = PackedFromX(p);
    int from_y;
    if (from_x != 0) {
        from_y = PackedFromY(p);
    } else {
        from_x = 11 + after.teban;
        from_y = EngineToGuiKoma(KomaKind(PackedMyKoma(p)));
    }
    // The destination occupies bits 8 to 15 in both forms and is copied without unpacking.
    int v = from_x | (from_y << 4) | int(p & 0xff00);
    if (PackedPromote(p) != 0) v |= 1 << 16;
    return v;
}
