/*
 * Serves milliseconds from whichever clock the atomic pointer names, else from the steady clock
 * cut to its low 32 bits, hence the wrap.
 */
#include "platform/clock.h"

#include <chrono>

namespace platform {
namespace {

std::atomic<Clock*> g_clock{nullptr};

uint32_t SteadyMs() {
    using namespace std::chrono;
    return static_cast<uint32_t>(duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count());
}

}  // namespace

uint32_t TickCount() {
    Clock* c = g_clock.load();
    return c ? c->NowMs() : SteadyMs();
}

Clock* SetClock(Clock* clock) { return g_clock.exchange(clock); }

}  // namespace platform
