// The root search's own decisions, with a scripted node search in place of
// the main node: moves played without a search, no move, missing tables,
// the aspiration windows by depth, the time decision between depths, stops
// and fail lows, and the position restored on every return.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "engine/board/board.h"
#include "engine/search/sdb.h"
#include "engine/search/search_evasion.h"
#include "engine/search/search_shared.h"
#include "engine/search/think_setup.h"
#include "platform/clock.h"
#include "tests/common/engine_test_util.h"

namespace {

using srtest::FromSfen;

const std::string SdbPath = std::string(SR_BIN_DIR) + "/data/r7_0.sdb";

// What the scripted node search saw at one call.
struct Call {
    std::vector<std::string> moves;  // the list, as USI texts
    int depth;
    int alpha, beta;
    int entries;
    ThreatRecord threats[2];
    int evasions_all_lose;
    int pass_mate_threat;
};

// The script: called once per depth with the list; it sets the entries'
// values, may write the line and returns the node's value.
using Script = std::function<int(RootEntry* list, int* line_length, PackedMove* line)>;
Script TheScript;
std::vector<Call> Calls;

int ScriptedSearch(const SearchNode& node, RootEntry* list, int, int, int alpha, int beta, int* line_length,
                   PackedMove* line, int, int, const ThreatRecord* threats) {
    EXPECT_EQ(node.pos->teban, RootSide);
    std::vector<std::string> moves;
    for (const RootEntry* e = list; e; e = e->next) moves.push_back(SashiteToUsi(*e->move));
    Calls.push_back(Call{moves,
                         IterationDepth,
                         alpha,
                         beta,
                         RootListLength(list),
                         {threats[0], threats[1]},
                         EvasionsAllLose,
                         PassMateThreat});
    return TheScript(list, line_length, line);
}

// The best entry for the root side by value, its move written as the line.
int BestOf(RootEntry* list, int* line_length, PackedMove* line) {
    const RootEntry* best = nullptr;
    for (RootEntry* e = list; e; e = e->next)
        if (e->value != NoValueMark && (!best || IsBetterFor(RootSide, e->value, best->value))) best = e;
    if (!best) return WorstValue(RootSide);
    *line_length = 1;
    line[0] = PackSashite(*best->move);
    return best->value;
}

// Values by USI text; other moves get rest.
Script ValueScript(std::map<std::string, int> values, int rest) {
    return [values, rest](RootEntry* list, int* line_length, PackedMove* line) {
        for (RootEntry* e = list; e; e = e->next) {
            const auto it = values.find(SashiteToUsi(*e->move));
            e->value = it != values.end() ? it->second : rest;
        }
        return BestOf(list, line_length, line);
    };
}

class SearchRootTest : public ::testing::Test {
protected:
    void SetUp() override {
        StartSearchGame(6, 1);
        ASSERT_TRUE(SetSdbFilePath(SdbPath.c_str()));
        saved_ = RootNodeSearch;
        RootNodeSearch = ScriptedSearch;
        Calls.clear();
        TheScript = ValueScript({}, 0);
    }
    void TearDown() override {
        RootNodeSearch = saved_;
        SearchResetAll();
    }

    // Runs the root search on sfen to max_depth with the think's budget.
    int Run(const std::string& sfen, int max_depth, int limit = 300, int narrow_only = 1) {
        Kyokumen k = FromSfen(sfen);
        const Kyokumen before = k;
        TimeBudget budget = PrepareThinkBudget(limit);
        budget.narrow_only = narrow_only;
        int senkei = 0, error = 0;
        length_ = -5;
        for (PackedMove& m : line_) m = 0xDEAD;
        const int v =
            SearchRoot(&k, max_depth, nullptr, &length_, line_, &senkei, SenkeiAllBits, SenkeiAllBits, &budget, &error);
        EXPECT_EQ(error, 0);
        EXPECT_EQ(KyokumenDifference(before, k), "") << sfen;
        std::string why;
        EXPECT_TRUE(KyokumenIsOk(k, &why)) << why;
        return v;
    }
    std::string LineMove(int i) {
        Kyokumen k = FromSfen(sfen_for_line_);
        Sashite s{};
        UnpackSashite(k, line_[i], &s);
        return SashiteToUsi(s);
    }

