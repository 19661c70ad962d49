// materetro: long mate problems built backwards (hand-run, not a CTest test).
//
//   materetro [--beam B] [--tries N] [--time CS] [--target PLIES] [--seed S] SFEN PLIES
//       From a mate problem of PLIES plies (sente to move, its shortest mate),
//       adds one forcing step before it at a time: a position Q in which a
//       sente move gives check and gote's king steps (or takes a sente piece)
//       to reach the problem.  Each Q is solved by the short-mate solver
//       without the single-evasion extension, whose deepening meets the
//       shortest mate first; Q is kept when that mate is exactly two plies
//       longer (no shortcut appeared).  The B kept positions that the solver
//       proved with the fewest nodes are extended next, until PLIES reaches
//       the target or no step is found.  Every kept position is printed as
//       "SFEN<TAB>plies<TAB>nodes<TAB>ms".
//   materetro --solve [--depth D] [--time CS] < positions
//       The same solver on each SFEN of standard input (a tab and a number
//       after it: that position's own depth limit instead of D): "SFEN<TAB>
//       plies<TAB>nodes<TAB>ms" (plies 0: no mate within the limit, -1: not
//       decided in time).  With --prefilter a position that the long-mate
//       solver does not prove within one second answers 0 at once.
//
// Candidates are tried most forcing first: those after whose check gote has
// the fewest legal replies, then those where sente has the fewest checks.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <iostream>
#include <random>
#include <set>
#include <string>
#include <vector>

#include "engine/board/random.h"
#include "engine/board/sfen.h"
#include "engine/tsume/ktsume.h"
#include "engine/tsume/ttsume.h"
#include "engine/tsume/ttsume_internal.h"
#include "tools/refshogi/refshogi.h"

