#include "engine/search/mate_in_one.h"

#include <cstdlib>

#include "engine/board/domove.h"
#include "engine/board/escape.h"
#include "engine/board/in_check.h"
#include "engine/board/oute.h"
#include "engine/board/square_rules.h"
#include "engine/search/stage_list.h"

const Direction KingNeighbourDirections[8] = {
    {0, 1}, {1, 1}, {1, 0}, {1, -1}, {0, -1}, {-1, -1}, {-1, 0}, {-1, 1},
};

// Classes: 0 covers nothing of use, 1 rook, 2 bishop, 3 gold and the pieces
// that move like it, 4 silver, 5 (unused), 6 lance, 7 pawn, 8 dragon, 9 horse.
const std::uint8_t MateMaskTable[MateClassCount][8] = {
    {0, 0, 0, 0, 0, 0, 0, 0},
    {0x92, 0x00, 0x4A, 0x00, 0x29, 0x00, 0xA4, 0x00},
    {0x00, 0x20, 0x00, 0x80, 0x00, 0x02, 0x00, 0x08},
    {0x82, 0x05, 0x0B, 0x14, 0x7C, 0x50, 0xB1, 0x41},
    {0x44, 0x00, 0x13, 0x14, 0x44, 0x50, 0x91, 0x00},
    {0, 0, 0, 0, 0, 0, 0, 0},
    {0x00, 0x00, 0x00, 0x00, 0x01, 0x00, 0x00, 0x00},
    {0, 0, 0, 0, 0, 0, 0, 0},
    {0xD6, 0x8D, 0x5B, 0x36, 0x6D, 0xD8, 0xB5, 0x63},
    {0xC6, 0x25, 0x1B, 0x94, 0x6C, 0x52, 0xB1, 0x49},
};

//                                      -  R  B  G  S  N  L  P  K
const std::uint8_t MateClassTable[24] = {0, 1, 2, 3, 4, 0, 6, 7, 0, 0, 0, 0, 0, 0, 0, 0,
                                         // -  +R +B -  +S +N +L +P
                                         0, 8, 9, 0, 3, 3, 3, 3};

namespace {

constexpr std::uint8_t AllNeighbours = 0xFF;

// The kinds tried as drops onto an empty neighbour, in this order (pawns and
// knights cannot close a king in from next to it).
constexpr int PretestDropKinds[] = {KomaKIN, KomaHISHA, KomaKAKU, KomaGIN, KomaKYOU};

// Whether D's king is on the board; its square in *kx, *ky.
bool DefenderKing(const Kyokumen& pos, int* kx, int* ky) {
    const KomaEntry& king = pos.koma[1 - pos.teban];
    if (!squares::OnBoard(king.x, king.y)) return false;
    *kx = king.x;
    *ky = king.y;
    return true;
}

// Class of an attacker of S once it has moved from rank from_y to rank y:
// promoted when it may promote and either rank is in S's camp.
int ClassAfterMove(int code, int side, int from_y, int y) {
    if (squares::MayPromote(code) && (squares::InCamp(side, from_y) || squares::InCamp(side, y))) code |= KomaNARI;
    return MateClassTable[KomaNoOwner(code)];
}

// A square next to K that D's king could step to: on the board, without a
// piece of D, not attacked directly by S.
bool IsFreeNeighbour(const Kyokumen& pos, int x, int y) {
    const int attacker = pos.teban;
    if (!squares::OnBoard(x, y)) return false;
    if (IsKomaOf(pos.CodeAt(x, y), 1 - attacker)) return false;
    return pos.KikiAt(x, y).direct[attacker] == 0;
}

// Whether a neighbour of K outside direction skip and its opposite is free
// (skip -1: any neighbour).
bool HasFreeNeighbourOffLine(const Kyokumen& pos, int kx, int ky, int skip) {
    for (int d = 0; d < 8; ++d) {
        if (skip >= 0 && (d == skip || d == (skip ^ 2))) continue;
        if (IsFreeNeighbour(pos, kx + DirectionTable[d].dx, ky + DirectionTable[d].dy)) return true;
    }
    return false;
}

bool IsKingNeighbour(int kx, int ky, int x, int y) {
    const int dx = std::abs(x - kx);
    const int dy = std::abs(y - ky);
    return (dx | dy) != 0 && dx <= 1 && dy <= 1;
}

// Whether the check q certainly leaves D an evasion, told from the counts
// before it is made.
bool CannotMate(const Kyokumen& pos, const Sashite& q, int kx, int ky) {
    const int attacker = pos.teban;
    const EffectEntry& e = pos.KikiAt(q.to_x, q.to_y);
    const bool next_to_king = IsKingNeighbour(kx, ky, q.to_x, q.to_y);
    if (q.from_x != 0) return next_to_king && e.total[attacker] == 1;  // the king takes it
    if (next_to_king && e.direct[attacker] == 0) return true;
    switch (KomaKind(q.my_koma)) {
    case KomaHISHA:
        if (std::abs(q.to_x - kx) == 1 || std::abs(q.to_y - ky) == 1) return false;
        [[fallthrough]];
    case KomaKAKU:
    case KomaKYOU: return HasFreeNeighbourOffLine(pos, kx, ky, DirectionFromTo(kx, ky, q.to_x, q.to_y));
    case KomaKEI: return HasFreeNeighbourOffLine(pos, kx, ky, -1);
    default: return false;
    }
}

}  // namespace

