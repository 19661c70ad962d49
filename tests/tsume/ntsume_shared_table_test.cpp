// Solves that share one table and cache, as the solves of one think do:
// positions along a mating line with every defence of each step, the other
// checks of a proved position, positions along random games, and the replay
// of a proof on a sibling that is no mate.  Every answer is checked by the
// brute-force checker.
#include "engine/board/domove.h"
#include "engine/board/sfen.h"
#include "tests/tsume/ref_mate.h"
#include "tests/tsume/tsume_test_util.h"

namespace {

// Solves sfen on the table as it stands (no clear) and checks the answer:
// a mate must be real, a no-mate must have no mate the checker finds within
// none_plies.  A mate longer than the checker reaches (mate_plies) is put
// on `unconfirmed`, for a solve on a fresh table to find as well.
int SolveOnTheSameTable(const std::string& sfen, int mate_plies, int none_plies,
                        std::vector<std::string>* unconfirmed) {
    Kyokumen k = tsumetest::Position(sfen);
    Sashite mate{};
    const int code = NTsumeSolve(&k, &mate);
    EXPECT_GE(code, NTsumeResultMate);
    EXPECT_LE(code, NTsumeResultNoMate);
    if (code == NTsumeResultMate && !tsumetest::StartsMate(sfen, mate, mate_plies))
        unconfirmed->push_back(sfen + " " + SashiteToUsi(mate));
    if (code == NTsumeResultNoMate) {
        refshogi::Position p = tsumetest::RefPosition(sfen);
        refmate::Checker checker;
        EXPECT_EQ(checker.MateLength(&p, none_plies), -1) << sfen << ": answered no mate";
    }
    return code;
}

// Each unconfirmed mate is found again, with the same move, on a fresh
// table: what the shared table answered is what a solve of its own gives.
void ExpectFoundAfresh(const std::vector<std::string>& unconfirmed) {
    for (const std::string& line : unconfirmed) {
        const size_t cut = line.rfind(' ');
        const std::string sfen = line.substr(0, cut);
        tsumetest::FreshSolver();
        nMAX_NODE_PLY_TSUME = 5000;
        Kyokumen k = tsumetest::Position(sfen);
        Sashite mate{};
        EXPECT_EQ(NTsumeSolve(&k, &mate), NTsumeResultMate) << line;
        EXPECT_EQ(SashiteToUsi(mate), line.substr(cut + 1)) << sfen;
    }
}

std::string After(refshogi::Position* p, const refshogi::Move& m) {
    p->Make(m);
    std::string sfen = p->Sfen();
    p->Unmake(m);
    return sfen;
}

#ifdef SR_SANITIZED
constexpr int LongestProblem = 3;
constexpr int ProblemsPerLength = 2;
#else
constexpr int LongestProblem = 5;
constexpr int ProblemsPerLength = 4;
#endif
constexpr int NoneBound = 3;

// One think per problem: the root, then along the mating line every
// defence of each step, then every other check of the root with each
// defence, all on one table.
TEST(NTsumeSharedTable, MatingLinesWithEveryDefence) {
    int solves = 0, mates = 0;
    int taken[LongestProblem + 1] = {};
    for (const tsumetest::Problem& pr : tsumetest::LoadProblems("mate_problems.txt")) {
        if (pr.length < 3 || pr.length > LongestProblem || taken[pr.length]++ >= ProblemsPerLength) continue;
        SCOPED_TRACE(pr.sfen);
        tsumetest::FreshSolver();
        nMAX_NODE_PLY_TSUME = 5000;
        const int bound = pr.length + 4;
        std::vector<std::string> unconfirmed;
        Sashite mate;
        {
            Kyokumen k = tsumetest::Position(pr.sfen);
            ASSERT_EQ(NTsumeSolve(&k, &mate), NTsumeResultMate);
            EXPECT_TRUE(tsumetest::StartsMate(pr.sfen, mate, bound));
        }
        ++solves;
        // Along the line: every defence after the solver's move, then on
        // from the first defence that the solver still proves.
        std::string line = pr.sfen;
        for (int step = 0; step < pr.length / 2 + 2; ++step) {
            refshogi::Position p;
            const std::vector<refshogi::Move> defences = tsumetest::DefencesAfter(line, mate, &p);
            std::string next;
            Sashite next_mate{};
            for (const refshogi::Move& d : defences) {
                const std::string sibling = After(&p, d);
                const size_t before = unconfirmed.size();
                const int code = SolveOnTheSameTable(sibling, bound, NoneBound, &unconfirmed);
                ++solves;
                EXPECT_NE(code, NTsumeResultNoMate) << sibling << " follows a mate";
                if (code == NTsumeResultMate) {
                    ++mates;
                    if (next.empty() && unconfirmed.size() == before) {
                        next = sibling;
                        Kyokumen k = tsumetest::Position(sibling);
                        ASSERT_EQ(NTsumeSolve(&k, &next_mate), NTsumeResultMate);
                    }
                }
            }
            if (next.empty()) break;
            line = next;
            mate = next_mate;
        }
        // The root's other checks, each with its first few defences: mates
        // and no-mates side by side on the table the proof filled.
        refshogi::Position root = tsumetest::RefPosition(pr.sfen);
        for (const refshogi::Move& c : refmate::Checker::Checks(&root)) {
            root.Make(c);
            std::vector<refshogi::Move> defences;
            root.LegalMoves(&defences);
            for (size_t i = 0; i < defences.size() && i < 3; ++i) {
                const int code = SolveOnTheSameTable(After(&root, defences[i]), bound, NoneBound, &unconfirmed);
                ++solves;
                if (code == NTsumeResultMate) ++mates;
            }
            root.Unmake(c);
        }
        ExpectFoundAfresh(unconfirmed);
    }
    EXPECT_GT(solves, 30);
    EXPECT_GT(mates, 10);
}

// Positions along seeded random games (captures preferred now and then),
// every position of a game solved in turn on one table.
TEST(NTsumeSharedTable, PositionsAlongAGame) {
#ifdef SR_SANITIZED
    const int games = 2;
#else
    const int games = 6;
#endif
    int solves = 0, mates = 0;
    for (int game = 0; game < games; ++game) {
        tsumetest::FreshSolver();
        nMAX_TIME_PLY_TSUME = 100;
        nMAX_NODE_PLY_TSUME = 5000;
        std::vector<std::string> unconfirmed;
        for (const std::string& sfen : tsumetest::RandomGamePositions(31 + game, 1, 120, 1)) {
            if (SolveOnTheSameTable(sfen, 7, 3, &unconfirmed) == NTsumeResultMate) ++mates;
            ++solves;
        }
        ExpectFoundAfresh(unconfirmed);
    }
    EXPECT_GT(solves, 100);
    EXPECT_GT(mates, 0);
}

// The model's proof is in the table; the sibling P*4h checks the
// attacker's king, which no check answers: no mate, and the replay must
// not show one.
TEST(NTsumeSharedTable, SolveMovesRefusesASiblingThatIsNoMate) {
    Sashite model, sibling, mate{};
    Kyokumen start = tsumetest::StartWithItsModelProved(&model);
    ASSERT_TRUE(UsiToSashite(start, "P*4h", &sibling));
    Kyokumen end = start;
    DoSashite(&end, sibling, 0);
    const std::string end_sfen = KyokumenToSfen(end);
    refshogi::Position p = tsumetest::RefPosition(end_sfen);
    refmate::Checker checker;
    ASSERT_EQ(checker.MateLength(&p, 7), -1) << end_sfen;
    Sashite replayed{};
    EXPECT_EQ(NTsumeSolveMoves(&start, &model, 1, &sibling, &replayed), NTsumeResultUndecided)
        << SashiteToUsi(replayed);
    EXPECT_EQ(NTsumeStackTop, -1);
    // The same table still answers the sibling as no mate.
    EXPECT_EQ(NTsumeSolve(&end, &mate), NTsumeResultNoMate);
}

}  // namespace