namespace {

using refshogi::FileOf;
using refshogi::RankOf;
using refshogi::Square;

// The position as a plain array: signed piece types (gote negative), hands.
struct Board {
    int at[81] = {};
    int hand[2][8] = {};
};

const char Letters[] = " PLNSGBRK";

std::string SfenOf(const Board& b, char side) {
    std::string s;
    for (int rank = 1; rank <= 9; ++rank) {
        int empty = 0;
        for (int file = 9; file >= 1; --file) {
            const int v = b.at[Square(file, rank)];
            if (v == 0) {
                ++empty;
                continue;
            }
            if (empty) s += std::to_string(empty);
            empty = 0;
            int t = std::abs(v);
            if (t > refshogi::King) {
                s += '+';
                t -= refshogi::Promote;
            }
            s += v > 0 ? Letters[t] : static_cast<char>(Letters[t] - 'A' + 'a');
        }
        if (empty) s += std::to_string(empty);
        if (rank < 9) s += '/';
    }
    s += ' ';
    s += side;
    s += ' ';
    std::string hand;
    for (int side_index = 0; side_index < 2; ++side_index)
        for (int t : {refshogi::Rook, refshogi::Bishop, refshogi::Gold, refshogi::Silver, refshogi::Knight,
                      refshogi::Lance, refshogi::Pawn}) {
            const int n = b.hand[side_index][t];
            if (n == 0) continue;
            if (n > 1) hand += std::to_string(n);
            hand += side_index == 0 ? Letters[t] : static_cast<char>(Letters[t] - 'A' + 'a');
        }
    s += hand.empty() ? "-" : hand;
    return s + " 1";
}

Board BoardOf(const refshogi::Position& p) {
    Board b;
    for (int sq = 0; sq < 81; ++sq) b.at[sq] = p.at(sq);
    for (int side = 0; side < 2; ++side)
        for (int t = 1; t < 8; ++t) b.hand[side][t] = p.hand(side, t);
    return b;
}

int Unpromoted(int t) { return t > refshogi::King ? t - refshogi::Promote : t; }

// No piece without a move, no second unpromoted pawn of a side on a file.
bool Placeable(const Board& b) {
    for (int sq = 0; sq < 81; ++sq) {
        const int v = b.at[sq];
        if (v == 0) continue;
        const int t = std::abs(v);
        const int last = v > 0 ? RankOf(sq) : 10 - RankOf(sq);
        if ((t == refshogi::Pawn || t == refshogi::Lance) && last == 1) return false;
        if (t == refshogi::Knight && last <= 2) return false;
        if (t == refshogi::Pawn)
            for (int other = sq + 1; other < (FileOf(sq)) * 9; ++other)
                if (b.at[other] == v) return false;
    }
    return true;
}

int KingSquare(const Board& b, int sign) {
    for (int sq = 0; sq < 81; ++sq)
        if (b.at[sq] == sign * refshogi::King) return sq;
    return -1;
}

// A sente piece of type t on from reaches to in one move on b (rank 1 ahead).
bool Reaches(const Board& b, int t, int from, int to) {
    const int df = FileOf(to) - FileOf(from), dr = RankOf(to) - RankOf(from);
    const int af = std::abs(df), ar = std::abs(dr);
    const bool gold_step = (af <= 1 && dr == -1) || (af == 1 && dr == 0) || (df == 0 && dr == 1);
    auto slides = [&](bool diagonal) {
        if (diagonal ? af != ar : (df != 0 && dr != 0)) return false;
        const int sf = (df > 0) - (df < 0), sr = (dr > 0) - (dr < 0);
        for (int f = FileOf(from) + sf, r = RankOf(from) + sr; Square(f, r) != to; f += sf, r += sr)
            if (b.at[Square(f, r)] != 0) return false;
        return true;
    };
    switch (t) {
    case refshogi::Pawn: return df == 0 && dr == -1;
    case refshogi::Lance: return df == 0 && dr < 0 && slides(false);
    case refshogi::Knight: return af == 1 && dr == -2;
    case refshogi::Silver: return (af <= 1 && dr == -1) || (af == 1 && dr == 1);
    case refshogi::Bishop: return slides(true);
    case refshogi::Rook: return slides(false);
    case refshogi::Horse: return (af + ar == 1) || slides(true);
    case refshogi::Dragon: return (af == 1 && ar == 1) || slides(false);
    default: return gold_step;  // gold and the promoted small pieces
    }
}

struct Candidate {
    std::string sfen;
    int replies = 0;  // gote's legal replies to the check
    int checks = 0;   // sente's checks in the candidate
    unsigned tie = 0;
};

bool GivesCheck(refshogi::Position* p, const refshogi::Move& m) {
    p->Make(m);
    const bool check = p->InCheck();
    p->Unmake(m);
    return check;
}

// Q is a predecessor of target: sente's move from (from, drop type) to `to`
// gives check and gote's king move from kfrom to kto leads to target.
bool Verify(const std::string& q_sfen, const std::string& target, int from, int drop, int to, int kfrom, int kto,
            Candidate* out) {
    refshogi::Position q;
    std::string error;
    if (!q.SetSfen(q_sfen, &error) || q.InCheck()) return false;
    std::vector<refshogi::Move> moves;
    q.LegalMoves(&moves);
    bool found = false;
    for (const refshogi::Move& m : moves) {
        if (m.to != to || m.from != from || (from < 0 && m.piece != drop)) continue;
        q.Make(m);
        if (q.InCheck()) {
            std::vector<refshogi::Move> replies;
            q.LegalMoves(&replies);
            for (const refshogi::Move& r : replies) {
                if (r.from != kfrom || r.to != kto) continue;
                q.Make(r);
                found = q.Sfen() == target;
                q.Unmake(r);
                break;
            }
            out->replies = static_cast<int>(replies.size());
        }
        q.Unmake(m);
        if (found) break;  // of a move with and without promotion, the one that leads there
    }
    if (!found) return false;
    // Gote is not in check with sente to move.
    std::string as_gote = q_sfen;
    as_gote[as_gote.find(" b ") + 1] = 'w';
    refshogi::Position g;
    if (!g.SetSfen(as_gote, &error) || g.InCheck()) return false;
    int checks = 0;
    for (const refshogi::Move& m : moves) checks += GivesCheck(&q, m);
    out->checks = checks;
    out->sfen = q_sfen;
    return true;
}

std::vector<Candidate> Predecessors(const std::string& target_sfen, bool blockers) {
    refshogi::Position p;
    std::string error;
    std::vector<Candidate> out;
    if (!p.SetSfen(target_sfen, &error)) return out;
    const std::string target = p.Sfen();
    const Board base = BoardOf(p);
    const int k = KingSquare(base, -1);
    std::set<std::string> seen;
    for (int df = -1; df <= 1; ++df)
        for (int dr = -1; dr <= 1; ++dr) {
            if (!df && !dr) continue;
            const int kf = FileOf(k) + df, kr = RankOf(k) + dr;
            if (kf < 1 || kf > 9 || kr < 1 || kr > 9) continue;
            const int kfrom = Square(kf, kr);
            if (base.at[kfrom] != 0) continue;
            // What gote's king took on k: nothing, or a sente piece from gote's hand.
            // A gote piece of its hand beside the king's square, or none.
            for (int block = -1; block < 8 * 5; ++block)
                for (int taken : {0, int(refshogi::Gold), int(refshogi::Silver), int(refshogi::Pawn),
                                  int(refshogi::ProPawn), int(refshogi::Knight), int(refshogi::Lance)}) {
                    Board q = base;
                    q.at[k] = taken;
                    q.at[kfrom] = -refshogi::King;
                    if (taken && q.hand[1][Unpromoted(taken)]-- == 0) continue;
                    if (block >= 0) {
                        if (!blockers) break;
                        static const int Offsets[8][2] = {{-1, -1}, {-1, 0}, {-1, 1}, {0, -1},
                                                          {0, 1},   {1, -1}, {1, 0},  {1, 1}};
                        static const int Kinds[5] = {refshogi::Pawn, refshogi::Lance, refshogi::Knight,
                                                     refshogi::Silver, refshogi::Gold};
                        const int bf = kf + Offsets[block / 5][0], br = kr + Offsets[block / 5][1];
                        const int kind = Kinds[block % 5];
                        if (bf < 1 || bf > 9 || br < 1 || br > 9 || q.at[Square(bf, br)] != 0) continue;
                        if (q.hand[1][kind]-- == 0) continue;
                        q.at[Square(bf, br)] = -kind;
                    }
                    // The problem as the step reaches it, with the blocker.
                    std::string expected = target;
                    if (block >= 0) {
                        Board t = base;
                        t.at[Square(kf + 0, kr + 0)] = 0;
                        for (int sq = 0; sq < 81; ++sq)
                            if (q.at[sq] < 0 && q.at[sq] != -refshogi::King && base.at[sq] == 0) t.at[sq] = q.at[sq];
                        for (int x = 1; x < 8; ++x) t.hand[1][x] = q.hand[1][x] + (taken && Unpromoted(taken) == x);
                        refshogi::Position tp;
                        if (!tp.SetSfen(SfenOf(t, 'b'), &error)) continue;
                        expected = tp.Sfen();
                    }
                    for (int to = 0; to < 81; ++to) {
                        const int v = q.at[to];
                        if (v <= 0 || v == refshogi::King || to == k) continue;
                        // A drop.
                        if (v <= refshogi::Rook) {
                            Board d = q;
                            d.at[to] = 0;
                            ++d.hand[0][v];
                            const std::string s = SfenOf(d, 'b');
                            Candidate c;
                            if (seen.insert(s).second && Placeable(d) && Verify(s, expected, -1, v, to, kfrom, k, &c))
                                out.push_back(c);
                        }
                        // A move from any empty square, promoting or not; maybe a capture.
                        for (int before : {v, v > refshogi::King ? v - refshogi::Promote : 0}) {
                            if (before == 0) continue;
                            for (int from = 0; from < 81; ++from) {
                                if (q.at[from] != 0 || from == to || !Reaches(q, before, from, to)) continue;
                                for (int capture = 0; capture < 8; ++capture) {
                                    Board m = q;
                                    m.at[from] = before;
                                    m.at[to] = 0;
                                    if (capture) {
                                        if (m.hand[0][capture] == 0) continue;
                                        --m.hand[0][capture];
                                        m.at[to] = -capture;
                                    }
                                    if (!Placeable(m)) continue;
                                    const std::string s = SfenOf(m, 'b');
                                    Candidate c;
                                    if (seen.insert(s).second && Verify(s, expected, from, 0, to, kfrom, k, &c))
                                        out.push_back(c);
                                }
                            }
                        }
                    }
                }
        }
    return out;
}

struct Solved {
    int plies = -1;  // 0 no mate, -1 not decided
    long nodes = 0;
    long ms = 0;
};

// The long-mate solver's answer within a short time: no mate there (or
// none found in time) spares the short solver's full deepening.
bool LongSolverFindsMate(const Kyokumen& position) {
    Kyokumen k = position;
    SetRandomSeed(1);
    InitHashKeyTables();
    KTsumeResetAll();
    const Sashite* line = nullptr;
    int count = 0;
    const int result = KTsumeSolve(&k, &line, &count, 8 * 1024, 100);
    KTsumeResetAll();
    return result == KTsumeResultMate;
}

Solved SolveShortest(const std::string& sfen, int limitd, int time_cs, bool prefilter = false) {
    Solved out;
    Kyokumen k;
    std::string error;
    if (!KyokumenFromSfen(sfen.c_str(), &k, &error)) return out;
    if (prefilter && !LongSolverFindsMate(k)) {
        out.plies = 0;
        return out;
    }
    SetRandomSeed(1);
    InitHashKeyTables();
    TTsumeResetAll();
    TTsumeData.iteration_log = nullptr;
    TTsumeData.defender_mode = true;  // no single-evasion extension: the shortest mate first
    TTsumeSetTimeLimit(time_cs);
    static Sashite line[TTsumeLineSize];
    int count = 0;
    const auto start = std::chrono::steady_clock::now();
    const int result = TTsumeSolve(&k, &count, line, limitd);
    out.ms = static_cast<long>(
        std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start).count());
    out.nodes = TTsumeNodes();
    if (result == TTsumeMate)
        out.plies = count;
    else if (result == TTsumeNoMate || result == TTsumePawnDropOnly)
        out.plies = 0;
    TTsumeResetAll();
    return out;
}

