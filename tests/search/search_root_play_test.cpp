// The whole search from its root, as a think runs it (a new game with a
// fixed seed, the think's budget, the generated evaluation tables), on the
// fake clock: the same answer and node count on every run, the position
// restored on every return (a stop included), a legal move on several hundred
// varied positions, short mates, captures and escapes, and the stop rules.
#include <algorithm>
#include <gtest/gtest.h>

#include <fstream>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "tests/common/packed_usi.h"
#include "engine/board/board.h"
#include "engine/search/sdb.h"
#include "engine/search/search_key.h"
#include "engine/search/search_shared.h"
#include "engine/search/think_setup.h"
#include "platform/clock.h"
#include "platform/thread.h"
#include "tests/common/engine_test_util.h"
#include "tests/search/mate_in_one_reference.h"
#include "tests/search/search_groundwork_util.h"
#include "tools/refshogi/refshogi.h"

namespace {

using srtest::FromSfen;

const std::string SdbPath = std::string(SR_BIN_DIR) + "/data/r7_0.sdb";

bool TablesBuilt() {
    std::ifstream f(SdbPath, std::ios::binary);
    return f.good();
}

#define REQUIRE_TABLES()                                                   \
    do {                                                                   \
        if (!TablesBuilt()) GTEST_SKIP() << "data/r7_0.sdb not generated"; \
    } while (0)

// One root search as the think runs it.
struct Answer {
    int value = 0;
    int length = 0;
    std::vector<std::string> line;  // USI, up to the first pass
    int nodes = 0;
    int depth = 0;  // the last completed depth
};

// A clock that moves by step ms at every read, and writes a stop (limit 0)
// at the stop_check-th clock check of the inner node (a read below the root,
// SearchPly 2 or more) made at stop_depth or deeper.
class SteppingClock : public platform::FakeClock {
public:
    SteppingClock(std::uint32_t step, int stop_depth, int stop_check = 1)
        : FakeClock(100000), step_(step), stop_depth_(stop_depth), stop_check_(stop_check) {}
    std::uint32_t NowMs() override {
        ++reads;
        if (stop_depth_ > 0 && stop_nodes < 0 && IterationDepth >= stop_depth_ && DepthDone && SearchPly >= 2 &&
            ++checks == stop_check_) {
            SearchTimeLimit = 0;
            stop_nodes = SearchNodeCount;
            stop_depth = IterationDepth;
        }
        Advance(step_);
        return FakeClock::NowMs();
    }
    int reads = 0;
    int checks = 0;
    int stop_nodes = -1;
    int stop_depth = 0;  // the iteration the stop was written in

private:
    std::uint32_t step_;
    int stop_depth_;
    int stop_check_;
};

// The depths the root search completed.
std::vector<int> CompletedDepths;
void RecordDepth(int depth, int, int, const PackedMove*) { CompletedDepths.push_back(depth); }

class SearchRootPlay : public ::testing::Test {
protected:
    void SetUp() override { clock_ = std::make_unique<platform::ScopedFakeClock>(100000); }
    void TearDown() override {
        SearchResetAll();
        clock_.reset();
    }

    // A new game at the level, then the root search of k to max_depth.
    Answer Search(Kyokumen* k, int max_depth, int limit = 300, int level = 6) {
        StartSearchGame(level, 1);
        EXPECT_TRUE(SetSdbFilePath(SdbPath.c_str()));
        AddHistoryKey(*k);
        const Kyokumen before = *k;
        SearchKey key_before;
        MakeSearchKey(*k, &key_before);
        TimeBudget budget = PrepareThinkBudget(limit);
        int senkei = 0, error = 0;
        PackedMove line[SearchLineSize] = {};
        Answer a;
        CompletedDepths.clear();
        RootDepthReport = RecordDepth;
        a.value = SearchRoot(k, max_depth, nullptr, &a.length, line, &senkei, JosekiSenkeiBits[k->teban], SenkeiMask,
                             &budget, &error);
        RootDepthReport = nullptr;
        a.depth = CompletedDepths.empty() ? 0 : CompletedDepths.back();
        EXPECT_EQ(error, 0);
        a.nodes = SearchNodeCount;
        // Restored: board, hands, attack lists, keys.
        EXPECT_EQ(KyokumenDifference(before, *k), "") << KyokumenToSfen(before);
        std::string why;
        EXPECT_TRUE(KyokumenIsOk(*k, &why)) << why;
        SearchKey key_after;
        MakeSearchKey(*k, &key_after);
        EXPECT_TRUE(key_after == key_before);
        a.line = srtest::PackedLineUsi(line, std::min(a.length, SearchLineSize));
        return a;
    }
    Answer Search(const std::string& sfen, int max_depth, int limit = 300) {
        Kyokumen k = FromSfen(sfen);
        return Search(&k, max_depth, limit);
    }

