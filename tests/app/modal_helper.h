// Answers a modal box from inside its own event loop: the action runs once
// QApplication::activeModalWidget() is open (polled every 10 ms, for up to
// 10 s).
#pragma once

#include <QApplication>
#include <QTimer>
#include <QWidget>
#include <functional>

namespace test_modal {

inline void WhenModal(std::function<void(QWidget*)> act, int tries = 1000) {
    QTimer::singleShot(tries == 1000 ? 0 : 10, [act = std::move(act), tries]() mutable {
        if (QWidget* w = QApplication::activeModalWidget()) {
            act(w);
        } else if (tries > 0) {
            WhenModal(std::move(act), tries - 1);
        }
    });
}

}  // namespace test_modal
