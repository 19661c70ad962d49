// The worker of one turn change that waits for a move's read-out: every
// 100 ms it looks whether the voices are still busy, and once they are
// quiet it calls done (on its own thread; done only posts a message).
// Destroying the waiter stops and joins a thread that still waits.
#pragma once

#include <functional>
#include <memory>

#include "platform/sync.h"
#include "platform/thread.h"

class ReadOutWaiter {
public:
    static constexpr int PollMs = 100;

    ReadOutWaiter() = default;
    ~ReadOutWaiter();
    ReadOutWaiter(const ReadOutWaiter&) = delete;
    ReadOutWaiter& operator=(const ReadOutWaiter&) = delete;

    // Starts waiting (a wait still running is stopped first, without done);
    // false when the thread cannot be started.
    bool Start(std::function<bool()> busy, std::function<void()> done);
    // Stops a wait without calling done.
    void Stop();

private:
    std::unique_ptr<platform::WorkerThread> thread_;
    std::shared_ptr<platform::ManualResetEvent> stop_;
};
