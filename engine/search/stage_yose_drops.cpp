// King-attack stage at a positive depth: the drops, each kept when it
// attacks enough (a weak or valuable piece, the squares near K, an invaded
// rook or bishop that cannot escape).
#include <cstdlib>

#include "engine/search/evaluate.h"
#include "engine/search/stage_yose_gen.h"

// Whether the square next to D towards K along (dx, dy) is occupied or
// attacked directly by o: the dropped piece then checks at once.
bool YoseGen::KingSideOpen(int x, int y, int dx, int dy) const {
    const int nx = x + dx, ny = y + dy;
    // RookDrop and BishopDrop call this only once FirstOccupied has met K on the line, so the
    // neighbour is on the board and, when not empty, is K itself. The Kiki lookup therefore runs
    // only for an empty square between the two.
    return !Empty(nx, ny) || Kiki(nx, ny).direct[o] != 0;
}

// Escape walks of an o slider on (px, py) attacked along direction d: from
// it along the two directions perpendicular to d (the next one first), over
// squares without an o piece; an empty square s does not attack is an
// escape, an own piece ends the walk.  first_dir is 0 for orthogonal, 4 for
// diagonal directions.
bool YoseGen::EscapeWalks(int px, int py, int d, int first_dir) const {
    // The modulus keeps the turn inside one group of four: d = 6 with first_dir 4 walks directions
    // 7 and 5, d = 1 with first_dir 0 walks 2 and 0.
    return EscapeWalk(px, py, first_dir + (d - first_dir + 1) % 4) ||
           EscapeWalk(px, py, first_dir + (d - first_dir + 3) % 4);
}

// One walk of EscapeWalks, along direction e.
bool YoseGen::EscapeWalk(int px, int py, int e) const {
    const int dx = DirectionTable[e].dx, dy = DirectionTable[e].dy;
    for (int x = px + dx, y = py + dy; squares::OnBoard(x, y) && !Opp(x, y); x += dx, y += dy) {
        // Tested before the attack count, so taking an s piece never counts as an escape here. An
        // empty square that s attacks does not end the walk; the slider may pass over it.
        if (Own(x, y)) return false;
        if (STotal(x, y) == 0) return true;
    }
    return false;
}

