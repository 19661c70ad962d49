// Windows that receive posted messages (WM_USER + n with two parameters) and
// timers by id, in place of window messages.  Posting is safe from any
// thread; messages are delivered in order on the thread that owns the window
// (the user-interface thread).
#pragma once

#include <QObject>
#include <cstdint>
#include <map>

namespace platform {

inline constexpr uint32_t WM_USER = 0x400;

class Window : public QObject {
public:
    explicit Window(QObject* parent = nullptr) : QObject(parent) {}
    ~Window() override;

    // Queues a message for this window; false when it cannot be queued.
    bool PostMessage(uint32_t message, uintptr_t wparam = 0, intptr_t lparam = 0);
    // Delivers a message at once (as SendMessage does); returns the handler's result.
    intptr_t SendMessage(uint32_t message, uintptr_t wparam = 0, intptr_t lparam = 0);

    // Starts (or restarts) timer id with the period; OnTimer(id) each period.
    bool SetTimer(uintptr_t id, uint32_t period_ms);
    bool KillTimer(uintptr_t id);
    bool HasTimer(uintptr_t id) const { return timers_.count(id) != 0; }

protected:
    // A posted or sent message; the default ignores it and returns 0.
    virtual intptr_t OnMessage(uint32_t message, uintptr_t wparam, intptr_t lparam);
    virtual void OnTimer(uintptr_t id);

    bool event(QEvent* e) override;
    void timerEvent(QTimerEvent* e) override;

private:
    std::map<uintptr_t, int> timers_;  // our id -> Qt timer id
};

// Runs posted events until pred() holds or timeout_ms passes; true when it held.
template <class Pred>
bool PumpUntil(Pred pred, int timeout_ms);
bool PumpEvents(int max_ms = 0);

}  // namespace platform

#include <QCoreApplication>
#include <QElapsedTimer>

template <class Pred>
bool platform::PumpUntil(Pred pred, int timeout_ms) {
    QElapsedTimer t;
    t.start();
    while (!pred()) {
        if (t.elapsed() > timeout_ms) return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        QCoreApplication::sendPostedEvents();
    }
    return true;
}
