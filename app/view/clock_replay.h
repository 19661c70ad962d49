// A side's clock rebuilt from its settings and the seconds of its moves, as
// the game clock would have counted them: what a take-back gives back is
// exactly what the taken-back moves cost, in every clock mode (time used
// without a clock, main time, byoyomi and sixty-second periods).
#pragma once

#include <span>

#include "records/game_data.h"
#include "records/kifu_list.h"

// The clock at a game's start from the settings (main time, byoyomi,
// periods): mode 0 without a clock (main time -1), else mode 2 with the
// main time as counter, or mode 3 when there is no main time.
ClockState StartingClock(const ClockState& settings);

// One counted second of the clock (seconds used + 1 and the counter's step,
// entering the byoyomi and the periods); false when the side's time is up.
bool CountSecond(ClockState& clock);

// The clock of the settings after moves that took these seconds each, every
// move starting as a turn change starts it (a period ends, the byoyomi
// restarts).  Seconds used is 0 afterwards.
ClockState ReplayClock(const ClockState& settings, std::span<const int> move_seconds);

// The same for the moves side made in the record.
ClockState ReplayClock(const ClockState& settings, const KifuList& record, int side);