    RootNodeSearchFn saved_ = nullptr;
    int length_ = 0;
    PackedMove line_[SearchLineSize] = {};
    std::string sfen_for_line_ = "startpos";
};

// ---------------------------------------------------------------------------
TEST_F(SearchRootTest, ASingleLegalMoveIsPlayedWithoutASearch) {
    struct Case {
        const char* sfen;
        const char* move;
    } cases[] = {
        // Not in check: the king's other steps are attacked.
        {"8k/9/9/9/9/9/9/7r1/8K b - 1", "1i2h"},
        // The knight on 2h is pinned by the bishop on 5e: its two jumps are
        // generated but not legal.
        {"k8/9/9/9/4b4/9/8p/7N1/8K b - 1", "1i2i"},
        // In check with one evasion.
        {"8k/9/9/9/9/9/7pr/9/8K b - 1", "1i2i"},
        // Gote's side.
        {"k8/1R7/9/9/9/9/9/9/K8 w - 1", "9a8b"},
    };
    for (const Case& c : cases) {
        Calls.clear();
        sfen_for_line_ = c.sfen;
        EXPECT_EQ(Run(c.sfen, 8), NoValueMark) << c.sfen;
        EXPECT_TRUE(Calls.empty()) << c.sfen;
        EXPECT_EQ(length_, 1);
        EXPECT_EQ(LineMove(0), c.move) << c.sfen;
    }
}

TEST_F(SearchRootTest, NoMoveGivesTheWorstValueAndAnEmptyLine) {
    struct Case {
        const char* sfen;
        int value;
    } cases[] = {
        {"8k/9/9/9/9/9/9/7gr/8K b - 1", WorstValue(0)},    // mated
        {"k8/1G7/1G7/9/9/9/9/9/8K w - 1", WorstValue(1)},  // gote mated
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Run(c.sfen, 8), c.value) << c.sfen;
        EXPECT_EQ(length_, 0);
        EXPECT_TRUE(Calls.empty());
    }
}

TEST_F(SearchRootTest, MissingTablesAreReportedWithoutAMove) {
    ASSERT_TRUE(SetSdbFilePath("/nonexistent/r7_0.sdb"));
    Kyokumen k = FromSfen("startpos");
    const Kyokumen before = k;
    TimeBudget budget = PrepareThinkBudget(300);
    int senkei = 0, error = 0, length = -1;
    PackedMove line[SearchLineSize] = {};
    EXPECT_EQ(SearchRoot(&k, 8, nullptr, &length, line, &senkei, SenkeiAllBits, SenkeiAllBits, &budget, &error), 0);
    EXPECT_EQ(error, 1);
    EXPECT_EQ(length, 0);
    EXPECT_TRUE(Calls.empty());
    EXPECT_EQ(KyokumenDifference(before, k), "");
}

TEST_F(SearchRootTest, BelowDepthTwoNoIterationRuns) {
    EXPECT_EQ(Run("startpos", 1), NoValueMark);
    EXPECT_TRUE(Calls.empty());
    EXPECT_EQ(length_, 0);
}

