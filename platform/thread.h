// A worker thread with a chosen stack size (the engine searches deep).
#pragma once

#include <cstddef>
#include <functional>
#include <memory>

namespace platform {

class WorkerThread {
public:
    WorkerThread() = default;
    ~WorkerThread();  // joins a thread still running
    WorkerThread(const WorkerThread&) = delete;
    WorkerThread& operator=(const WorkerThread&) = delete;

    // Starts body on a new thread with at least stack_bytes of stack; false
    // when the thread cannot be created (or one was already started).
    bool Start(std::function<void()> body, size_t stack_bytes);
    // Waits for the thread to end.
    void Join();
    bool Started() const { return started_; }
    bool Finished() const;

    struct State;  // shared with the new thread

private:
    std::shared_ptr<State> state_;
    bool started_ = false;
    bool joined_ = false;
    unsigned long handle_ = 0;
};

}  // namespace platform
