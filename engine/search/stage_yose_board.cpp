// King-attack stage at a positive depth: the board moves after the drops,
// captures, promotions and quiet moves that make new threats.
#include <cstdlib>

#include "engine/search/evaluate.h"
#include "engine/search/stage_yose_gen.h"

namespace {

// Gold steps as (file offset, rank offset in units of fwd): front,
// front-right, right, back, left, front-left; silver steps: front,
// front-right, back-right, back-left, front-left.
constexpr int GoldSteps[6][2] = {{0, 1}, {1, 1}, {1, 0}, {0, -1}, {-1, 0}, {-1, 1}};
// The follow tables store indexes into these step lists, so changing the order here changes what
// those tables mean.
constexpr int SilverSteps[5][2] = {{0, 1}, {1, 1}, {1, -1}, {-1, -1}, {-1, 1}};

// The squares a piece newly attacks after a step, as indexes into its step
// list (-1 ends a row).
constexpr int GoldFollowTable[6][5] = {{0, 1, 5, -1}, {0, 1, 2, 5, -1}, {1, 2, 3, -1},
                                       {2, 3, 4, -1}, {3, 4, 5, -1},    {0, 1, 4, 5, -1}};
// The step that leads back to the starting square is left out: after back-right (1, -1), entry 4
// (-1, 1) would return there, so that row holds 0 to 3.
constexpr int SilverFollowTable[5][6] = {
    {0, 1, 2, 3, 4, -1}, {0, 1, 2, 4, -1}, {0, 1, 2, 3, -1}, {0, 2, 3, 4, -1}, {0, 1, 3, 4, -1}};
// After a silver's step, the squares it attacks once promoted (gold steps).
constexpr int PromotedSilverFollowTable[5][6] = {
    {0, 1, 5, -1}, {0, 1, 2, 3, 5, -1}, {0, 1, 2, 3, 4, -1}, {0, 2, 3, 4, 5, -1}, {0, 1, 3, 4, 5, -1}};

// By EvalStage: the least exchange value of a gold or silver step, and the
// first-capture levels A and B that emit it at once.
constexpr int StepMinimum[3] = {-500, -500, -500};
constexpr int GoldOutLevelA[3] = {50, 250, 300};
constexpr int GoldOutLevelB[3] = {10, 120, 160};
constexpr int SilverOutLevelA[3] = {50, 250, 300};
constexpr int SilverOutLevelB[3] = {20, 60, 160};

}  // namespace

// s's exchange value of moving piece number to (x, y) and the value right
// after its capture there; both 0 when the piece does not attack (x, y).
void YoseGen::StepValues(int number, int x, int y, int* v, int* out) const {
    *v = *out = 0;
    // The exchange calculation wants the piece's place among the attackers of the square, not its
    // number. Without a place both values stay 0, which passes the step minimum but fails the out
    // levels, leaving the decision to the threat test.
    const int i = AttackerIndex(number, x, y);
    if (i >= 0) *v = CalcKoukanValue(pos, s, KomaNoOwner(pos.CodeAt(x, y)), x, y, i, out);
}

// Whether (x, y) holds an o piece that a follow square counts: any but a
// pawn, and a pawn when the stage allows it and the total test holds.
bool YoseGen::FollowTarget(int x, int y, bool pawn_allowed) const {
    if (!Opp(x, y)) return false;
    if (!OppIs(x, y, KomaFU)) return true;
    return pawn_allowed && TotalTest(x, y);
}

// A step is kept for one of two reasons: the value right after the first capture is high enough,
// or an o piece stands on a square the gold newly attacks. Stepping straight forward, it looks at
// the three squares ahead; those now beside it were attacked before.
void YoseGen::GoldMoves(int number) {
    const KomaEntry& e = pos.koma[number];
    const int stage = EvalStage < 0 || EvalStage > 2 ? 0 : EvalStage;
    for (int i = 0; i < 6; ++i) {
        const int x = e.x + GoldSteps[i][0], y = e.y + GoldSteps[i][1] * fwd;
        if (!squares::OnBoard(x, y) || Own(x, y)) continue;
        int v, out;
        StepValues(number, x, y, &v, &out);
        // From depth 4 the step is examined however much it loses; below that a value under -500
        // drops it.
        if (!(depth > 3 || v >= StepMinimum[stage])) continue;
        // Level A suffices at any depth here and level B from depth 3. In stage 2 an out value of
        // 200 is thus emitted at depth 3 but goes on to the threat test at depth 2.
        if (out >= GoldOutLevelA[stage] || (out >= GoldOutLevelB[stage] && depth >= 3)) {
            EmitBoard(number, x, y, 0);
            continue;
        }
        // This reads EvalStage itself, not the clamped table index, so pawns count from depth 4 in
        // every stage but 2.
        const bool pawns = EvalStage != 2 && depth > 3;
        for (const int* f = GoldFollowTable[i]; *f >= 0; ++f) {
            if (FollowTarget(x + GoldSteps[*f][0], y + GoldSteps[*f][1] * fwd, pawns)) {
                EmitBoard(number, x, y, 0);
                break;
            }
        }
    }
}

