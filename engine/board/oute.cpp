// Checking moves, pins and attack tests.
#include "engine/board/oute.h"

#include <cassert>
#include <cstdlib>

#include "engine/board/escape.h"
#include "engine/board/square_rules.h"

// Index into the move buffer of the board move already generated for from, to and promotion, -1
// when there is none. All entries are -1 between generations: GenOuteSashite relies on that at its
// start and resets what it wrote at its end.
int SashiteIndexMap[9][9][9][9][2];

namespace {

using squares::FarRank;
using squares::InCamp;
using squares::MayPromote;
using squares::MayStay;
using squares::OnBoard;
using squares::SideOf;

struct Off {
    int dx, dy;
};

// Step-piece check patterns around the enemy king, offsets in sente's
// orientation (dy +1 = one rank toward sente).  Columns: gold class, silver,
// silver promoting, knight, knight promoting, pawn, pawn promoting.
struct OuteStepRow {
    Off origin;
    int n[7];
    // Target squares, relative to the king and not to the piece; n says how many of the three are
    // used.
    Off dest[7][3];
};

enum { ColGold, ColSilver, ColSilverPro, ColKnight, ColKnightPro, ColPawn, ColPawnPro };

// Row {0, 2} with the king on (5, 2) and sente to move: a gold on (5, 4) checks from (5, 3), (4,
// 3) or (6, 3), and a pawn there from (5, 3). A class that already attacks the king from the
// origin has no targets, such as gold at {-1, 0}.
const OuteStepRow OuteStepTable[31] = {
    {{-1, 1}, {0, 0, 0, 0, 1, 0, 1}, {{}, {}, {}, {}, {{0, -1}}, {}, {{-1, 0}}}},
    {{1, 1}, {0, 0, 0, 0, 1, 0, 1}, {{}, {}, {}, {}, {{0, -1}}, {}, {{1, 0}}}},
    {{-2, 1}, {2, 0, 1, 0, 0, 0, 0}, {{{-1, 1}, {-1, 0}}, {}, {{-1, 0}}, {}, {}, {}, {}}},
    {{2, 1}, {2, 0, 1, 0, 0, 0, 0}, {{{1, 1}, {1, 0}}, {}, {{1, 0}}, {}, {}, {}, {}}},
    {{0, 2},
     {3, 3, 3, 0, 2, 1, 1},
     {{{0, 1}, {-1, 1}, {1, 1}},
      {{0, 1}, {-1, 1}, {1, 1}},
      {{0, 1}, {-1, 1}, {1, 1}},
      {},
      {{-1, 0}, {1, 0}},
      {{0, 1}},
      {{0, 1}}}},
    {{-1, 2}, {2, 2, 2, 0, 0, 0, 1}, {{{0, 1}, {-1, 1}}, {{0, 1}, {-1, 1}}, {{0, 1}, {-1, 1}}, {}, {}, {}, {{-1, 1}}}},
    {{1, 2}, {2, 2, 2, 0, 0, 0, 1}, {{{0, 1}, {1, 1}}, {{0, 1}, {1, 1}}, {{0, 1}, {1, 1}}, {}, {}, {}, {{1, 1}}}},
    {{-2, 2}, {1, 1, 1, 0, 1, 0, 0}, {{{-1, 1}}, {{-1, 1}}, {{-1, 1}}, {}, {{-1, 0}}, {}, {}}},
    {{2, 2}, {1, 1, 1, 0, 1, 0, 0}, {{{1, 1}}, {{1, 1}}, {{1, 1}}, {}, {{1, 0}}, {}, {}}},
    {{-1, 0}, {0, 2, 2, 0, 0, 0, 0}, {{}, {{0, 1}, {-1, -1}}, {{0, 1}, {0, -1}}, {}, {}, {}, {}}},
    {{1, 0}, {0, 2, 2, 0, 0, 0, 0}, {{}, {{0, 1}, {1, -1}}, {{0, 1}, {0, -1}}, {}, {}, {}, {}}},
    {{-2, 0}, {1, 2, 1, 0, 0, 0, 0}, {{{-1, 0}}, {{-1, 1}, {-1, -1}}, {{-1, 1}}, {}, {}, {}, {}}},
    {{2, 0}, {1, 2, 1, 0, 0, 0, 0}, {{{1, 0}}, {{1, 1}, {1, -1}}, {{1, 1}}, {}, {}, {}, {}}},
    {{0, 3}, {0, 0, 0, 0, 2, 0, 0}, {{}, {}, {}, {}, {{1, 1}, {-1, 1}}, {}, {}}},
    {{-1, 3}, {0, 0, 0, 0, 1, 0, 0}, {{}, {}, {}, {}, {{0, 1}}, {}, {}}},
    {{1, 3}, {0, 0, 0, 0, 1, 0, 0}, {{}, {}, {}, {}, {{0, 1}}, {}, {}}},
    {{-2, 3}, {0, 0, 0, 0, 1, 0, 0}, {{}, {}, {}, {}, {{-1, 1}}, {}, {}}},
    {{2, 3}, {0, 0, 0, 0, 1, 0, 0}, {{}, {}, {}, {}, {{1, 1}}, {}, {}}},
    {{0, -1}, {0, 0, 2, 0, 0, 0, 0}, {{}, {}, {{-1, 0}, {1, 0}}, {}, {}, {}, {}}},
    {{-1, -1}, {2, 0, 0, 0, 0, 0, 0}, {{{0, -1}, {-1, 0}}, {}, {}, {}, {}, {}, {}}},
    {{1, -1}, {2, 0, 0, 0, 0, 0, 0}, {{{0, -1}, {1, 0}}, {}, {}, {}, {}, {}, {}}},
    {{-2, -1}, {0, 0, 1, 0, 0, 0, 0}, {{}, {}, {{-1, 0}}, {}, {}, {}, {}}},
    {{2, -1}, {0, 0, 1, 0, 0, 0, 0}, {{}, {}, {{1, 0}}, {}, {}, {}, {}}},
    {{0, 4}, {0, 0, 0, 2, 0, 0, 0}, {{}, {}, {}, {{-1, 2}, {1, 2}}, {}, {}, {}}},
    {{-2, 4}, {0, 0, 0, 1, 0, 0, 0}, {{}, {}, {}, {{-1, 2}}, {}, {}, {}}},
    {{2, 4}, {0, 0, 0, 1, 0, 0, 0}, {{}, {}, {}, {{1, 2}}, {}, {}, {}}},
    {{0, -2}, {1, 2, 0, 0, 0, 0, 0}, {{{0, -1}}, {{-1, -1}, {1, -1}}, {}, {}, {}, {}, {}}},
    {{-1, -2}, {0, 0, 1, 0, 0, 0, 0}, {{}, {}, {{0, -1}}, {}, {}, {}, {}}},
    {{1, -2}, {0, 0, 1, 0, 0, 0, 0}, {{}, {}, {{0, -1}}, {}, {}, {}, {}}},
    {{-2, -2}, {0, 1, 0, 0, 0, 0, 0}, {{}, {{-1, -1}}, {}, {}, {}, {}, {}}},
    {{2, -2}, {0, 1, 0, 0, 0, 0, 0}, {{}, {{1, -1}}, {}, {}, {}, {}, {}}},
};

inline int Dist(int x1, int y1, int x2, int y2) {
    const int a = std::abs(x1 - x2), b = std::abs(y1 - y2);
    return a > b ? a : b;
}
inline bool OnLine(int x1, int y1, int x2, int y2) {
    const int a = std::abs(x1 - x2), b = std::abs(y1 - y2);
    return (a == 0) != (b == 0) || (a == b && a != 0);
}
// Whether code, a piece of side, is a slider aimed along the line that runs
// from a king in direction d toward it: a rook or dragon on an orthogonal
// line, a bishop or horse on a diagonal line, an unpromoted lance that points
// at the king (sente's below it, gote's above it).
bool AimsAlong(int code, int side, int d) {
    if (!IsKomaOf(code, side)) return false;
    if (KomaKind(code) == KomaHISHA) return !IsDiagonal(d);
    if (KomaKind(code) == KomaKAKU) return IsDiagonal(d);
    // d leads away from the king and d ^ 2 is its opposite, so the lance's forward direction must
    // be d ^ 2. A promoted lance has lost its slide and fails the code comparison.
    return KomaNoOwner(code) == KomaKYOU && d == (ForwardDirection(side) ^ 2);
}
// Step class of OuteStepTable: 0 gold class, 1 silver, 2 knight, 3 pawn, -1 none.
int StepClass(int code) {
    switch (KomaNoOwner(code)) {
    case KomaKIN:
    case KomaNARIGIN:
    case KomaNARIKEI:
    case KomaNARIKYOU:
    case KomaTOKIN: return 0;
    case KomaGIN: return 1;
    case KomaKEI: return 2;
    case KomaFU: return 3;
    default: return -1;
    }
}

// State shared by the four passes that build the list of checking moves. The king squares must be
// set before a pass runs, and Discoveries must come last, since it looks up and marks records of
// the passes before it.
struct Gen {
    const Kyokumen& k;
    Sashite* buf;
    int count = 0;
    int s, o;
    int kx = 0, ky = 0;  // enemy king
    bool own_king = false;
    int ox = 0, oy = 0;  // own king