// Inside the zone the four lines add up a weighted score; outside it they count threats, and two
// are needed unless one line settles the matter alone.
bool YoseGen::RookDrop(int x, int y) {
    if (STotal(x, y) < OTotal(x, y) || OppIs(x, y + fwd, KomaFU)) return false;
    if (InZone(y)) {
        int score = 0;
        for (int d = 0; d < 4; ++d) {
            const int dx = DirectionTable[d].dx, dy = DirectionTable[d].dy;
            int px, py;
            // The walk may end off the board; Opp and Code treat that cell as the frame, so the
            // piece tests below need no bounds check.
            FirstOccupied(x, y, dx, dy, &px, &py);
            if (!Opp(px, py)) continue;
            const int c = KomaNoOwner(Code(px, py));
            if (c == KomaKAKU || c == KomaUMA) {
                score += 3;
            } else if (c == KomaKIN || c == KomaGIN || c == KomaNARIGIN) {
                if (TotalTest(px, py)) score += 3;
            } else if (c == KomaKEI || c == KomaKYOU || c == KomaNARIKEI || c == KomaNARIKYOU || c == KomaTOKIN) {
                if (TotalTest(px, py)) score += 2;
            } else if (c == KomaFU) {
                if (depth > 4 && TotalTest(px, py)) score += 1;
            } else if (c == KomaOU) {
                if (KingSideOpen(x, y, dx, dy)) return true;
                score += 3;
            }
        }
        // A bishop on one line and a covered knight on another give 3 + 2 = 5 and pass at any
        // depth; a lone gold gives 3 and passes here only from depth 5.
        if (score >= 4 || (score == 3 && depth >= 5)) return true;
        if (depth == 1 || score == 0) return false;
        // This is the neighbour on the side away from K's file: with kx = 5, a rook on file 3
        // looks at file 2 and one on file 7 at file 8. When the files are equal it is x + 1.
        const int bx = kx <= x ? x + 1 : x - 1;
        // Empty is false off the board, so a rook at the edge passes here, and Kiki is read only
        // for a square on the board.
        return !Empty(bx, y) || Kiki(bx, y).direct[o] != 0;
    }
    int count = 0;
    for (int d = 0; d < 4; ++d) {
        const int dx = DirectionTable[d].dx, dy = DirectionTable[d].dy;
        int px, py;
        FirstOccupied(x, y, dx, dy, &px, &py);
        if (!squares::OnBoard(px, py)) continue;
        const int c = KomaNoOwner(Code(px, py));
        if (Own(px, py)) {
            // An own piece blocks the line, except straight ahead, where the rook may back up a
            // lance or a pawn.
            if (dx != 0 || dy != fwd) continue;
            if (c == KomaKYOU) {
                int fx, fy;
                FirstOccupied(px, py, 0, fwd, &fx, &fy);
                if (Opp(fx, fy) && InZone(fy) && TotalTest(fx, fy)) ++count;
            } else if (c == KomaFU) {
                // What counts is the square the pawn would advance to, not the pawn's own. OnBoard
                // must come before TotalTest, which reads the effect table directly.
                if (InZone(py + fwd) && squares::OnBoard(px, py + fwd) && TotalTest(px, py + fwd)) ++count;
            }
            continue;
        }
        if (c == KomaHISHA || c == KomaRYU) {
            // InCamp(o, py) is the zone where o promotes, so only a rook that has come into s's
            // side of the board is considered; any other adds nothing.
            if (depth <= 3 || EvalStage == 2 || !squares::InCamp(o, py)) continue;
            if (EscapeWalks(px, py, d, 0)) {
                ++count;
            } else {
                return true;
            }
        } else if (c == KomaKAKU || c == KomaUMA) {
            if (depth <= 0 || !squares::InCamp(o, py)) {
                ++count;
                continue;
            }
            bool escape = false;
            if (c == KomaUMA)
                for (int e = 0; e < 4 && !escape; ++e) {
                    const int ex = px + DirectionTable[e].dx, ey = py + DirectionTable[e].dy;
                    // Steps along the attacked line stay under the dropped rook. With the drop on
                    // (5,5) and the horse on (5,7), (5,6) and (5,8) are passed over while (4,7)
                    // and (6,7) are tried.
                    if (!squares::OnBoard(ex, ey) || ex == x || ey == y) continue;
                    // Unlike EscapeWalk, this accepts a square holding an s piece that s does not
                    // defend, since the horse can take it.
                    escape = !Opp(ex, ey) && STotal(ex, ey) == 0;
                }
            for (int e = 4; e < 8 && !escape; ++e) escape = EscapeWalk(px, py, e);
            if (!escape) return true;
            ++count;
        } else if (c == KomaFU) {
            if (InZone(py) && TotalTest(px, py)) ++count;
        } else if (c == KomaOU) {
            if (KingSideOpen(x, y, dx, dy)) return true;
            ++count;
        } else if (TotalTest(px, py)) {
            ++count;
        }
    }
    return count >= 2;
}