// ---------------------------------------------------------------------------
// The window of depth 3 after depth 2 valued the two best moves first and
// second (the others rest), for each side.
TEST_F(SearchRootTest, AspirationWindowOfTheNextDepthFollowsTheGapOfTheTwoBest) {
    struct Case {
        const char* sfen;
        int first, second, rest;
        int lower, upper;  // depth 3
    } cases[] = {
        // Depth 2 runs with the full window; then, seen from sente:
        {"startpos", 500, 100, -50, WorstValue(0), 500},            // gap 400: upper = prev
        {"startpos", 500, 400, -50, WorstValue(0), 600},            // gap 100: prev + 100
        {"startpos", 500, 300, -50, WorstValue(0), 600},            // gap 200 is not above 200
        {"startpos", 2000, 100, -50, WorstValue(0), 1050},          // gap above 1500: the middle
        {"startpos", 2000, 500, -50, WorstValue(0), 2000},          // gap 1500 is not above
        {"startpos", 3001, 100, -50, WorstValue(0), BestValue(0)},  // prev above 3000: full
        {"startpos", -2000, -2001, -2500, WorstValue(0), -1900},    // gap 1
        {"startpos", -1, -1600, -2000, WorstValue(0), -800},        // -1601 / 2, toward zero
        // Gote: values absolute, better is lower.
        {"startpos w", -500, -100, 50, WorstValue(1), -500},
        {"startpos w", -500, -450, 50, WorstValue(1), -600},
        {"startpos w", -2000, -100, 50, WorstValue(1), -1050},
        {"startpos w", -3001, -100, 50, WorstValue(1), BestValue(1)},
    };
    for (const Case& c : cases) {
        std::string sfen = c.sfen;
        if (sfen == "startpos w") sfen = "lnsgkgsnl/1r5b1/ppppppppp/9/9/9/PPPPPPPPP/1B5R1/LNSGKGSNL w - 1";
        const bool sente = sfen == "startpos";
        Calls.clear();
        TheScript = ValueScript({{sente ? "7g7f" : "3c3d", c.first}, {sente ? "2g2f" : "8c8d", c.second}}, c.rest);
        Run(sfen, 3);
        ASSERT_EQ(Calls.size(), 2u) << c.first << " " << c.second;
        EXPECT_EQ(Calls[0].alpha, WorstValue(sente ? 0 : 1));
        EXPECT_EQ(Calls[0].beta, BestValue(sente ? 0 : 1));
        EXPECT_EQ(Calls[1].depth, 3);
        EXPECT_EQ(Calls[1].alpha, c.lower) << c.first << " " << c.second;
        EXPECT_EQ(Calls[1].beta, c.upper) << c.first << " " << c.second;
    }
}

// Without the narrow-only flag the lower bound rises from depth 4, and a
// value below it fails low; with it (every caller) the lower bound stays.
TEST_F(SearchRootTest, LowerBoundRisesOnlyWithoutNarrowOnlyAndThenFailsLow) {
    TheScript = ValueScript({{"7g7f", 500}, {"2g2f", 400}}, -50);
    EXPECT_EQ(Run("startpos", 4, 300, 0), 500);
    ASSERT_EQ(Calls.size(), 3u);
    EXPECT_EQ(Calls[1].alpha, WorstValue(0));  // depth 3: not yet
    EXPECT_EQ(Calls[2].alpha, 500 - 800);
    EXPECT_EQ(Calls[2].beta, 600);

    Calls.clear();
    int depth = 0;
    TheScript = [&depth](RootEntry* list, int* line_length, PackedMove* line) {
        ++depth;
        const int v = depth < 3 ? 500 : -400;  // depth 4 falls below 500 - 800
        for (RootEntry* e = list; e; e = e->next) e->value = v - (e == list ? 0 : 100);
        return BestOf(list, line_length, line);
    };
    EXPECT_EQ(Run("startpos", 6, 300, 0), FailLowMark);
    EXPECT_EQ(Calls.size(), 3u);

    Calls.clear();
    depth = 0;
    EXPECT_EQ(Run("startpos", 6, 300, 1), -400);
    EXPECT_EQ(Calls.size(), 5u);
    for (const Call& c : Calls) EXPECT_EQ(c.alpha, WorstValue(0));
}

// ---------------------------------------------------------------------------
TEST_F(SearchRootTest, DeepeningRunsToTheMaximumDepthAndKeepsTheLastCompletedList) {
    TheScript = ValueScript({{"7g7f", 40}, {"2g2f", 30}, {"5g5f", -10}}, -20);
    EXPECT_EQ(Run("startpos", 5), 40);
    ASSERT_EQ(Calls.size(), 4u);
    for (int i = 0; i < 4; ++i) EXPECT_EQ(Calls[i].depth, i + 2);
    EXPECT_EQ(Calls[0].entries, 30);
    EXPECT_EQ(length_, 1);
    EXPECT_EQ(LineMove(0), "7g7f");
    // The snapshot is the sorted list of the last completed depth.
    ASSERT_EQ(RootSnapshotCount, 30);
    EXPECT_EQ(LastCompletedValue, 40);
    EXPECT_EQ(RootSnapshot[1].value, 30);
    EXPECT_EQ(RootSnapshot[29].value, -20);
    EXPECT_EQ(SearchNodeCount, 0);  // the stand-in counts nothing
}

