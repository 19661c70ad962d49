#include "app/view/clock_replay.h"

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

bool CountSecond(ClockState& c) {
    ++c.used;
    switch (c.mode) {
    case 2:
        if (--c.counter > 0) return true;
        c.counter = 0;
        if (c.byoyomi <= 0 && c.periods_left <= 0) return false;
        c.mode = 3;
        if (c.counter < c.byoyomi) return true;
        break;  // no byoyomi: the first period opens in this second
    case 3:
        if (++c.counter < c.byoyomi) return true;
        break;
    case 4:
        if (++c.counter < 60) return true;
        if (c.periods_left <= 0) return false;
        --c.periods_left;
        c.counter = 0;
        return true;
    default: ++c.counter; return true;
    }
    // The byoyomi has run out within this move: a period opens.
    if (c.periods_left <= 0) return false;
    c.mode = 4;
    --c.periods_left;
    c.counter = 0;
    return true;
}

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