// Works as GoldMoves does, but the silver's minimum is waived only from depth 5, and a step that
// starts or ends in the zone is emitted promoted, with no unpromoted twin.
void YoseGen::SilverMoves(int number) {
    const KomaEntry& e = pos.koma[number];
    const int stage = EvalStage < 0 || EvalStage > 2 ? 0 : EvalStage;
    for (int i = 0; i < 5; ++i) {
        const int x = e.x + SilverSteps[i][0], y = e.y + SilverSteps[i][1] * fwd;
        if (!squares::OnBoard(x, y) || Own(x, y)) continue;
        int v, out;
        StepValues(number, x, y, &v, &out);
        if (!(depth > 4 || v >= StepMinimum[stage])) continue;
        const bool zone = InZone(e.y) || InZone(y);
        if (out >= SilverOutLevelA[stage] || (out >= SilverOutLevelB[stage] && depth > 2)) {
            EmitBoard(number, x, y, zone ? 1 : 0);
            continue;
        }
        // Pawns count at every depth in stage 0, from depth 4 in stage 1 and not at all in stage
        // 2.
        const bool pawns = EvalStage != 2 && (EvalStage != 1 || depth > 3);
        if (zone) {
            // The silver will move as a gold afterwards, so the row is chosen by the silver step i
            // while its entries index GoldSteps.
            for (const int* f = PromotedSilverFollowTable[i]; *f >= 0; ++f) {
                if (FollowTarget(x + GoldSteps[*f][0], y + GoldSteps[*f][1] * fwd, pawns)) {
                    EmitBoard(number, x, y, 1);
                    break;
                }
            }
            continue;
        }
        for (const int* f = SilverFollowTable[i]; *f >= 0; ++f) {
            const int tx = x + SilverSteps[*f][0], ty = y + SilverSteps[*f][1] * fwd;
            if (!Opp(tx, ty)) continue;
            bool target = !OppIs(tx, ty, KomaFU);
            // For a pawn o may have at most one more effect than s: 2 against 1 passes, 3 against
            // 1 does not. The pawn must then pass the total test or stand on the sixth rank or
            // beyond, counted from the far edge.
            if (!target && pawns && OTotal(tx, ty) <= STotal(tx, ty) + 1)
                target = TotalTest(tx, ty) || squares::FarRank(s, ty) >= 6;
            if (target) {
                EmitBoard(number, x, y, 0);
                break;
            }
        }
    }
}

// Promotions and captures are emitted without a threat test. Other landing squares are judged by
// the two squares the knight would attack next.
void YoseGen::KnightMoves(int number) {
    const KomaEntry& e = pos.koma[number];
    const int y = e.y + 2 * fwd;
    for (int x : {e.x - 1, e.x + 1}) {
        if (!squares::OnBoard(x, y) || Own(x, y)) continue;
        const bool far2 = squares::FarRank(s, y) <= 2;
        if (InZone(y)) {
            EmitBoard(number, x, y, 1);
            // On the two farthest ranks an unpromoted knight could never move again, so staying
            // unpromoted is offered only on the third, after the promotion.
            if (!far2) EmitBoard(number, x, y, 0);
            continue;
        }
        if (Opp(x, y)) {
            EmitBoard(number, x, y, 0);
            continue;
        }
        for (int ax : {x - 1, x + 1}) {
            const int ay = y + 2 * fwd;
            if (!Opp(ax, ay)) {
                // In this loop a break gives up the landing square, while a continue goes on to
                // the second target file.
                if (depth < 2) break;
                continue;
            }
            if (OppIs(ax, ay, KomaKEI)) {
                // An o knight on that square attacks the landing square in turn, so it is no
                // target, and at low depth it rules the landing out. At depth 4 this happens when
                // the landing is on the sixth rank or beyond from the far edge.
                if (depth < 3 || (depth < 5 && squares::FarRank(s, y) >= 6)) break;
                continue;
            }
            if (!OppIs(ax, ay, KomaFU) || TotalTest(ax, ay)) {
                EmitBoard(number, x, y, 0);
                break;
            }
        }
    }
}

