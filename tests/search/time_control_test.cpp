// The thinking time of one move from the request's clocks (every example
// and every band boundary), the budget and the limits handed to the search,
// and the think-ahead hit on the fake clock.
#include <gtest/gtest.h>

#include "engine/search/evaluate.h"
#include "engine/search/search.h"
#include "engine/search/search_shared.h"
#include "engine/search/time_control.h"
#include "platform/clock.h"

namespace {

struct TimeCase {
    int mochi, byou, tesuu, srate, expected;
};

TEST(TimeControl, ThinkingTimeOfTheExamples) {
    const TimeCase cases[] = {
        {0, 3000, 1, 0, 3000},      // a level's fixed think time
        {0, 0, 80, 7, 0},           //
        {150000, 0, 30, 0, 1860},   //
        {150000, 0, 30, 5, 2560},   //
        {3000, 0, 120, 9, 260},     // c 260 below 3000
        {100, 0, 120, 9, 60},       // c 160 not below 100: mochi - 40
        {90, 0, 120, 9, 90},        // mochi below 100: mochi + byou
        {500, 1000, 40, 0, 1000},   // byou larger than c 160
        {150, 3000, 120, 0, 3150},  // c not below mochi, byou > 0: mochi + byou
        {-30, 0, 40, 0, -30},       // a spent clock: what is left, negative
    };
    for (const TimeCase& c : cases)
        EXPECT_EQ(MaxTimePly(c.mochi, c.byou, c.tesuu, c.srate), c.expected)
            << c.mochi << " " << c.byou << " " << c.tesuu << " " << c.srate;
}

// Each band: a main time at a threshold gives the next value, one above it
// gives the threshold's value (byou 0; mochi is far above every value).
TEST(TimeControl, BandBoundaries) {
    struct Band {
        int tesuu, srate;
        std::vector<std::pair<int, int>> steps;  // threshold, value above it
        int last;
    };
    const Band bands[] = {
        {50, 0, {{120000, 1860}, {60000, 1160}, {30000, 660}, {20000, 360}, {10000, 260}}, 160},
        {1, 0, {{120000, 1860}, {60000, 1160}, {30000, 660}, {20000, 360}, {10000, 260}}, 160},
        {50, 1, {{120000, 2560}, {60000, 2160}, {30000, 1560}, {20000, 1060}, {10000, 560}}, 160},
        {51, 0, {{120000, 4060}, {60000, 2760}, {30000, 2160}, {20000, 1660}, {10000, 860}, {5000, 360}}, 160},
        {100, 45, {{120000, 4060}, {60000, 2760}, {30000, 2160}, {20000, 1660}, {10000, 860}, {5000, 360}}, 160},
        {101, 0, {{60000, 6060}, {30000, 4060}, {20000, 2560}, {10000, 1060}, {4000, 560}, {2000, 260}}, 160},
        {300, 9, {{60000, 6060}, {30000, 4060}, {20000, 2560}, {10000, 1060}, {4000, 560}, {2000, 260}}, 160},
    };
    for (const Band& b : bands) {
        for (size_t i = 0; i < b.steps.size(); ++i) {
            const int threshold = b.steps[i].first;
            const int below = i + 1 < b.steps.size() ? b.steps[i + 1].second : b.last;
            EXPECT_EQ(MaxTimePly(threshold + 1, 0, b.tesuu, b.srate), b.steps[i].second)
                << "move " << b.tesuu << " srate " << b.srate << " above " << threshold;
            EXPECT_EQ(MaxTimePly(threshold, 0, b.tesuu, b.srate), below)
                << "move " << b.tesuu << " srate " << b.srate << " at " << threshold;
        }
        // The last value with a main time above it: 160 below 1000.
        EXPECT_EQ(MaxTimePly(1000, 0, b.tesuu, b.srate), b.last);
    }
}

TEST(TimeControl, TheBudgetReadsTheEngineClocks) {
    EngineClock.mochi = 150000;
    EngineClock.byou = 0;
    EngineClock.tesuu = 30;
    EngineClock.srate = 5;
    TimeBudget b{-1, -1, -1, 7};
    EXPECT_EQ(InitTimeBudget(&b), 2560);
    EXPECT_EQ(b.limit, 2560);
    EXPECT_EQ(b.extend_count, 0);
    EXPECT_EQ(b.extend_time, 60);
    EXPECT_EQ(b.narrow_only, 7);  // the caller's
    UnlimitedTime = true;
    EXPECT_EQ(GetMaxTimePly(), TimeLimitNone);
    UnlimitedTime = false;
    SetTimeLimit(1234);
    EXPECT_EQ(SearchTimeLimit.load(), 1234);
    SearchResetAll();
}

TEST(TimeControl, WhatIsLeftOfASpentBudgetStops) {
    const struct {
        int limit;
        long long elapsed;
        int left;
    } cases[] = {{1000, 0, 1000}, {1000, 999, 1}, {1000, 1000, 0},  {1000, 5000, 0},
                 {-30, 0, 0},     {0, 0, 0},      {1000, -50, 1050}};
    for (const auto& c : cases) EXPECT_EQ(RemainingLimit(c.limit, c.elapsed), c.left) << c.limit << " " << c.elapsed;
}

// The think-ahead hit 20 s after the think ahead's main search started: the
// new thinking time counted from now (10 s -> 3000); a clock that is already
// spent (main time below zero, no byoyomi) stops the search, the time the
// think ahead ran must not become thinking time.
TEST(TimeControl, ThinkAheadHit) {
    const struct {
        int mochi, byou, tesuu, limit;
    } cases[] = {
        {0, 1000, 41, 3000},
        {3000, 0, 120, 2260},  // move 120, 3000 left: 260
        {-30, 0, 120, 0},
        {0, 0, 120, 0},
    };
    for (const auto& c : cases) {
        platform::ScopedFakeClock clock(5000000);
        MainSearchStartTime = clock.NowMs();
        SetTimeLimit(TimeLimitNone);
        clock.Advance(20000);
        EngineRequest r{};
        EngineClock.srate = 3;
        EXPECT_EQ(ContinuePondering(&r, c.mochi, c.byou, 2, c.tesuu), 1);
        EXPECT_EQ(SearchTimeLimit.load(), c.limit) << c.mochi << " " << c.byou;
        EXPECT_EQ(EngineClock.mochi.load(), c.mochi);
        EXPECT_EQ(EngineClock.byou.load(), c.byou);
        EXPECT_EQ(EngineClock.periods.load(), 2);
        EXPECT_EQ(EngineClock.tesuu.load(), c.tesuu);
    }
    SearchResetAll();
}

TEST(TimeControl, TheBenchmarkPosition) {
    const Kyokumen k = BenchmarkPosition();
    EXPECT_EQ(k.teban, 0);
    EXPECT_EQ(k.mochigoma[0][KomaKIN], 1);
    EXPECT_EQ(k.mochigoma[0][KomaFU], 3);
    EXPECT_EQ(k.mochigoma[1][KomaFU], 1);
    EXPECT_EQ(k.CodeAt(8, 1), KomaOU | KomaGOTE);
    EXPECT_EQ(k.CodeAt(5, 6), KomaKEI | KomaGOTE);
    EXPECT_EQ(k.CodeAt(8, 8), KomaOU | KomaSENTE);
    EXPECT_EQ(k.CodeAt(4, 8), KomaHISHA | KomaSENTE);
    EXPECT_EQ(k.CodeAt(6, 9), KomaKIN | KomaSENTE);
    int on_board = 0;
    for (int i = 0; i < KomaCount; ++i) on_board += k.koma[i].x >= 1 && k.koma[i].x <= 9;
    EXPECT_EQ(on_board, 35);
}

}  // namespace
