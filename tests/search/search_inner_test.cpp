// The inner search node and the search's clock check: the time rules, the
// futility cut before a move is made, the capture estimate at its margin,
// mates and pawn-drop mates below the horizon, the last ply of the line
// tables, and the stop.
#include <gtest/gtest.h>

#include "engine/search/eval_incr.h"
#include "engine/search/leaf_eval.h"
#include "engine/search/stage_list.h"
#include "platform/clock.h"
#include "tests/search/search_node_test_util.h"

namespace {

// One inner node at ply `ply` over the listed moves of a position.
class InnerSetup {
public:
    void Prepare(const std::string& sfen, int ply, int depth, const std::vector<std::string>& moves,
                 int stage = StageInnerMove) {
        SetRandomSeed(nodetest::KeySeed);
        InitHashKeyTables();
        SearchResetAll();
        NTsumeResetAll();
        pos = srtest::FromSfen(sfen);
        InitChangedSquareLists();
        IterationDepth = depth;
        RootSide = pos.teban;
        SearchTimeLimit = nodetest::NoLimit;
        DepthDone = 1;
        for (Sashite& e : SearchLine) e = Sashite{};
        SearchLine[ply - 1].from_x = -1;  // no previous move on the line
        SearchLine[ply - 1].to_x = -1;
        SearchPly = ply;
        SearchKey key;
        MakeSearchKey(pos, &key);
        node = SearchNode{&pos, EvaluateFull(pos), key};
        count = 0;
        for (const std::string& usi : moves) this->moves[count++] = srtest::Usi(pos, usi.c_str());
        list = MakeRootListFromArray(entries, this->moves, count, stage);
    }
    int Run(int alpha, int beta) {
        ThreatRecord threats[2] = {};
        line_length = 0;
        escape_futile = 0;
        const int before = SearchNodeCount;
        const int v = SearchInner(node, list, 0, 0, alpha, beta, &line_length, line, -1, -1, threats, &escape_futile);
        nodes = SearchNodeCount - before;
        return v;
    }
    // The child's value of move i and the position after it.
    int ChildValue(int i, Kyokumen* after) const {
        *after = pos;
        DoSashite(after, moves[i], 0);
        return EvaluateAfterMove(moves[i], *after, node.value);
    }

    Kyokumen pos;
    SearchNode node;
    Sashite moves[8];
    RootEntry entries[8];
    RootEntry* list = nullptr;
    int count = 0;
    int line_length = 0;
    PackedMove line[SearchLineSize] = {};
    int escape_futile = 0;
    int nodes = 0;
};

class SearchInnerTest : public ::testing::Test {
protected:
    platform::ScopedFakeClock clock{5000};
    InnerSetup inner;
};

const char* const Middle = "ln1g1g1nl/1r1s1k3/p1pppp1pp/6p2/1p7/2P6/PPSPPPP1P/7R1/LN1GKGSNL b BSPb 1";

}  // namespace

// ---------------------------------------------------------------------------
// The clock.

TEST(SearchClock, ANegativeLimitStops) {
    SearchResetAll();
    DepthDone = 1;
    SearchTimeLimit = -1;
    EXPECT_EQ(SearchTimeIsUp(0), 1);
    SearchTimeLimit = -2147483647 - 1;
    EXPECT_EQ(SearchTimeIsUp(0), 1);
    EXPECT_EQ(SearchTimeIsUp(0xFFFFFFFFu), 1);
}

TEST(SearchClock, TheLimitIsReachedAtItsValue) {
    SearchResetAll();
    DepthDone = 1;
    SearchTimeLimit = 300;
    EXPECT_EQ(SearchTimeIsUp(299), 0);
    EXPECT_EQ(SearchTimeIsUp(300), 1);
    // An elapsed time beyond any int stays above the limit.
    EXPECT_EQ(SearchTimeIsUp(0x80000000u), 1);
}