// With every move worth the worst at depth 2, no line: the root side has
// lost.
TEST_F(SearchRootTest, AllMovesLostAtDepthTwoGiveTheWorstValue) {
    TheScript = [](RootEntry* list, int*, PackedMove*) {
        for (RootEntry* e = list; e; e = e->next) e->value = WorstValue(0);
        return WorstValue(0);
    };
    EXPECT_EQ(Run("startpos", 8), WorstValue(0));
    EXPECT_EQ(length_, 0);
    EXPECT_EQ(Calls.size(), 1u);
}

// The time decision between depths on the fake clock: a depth that ends
// after more than 0.66 of the limit is the last.
TEST_F(SearchRootTest, NoFurtherDepthAfterTwoThirdsOfTheLimit) {
    platform::ScopedFakeClock clock(5000);
    struct Case {
        int limit;
        std::uint32_t per_depth_ms;
        std::size_t depths;
    } cases[] = {
        {1000, 6610, 1},   // 661 > 660 after depth 2
        {1000, 6600, 2},   // 660 is not above: depth 3 runs, 1320 then stops
        {1000, 2000, 4},   // 200, 400, 600, 800
        {400, 100000, 6},  // below 5 s the depth decision never stops
    };
    for (const Case& c : cases) {
        Calls.clear();
        auto values = ValueScript({{"7g7f", 40}}, 0);
        TheScript = [&](RootEntry* list, int* line_length, PackedMove* line) {
            clock.Advance(c.per_depth_ms);
            return values(list, line_length, line);
        };
        EXPECT_EQ(Run("startpos", 7, c.limit), 40);
        EXPECT_EQ(Calls.size(), c.depths) << c.limit << " " << c.per_depth_ms;
        EXPECT_EQ(LineMove(0), "7g7f");
    }
}

// A stop inside a depth: the entries the depth did not reach are dropped and
// the search ends with what it has.
TEST_F(SearchRootTest, AStopInsideADepthEndsTheSearchWithTheBestSoFar) {
    struct Case {
        int searched;       // entries of depth 3 valued before the stop
        int value;          // expected result
        const char* first;  // expected line
    } cases[] = {
        {0, 40, "7g7f"},  // nothing valued: the last completed value and line
        {1, 35, "7g7f"},  // the first entry alone
        {5, 35, "7g7f"},
    };
    for (const Case& c : cases) {
        Calls.clear();
        TheScript = [&c](RootEntry* list, int* line_length, PackedMove* line) {
            if (IterationDepth == 2) return ValueScript({{"7g7f", 40}, {"2g2f", 30}}, 0)(list, line_length, line);
            int n = 0;
            for (RootEntry* e = list; e; e = e->next, ++n) e->value = n < c.searched ? 35 - n : NoValueMark;
            SearchStop = 1;
            if (c.searched == 0) return WorstValue(0);
            return BestOf(list, line_length, line);
        };
        EXPECT_EQ(Run("startpos", 8), c.value) << c.searched;
        EXPECT_EQ(Calls.size(), 2u);
        EXPECT_EQ(length_, 1);
        EXPECT_EQ(LineMove(0), c.first);
    }
}

// ---------------------------------------------------------------------------
// In check: the evasions after which the opponent mates are left out; when
// every evasion allows a mate, all of them are searched.
TEST_F(SearchRootTest, EvasionsThatAllowAMateAreLeftOutUnlessAllDo) {
    struct Case {
        const char* sfen;
        int entries;
        int all_lose;
    } cases[] = {
        // 6h5g takes the dragon and 5i6i runs; 6h5h and 5i4i allow mates.
        {"4k4/9/9/9/9/9/4+r4/3G5/4K4 b g 1", 2, 0},
        // Every evasion allows a mate.
        {"4k4/9/9/9/9/9/4+r4/9/4KS3 b Gg 1", 3, 1},
    };
    for (const Case& c : cases) {
        Calls.clear();
        Run(c.sfen, 2, 4000);
        ASSERT_EQ(Calls.size(), 1u) << c.sfen;
        EXPECT_EQ(Calls[0].entries, c.entries) << c.sfen;
        EXPECT_EQ(Calls[0].evasions_all_lose, c.all_lose) << c.sfen;
        EXPECT_EQ(Calls[0].pass_mate_threat, 0) << c.sfen;
        EXPECT_EQ(Calls[0].threats[0].pos, nullptr);
    }
}