int KingEscapePretest(const Kyokumen& pos) {
    const int attacker = pos.teban;
    const int defender = 1 - attacker;
    const int forward = TebanForward[attacker];
    int kx, ky;
    if (!DefenderKing(pos, &kx, &ky)) return 0;

    std::uint8_t blocked = 0;
    for (int i = 0; i < 8; ++i) {
        const int x = kx + KingNeighbourDirections[i].dx;
        const int y = ky + KingNeighbourDirections[i].dy * forward;
        if (!squares::OnBoard(x, y) || IsKomaOf(pos.CodeAt(x, y), defender) || pos.KikiAt(x, y).total[attacker] > 0)
            blocked |= std::uint8_t(1 << i);
    }

    for (int i = 0; i < 8; ++i) {
        const int x = kx + KingNeighbourDirections[i].dx;
        const int y = ky + KingNeighbourDirections[i].dy * forward;
        if (!squares::OnBoard(x, y)) continue;
        const int code = pos.CodeAt(x, y);
        if (code != KomaNASHI && !IsKomaOf(code, defender)) continue;
        const EffectEntry& e = pos.KikiAt(x, y);
        if (e.total[attacker] <= 0 || e.direct[defender] > 1) continue;
        if (code == KomaNASHI) {
            for (int kind : PretestDropKinds)
                if (pos.mochigoma[attacker][kind] &&
                    (blocked | MateMaskTable[MateClassTable[kind]][i]) == AllNeighbours)
                    return 1;
        }
        if (e.total[attacker] >= 2) {
            for (int j = 0; j < e.direct[attacker]; ++j) {
                const KomaEntry& a = pos.koma[e.attackers[attacker][j]];
                if ((blocked | MateMaskTable[ClassAfterMove(a.code, attacker, a.y, y)][i]) == AllNeighbours) return 1;
            }
        }
    }
    return 0;
}

Sashite* FilterMateCandidateChecks(const Kyokumen& pos, Sashite* checks, int* count) {
    int kx, ky;
    if (!DefenderKing(pos, &kx, &ky)) return checks;
    Sashite* head = checks;
    for (Sashite* q = checks; q;) {
        Sashite* next = q->next;
        if (CannotMate(pos, *q, kx, ky)) {
            head = UnlinkSashite(q, head);
            --*count;
        }
        q = next;
    }
    return head;
}

int IsMateInOne(Kyokumen* pos) {
    if (!KingEscapePretest(*pos)) return 0;
    Sashite buf[SashiteBufferSize];
    int count = 0;
    Sashite* checks = GenOuteSashite(*pos, &count, buf);
    if (count == 0) return 0;
    checks = FilterMateCandidateChecks(*pos, checks, &count);
    const int attacker = pos->teban;
    for (Sashite* q = checks; q; q = q->next) {
        DoSashite(pos, *q, 0);
        // A check that leaves S's own king attacked is no move at all.
        const bool mate = !IsOute(*pos, attacker) && !HasOuteEscape(*pos);
        UndoSashite(pos, *q, 0);
        if (mate) return 1;
    }
    return 0;
}

Sashite* RemoveRedundantMoves(Sashite* moves, int* count, const Sashite* last, const Sashite* previous) {
    if (!moves || !last || !previous) return moves;
    Sashite* head = moves;
    for (Sashite* q = moves; q;) {
        Sashite* next = q->next;
        if (q->from_x != SashitePassX && IsBackAndForthMove(*q, *last, *previous, true)) {
            head = UnlinkSashite(q, head);
            --*count;
        }
        q = next;
    }
    return head;
}
