// The short-mate solver on tables of mate problems, positions without a
// mate, pawn-drop mates and futile interpositions, each answer checked by
// the reference rules and the brute-force checker.
#include <chrono>

#include "tests/tsume/ttsume_test_util.h"

namespace {

#ifdef SR_SANITIZED
constexpr int BruteLimit = 5;  // the checker is slow in these builds
constexpr int TableTime = 30000;
constexpr bool Sanitized = true;
#else
constexpr int BruteLimit = 9;
constexpr int TableTime = 3000;
constexpr bool Sanitized = false;
#endif

// A row whose source says "normal-build" takes minutes in the sanitizer
// builds: it runs in the normal build only.
bool Skipped(const tsumetest::Problem& pr) { return Sanitized && pr.source.find("normal-build") != std::string::npos; }

// The problem tables: the shortest mate (futile interpositions not
// counted); a valid line; the longest defence where the checker can walk
// it.  With the extension a longer mate may be met first: still valid.
class ShortMateProblems : public ::testing::TestWithParam<const char*> {};

TEST_P(ShortMateProblems, ShortestValidLongestDefence) {
    const bool own_table = std::string(GetParam()) == "ttsume/short_mate_problems.txt";
    int count = 0;
    for (const tsumetest::Problem& pr : tsumetest::LoadProblems(GetParam())) {
        if (pr.length <= 0 || Skipped(pr)) continue;
        ++count;
        SCOPED_TRACE(pr.sfen + " (" + pr.source + ", " + std::to_string(pr.length) + " plies)");
        // The in-game table counts futile interpositions; this solver does not.
        int shortest = own_table ? pr.length : -1;
        if (pr.length <= BruteLimit) {
            refshogi::Position p = tsumetest::RefPosition(pr.sfen);
            ttsumetest::FutileAwareChecker checker;
            shortest = checker.MateLength(&p, pr.length);
            ASSERT_GT(shortest, 0);
            if (own_table) {
                ASSERT_EQ(shortest, pr.length) << "the table's length";
            }
        }
        const ttsumetest::Solved plain = ttsumetest::SolveWithoutExtension(pr.sfen, 29, TableTime);
        ASSERT_EQ(plain.result, TTsumeMate);
        // The checker counts every drop it can show futile; the solver tests
        // only the drops on squares the attacker covers more: on the
        // in-game table its length lies between the two counts.
        if (own_table && shortest > 0) {
            EXPECT_EQ(static_cast<int>(plain.line.size()), shortest) << ttsumetest::Joined(plain.usi);
        } else {
            EXPECT_LE(static_cast<int>(plain.line.size()), pr.length) << ttsumetest::Joined(plain.usi);
            EXPECT_GE(static_cast<int>(plain.line.size()), shortest) << ttsumetest::Joined(plain.usi);
        }
        EXPECT_TRUE(ttsumetest::ValidMateLine(pr.sfen, plain.usi)) << ttsumetest::Joined(plain.usi);
        const ttsumetest::Solved s = ttsumetest::Solve(pr.sfen, 29, TableTime);
        ASSERT_EQ(s.result, TTsumeMate);
        EXPECT_GE(s.line.size(), plain.line.size()) << ttsumetest::Joined(s.usi);
        EXPECT_TRUE(ttsumetest::ValidMateLine(pr.sfen, s.usi)) << ttsumetest::Joined(s.usi);
        if (pr.length <= BruteLimit) {
            EXPECT_TRUE(ttsumetest::LongestDefence(pr.sfen, plain.usi)) << ttsumetest::Joined(plain.usi);
            EXPECT_TRUE(ttsumetest::LongestDefence(pr.sfen, s.usi)) << ttsumetest::Joined(s.usi);
        }
    }
    EXPECT_GT(count, 0);
}

INSTANTIATE_TEST_SUITE_P(Tables, ShortMateProblems,
                         ::testing::Values("mate_problems.txt", "ttsume/short_mate_problems.txt"));

// No mate where there is none: within five plies by the brute-force
// checker, and a mate found deeper is a real one.
TEST(ShortMateNoMate, NoMateClaimed) {
    for (const tsumetest::Problem& pr : tsumetest::LoadProblems("no_mate.txt")) {
        SCOPED_TRACE(pr.sfen);
        refshogi::Position p = tsumetest::RefPosition(pr.sfen);
        refmate::Checker checker;
        ASSERT_EQ(checker.MateLength(&p, 5), -1);
        EXPECT_EQ(ttsumetest::Solve(pr.sfen, 5).result, TTsumeNoMate);
        const ttsumetest::Solved deep = ttsumetest::Solve(pr.sfen, 29, 200);
        if (deep.result == TTsumeMate) {
            EXPECT_TRUE(ttsumetest::ValidMateLine(pr.sfen, deep.usi));
        } else {
            EXPECT_TRUE(deep.result == TTsumeNoMate || deep.result == TTsumeAborted) << deep.result;
        }
    }
}

// A pawn drop that mates is no mate: the only mates here are pawn drops.
TEST(ShortMateNoMate, PawnDropMateIsNoMate) {
    const char* const cases[] = {
        "7nk/9/7G1/9/9/9/9/9/K8 b P 1",
        "8k/9/7G1/9/9/9/9/9/K8 b P 1",
    };
    for (const char* sfen : cases) {
        refshogi::Position p = tsumetest::RefPosition(sfen);
        refmate::Checker checker;
        ASSERT_EQ(checker.MateLength(&p, 5), -1) << sfen;
        const ttsumetest::Solved s = ttsumetest::Solve(sfen, 5);
        EXPECT_TRUE(s.result == TTsumeNoMate || s.result == TTsumePawnDropOnly) << sfen << " " << s.result;
    }
    // At the last depth the pawn drop leaves 2 before the estimates.
    Kyokumen k = tsumetest::Position("7nk/9/7G1/9/9/9/9/9/K8 b P 1");
    Sashite* checks = ttsumetest::RootChecks(&k);
    int t = 0, m = 0;
    EXPECT_EQ(TTsumeOrNode(0, checks, &t, &m), TTsumePawnDropOnly);
    TTsumeResetAll();
}

// Futile interpositions do not lengthen the line: a rook check from afar
// whose every drop between is taken with the same mate.
TEST(ShortMateFutile, FutileDropsDoNotCount) {
    const char* const cases[] = {
        "3k5/3gp4/2R6/+R8/9/9/9/9/7K1 b 2N2b3g4s2n4l17p 1",  // 9d9a: mate in one, drops on 7a and 8a futile
    };
    for (const char* sfen : cases) {
        const ttsumetest::Solved s = ttsumetest::Solve(sfen);
        ASSERT_EQ(s.result, TTsumeMate) << sfen;
        EXPECT_EQ(ttsumetest::Joined(s.usi), "9d9a") << sfen;
        EXPECT_TRUE(ttsumetest::ValidMateLine(sfen, s.usi));
        refshogi::Position p = tsumetest::RefPosition(sfen);
        refmate::Checker plain;
        EXPECT_EQ(plain.MateLength(&p, 5), 5) << "the drops are legal defences by the plain rules";
    }
}

// Positions of the project's random test games: every mate the solver
// claims is a valid line, the short ones the longest defence when the
// refinement has the time it needs (within 0.2 s a slow build can cut the
// refinement short, which keeps a valid line).
TEST(ShortMateGames, MatesInGamePositionsAreReal) {
    int mates = 0;
    for (const std::string& sfen : tsumetest::RandomGamePositions(7, 12, 160, 3)) {
        const ttsumetest::Solved s = ttsumetest::Solve(sfen, 9, 20);
        if (s.result != TTsumeMate) continue;
        ++mates;
        SCOPED_TRACE(sfen);
        EXPECT_TRUE(ttsumetest::ValidMateLine(sfen, s.usi)) << ttsumetest::Joined(s.usi);
        if (static_cast<int>(s.line.size()) <= 5) {
            const ttsumetest::Solved full = ttsumetest::Solve(sfen, 9, TTsumeNoTimeLimit);
            ASSERT_EQ(full.result, TTsumeMate);
            EXPECT_GE(full.line.size(), s.line.size());
            // The brute-force checker walks short lines only: a slow build
            // can cut the first solve's refinement to a short line whose
            // full refinement is long.
            if (full.line.size() <= 5) {
                EXPECT_TRUE(ttsumetest::LongestDefence(sfen, full.usi)) << ttsumetest::Joined(full.usi);
            }
        }
    }
    EXPECT_GT(mates, 3);
}

// The battle defender as the defender: one evasion comes at once; with
// several it plays one mated last, checked against every other by the
// brute-force checker.
TEST(ShortMateBattle, DefenderHoldsOutLongest) {
    ttsumetest::FreshSolver();
    TTsumeHashInit();
    // After R*9b of a mate in seven: gote to move.
    const char* sfen = "9/Rk7/L8/2+S+L5/9/9/9/9/2K6 w Sr2b4g2s4n2l18p 1";
    Kyokumen k = tsumetest::Position(sfen);
    Sashite out{};
    EXPECT_EQ(TTsumeTaisenDefend(&k, &out, 9), 0);
    ASSERT_GT(out.from_x, -1);
    refshogi::Position p = tsumetest::RefPosition(sfen);
    refshogi::Move chosen;
    ASSERT_TRUE(refmate::FindMove(&p, SashiteToUsi(out), &chosen));
    std::vector<refshogi::Move> evasions;
    p.LegalMoves(&evasions);
    ttsumetest::FutileAwareChecker checker;
    p.Make(chosen);
    const int held = checker.MateLength(&p, 9);
    p.Unmake(chosen);
    for (const auto& v : evasions) {
        if (v.from < 0) continue;
        ttsumetest::FutileAwareChecker other;
        p.Make(v);
        const int length = other.MateLength(&p, 9);
        p.Unmake(v);
        EXPECT_TRUE(length >= 0 && length <= held) << refshogi::Position::Usi(v) << " " << length << " vs " << held;
    }
    // A single evasion: no search.
    Kyokumen one = tsumetest::Position("8k/9/8+R/9/9/9/9/9/4K4 w - 1");
    TTsumeData.node_count = 0;
    Sashite reply{};
    EXPECT_EQ(TTsumeTaisenDefend(&one, &reply, 9), 0);
    EXPECT_EQ(SashiteToUsi(reply), "1a2a");
    EXPECT_EQ(TTsumeNodes(), 0);
    // As the attacker: the first move of a mate.
    Kyokumen attack = tsumetest::Position("4k4/9/4P4/9/9/9/9/9/4K4 b G 1");
    EXPECT_EQ(TTsumeTaisenDefend(&attack, &reply, 0), 0);
    EXPECT_EQ(SashiteToUsi(reply), "G*5b");
    TTsumeResetAll();
}

}  // namespace