bool YoseGen::BishopDrop(int x, int y) {
    // The exchange is evaluated only when o can take the bishop directly; a loss of exactly 600 is
    // still accepted.
    if (Kiki(x, y).direct[o] != 0 && DropLoss(KomaKAKU, x, y) > 600) return false;
    int count = 0;
    if (InZone(y)) {
        // In the zone, depth alone is enough from 3 on, and at 2 unless EvalStage is 2. Otherwise
        // two targets on the diagonals are required.
        if (depth > 1 && !(depth == 2 && EvalStage == 2)) return true;
        for (int d = 4; d < 8; ++d) {
            int px, py;
            FirstOccupied(x, y, DirectionTable[d].dx, DirectionTable[d].dy, &px, &py);
            if (!Opp(px, py)) continue;
            const int c = KomaNoOwner(Code(px, py));
            if (c == KomaHISHA || c == KomaOU || c == KomaRYU) {
                ++count;
            } else if (c != KomaKAKU && c != KomaUMA && c != KomaFU && TotalTest(px, py)) {
                ++count;
            }
        }
        return count >= 2;
    }
    for (int d = 4; d < 8; ++d) {
        const int dx = DirectionTable[d].dx, dy = DirectionTable[d].dy;
        int px, py;
        FirstOccupied(x, y, dx, dy, &px, &py);
        if (!squares::OnBoard(px, py)) continue;
        const int c = KomaNoOwner(Code(px, py));
        if (Own(px, py)) {
            int qx, qy;
            FirstOccupied(px, py, dx, dy, &qx, &qy);
            // Looks through the own piece at the next one on the diagonal. It qualifies when o
            // defends it but s attacks it at least as often; Opp comes first so that the totals
            // are never read off the board.
            const bool target = Opp(qx, qy) && OTotal(qx, qy) > 0 && OTotal(qx, qy) <= STotal(qx, qy);
            if (c == KomaKAKU || c == KomaUMA) {
                if (target && (!OppIs(qx, qy, KomaFU) || InZone(qy))) ++count;
            } else if (MovesLikeGold(c) && dy == fwd) {
                // A gold-like piece reaches only the adjacent square, so the bishop supports it
                // just there and only on a forward diagonal, whatever lies further along.
                const int bx = px + dx, by = py + dy;
                if (Opp(bx, by) && OTotal(bx, by) > 0 && OTotal(bx, by) <= STotal(bx, by)) ++count;
            }
            continue;
        }
        if (c == KomaHISHA || c == KomaRYU) {
            if (depth >= 4) return true;
            if (depth <= 0) {
                ++count;
                continue;
            }
            // The square behind the bishop, on the far side from the rook, is empty and o does not
            // attack it: the rook then counts as one threat, without a look at what stands behind
            // it.
            if (Empty(x - dx, y - dy) && OTotal(x - dx, y - dy) == 0) {
                ++count;
                continue;
            }
            int qx, qy;
            // The line is followed through the rook to a second o piece. A rook or king there
            // suffices at once; a pawn or promoted pawn must also be in the zone and attacked by s
            // at least as often as by o.
            FirstOccupied(px, py, dx, dy, &qx, &qy);
            if (!Opp(qx, qy)) {
                ++count;
                continue;
            }
            const int q = KomaNoOwner(Code(qx, qy));
            const bool holds = STotal(qx, qy) >= OTotal(qx, qy);
            if (q == KomaHISHA || q == KomaRYU || q == KomaOU) return true;
            if (q == KomaFU || q == KomaTOKIN) {
                if (holds && InZone(qy)) return true;
            } else if (q != KomaKAKU && q != KomaUMA && holds) {
                return true;
            }
            ++count;
        } else if (c == KomaKAKU || c == KomaUMA) {
            // The bishop is already attacked along d, so its way out is the other diagonal; if
            // neither walk finds an escape, this threat alone keeps the drop.
            if (!EscapeWalks(px, py, d, 4)) return true;
            ++count;
        } else if (c == KomaFU) {
            if (InZone(py) && TotalTest(px, py)) ++count;
        } else if (c == KomaOU) {
            if (KingSideOpen(x, y, dx, dy)) return true;
            ++count;
        } else if (STotal(px, py) >= OTotal(px, py)) {
            ++count;
        }
    }
    return count >= 2;
}

