#include "platform/window.h"

#include <QCoreApplication>
#include <QEvent>
#include <QTimerEvent>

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

}  // namespace

Window::~Window() {
    for (const auto& [id, qt] : timers_) killTimer(qt);
}

bool Window::PostMessage(uint32_t message, uintptr_t wparam, intptr_t lparam) {
    if (!QCoreApplication::instance()) return false;
    QCoreApplication::postEvent(this, new MessageEvent(message, wparam, lparam));
    return true;
}

intptr_t Window::SendMessage(uint32_t message, uintptr_t wparam, intptr_t lparam) {
    return OnMessage(message, wparam, lparam);
}

bool Window::SetTimer(uintptr_t id, uint32_t period_ms) {
    KillTimer(id);
    const int qt = startTimer(static_cast<int>(period_ms), Qt::PreciseTimer);
    if (qt == 0) return false;
    timers_[id] = qt;
    return true;
}

bool Window::KillTimer(uintptr_t id) {
    auto it = timers_.find(id);
    if (it == timers_.end()) return false;
    killTimer(it->second);
    timers_.erase(it);
    return true;
}

intptr_t Window::OnMessage(uint32_t, uintptr_t, intptr_t) { return 0; }

void Window::OnTimer(uintptr_t) {}

bool Window::event(QEvent* e) {
    if (e->type() == MessageEventType) {
        auto* m = static_cast<MessageEvent*>(e);
        OnMessage(m->message, m->wparam, m->lparam);
        return true;
    }
    return QObject::event(e);
}

void Window::timerEvent(QTimerEvent* e) {
    for (const auto& [id, qt] : timers_) {
        if (qt == e->timerId()) {
            OnTimer(id);
            return;
        }
    }
    QObject::timerEvent(e);
}

bool PumpEvents(int max_ms) {
    if (!QCoreApplication::instance()) return false;
    QCoreApplication::sendPostedEvents();
    QCoreApplication::processEvents(QEventLoop::AllEvents, max_ms);
    return true;
}

}  // namespace platform