    Gen(const Kyokumen& kk, Sashite* b) : k(kk), buf(b), s(kk.teban), o(kk.teban ^ 1) {}

    // Hands out a zeroed record, so a caller sets just the fields that differ from zero. Returns
    // null when the buffer is full, and the callers then skip the move.
    Sashite* Add() {
        assert(count < SashiteBufferSize);
        if (count >= SashiteBufferSize) return nullptr;
        Sashite* m = &buf[count++];
        *m = Sashite{};
        return m;
    }
    // A drop stays out of SashiteIndexMap: its from square is (0, 0), which would index before the
    // array, and no later pass needs to find it.
    void AddDrop(int kind, int x, int y, int mark) {
        Sashite* m = Add();
        if (!m) return;
        m->from_x = 0;
        m->from_y = 0;
        m->to_x = x;
        m->to_y = y;
        m->my_number = MochiTop(k, kind);
        m->his_number = NumberNASHI;
        m->my_koma = static_cast<KomaCode>(kind | KomaOwnerBit(s));
        m->flags = static_cast<std::uint16_t>(mark);
    }
    // Board move; records it in SashiteIndexMap; returns its index or -1.
    int AddMove(int number, int tx, int ty, int promote, int mark) {
        const KomaEntry& e = k.koma[number];
        Sashite* m = Add();
        if (!m) return -1;
        m->from_x = e.x;
        m->from_y = e.y;
        m->to_x = tx;
        m->to_y = ty;
        m->my_number = number;
        m->my_koma = e.code;
        m->his_number = k.ban[BanCell(tx, ty)];
        m->his_koma = k.koma[m->his_number].code;
        m->promote = static_cast<std::uint8_t>(promote);
        m->flags = static_cast<std::uint16_t>(mark);
        SashiteIndexMap[e.x - 1][e.y - 1][tx - 1][ty - 1][promote] = count - 1;
        return count - 1;
    }
    int MapAt(int number, int tx, int ty, int promote) const {
        const KomaEntry& e = k.koma[number];
        return SashiteIndexMap[e.x - 1][e.y - 1][tx - 1][ty - 1][promote];
    }
    // Whether moving the piece from its square to (tx, ty) keeps its pin (or it has none).
    bool PinAllows(int number, int tx, int ty) const {
        if (!own_king) return true;
        const KomaEntry& e = k.koma[number];
        const int pin = GetPinDirection(k, o, ox, oy, e.x, e.y, number);
        if (pin < 0) return true;
        const int d = DirectionFromTo(e.x, e.y, tx, ty);
        return OnLine(e.x, e.y, tx, ty) && d >= 0 && (d | 2) == (pin | 2);
    }
    bool OwnOrFrame(int x, int y) const {
        if (!OnBoard(x, y)) return true;
        return IsKomaOf(k.CodeAt(x, y), s) != 0;
    }
    // Sente-orientation offset from the enemy king to a square.
    int X(const Off& f) const { return kx + (s == 0 ? f.dx : -f.dx); }
    int Y(const Off& f) const { return ky + (s == 0 ? f.dy : -f.dy); }

