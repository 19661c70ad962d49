// Windows that receive posted messages (WM_USER + n with two parameters) and
// timers by id, in place of window messages.
//
// A window is named by a WindowHandle, a number that is never used again
// once its window has closed.  Posting to a handle is safe from any thread:
// the post reaches the window while it lives and fails (false) once it has
// closed, so a worker's late answer to a closed view or dialog is dropped,
// never delivered to freed memory.  Messages are delivered in order on the
// thread that made the window (the user-interface thread).
//
// Window is a base of its own, not a QObject: a widget or dialog derives from
// its Qt class and from Window, and receives its messages and timers through
// OnMessage and OnTimer.
#pragma once

#include <cstdint>
#include <map>
#include <memory>

namespace platform {

inline constexpr uint32_t WM_USER = 0x400;

using WindowHandle = uint64_t;
inline constexpr WindowHandle NoWindow = 0;

// Queues a message for the window behind handle; false when that window has
// closed, the handle is NoWindow or there is no application to deliver it.
bool PostMessage(WindowHandle window, uint32_t message, uintptr_t wparam = 0, intptr_t lparam = 0);
// True while the window behind handle lives.
bool IsWindow(WindowHandle window);

class WindowPort;

class Window {
public:
    Window();
    virtual ~Window();
    Window(const Window&) = delete;
    Window& operator=(const Window&) = delete;

    WindowHandle Handle() const { return handle_; }

    // Queues a message for this window; false when it cannot be queued.
    bool PostMessage(uint32_t message, uintptr_t wparam = 0, intptr_t lparam = 0) {
        return platform::PostMessage(handle_, message, wparam, lparam);
    }
    // Delivers a message at once (as SendMessage does); returns the handler's result.
    intptr_t SendMessage(uint32_t message, uintptr_t wparam = 0, intptr_t lparam = 0) {
        return OnMessage(message, wparam, lparam);
    }

    // Starts (or restarts) timer id with the period; OnTimer(id) each period.
    bool SetTimer(uintptr_t id, uint32_t period_ms);
    bool KillTimer(uintptr_t id);
    bool HasTimer(uintptr_t id) const { return timers_.count(id) != 0; }

protected:
    // A posted or sent message; the default ignores it and returns 0.
    virtual intptr_t OnMessage(uint32_t message, uintptr_t wparam, intptr_t lparam);
    virtual void OnTimer(uintptr_t id);

private:
    friend class WindowPort;
    void DeliverTimer(int qt_timer);

    const WindowHandle handle_;
    std::unique_ptr<WindowPort> port_;  // the Qt object that receives the events
    std::map<uintptr_t, int> timers_;   // our id -> Qt timer id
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
