// Checks and evasions of the in-game mate search and their ordering.
#include <algorithm>
#include <cstdlib>

#include "engine/board/domove.h"
#include "engine/board/movegen.h"
#include "engine/board/oute.h"
#include "engine/tsume/ntsume_internal.h"

namespace {

// Scratch list of the plain generator plus the non-promoting twins of rook,
// bishop and pawn moves, which it leaves out.
Sashite (&AllMoves)[SashiteBufferSize + 128] = NTsumeData.gen_all;

// Distance counted in king steps: from (5,1) to (4,3) it is max(1, 2) = 2, which is also the
// distance of a knight's check.
int Cheb(int ax, int ay, int bx, int by) { return std::max(std::abs(ax - bx), std::abs(ay - by)); }
// True for rank, file and diagonal offsets; the zero offset counts as on a line too.
bool OnLine(int dx, int dy) { return dx == 0 || dy == 0 || std::abs(dx) == std::abs(dy); }

// Every pseudo-legal move of the side to move, the non-promoting twins of
// promoting rook, bishop and pawn moves included (right after the partner).
int GenerateAll(const Kyokumen& k) {
    // Both scratch lists are shared by the check and the evasion generator, so each call
    // overwrites the result of the one before. Callers must finish reading AllMoves before
    // anything generates again.
    Sashite* plain = NTsumeData.gen_plain;
    int n = 0;
    GenAllSashite(k, &n, plain);
    int out = 0;
    for (int i = 0; i < n; ++i) {
        AllMoves[out++] = plain[i];
        const Sashite& s = plain[i];
        // The index test keeps one slot free for the twin, since AllMoves ends at
        // SashiteBufferSize + 127. Drops have from_x 0 and get no twin.
        if (s.promote && s.from_x > 0 && out < SashiteBufferSize + 127) {
            const int c = KomaNoOwner(s.my_koma);
            // The second test holds back a pawn reaching its last rank, where staying unpromoted
            // is illegal; rooks and bishops pass it on every rank.
            if ((c == KomaHISHA || c == KomaKAKU || c == KomaFU) && NTsumeCanMoveWithoutPromotion(s.my_koma, s.to_y)) {
                AllMoves[out] = s;
                AllMoves[out].promote = 0;
                ++out;
            }
        }
    }
    return out;
}

// Links the moves in buffer order. The ordering functions later rebuild these links chain by chain
// without moving the entries themselves.
void Link(Sashite* buf, int count) {
    for (int i = 0; i < count; ++i) {
        buf[i].prev = i ? &buf[i - 1] : nullptr;
        buf[i].next = i + 1 < count ? &buf[i + 1] : nullptr;
    }
}

// Marks both moves of a pair (same squares, one promoting) as twins.
void MarkPairs(Sashite* buf, int count) {
    // Only neighbours are compared, promoting move first. This works because GenerateAll puts the
    // twin right behind its partner and the callers filter without reordering. If one of the two
    // was filtered out, the other stays unmarked.
    for (int i = 0; i + 1 < count; ++i)
        if (buf[i].promote && !buf[i + 1].promote && NTsumeSameSquares(&buf[i], &buf[i + 1])) {
            buf[i].flags |= SashiteMarkTwin;
            buf[i + 1].flags |= SashiteMarkTwin;
        }
}

}  // namespace

int NTsumeSameSquares(const Sashite* a, const Sashite* b) {
    return a->from_x == b->from_x && a->from_y == b->from_y && a->to_x == b->to_x && a->to_y == b->to_y;
}

// Drops, golds, kings, promoted pieces and empty codes give 0. Otherwise starting or landing in
// the zone is enough: for side 1, a move from y 6 to y 7 qualifies because zone(7) holds, and so
// does one from y 7 back to y 6.
int NTsumeCanPromote(int code, int from_x, int from_y, int to_y, int side) {
    if (from_x == 0) return 0;
    const int c = code & 0x9f;
    if (c == KomaKIN || c == KomaOU || (c & KomaNARI) || c == 0 || c > KomaFU) return 0;
    auto zone = [side](int y) { return side == 0 ? y >= 1 && y <= 3 : y >= 7 && y <= 9; };
    return zone(from_y) || zone(to_y) ? 1 : 0;
}