    void Drops();
    void StepChecks();
    void SliderChecks();
    void Discoveries();
};

// Runs each kind's moves backward from the king: a piece standing at the king minus one of its
// steps attacks the king. No far-rank test is needed, since a piece that attacks the king still
// has a move. A pawn drop that mates is not filtered out here.
void Gen::Drops() {
    static const int DropOrder[7] = {KomaFU, KomaKYOU, KomaKEI, KomaGIN, KomaKIN, KomaKAKU, KomaHISHA};
    const int m = s == 0 ? 1 : -1;
    for (int kind : DropOrder) {
        if (k.mochigoma[s][kind] == 0) continue;
        const KomaMove& row = KomaMoveTable[kind];
        for (int i = 0; i < row.step_count; ++i) {
            const int x = kx - m * row.steps[i][0], y = ky - m * row.steps[i][1];
            if (!OnBoard(x, y) || k.CodeAt(x, y) != 0) continue;
            if (kind == KomaFU && k.fu_file[s][x] != 0) continue;
            AddDrop(kind, x, y, SashiteMarkDirect);
        }
        for (int i = 0; i < row.slide_count; ++i) {
            // The walk goes from the king outward, against the slide. Sente's table directions are
            // therefore reversed, while gote's are already reversed once by its orientation and
            // the two cancel out.
            const int d = s == 0 ? row.slides[i] ^ 2 : row.slides[i];
            const int dx = DirectionTable[d].dx, dy = DirectionTable[d].dy;
            int x = kx + dx, y = ky + dy;
            // The first occupied square ends the walk, as a drop beyond it would be blocked. For a
            // sente lance with the king on (5, 1) and the file open, the drops on (5, 2) and (5,
            // 3) are marked direct and the six on (5, 4) to (5, 9) carry distances 3 to 8.
            for (int dist = 1; OnBoard(x, y) && k.CodeAt(x, y) == 0; ++dist, x += dx, y += dy)
                AddDrop(kind, x, y, dist <= 2 ? SashiteMarkDirect : SashiteDistanceMark(dist, SashiteMarkDrop));
        }
    }
}

void Gen::StepChecks() {
    for (const OuteStepRow& row : OuteStepTable) {
        const int fx = X(row.origin), fy = Y(row.origin);
        if (!OnBoard(fx, fy)) continue;
        const int number = k.BanAt(fx, fy);
        const int code = k.koma[number].code;
        if (number >= KomaCount || !IsKomaOf(code, s)) continue;
        const int cls = StepClass(code);
        if (cls < 0) continue;
        static const int PromotingColumn[4] = {-1, ColSilverPro, ColKnightPro, ColPawnPro};
        static const int PlainColumn[4] = {ColGold, ColSilver, ColKnight, ColPawn};
        if (PromotingColumn[cls] >= 0) {
            const int col = PromotingColumn[cls];
            for (int i = 0; i < row.n[col]; ++i) {
                const int tx = X(row.dest[col][i]), ty = Y(row.dest[col][i]);
                if (OwnOrFrame(tx, ty)) continue;
                if (!InCamp(s, fy) && !InCamp(s, ty)) continue;
                if (!PinAllows(number, tx, ty)) continue;
                AddMove(number, tx, ty, 1, SashiteMarkDirect);
            }
        }
        // The promoting column has to come first, so that the plain move can find its twin in the
        // map. No far-rank test is needed: a plain piece that gives check still has a move.
        const int col = PlainColumn[cls];
        for (int i = 0; i < row.n[col]; ++i) {
            const int tx = X(row.dest[col][i]), ty = Y(row.dest[col][i]);
            if (OwnOrFrame(tx, ty)) continue;
            if (!PinAllows(number, tx, ty)) continue;
            const int idx = AddMove(number, tx, ty, 0, SashiteMarkDirect);
            if (idx < 0) continue;
            const int twin = MapAt(number, tx, ty, 1);
            // A twin exists when the same step checks with and without promotion, as for a silver
            // going from {0, 2} to {0, 1} in the camp; both records get the mark.
            if (twin >= 0) {
                buf[twin].flags |= SashiteMarkTwin;
                buf[idx].flags |= SashiteMarkTwin;
            }
        }
    }
}

// Takes the squares from which each shape would attack the king and asks the effect record which
// own sliders reach them. A direct attacker of a square that holds no own piece has a clear path
// to it, so paths need no test of their own.
void Gen::SliderChecks() {
    // Shapes: dragon (rooks and dragons), horse (bishops and horses),
    // promoted lance (lances that promote), lance.
    for (int shape = 0; shape < 4; ++shape) {
        auto matches = [&](int code) {
            if (!IsKomaOf(code, s) || code == KomaWAKU) return false;
            if (shape == 0) return KomaKind(code) == KomaHISHA;
            if (shape == 1) return KomaKind(code) == KomaKAKU;
            return KomaNoOwner(code) == KomaKYOU;
        };
        // Step squares of the shape.
        const KomaMove& row = KomaMoveTable[shape == 0   ? KomaRYU
                                            : shape == 1 ? KomaUMA
                                            : shape == 2 ? KomaNARIKYOU
                                                         : KomaKYOU];
        const int m = s == 0 ? 1 : -1;
        // Squares where the shape checks by a single step, such as a dragon's diagonals. An
        // unpromoted rook or bishop checks from there only if it promotes, so it gets one record
        // and no twin.
        for (int i = 0; i < row.step_count; ++i) {
            const int tx = kx - m * row.steps[i][0], ty = ky - m * row.steps[i][1];
            if (OwnOrFrame(tx, ty)) continue;
            const EffectEntry& e = k.KikiAt(tx, ty);
            for (int j = 0; j < e.direct[s]; ++j) {
                const int number = e.attackers[s][j];
                const KomaEntry& p = k.koma[number];
                if (!matches(p.code)) continue;
                const bool promoted = (p.code & KomaNARI) != 0;
                if (!promoted && !InCamp(s, p.y) && !InCamp(s, ty)) continue;
                if (!PinAllows(number, tx, ty)) continue;
                AddMove(number, tx, ty, promoted ? 0 : 1, SashiteMarkDirect);
            }
        }
        if (shape == 2) continue;  // the promoted lance has no lines
        // Line squares of the shape.
        const KomaMove& lines = KomaMoveTable[shape == 0 ? KomaHISHA : shape == 1 ? KomaKAKU : KomaKYOU];
        for (int i = 0; i < lines.slide_count; ++i) {
            const int d = s == 0 ? lines.slides[i] ^ 2 : lines.slides[i];
            const int dx = DirectionTable[d].dx, dy = DirectionTable[d].dy;
            int tx = kx + dx, ty = ky + dy;
            while (OnBoard(tx, ty)) {
                const int code = k.CodeAt(tx, ty);
                // Own pieces end the walk before their square, enemy pieces after it, because
                // capturing the blocker gives check from there.
                if (code != 0 && IsKomaOf(code, s)) break;
                const EffectEntry& e = k.KikiAt(tx, ty);
                for (int j = 0; j < e.direct[s]; ++j) {
                    const int number = e.attackers[s][j];
                    const KomaEntry& p = k.koma[number];
                    if (!matches(p.code)) continue;
                    if (!PinAllows(number, tx, ty)) continue;
                    int twin = -1;
                    // Dragon and horse keep the long lines, so on a line square both forms check
                    // and both are written, where GenAllSashite writes the promotion alone.
                    if (shape < 2 && !(p.code & KomaNARI) && (InCamp(s, p.y) || InCamp(s, ty)))
                        twin = AddMove(number, tx, ty, 1, SashiteMarkDirect);
                    if (shape == 3 && !MayStay(p.code, s, ty)) continue;
                    const int idx = AddMove(number, tx, ty, 0, SashiteMarkDirect);
                    if (twin >= 0 && idx >= 0) {
                        buf[twin].flags |= SashiteMarkTwin;
                        buf[idx].flags |= SashiteMarkTwin;
                    }
                }
                if (code != 0) break;
                tx += dx;
                ty += dy;
            }
        }
    }
}

// For each direction from the enemy king it takes the first piece and the next one behind it. If
// the first is own and the second an own slider aimed at the king, a move of the first off the
// line gives check. For sente, with the king on (5, 1), a silver on (5, 4) and a rook on (5, 8),
// silver to (4, 3) discovers a check at distance 7, while silver to (5, 3) keeps the line shut.
void Gen::Discoveries() {
    const int kcell = BanCell(kx, ky);
    for (int d = 0; d < 8; ++d) {
        const int pn = k.line[kcell][d];
        if (pn >= KomaCount) continue;
        const KomaEntry& p = k.koma[pn];
        if (!IsKomaOf(p.code, s)) continue;
        const int bn = k.line[BanCell(p.x, p.y)][d];
        if (bn >= KomaCount) continue;
        const KomaEntry& b = k.koma[bn];
        if (!AimsAlong(b.code, s, d)) continue;
        const int D = Dist(kx, ky, b.x, b.y);
        const bool is_king = KomaKind(p.code) == KomaOU;
        auto consider = [&](int tx, int ty) {
            if (OwnOrFrame(tx, ty)) return;
            // Stays on the line through the king?
            if (OnLine(kx, ky, tx, ty)) {
                const int td = DirectionFromTo(kx, ky, tx, ty);
                if (td == d) return;
            }
            // total also counts x-rays, so a king in check cannot step straight back along the
            // checking line, where direct can still be 0.
            if (is_king && k.KikiAt(tx, ty).total[o] != 0) return;
            if (!PinAllows(pn, tx, ty)) return;
            int twin = -1;
            // The node of this move: an earlier direct check gets the mark of
            // a double check (SashiteMarkDouble) added,
            // else a new discovered-check node.
            auto one = [&](int promote) -> int {
                // An existing record means the move already gives check by itself, so it becomes a
                // double check in place and no second record is written. This is why the direct
                // passes run earlier.
                const int existing = MapAt(pn, tx, ty, promote);
                if (existing >= 0) {
                    buf[existing].flags |= SashiteMarkDouble;
                    return existing;
                }
                return AddMove(pn, tx, ty, promote, SashiteDistanceMark(D, SashiteMarkDiscovered));
            };
            // Order matters: a pawn, lance or knight that could not move again from its target
            // gets the promoting form, then the return skips the plain one.
            if (MayPromote(p.code) && (InCamp(s, p.y) || InCamp(s, ty))) twin = one(1);
            if (!(p.code & KomaNARI) && !MayStay(p.code, s, ty)) return;
            const int idx = one(0);
            if (twin >= 0 && idx >= 0) {
                buf[twin].flags |= SashiteMarkTwin;
                buf[idx].flags |= SashiteMarkTwin;
            }
        };
        const int m = s == 0 ? 1 : -1;
        const KomaMove& row = KomaMoveTable[KomaTableRow(p.code)];
        for (int i = 0; i < row.step_count; ++i) consider(p.x + m * row.steps[i][0], p.y + m * row.steps[i][1]);
        for (int i = 0; i < row.slide_count; ++i) {
            const int sd = s == 0 ? row.slides[i] : row.slides[i] ^ 2;
            const int dx = DirectionTable[sd].dx, dy = DirectionTable[sd].dy;
            int tx = p.x + dx, ty = p.y + dy;
            while (OnBoard(tx, ty)) {
                const int code = k.CodeAt(tx, ty);
                if (code != 0 && IsKomaOf(code, s)) break;
                consider(tx, ty);
                if (code != 0) break;
                tx += dx;
                ty += dy;
            }
        }
    }
}

}  // namespace