TEST(SearchClock, TheFirstIterationRunsOnForEightSeconds) {
    SearchResetAll();
    SearchTimeLimit = 0;  // a stop
    DepthDone = 0;
    EXPECT_EQ(SearchTimeIsUp(800), 0);
    EXPECT_EQ(SearchTimeIsUp(801), 1);
    DepthDone = 1;
    EXPECT_EQ(SearchTimeIsUp(0), 1);
}

TEST(SearchClock, OneExtensionWhenTheRunningBestFallsBehind) {
    for (int side : {0, 1}) {
        SearchResetAll();
        DepthDone = 1;
        RootSide = side;
        SearchExtendCount = 1;
        SearchExtendTime = 60;
        SearchTimeLimit = 100;
        LastCompletedValue = 500 * sgn(side);
        RunningBest = LastCompletedValue - 200 * sgn(side);  // worse by 200: no extension
        EXPECT_EQ(SearchTimeIsUp(100), 1);
        RunningBest = LastCompletedValue - 201 * sgn(side);  // worse by 201
        EXPECT_EQ(SearchTimeIsUp(100), 0);
        EXPECT_EQ(TimeExtended, 1);
        EXPECT_EQ(SearchTimeLimit.load(), 160);
        EXPECT_EQ(SearchTimeIsUp(160), 1);  // once only
        // No extension without the budget's count, or while a value is missing.
        TimeExtended = 0;
        SearchExtendCount = 0;
        EXPECT_EQ(SearchTimeIsUp(160), 1);
        SearchExtendCount = 1;
        RunningBest = NoValueMark;
        EXPECT_EQ(SearchTimeIsUp(160), 1);
    }
}

TEST(SearchClock, TheClockIsReadAtEverySixteenthNodeOnly) {
    platform::ScopedFakeClock clock(0xFFFFFFF0u);
    SearchResetAll();
    DepthDone = 1;
    SearchStartTime = 0xFFFFFFF0u;
    SearchTimeLimit = 3;
    clock.Set(0x0000000Eu);  // 30 ms later, across the wrap
    SearchNodeCount = 17;
    CheckSearchClock();
    EXPECT_EQ(SearchStop, 0);
    SearchNodeCount = 32;
    CheckSearchClock();
    EXPECT_EQ(SearchStop, 1);
    clock.Set(0x0000000Du);  // 29 ms
    CheckSearchClock();
    EXPECT_EQ(SearchStop, 0);  // cleared, then not up
}

TEST_F(SearchInnerTest, AStopReturnsAtOnceWithThePositionUntouched) {
    inner.Prepare(Middle, 2, 1, {"9g9f", "2h2d"});
    SearchTimeLimit = 0;
    SearchNodeCount = 0;
    const Kyokumen before = inner.pos;
    EXPECT_EQ(inner.Run(WorstValue(0), BestValue(0)), NoValueMark);
    EXPECT_EQ(SearchStop, 1);
    EXPECT_EQ(inner.nodes, 1);
    nodetest::ExpectRestored(before, inner.pos);
}

// ---------------------------------------------------------------------------
// Futility before the move is made, exactly at the margin.

TEST_F(SearchInnerTest, AQuietMoveIsFutileOnePointBeyondTheMargin) {
    for (int beyond : {1, 0}) {
        inner.Prepare(Middle, 2, 1, {"9g9f"});
        SearchNodeCount = 1;  // no clock reading
        const int v = EvaluateBeforeMove(inner.pos, inner.moves[0], inner.node.value);
        const int alpha = v + FutilityMargin[0] + beyond;
        SearchLine[2].to_x = 99;  // untouched unless the move is made
        const Kyokumen before = inner.pos;
        const int r = inner.Run(alpha, BestValue(0));
        if (beyond) {
            EXPECT_EQ(r, v);
            EXPECT_EQ(SearchLine[2].to_x, 99) << "a futile move is not made";
        } else {
            EXPECT_EQ(SearchLine[2].to_x, 9) << "the move at the margin is made";
        }
        nodetest::ExpectRestored(before, inner.pos);
    }
}