// Walks the open file and may emit two records for one square, the promotion first. The walk ends
// after the first o piece, which can be captured, or before an own piece.
void YoseGen::LanceMoves(int number) {
    const KomaEntry& e = pos.koma[number];
    // While an exchange is in progress, after o's lance moved on this file
    // a lance move only to the rank o's lance reached.
    const bool lance_reply = ExchangeKey != 0 && IsUnpromotedLanceMove(last) && last.from_x == e.x;
    for (int y = e.y + fwd; squares::OnBoard(e.x, y) && !Own(e.x, y); y += fwd) {
        const bool capture = Opp(e.x, y);
        if (lance_reply && last.to_y != y) {
            if (capture) break;
            continue;
        }
        const bool beyond_opp = Opp(e.x, y + fwd);
        // A quiet promotion directly in front of an o piece is left out; one square earlier it is
        // kept, and so is a capture that has another o piece behind it.
        if (InZone(y) && !(!capture && beyond_opp)) EmitBoard(number, e.x, y, 1);
        const bool stays = squares::MayStay(e.code, s, y);
        // A quiet unpromoted move needs three more ranks ahead, or an o piece two ahead with an
        // empty square between. Playing up the board, rank 4 passes by itself; rank 3 needs an o
        // piece on rank 1 and an empty rank 2.
        if (stays && (capture || squares::OnBoard(e.x, y + 3 * fwd) || (Opp(e.x, y + 2 * fwd) && Empty(e.x, y + fwd))))
            EmitBoard(number, e.x, y, 0);
        if (capture) break;
    }
}

// The cases run from forcing to quiet, and each returns, so the later tests may assume an empty
// landing square outside the zone.
void YoseGen::PawnMoves(int number) {
    const KomaEntry& e = pos.koma[number];
    const int y = e.y + fwd;
    if (!squares::OnBoard(e.x, y) || Own(e.x, y)) return;
    const bool empty = Empty(e.x, y);
    // Late in the game and at low depth, a quiet step that would face a pawn is dropped. This must
    // come before the test for an o piece ahead, which would emit it.
    if (depth <= 2 && EvalStage == 2 && empty && squares::OnBoard(e.x, y + fwd) &&
        KomaNoOwner(Code(e.x, y + fwd)) == KomaFU)
        return;
    // Captures and steps into the zone are kept unconditionally, and in the zone the pawn always
    // promotes.
    if (!empty || InZone(y)) {
        EmitBoard(number, e.x, y, InZone(y) ? 1 : 0);
        return;
    }
    if (Opp(e.x, y + fwd)) {
        EmitBoard(number, e.x, y, 0);
        return;
    }
    if (!Empty(e.x, y + fwd)) return;
    const int d = squares::FarRank(s, y);
    int bx, by;
    FirstOccupied(e.x, e.y, 0, -fwd, &bx, &by);
    const int behind = Own(bx, by) && squares::OnBoard(bx, by) ? KomaNoOwner(Code(bx, by)) : 0;
    // A quiet advance needs the fourth rank from the far edge, or an own lance or rook as the
    // first piece behind. The depth asked grows with distance: rank 4 needs depth 2, rank 5 depth
    // 4 and rank 6 depth 6.
    if ((d <= 4 || behind == KomaKYOU || behind == KomaHISHA) && depth >= 2 * d - 6) EmitBoard(number, e.x, y, 0);
}