    std::unique_ptr<platform::ScopedFakeClock> clock_;
};

// Legal moves by the reference rules (pawn-drop mates excluded).
std::vector<std::string> ReferenceLegal(const Kyokumen& k) {
    refshogi::Position p;
    std::string error;
    EXPECT_TRUE(p.SetSfen(KyokumenToSfen(k), &error)) << error;
    std::vector<refshogi::Move> moves;
    p.LegalMoves(&moves);
    std::vector<std::string> out;
    for (const refshogi::Move& m : moves) out.push_back(refshogi::Position::Usi(m));
    return out;
}

// 1 when the opponent mates at once after the move.
bool AllowsMateInOne(const Kyokumen& k, const std::string& usi) {
    Kyokumen t = k;
    Sashite s{};
    if (!UsiToSashite(t, usi.c_str(), &s)) return false;
    DoSashite(&t, s, 0);
    return mate_reference::HasMateInOne(t);
}

// ---------------------------------------------------------------------------
// Positions: the project's book lines (its own games' openings), the mate
// problems of the tests (big hands, many in check after a move) with their
// colour-flipped twins, and random play from even and handed positions.
std::vector<std::string> BookLinePositions(int every) {
    std::vector<std::string> out;
    for (const char* name : {"even_ibisha.txt", "even_furibisha.txt"}) {
        std::ifstream f(std::string(SR_SOURCE_DIR) + "/resources/books/" + name);
        std::string line;
        while (std::getline(f, line)) {
            const size_t colon = line.find(" : ");
            if (line.empty() || line[0] == '#' || colon == std::string::npos) continue;
            Kyokumen k = FromSfen("startpos");
            std::istringstream in(line.substr(colon + 3));
            int ply = 0;
            for (std::string w; in >> w;) {
                w = w.substr(0, w.find('/'));
                Sashite s{};
                if (!UsiToSashite(k, w.c_str(), &s)) break;
                DoSashite(&k, s, 0);
                if (++ply % every == 0) out.push_back(KyokumenToSfen(k));
            }
        }
    }
    return out;
}

std::vector<std::string> ProblemPositions() {
    std::vector<std::string> out;
    for (const char* name : {"mate_problems.txt", "no_mate.txt"}) {
        std::ifstream f(std::string(SR_SOURCE_DIR) + "/tests/tsume/data/" + name);
        std::string line;
        while (std::getline(f, line)) {
            if (line.empty() || line[0] == '#') continue;
            const std::string sfen = line.substr(0, line.find('\t'));
            out.push_back(sfen);
            out.push_back(srtest::Mirror(FromSfen(sfen)));
        }
    }
    return out;
}

std::vector<std::string> RandomPositions(int games, int every) {
    std::vector<std::string> out;
    std::mt19937 rng(2024);
    for (int g = 0; g < games; ++g) {
        const std::vector<std::string>& starts = groundwork::StartSfens();
        Kyokumen k = FromSfen(starts[g % starts.size()]);
        for (int ply = 1; ply <= 120; ++ply) {
            std::vector<Sashite> legal = srtest::LegalMoves(&k);
            if (legal.empty()) break;
            const Sashite m = groundwork::RandomMovePreferringChecks(k, legal, &rng);
            DoSashite(&k, m, 0);
            if (ply % every == 0) out.push_back(KyokumenToSfen(k));
        }
    }
    return out;
}

#ifdef SR_SANITIZED
constexpr int BookEvery = 24, RandomGames = 3, RandomEvery = 30;
#else
constexpr int BookEvery = 6, RandomGames = 12, RandomEvery = 8;
#endif

TEST_F(SearchRootPlay, ALegalMoveOnSeveralHundredVariedPositions) {
    REQUIRE_TABLES();
    std::vector<std::string> sfens = BookLinePositions(BookEvery);
    for (const std::string& s : ProblemPositions()) sfens.push_back(s);
    for (const std::string& s : RandomPositions(RandomGames, RandomEvery)) sfens.push_back(s);
#ifndef SR_SANITIZED
    ASSERT_GE(sfens.size(), 300u);
#endif
    int gote = 0, in_check = 0, single = 0, big_hands = 0, searched = 0;
    for (const std::string& sfen : sfens) {
        Kyokumen k = FromSfen(sfen);
        const std::vector<std::string> legal = ReferenceLegal(k);
        gote += k.teban;
        in_check += IsOute(k, k.teban);
        int hand = 0;
        for (int kind = 1; kind <= 7; ++kind) hand = std::max(hand, k.mochigoma[0][kind] + k.mochigoma[1][kind]);
        big_hands += hand >= 5;
        const Answer a = Search(&k, 2, 20);
        if (legal.empty()) {
            EXPECT_EQ(a.length, 0) << sfen;
            EXPECT_EQ(a.value, WorstValue(k.teban)) << sfen;
            continue;
        }
        ASSERT_GE(a.length, 1) << sfen;
        ASSERT_FALSE(a.line.empty()) << sfen;
        const std::string& best = a.line[0];
        // Legal by the reference rules, which refuse pawn-drop mates.
        EXPECT_NE(std::find(legal.begin(), legal.end(), best), legal.end()) << sfen << " " << best;
        if (legal.size() == 1) {
            ++single;
            EXPECT_EQ(a.value, NoValueMark) << sfen;
            EXPECT_EQ(a.nodes, 0) << sfen;
            continue;
        }
        ++searched;
        // No move into a mate in one when another move avoids it.
        if (AllowsMateInOne(k, best)) {
            for (const std::string& other : legal)
                EXPECT_TRUE(AllowsMateInOne(k, other))
                    << sfen << ": " << best << " allows a mate, " << other << " does not";
        }
    }
#ifndef SR_SANITIZED
    // The mix the test means to cover.
    EXPECT_GE(gote, 60);
    EXPECT_GE(in_check, 10);
    EXPECT_GE(big_hands, 40);
    EXPECT_GE(searched, 250);
#endif
    (void)single;
}

// The sides' only legal move is played without a search.
TEST_F(SearchRootPlay, TheOnlyLegalMoveIsPlayedWithoutASearch) {
    REQUIRE_TABLES();
    for (const char* sfen : {"8k/9/9/9/9/9/9/7r1/8K b - 1", "8k/9/9/9/9/9/7pr/9/8K b - 1",
                             "k8/1R7/9/9/9/9/9/9/K8 w - 1", "k8/9/9/9/4b4/9/8p/7N1/8K b - 1"}) {
        Kyokumen k = FromSfen(sfen);
        const std::vector<std::string> legal = ReferenceLegal(k);
        ASSERT_EQ(legal.size(), 1u) << sfen;
        const Answer a = Search(&k, 8);
        EXPECT_EQ(a.value, NoValueMark);
        EXPECT_EQ(a.nodes, 0);
        ASSERT_EQ(a.line.size(), 1u);
        EXPECT_EQ(a.line[0], legal[0]);
    }
}

// ---------------------------------------------------------------------------
TEST_F(SearchRootPlay, SameSeedSameLineAndNodeCount) {
    REQUIRE_TABLES();
    // The in-game mate search measures its own budget on the steady clock,
    // not on the fake one, so the positions are those whose solves end by
    // their result, and the limit (below 3 s) gives the node's mate probes
    // no time: what remains depends on the seed alone.
    for (const char* sfen : {"startpos", "ln1g1g1nl/1r1s1k3/p1pppp1pp/6p2/1p7/2P6/PPSPPPP1P/7R1/LN1GKGSNL b BSPb 1",
                             "lks5l/3gg2r1/pbnps1ppp/4p4/9/P3nP3/1PPP2PPP/1KB2R3/LNSG2SNL b G3Pp 1",
                             "lnsgkgsnl/1r5b1/ppppppppp/9/9/9/PPPPPPPPP/1B5R1/LNSGKGSNL w - 1"}) {
        const Answer a = Search(sfen, 5, 299);
        const Answer b = Search(sfen, 5, 299);
        EXPECT_GT(a.nodes, 0) << sfen;
        EXPECT_EQ(a.nodes, b.nodes) << sfen;
        EXPECT_EQ(a.line, b.line) << sfen;
        EXPECT_EQ(a.value, b.value) << sfen;
        EXPECT_EQ(a.depth, 5) << sfen;
    }
}

// Hand-made positions: what the search must find.
TEST_F(SearchRootPlay, ShortMatesHangingPiecesAndThreatenedPieces) {
    REQUIRE_TABLES();
    struct Case {
        const char* sfen;
        const char* best;  // the move, or null
        const char* from;  // else the square the move must leave
        const char* what;
    } cases[] = {
        {"4k4/9/4P4/9/9/9/9/9/4K4 b G 1", "G*5b", nullptr, "mate in 1 by a drop"},
        {"7nk/9/7GP/9/9/9/9/9/K8 b - 1", nullptr, nullptr, "mate in 1 by a pawn push"},
        {"4k4/9/9/9/9/9/4p4/9/4K4 w g 1", "G*5h", nullptr, "mate in 1 for gote"},
        {"6k1B/5g3/6+S2/9/9/9/9/9/K8 b R2Nrb3g3s2n4l18p 1", nullptr, nullptr, "mate in 3"},
        {"5kp2/2G3l2/3R5/9/9/9/9/9/4K4 b Gr2b2g4s4n3l17p 1", nullptr, nullptr, "mate in 3"},
        // Gote's undefended rook on 5e, sente's silver on 5f under it.
        {"4k4/9/9/9/4r4/4S4/9/9/4K4 b - 1", "5f5e", nullptr, "a hanging rook taken"},
        {"4k4/9/9/4s4/4R4/9/9/9/4K4 w - 1", "5d5e", nullptr, "gote takes a hanging rook"},
        // Sente's rook on 2e attacked by gote's pawn on 2d (a gold guards it).
        {"4k4/9/7g1/7p1/7R1/9/9/9/4K4 b - 1", nullptr, "2e", "a threatened rook saved"},
    };
    for (const Case& c : cases) {
        Kyokumen k = FromSfen(c.sfen);
        const Answer a = Search(&k, 4);
        ASSERT_FALSE(a.line.empty()) << c.what;
        if (c.best) {
            EXPECT_EQ(a.line[0], c.best) << c.what;
        }
        if (std::string(c.what).rfind("mate", 0) == 0) {
            EXPECT_EQ(a.value, BestValue(k.teban)) << c.what << " " << a.line[0];
            // The first move of a mating line gives check.
            Kyokumen t = k;
            Sashite s{};
            ASSERT_TRUE(UsiToSashite(t, a.line[0].c_str(), &s));
            DoSashite(&t, s, 0);
            EXPECT_TRUE(IsOute(t, t.teban)) << c.what << " " << a.line[0];
        }
        if (c.from) {
            EXPECT_EQ(a.line[0].substr(0, 2), c.from) << c.what;
            // The rook goes where gote does not take it.
            Kyokumen t = k;
            Sashite s{};
            ASSERT_TRUE(UsiToSashite(t, a.line[0].c_str(), &s));
            DoSashite(&t, s, 0);
            EXPECT_EQ(t.KikiAt(s.to_x, s.to_y).direct[1], 0) << c.what << " " << a.line[0];
        }
    }
}

// ---------------------------------------------------------------------------
// A limit of 0 written during depth 3 ends the search at the clock check
// that reads it, and the position is restored.  Written at the first check
// of depth 3, inside the first root move, the line and value of depth 2
// stand; written later, the best move so far (a legal move).
TEST_F(SearchRootPlay, AStopDuringDepthThreeEndsAtTheNextClockCheck) {
    REQUIRE_TABLES();
    const char* sfens[] = {"lks5l/3gg2r1/pbnps1ppp/4p4/9/P3nP3/1PPP2PPP/1KB2R3/LNSG2SNL b G3Pp 1",
                           "ln1g1g1nl/1r1s1k3/p1pppp1pp/6p2/1p7/2P6/PPSPPPP1P/7R1/LN1GKGSNL b BSPb 1"};
    for (const char* sfen : sfens) {
        const Answer two = Search(sfen, 2, 100);
        for (const int check : {1, 3, 10}) {
            SteppingClock stepping(1, 3, check);
            platform::Clock* saved = platform::SetClock(&stepping);
            const Answer stopped = Search(sfen, 8, 100);
            platform::SetClock(saved);
            ASSERT_GT(stepping.stop_nodes, 0) << sfen << " " << check;
            // The check that read the stop was the last: its node is the last
            // one counted.
            EXPECT_EQ(stopped.nodes, stepping.stop_nodes + 1) << sfen << " " << check;
            EXPECT_EQ(stopped.depth, stepping.stop_depth - 1) << sfen << " " << check;
            ASSERT_FALSE(stopped.line.empty()) << sfen;
            const std::vector<std::string> legal = ReferenceLegal(FromSfen(sfen));
            EXPECT_NE(std::find(legal.begin(), legal.end(), stopped.line[0]), legal.end());
            if (check == 1 && stepping.stop_depth == 3) {
                EXPECT_EQ(stopped.line[0], two.line[0]) << sfen;
                EXPECT_EQ(stopped.value, two.value) << sfen;
            }
        }
    }
}

// A stop while depth 2 runs waits for depth 2 unless 8 s have passed.
TEST_F(SearchRootPlay, TheFirstDepthRunsOnForEightSeconds) {
    REQUIRE_TABLES();
    const char* sfen = "lks5l/3gg2r1/pbnps1ppp/4p4/9/P3nP3/1PPP2PPP/1KB2R3/LNSG2SNL b G3Pp 1";
    const Answer two = Search(sfen, 2, 100);
    {
        // Limit 0 from the start and a clock that stands: depth 2 completes
        // (and perhaps a depth without a clock check after it), then the
        // first clock check stops.
        const Answer a = Search(sfen, 8, 0);
        EXPECT_GE(a.depth, 2);
        const Answer clean = Search(sfen, a.depth, 100);
        EXPECT_EQ(a.line, clean.line);
        EXPECT_EQ(a.value, clean.value);
        EXPECT_GT(a.nodes, clean.nodes);
    }
    {
        // Limit 0 and 0.5 s per clock read: the first 16 checks of depth 2
        // are within 8 s, so depth 2 completes as it does without a stop.
        SteppingClock stepping(500, 0);
        platform::Clock* saved = platform::SetClock(&stepping);
        const Answer a = Search(sfen, 8, 0);
        platform::SetClock(saved);
        ASSERT_GE(a.depth, 2);
        EXPECT_EQ(a.depth > 2 ? two.line[0] : a.line[0], two.line[0]);
    }
    {
        // 3 s per clock read: the third check of depth 2 is past 8 s and
        // stops it; no depth completes.
        SteppingClock stepping(3000, 0);
        platform::Clock* saved = platform::SetClock(&stepping);
        const Answer a = Search(sfen, 8, 0);
        platform::SetClock(saved);
        EXPECT_EQ(a.depth, 0);
        EXPECT_LT(a.nodes, two.nodes);
        EXPECT_EQ(stepping.reads, 1 + 3 + 1);  // the start, three checks, the depth's end
    }
}

// The computer thread's stack (8 MB) holds the deepest search the think
// asks for: depth 8 on the benchmark position and on positions full of
// checks and drops.
TEST_F(SearchRootPlay, TheDeepestSearchFitsTheComputerThreadsStack) {
    REQUIRE_TABLES();
    const char* sfens[] = {
        "lks5l/3gg2r1/pbnps1ppp/4p4/9/P3nP3/1PPP2PPP/1KB2R3/LNSG2SNL b G3Pp 1",
#ifndef SR_SANITIZED  // one is enough where every frame is larger and slower
        "l6nl/5+P1gk/2np1S3/p1p4Pp/3P2Sp1/1PPb2P1P/P5GS1/R8/LN4bKL w RGgsn5p 1",
        "1n3k1n1/lrsb5/p1p2g+Np1/GP1pp4/5+R3/PLP6/LG+sPPP3/1S3KP2/1NS6 b BG4Pl2p 1",
#endif
    };
    for (const char* sfen : sfens) {
        Answer a;
        platform::WorkerThread thread;
        ASSERT_TRUE(thread.Start([&] { a = Search(sfen, 8, 100); }, 0x800000));
        thread.Join();
        EXPECT_EQ(a.depth, 8) << sfen;
        EXPECT_FALSE(a.line.empty()) << sfen;
    }
}

}  // namespace
