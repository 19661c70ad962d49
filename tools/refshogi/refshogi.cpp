// refshogi: the reference generator.
#include "tools/refshogi/refshogi.h"

#include <cctype>
#include <cstdlib>
#include <cstring>
#include <sstream>

namespace refshogi {
namespace {

// The eight neighbour directions in sente's view (rank 1 is gote's side, so
// sente's forward is dr = -1).
const int DF[8] = {0, 1, 1, 1, 0, -1, -1, -1};
// The directions go round in a circle, so d and (d + 4) & 7 are opposite, even numbers are
// straight and odd ones diagonal. The masks below, ViewDir and Attacked rely on this order.
const int DR[8] = {-1, -1, 0, 1, 1, 1, 0, -1};

// Bit i: the type moves one step in direction i (sente's view).
int StepMask(int t) {
    switch (t) {
    case Pawn: return 1 << 0;
    case Silver: return (1 << 0) | (1 << 1) | (1 << 7) | (1 << 3) | (1 << 5);
    case Gold:
    case ProPawn:
    case ProLance:
    case ProKnight:
    case ProSilver: return (1 << 0) | (1 << 1) | (1 << 7) | (1 << 2) | (1 << 6) | (1 << 4);
    case King: return 0xFF;
    // Horse and dragon list just the steps their slides do not cover. A direction set in both
    // masks would make PseudoMoves emit the same move twice.
    case Horse: return (1 << 0) | (1 << 2) | (1 << 4) | (1 << 6);
    case Dragon: return (1 << 1) | (1 << 3) | (1 << 5) | (1 << 7);
    default: return 0;
    }
}
// Bit i: the type slides in direction i.
int SlideMask(int t) {
    switch (t) {
    case Lance: return 1 << 0;
    case Bishop:
    case Horse: return (1 << 1) | (1 << 3) | (1 << 5) | (1 << 7);
    case Rook:
    case Dragon: return (1 << 0) | (1 << 2) | (1 << 4) | (1 << 6);
    // A knight has no bit in either mask, since its jump fits none of the eight directions;
    // Attacked and PseudoMoves handle it by hand.
    default: return 0;
    }
}

// Indexed by unsigned type, 0 to 15 (Dragon). The constructor of table_init fills both during
// static initialization, before main runs.
int Step[16], Slide[16];
struct TableInit {
    TableInit() {
        for (int t = 0; t < 16; ++t) {
            Step[t] = StepMask(t);
            Slide[t] = SlideMask(t);
        }
    }
} table_init;

// An empty square (0) would count as gote's, so test for a piece before asking for its owner.
inline int Owner(int v) { return v > 0 ? 0 : 1; }
inline int TypeOf(int v) { return v < 0 ? -v : v; }
inline bool OnBoard(int f, int r) { return f >= 1 && f <= 9 && r >= 1 && r <= 9; }
// Direction index as seen by side s (gote's view is turned around).
inline int ViewDir(int d, int s) { return s == 0 ? d : (d + 4) & 7; }
// Rank counted from side s's far end (1 = the last rank).
inline int FarRank(int r, int s) { return s == 0 ? r : 10 - r; }
inline bool InZone(int r, int s) { return FarRank(r, s) <= 3; }
// The range ends at Rook, which shuts out the king and the types that are already promoted.
inline bool CanPromote(int t) { return t >= Pawn && t <= Rook && t != Gold; }
// Whether an unpromoted piece could move again from rank r.
inline bool HasFuture(int t, int r, int s) {
    // For example, a gote knight on rank 8 has FarRank 2 and could not jump again, while on rank 7
    // it has FarRank 3 and could.
    if (t == Pawn || t == Lance) return FarRank(r, s) > 1;
    if (t == Knight) return FarRank(r, s) > 2;
    return true;
}

// The index is the type number, with a blank for Empty. Searches start at Letters + 1 so that the
// blank cannot match.
const char Letters[] = " PLNSGBRK";

}  // namespace

// Reads the board, side and hand fields and ignores whatever follows, such as the move number. A
// missing field fails before anything changes; a later failure leaves the position partly
// overwritten. Kings are not required: king_ stays -1 for a side without one.
bool Position::SetSfen(const std::string& text_in, std::string* error) {
    auto fail = [&](const std::string& m) {
        if (error) *error = m;
        return false;
    };
    std::string text = text_in;
    if (text == "startpos") text = "lnsgkgsnl/1r5b1/ppppppppp/9/9/9/PPPPPPPPP/1B5R1/LNSGKGSNL b - 1";
    std::istringstream in(text);
    std::string b, s, h;
    if (!(in >> b >> s >> h)) return fail("incomplete position");
    for (auto& v : board_) v = 0;
    for (auto& hs : hand_)
        for (int& v : hs) v = 0;
    king_[0] = king_[1] = -1;
    // file is the next file to fill and reaches 0 when a rank is complete. In "1r5b1" it goes 9,
    // 8, puts the rook on file 8, then 7, 2, puts the bishop on file 2, then 1, 0.
    int file = 9, rank = 1;
    bool plus = false;
    for (char c : b) {
        if (c == '/') {
            if (file != 0) return fail("short rank");
            ++rank;
            file = 9;
        } else if (c >= '1' && c <= '9') {
            file -= c - '0';
        } else if (c == '+') {
            plus = true;
        } else {
            const char* p = std::strchr(Letters + 1, std::toupper(static_cast<unsigned char>(c)));
            if (!p) return fail("bad letter");
            int t = static_cast<int>(p - Letters);
            if (plus) t += Promote;
            plus = false;
            // Checked before the write, because Square() would otherwise give an index off the
            // board or in another file.
            if (file < 1 || rank > 9) return fail("board overflow");
            const int v = std::isupper(static_cast<unsigned char>(c)) ? t : -t;
            board_[Square(file, rank)] = static_cast<std::int8_t>(v);
            if (t == King) king_[Owner(v)] = Square(file, rank);
            --file;
        }
        if (file < 0) return fail("long rank");
    }
    if (rank != 9 || file != 0) return fail("board size");
    if (s != "b" && s != "w") return fail("side");
    side_ = s == "b" ? 0 : 1;
    if (h != "-") {
        int n = 0;
        for (char c : h) {
            if (std::isdigit(static_cast<unsigned char>(c))) {
                // Digits collect into a count for the next letter: "10P" adds ten pawns, a bare
                // "P" adds one.
                n = n * 10 + (c - '0');
                continue;
            }
            const char* p = std::strchr(Letters + 1, std::toupper(static_cast<unsigned char>(c)));
            // A king has index 8, one past the end of a hand_ row.
            if (!p || *p == 'K') return fail("bad hand");
            hand_[std::isupper(static_cast<unsigned char>(c)) ? 0 : 1][p - Letters] += n ? n : 1;
            n = 0;
        }
    }
    return true;
}

// Works backwards from sq: it looks outward in each direction to the nearest piece and asks
// whether that piece can move back along the line. A missing king (-1) is never attacked.
bool Position::Attacked(int sq, int by) const {
    if (sq < 0) return false;
    const int f = FileOf(sq), r = RankOf(sq);
    for (int d = 0; d < 8; ++d) {
        int nf = f + DF[d], nr = r + DR[d];
        // A piece at distance 1 or more in direction d reaches sq by moving in
        // direction d + 4 in board terms.
        for (int dist = 1; OnBoard(nf, nr); ++dist, nf += DF[d], nr += DR[d]) {
            const int v = board_[Square(nf, nr)];
            if (!v) continue;
            if (Owner(v) == by) {
                const int t = TypeOf(v);
                // A gote pawn on 5d attacking 5e is found at d = 0. It moves in board direction 4,
                // which gote sees as 0, the pawn's step bit.
                const int md = ViewDir((d + 4) & 7, by);
                if ((dist == 1 && (Step[t] >> md & 1)) || (Slide[t] >> md & 1)) return true;
            }
            // The nearest piece hides whatever stands behind it, whichever side owns it.
            break;
        }
    }
    // Knights: a sente knight attacks two files aside one, two ranks forward.
    const int kr = by == 0 ? r + 2 : r - 2;
    for (int df = -1; df <= 1; df += 2) {
        const int nf = f + df;
        if (!OnBoard(nf, kr)) continue;
        const int v = board_[Square(nf, kr)];
        if (v && Owner(v) == by && TypeOf(v) == Knight) return true;
    }
    return false;
}

bool Position::InCheck() const { return Attacked(king_[side_], side_ ^ 1); }

// Generates moves by piece movement and drop rules alone; king safety and pawn drop mate are left
// to LegalMoves. There is no bound check on out, so the caller must supply enough room.
void Position::PseudoMoves(Move* out, int* count) const {
    int n = 0;
    const int s = side_;
    auto add = [&](int from, int to, int t, bool promote) {
        Move& m = out[n++];
        m.from = from;
        m.to = to;
        m.piece = t;
        m.promote = promote;
        // The signed value is kept with its promotion, so that Unmake can put back exactly what
        // stood there.
        m.captured = from >= 0 ? board_[to] : 0;
    };
    auto board_move = [&](int from, int to, int t) {
        const int fr = RankOf(from), tr = RankOf(to);
        // Either end of the move in the zone is enough. A sente pawn going from rank 4 to 3 yields
        // both forms; from rank 2 to 1 it yields just the promotion, as HasFuture refuses the
        // other.
        if (CanPromote(t) && (InZone(fr, s) || InZone(tr, s))) add(from, to, t, true);
        if (t > King || HasFuture(t, tr, s)) add(from, to, t, false);
    };
    for (int sq = 0; sq < 81; ++sq) {
        const int v = board_[sq];
        if (!v || Owner(v) != s) continue;
        const int t = TypeOf(v);
        const int f = FileOf(sq), r = RankOf(sq);
        for (int d = 0; d < 8; ++d) {
            // Masks are tested with d, the mover's view, but the board is walked with bd. For
            // gote, forward (d = 0) becomes bd = 4, toward higher ranks.
            const int bd = ViewDir(d, s);
            if (Step[t] >> d & 1) {
                const int nf = f + DF[bd], nr = r + DR[bd];
                if (OnBoard(nf, nr)) {
                    const int w = board_[Square(nf, nr)];
                    if (!w || Owner(w) != s) board_move(sq, Square(nf, nr), t);
                }
            }
            if (Slide[t] >> d & 1) {
                int nf = f + DF[bd], nr = r + DR[bd];
                // The first step of a dragon or horse along its slide is not a step too.
                while (OnBoard(nf, nr)) {
                    const int w = board_[Square(nf, nr)];
                    if (w && Owner(w) == s) break;
                    board_move(sq, Square(nf, nr), t);
                    // A capture ends the slide, after the move onto that square has been added.
                    if (w) break;
                    nf += DF[bd];
                    nr += DR[bd];
                }
            }
        }
        if (t == Knight) {
            const int nr = s == 0 ? r - 2 : r + 2;
            for (int df = -1; df <= 1; df += 2) {
                const int nf = f + df;
                if (!OnBoard(nf, nr)) continue;
                const int w = board_[Square(nf, nr)];
                if (!w || Owner(w) != s) board_move(sq, Square(nf, nr), t);
            }
        }
    }
    // One drop per type and square, however many such pieces are in hand.
    for (int t = Pawn; t <= Rook; ++t) {
        if (!hand_[s][t]) continue;
        for (int f = 1; f <= 9; ++f) {
            // A second unpromoted pawn on a file is forbidden. The signed comparison lets a
            // promoted pawn or an enemy pawn pass.
            if (t == Pawn) {
                bool pawn_on_file = false;
                for (int r = 1; r <= 9; ++r)
                    if (board_[Square(f, r)] == (s == 0 ? Pawn : -Pawn)) pawn_on_file = true;
                if (pawn_on_file) continue;
            }
            for (int r = 1; r <= 9; ++r) {
                if (board_[Square(f, r)] || !HasFuture(t, r, s)) continue;
                add(-1, Square(f, r), t, false);
            }
        }
    }
    *count = n;
}

// Expects a move generated for this very position and checks nothing itself. The same Move must
// later go to Unmake, most recent first.
void Position::Make(const Move& m) {
    const int s = side_;
    const int sign = s == 0 ? 1 : -1;
    if (m.from < 0) {
        --hand_[s][m.piece];
        board_[m.to] = static_cast<std::int8_t>(sign * m.piece);
    } else {
        if (m.captured) {
            int t = TypeOf(m.captured);
            // Captured pieces enter the hand unpromoted: a taken gote ProPawn (-9) becomes 9 - 8 =
            // 1, a pawn.
            if (t > King) t -= Promote;
            // A set-up position may let the mover take a king. There is no hand slot for it, so
            // its square is marked as missing instead.
            if (t == King)
                king_[s ^ 1] = -1;
            else
                ++hand_[s][t];
        }
        board_[m.from] = 0;
        board_[m.to] = static_cast<std::int8_t>(sign * (m.piece + (m.promote ? Promote : 0)));
        if (m.piece == King) king_[s] = m.to;
    }
    side_ ^= 1;
}

void Position::Unmake(const Move& m) {
    // The side is turned back first, so that s is again the player who made the move.
    side_ ^= 1;
    const int s = side_;
    const int sign = s == 0 ? 1 : -1;
    if (m.from < 0) {
        ++hand_[s][m.piece];
        board_[m.to] = 0;
    } else {
        // m.piece is the type before the move, so this also undoes a promotion.
        board_[m.from] = static_cast<std::int8_t>(sign * m.piece);
        board_[m.to] = static_cast<std::int8_t>(m.captured);
        if (m.captured) {
            int t = TypeOf(m.captured);
            if (t > King) t -= Promote;
            if (t == King)
                king_[s ^ 1] = m.to;
            else
                --hand_[s][t];
        }
        if (m.piece == King) king_[s] = m.from;
    }
}

// The mover is saved in s because Make changes side_. Make also updates king_, so a king move is
// tested on its new square.
bool Position::LeavesKingSafe(const Move& m) {
    const int s = side_;
    Make(m);
    const bool safe = !Attacked(king_[s], s ^ 1);
    Unmake(m);
    return safe;
}

// Does not apply the pawn drop mate rule, which also keeps LegalMoves from recursing. The answer
// to a pawn check is unaffected: no drop can parry a check from the adjacent square.
bool Position::HasLegalMove() {
    Move buf[1200];
    int n = 0;
    PseudoMoves(buf, &n);
    for (int i = 0; i < n; ++i)
        if (LeavesKingSafe(buf[i])) return true;
    return false;
}

void Position::LegalMoves(std::vector<Move>* out, bool include_pawn_drop_mate) {
    out->clear();
    Move buf[1200];
    int n = 0;
    PseudoMoves(buf, &n);
    const int s = side_;
    for (int i = 0; i < n; ++i) {
        const Move& m = buf[i];
        if (!LeavesKingSafe(m)) continue;
        if (m.from < 0 && m.piece == Pawn && !include_pawn_drop_mate) {
            // A pawn drop that checks and leaves no reply is not allowed.
            const int ek = king_[s ^ 1];
            // Squares of a file are consecutive: a sente pawn dropped on 5e (40) faces 5d (39).
            // Comparing files below rejects an index step that crosses into the next file.
            const int front = s == 0 ? m.to - 1 : m.to + 1;  // one rank toward the opponent
            if (ek >= 0 && ek == front && FileOf(ek) == FileOf(m.to)) {
                Make(m);
                // After Make the defender is to move, so this asks whether any reply gets out of
                // check.
                const bool mate = !HasLegalMove();
                Unmake(m);
                if (mate) continue;
            }
        }
        out->push_back(m);
    }
}

std::string Position::Sfen() const {
    std::string out;
    for (int r = 1; r <= 9; ++r) {
        int empty = 0;
        for (int f = 9; f >= 1; --f) {
            const int v = board_[Square(f, r)];
            if (!v) {
                ++empty;
                continue;
            }
            // A run of empty squares is written when a piece or the end of the rank closes it.
            if (empty) out += static_cast<char>('0' + empty);
            empty = 0;
            int t = TypeOf(v);
            if (t > King) {
                out += '+';
                t -= Promote;
            }
            out += v > 0 ? Letters[t] : static_cast<char>(std::tolower(Letters[t]));
        }
        if (empty) out += static_cast<char>('0' + empty);
        if (r < 9) out += '/';
    }
    out += side_ ? " w " : " b ";
    std::string h;
    // Pieces in hand are written in the customary SFEN order, sente's first, with a count just
    // when it exceeds one.
    static const int Order[7] = {Rook, Bishop, Gold, Silver, Knight, Lance, Pawn};
    for (int s = 0; s < 2; ++s)
        for (int t : Order) {
            if (!hand_[s][t]) continue;
            if (hand_[s][t] > 1) h += std::to_string(hand_[s][t]);
            h += s == 0 ? Letters[t] : static_cast<char>(std::tolower(Letters[t]));
        }
    out += h.empty() ? "-" : h;
    out += " 1";
    return out;
}

// Squares are a file digit and a rank letter: index 60 is file 7, rank 7, so "7g". Dropped pieces
// use a capital letter for both sides.
std::string Position::Usi(const Move& m) {
    std::string u;
    if (m.from < 0) {
        u += Letters[m.piece];
        u += '*';
    } else {
        u += static_cast<char>('0' + FileOf(m.from));
        u += static_cast<char>('a' + RankOf(m.from) - 1);
    }
    u += static_cast<char>('0' + FileOf(m.to));
    u += static_cast<char>('a' + RankOf(m.to) - 1);
    if (m.promote) u += '+';
    return u;
}

std::uint64_t PerftCount(Position* p, int depth) {
    if (depth <= 0) return 1;
    std::vector<Move> moves;
    p->LegalMoves(&moves);
    // The last ply is counted from the list without playing the moves, which gives the same number
    // with far less work.
    if (depth == 1) return moves.size();
    std::uint64_t total = 0;
    for (const Move& m : moves) {
        p->Make(m);
        total += PerftCount(p, depth - 1);
        p->Unmake(m);
    }
    return total;
}

// Each depth is counted afresh, and entry d - 1 holds depth d. From the start position, depth 2
// gives 30 and 900; a depth below 1 gives an empty list.
std::vector<std::uint64_t> Perft(Position* p, int depth) {
    std::vector<std::uint64_t> out;
    for (int d = 1; d <= depth; ++d) out.push_back(PerftCount(p, d));
    return out;
}

}  // namespace refshogi