int ClearSashiteIndexMap() {
    int* p = &SashiteIndexMap[0][0][0][0][0];
    for (size_t i = 0; i < sizeof SashiteIndexMap / sizeof(int); ++i) p[i] = -1;
    return -1;
}

namespace {
// Runs at program start. Static storage begins as zero, and 0 would pass for a valid index, that
// of the first record.
struct IndexMapInit {
    IndexMapInit() { ClearSashiteIndexMap(); }
} index_map_init;
}  // namespace

// Tests whether the piece is the single blocker between a square and a slider of attacker, and
// returns the direction from the square to the piece, or -1. It serves two ends: with the own king
// and the opponent as attacker it finds a pin, with the enemy king and the own side it finds a
// piece whose departure opens a check.
int GetPinDirection(const Kyokumen& k, int attacker, int king_x, int king_y, int x, int y, int number) {
    if (king_x < 1 || king_x > 9 || king_y < 1 || king_y > 9) return -1;
    if (!OnLine(king_x, king_y, x, y)) return -1;
    const int d = DirectionFromTo(king_x, king_y, x, y);
    if (d < 0 || k.line[BanCell(king_x, king_y)][d] != number) return -1;
    const int b = k.line[BanCell(x, y)][d];
    if (b >= KomaCount) return -1;
    return AimsAlong(k.koma[b].code, attacker, d) ? d : -1;
}