// Squares with an o effect are left out, captures included. A quiet step is kept when an o piece
// of whatever kind stands next to the new square, even if it was already next to the old one.
void YoseGen::KingMoves(int number) {
    const KomaEntry& e = pos.koma[number];
    for (int d = 0; d < 8; ++d) {
        const int x = e.x + DirectionTable[d].dx, y = e.y + DirectionTable[d].dy;
        if (!squares::OnBoard(x, y) || Own(x, y) || OTotal(x, y) != 0) continue;
        if (Opp(x, y)) {
            EmitBoard(number, x, y, 0);
            continue;
        }
        for (int n = 0; n < 8; ++n) {
            if (Opp(x + DirectionTable[n].dx, y + DirectionTable[n].dy)) {
                EmitBoard(number, x, y, 0);
                break;
            }
        }
    }
}

// Sends each piece of s on the board to the generator for its kind, in order of piece number, and
// stops between pieces once the buffer is full. Each kind keeps its promotion bit, so promoted
// small pieces take the gold branch and dragon and horse share the slider branches.
void YoseGen::BoardMoves() {
    for (int number = 0; number < KomaCount && !Full(); ++number) {
        const KomaEntry& e = pos.koma[number];
        if (!squares::OnBoard(e.x, e.y) || !IsKomaOf(e.code, s)) continue;
        const int c = KomaNoOwner(e.code);
        if (c == KomaOU) {
            KingMoves(number);
        } else if (c == KomaHISHA || c == KomaRYU) {
            RookMoves(number);
        } else if (c == KomaKAKU || c == KomaUMA) {
            BishopMoves(number);
        } else if (MovesLikeGold(c)) {
            GoldMoves(number);
        } else if (c == KomaGIN) {
            SilverMoves(number);
        } else if (c == KomaKEI) {
            KnightMoves(number);
        } else if (c == KomaKYOU) {
            LanceMoves(number);
        } else if (c == KomaFU) {
            PawnMoves(number);
        }
    }
}

// Threat-rule threshold of a quiet move.
bool YoseGen::EnoughThreats(int count) const { return count >= (depth >= 1 && depth <= 3 ? 2 : 1); }

// Whether a slider's destination is skipped: empty or an o pawn, and either
// s does not hold it or it is empty below an o pawn.
bool YoseGen::SlideSkipped(int x, int y) const {
    const bool empty = Empty(x, y);
    if (!empty && !OppIs(x, y, KomaFU)) return false;
    // The slider itself counts in s's total, so a square no one else touches passes with 1 against
    // 0, while 1 against 1 is skipped. An empty square in front of an o pawn is skipped whatever
    // the totals, because that pawn attacks it.
    return STotal(x, y) <= OTotal(x, y) || (empty && OppIs(x, y + fwd, KomaFU));
}

// The zone test of a slider's forward line: from the square before P back
// towards the destination over zone squares, one that o does not attack.
int YoseGen::ZoneTest(int tx, int ty, int px, int py, int dx, int dy) const {
    // The blocker P must stand in the zone; if the line leaves the board, its last square must.
    // Otherwise the line offers no zone square worth reaching.
    if (!squares::OnBoard(px, py) ? !InZone(py - dy) : !InZone(py)) return 0;
    for (int x = px - dx, y = py - dy; !(x == tx && y == ty) && InZone(y); x -= dx, y -= dy)
        if (squares::OnBoard(x, y) && OTotal(x, y) == 0) return 1;
    return 0;
}

// A rook line's value of an o piece on (px, py).
int YoseGen::RookLineTarget(int px, int py, bool rook) const {
    const int c = KomaNoOwner(Code(px, py));
    // Below depth 4 a bishop or horse counts only if s has at least as many effects on it as o;
    // rooks, dragons and the king count regardless.
    if (c == KomaKAKU || c == KomaUMA) return depth < 4 && STotal(px, py) < OTotal(px, py) ? 0 : 1;
    if (c == KomaHISHA || c == KomaOU || c == KomaRYU) return 1;
    // At low depth a pawn counts only for a mover that is not yet a dragon, and only in the zone.
    // From depth 4 it falls through to the plain total test.
    if (c == KomaFU && depth < 4) return rook && InZone(py) && TotalTest(px, py) ? 1 : 0;
    return TotalTest(px, py) ? 1 : 0;
}

// A dragon's step value of an o piece on (px, py).
int YoseGen::DragonStepTarget(int px, int py) const {
    const int c = KomaNoOwner(Code(px, py));
    // Here a rook or dragon must also pass the balance below depth 4, unlike in RookLineTarget.
    // Pawns have no case of their own, since the callers filter them by depth.
    if (c == KomaHISHA || c == KomaKAKU || c == KomaRYU || c == KomaUMA)
        return depth < 4 && STotal(px, py) < OTotal(px, py) ? 0 : 1;
    if (c == KomaOU) return 1;
    return STotal(px, py) >= OTotal(px, py) ? 1 : 0;
}

