#include "app/view/clock_replay.h"

#include "app/view/game_clock.h"

#include <vector>

ClockState StartingClock(const ClockState& settings) {
    ClockState c = settings;
    c.used = 0;
    c.periods_left = settings.periods;
    if (settings.main_time < 0) {
        c.mode = 0;
        c.counter = 0;
    } else {
        c.mode = settings.main_time > 0 ? 2 : 3;
        c.counter = settings.main_time;
    }
    return c;
}

bool CountSecond(ClockState& c) { return CountClockSecond(c, false, nullptr, 0) != ClockSecond::TimeUp; }

ClockState ReplayClock(const ClockState& settings, std::span<const int> move_seconds) {
    ClockState c = StartingClock(settings);
    for (int seconds : move_seconds) {
        if (c.mode == 4) c.mode = 3;
        if (c.mode == 3) c.counter = 0;
        for (int k = 0; k < seconds; ++k) CountSecond(c);
    }
    c.used = 0;
    return c;
}

ClockState ReplayClock(const ClockState& settings, const KifuList& record, int side) {
    std::vector<int> seconds;
    for (const KifuNode* n = record.head()->next; n; n = n->next)
        if (n->move.type == NodeMove && OwnerOf(n->move.piece) == side) seconds.push_back(n->seconds);
    return ReplayClock(settings, seconds);
}