// First filters the square by safety, then looks at what the piece would attack from there. One
// target is enough, two at depth 1.
bool YoseGen::GoldSilverDrop(int kind, int x, int y) {
    if (OppIs(x, y + fwd, KomaFU) && DropLoss(kind, x, y) >= 601) return false;
    const bool pawn_behind = squares::OnBoard(x, y - fwd) && pos.CodeAt(x, y - fwd) == (KomaFU | KomaOwnerBit(s));
    // o may have at most one attacker more than s, unless an own pawn stands right behind. With o
    // 3 and s 1 the test is 3 <= 2, so only the pawn can save the drop.
    if (!(OTotal(x, y) <= STotal(x, y) + 1 || pawn_behind)) return false;
    if (!(depth > 2 || STotal(x, y) > 0 || OTotal(x, y) == 0)) return false;
    // (file offset, rank offset in units of fwd); right is the higher file.
    static const int Gold[6][2] = {{0, 1}, {1, 1}, {1, 0}, {0, -1}, {-1, 0}, {-1, 1}};
    static const int Silver[5][2] = {{0, 1}, {1, 1}, {1, -1}, {-1, -1}, {-1, 1}};
    const int n = kind == KomaKIN ? 6 : 5;
    int count = 0;
    for (int i = 0; i < n; ++i) {
        const int* step = kind == KomaKIN ? Gold[i] : Silver[i];
        const int sx = x + step[0], sy = y + step[1] * fwd;
        if (!squares::OnBoard(sx, sy)) continue;
        if (!Opp(sx, sy)) {
            // A square without an o piece still counts at depth 4 and up when it is beside K or on
            // the rank just in front of it, within one file.
            if (depth > 3 && std::abs(sx - kx) <= 1 && (sy == ky || sy + fwd == ky)) return true;
            continue;
        }
        const int c = KomaNoOwner(Code(sx, sy));
        switch (c) {
        case KomaHISHA:
        case KomaKAKU:
        case KomaKIN:
        case KomaGIN:
        case KomaRYU:
        case KomaUMA:
        case KomaNARIGIN: ++count; break;
        // This returns at once, so the order of the step tables matters: a rejection by a promoted
        // piece on an earlier step comes first, one on a later step is never reached.
        case KomaOU: return true;
        case KomaKEI:
        case KomaKYOU:
            if (TotalTest(sx, sy) && (EvalStage != 2 || PieceValueAt(pos, o, c, sx, sy) >= 101)) ++count;
            break;
        case KomaNARIKEI:
        case KomaNARIKYOU:
        case KomaTOKIN:
            // Below depth 5 such a target rejects the whole drop, not just this step, unless a
            // silver attacks it with a forward step.
            if (depth < 5 && (kind == KomaKIN || step[1] == 1)) return false;
            if (OTotal(sx, sy) == 0) ++count;
            break;
        default: break;
        }
    }
    return count >= (depth == 1 ? 2 : 1);
}

// Tries the lower file first, then the higher. Several cases return for the whole drop, so the
// second square is seen only when the first one leaves the matter open. Drops admits only ranks
// from which jy is on the board.
bool YoseGen::KnightDrop(int x, int y) {
    if (OppIs(x, y + fwd, KomaFU) && STotal(x, y + fwd) == 0) return false;
    const int jy = y + 2 * fwd;
    const int jx[2] = {x - 1, x + 1};
    for (int i = 0; i < 2; ++i) {
        const int j = jx[i];
        if (!squares::OnBoard(j, jy)) {
            if (depth < 2) return false;
            continue;
        }
        if (!Opp(j, jy)) {
            if (depth > 3 && std::abs(j - kx) <= 1 && jy + fwd == ky) return true;
            continue;
        }
        const int c = KomaNoOwner(Code(j, jy));
        // An o knight on a target square settles the result by depth alone, whatever the other
        // square holds.
        if (c == KomaKEI) return depth > 1;
        if (c == KomaOU) return true;
        if (c != KomaFU) {
            if (depth > 1 || i == 1) return true;
            continue;
        }
        if (depth < 2) return false;
        if (InZone(jy) && TotalTest(j, jy)) {
            if (!(EvalStage == 2 && depth < 5)) return true;
            if (PieceValueAt(pos, o, KomaFU, j, jy) >= 41) return true;
            continue;
        }
        // The pawn directly in front of K may have exactly one more attacker of o than of s, for
        // example 2 against 1.
        if (j == kx && jy == ky - fwd && OTotal(j, jy) == STotal(j, jy) + 1 && depth > 3) return true;
        if (depth > 3 && squares::OnBoard(j, jy + fwd)) {
            int big = 0;
            for (int ax : {j - 1, j + 1}) {
                // These are the squares a knight would attack next from (j, jy), after taking the
                // pawn. Finding K there is enough; otherwise both must hold a strong piece. Opp
                // covers squares off the board.
                const int ay = jy + 2 * fwd;
                if (!Opp(ax, ay)) continue;
                const int a = KomaNoOwner(Code(ax, ay));
                if (a == KomaOU) return true;
                if (a == KomaHISHA || a == KomaKAKU || a == KomaKIN || a == KomaGIN || a == KomaRYU || a == KomaUMA)
                    ++big;
            }
            if (big >= 2) return true;
        }
    }
    return false;
}