// Pins are respected, but a check standing on the own king is not looked at: moves that ignore it
// are generated too.
Sashite* GenOuteSashite(const Kyokumen& k, int* count, Sashite* buf) {
    Gen g(k, buf);
    *count = 0;
    if (!FindOu(k, g.o, &g.kx, &g.ky)) return nullptr;
    g.own_king = FindOu(k, g.s, &g.ox, &g.oy);
    g.Drops();
    g.StepChecks();
    g.SliderChecks();
    g.Discoveries();
    // Resets just the entries this call wrote, far fewer than the 13122 that ClearSashiteIndexMap
    // sets. Drops were never entered and are skipped.
    for (int i = 0; i < g.count; ++i) {
        const Sashite& m = buf[i];
        if (m.from_x >= 1) SashiteIndexMap[m.from_x - 1][m.from_y - 1][m.to_x - 1][m.to_y - 1][m.promote] = -1;
    }
    *count = g.count;
    return LinkSashiteBuffer(buf, g.count);
}

// Answers yes or no without building the list. When the own king is not in check, the tests follow
// the four passes of GenOuteSashite but skip pins and the king's safety, so 1 can rest on a move
// that is not legal, while 0 means the passes would find nothing.
int HasOuteSashite(const Kyokumen& k) {
    const int s = k.teban, o = s ^ 1;
    int kx, ky, ox, oy;
    if (!FindOu(k, o, &kx, &ky)) return 0;
    if (FindOu(k, s, &ox, &oy) && k.KikiAt(ox, oy).total[o] > 0) {
        static thread_local Sashite buf[SashiteBufferSize];
        int n = 0;
        for (Sashite* m = GenOuteEscapeSashite(k, &n, buf); m; m = m->next)
            if (SashiteGivesOute(k, *m, kx, ky)) return 1;
        return 0;
    }
    const int m = s == 0 ? 1 : -1;
    auto empty = [&](int x, int y) { return OnBoard(x, y) && k.CodeAt(x, y) == 0; };
    auto not_own = [&](int x, int y) { return OnBoard(x, y) && !IsKomaOf(k.CodeAt(x, y), s); };
    // Drops.
    for (int kind = KomaHISHA; kind <= KomaFU; ++kind) {
        if (k.mochigoma[s][kind] == 0) continue;
        const KomaMove& row = KomaMoveTable[kind];
        for (int i = 0; i < row.step_count; ++i) {
            const int x = kx - m * row.steps[i][0], y = ky - m * row.steps[i][1];
            if (empty(x, y) && (kind != KomaFU || k.fu_file[s][x] == 0)) return 1;
        }
        for (int i = 0; i < row.slide_count; ++i) {
            const int d = s == 0 ? row.slides[i] ^ 2 : row.slides[i];
            // The square next to the king decides: if it is empty a drop there checks, and if it
            // is occupied it blocks the rest of the line.
            if (empty(kx + DirectionTable[d].dx, ky + DirectionTable[d].dy)) return 1;
        }
    }
    // Slider shapes: step squares, then line squares.
    for (int shape = 0; shape < 4; ++shape) {
        auto matches = [&](int code) {
            if (!IsKomaOf(code, s) || code == KomaWAKU) return false;
            if (shape == 0) return KomaKind(code) == KomaHISHA;
            if (shape == 1) return KomaKind(code) == KomaKAKU;
            return KomaNoOwner(code) == KomaKYOU;
        };
        const KomaMove& row = KomaMoveTable[shape == 0   ? KomaRYU
                                            : shape == 1 ? KomaUMA
                                            : shape == 2 ? KomaNARIKYOU
                                                         : KomaKYOU];
        for (int i = 0; i < row.step_count; ++i) {
            const int tx = kx - m * row.steps[i][0], ty = ky - m * row.steps[i][1];
            if (!not_own(tx, ty)) continue;
            const EffectEntry& e = k.KikiAt(tx, ty);
            for (int j = 0; j < e.direct[s]; ++j) {
                const KomaEntry& p = k.koma[e.attackers[s][j]];
                if (matches(p.code) && ((p.code & KomaNARI) || InCamp(s, p.y) || InCamp(s, ty))) return 1;
            }
        }
        if (shape == 2) continue;
        const KomaMove& lines = KomaMoveTable[shape == 0 ? KomaHISHA : shape == 1 ? KomaKAKU : KomaKYOU];
        for (int i = 0; i < lines.slide_count; ++i) {
            const int d = s == 0 ? lines.slides[i] ^ 2 : lines.slides[i];
            int tx = kx + DirectionTable[d].dx, ty = ky + DirectionTable[d].dy;
            while (OnBoard(tx, ty)) {
                const int code = k.CodeAt(tx, ty);
                if (code != 0 && IsKomaOf(code, s)) break;
                const EffectEntry& e = k.KikiAt(tx, ty);
                for (int j = 0; j < e.direct[s]; ++j)
                    if (matches(k.koma[e.attackers[s][j]].code)) return 1;
                if (code != 0) break;
                tx += DirectionTable[d].dx;
                ty += DirectionTable[d].dy;
            }
        }
    }
    // Step pieces.
    for (const OuteStepRow& row : OuteStepTable) {
        const int fx = kx + m * row.origin.dx, fy = ky + m * row.origin.dy;
        if (!OnBoard(fx, fy)) continue;
        const int code = k.CodeAt(fx, fy);
        if (!IsKomaOf(code, s)) continue;
        const int cls = StepClass(code);
        if (cls < 0) continue;
        static const int PromotingColumn[4] = {-1, ColSilverPro, ColKnightPro, ColPawnPro};
        static const int PlainColumn[4] = {ColGold, ColSilver, ColKnight, ColPawn};
        for (int pass = 0; pass < 2; ++pass) {
            const int col = pass == 0 ? PromotingColumn[cls] : PlainColumn[cls];
            if (col < 0) continue;
            for (int i = 0; i < row.n[col]; ++i) {
                const int tx = kx + m * row.dest[col][i].dx, ty = ky + m * row.dest[col][i].dy;
                if (!not_own(tx, ty)) continue;
                if (pass == 0 && !InCamp(s, fy) && !InCamp(s, ty)) continue;
                return 1;
            }
        }
    }
    // Discovery candidates.
    const int kcell = BanCell(kx, ky);
    for (int d = 0; d < 8; ++d) {
        const int pn = k.line[kcell][d];
        if (pn >= KomaCount || !IsKomaOf(k.koma[pn].code, s)) continue;
        const KomaEntry& p = k.koma[pn];
        const int bn = k.line[BanCell(p.x, p.y)][d];
        if (bn >= KomaCount || !AimsAlong(k.koma[bn].code, s, d)) continue;
        const KomaMove& row = KomaMoveTable[KomaTableRow(p.code)];
        auto off_line = [&](int tx, int ty) {
            return !(OnLine(kx, ky, tx, ty) && DirectionFromTo(kx, ky, tx, ty) == d);
        };
        for (int i = 0; i < row.step_count; ++i) {
            const int tx = p.x + m * row.steps[i][0], ty = p.y + m * row.steps[i][1];
            if (not_own(tx, ty) && off_line(tx, ty)) return 1;
        }
        // One square per direction is enough: if it is on the ray, so are the squares after it,
        // and if it is off the ray the slider behind is already open.
        for (int i = 0; i < row.slide_count; ++i) {
            const int sd = s == 0 ? row.slides[i] : row.slides[i] ^ 2;
            const int tx = p.x + DirectionTable[sd].dx, ty = p.y + DirectionTable[sd].dy;
            if (not_own(tx, ty) && off_line(tx, ty)) return 1;
        }
    }
    return 0;
}