TEST_F(SearchInnerTest, TheFirstFutileEscapeEndsTheListAndSaysSo) {
    inner.Prepare(Middle, 2, 1, {"9g9f", "1g1f"}, StageEscape);
    SearchNodeCount = 1;
    const int v = EvaluateBeforeMove(inner.pos, inner.moves[0], inner.node.value);
    SearchLine[2].to_x = 99;
    EXPECT_EQ(inner.Run(v + FutilityMargin[0] + 1 + 10000, BestValue(0)), v);
    EXPECT_EQ(inner.escape_futile, 1);
    EXPECT_EQ(SearchLine[2].to_x, 99);
    // Not an escape list: the next move is looked at.
    inner.Prepare(Middle, 2, 1, {"9g9f", "1g1f"}, StageInnerMove);
    SearchNodeCount = 1;
    inner.Run(v + FutilityMargin[0] + 1 + 10000, BestValue(0));
    EXPECT_EQ(inner.escape_futile, 0);
}

// ---------------------------------------------------------------------------
// The capture estimate, exactly at the margin over beta.

TEST_F(SearchInnerTest, TheCaptureEstimateCutsOnePointBeyondTheMargin) {
    // Ply 2 with depth 0: the estimate (two plies past the horizon).
    inner.Prepare(Middle, 2, 0, {"2h2d"});
    Kyokumen after;
    const int v = inner.ChildValue(0, &after);
    int g = MaxCaptureGainBoard(after);
    if (g < 0) g = 0;
    const int w = v - g;  // gote's capture counts against sente
    const int leaf = EvaluateLeaf(after);
    ASSERT_NE(leaf, 0) << "the fixture needs a non-zero leaf correction";
    for (int beyond : {1, 0}) {
        inner.Prepare(Middle, 2, 0, {"2h2d"});
        SearchNodeCount = 1;
        const int beta = w - FutilityMargin[0] - beyond;
        const Kyokumen before = inner.pos;
        const int r = inner.Run(WorstValue(0), beta);
        EXPECT_EQ(r, beyond ? w : w + leaf) << beyond;
        EXPECT_EQ(inner.line_length, 2);
        nodetest::ExpectRestored(before, inner.pos);
    }
}

TEST_F(SearchInnerTest, WithTheLastEvaluationStageTheEstimateStartsOnePlyEarlier) {
    EXPECT_EQ(InnerLeafPlies[0], 2);
    EXPECT_EQ(InnerLeafPlies[1], 2);
    EXPECT_EQ(InnerLeafPlies[2], 1);
    // Ply 2, depth 1: stage 2 estimates at once (one node), stage 0 searches on.
    for (int stage : {2, 0}) {
        inner.Prepare(Middle, 2, 1, {"2h2d"});
        EvalStage = stage;
        SearchNodeCount = 1;
        inner.Run(WorstValue(0), BestValue(0));
        if (stage == 2) {
            EXPECT_EQ(inner.nodes, 1);
        } else {
            EXPECT_GT(inner.nodes, 1);
        }
    }
}

// ---------------------------------------------------------------------------
// Mates below the horizon.

TEST_F(SearchInnerTest, AMatingCheckReturnsTheBestValue) {
    inner.Prepare("4k4/9/4P4/9/9/9/9/9/4K4 b G 1", 2, 1, {"G*4b", "G*5b"});
    SearchNodeCount = 1;
    EXPECT_EQ(inner.Run(WorstValue(0), BestValue(0)), BestValue(0));
    EXPECT_EQ(inner.line_length, 2);
    EXPECT_EQ(inner.entries[1].value, BestValue(0));
}

