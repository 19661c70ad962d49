// The in-game mate search on mate problems, positions without a mate and
// pawn-drop mates, checked by the brute-force checker; the budget, the
// give-up rule and the entry's refusals.
#include <chrono>
#include <cstring>
#include <fstream>
#include <sstream>

#include "engine/board/domove.h"
#include "engine/board/oute.h"
#include "tests/tsume/ref_mate.h"
#include "tests/tsume/tsume_test_util.h"

namespace {

// Solves with a fresh table and cache, as before a think.
int Solve(const std::string& sfen, Sashite* mate, int time_cs = NTsumeDefaultTime, int moves = NTsumeDefaultMoves) {
    tsumetest::FreshSolver();
    nMAX_TIME_PLY_TSUME = time_cs;
    nMAX_NODE_PLY_TSUME = moves;
    Kyokumen k = tsumetest::Position(sfen);
    *mate = Sashite{};
    const int code = NTsumeSolve(&k, mate);
    // Every move of the search was taken back on the working position.
    if (k.koma[k.teban ^ 1].x >= 1 && k.koma[k.teban ^ 1].x <= 9) {
        EXPECT_EQ(KyokumenDifference(NTsumeKyokumen, k), "") << sfen;
    }
    return code;
}

// The problems of one length: each is checked again by brute force, then
// solved; the search need not find the shortest mate, only a real one.
class MateProblems : public ::testing::TestWithParam<int> {};

TEST_P(MateProblems, SolvedWithARealMate) {
    const int length = GetParam();
    int count = 0;
    for (const tsumetest::Problem& pr : tsumetest::LoadProblems("mate_problems.txt")) {
        if (pr.length != length) continue;
        ++count;
        SCOPED_TRACE(pr.sfen + " (" + pr.source + ")");
#ifdef SR_SANITIZED
        const bool brute = length <= 5;  // the checker is slow in these builds
#else
        const bool brute = true;
#endif
        if (brute) {
            refshogi::Position p = tsumetest::RefPosition(pr.sfen);
            refmate::Checker checker;
            ASSERT_EQ(checker.MateLength(&p, pr.length), pr.length);
        }
        Sashite mate;
        const int code = Solve(pr.sfen, &mate);
        // Every problem is within the in-game budget.
        ASSERT_EQ(code, 0) << "a mate of " << pr.length << " plies was not found";
        if (brute) {
            EXPECT_TRUE(tsumetest::StartsMate(pr.sfen, mate, pr.length + 4));
        }
    }
    EXPECT_GE(count, 3) << "problems of " << length << " plies";
}

INSTANTIATE_TEST_SUITE_P(Lengths, MateProblems, ::testing::Values(1, 3, 5, 7, 9, 11));

TEST(NTsumeSolve, MateInOneAtTheFirstIteration) {
    Sashite mate;
    ASSERT_EQ(Solve("4k4/9/4P4/9/9/9/9/9/4K4 b G 1", &mate), 0);
    EXPECT_EQ(SashiteToUsi(mate), "G*5b");
    EXPECT_LE(NTsumeMadeMoves, 2);
}

TEST(NTsumeSolve, SiblingEvasionsProvedByReplay) {
    // Gote's evasions of one kind (interpositions at one distance, captures
    // of the checker) are proved by replaying the first one's proof; the
    // mate stays a real one.
    const std::string sfen = "5kp2/2G3l2/3R5/9/9/9/9/9/4K4 b Gr2b2g4s4n3l17p 1";
    Sashite mate;
    ASSERT_EQ(Solve(sfen, &mate), 0);
    EXPECT_GT(NTsumeReplayProofs, 0);
    EXPECT_TRUE(tsumetest::StartsMate(sfen, mate, 9)) << SashiteToUsi(mate);
}

TEST(NTsumeSolve, PawnPushMateIsAMate) {
    // Only the pawn push (with or without promotion) mates here.
    const std::string sfen = "7nk/6G2/8P/8L/9/9/9/9/K8 b - 1";
    refshogi::Position p = tsumetest::RefPosition(sfen);
    refmate::Checker checker;
    ASSERT_EQ(checker.MateLength(&p, 1), 1);
    for (const refshogi::Move& m : refmate::Checker::Checks(&p)) {
        p.Make(m);
        std::vector<refshogi::Move> replies;
        p.LegalMoves(&replies);
        p.Unmake(m);
        const std::string usi = refshogi::Position::Usi(m);
        EXPECT_EQ(replies.empty(), usi == "1c1b" || usi == "1c1b+") << usi;
    }
    Sashite mate;
    ASSERT_EQ(Solve(sfen, &mate), 0);
    const std::string usi = SashiteToUsi(mate);
    EXPECT_TRUE(usi == "1c1b" || usi == "1c1b+") << usi;
}

TEST(NTsumeSolve, PawnDropMateIsNoMate) {
    struct Case {
        const char* sfen;
        const char* drop;  // the pawn drop that would mate
    };
    const Case cases[] = {
        {"7nk/9/7G1/9/9/9/9/9/K8 b P 1", "P*1b"},
        {"7nk/9/7G1/9/9/9/9/9/K8 b Pr2b3g4s3n4l17p 1", "P*1b"},
        {"kn7/9/1G7/9/9/9/9/9/8K b P 1", "P*9b"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.sfen);
        // By the rules the drop would mate, and it is the only way.
        refshogi::Position p = tsumetest::RefPosition(c.sfen);
        refshogi::Move drop;
        ASSERT_TRUE(refmate::FindMove(&p, c.drop, &drop));
        p.Make(drop);
        std::vector<refshogi::Move> replies;
        p.LegalMoves(&replies);
        EXPECT_TRUE(replies.empty());
        p.Unmake(drop);
        refmate::Checker checker;
        ASSERT_EQ(checker.MateLength(&p, 5), -1);

        Sashite mate;
        const int code = Solve(c.sfen, &mate);
        EXPECT_NE(code, 0) << SashiteToUsi(mate);
        // The pawn-drop mate is in the table as a mate by a pawn move only.
        Kyokumen k = tsumetest::Position(c.sfen);
        HashKey key;
        NTsumeHashKey(&k, &key);
        Sashite s;
        ASSERT_TRUE(UsiToSashite(k, c.drop, &s));
        NTsumeKeyDoSashite(&key, &s);
        unsigned pn, dn;
        int mark;
        ASSERT_NE(NTsumeHashLookup(key, &pn, &dn, &mark), 0);
        EXPECT_EQ(dn, NTsumePawnMate);
    }
}

TEST(NTsumeSolve, NoMate) {
    const std::vector<tsumetest::Problem> problems = tsumetest::LoadProblems("no_mate.txt");
    ASSERT_GE(problems.size(), 6u);
    for (const tsumetest::Problem& pr : problems) {
        SCOPED_TRACE(pr.sfen);
        refshogi::Position p = tsumetest::RefPosition(pr.sfen);
        refmate::Checker checker;
#ifdef SR_SANITIZED
        ASSERT_EQ(checker.MateLength(&p, 3), -1);
#else
        ASSERT_EQ(checker.MateLength(&p, 5), -1);
#endif
        Sashite mate;
        const int code = Solve(pr.sfen, &mate);
        if (code == 0) {
            EXPECT_TRUE(tsumetest::StartsMate(pr.sfen, mate, 13)) << "a longer mate must be real";
        }
    }
}

TEST(NTsumeSolve, NoCheckAtAllIsNoMateAtOnce) {
    Sashite mate;
    EXPECT_EQ(Solve("startpos", &mate), 2);
    EXPECT_EQ(NTsumeMadeMoves, 0);
    EXPECT_EQ(Solve("4k4/9/9/9/9/9/9/9/4K4 b - 1", &mate), 2);
}

TEST(NTsumeSolve, GiveUpRule) {
    struct Case {
        int made;
        unsigned next_threshold;
        int give_up;
    };
    const Case cases[] = {
        {0, 9, 0},     {0, 10, 1},    {200, 10, 1},   {201, 10, 0},   {200, 9, 0},   {201, 11, 1},
        {500, 11, 1},  {501, 11, 0},  {501, 12, 1},   {1000, 12, 1},  {1001, 12, 0}, {1001, 13, 1},
        {2000, 13, 1}, {2001, 13, 0}, {2001, 100, 0}, {100000, 3, 0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(NTsumeGiveUp(c.made, c.next_threshold), c.give_up) << c.made << " " << c.next_threshold;
}

TEST(NTsumeSolve, MadeMoveBudget) {
    const std::string sfen = "9/5k3/2+R6/9/9/9/9/9/5K3 b GSr2b3g3s4n4l18p 1";  // 7 plies
    Sashite mate;
    for (int budget : {1, 5, 20}) {
        EXPECT_EQ(Solve(sfen, &mate, NTsumeDefaultTime, budget), 1) << budget;
        // A node makes at most its list before the next budget test.
        EXPECT_LE(NTsumeMadeMoves, budget + 200) << budget;
    }
    EXPECT_EQ(Solve(sfen, &mate), 0);
    const int needed = NTsumeMadeMoves;
    EXPECT_EQ(Solve(sfen, &mate, NTsumeDefaultTime, needed + 1), 0);
}

TEST(NTsumeSolve, TimeBudgetZeroStopsAfterTenMilliseconds) {
    // A long mate that takes the search far more than 10 ms.
    const std::string sfen = "5S3/7kg/5RN2/9/9/9/9/9/7K1 b R2b3g3s3n4l18p 1";
    Sashite mate;
    auto t0 = std::chrono::steady_clock::now();
    const int full = Solve(sfen, &mate, NTsumeDefaultTime, 100000000);
    const double full_ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count();
    ASSERT_GT(full_ms, 40.0) << "the position no longer takes long (" << full << ")";
    t0 = std::chrono::steady_clock::now();
    EXPECT_EQ(Solve(sfen, &mate, 0, 100000000), 1);
    const double ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count();
    EXPECT_LT(ms, full_ms);
    EXPECT_LT(ms, 1000.0);
}

TEST(NTsumeSolve, SecondSolveTakesTheTablesMove) {
    // Within one think the table stays: a root proved there answers with
    // the table's move, not with a move the first solve recorded.
    const std::string first = "9/5k3/2+R6/9/9/9/9/9/5K3 b GSr2b3g3s4n4l18p 1";
    Sashite mate;
    ASSERT_EQ(Solve(first, &mate), 0);
    refshogi::Position p;
    const std::vector<refshogi::Move> replies = tsumetest::DefencesAfter(first, mate, &p);
    ASSERT_FALSE(replies.empty());
    int tested = 0;
    for (const refshogi::Move& r : replies) {
        p.Make(r);
        const std::string second = p.Sfen();
        p.Unmake(r);
        Kyokumen k = tsumetest::Position(second);
        TsumeSides.attacker = k.teban;
        TsumeSides.defender = k.teban ^ 1;
        HashKey key;
        NTsumeHashKey(&k, &key);
        unsigned pn, dn;
        int mark;
        if (NTsumeHashLookup(key, &pn, &dn, &mark) != 3 || dn != NTsumeInfinite) continue;
        Sashite again{};
        ASSERT_EQ(NTsumeSolve(&k, &again), 0) << second;
        EXPECT_TRUE(tsumetest::StartsMate(second, again, 9)) << second;
        ++tested;
        break;
    }
    EXPECT_GT(tested, 0);
}

TEST(NTsumeSolve, RefusesAPositionWithoutTheDefendersKing) {
    tsumetest::FreshSolver();
    Kyokumen k = tsumetest::Position("9/9/9/9/9/9/9/9/4K4 b 2G 1");
    Sashite mate{};
    TsumeNodeCount = 77;
    EXPECT_EQ(NTsumeSolve(&k, &mate), 2);
    EXPECT_EQ(TsumeNodeCount, 0);
    EXPECT_EQ(NTsumeMadeMoves, 0);
    EXPECT_EQ(TsumeHashEntryCount, 0);
    Sashite pass = MakePassSashite(0);
    EXPECT_EQ(NTsumeSolveMoves(&k, &pass, 1, &pass, &mate), 1);
}

TEST(NTsumeSolve, PositionStackInitialisationStaysInside) {
    static_assert(sizeof(NTsumeStack) / sizeof(NTsumeStack[0]) == NTsumeStackSlots);
    static_assert(NTsumeStackSlots == 32);
    for (Kyokumen& slot : NTsumeStack) slot.koma[NumberNASHI] = KomaEntry{7, 7, 7};
    NTsumeInitStack();
    for (const Kyokumen& slot : NTsumeStack) {
        EXPECT_EQ(slot.koma[NumberNASHI].x, 0);
        EXPECT_EQ(slot.koma[NumberNASHI].code, 0);
    }
    for (int i = 0; i < NTsumePlies; ++i) EXPECT_EQ(NTsumeNodes[i].ply, i);
    EXPECT_EQ(NTsumeMoveStart[0], 0);
}

TEST(NTsumeSolveMoves, MateInOneAfterTheSequence) {
    tsumetest::FreshSolver();
    // Gote to move; a far pawn move changes nothing: G*5b mates.
    Kyokumen start = tsumetest::Position("4k4/9/4P4/p8/9/9/9/9/4K4 w G 1");
    Sashite model, real;
    ASSERT_TRUE(UsiToSashite(start, "9d9e", &model));
    real = model;
    Sashite mate{};
    EXPECT_EQ(NTsumeSolveMoves(&start, &model, 1, &real, &mate), 0);
    EXPECT_EQ(SashiteToUsi(mate), "G*5b");
    EXPECT_EQ(NTsumeStackTop, -1);
}

TEST(NTsumeSolveMoves, ReplaysTheModelsProof) {
    // A mate proved after one gote move is replayed after another that
    // leaves the net alone.
    const std::string base = "9/5k3/2+R6/9/9/9/9/9/5K3 b GSr2b3g3s4n4l18p 1";
    Sashite model, real;
    Kyokumen start = tsumetest::StartWithItsModelProved(&model);
    ASSERT_TRUE(UsiToSashite(start, "1e1f", &real));
    const int stored = TsumeHashEntryCount;
    Sashite replayed{};
    const int code = NTsumeSolveMoves(&start, &model, 1, &real, &replayed);
    EXPECT_EQ(NTsumeStackTop, -1);
    if (code == 0) {
        Kyokumen end = start;
        DoSashite(&end, real, 0);
        EXPECT_TRUE(tsumetest::StartsMate(KyokumenToSfen(end), replayed, 11));
    }
    EXPECT_EQ(code, 0) << "the replay did not prove the sibling";
    EXPECT_GT(TsumeHashEntryCount, stored);
    (void)base;
}

TEST(NTsumeSolveMoves, EndPositionProvedInTheTableGivesTheTablesMove) {
    // The end position is already proved in the table (an earlier solve of
    // the think), by a line that no mate-in-one test and no child entry
    // shows.  The move given back is the table's, not the last check the
    // expansion happened to try.
    Kyokumen start = tsumetest::Position("9/5k3/2+R6/9/p8/9/9/9/5K3 w GSr2b3g3s4n4l17p 1");
    Sashite pawn;
    ASSERT_TRUE(UsiToSashite(start, "9e9f", &pawn));
    Kyokumen end = start;
    DoSashite(&end, pawn, 0);
    Sashite first{};
    ASSERT_EQ(Solve(KyokumenToSfen(end), &first), 0);  // a mate of 7 plies
    tsumetest::FreshSolver();
    TsumeSides.attacker = end.teban;
    TsumeSides.defender = end.teban ^ 1;
    HashKey key;
    NTsumeHashKey(&end, &key);
    ASSERT_EQ(NTsumeHashStore(key, 3, NTsumeInfinite, &first), 1);
    Sashite mate{};
    ASSERT_EQ(NTsumeSolveMoves(&start, &pawn, 1, &pawn, &mate), 0);
    EXPECT_EQ(SashiteToUsi(mate), SashiteToUsi(first));
    EXPECT_TRUE(tsumetest::StartsMate(KyokumenToSfen(end), mate, 9)) << SashiteToUsi(mate);
    EXPECT_EQ(NTsumeStackTop, -1);
}

}  // namespace