int NTsumeCanMoveWithoutPromotion(int code, int to_y) {
    const int c = code & 0x9f;
    const int side = (code & KomaSENTE) ? 0 : 1;
    // Rank counted from the mover's far edge, so one set of limits serves both sides: for side 1,
    // y 9 becomes 1, where a lance or pawn must promote, and y 8 becomes 2, where a knight must.
    const int far = side == 0 ? to_y : 10 - to_y;
    if (c == KomaKEI && far <= 2) return 0;
    if ((c == KomaKYOU || c == KomaFU) && far <= 1) return 0;
    return 1;
}

Sashite NTsumeBoardMove(const Kyokumen& k, int number, int tx, int ty) {
    // Value initialisation leaves promote and flags zero; a caller wanting a promotion has to set
    // it afterwards.
    Sashite s{};
    s.from_x = k.koma[number].x;
    s.from_y = k.koma[number].y;
    s.to_x = tx;
    s.to_y = ty;
    s.my_number = number;
    s.my_koma = k.koma[number].code;
    const int occ = k.BanAt(tx, ty);
    s.his_koma = k.koma[occ].code;
    s.his_number = s.his_koma == KomaNASHI ? NumberNASHI : occ;
    return s;
}

// Filters all pseudo-legal moves by geometry, then makes each remaining one on the board and reads
// from the effect table which pieces attack the king. Returns null with count 0 when the other
// side has no king on the board or no check exists. buf must not be the AllMoves scratch list,
// which is still being read while buf fills.
Sashite* TsumeGenChecks(const Kyokumen& kc, int* count, Sashite* buf) {
    Kyokumen& k = const_cast<Kyokumen&>(kc);  // every move is taken back
    *count = 0;
    const int s = k.teban, o = s ^ 1;
    int kx, ky;
    if (!FindOu(k, o, &kx, &ky)) return nullptr;
    const int n = GenerateAll(k);
    int out = 0;
    for (int i = 0; i < n; ++i) {
        Sashite m = AllMoves[i];
        const int dx = m.to_x - kx, dy = m.to_y - ky;
        // Cheap filter before the costly make and unmake. A direct check lands within two steps of
        // the king, which covers knights, or on a line with it; a discovered check must leave a
        // square on such a line. Anything else cannot give check.
        bool maybe = Cheb(m.to_x, m.to_y, kx, ky) <= 2 || OnLine(dx, dy);
        if (!maybe && m.from_x > 0) maybe = OnLine(m.from_x - kx, m.from_y - ky);
        if (!maybe) continue;
        DoSashite(&k, m, 0);
        // This refers to the effect table of the position after the move, so the attackers must be
        // read before UndoSashite below.
        const EffectEntry& e = k.kiki[KikiIndex(kx, ky)];
        // Two conditions at once: the mover's own king is not left in check, and at least one
        // piece now attacks the enemy king.
        if (!IsOute(k, s) && e.direct[s] > 0) {
            bool direct = false, disc = false;
            int disc_d = 1;
            // The moved piece among the attackers makes the check direct, another piece makes it
            // discovered, and both together make it double. disc_d keeps the distance of the
            // uncovered piece.
            for (int j = 0; j < e.direct[s]; ++j) {
                const int a = e.attackers[s][j];
                if (a == m.my_number)
                    direct = true;
                else {
                    disc = true;
                    disc_d = Cheb(k.koma[a].x, k.koma[a].y, kx, ky);
                }
            }
            if (m.from_x == 0) {
                // A drop at one or two steps is treated as a direct check; only from three steps
                // on does it carry the drop mark. With the king on (5,1), a rook dropped on (5,3)
                // is direct and one on (5,4) is a distant drop at distance 3.
                const int d = Cheb(m.to_x, m.to_y, kx, ky);
                m.flags = d <= 2 ? SashiteMarkDirect : SashiteDistanceMark(d, SashiteMarkDrop);
            } else if (direct && disc) {
                m.flags = SashiteMarkDouble | SashiteMarkDirect;
            } else if (disc) {
                m.flags = SashiteDistanceMark(std::min(disc_d, 8), SashiteMarkDiscovered);
            } else {
                m.flags = SashiteMarkDirect;
            }
            buf[out++] = m;
        }
        UndoSashite(&k, m, 0);
    }
    MarkPairs(buf, out);
    Link(buf, out);
    *count = out;
    return out ? buf : nullptr;
}

