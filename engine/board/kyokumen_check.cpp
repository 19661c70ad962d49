// The position's self-check.  It recomputes what make and unmake keep (the
// pawn files, the line table and every effect record) from the board by the
// attack rules alone, without the incremental code it checks, and compares.
// The sanitizer build runs it after every make and unmake, so this file is
// compiled there without the sanitizers' instrumentation and optimised: it
// only reads the position, and at its full speed the check costs about what
// a make costs.
#include <cstdarg>
#include <cstdio>
#include <string>

#include "engine/board/kyokumen.h"

namespace {

bool Refuse(std::string* why, const std::string& text) {
    if (why) *why = text;
    return false;
}

// Refuse with a printf-style reason.
[[gnu::format(printf, 2, 3)]] bool RefuseF(std::string* why, const char* format, ...) {
    char buf[160];
    va_list args;
    va_start(args, format);
    std::vsnprintf(buf, sizeof buf, format, args);
    va_end(args);
    return Refuse(why, buf);
}

bool OnBoard(int x) { return x >= 1 && x <= 9; }

// ban and koma name each other: every cell holds the frame entry of its own
// square, the empty entry or the piece standing there; every piece on the
// board stands in ban; the empty entry is all zero; a slot is on the board,
// in a hand (never a king) or not in play, and keeps its kind.
bool BoardAndSlotsAgree(const Kyokumen& k, std::string* why) {
    const KomaEntry& empty = k.koma[NumberNASHI];
    if (empty.x || empty.y || empty.code) return Refuse(why, "koma[40], the empty entry, is not all zero");
    for (int x = 0; x <= 10; ++x)
        for (int y = 0; y <= 10; ++y) {
            const int n = k.ban[BanCell(x, y)];
            const bool frame = x == 0 || x == 10 || y == 0 || y == 10;
            const KomaEntry* e = n >= 0 && n < KomaEntryCount ? &k.koma[n] : nullptr;
            const bool ok = frame ? n >= FrameFirst && e && e->x == x && e->y == y && e->code == KomaWAKU
                                  : n == NumberNASHI || (n >= 0 && n < KomaCount && e->x == x && e->y == y);
            if (!ok) return RefuseF(why, "ban[%d][%d]: entry %d does not stand there", x, y, n);
        }
    for (int i = 0; i < KomaCount; ++i) {
        const KomaEntry& e = k.koma[i];
        if (e.x == KomaNotInPlay) continue;
        if (e.x == KomaInHand) {
            if (KomaKind(e.code) == KomaOU) return RefuseF(why, "koma[%d]: a king in a hand", i);
        } else if (!OnBoard(e.x) || !OnBoard(e.y) || k.ban[BanCell(e.x, e.y)] != i) {
            return RefuseF(why, "koma[%d]: on (%d, %d) but not in ban there", i, e.x, e.y);
        }
        if (KomaKind(e.code) != KomaSlotTable.kind[i])
            return RefuseF(why, "koma[%d].code: %d is not of its slot's kind", i, e.code);
        const bool one_owner = ((e.code & KomaSENTE) != 0) != ((e.code & KomaGOTE) != 0);
        const int kind = KomaKind(e.code);
        if (e.x != KomaInHand && (!one_owner || (IsKomaPromoted(e.code) && (kind == KomaKIN || kind == KomaOU))))
            return RefuseF(why, "koma[%d].code: %d is no piece of the board", i, e.code);
    }
    return true;
}

// Each kind's hand stack holds the pieces of that kind in hand, each once,
// and mochi_nonpawn counts the hands.
bool HandsAgree(const Kyokumen& k, std::string* why) {
    for (int kind = KomaHISHA; kind <= KomaFU; ++kind) {
        const int n = k.mochigoma[0][kind] + k.mochigoma[1][kind];
        const int first = KomaSlotTable.first[kind], count = KomaSlotTable.count[kind];
        if (n > count) return RefuseF(why, "mochigoma of kind %d: %d, more than its %d slots", kind, n, count);
        int in_hand = 0;
        for (int i = first; i < first + count; ++i) in_hand += k.koma[i].x == KomaInHand;
        if (in_hand != n) return RefuseF(why, "kind %d: %d slots in hand, mochigoma %d", kind, in_hand, n);
        std::uint32_t seen = 0;  // bit i - first
        for (int j = first; j < first + n; ++j) {
            const int i = k.mochi_list[j];
            if (i < first || i >= first + count || k.koma[i].x != KomaInHand)
                return RefuseF(why, "mochi_list[%d]: %d is not a piece of kind %d in hand", j, i, kind);
            if (seen & (1u << (i - first))) return RefuseF(why, "mochi_list[%d]: %d stands twice", j, i);
            seen |= 1u << (i - first);
        }
    }
    for (int s = 0; s < 2; ++s) {
        int sum = 0;
        for (int kind = KomaHISHA; kind < KomaFU; ++kind) sum += k.mochigoma[s][kind];
        if (k.mochi_nonpawn[s] != sum) return RefuseF(why, "mochi_nonpawn[%d]: %d != %d", s, k.mochi_nonpawn[s], sum);
    }
    return true;
}

// fu_file holds the rank of each side's unpromoted pawn on each file.
bool PawnFilesAgree(const Kyokumen& k, std::string* why) {
    std::uint8_t want[2][10] = {};
    for (int i = KomaSlotTable.first[KomaFU]; i < KomaCount; ++i) {
        const KomaEntry& e = k.koma[i];
        if (!OnBoard(e.x) || IsKomaPromoted(e.code)) continue;
        want[(e.code & KomaSENTE) ? 0 : 1][e.x] = e.y;
    }
    for (int s = 0; s < 2; ++s)
        for (int f = 0; f < 10; ++f)
            if (k.fu_file[s][f] != want[s][f])
                return RefuseF(why, "fu_file[%d][%d]: %d != %d", s, f, k.fu_file[s][f], want[s][f]);
    return true;
}

// Every line entry names the first piece or frame cell beyond its cell: the
// next cell when it is occupied, else the next cell's own entry (a frame
// cell looking off the grid names itself).  Checked cell by cell, the rule
// holds along each whole line from the frame on.
bool LinesAgree(const Kyokumen& k, std::string* why) {
    int step[8];
    for (int d = 0; d < 8; ++d) step[d] = DirectionTable[d].dx * 16 + DirectionTable[d].dy;
    for (int x = 0; x <= 10; ++x)
        for (int y = 0; y <= 10; ++y) {
            const int c = BanCell(x, y);
            const bool frame = x == 0 || x == 10 || y == 0 || y == 10;
            for (int d = 0; d < 8; ++d) {
                const int nx = x + DirectionTable[d].dx, ny = y + DirectionTable[d].dy;
                int want;
                if (frame && (nx < 0 || nx > 10 || ny < 0 || ny > 10)) {
                    want = k.ban[c];
                } else {
                    // ban and koma agree here: an entry other than the empty one is occupied.
                    const int n = c + step[d], next = k.ban[n];
                    want = next != NumberNASHI ? next : k.line[n][d];
                }
                if (k.line[c][d] != want) return RefuseF(why, "line[%d][%d]: %d != %d", c, d, k.line[c][d], want);
            }
        }
    return true;
}

// The attackers of one side on one square, each part kept in attacker order.
struct AttackerLists {
    int d[MaxAttackers], x[MaxAttackers];
};

void InsertOrdered(int* list, int* count, int number) {
    if (*count >= MaxAttackers) return;  // more than any position has: the comparison fails
    int pos = *count;
    const int key = AttackerSortKey[number];
    while (pos > 0 && (AttackerSortKey[list[pos - 1]] > key ||
                       (AttackerSortKey[list[pos - 1]] == key && list[pos - 1] > number))) {
        list[pos] = list[pos - 1];
        --pos;
    }
    list[pos] = number;
    ++*count;
}

// The effect record by the attack rules: steps, slides up to the first
// occupied square, and the x-ray rule beyond own sliders (the line goes on),
// own one-steppers and the enemy king (one more square).
bool EffectsAgree(const Kyokumen& k, std::string* why) {
    // The counts apart from the lists, so that clearing them is cheap.
    static thread_local AttackerLists want[81][2];
    int direct[81][2] = {}, xray[81][2] = {};
    auto on_board = [](int x, int y) { return OnBoard(x) && OnBoard(y); };
    for (int n = 0; n < KomaCount; ++n) {
        const KomaEntry& e = k.koma[n];
        if (!OnBoard(e.x)) continue;
        const int side = (e.code & KomaGOTE) ? 1 : 0, m = side ? -1 : 1;
        const KomaMove& row = KomaMoveTable[KomaTableRow(e.code)];
        for (int i = 0; i < row.step_count; ++i) {
            const int x = e.x + m * row.steps[i][0], y = e.y + m * row.steps[i][1];
            if (!on_board(x, y)) continue;
            const int sq = KikiIndex(x, y);
            InsertOrdered(want[sq][side].d, &direct[sq][side], n);
        }
        for (int i = 0; i < row.slide_count; ++i) {
            const int dir = side ? row.slides[i] ^ 2 : row.slides[i];  // on the board
            const int dx = DirectionTable[dir].dx, dy = DirectionTable[dir].dy;
            bool is_direct = true;
            for (int x = e.x + dx, y = e.y + dy; on_board(x, y); x += dx, y += dy) {
                const int sq = KikiIndex(x, y);
                if (is_direct)
                    InsertOrdered(want[sq][side].d, &direct[sq][side], n);
                else
                    InsertOrdered(want[sq][side].x, &xray[sq][side], n);
                const int code = k.CodeAt(x, y);
                if (code == 0) continue;
                const int moves = IsKomaOf(code, side) ? KomaDirTable[KomaTableRow(code)][side ? dir ^ 2 : dir] : 0;
                if (moves == 2) {
                    is_direct = false;
                    continue;
                }
                if (moves == 1 || (!IsKomaOf(code, side) && KomaKind(code) == KomaOU)) {
                    if (on_board(x + dx, y + dy)) {
                        const int beyond = KikiIndex(x + dx, y + dy);
                        InsertOrdered(want[beyond][side].x, &xray[beyond][side], n);
                    }
                }
                break;
            }
        }
    }
    for (int sq = 0; sq < 81; ++sq)
        for (int s = 0; s < 2; ++s) {
            const EffectEntry& e = k.kiki[sq];
            const int nd = direct[sq][s], nx = xray[sq][s];
            const AttackerLists& a = want[sq][s];
            if (e.direct[s] != nd) return RefuseF(why, "kiki.direct[%d][%d]: %d != %d", sq, s, e.direct[s], nd);
            if (e.total[s] != nd + nx) return RefuseF(why, "kiki.total[%d][%d]: %d != %d", sq, s, e.total[s], nd + nx);
            for (int i = 0; i < nd; ++i)
                if (e.attackers[s][i] != a.d[i])
                    return RefuseF(why, "kiki.attackers[%d][%d][%d]: %d != %d", sq, s, i, e.attackers[s][i], a.d[i]);
            for (int i = 0; i < nx; ++i)
                if (e.attackers[s][nd + i] != a.x[i])
                    return RefuseF(why, "kiki.attackers[%d][%d][%d]: %d != %d", sq, s, nd + i, e.attackers[s][nd + i],
                                   a.x[i]);
        }
    return true;
}

}  // namespace

bool KyokumenIsOk(const Kyokumen& k, std::string* why) {
    if (k.teban > 1) return RefuseF(why, "teban: %d", k.teban);
    return BoardAndSlotsAgree(k, why) && HandsAgree(k, why) && PawnFilesAgree(k, why) && LinesAgree(k, why) &&
           EffectsAgree(k, why);
}