namespace {

// Direct check mark of code standing on (tx, ty) against (qx, qy); 0 none.
// A slide check by a drop at distance 3 or more gives its distance mark.
int DirectAttack(const Kyokumen& k, int side, int code, int tx, int ty, int qx, int qy, bool drop) {
    const int m = side == 0 ? 1 : -1;
    const KomaMove& row = KomaMoveTable[KomaTableRow(code)];
    for (int i = 0; i < row.step_count; ++i)
        if (tx + m * row.steps[i][0] == qx && ty + m * row.steps[i][1] == qy) return SashiteMarkDirect;
    if (!OnLine(tx, ty, qx, qy)) return 0;
    const int d = DirectionFromTo(tx, ty, qx, qy);
    for (int i = 0; i < row.slide_count; ++i) {
        const int sd = side == 0 ? row.slides[i] : row.slides[i] ^ 2;
        if (sd != d) continue;
        // The first occupied cell from Q toward the destination is at or beyond it.
        const int first = k.line[BanCell(qx, qy)][d ^ 2];
        const KomaEntry& f = k.koma[first];
        const int u = Dist(tx, ty, qx, qy);
        // On a capture the piece on the destination can be the first one; its distance then equals
        // u, which passes. A rook on (5, 4) and q on (5, 1) give u = 3, and a piece on (5, 2), at
        // distance 1, blocks it.
        if (Dist(f.x, f.y, qx, qy) < u) return 0;
        return (drop && u >= 3) ? SashiteDistanceMark(u, SashiteMarkDrop) : SashiteMarkDirect;
    }
    return 0;
}

}  // namespace