// Each candidate is classified by geometry first and tested for legality by making it. The three
// kinds are collected separately and then appended in the order that NTsumeOrderEvasions relies on
// when it walks the list by these counts. No king or no legal evasion gives null and zero counts.
Sashite* TsumeGenEvasions(const Kyokumen& kc, int* count, Sashite* buf, TsumeEvasionCounts* counts) {
    Kyokumen& k = const_cast<Kyokumen&>(kc);
    *counts = TsumeEvasionCounts{};
    *count = 0;
    const int s = k.teban, o = s ^ 1;
    int kx, ky;
    if (!FindOu(k, s, &kx, &ky)) return nullptr;
    const EffectEntry& ke = k.kiki[KikiIndex(kx, ky)];
    const int checkers = ke.direct[o];
    int cx = 0, cy = 0;
    // The checker's square is needed only for captures and interpositions, which are considered
    // with exactly one checker; against a double check just king moves survive the loop.
    if (checkers >= 1) {
        cx = k.koma[ke.attackers[o][0]].x;
        cy = k.koma[ke.attackers[o][0]].y;
    }
    const int n = GenerateAll(k);
    // Sort into captures, king moves and interpositions by distance.
    Sashite* caps = NTsumeData.gen_captures;
    Sashite* kings = NTsumeData.gen_king_moves;
    auto& blocks = NTsumeData.gen_blocks;
    int nc = 0, nk = 0, nb[8][2] = {};
    for (int i = 0; i < n; ++i) {
        Sashite m = AllMoves[i];
        // The two kings carry their side's number as piece number. The king test comes first, so a
        // king taking the checker is filed as a king move and not as a capture.
        const bool king = m.my_number == s;
        int kind;  // 0 king move, 1 capture, 2 interposition
        if (king)
            kind = 0;
        else if (checkers != 1)
            continue;
        else if (m.to_x == cx && m.to_y == cy)
            kind = 1;
        else {
            // Strictly between the king and a distant checker.
            const int dx = cx - kx, dy = cy - ky;
            // An adjacent checker leaves no square between, and a knight's check is not on a line,
            // so neither can be blocked.
            if (!OnLine(dx, dy) || Cheb(cx, cy, kx, ky) < 2) continue;
            const int sx = (dx > 0) - (dx < 0), sy = (dy > 0) - (dy < 0);
            const int tx = m.to_x - kx, ty = m.to_y - ky;
            const int u = Cheb(m.to_x, m.to_y, kx, ky);
            // The target must be exactly u steps along the line and nearer than the checker. With
            // the king on (5,1) and the checker on (5,5), (5,3) has u 2 and passes; (4,3) fails on
            // x and (5,6) fails because u 5 is not below 4.
            if (tx != sx * u || ty != sy * u || u >= Cheb(cx, cy, kx, ky)) continue;
            kind = 2;
        }
        // Making the move settles pins and attacked king squares alike. The position is restored
        // before the move is filed.
        DoSashite(&k, m, 0);
        const bool legal = !IsOute(k, s);
        UndoSashite(&k, m, 0);
        if (!legal) continue;
        if (kind == 0) {
            m.flags = SashiteMarkKingMove;
            kings[nk++] = m;
        } else if (kind == 1) {
            m.flags = SashiteMarkCapture;
            caps[nc++] = m;
        } else {
            const int u = std::min(Cheb(m.to_x, m.to_y, kx, ky), 7);
            const bool drop = m.from_x == 0;
            m.flags = SashiteDistanceMark(u, drop ? SashiteMarkDrop : SashiteMarkInterpose);
            blocks[u][drop ? 0 : 1][nb[u][drop ? 0 : 1]++] = m;
        }
    }
    int out = 0;
    // Pairs are marked within the segment just copied, so a twin mark cannot join moves of
    // different segments or distances.
    auto append = [&](Sashite* from, int c) {
        const int start = out;
        for (int i = 0; i < c; ++i) buf[out++] = from[i];
        MarkPairs(buf + start, c);
    };
    append(caps, nc);
    counts->captures = nc;
    append(kings, nk);
    counts->king_moves = nk;
    for (int u = 1; u <= 7; ++u) {
        append(blocks[u][0], nb[u][0]);
        append(blocks[u][1], nb[u][1]);
        counts->drops[u] = nb[u][0];
        counts->blocks[u] = nb[u][1];
        counts->drops[0] += nb[u][0];
        counts->blocks[0] += nb[u][1];
    }
    Link(buf, out);
    *count = out;
    return out ? buf : nullptr;
}

