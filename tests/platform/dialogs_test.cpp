// Message boxes and file dialogs: the scripted seam the tests use, the
// filter conversion, and the Qt boxes (buttons, icons, defaults, worker
// threads).
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <QAbstractButton>
#include <QApplication>
#include <QDir>
#include <QFileDialog>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QTimer>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <optional>
#include <thread>

#include "platform/dialogs.h"
#include "tests/common/modal_driver.h"
#include "platform/qt_app.h"
#include "platform/window.h"

namespace {

// Runs three boxes and two file requests through a scripted object, then checks what it recorded
// and that the scope's end puts the former dialogs back.
TEST(Dialogs, ScriptedSeamRecordsAndAnswers) {
    platform::ScriptedDialogs script;
    // Two answers for three boxes: the first two calls take them in order, and the last, with its
    // single OK button, answers IDOK without one.
    script.answers = {platform::IDNO, platform::IDYES};
    {
        platform::ScopedDialogs scope(script);
        EXPECT_EQ(
            platform::Dialogs().MessageBox(nullptr, "続けますか？", "t",
                                           platform::MB_YESNO | platform::MB_ICONEXCLAMATION | platform::MB_DEFBUTTON2),
            platform::IDNO);
        EXPECT_EQ(platform::Dialogs().MessageBox(nullptr, "b", "t", platform::MB_YESNO), platform::IDYES);
        EXPECT_EQ(platform::Dialogs().MessageBox(nullptr, "c", "t", platform::MB_OK), platform::IDOK);
        std::string path;
        // Only one name is supplied, so the first request succeeds with it and the next one counts
        // as cancelled.
        script.file_answers = {"/tmp/a.kif"};
        platform::FileDialogRequest req;
        req.save = true;
        EXPECT_TRUE(platform::Dialogs().AskFileName(nullptr, req, path));
        EXPECT_EQ(path, "/tmp/a.kif");
        EXPECT_FALSE(platform::Dialogs().AskFileName(nullptr, req, path));  // cancelled
    }
    // A wrong count stops the test here, before the records are indexed.
    ASSERT_EQ(script.shown.size(), 3u);
    EXPECT_EQ(script.shown[0].text, "続けますか？");
    // Compares the icon alone; the button set and the default button lie outside 0xf0.
    EXPECT_EQ(script.shown[0].flags & 0xf0, static_cast<unsigned>(platform::MB_ICONEXCLAMATION));
    EXPECT_EQ(script.file_requests.size(), 2u);
    EXPECT_TRUE(script.file_requests[0].save);
    // The seam is restored: the scripted object is no longer asked.
    EXPECT_NE(&platform::Dialogs(), &script);
}

// Each label|patterns pair becomes one Qt entry. The bracketed text in the label is not kept but
// rebuilt from the patterns, which turns "*.DIB;*.BMP" into "(*.DIB *.BMP)".
TEST(Dialogs, WindowsFiltersBecomeQtFilters) {
    EXPECT_EQ(platform::QtFilterFromWindowsFilter("Image files (*.DIB, *.BMP)|*.DIB;*.BMP|All files (*.*)|*.*||"),
              "Image files (*.DIB *.BMP);;All files (*.*)");
    EXPECT_EQ(platform::QtFilterFromWindowsFilter("KIF|*.kif||"), "KIF (*.kif)");
    EXPECT_EQ(platform::QtFilterFromWindowsFilter(""), "");
    // A label that runs straight into its bracket gains a space before it, and the UTF-8 text
    // around it passes through whole.
    EXPECT_EQ(platform::QtFilterFromWindowsFilter("柿木形式(*.kif)|*.kif|全ての棋譜形式(*.*)|*.*||"),
              "柿木形式 (*.kif);;全ての棋譜形式 (*.*)");
}

// No events are pumped here: the scripted object answers the worker directly, unlike the Qt boxes,
// which need the UI thread.
TEST(Dialogs, ScriptedSeamAnswersWorkerThreads) {
    platform::ScriptedDialogs script;
    // IDYES is not a button of the MB_OK box below, which shows that the answer comes from the
    // script.
    script.answers = {platform::IDYES};
    platform::ScopedDialogs scope(script);
    int answer = 0;
    std::thread t([&] {
        answer = platform::Dialogs().MessageBox(nullptr, "メモリ不足で定跡ファイルが読み込めません", "t",
                                                platform::MB_OK | platform::MB_ICONEXCLAMATION);
    });
    // After the join the worker's writes to answer and script.shown can be read without a lock.
    t.join();
    EXPECT_EQ(answer, platform::IDYES);
    ASSERT_EQ(script.shown.size(), 1u);
}

// Presses the default button of the message box once it is shown and
// remembers what it showed.
struct BoxWatcher {
    QString text, title;
    QMessageBox::Icon icon = QMessageBox::NoIcon;
    int buttons = 0;
    QString labels;  // the buttons' texts in the order of the standard buttons, by spaces
    // Looks for the box every 10 ms until one is the active modal widget. The caller arms it first
    // and then makes the blocking call, whose event loop runs the timer. The watcher must stay
    // alive until the box has been answered.
    void Arm() {
        QTimer::singleShot(10, [this] {
            // The cast gives null both when nothing is modal and when the modal widget is some
            // other dialog; either way the watcher tries again.
            auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            if (!box) {
                Arm();  // not shown yet
                return;
            }
            text = box->text();
            title = box->windowTitle();
            icon = box->icon();
            buttons = static_cast<int>(box->buttons().size());
            // Asking for the buttons in a fixed order keeps the result free of the order in which
            // the box holds them. Yes/No/Cancel gives "はい(&Y) いいえ(&N) キャンセル".
            for (QMessageBox::StandardButton b :
                 {QMessageBox::Ok, QMessageBox::Yes, QMessageBox::No, QMessageBox::Cancel})
                if (QAbstractButton* button = box->button(b)) labels += (labels.isEmpty() ? "" : " ") + button->text();
            // A box without a default button is rejected instead, so the blocked call returns in
            // either case.
            if (box->defaultButton())
                box->defaultButton()->click();
            else
                box->reject();
        });
    }
};

TEST(Dialogs, QtMessageBoxesMapButtonsIconsAndDefaults) {
    platform::EnsureApplication();
    // Each row pairs the Windows flags with what the Qt box must show and return. The answer
    // follows from the default button: MB_OKCANCEL with MB_DEFBUTTON2 gives IDCANCEL.
    const struct {
        unsigned flags;
        int buttons;
        int answer;
        QMessageBox::Icon icon;
        const char* labels;  // in Japanese, as the rest of the program
    } cases[] = {
        {platform::MB_OK | platform::MB_ICONEXCLAMATION, 1, platform::IDOK, QMessageBox::Warning, "OK"},
        {platform::MB_YESNO | platform::MB_ICONEXCLAMATION | platform::MB_DEFBUTTON2, 2, platform::IDNO,
         QMessageBox::Warning, "はい(&Y) いいえ(&N)"},
        {platform::MB_YESNO | platform::MB_ICONQUESTION, 2, platform::IDYES, QMessageBox::Question,
         "はい(&Y) いいえ(&N)"},
        {platform::MB_YESNOCANCEL, 3, platform::IDYES, QMessageBox::NoIcon, "はい(&Y) いいえ(&N) キャンセル"},
        {platform::MB_OKCANCEL | platform::MB_DEFBUTTON2 | platform::MB_ICONHAND, 2, platform::IDCANCEL,
         QMessageBox::Critical, "OK キャンセル"},
    };
    for (const auto& c : cases) {
        // A new watcher for each case, since labels is appended to and would carry over.
        BoxWatcher w;
        w.Arm();
        EXPECT_EQ(platform::Dialogs().MessageBox(nullptr, "本文", "題", c.flags), c.answer) << c.flags;
        EXPECT_EQ(w.text, QString::fromUtf8("本文"));
        EXPECT_EQ(w.title, QString::fromUtf8("題"));
        EXPECT_EQ(w.icon, c.icon) << c.flags;
        EXPECT_EQ(w.buttons, c.buttons) << c.flags;
        EXPECT_EQ(w.labels, QString::fromUtf8(c.labels)) << c.flags;
    }
}

TEST(Dialogs, QtMessageBoxFromAWorkerThreadIsShownOnTheUiThread) {
    platform::EnsureApplication();
    BoxWatcher w;
    w.Arm();
    // Shared between the worker and the polling below, with 0 standing for not answered yet.
    std::atomic<int> answer{0};
    std::thread t([&] {
        answer = platform::Dialogs().MessageBox(nullptr, "from the thread", "t",
                                                platform::MB_YESNO | platform::MB_DEFBUTTON2);
    });
    // The worker's box is shown by this thread, so events must be handled until the answer is in;
    // only then can the join succeed.
    EXPECT_TRUE(platform::PumpUntil([&] { return answer.load() != 0; }, 5000));
    t.join();
    EXPECT_EQ(answer.load(), platform::IDNO);
    EXPECT_EQ(w.text, QString::fromUtf8("from the thread"));
}

// Gives each test its own temporary folder and Qt settings. The tests register what to do with the
// dialog first and then call AskFileName, which blocks until that is done.
class QtFileDialogs : public ::testing::Test {
protected:
    void SetUp() override {
        platform::EnsureApplication();
        // mkdtemp replaces the X's in place, so this has to be a writable array and not a string
        // literal.
        char buf[] = "/tmp/dialogs_test.XXXXXX";
        ASSERT_NE(mkdtemp(buf), nullptr);
        dir_ = std::string(buf) + "/";
        // Qt's file dialog keeps its history in the user's settings: keep
        // each test's to itself.
        config_.emplace(dir_ + "config");
    }
    void TearDown() override {
        // The settings scope lies inside the folder, so it ends before the folder is removed.
        config_.reset();
        std::system(("rm -rf '" + dir_ + "'").c_str());
    }
    // Creates an empty file, or empties an existing one, and returns its full path. The mode is
    // set by chmod afterwards because the one fopen gives depends on the umask.
    std::string Touch(const std::string& name, int mode = 0644) {
        const std::string path = dir_ + name;
        if (FILE* f = std::fopen(path.c_str(), "w")) std::fclose(f);
        ::chmod(path.c_str(), static_cast<mode_t>(mode));
        return path;
    }
    std::string dir_;
    // Optional because its path is known only once SetUp() has made the folder.
    std::optional<ScopedConfigHome> config_;
};

TEST_F(QtFileDialogs, SaveProposesTheNameInTheFolderAndAddsTheDefaultExtension) {
    platform::FileDialogRequest request;
    request.save = true;
    request.title = "棋譜の保存";
    request.filter = "柿木形式(*.kif)|*.kif|ＣＳＡ形式(*.csa)|*.csa||";
    request.initial_path = dir_;
    request.file_name = "game.kif";
    request.default_extension = "kif";
    QString folder, proposed, suffix;
    QStringList filters;
    WhenModal<QFileDialog>([] { return true; },
                           [&](QFileDialog* dialog) {
                               // absolutePath() has no slash at its end while dir_ has one, hence
                               // the addition before they are compared.
                               folder = dialog->directory().absolutePath() + "/";
                               // fileNameEdit is the object name of the line edit in Qt's own
                               // widget dialog; a native dialog would have no such child.
                               proposed = dialog->findChild<QLineEdit*>("fileNameEdit")->text();
                               suffix = dialog->defaultSuffix();
                               filters = dialog->nameFilters();
                               // Typed without an extension, so the default one has to turn it
                               // into mine.kif.
                               TypeName(dialog, "mine");
                               Accept(dialog);
                           });
    std::string path;
    ASSERT_TRUE(platform::Dialogs().AskFileName(nullptr, request, path));
    EXPECT_EQ(path, dir_ + "mine.kif");
    EXPECT_EQ(folder.toStdString(), dir_);
    EXPECT_EQ(proposed, "game.kif");
    EXPECT_EQ(suffix, "kif");
    EXPECT_EQ(filters, QStringList({QString::fromUtf8("柿木形式 (*.kif)"), QString::fromUtf8("ＣＳＡ形式 (*.csa)")}));
}

// With confirmation the dialog is accepted twice: No leaves it open, then Yes lets it close.
// Without it a single accept is enough and no question appears.
TEST_F(QtFileDialogs, ReplacingAFileIsConfirmedOnlyWhenAsked) {
    Touch("old.kif");
    for (const bool confirm : {true, false}) {
        SCOPED_TRACE(confirm);
        platform::FileDialogRequest request;
        request.save = true;
        request.initial_path = dir_;
        request.default_extension = "kif";
        request.confirm_overwrite = confirm;
        QString question;
        bool stayed_open = false;
        WhenModal<QFileDialog>([] { return true; },
                               [&](QFileDialog* dialog) {
                                   TypeName(dialog, "old");
                                   if (confirm) {
                                       // The answer is registered before Accept(), because the
                                       // question comes up while the dialog is being accepted. The
                                       // text is kept from this first question only.
                                       AnswerBox(QMessageBox::No, &question);  // keep the old file: the dialog stays
                                       Accept(dialog);
                                       stayed_open = dialog->isVisible();
                                       AnswerBox(QMessageBox::Yes, nullptr);
                                   }
                                   Accept(dialog);
                               });
        std::string path;
        ASSERT_TRUE(platform::Dialogs().AskFileName(nullptr, request, path));
        EXPECT_EQ(path, dir_ + "old.kif");
        // Both values are set only on the confirming path, so they have to agree with confirm in
        // each round.
        EXPECT_EQ(stayed_open, confirm);
        EXPECT_EQ(question.contains("old.kif"), confirm) << question.toStdString();
    }
}

TEST_F(QtFileDialogs, OpenTakesOnlyAFileThatExistsWhenAsked) {
    const std::string there = Touch("there.csa");
    platform::FileDialogRequest request;
    request.initial_path = dir_;
    request.must_exist = true;
    QString warning;
    bool stayed_open = false;
    // Starts with a value other than the expected one, so the check below proves that it was read
    // from the dialog.
    QFileDialog::FileMode mode = QFileDialog::AnyFile;
    WhenModal<QFileDialog>([] { return true; },
                           [&](QFileDialog* dialog) {
                               mode = dialog->fileMode();
                               TypeName(dialog, "missing.csa");
                               // The missing name must bring up a warning and leave the dialog
                               // open; the second name then goes through.
                               AnswerBox(QMessageBox::Ok, &warning);
                               Accept(dialog);
                               stayed_open = dialog->isVisible();
                               TypeName(dialog, "there.csa");
                               Accept(dialog);
                           });
    std::string path;
    ASSERT_TRUE(platform::Dialogs().AskFileName(nullptr, request, path));
    EXPECT_EQ(path, there);
    EXPECT_EQ(mode, QFileDialog::ExistingFile);
    EXPECT_TRUE(stayed_open);
    EXPECT_TRUE(warning.contains("missing.csa")) << warning.toStdString();
}

TEST_F(QtFileDialogs, SaveRefusesAReadOnlyFileAndAsksAgain) {
    // Mode 0444 takes away write permission from everyone, which is what refuse_read_only has to
    // notice.
    const std::string read_only = Touch("ro.kif", 0444);
    platform::FileDialogRequest request;
    request.save = true;
    request.title = "棋譜の保存";
    request.initial_path = dir_;
    request.refuse_read_only = true;
    QString refusal;
    bool refused = false;
    WhenModal<QFileDialog>([] { return true; },
                           [&](QFileDialog* dialog) {
                               TypeName(dialog, "ro.kif");
                               // Registered before Accept() so that the refusal can be answered.
                               // The follow-up below does not match while refusal is still empty,
                               // and so cannot act on a dialog before the box was answered.
                               AnswerBox(QMessageBox::Ok, &refusal);
                               Accept(dialog);
                               // Shown again once the refusal was answered.
                               WhenModal<QFileDialog>([&] { return !refusal.isEmpty(); },
                                                      [&](QFileDialog* again) {
                                                          // Set only when a dialog appears after the refusal;
                                                          // the path check alone would not show that.
                                                          refused = true;
                                                          TypeName(again, "rw.kif");
                                                          Accept(again);
                                                      });
                           });
    std::string path;
    ASSERT_TRUE(platform::Dialogs().AskFileName(nullptr, request, path));
    EXPECT_TRUE(refused);
    EXPECT_EQ(path, dir_ + "rw.kif");
    EXPECT_TRUE(refusal.contains(QString::fromStdString(read_only))) << refusal.toStdString();
    EXPECT_TRUE(refusal.contains(QString::fromUtf8("読み取り専用"))) << refusal.toStdString();
}

TEST_F(QtFileDialogs, ACancelledDialogAnswersNothing) {
    platform::FileDialogRequest request;
    request.save = true;
    request.initial_path = dir_;
    request.file_name = "game.kif";
    // Rejecting works like the Cancel button, so the proposed game.kif must not come back as an
    // answer.
    WhenModal<QFileDialog>([] { return true; }, [](QFileDialog* dialog) { dialog->reject(); });
    // A value of its own, to show that a cancel leaves the caller's string alone and does not
    // clear it.
    std::string path = "unchanged";
    EXPECT_FALSE(platform::Dialogs().AskFileName(nullptr, request, path));
    EXPECT_EQ(path, "unchanged");
}

}  // namespace
