// Message boxes and file dialogs behind a seam: the program asks Dialogs();
// the real one shows QMessageBox and QFileDialog, a test installs a
// ScriptedDialogs that records every question and answers from a script.
#pragma once

#include <deque>
#include <mutex>
#include <string>
#include <vector>

#include "platform/seam.h"

class QWidget;

namespace platform {

// Buttons and icons (combine one of each), and the answers.
enum MessageBoxFlags : unsigned {
    MB_OK = 0x0,
    MB_OKCANCEL = 0x1,
    MB_YESNOCANCEL = 0x3,
    MB_YESNO = 0x4,
    MB_ICONHAND = 0x10,
    MB_ICONQUESTION = 0x20,
    MB_ICONEXCLAMATION = 0x30,
    MB_ICONINFORMATION = 0x40,
    MB_DEFBUTTON2 = 0x100,
};
enum DialogAnswer : int { IDOK = 1, IDCANCEL = 2, IDYES = 6, IDNO = 7 };

struct FileDialogRequest {
    bool save = false;
    std::string title;
    std::string filter;        // "Text (*.txt)|*.txt|All files (*.*)|*.*||"
    std::string initial_path;  // UTF-8: the folder the dialog starts in (or a file in it)
    // The name proposed in that folder (UTF-8, without a folder); empty for none.
    std::string file_name;
    // Added, without its dot, to a name typed without an extension ("kif").
    std::string default_extension;
    // Open: only a file that exists can be chosen.
    bool must_exist = false;
    // Save: choosing a file that exists asks before it is replaced.
    bool confirm_overwrite = false;
    // Save: a file that exists but cannot be written is refused (the dialog
    // says so and stays open).
    bool refuse_read_only = false;
};

class DialogSeam {
public:
    virtual ~DialogSeam() = default;
    // Shows a message; returns the button pressed (IDOK, IDYES, ...).
    virtual int MessageBox(QWidget* parent, const std::string& text, const std::string& caption, unsigned flags) = 0;
    // Asks for a file; false when cancelled.
    virtual bool AskFileName(QWidget* parent, const FileDialogRequest& request, std::string& path) = 0;
};

// The seam in use (the Qt dialogs unless a test installed another).
DialogSeam& Dialogs();
// Installs a seam (null restores the Qt dialogs); returns the previous one.
DialogSeam* SetDialogs(DialogSeam* seam);

// Converts a Windows-style filter "Name|*.a;*.b|...||" to Qt's "Name (*.a *.b);;...".
std::string QtFilterFromWindowsFilter(const std::string& filter);

// For tests: records each message and answers in script order (IDOK when the
// script is empty); file questions answer from file_answers (empty = cancel).
// Safe to call from any thread.
class ScriptedDialogs : public DialogSeam {
public:
    struct Shown {
        std::string text, caption;
        unsigned flags;
    };
    int MessageBox(QWidget*, const std::string& text, const std::string& caption, unsigned flags) override;
    bool AskFileName(QWidget*, const FileDialogRequest& request, std::string& path) override;

    std::vector<Shown> shown;
    std::deque<int> answers;
    std::vector<FileDialogRequest> file_requests;
    std::deque<std::string> file_answers;

private:
    std::mutex mutex_;
};

// Installs a seam for the lifetime of the object.
using ScopedDialogs = ScopedSeam<DialogSeam, SetDialogs>;

}  // namespace platform