// Works in gen_probe, so a node's list in the move buffer is left alone; the generators' other
// scratch lists are still overwritten.
bool TsumeHasCheck(const Kyokumen& k) {
    int n = 0;
    TsumeGenChecks(k, &n, NTsumeData.gen_probe);
    return n > 0;
}

bool TsumeHasEvasion(const Kyokumen& k) {
    int n = 0;
    TsumeEvasionCounts c;
    TsumeGenEvasions(k, &n, NTsumeData.gen_probe, &c);
    return n > 0;
}

// ---------------------------------------------------------------------------
// Ordering

int NTsumeMaterialValue(int code) {
    switch (code & 0x9f) {
    case KomaHISHA:
    case KomaKAKU: return 840;
    case KomaKIN: return 690;
    case KomaGIN: return 620;
    case KomaKEI: return 470;
    case KomaKYOU: return 420;
    case KomaFU: return 100;
    case KomaOU: return 1000;
    case KomaRYU: return 1300;
    case KomaUMA: return 1150;
    case KomaNARIGIN:
    case KomaNARIKEI:
    case KomaNARIKYOU:
    case KomaTOKIN: return 690;
    default: return 0;
    }
}

// Worth of one more piece of a kind when `held` are already in hand; it falls as the hand grows.
// For kind 7, held 0 gives 140, held 2 gives 70, and from held 6 on the last column gives 1. A
// negative count is read as 0.
int NTsumeHandValue(int kind, int held) {
    static const int table[8][7] = {
        {0, 0, 0, 0, 0, 0, 0},         {1270, 1100, 0, 0, 0, 0, 0},   {1090, 850, 0, 0, 0, 0, 0},
        {770, 720, 700, 690, 0, 0, 0}, {680, 640, 600, 590, 0, 0, 0}, {540, 420, 290, 250, 0, 0, 0},
        {500, 360, 240, 210, 0, 0, 0}, {140, 120, 70, 15, 3, 1, 1},
    };
    // The king never goes into a hand: its worth there is 0.
    if (kind < 1 || kind > 7) return 0;
    const int col = std::min(std::max(held, 0) + 1, 7) - 1;
    return table[kind][col];
}

// Drop and interposition marks also carry a distance, so they are tested before the remaining
// flags are reduced to their kind bits.
int NTsumeCategory(const Sashite* s) {
    if (s->flags & SashiteMarkDrop) return NTsumeCategoryDrop;
    if (s->flags & SashiteMarkInterpose) return NTsumeCategoryBlock;
    return s->flags & SashiteMarkKindMask;
}

