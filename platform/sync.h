// Critical section, manual-reset event and sleep.  No Qt: the engine uses the
// lock it is handed.
#pragma once

#include <condition_variable>
#include <cstdint>
#include <mutex>

namespace platform {

// A recursive lock (a thread may enter it again).
class CriticalSection {
public:
    void Enter() { m_.lock(); }
    void Leave() { m_.unlock(); }
    bool TryEnter() { return m_.try_lock(); }
    // For std::lock_guard.
    void lock() { Enter(); }
    void unlock() { Leave(); }

private:
    std::recursive_mutex m_;
};

// Stays signalled until Reset; Wait returns at once while it is set.
class ManualResetEvent {
public:
    explicit ManualResetEvent(bool signalled = false) : set_(signalled) {}
    void Set();
    void Reset();
    bool IsSet();
    // Waits until signalled; false when timeout_ms passed first (negative
    // waits without limit).
    bool Wait(int timeout_ms = -1);

private:
    std::mutex m_;
    std::condition_variable cv_;
    bool set_;
};

void SleepMs(uint32_t ms);

}  // namespace platform