// Slides along the four lines, then gives a dragon its diagonal steps. A quiet destination is
// judged by what the rook newly attacks from there, that is, on the two lines crossing its path;
// the line it moves along was already open to it.
void YoseGen::RookMoves(int number) {
    const KomaEntry& e = pos.koma[number];
    const bool dragon = IsKomaPromoted(e.code);
    for (int d = 0; d < 4; ++d) {
        const int dx = DirectionTable[d].dx, dy = DirectionTable[d].dy;
        for (int x = e.x + dx, y = e.y + dy; squares::OnBoard(x, y) && !Own(x, y); x += dx, y += dy) {
            const bool capture = Opp(x, y);
            // A skipped square is only not emitted: the slide goes on over an empty one, and an o
            // pawn there still ends it below.
            if (!SlideSkipped(x, y)) {
                int promote = 0;
                if (!dragon && (InZone(e.y) || InZone(y))) {
                    if (!InZone(e.y)) {
                        // Entering the zone from outside is emitted at once, without counting
                        // threats. A rook that starts in the zone promotes as well, but its quiet
                        // moves must pass the count.
                        EmitBoard(number, x, y, 1);
                        if (capture) break;
                        continue;
                    }
                    promote = 1;
                }
                if (capture) {
                    EmitBoard(number, x, y, promote);
                    break;
                }
                int count = 0;
                // Adding 1 and 3 modulo 4 gives the two crossing directions: for d = 0 these are 1
                // and 3.
                for (int e2 : {(d + 1) % 4, (d + 3) % 4}) {
                    const int ex = DirectionTable[e2].dx, ey = DirectionTable[e2].dy;
                    int px = x, py = y;
                    // A dragon already attacked the squares diagonal to its start, so a piece
                    // there is no new threat and the search looks past it. The board test stops
                    // the loop at the edge.
                    do {
                        FirstOccupied(px, py, ex, ey, &px, &py);
                    } while (dragon && squares::OnBoard(px, py) && std::abs(px - e.x) == 1 && std::abs(py - e.y) == 1);
                    const bool forward = ex == 0 && ey == fwd;
                    const bool zone_test = !dragon && !promote && forward;
                    if (Opp(px, py)) {
                        count += RookLineTarget(px, py, !dragon);
                        if (count == 0 && zone_test) count += ZoneTest(x, y, px, py, ex, ey);
                        continue;
                    }
                    // Behind an own piece only the forward line matters, where the rook can add
                    // weight to that piece's advance.
                    if (!forward) continue;
                    const int c = squares::OnBoard(px, py) ? KomaNoOwner(Code(px, py)) : KomaWAKU;
                    if (c == KomaHISHA || c == KomaKAKU || c == KomaRYU || c == KomaUMA) continue;
                    int gained = 0;
                    if (c == KomaGIN || c == KomaFU || MovesLikeGold(c)) {
                        const int fx = px, fy = py + fwd;
                        // Equal totals on the square ahead mean that the rook's support would tip
                        // the balance, for example at 1 against 1.
                        gained = squares::OnBoard(fx, fy) && !Own(fx, fy) && OTotal(fx, fy) == STotal(fx, fy) ? 1 : 0;
                        // An own pawn on the seventh rank from the far edge, with a pawn on rank 5
                        // of its file and a rook next beyond, gains nothing. The value -1 rather
                        // than 0 also keeps the zone test from counting.
                        if (gained && c == KomaFU && squares::FarRank(s, py) == 7 && pos.CodeAt(px, 5) != KomaNASHI &&
                            KomaKind(pos.CodeAt(px, 5)) == KomaFU) {
                            int rx, ry;
                            FirstOccupied(px, 5, 0, fwd, &rx, &ry);
                            if (squares::OnBoard(rx, ry) && KomaKind(Code(rx, ry)) == KomaHISHA) gained = -1;
                        }
                    } else if (c == KomaKYOU) {
                        int gx, gy;
                        FirstOccupied(px, py, 0, fwd, &gx, &gy);
                        gained = !Own(gx, gy) && OTotal(gx, gy) == STotal(gx, gy) ? 1 : 0;
                    }
                    if (gained > 0) {
                        ++count;
                    } else if (gained == 0 && zone_test) {
                        count += ZoneTest(x, y, px, py, ex, ey);
                    }
                }
                // A dragon, or a rook becoming one, also attacks the four diagonal neighbours of
                // the destination.
                if (dragon || promote)
                    for (int g = 4; g < 8; ++g) {
                        const int gx = x + DirectionTable[g].dx, gy = y + DirectionTable[g].dy;
                        if (Opp(gx, gy)) count += RookLineTarget(gx, gy, !dragon);
                    }
                if (EnoughThreats(count)) EmitBoard(number, x, y, promote);
            }
            if (capture) break;
        }
    }
    if (!dragon) return;
    // Each row lists the diagonals to look along after step g and leaves out the one leading back:
    // for g = 4 that is 6.
    static const int Follow[4][3] = {{4, 5, 7}, {4, 5, 6}, {5, 6, 7}, {4, 6, 7}};
    for (int g = 4; g < 8; ++g) {
        const int x = e.x + DirectionTable[g].dx, y = e.y + DirectionTable[g].dy;
        if (!squares::OnBoard(x, y) || Own(x, y)) continue;
        // An o piece other than a pawn may always be taken; an empty square or a pawn needs more s
        // effects than o effects.
        if (!(Opp(x, y) && !OppIs(x, y, KomaFU)) && !(OTotal(x, y) < STotal(x, y))) continue;
        if (Opp(x, y)) {
            EmitBoard(number, x, y, 0);
            continue;
        }
        int count = 0;
        for (int f : Follow[g - 4]) {
            const int fx = x + DirectionTable[f].dx, fy = y + DirectionTable[f].dy;
            if (!Opp(fx, fy) || (OppIs(fx, fy, KomaFU) && depth < 4) || AttackerIndex(number, fx, fy) >= 0) continue;
            count += DragonStepTarget(fx, fy);
        }
        for (int l = 0; l < 4; ++l) {
            int px, py;
            FirstOccupied(x, y, DirectionTable[l].dx, DirectionTable[l].dy, &px, &py);
            if (!Opp(px, py) || (OppIs(px, py, KomaFU) && depth <= 3)) continue;
            // Pieces beside the starting square were attacked before the step and are not new
            // threats.
            if (std::abs(px - e.x) <= 1 && std::abs(py - e.y) <= 1) continue;
            count += DragonStepTarget(px, py);
        }
        // Two threats suffice at every depth and a single one from depth 3, which is looser than
        // EnoughThreats at that depth.
        if (count >= 2 || (count >= 1 && depth > 2)) EmitBoard(number, x, y, 0);
    }
}