namespace {

// Segment builder: appends moves to chains and links them in order.
struct Chain {
    Sashite* first = nullptr;
    Sashite* last = nullptr;
    int count = 0;
    void Add(Sashite* s) {
        s->prev = last;
        s->next = nullptr;
        if (last)
            last->next = s;
        else
            first = s;
        last = s;
        ++count;
    }
};

// Joins chains in order; returns the first move.
Sashite* Join(Chain* chains, int n) {
    // Empty chains are skipped, and the tail's next is already null from Add. The result is null
    // when every chain is empty.
    Sashite* head = nullptr;
    Sashite* tail = nullptr;
    for (int i = 0; i < n; ++i) {
        if (!chains[i].first) continue;
        if (tail) {
            tail->next = chains[i].first;
            chains[i].first->prev = tail;
        } else {
            head = chains[i].first;
        }
        tail = chains[i].last;
    }
    return head;
}

// First move of chain i, or of the next non-empty chain.
Sashite* FirstFrom(Chain* chains, int i, int n) {
    // Gives a segment pointer that stays usable when its own segment is empty: it then points at
    // the start of the next one, or is null at the end of the list.
    for (; i < n; ++i)
        if (chains[i].first) return chains[i].first;
    return nullptr;
}

Sashite* FindPartner(Sashite* list, int count, Sashite* s) {
    for (int i = 0; i < count; ++i)
        if (&list[i] != s && NTsumeSameSquares(&list[i], s)) return &list[i];
    return nullptr;
}

// Ranks a king's target square from 0 to 3 by its closeness to the edges: (1,1) gives 3, (2,2)
// gives 2, (5,1) gives 1 and (5,5) gives 0. NTsumeOrderEvasions uses the class as a chain index.
int KingSquareClass(int x, int y) {
    int f = 0, g = 0;
    if (y == 1) {
        g = 1;
        if (x == 1 || x == 9)
            f = 2;
        else if (x == 2 || x == 3 || x == 7 || x == 8)
            f = 1;
    } else if (y == 2) {
        if (x == 1 || x == 9) {
            f = 1;
            g = 1;
        } else if (x == 2 || x == 8)
            f = 1;
    } else if (y == 3) {
        if (x == 1 || x == 9) {
            f = 1;
            g = 1;
        }
    } else if (x == 1 || x == 9) {
        g = 1;
    }
    if (f == 2) return 3;
    if (f == 1) return 2;
    if (g == 1) return 1;
    return 0;
}

}  // namespace

// Builds the list of a node from the working position NTsumeKyokumen, which must already stand at
// this node, in the buffer from NTsumeMoveStart[ply]. All counts and heads are cleared first, so a
// node without moves ends with count 0 and null heads. Even plies are the attacker's, odd ones the
// defender's.
void NTsumeGenCandidates(NTsumeNode* node) {
    Sashite* base = &NTsumeMoveBuffer[NTsumeMoveStart[node->ply]];
    int n = 0;
    node->count = 0;
    node->groups = 0;
    node->near = node->distance = node->twins = 0;
    node->use_drops = 0;
    for (int i = 0; i < 8; ++i) node->drop_counts[i] = node->block_counts[i] = 0;
    node->head = node->head_second = node->head_twin = node->head_block = nullptr;
    if (node->ply % 2 == 0) {
        // Checks; with the attacker's own king in check these are the
        // evasions that give check, since only legal checks are generated.
        TsumeGenChecks(NTsumeKyokumen, &n, base);
        node->count = n;
        if (n) NTsumeOrderChecks(node);
    } else {
        TsumeEvasionCounts counts;
        TsumeGenEvasions(NTsumeKyokumen, &n, base, &counts);
        node->count = n;
        if (n) NTsumeOrderEvasions(node, counts);
    }
}