TEST_F(SearchInnerTest, APawnDropMateIsWorthNothing) {
    // The king cannot take the pawn (the gold guards it) nor flee (the silver
    // covers 2a): mate, but by a pawn drop.
    inner.Prepare("8k/6S2/7G1/9/9/9/9/9/K8 b P 1", 2, 1, {"P*1b"});
    SearchNodeCount = 1;
    EXPECT_EQ(inner.Run(WorstValue(0), BestValue(0)), WorstValue(0));
    EXPECT_EQ(inner.entries[0].value, WorstValue(0));
}

// ---------------------------------------------------------------------------
// The last ply of the line tables.

TEST_F(SearchInnerTest, AMoveAtTheLastPlyIsALeafEvenWhenItChecks) {
    // A check with an evasion, at the last ply and far above the horizon:
    // the chain of checks stops here, nothing is written past the tables.
    const int last = SearchLineSize - 1;
    inner.Prepare("4k4/9/9/9/9/9/9/9/4K4 b G 1", last, 40, {"G*5b", "G*1e"});
    SearchNodeCount = 1;
    const Kyokumen before = inner.pos;
    const int r = inner.Run(WorstValue(0), BestValue(0));
    EXPECT_NE(r, NoValueMark);
    EXPECT_EQ(inner.nodes, 1) << "no node below the last ply";
    EXPECT_LE(inner.line_length, SearchLineSize);
    nodetest::ExpectRestored(before, inner.pos);
    // One ply earlier the check is searched below.
    inner.Prepare("4k4/9/9/9/9/9/9/9/4K4 b G 1", last - 1, 40, {"G*5b"});
    SearchNodeCount = 1;
    inner.Run(WorstValue(0), BestValue(0));
    EXPECT_GT(inner.nodes, 1);
}

// ---------------------------------------------------------------------------
// Standing pat below a move, exactly at the margin.

TEST(SearchInnerStandPat, TheMarginDecidesWithoutTheLeafCorrection) {
    SearchResetAll();
    const Kyokumen k = srtest::FromSfen(Middle);
    for (int stage : {0, 2}) {
        EvalStage = stage;
        const int leaf_value = EvaluateLeaf(k);
        ASSERT_NE(leaf_value, 0) << "the fixture needs a non-zero leaf correction";
        const int margin = FutilityMargin[stage];
        for (int side : {0, 1}) {
            const int sg = sgn(side);
            struct Case {
                int r_offset;  // r - v in S's direction
                int want;      // 0: r, 1: v, 2: the decision after the leaf correction
            };
            const Case cases[] = {
                {-margin - 1, 0},  // O's search is better for O beyond the margin: r
                {margin + 1, 1},   // standing pat is better for O beyond the margin: v
                {-margin, 2},      // at the margins the leaf correction decides
                {margin, 2},      {0, 2},
            };
            for (const Case& c : cases) {
                int v = 1000;
                int leaf = 0;
                const int r = v + c.r_offset * sg;
                const int got = InnerStandPat(k, side, r, &v, &leaf);
                if (c.want == 0) {
                    EXPECT_EQ(got, r);
                    EXPECT_EQ(leaf, 0);
                } else if (c.want == 1) {
                    EXPECT_EQ(got, 1000);
                    EXPECT_EQ(leaf, 0);
                } else {
                    EXPECT_EQ(leaf, 1);
                    EXPECT_EQ(v, 1000 + leaf_value);
                    EXPECT_EQ(got, IsBetterFor(side, v, r) ? r : v);
                }
            }
            // With the correction already added only the better value for O counts.
            int v = 1000, leaf = 1;
            EXPECT_EQ(InnerStandPat(k, side, 1000 + 5000 * sg, &v, &leaf), 1000);
            EXPECT_EQ(InnerStandPat(k, side, 1000 - 5000 * sg, &v, &leaf), 1000 - 5000 * sg);
            EXPECT_EQ(v, 1000);
        }
    }
}