// Follows the plan of RookMoves on the diagonals, with one difference: a bishop entering the zone
// is marked as promoting but, when quiet, must still show threats.
void YoseGen::BishopMoves(int number) {
    const KomaEntry& e = pos.koma[number];
    const bool horse = IsKomaPromoted(e.code);
    for (int d = 4; d < 8; ++d) {
        const int dx = DirectionTable[d].dx, dy = DirectionTable[d].dy;
        for (int x = e.x + dx, y = e.y + dy; squares::OnBoard(x, y) && !Own(x, y); x += dx, y += dy) {
            const bool capture = Opp(x, y);
            if (!SlideSkipped(x, y)) {
                const int promote = !horse && (InZone(e.y) || InZone(y)) ? 1 : 0;
                if (capture) {
                    EmitBoard(number, x, y, promote);
                    break;
                }
                int count = 0;
                bool at_once = false;
                // o pieces on the two new diagonals, then (a horse) on the
                // four orthogonal step squares.
                auto judge = [&](int px, int py) {
                    const int c = KomaNoOwner(Code(px, py));
                    if (c == KomaHISHA || c == KomaKAKU || c == KomaRYU || c == KomaUMA) {
                        at_once = true;
                    } else if (c == KomaFU) {
                        if ((depth >= 4 || !InZone(py)) && TotalTest(px, py)) ++count;
                    } else if (c == KomaOU) {
                        // Attacking K emits the move at once if K was beside the starting square;
                        // from farther away it counts as one threat.
                        if (std::abs(kx - e.x) <= 1 && std::abs(ky - e.y) <= 1) {
                            at_once = true;
                        } else {
                            ++count;
                        }
                    } else if (TotalTest(px, py)) {
                        ++count;
                    } else {
                        return false;  // nothing counted
                    }
                    return true;
                };
                // These are the two diagonals crossing d: 5 and 7 for d = 4, 6 and 4 for d = 5.
                for (int e2 : {4 + (d - 3) % 4, 4 + (d - 1) % 4}) {
                    const int ex = DirectionTable[e2].dx, ey = DirectionTable[e2].dy;
                    int px, py;
                    FirstOccupied(x, y, ex, ey, &px, &py);
                    const bool zone_test = !horse && ey == fwd;
                    if (Opp(px, py)) {
                        judge(px, py);
                        if (count == 0 && zone_test && !at_once) count += ZoneTest(x, y, px, py, ex, ey);
                        continue;
                    }
                    if (ey != fwd) continue;
                    const int c = squares::OnBoard(px, py) ? KomaNoOwner(Code(px, py)) : KomaWAKU;
                    if (c == KomaHISHA || c == KomaKAKU || c == KomaRYU || c == KomaUMA) continue;
                    const int bx = px + ex, by = py + ey;
                    // Support through an own silver or gold-like piece falls on the next square of
                    // the diagonal, since such a piece can itself step there. Other blockers
                    // except rooks and bishops, or squares without equal totals, go to the zone
                    // test instead.
                    if ((c == KomaGIN || MovesLikeGold(c)) && squares::OnBoard(bx, by) && !Own(bx, by) &&
                        OTotal(bx, by) == STotal(bx, by)) {
                        ++count;
                    } else if (zone_test) {
                        count += ZoneTest(x, y, px, py, ex, ey);
                    }
                }
                if (horse)
                    for (int l = 0; l < 4; ++l) {
                        const int sx = x + DirectionTable[l].dx, sy = y + DirectionTable[l].dy;
                        if (Opp(sx, sy)) judge(sx, sy);
                    }
                if (at_once || EnoughThreats(count)) EmitBoard(number, x, y, promote);
            }
            if (capture) break;
        }
    }
    if (!horse) return;
    for (int l = 0; l < 4; ++l) {
        const int x = e.x + DirectionTable[l].dx, y = e.y + DirectionTable[l].dy;
        if (!squares::OnBoard(x, y) || Own(x, y)) continue;
        // The horse's single steps follow the dragon's rule: an empty square or a pawn needs a
        // majority of s effects.
        if ((Empty(x, y) || OppIs(x, y, KomaFU)) && STotal(x, y) <= OTotal(x, y)) continue;
        if (Opp(x, y)) {
            EmitBoard(number, x, y, 0);
            continue;
        }
        int count = 0;
        bool at_once = false;
        // Stricter than the judge for slides: only a rook or dragon settles the move at once,
        // while bishops must pass the total test, and pawns count only from depth 4.
        auto judge = [&](int px, int py) {
            const int c = KomaNoOwner(Code(px, py));
            if (c == KomaHISHA || c == KomaRYU) {
                at_once = true;
            } else if (c == KomaFU) {
                if (depth >= 4 && TotalTest(px, py)) ++count;
            } else if (c == KomaOU || TotalTest(px, py)) {
                ++count;
            }
        };
        for (int m = 0; m < 4; ++m) {
            const int sx = x + DirectionTable[m].dx, sy = y + DirectionTable[m].dy;
            if (Opp(sx, sy)) judge(sx, sy);
        }
        for (int g = 4; g < 8; ++g) {
            const int ex = DirectionTable[g].dx, ey = DirectionTable[g].dy;
            int px, py;
            FirstOccupied(x, y, ex, ey, &px, &py);
            if (Opp(px, py)) {
                judge(px, py);
            } else if (ey == fwd && squares::OnBoard(px, py) && Own(px, py)) {
                const int c = KomaNoOwner(Code(px, py));
                const int bx = px + ex, by = py + ey;
                if ((c == KomaGIN || MovesLikeGold(c)) && squares::OnBoard(bx, by) && !Own(bx, by) &&
                    OTotal(bx, by) == STotal(bx, by))
                    ++count;
            }
        }
        if (at_once || EnoughThreats(count)) EmitBoard(number, x, y, 0);
    }
}