// Sorts the checks into seven chains by how well the checking piece stands on its square, then
// joins them. Within a chain the generator's order is kept. Effects and hands are read from the
// position before the check is made.
void NTsumeOrderChecks(NTsumeNode* node) {
    const Kyokumen& k = NTsumeKyokumen;
    const int a = TsumeSides.attacker, d = TsumeSides.defender;
    Sashite* base = &NTsumeMoveBuffer[NTsumeMoveStart[node->ply]];
    const int count = node->count;
    const int kx = k.koma[d].x, ky = k.koma[d].y;
    Chain chains[7];  // categories 4, 3, 2, 1, 0, distant drops, twins
    for (int i = 0; i < count; ++i) {
        Sashite* s = &base[i];
        if (s->flags & SashiteMarkTwin) {
            const int kind = KomaKind(s->my_koma);
            const bool rbp = !IsKomaPromoted(s->my_koma) && (kind == KomaHISHA || kind == KomaKAKU || kind == KomaFU);
            // Only rook, bishop and pawn pairs keep the twin mark, and their non-promoting move
            // goes to the last chain. For other pieces both forms are real alternatives, so the
            // mark is cleared on both and each is ordered as a normal check.
            if (!rbp) {
                Sashite* p = FindPartner(base, count, s);
                s->flags &= ~SashiteMarkTwin;
                if (p) p->flags &= ~SashiteMarkTwin;
            } else if (!s->promote) {
                chains[6].Add(s);
                continue;
            }
        }
        if (s->flags & SashiteMarkDrop) {
            chains[5].Add(s);
            continue;
        }
        int sx = s->to_x, sy = s->to_y;
        // For a purely discovered check the piece that matters is the one uncovered, so the square
        // judged is moved to it by walking from the vacated square away from the king. With the
        // king on (5,1), a mover leaving (5,4) and a rook on (5,8), the walk passes three empty
        // squares and stops at (5,8).
        if ((s->flags & SashiteMarkDiscovered) && !(s->flags & SashiteMarkAlsoDirect) && s->from_x > 0) {
            const int ux = (s->from_x > kx) - (s->from_x < kx), uy = (s->from_y > ky) - (s->from_y < ky);
            int x = s->from_x + ux, y = s->from_y + uy;
            while (x >= 1 && x <= 9 && y >= 1 && y <= 9 && k.BanAt(x, y) == NumberNASHI) {
                x += ux;
                y += uy;
            }
            if (x >= 1 && x <= 9 && y >= 1 && y <= 9) {
                sx = x;
                sy = y;
            }
        }
        const int t = Cheb(sx, sy, kx, ky);
        const int def = k.kiki[KikiIndex(sx, sy)].total[d];
        const int att = k.kiki[KikiIndex(sx, sy)].total[a];
        const bool drop = s->from_x == 0;
        int w;
        // Best when the checker cannot simply be taken: no defender reaches the square, or only
        // the king does and the square is supported. A board move needs att 2 because the mover
        // itself is counted there before it moves; a dropped piece is not, so att 1 is enough.
        if (def == 0 || (def == 1 && t == 1 && (att >= 2 || (drop && att >= 1)))) {
            w = drop ? 3 : 2;
        } else if (!(s->flags & SashiteMarkAlsoDirect) &&
                   (t >= 2 || (t == 1 && def >= 2 && (att >= 2 || (drop && att >= 1))))) {
            // Checks from a distance, or supported ones next to the king that another defender can
            // take, rank above plain sacrifices.
            w = 1;
        } else if (s->his_koma != KomaNASHI) {
            // The mask turns a promoted piece into the kind that goes into the hand.
            const int taken = KomaKind(s->his_koma) & 7;
            const int mover = KomaKind(s->my_koma);
            // Balance of taking and being retaken, hand values included. A pawn taking a pawn with
            // no pawns in either hand gives 100 + 140 - 100 - 140 = 0, so only def < att can then
            // lift the move to 4. A promoted mover's kind lies above 7, so the hand array is not
            // read for it.
            const int gain = NTsumeMaterialValue(s->his_koma) + NTsumeHandValue(taken, k.mochigoma[a][taken]) -
                             NTsumeMaterialValue(s->my_koma) -
                             NTsumeHandValue(mover, mover <= 7 ? k.mochigoma[d][mover] : 0);
            w = (def < att || gain > 0) ? 4 : 0;
        } else {
            w = 0;
        }
        // Category 4 goes to chain 0 and category 0 to chain 4, so higher categories come first.
        chains[4 - w].Add(s);
    }
    node->head = Join(chains, 7);
    node->head_second = FirstFrom(chains, 5, 7);
    node->head_twin = FirstFrom(chains, 6, 7);
    node->head_block = nullptr;
    node->near = chains[0].count + chains[1].count + chains[2].count + chains[3].count + chains[4].count;
    node->distance = chains[5].count;
    node->twins = chains[6].count;
    // Twins are left out of the group count although node->count includes them.
    node->groups = node->near + node->distance;
}

