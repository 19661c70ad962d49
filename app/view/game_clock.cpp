#include "app/view/game_clock.h"

#include "app/sound/voice_player.h"

namespace {

// The second about to be counted would be the computer's last one.
bool IsComputersLastSecond(const ClockState& c) {
    if (c.periods_left > 0) return false;
    switch (c.mode) {
    case 2: return c.byoyomi <= 0 && c.counter <= 1;
    case 3: return c.counter + 1 >= c.byoyomi;
    case 4: return c.counter + 1 >= PeriodSeconds;
    default: return false;
    }
}

}  // namespace

ClockSecond CountClockSecond(ClockState& c, bool computer, CVoicePlayer* voices, int side) {
    if (computer && IsComputersLastSecond(c)) return ClockSecond::Unchanged;
    ++c.used;
    c.counter += c.mode == 2 ? -1 : 1;

    if (c.mode == 2) {
        if (c.counter > 0) {
            if (voices && c.byoyomi <= 0 && c.periods_left <= 0) voices->SaySeconds(c.counter);
            return ClockSecond::Counted;
        }
        if (voices) voices->SayTime(c.byoyomi, c.periods_left);
        c.counter = 0;
        if (c.byoyomi <= 0 && c.periods_left <= 0) return ClockSecond::TimeUp;
        c.mode = 3;  // the byoyomi starts in this second
    }
    if (c.mode == 3) {
        if (c.counter < c.byoyomi) {
            if (voices) voices->SayByoyomi(c.counter, c.byoyomi, c.periods_left);
            return ClockSecond::Counted;
        }
        if (c.periods_left <= 0) return ClockSecond::TimeUp;
        c.counter = PeriodSeconds;  // opens the first period below
        c.mode = 4;
    }
    if (c.mode == 4) {
        if (c.counter < PeriodSeconds) {
            if (voices) voices->SayByoyomi(c.counter, PeriodSeconds, c.periods_left);
            return ClockSecond::Counted;
        }
        if (c.periods_left <= 0) return ClockSecond::TimeUp;
        --c.periods_left;
        c.counter = 0;
        if (voices) voices->SayRemaining(c.periods_left, c.periods, side);
    }
    return ClockSecond::Counted;
}