int Usage() {
    std::fprintf(stderr,
                 "usage: materetro [--beam B] [--tries N] [--time CS] [--target PLIES] [--seed S] SFEN PLIES\n"
                 "       materetro --solve [--depth D] [--time CS] < positions\n");
    return 2;
}

}  // namespace

int main(int argc, char** argv) {
    int beam = 4, tries = 200, time_cs = 300, target = 99, depth = 29;
    unsigned seed = 1;
    bool solve = false, verbose = false, blockers = false, prefilter = false;
    std::vector<std::string> rest;
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        auto value = [&]() { return i + 1 < argc ? std::atoi(argv[++i]) : -1; };
        if (a == "--beam")
            beam = value();
        else if (a == "--tries")
            tries = value();
        else if (a == "--time")
            time_cs = value();
        else if (a == "--target")
            target = value();
        else if (a == "--depth")
            depth = value();
        else if (a == "--seed")
            seed = static_cast<unsigned>(value());
        else if (a == "--solve")
            solve = true;
        else if (a == "--verbose")
            verbose = true;
        else if (a == "--blockers")
            blockers = true;
        else
            rest.push_back(a);
    }
    if (solve) {
        for (std::string line; std::getline(std::cin, line);) {
            if (line.empty() || line[0] == '#') continue;
            // An SFEN, optionally followed by a tab and its own depth limit.
            const size_t tab = line.find('\t');
            const std::string sfen = line.substr(0, tab);
            const int limit = tab == std::string::npos ? depth : std::atoi(line.c_str() + tab + 1);
            const Solved s = SolveShortest(sfen, limit, time_cs, prefilter);
            std::printf("%s\t%d\t%ld\t%ld\n", sfen.c_str(), s.plies, s.nodes, s.ms);
            std::fflush(stdout);
        }
        return 0;
    }
    if (rest.size() != 2) return Usage();
    std::mt19937 rng(seed);
    std::vector<std::string> current{rest[0]};
    for (int plies = std::atoi(rest[1].c_str()); plies < target; plies += 2) {
        std::vector<Candidate> all;
        std::set<std::string> seen;
        for (const std::string& p : current)
            for (Candidate& c : Predecessors(p, blockers))
                if (seen.insert(c.sfen).second) {
                    c.tie = rng();
                    all.push_back(c);
                }
        std::sort(all.begin(), all.end(), [](const Candidate& a, const Candidate& b) {
            if (a.replies != b.replies) return a.replies < b.replies;
            if (a.checks != b.checks) return a.checks < b.checks;
            return a.tie < b.tie;
        });
        std::vector<std::pair<long, std::string>> kept;
        int tried = 0;
        for (const Candidate& c : all) {
            if (tried++ >= tries || static_cast<int>(kept.size()) >= 2 * beam) break;
            const Solved s = SolveShortest(c.sfen, plies + 2, time_cs);
            if (verbose) std::fprintf(stderr, "%s\t%d\t%d\t%d\n", c.sfen.c_str(), s.plies, c.replies, c.checks);
            if (s.plies != plies + 2) continue;
            kept.emplace_back(s.nodes, c.sfen);
            std::printf("%s\t%d\t%ld\t%ld\n", c.sfen.c_str(), s.plies, s.nodes, s.ms);
            std::fflush(stdout);
        }
        std::fprintf(stderr, "# %d plies: %zu candidates, %d tried, %zu kept\n", plies + 2, all.size(),
                     std::min(tried, static_cast<int>(all.size())), kept.size());
        if (kept.empty()) return 1;
        std::sort(kept.begin(), kept.end());
        current.clear();
        for (int i = 0; i < beam && i < static_cast<int>(kept.size()); ++i) current.push_back(kept[i].second);
    }
    return 0;
}
