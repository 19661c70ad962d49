/*
 * Implements a manual-reset event as a flag guarded by a mutex, with a condition variable to wake
 * waiters.
 */
#include "platform/sync.h"

#include <chrono>
#include <thread>

namespace platform {

void ManualResetEvent::Set() {
    {
        // Without the lock, a waiter could miss the wake-up between its check and its sleep.
        std::lock_guard<std::mutex> g(m_);
        set_ = true;
    }
    cv_.notify_all();
}

void ManualResetEvent::Reset() {
    std::lock_guard<std::mutex> g(m_);
    set_ = false;
}

bool ManualResetEvent::IsSet() {
    std::lock_guard<std::mutex> g(m_);
    return set_;
}

bool ManualResetEvent::Wait(int timeout_ms) {
    std::unique_lock<std::mutex> g(m_);
    if (timeout_ms < 0) {
        cv_.wait(g, [this] { return set_; });
        return true;
    }
    // A timeout of 0 just polls the flag.
    return cv_.wait_for(g, std::chrono::milliseconds(timeout_ms), [this] { return set_; });
}

void SleepMs(uint32_t ms) { std::this_thread::sleep_for(std::chrono::milliseconds(ms)); }

}  // namespace platform