// Not in check, a mate the opponent would have after a pass goes down as
// the root side's threat: the root position, a pass, ply 0.
TEST_F(SearchRootTest, AMateAfterAPassIsHandedDownAsTheRootSidesThreat) {
    struct Case {
        const char* sfen;
        int threat;
    } cases[] = {
        {"4k4/9/9/9/9/9/4p4/9/4K4 b g 1", 1},
        {"4k4/9/9/9/9/9/9/9/4K4 b g 1", 0},
    };
    for (const Case& c : cases) {
        Calls.clear();
        Run(c.sfen, 3);
        ASSERT_EQ(Calls.size(), 2u) << c.sfen;
        for (const Call& call : Calls) {
            EXPECT_EQ(call.pass_mate_threat, c.threat) << c.sfen;
            EXPECT_EQ(call.threats[1].pos, nullptr);
            if (!c.threat) {
                EXPECT_EQ(call.threats[0].pos, nullptr);
                continue;
            }
            ASSERT_NE(call.threats[0].pos, nullptr);
            EXPECT_EQ(KyokumenDifference(*call.threats[0].pos, FromSfen(c.sfen)), "");
            ASSERT_NE(call.threats[0].move, nullptr);
            EXPECT_EQ(call.threats[0].move->from_x, SashitePassX);
            EXPECT_EQ(call.threats[0].ply, 0);
        }
    }
}

// In check, when a depth finds every evasion lost after the last completed
// depth did too, the move saved from the last depth that had a value is
// played.
TEST_F(SearchRootTest, InCheckWithEverythingLostTheSavedMoveIsPlayed) {
    const char* sfen = "4k4/9/9/9/9/9/4+r4/3G5/4K4 b g 1";
    sfen_for_line_ = sfen;
    TheScript = [](RootEntry* list, int* line_length, PackedMove* line) {
        for (RootEntry* e = list; e; e = e->next) e->value = WorstValue(0);
        if (IterationDepth > 2) return WorstValue(0);
        *line_length = 1;
        line[0] = PackSashite(*list->move);
        return 100;  // the node's value, though its entries say lost
    };
    EXPECT_EQ(Run(sfen, 5, 4000), NoValueMark);
    EXPECT_EQ(Calls.size(), 2u);
    EXPECT_EQ(length_, 1);
    Kyokumen k = FromSfen(sfen);
    static Sashite buf[SashiteBufferSize];
    int n = 0;
    Sashite* first = GenSearchEscapeSashite(k, &n, buf);
    EXPECT_EQ(LineMove(0), SashiteToUsi(*first));
    // Not in check the worst value is returned.
    Calls.clear();
    sfen_for_line_ = "startpos";
    EXPECT_EQ(Run("startpos", 5), WorstValue(0));
    EXPECT_EQ(Calls.size(), 2u);
}

// With the game's last two moves, a root move that only takes back the root
// side's previous move (while the opponent's last could be taken back too)
// is left out; without the root side's previous move it stays.
TEST_F(SearchRootTest, BackAndForthMovesAreLeftOutOfTheRootList) {
    Kyokumen k = FromSfen("startpos");
    Sashite previous = srtest::Usi(k, "2h3h");
    DoSashite(&k, previous, 0);
    Sashite last = srtest::Usi(k, "5a4b");
    DoSashite(&k, last, 0);
    struct Case {
        bool with_previous;
        bool listed;
    } cases[] = {{true, false}, {false, true}};
    for (const Case& c : cases) {
        Calls.clear();
        last.prev = c.with_previous ? &previous : nullptr;
        TimeBudget budget = PrepareThinkBudget(300);
        int senkei = 0, error = 0, length = 0;
        PackedMove line[SearchLineSize] = {};
        const Kyokumen before = k;
        SearchRoot(&k, 2, &last, &length, line, &senkei, SenkeiAllBits, SenkeiAllBits, &budget, &error);
        EXPECT_EQ(KyokumenDifference(before, k), "");
        ASSERT_EQ(Calls.size(), 1u);
        const std::vector<std::string>& m = Calls[0].moves;
        EXPECT_EQ(std::find(m.begin(), m.end(), "3h2h") != m.end(), c.listed) << c.with_previous;
        EXPECT_NE(std::find(m.begin(), m.end(), "3h4h"), m.end());
        // The game's last move is the line's entry 0.
        EXPECT_EQ(SearchLine[0].to_x, 4);
        EXPECT_EQ(SearchLine[0].to_y, 2);
    }
}

}  // namespace
