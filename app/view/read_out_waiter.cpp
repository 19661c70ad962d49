#include "app/view/read_out_waiter.h"

namespace {

// A waiter needs no deep stack (but room for an instrumented build's frames).
constexpr size_t WaiterStackBytes = 1024 * 1024;

}  // namespace

ReadOutWaiter::~ReadOutWaiter() { Stop(); }

void ReadOutWaiter::Stop() {
    if (!thread_) return;
    stop_->Set();
    thread_->Join();
    thread_.reset();
    stop_.reset();
}

bool ReadOutWaiter::Start(std::function<bool()> busy, std::function<void()> done) {
    Stop();
    auto stop = std::make_shared<platform::ManualResetEvent>();
    auto thread = std::make_unique<platform::WorkerThread>();
    const bool started = thread->Start(
        [stop, busy = std::move(busy), done = std::move(done)] {
            while (busy())
                if (stop->Wait(PollMs)) return;
            if (!stop->IsSet()) done();
        },
        WaiterStackBytes);
    if (!started) return false;
    thread_ = std::move(thread);
    stop_ = std::move(stop);
    return true;
}
