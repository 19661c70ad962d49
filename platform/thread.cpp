/*
 * Runs one function on one pthread per object, with a chosen stack size. Start hands the thread
 * its own shared_ptr to State, through which body goes in and the finished flag comes out. Join
 * waits for the thread once, and the destructor calls it.
 */
#include "platform/thread.h"

#include <atomic>
#include <pthread.h>

namespace platform {

struct WorkerThread::State {
    std::function<void()> body;
    std::atomic<bool> finished{false};
};

namespace {

void* Trampoline(void* arg) {
    auto* holder = static_cast<std::shared_ptr<WorkerThread::State>*>(arg);
    std::shared_ptr<WorkerThread::State> state = *holder;
    delete holder;
    state->body();
    // Set after body returns but before the thread ends, so Join is still needed.
    state->finished.store(true);
    return nullptr;
}

}  // namespace

WorkerThread::~WorkerThread() { Join(); }

bool WorkerThread::Start(std::function<void()> body, size_t stack_bytes) {
    if (started_) return false;
    state_ = std::make_shared<State>();
    state_->body = std::move(body);
    pthread_attr_t attr;
    if (pthread_attr_init(&attr) != 0) return false;
    // pthread_attr_setstacksize rejects sizes below PTHREAD_STACK_MIN.
    if (stack_bytes < static_cast<size_t>(PTHREAD_STACK_MIN)) stack_bytes = static_cast<size_t>(PTHREAD_STACK_MIN);
    pthread_attr_setstacksize(&attr, stack_bytes);
    auto* holder = new std::shared_ptr<State>(state_);
    pthread_t t;
    const int rc = pthread_create(&t, &attr, Trampoline, holder);
    pthread_attr_destroy(&attr);
    if (rc != 0) {
        // Trampoline never ran, so the holder is freed here instead of there.
        delete holder;
        state_.reset();
        return false;
    }
    handle_ = static_cast<unsigned long>(t);
    started_ = true;
    return true;
}

void WorkerThread::Join() {
    // Joining the same pthread twice is undefined.
    if (!started_ || joined_) return;
    pthread_join(static_cast<pthread_t>(handle_), nullptr);
    joined_ = true;
}

bool WorkerThread::Finished() const { return state_ && state_->finished.load(); }

}  // namespace platform
