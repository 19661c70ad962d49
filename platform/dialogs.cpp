/*
 * Puts questions to the user through one replaceable seam: callers reach it by Dialogs(), which
 * hands out the Qt implementation held here unless another was installed. A message box asked for
 * on another thread is passed to the application's thread, while a file dialog is built on the
 * calling thread and so belongs on the user-interface one. The file dialog leans on the filter
 * converter for its name filters and on the message box to refuse read-only files. The scripted
 * variant shows nothing and answers from queues under a mutex.
 */
#include "platform/dialogs.h"

#include <QAbstractButton>
#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QFileDialog>
#include <QMessageBox>
#include <QMetaObject>
#include <QString>
#include <QThread>
#include <mutex>
#include <utility>

namespace platform {
namespace {

class QtDialogs : public DialogSeam {
public:
    int MessageBox(QWidget* parent, const std::string& text, const std::string& caption, unsigned flags) override {
        // The computer thread reports some failures itself: widgets live on
        // the user-interface thread, so the box is shown there and the
        // calling thread waits for the answer.
        QCoreApplication* app = QCoreApplication::instance();
        // Widgets need an application object. Without one the message goes unshown and the answer
        // is IDOK, even to a yes/no question.
        if (!app) return IDOK;
        if (QThread::currentThread() != app->thread()) {
            int answer = IDOK;
            // The lambda calls this same method on the application's thread, where the test above
            // fails and the box is built. It may capture by reference because the blocking
            // connection holds this frame until it returns. Used from the application's own thread
            // that connection would deadlock, so the test has to come first.
            QMetaObject::invokeMethod(
                app, [&] { answer = MessageBox(parent, text, caption, flags); }, Qt::BlockingQueuedConnection);
            return answer;
        }
        QMessageBox box(parent);
        box.setText(QString::fromStdString(text));
        box.setWindowTitle(QString::fromStdString(caption));
        // The icon is a number in bits 4 to 7, not a set of flags: 0x30 contains the bits of 0x10
        // and 0x20, so the whole field is compared. Flags of 0x34 split into icon 0x30 and buttons
        // 0x4, a warning with Yes and No.
        switch (flags & 0xf0) {
        case MB_ICONHAND: box.setIcon(QMessageBox::Critical); break;
        case MB_ICONQUESTION: box.setIcon(QMessageBox::Question); break;
        case MB_ICONEXCLAMATION: box.setIcon(QMessageBox::Warning); break;
        case MB_ICONINFORMATION: box.setIcon(QMessageBox::Information); break;
        default: break;
        }
        const bool second = (flags & MB_DEFBUTTON2) != 0;
        switch (flags & 0xf) {
        case MB_OKCANCEL:
            box.setStandardButtons(QMessageBox::Ok | QMessageBox::Cancel);
            box.setDefaultButton(second ? QMessageBox::Cancel : QMessageBox::Ok);
            break;
        case MB_YESNOCANCEL:
            box.setStandardButtons(QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel);
            box.setDefaultButton(second ? QMessageBox::No : QMessageBox::Yes);
            break;
        case MB_YESNO:
            box.setStandardButtons(QMessageBox::Yes | QMessageBox::No);
            box.setDefaultButton(second ? QMessageBox::No : QMessageBox::Yes);
            break;
        default:
            box.setStandardButtons(QMessageBox::Ok);
            box.setDefaultButton(QMessageBox::Ok);
            break;
        }
        // The buttons speak the program's language.
        const std::pair<QMessageBox::StandardButton, const char*> labels[] = {
            {QMessageBox::Ok, "OK"},
            {QMessageBox::Yes, "はい(&Y)"},
            {QMessageBox::No, "いいえ(&N)"},
            {QMessageBox::Cancel, "キャンセル"},
        };
        // button() gives null for a standard button this box lacks, so one table serves all the
        // layouts.
        for (const auto& [which, label] : labels)
            if (QAbstractButton* button = box.button(which)) button->setText(QString::fromUtf8(label));
        switch (box.exec()) {
        case QMessageBox::Yes: return IDYES;
        case QMessageBox::No: return IDNO;
        case QMessageBox::Cancel: return IDCANCEL;
        default: return IDOK;
        }
    }

