// Answering modal Qt dialogs from a test: a poller that acts once a dialog
// of a kind is shown and its own event loop runs, a message box's button, a
// file dialog's typed name and its accept, and Qt's file-dialog history kept
// out of the user's settings.
#pragma once

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QDialog>
#include <QFileDialog>
#include <QLineEdit>
#include <QMessageBox>
#include <QTimer>
#include <cstdlib>
#include <functional>
#include <optional>
#include <string>

namespace {

// Runs action once a T is shown as a window and ready() holds.  The window
// must have been seen on the poll before: a dialog's exec shows it before
// its own event loop runs, and a dialog closed in between would never leave
// that loop.  After ten seconds of polls the test fails, and an open modal
// window is rejected so that its exec returns.
template <typename T>
void WhenModal(std::function<bool()> ready, std::function<void(T*)> action, T* seen = nullptr, int polls = 0) {
    QTimer::singleShot(10, [ready, action, seen, polls] {
        T* shown = nullptr;
        for (QWidget* widget : QApplication::topLevelWidgets()) {
            auto* candidate = qobject_cast<T*>(widget);
            if (candidate && candidate->isVisible()) shown = candidate;
        }
        if (!shown || shown != seen || !ready()) {
            if (polls >= 1000) {
                ADD_FAILURE() << "the dialog the test waited for did not come";
                if (auto* modal = qobject_cast<QDialog*>(QApplication::activeModalWidget())) modal->reject();
                return;
            }
            WhenModal<T>(ready, action, shown, polls + 1);
            return;
        }
        action(shown);
    });
}

// Presses the button of the next message box and keeps its text.
void AnswerBox(QMessageBox::StandardButton button, QString* text) {
    WhenModal<QMessageBox>([] { return true; },
                           [button, text](QMessageBox* box) {
                               if (text) *text = box->text();
                               if (QAbstractButton* b = box->button(button)) {
                                   b->click();
                               } else {
                                   box->reject();
                               }
                           });
}

// QFileDialog's own accept (the checks of its options) through QDialog's public face.
void Accept(QFileDialog* dialog) { static_cast<QDialog*>(dialog)->accept(); }

void TypeName(QFileDialog* dialog, const QString& name) {
    auto* edit = dialog->findChild<QLineEdit*>("fileNameEdit");
    ASSERT_NE(edit, nullptr);
    edit->setText(name);
}

// Points XDG_CONFIG_HOME at folder for the object's lifetime: Qt's file
// dialog writes its history into the user's settings.
class ScopedConfigHome {
public:
    explicit ScopedConfigHome(const std::string& folder) {
        if (const char* config = std::getenv("XDG_CONFIG_HOME")) saved_ = config;
        ::setenv("XDG_CONFIG_HOME", folder.c_str(), 1);
    }
    ~ScopedConfigHome() {
        if (saved_) {
            ::setenv("XDG_CONFIG_HOME", saved_->c_str(), 1);
        } else {
            ::unsetenv("XDG_CONFIG_HOME");
        }
    }
    ScopedConfigHome(const ScopedConfigHome&) = delete;
    ScopedConfigHome& operator=(const ScopedConfigHome&) = delete;

private:
    std::optional<std::string> saved_;
};

}  // namespace