// Returns the check mark the move earns against (qx, qy), or 0. Needs a correct my_number, because
// GetPinDirection compares it with the line table, and k without the move made on it.
int SashiteGivesOute(const Kyokumen& k, const Sashite& s, int qx, int qy) {
    if (s.from_x == SashitePassX || !OnBoard(qx, qy)) return 0;
    const int side = k.teban;
    const int c = s.my_koma | (s.promote ? KomaNARI : 0);
    const int e = s.flags & SashiteMarkTwin;
    const bool drop = s.from_x == 0;
    const int direct = DirectAttack(k, side, c, s.to_x, s.to_y, qx, qy, drop);
    const int f = e | direct;
    if (!drop) {
        const int pin = GetPinDirection(k, side, qx, qy, s.from_x, s.from_y, s.my_number);
        if (pin >= 0) {
            const bool knight = KomaNoOwner(s.my_koma) == KomaKEI;
            const int md =
                OnLine(s.from_x, s.from_y, s.to_x, s.to_y) ? DirectionFromTo(s.from_x, s.from_y, s.to_x, s.to_y) : -1;
            // A move along the shielding line in either direction leaves it shut. Off the line it
            // opens, and with a direct check as well it is double.
            if (knight || md < 0 || (md | 2) != (pin | 2)) {
                if (direct) return f | SashiteMarkDouble;
                const int b = k.line[BanCell(s.from_x, s.from_y)][pin];
                const int D = Dist(qx, qy, k.koma[b].x, k.koma[b].y);
                return SashiteDistanceMark(D, SashiteMarkDiscovered) | e;
            }
        }
    }
    return direct ? f : 0;
}

// Like SashiteGivesOute, but with a plain 1 or 0: the moved piece attacks the square itself, or
// its leaving opens an own slider toward it. drop is passed as false because the mark's distance
// is not used.
int SashiteAttacksSquare(const Kyokumen& k, const Sashite& s, int qx, int qy) {
    if (s.from_x == SashitePassX || !OnBoard(qx, qy)) return 0;
    const int side = k.teban;
    const int c = s.my_koma | (s.promote ? KomaNARI : 0);
    if (DirectAttack(k, side, c, s.to_x, s.to_y, qx, qy, false)) return 1;
    if (s.from_x == 0) return 0;
    const int pin = GetPinDirection(k, side, qx, qy, s.from_x, s.from_y, s.my_number);
    if (pin < 0) return 0;
    if (KomaNoOwner(s.my_koma) == KomaKEI) return 1;
    if (!OnLine(s.from_x, s.from_y, s.to_x, s.to_y)) return 1;
    const int md = DirectionFromTo(s.from_x, s.from_y, s.to_x, s.to_y);
    return (md | 2) != (pin | 2) ? 1 : 0;
}
