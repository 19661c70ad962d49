// One second of a side's game clock: main time counted down, then the
// byoyomi counted up, then sixty-second periods, with the voices that
// announce each phase and count the last seconds.  The view's clock timer
// (view_timer.cpp) calls it once per elapsed second for the side to move.
#pragma once

#include "records/game_data.h"

class CVoicePlayer;

// Seconds of one period.
inline constexpr int PeriodSeconds = 60;

enum class ClockSecond : int {
    Unchanged,  // the computer's last second: not counted while it thinks
    Counted,    // the clock moved on; draw it
    TimeUp,     // the side has lost on time (the clock was moved on first)
};

// Counts one second of clock.  computer: the side is the computer, whose last
// second of byoyomi, of its last period or of sudden death is not counted
// (its answer, padded to the computer thread's minimum think, comes first).
// voices: the player to announce with, null when voices do not count.  side:
// 0 sente, 1 gote (the side word of the period announcement).
ClockSecond CountClockSecond(ClockState& clock, bool computer, CVoicePlayer* voices, int side);
