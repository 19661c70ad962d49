// The time values of the computer's think requests, in 1/100 s: from the
// side's clock in a game with clocks, from the level in a game without, and
// from the hint level for a hint.
#pragma once

#include "records/game_data.h"

// The computer's think time without a clock, by level 0..6.
inline constexpr int LevelThinkTimeTable[7] = {20, 100, 500, 1000, 2000, 3000, 6000};

struct ThinkTimes {
    int main_time = 0;  // mochi
    int byoyomi = 0;    // byou
    int periods = 0;
};

// The request's times for a side whose clock is as given (after the turn
// change has reset it) and whose level is level.  Clock modes 2 to 4: the
// counter as main time, the byoyomi less 0.8 s, the period count; any other
// mode (0, no clock): only a byoyomi of the level's think time, a level
// outside 0..6 counting as 6.
ThinkTimes ThinkRequestTimes(const ClockState& clock, int level);

// The hint's think time for hint level 0 ("短慮"), 1 ("普通") or any other
// ("熟慮").
int HintThinkTime(int hint_level);