// Depends on the list being exactly as TsumeGenEvasions wrote it, since the segments are found by
// counting and not by their marks. The final order is captures, king moves by class,
// interpositions, then non-promoting twins of captures.
void NTsumeOrderEvasions(NTsumeNode* node, const TsumeEvasionCounts& counts) {
    Sashite* base = &NTsumeMoveBuffer[NTsumeMoveStart[node->ply]];
    const int count = node->count;
    Chain caps, twins, blocks, kings[8];
    int i = 0;
    for (; i < counts.captures && i < count; ++i) {
        Sashite* s = &base[i];
        if ((s->flags & SashiteMarkTwin) && !s->promote)
            twins.Add(s);
        else
            caps.Add(s);
    }
    for (int j = 0; j < counts.king_moves && i < count; ++j, ++i) {
        Sashite* s = &base[i];
        int c = KingSquareClass(s->to_x, s->to_y);
        // Mirroring puts king captures in classes 4 to 7 and leaves quiet moves in 0 to 3, so
        // every capture precedes every quiet move. A capture on (5,5) gets 7 and comes first, one
        // on (1,1) gets 4; among quiet moves the corner, with 3, comes first.
        if (s->his_koma != KomaNASHI) c = 7 - c;
        kings[c].Add(s);
    }
    for (; i < count; ++i) {
        Sashite* s = &base[i];
        // Both forms of a promoting interposition stay in the list as ordinary moves.
        s->flags &= ~SashiteMarkTwin;
        blocks.Add(s);
    }
    Chain all[11];
    all[0] = caps;
    // Class 7 lands in all[1] and class 0 in all[8], between the captures and the interpositions.
    for (int c = 7; c >= 0; --c) all[1 + (7 - c)] = kings[c];
    all[9] = blocks;
    all[10] = twins;
    node->head = Join(all, 11);
    node->head_second = FirstFrom(all, 1, 11);
    node->head_block = FirstFrom(all, 9, 11);
    node->head_twin = FirstFrom(all, 10, 11);
    node->captures() = caps.count;
    int nk = 0;
    for (int c = 0; c < 8; ++c) nk += kings[c].count;
    node->king_moves() = nk;
    node->twins = twins.count;
    for (int u = 0; u < 8; ++u) {
        node->drop_counts[u] = counts.drops[u];
        node->block_counts[u] = counts.blocks[u];
    }
    // All captures together count as one group and so do all interpositions, while each king move
    // counts by itself: 3 captures, 2 king moves and 5 interpositions give 1 + 2 + 1 = 4.
    node->groups = (caps.count > 0 ? 1 : 0) + nk + (blocks.count > 0 ? 1 : 0);
    // Must come last: it reads the capture, king move and interposition counts set above.
    if (count) NTsumeSetUseDrops(node);
}

