// The long-mate solver on mate problems from one ply to long mates, on
// positions without a mate and pawn-drop mates, checked by the independent
// rules generator; the entry's refusals, the time limit, the threshold and
// the extraction's rules.
#include <chrono>
#include <thread>

#include "engine/board/domove.h"
#include "tests/tsume/ktsume_test_util.h"

namespace {

#ifdef SR_SANITIZED
constexpr bool Sanitized = true;
#else
constexpr bool Sanitized = false;
#endif

struct ProblemFile {
    const char* label;
    const char* name;
    int min_length;  // the shortest line a problem of the file may give
    int min_count;   // the rows that must be solved in every build
    bool stated;     // the length column is the line this solver extracts
    // The table and the time limit of each solve.
    std::uint64_t kb = ktsumetest::TestKB;
    int limit_cs = 1000;
};

void PrintTo(const ProblemFile& f, std::ostream* os) { *os << f.name; }

class KTsumeProblems : public ::testing::TestWithParam<ProblemFile> {};

TEST_P(KTsumeProblems, SolvedWithValidLines) {
    int count = 0;
    for (const tsumetest::Problem& pr : tsumetest::LoadProblems(GetParam().name)) {
        SCOPED_TRACE(pr.sfen + " (" + pr.source + ")");
        // The longest are left to the benchmark in the slow builds.
        if (Sanitized && pr.length > 35) continue;
        ++count;
        const ktsumetest::Solved s = ktsumetest::Solve(pr.sfen, GetParam().limit_cs, GetParam().kb);
        ASSERT_EQ(s.result, KTsumeResultMate);
        EXPECT_TRUE(ktsumetest::ValidMatingLine(pr.sfen, s.line)) << ktsumetest::LineText(s.line);
        EXPECT_GE(static_cast<int>(s.line.size()), GetParam().min_length);
        if (GetParam().stated) {
            EXPECT_EQ(static_cast<int>(s.line.size()), pr.length);
        }
        EXPECT_EQ(KTsumeLineLength(), static_cast<int>(s.line.size()));
    }
    EXPECT_GE(count, GetParam().min_count);
    if (count == 0) GTEST_SKIP() << "every row of the file is left to the normal build";
}

// mate_problems.txt: 1 to 11 plies (a line that ends before a futile
// interposition may be shorter than the checker's count); long_mates.txt:
// lines of 25 to 61 plies; game_mates.txt: mates found in the match games
// kept under data/games (tools/mateproblems/game_mates.py), lines of 15
// plies and more; compositions.txt: classical problems of more than 40
// plies, solved with a 64 MB table (they run out of the small one).  The
// last three state the line this solver extracts.
INSTANTIATE_TEST_SUITE_P(Files, KTsumeProblems,
                         ::testing::Values(ProblemFile{"Problems", "mate_problems.txt", 1, 10, false},
                                           ProblemFile{"LongMates", "ktsume/long_mates.txt", 25, 10, true},
                                           ProblemFile{"GameMates", "ktsume/game_mates.txt", 15, 3, true},
                                           ProblemFile{"Compositions", "ktsume/compositions.txt", 41, Sanitized ? 0 : 1,
                                                       true, 64 * 1024, 3000}),
                         [](const auto& info) { return std::string(info.param.label); });

TEST(KTsumeSolve, FutileInterpositionCut) {
    // The checker's shortest mate counts an interposition that the attacker
    // takes, mating with the piece back in the defender's hand: the line
    // ends before it.
    const std::string sfen = "kl7/rp7/1B7/2S6/9/9/9/9/6K2 b RBN4g3s3n3l17p 1";
    refshogi::Position p = tsumetest::RefPosition(sfen);
    refmate::Checker checker;
    ASSERT_EQ(checker.MateLength(&p, 9), 9);
    const ktsumetest::Solved s = ktsumetest::Solve(sfen);
    ASSERT_EQ(s.result, KTsumeResultMate);
    EXPECT_TRUE(ktsumetest::ValidMatingLine(sfen, s.line)) << ktsumetest::LineText(s.line);
    EXPECT_LT(s.line.size(), 9u) << ktsumetest::LineText(s.line);
    refshogi::Position end = tsumetest::RefPosition(sfen);
    for (const Sashite& m : s.line) {
        refshogi::Move r;
        ASSERT_TRUE(refmate::FindMove(&end, SashiteToUsi(m), &r));
        end.Make(r);
    }
    std::vector<refshogi::Move> evasions;
    end.LegalMoves(&evasions);
    EXPECT_FALSE(evasions.empty()) << "the line should end before the futile drop";
}

TEST(KTsumeSolve, NoMateIsNeverClaimed) {
    // Within a short limit the answer is no mate or a time-out, never a mate.
    int decided = 0;
    for (const tsumetest::Problem& pr : tsumetest::LoadProblems("no_mate.txt")) {
        SCOPED_TRACE(pr.sfen);
        const ktsumetest::Solved s = ktsumetest::Solve(pr.sfen, 30);
        EXPECT_TRUE(s.result == KTsumeResultNoMate || s.result == KTsumeResultTimeOut) << s.result;
        EXPECT_TRUE(s.line.empty());
        decided += s.result == KTsumeResultNoMate;
    }
    EXPECT_GE(decided, 8);
}

TEST(KTsumeSolve, Answers) {
    struct Case {
        const char* name;
        const char* sfen;
        int result;
        int plies;  // of the line, -1 any
    } cases[] = {
        {"a mate in one at the first iteration", "4k4/9/4P4/9/9/9/9/9/4K4 b G 1", KTsumeResultMate, 1},
        {"no check at all", "4k4/9/9/9/9/9/9/9/4K4 b - 1", KTsumeResultNoMate, 0},
        {"only a pawn-drop mate", "7nk/9/7G1/9/9/9/9/9/K8 b P 1", KTsumeResultNoMate, 0},
        {"only a pawn-drop mate, the defender holding the rest", "7nk/9/7G1/9/9/9/9/9/K8 b P2r2b3g4s3n4l17p 1",
         KTsumeResultNoMate, 0},
        {"the side to move can take the king", "4k4/4R4/9/9/9/9/9/9/4K4 b - 1", KTsumeResultIllegal, 0},
        {"no king to mate", "9/9/9/9/9/9/9/9/4K4 b RG 1", KTsumeResultIllegal, 0},
        {"the attacker in check answers with a check", "4k4/9/4P4/9/9/9/9/4r4/4K4 b G 1", KTsumeResultNoMate, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const ktsumetest::Solved s = ktsumetest::Solve(c.sfen);
        EXPECT_EQ(s.result, c.result);
        EXPECT_EQ(static_cast<int>(s.line.size()), c.plies);
        if (c.result == KTsumeResultMate) {
            EXPECT_TRUE(ktsumetest::ValidMatingLine(c.sfen, s.line));
        }
    }
}

TEST(KTsumeSolve, RefusalComesBeforeTheTable) {
    static int probes = 0;
    probes = 0;
    SetRandomSeed(1);
    KTsumeResetAll();
    KTsumeSetMemoryProbe([]() -> std::uint64_t { return ++probes, 0; });
    const Sashite* line = nullptr;
    int count = 7;
    for (const char* sfen : {"4k4/4R4/9/9/9/9/9/9/4K4 b - 1", "9/9/9/9/9/9/9/9/4K4 b RG 1"}) {
        Kyokumen k = tsumetest::Position(sfen);
        EXPECT_EQ(KTsumeSolve(&k, &line, &count, ktsumetest::TestKB, 100), KTsumeResultIllegal);
        EXPECT_EQ(count, 0);
    }
    EXPECT_EQ(probes, 0);
    EXPECT_EQ(KTsumeData.pool, nullptr);
    Kyokumen k = tsumetest::Position("4k4/9/4P4/9/9/9/9/9/4K4 b G 1");
    EXPECT_EQ(KTsumeSolve(&k, &line, &count, ktsumetest::TestKB, 100), KTsumeResultMate);
    EXPECT_EQ(probes, 1);
    EXPECT_EQ(KTsumeData.pool, nullptr) << "the table lives for one solve";
    KTsumeResetAll();
}

TEST(KTsumeSolve, NoTimeMeansTimeOut) {
    // A limit of 0 (what the stop entry writes) ends the solve at the first clock check.
    const ktsumetest::Solved s = ktsumetest::Solve("9/9/6k2/8P/8R/3pB4/9/9/8K b Rb4g4s4n4l16p 1", 0);
    EXPECT_EQ(s.result, KTsumeResultTimeOut);
    EXPECT_TRUE(s.line.empty());
    EXPECT_EQ(KTsumeNodeCount(), TsumeTimeCheckInterval - 1);
}

TEST(KTsumeSolve, TinyTableStillAnswers) {
    // A table of the smallest size is full at once: stores are refused or
    // evict, and the solve still ends with a real mate or gives up in time.
    const std::string sfen = "9/9/5k3/3L5/3+S5/2P2N3/9/9/8K b RBLrb4g3s3n2l17p 1";
    const ktsumetest::Solved s = ktsumetest::Solve(sfen, 300, 0);
    EXPECT_EQ(KTsumeBucketCount(KTsumeClampTableKB(0, 0)), KTsumeBucketCount(KTsumeTableMinKB));
    if (s.result == KTsumeResultMate) {
        EXPECT_TRUE(ktsumetest::ValidMatingLine(sfen, s.line)) << ktsumetest::LineText(s.line);
    } else {
        EXPECT_TRUE(s.result == KTsumeResultTimeOut || s.result == KTsumeResultGiveUp) << s.result;
    }
}

TEST(KTsumeIterate, ThresholdNeverFalls) {
    struct Case {
        int p, threshold, next;
    } cases[] = {
        {5, 2, 6},   // the root's pn leads
        {1, 2, 3},   // a read-back below the threshold: one above the last
        {2, 9, 10},  // never lowered
        {9, 9, 10}, {32762, 100, 32763},
    };
    for (const Case& c : cases) EXPECT_EQ(KTsumeNextThreshold(c.p, c.threshold), c.next) << c.p << " " << c.threshold;
}

TEST(KTsumeMain, ExtractionShareOfTheLimit) {
    struct Case {
        int limit, used, share;
    } cases[] = {
        {1000, 100, 900},   // what the proof left
        {1000, 1000, 250},  // the proof took it all: a quarter
        {1000, 1200, 250},
        {0, 0, 0},
    };
    for (const Case& c : cases) EXPECT_EQ(KTsumeExtractionShare(c.limit, c.used), c.share) << c.limit << " " << c.used;
}

// A proof left in the table for the extraction tests.
class KTsumeExtraction : public ::testing::Test {
protected:
    void SetUp() override {
        k_ = tsumetest::Position(Sfen);
        ASSERT_EQ(ktsumetest::IterateWithTable(&k_), KTsumeResultMate);
        KTsumeStartPhase(-1);
        TsumeNodeCount = 0;
    }
    void TearDown() override { KTsumeResetAll(); }

    void Extract() {
        HashKey key = KTsumeData.root_key;
        KTsumeNode root{};
        root.key = &key;
        KTsumeData.line_length = 0;
        KTsumeData.line_hand_flag = 0;
        KTsumeExtractLine(&k_, &root, KTsumeData.path);
    }
    std::vector<Sashite> Line() const {
        return std::vector<Sashite>(KTsumeData.line, KTsumeData.line + KTsumeData.line_length);
    }

    static constexpr const char* Sfen = "4l4/7k1/6L1P/9/5L3/9/9/9/K8 b RSLr2b4g3s4n17p 1";
    Kyokumen k_;
};

TEST_F(KTsumeExtraction, LongestDefenceWithAValidLine) {
    const Kyokumen before = k_;
    Extract();
    EXPECT_EQ(KyokumenDifference(before, k_), "");
    EXPECT_TRUE(ktsumetest::ValidMatingLine(Sfen, Line())) << ktsumetest::LineText(Line());
    EXPECT_GE(KTsumeData.line_length, 41);
}

TEST_F(KTsumeExtraction, MissingOrWrongProvingMoveEndsTheBranch) {
    // A refused store leaves an attacker node without its move; a stored
    // code that is no check of the position is not played either.
    Sashite quiet{};
    ASSERT_TRUE(UsiToSashite(k_, "9i8i", &quiet));
    const std::uint16_t codes[] = {0, static_cast<std::uint16_t>(KTsumeEncodeMove(&quiet))};
    for (const std::uint16_t code : codes) {
        SCOPED_TRACE(code);
        for (std::uint64_t i = 0; i < KTsumeData.count; ++i) {
            KTsumeHashEntry& e = KTsumeData.pool[i];
            if (e.pn == 0) e.code = static_cast<std::uint16_t>((e.code & ~KTsumeCodeMoveMask) | code);
        }
        const Kyokumen before = k_;
        Extract();
        EXPECT_EQ(KyokumenDifference(before, k_), "");
        EXPECT_EQ(KTsumeData.line_length, 0) << ktsumetest::LineText(Line());
    }
}

TEST_F(KTsumeExtraction, TimeOutInsteadOfHanging) {
    KTsumeStartPhase(0);
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    const Kyokumen before = k_;
    Extract();
    EXPECT_TRUE(KTsumeData.timed_out);
    EXPECT_LT(TsumeNodeCount, 2 * TsumeTimeCheckInterval);
    EXPECT_EQ(KyokumenDifference(before, k_), "");
}

}  // namespace