    bool AskFileName(QWidget* parent, const FileDialogRequest& request, std::string& path) override {
        QFileDialog dialog(parent, QString::fromStdString(request.title));
        dialog.setNameFilter(QString::fromStdString(QtFilterFromWindowsFilter(request.filter)));
        dialog.setAcceptMode(request.save ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen);
        dialog.setFileMode(request.must_exist ? QFileDialog::ExistingFile : QFileDialog::AnyFile);
        // Qt asks before overwriting by default and its option turns that off, hence the negation.
        dialog.setOption(QFileDialog::DontConfirmOverwrite, !request.confirm_overwrite);
        if (!request.default_extension.empty())
            dialog.setDefaultSuffix(QString::fromStdString(request.default_extension));
        const QFileInfo initial(QString::fromStdString(request.initial_path));
        // Without an initial path this stays the current directory, and file_name is proposed
        // there.
        QDir folder;
        if (!request.initial_path.empty()) {
            // A path that is not an existing folder is taken as a file, present or not: "a/b.kif"
            // opens a, and selects b.kif unless file_name proposes another name.
            folder = initial.isDir() ? QDir(initial.filePath()) : initial.dir();
            dialog.setDirectory(folder);
            if (!initial.isDir() && request.file_name.empty()) dialog.selectFile(initial.filePath());
        }
        if (!request.file_name.empty()) dialog.selectFile(folder.filePath(QString::fromStdString(request.file_name)));
        // Only a read-only refusal goes round again. path is written on acceptance alone, so
        // cancelling leaves the caller's string as it was.
        for (;;) {
            if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return false;
            const QString chosen = dialog.selectedFiles().front();
            if (request.refuse_read_only && IsReadOnlyFile(chosen)) {
                MessageBox(parent, chosen.toStdString() + "\n" + ReadOnlyRefused, dialog.windowTitle().toStdString(),
                           MB_OK | MB_ICONEXCLAMATION);
                continue;
            }
            path = chosen.toStdString();
            return true;
        }
    }

private:
    static constexpr const char* ReadOnlyRefused =
        "このファイルは読み取り専用です。\n別のファイル名を指定してください。";

    // Read-only as the file's own bits say (whoever runs the program): no
    // write bit for anyone.
    static bool IsReadOnlyFile(const QString& name) {
        const QFileInfo info(name);
        constexpr auto Writable = QFileDevice::WriteOwner | QFileDevice::WriteGroup | QFileDevice::WriteOther;
        // A new name passes, having no bits to forbid it. One write bit of the three is enough:
        // mode 0444 is refused, 0464 is not.
        return info.exists() && !(info.permissions() & Writable);
    }
};

// Defined before the slot that is built from it, since globals in one file are constructed in
// order.
QtDialogs g_qt_dialogs;
SeamSlot<DialogSeam> g_seam(g_qt_dialogs);

}  // namespace

DialogSeam& Dialogs() { return g_seam.Get(); }

DialogSeam* SetDialogs(DialogSeam* seam) { return g_seam.Set(seam); }

// Cuts the filter at each '|' and takes the pieces in pairs of name and patterns. "Text
// (*.txt)|*.txt||" gives two pieces and an empty third, which has no partner and is dropped, so
// the result is "Text (*.txt)".
std::string QtFilterFromWindowsFilter(const std::string& filter) {
    std::vector<std::string> parts;
    std::string cur;
    for (char c : filter) {
        if (c == '|') {
            parts.push_back(cur);
            cur.clear();
        } else {
            cur.push_back(c);
        }
    }
    if (!cur.empty()) parts.push_back(cur);
    std::string out;
    for (size_t i = 0; i + 1 < parts.size(); i += 2) {
        // An empty name ends the list, even if more pairs follow.
        if (parts[i].empty()) break;
        std::string patterns = parts[i + 1];
        for (char& c : patterns)
            if (c == ';') c = ' ';
        if (!out.empty()) out += ";;";
        std::string name = parts[i];
        // "Image files (*.DIB, *.BMP)" and "柿木形式(*.kif)" already name
        // their patterns; Qt reads the ones in the last parentheses, so give
        // it ours.
        if (!name.empty() && name.back() == ')') {
            // The spaces before the parenthesis go too, as one is added back below. A name that is
            // nothing but its parentheses is kept whole, since cutting at 0 would leave no name.
            size_t paren = name.rfind('(');
            while (paren != std::string::npos && paren > 0 && name[paren - 1] == ' ') --paren;
            if (paren != std::string::npos && paren > 0) name.erase(paren);
        }
        out += name + " (" + patterns + ")";
    }
    return out;
}

int ScriptedDialogs::MessageBox(QWidget*, const std::string& text, const std::string& caption, unsigned flags) {
    // One lock spans recording and answering, so questions from two threads each take their own
    // answer. It does not cover direct use of the public containers: fill and read those while no
    // question can arrive.
    std::lock_guard<std::mutex> g(mutex_);
    shown.push_back({text, caption, flags});
    if (answers.empty()) return IDOK;
    const int a = answers.front();
    answers.pop_front();
    return a;
}

bool ScriptedDialogs::AskFileName(QWidget*, const FileDialogRequest& request, std::string& path) {
    std::lock_guard<std::mutex> g(mutex_);
    file_requests.push_back(request);
    if (file_answers.empty()) return false;
    // An empty scripted answer clears path before false is returned; an exhausted script leaves
    // path alone.
    path = file_answers.front();
    file_answers.pop_front();
    return !path.empty();
}

}  // namespace platform