// Sets use_drops from a static look at the position: 0 without interpositions, 1 when they are the
// only evasions. Otherwise it is 1 if a farther blocking square is backed up, and 0 if the
// adjacent one is not or the attacker has a supported follow-up check beside the king. The node's
// position must still be on NTsumeKyokumen.
void NTsumeSetUseDrops(NTsumeNode* node) {
    const Kyokumen& k = NTsumeKyokumen;
    const int a = TsumeSides.attacker, d = TsumeSides.defender;
    const int inter = node->drop_counts[0] + node->block_counts[0];
    if (inter == 0) {
        node->use_drops = 0;
        return;
    }
    if (node->king_moves() == 0 && node->captures() == 0) {
        node->use_drops = 1;
        return;
    }
    const int kx = k.koma[d].x, ky = k.koma[d].y;
    const EffectEntry& ke = k.kiki[KikiIndex(kx, ky)];
    if (ke.direct[a] == 0) {
        node->use_drops = 1;
        return;
    }
    const int checker = ke.attackers[a][0];
    const int cx = k.koma[checker].x, cy = k.koma[checker].y;
    const int ux = (cx > kx) - (cx < kx), uy = (cy > ky) - (cy < ky);
    for (int i = 2; i <= 7; ++i) {
        if (node->drop_counts[i] == 0 && node->block_counts[i] == 0) continue;
        const int x = kx + ux * i, y = ky + uy * i;
        if (x < 1 || x > 9 || y < 1 || y > 9) continue;
        const int def = k.kiki[KikiIndex(x, y)].total[d];
        // A dropped piece needs one defender behind it. A blocking board piece is itself counted
        // in def before it moves, so it needs two.
        if ((def > 0 && node->drop_counts[i] > 0) || (node->block_counts[i] > 0 && def >= 2)) {
            node->use_drops = 1;
            return;
        }
    }
    if (node->drop_counts[1] > 0 || node->block_counts[1] > 0) {
        const int x = kx + ux, y = ky + uy;
        const int def = k.kiki[KikiIndex(x, y)].total[d], att = k.kiki[KikiIndex(x, y)].total[a];
        // Next to the king the guards are weighed against the attackers. With def 2 and att 2 a
        // drop holds, but a board move does not, because the blocker gives up its own guard by
        // moving there.
        if (!((node->drop_counts[1] > 0 && def >= att) || (node->block_counts[1] > 0 && def > att))) {
            node->use_drops = 0;
            return;
        }
    }
    // Offsets from the king, by direction to the checker, of the squares that touch both the king
    // and the first square of the checking line. Diagonal directions have two such squares; their
    // rows are padded with zeros, which nf keeps from being read.
    static const int flights[8][4][2] = {
        {{-1, 1}, {-1, -1}, {0, 1}, {0, -1}}, {{-1, 1}, {1, 1}, {-1, 0}, {1, 0}}, {{1, 1}, {1, -1}, {0, 1}, {0, -1}},
        {{-1, -1}, {1, -1}, {-1, 0}, {1, 0}}, {{0, 1}, {-1, 0}, {0, 0}, {0, 0}},  {{0, 1}, {1, 0}, {0, 0}, {0, 0}},
        {{0, -1}, {1, 0}, {0, 0}, {0, 0}},    {{0, -1}, {-1, 0}, {0, 0}, {0, 0}},
    };
    const int dir = DirectionFromTo(kx, ky, cx, cy);
    // Also guards the table index below.
    if (dir < 0) {
        node->use_drops = 1;
        return;
    }
    const int nf = dir < 4 ? 4 : 2;
    // Does a piece of code c (the attacker's) on (x, y) attack the king?
    auto attacks_king = [&](int c, int x, int y) {
        int dd = DirectionFromTo(x, y, kx, ky);
        if (dd < 0 || Cheb(x, y, kx, ky) != 1) return false;
        // The direction table is written from side 0's view; flipping bit 1 gives the opposite
        // direction for side 1's pieces.
        if (a == 1) dd ^= 2;
        return KomaDirTable[c & 0x1f][dd] != 0;
    };
    for (int f = 0; f < nf; ++f) {
        const int x = kx + flights[dir][f][0], y = ky + flights[dir][f][1];
        if (x < 1 || x > 9 || y < 1 || y > 9) continue;
        const int occ = k.CodeAt(x, y);
        if (IsKomaOf(occ, a)) continue;
        const EffectEntry& e = k.kiki[KikiIndex(x, y)];
        if (e.total[a] < e.total[d]) continue;
        // A piece moving in is already counted in total[a] and stops supporting the square once it
        // stands there, so the attackers must outnumber the defenders.
        if (e.total[a] > e.total[d]) {
            for (int j = 0; j < e.direct[a]; ++j) {
                const int p = e.attackers[a][j];
                // The piece giving the present check is not considered as the follow-up.
                if (p == checker) continue;
                const KomaEntry& pe = k.koma[p];
                const int c = KomaNoOwner(pe.code);
                const bool can_promote = NTsumeCanPromote(pe.code, pe.x, pe.y, y, a) != 0;
                if (can_promote && attacks_king(c | KomaNARI, x, y)) {
                    node->use_drops = 0;
                    return;
                }
                // The unpromoted form is tried when promotion is impossible or optional; a piece
                // forced to promote was judged by the line above alone.
                if ((!can_promote || NTsumeCanMoveWithoutPromotion(pe.code, y)) && attacks_king(c, x, y)) {
                    node->use_drops = 0;
                    return;
                }
            }
        }
        // A drop adds a piece without using up a supporter, so equal totals are enough here: one
        // supporter against the king alone gives 1 to 1 and passes.
        if (occ == 0) {
            static const int kinds[4] = {KomaHISHA, KomaKAKU, KomaKIN, KomaGIN};
            for (int kind : kinds) {
                if (k.mochigoma[a][kind] == 0) continue;
                // Rook and bishop reach an adjacent king along their lines.
                const int dd0 = DirectionFromTo(x, y, kx, ky);
                const int dd = a == 1 ? dd0 ^ 2 : dd0;
                if (dd0 >= 0 && KomaDirTable[kind][dd] != 0) {
                    node->use_drops = 0;
                    return;
                }
            }
        }
    }
    node->use_drops = 1;
}
