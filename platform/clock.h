// The millisecond clock: 32 bits, wrapping, from an arbitrary start.  Tests
// install a FakeClock and move it by hand.  No Qt here: the engine uses it.
#pragma once

#include <atomic>
#include <cstdint>

namespace platform {

class Clock {
public:
    virtual ~Clock() = default;
    virtual uint32_t NowMs() = 0;
};

// Milliseconds of the clock in use (the steady clock unless a fake is set).
uint32_t TickCount();
// Installs a clock (null restores the steady clock); returns the old one.
Clock* SetClock(Clock* clock);

class FakeClock : public Clock {
public:
    explicit FakeClock(uint32_t start = 0) : now_(start) {}
    uint32_t NowMs() override { return now_.load(); }
    void Set(uint32_t ms) { now_.store(ms); }
    void Advance(uint32_t ms) { now_.fetch_add(ms); }  // wraps like the real one

private:
    std::atomic<uint32_t> now_;
};

// Installs a fake for the lifetime of the object.
class ScopedFakeClock : public FakeClock {
public:
    explicit ScopedFakeClock(uint32_t start = 0) : FakeClock(start), previous_(SetClock(this)) {}
    ~ScopedFakeClock() override { SetClock(previous_); }
    ScopedFakeClock(const ScopedFakeClock&) = delete;
    ScopedFakeClock& operator=(const ScopedFakeClock&) = delete;

private:
    Clock* previous_;
};

}  // namespace platform