bool YoseGen::LanceDrop(int x, int y) {
    // The square behind must be occupied, off the board or attacked by o. Empty is false off the
    // board, so the back edge passes the first half.
    const bool behind = !Empty(x, y - fwd) || (squares::OnBoard(x, y - fwd) && OTotal(x, y - fwd) > 0);
    if (!behind || OppIs(x, y + fwd, KomaFU)) return false;
    // On the second-last rank the lance is refused when a pawn could be dropped on this file
    // instead.
    if (!squares::OnBoard(x, y + 2 * fwd) && pos.mochigoma[s][KomaFU] > 0 && pos.fu_file[s][x] == 0) return false;
    int fx, fy;
    FirstOccupied(x, y, 0, fwd, &fx, &fy);
    if (!squares::OnBoard(fx, fy)) return false;
    // At low depth o may block with a pawn of its own: one square on the way that o attacks
    // directly and s does not is enough to refuse. The walk ends at fy, which was checked to be on
    // the board.
    if (depth < 3 && pos.mochigoma[o][KomaFU] > 0 && pos.fu_file[o][x] == 0 && Empty(x, y + fwd))
        for (int ay = y + fwd; ay != fy; ay += fwd)
            if (Kiki(x, ay).direct[o] > 0 && Kiki(x, ay).direct[s] == 0) return false;
    if (Opp(fx, fy)) {
        if (!OppIs(fx, fy, KomaFU)) return true;
        return depth > 2 && InZone(fy) && STotal(fx, fy) >= OTotal(fx, fy);
    }
    // Behind an own lance the drop doubles the file, and counts if the next piece beyond is o's.
    if (KomaNoOwner(Code(fx, fy)) == KomaKYOU) {
        int gx, gy;
        FirstOccupied(fx, fy, 0, fwd, &gx, &gy);
        return Opp(gx, gy);
    }
    return false;
}

bool YoseGen::PawnDrop(int x, int y) {
    const int ay = y + fwd;
    if (Empty(x, ay)) {
        // The pawn would attack the square in front of K's rank, within one file of K.
        if (depth > 3 && std::abs(x - kx) <= 1 && y + 2 * fwd == ky) return true;
        return InZone(ay) && !(EvalStage == 2 && depth == 1);
    }
    // A pawn facing a pawn is worth listing only from depth 3; any other o piece counts at every
    // depth.
    if (Opp(x, ay)) return depth > 2 || !OppIs(x, ay, KomaFU);
    return false;
}

// Goes through the kinds in code order, so when the list fills up, pawns are the ones left out
// first.
void YoseGen::Drops() {
    for (int kind = KomaHISHA; kind <= KomaFU; ++kind) {
        if (pos.mochigoma[s][kind] == 0) continue;
        for (int x = 1; x <= 9; ++x) {
            // Two unpromoted pawns of one side on a file are illegal.
            if (kind == KomaFU && pos.fu_file[s][x] != 0) continue;
            for (int y = 1; y <= 9; ++y) {
                if (Full()) return;
                if (!Empty(x, y)) continue;
                // At depth 1 a square that o attacks and s does not is dropped for every kind,
                // before the rules of each piece are asked.
                if (STotal(x, y) == 0 && OTotal(x, y) > 0 && depth < 2) continue;
                const int far = squares::FarRank(s, y);
                bool emit = false;
                switch (kind) {
                case KomaHISHA: emit = RookDrop(x, y); break;
                case KomaKAKU: emit = BishopDrop(x, y); break;
                case KomaKIN:
                case KomaGIN: emit = GoldSilverDrop(kind, x, y); break;
                // The distance test runs first: a knight needs two ranks ahead of it, a lance or
                // pawn one, or the piece could never move. The drop tests rely on it when they
                // read the squares ahead.
                case KomaKEI: emit = far >= 3 && KnightDrop(x, y); break;
                case KomaKYOU: emit = far >= 2 && LanceDrop(x, y); break;
                default: emit = far >= 2 && PawnDrop(x, y); break;
                }
                // Each kind and square is visited once, so no duplicate check is asked for; Emit
                // may still refuse the drop through the exchange filter.
                if (emit) Emit(Drop(kind, x, y), false);
            }
        }
    }
}
