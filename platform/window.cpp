#include "platform/window.h"

#include <QCoreApplication>
#include <QEvent>
#include <QObject>
#include <QTimerEvent>
#include <atomic>
#include <mutex>
#include <unordered_map>

namespace platform {
namespace {

const QEvent::Type MessageEventType = static_cast<QEvent::Type>(QEvent::registerEventType());

class MessageEvent : public QEvent {
public:
    MessageEvent(uint32_t m, uintptr_t w, intptr_t l) : QEvent(MessageEventType), message(m), wparam(w), lparam(l) {}
    uint32_t message;
    uintptr_t wparam;
    intptr_t lparam;
};

// The live windows by handle.  A post looks its window up and queues the
// event under the lock; a window leaves the table under the same lock
// before its port goes, so no post can reach a port being destroyed (and Qt
// drops the events still queued for a destroyed object).
std::mutex& RegistryLock() {
    static std::mutex lock;
    return lock;
}
std::unordered_map<WindowHandle, WindowPort*>& Registry() {
    static std::unordered_map<WindowHandle, WindowPort*> windows;
    return windows;
}
std::atomic<WindowHandle> NextHandle{1};

}  // namespace

// The Qt side of a window: receives its posted events and timers on the
// thread that made it and hands them to the window.
class WindowPort : public QObject {
public:
    explicit WindowPort(Window* owner) : owner_(owner) {}

protected:
    bool event(QEvent* e) override {
        if (e->type() == MessageEventType) {
            auto* m = static_cast<MessageEvent*>(e);
            owner_->OnMessage(m->message, m->wparam, m->lparam);
            return true;
        }
        return QObject::event(e);
    }
    void timerEvent(QTimerEvent* e) override { owner_->DeliverTimer(e->timerId()); }

private:
    Window* owner_;
};

bool PostMessage(WindowHandle window, uint32_t message, uintptr_t wparam, intptr_t lparam) {
    if (window == NoWindow || !QCoreApplication::instance()) return false;
    std::lock_guard<std::mutex> hold(RegistryLock());
    const auto it = Registry().find(window);
    if (it == Registry().end()) return false;
    QCoreApplication::postEvent(it->second, new MessageEvent(message, wparam, lparam));
    return true;
}

bool IsWindow(WindowHandle window) {
    std::lock_guard<std::mutex> hold(RegistryLock());
    return Registry().count(window) != 0;
}

Window::Window() : handle_(NextHandle.fetch_add(1)), port_(std::make_unique<WindowPort>(this)) {
    std::lock_guard<std::mutex> hold(RegistryLock());
    Registry()[handle_] = port_.get();
}

Window::~Window() {
    {
        std::lock_guard<std::mutex> hold(RegistryLock());
        Registry().erase(handle_);
    }
    for (const auto& [id, qt] : timers_) port_->killTimer(qt);
}

bool Window::SetTimer(uintptr_t id, uint32_t period_ms) {
    KillTimer(id);
    const int qt = port_->startTimer(static_cast<int>(period_ms), Qt::PreciseTimer);
    if (qt == 0) return false;
    timers_[id] = qt;
    return true;
}

bool Window::KillTimer(uintptr_t id) {
    auto it = timers_.find(id);
    if (it == timers_.end()) return false;
    port_->killTimer(it->second);
    timers_.erase(it);
    return true;
}

void Window::DeliverTimer(int qt_timer) {
    for (const auto& [id, qt] : timers_) {
        if (qt == qt_timer) {
            OnTimer(id);
            return;
        }
    }
}

intptr_t Window::OnMessage(uint32_t, uintptr_t, intptr_t) { return 0; }

void Window::OnTimer(uintptr_t) {}

bool PumpEvents(int max_ms) {
    if (!QCoreApplication::instance()) return false;
    QCoreApplication::sendPostedEvents();
    QCoreApplication::processEvents(QEventLoop::AllEvents, max_ms);
    return true;
}

}  // namespace platform
