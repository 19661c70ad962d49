#include "app/view/think_times.h"

#include <algorithm>

ThinkTimes ThinkRequestTimes(const ClockState& clock, int level) {
    ThinkTimes t;
    if (clock.mode >= 2 && clock.mode <= 4) {
        t.main_time = clock.counter * 100;
        t.byoyomi = std::max(0, clock.byoyomi * 100 - 80);
        t.periods = std::max(0, clock.periods);
    } else {
        t.byoyomi = LevelThinkTimeTable[level >= 0 && level <= 6 ? level : 6];
    }
    return t;
}

int HintThinkTime(int hint_level) {
    switch (hint_level) {
    case 0: return 500;
    case 1: return 1500;
    default: return 3000;
    }
}
