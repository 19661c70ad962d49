// The start menu in the running program: shown by start-up after the first
// paint (the real start-up path, no start-menu runner of the test), shown by
// file-new, each responding item's choice acted on by the view, and the
// show-at-start toggle kept in the profile across a shutdown and a new start.
// The items are clicked with synthetic mouse events at the centres of the
// rectangles of the design data the program read.
#include <QKeyEvent>

#include "app/commands.h"
#include "app/dialogs/dojo_dialog.h"
#include "app/dialogs/normal_game_dialog.h"
#include "app/dialogs/start_menu_dialog.h"
#include "app/dialogs/start_menu_wnd.h"
#include "app/main_frame.h"
#include "tests/app/game_start_test.h"
#include "tests/app/start_menu_util.h"

namespace {

using game_start_test::GameStartTest;
using game_start_test::OnNextModal;
using start_menu_test::Centre;
using start_menu_test::Click;
using start_menu_test::SendMouse;

void Escape(QWidget& w) {
    QKeyEvent press(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
    QApplication::sendEvent(&w, &press);
}

class StartMenuAppTest : public GameStartTest {
protected:
    void SetUp() override {
        GameStartTest::SetUp();
        if (HasFatalFailure()) return;
        // The fixture's run has no window and no start menu: this one has
        // both, on the same profile.
        Stop();
        std::filesystem::create_directory_symlink(std::filesystem::path(SR_BIN_DIR) / "bitmaps",
                                                  std::filesystem::path(install_) / "bitmaps");
    }
    void TearDown() override {
        if (app_ && app_->Frame() && app_->Frame()->isVisible()) Exit();
        GameStartTest::TearDown();
    }

    // A run of the program as the user starts it: the main window shown and
    // the start menu the program's own.
    void StartProgram() {
        app_ = std::make_unique<CSRS2App>();
        StartupOptions o = Options();
        o.show_window = true;
        o.run_start_menu = nullptr;
        ASSERT_TRUE(app_->InitInstance(std::move(o)));
        ASSERT_NE(app_->View(), nullptr);
        for (int& s : Game().sound) s = 0;
    }
    // The end of a run from the menu's exit (a question to save answered
    // "no"), then the program's shutdown.
    void Exit() {
        scripted_.answers = {platform::IDNO};
        app_->Frame()->Action(command::AppExit)->trigger();
        EXPECT_TRUE(platform::PumpUntil([&] { return !app_->Frame()->isVisible(); }, 10000));
        Stop();
    }
    CSRS2View& Board() { return *app_->View(); }
    // The start menu's items as the program read them from the design file.
    const DesignRect& Item(int item) { return app_->Designs().Design(Game().board_design)->menu.items[item]; }

    // Pumps until the program has painted and what it posted at the first
    // paint has run (a start menu open meanwhile is answered by the timers).
    bool UntilSetUp() {
        return platform::PumpUntil([&] { return Board().SetupDone(); }, 10000) && (platform::PumpEvents(300), true);
    }
};

// Start-up shows the menu over the painted window; its first item starts the
// normal-game dialog, which Esc closes without a game.
TEST_F(StartMenuAppTest, StartUpShowsTheMenuAndItsFirstItemOpensTheNormalGameDialog) {
    bool menu = false, normal = false;
    OnNextModal<CStartMenuDialog>([&](CStartMenuDialog& d) {
        menu = true;
        CStartMenuWnd& panel = d.Panel();
        EXPECT_TRUE(Board().SetupDone()) << "the menu comes after the first paint";
        EXPECT_EQ(d.parentWidget(), &Board());
        const StartMenuRecord& record = Board().Design()->menu;
        EXPECT_EQ(panel.MenuRecord().picture, record.picture);
        EXPECT_EQ(d.size(), QSize(record.width, record.height));
        EXPECT_NE(panel.NormalPicture(), nullptr) << panel.LoadError();
        for (int i = 0; i < CStartMenuWnd::FirstSlot; ++i)
            EXPECT_EQ(panel.ColorTable()[i], Board().Pictures().ColorTable()[i]) << "slot " << i;
        EXPECT_EQ(panel.Option(), 1);
        d.grab().save(QString::fromStdString(start_menu_test::ArtefactPath("start_menu_at_start_up.png").string()));
        Click(d, Centre(Item(0)));
    });
    OnNextModal<CNormalGameDialog>([&](CNormalGameDialog& d) {
        normal = true;
        Escape(d);
    });
    StartProgram();
    ASSERT_TRUE(platform::PumpUntil([&] { return normal; }, 15000));
    EXPECT_TRUE(menu);
    platform::PumpEvents(100);
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
    EXPECT_NE(Game().mode & 0xf, ModeGame);
    EXPECT_EQ(app_->show_start_menu, 1);
}

// File-new shows the menu; each responding item is acted on: 0 the normal
// game dialog, 2 the dojo dialog, 10 the settings (the choice reaches the
// view), 11 closes the main window.  A press on 0 released on 2 chooses
// nothing.
TEST_F(StartMenuAppTest, FileNewShowsTheMenuAndTheViewActsOnEachChoice) {
    OnNextModal<CStartMenuDialog>([&](CStartMenuDialog& d) { Escape(d); });
    StartProgram();
    ASSERT_TRUE(UntilSetUp());
    std::vector<int> returned;
    Board().SetStartMenuRunner([&](CSRS2View& view, int& option) {
        const int item = RunStartMenuDialog(view, option);
        returned.push_back(item);
        return item;
    });
    struct Case {
        const char* what;
        int press, release;
        const char* dialog;  // the dialog that comes next ("" none)
    } cases[] = {
        {"normal game", 0, 0, "normal"},        {"dojo", 2, 2, "dojo"}, {"settings", 10, 10, ""},
        {"pressed 0, released on 2", 0, 2, ""}, {"close", 11, 11, ""},
    };
    for (const Case& c : cases) {
        returned.clear();
        std::string came;
        OnNextModal<CStartMenuDialog>([&](CStartMenuDialog& d) {
            const QPoint from = Centre(Item(c.press)), to = Centre(Item(c.release));
            start_menu_test::MoveTo(d, from);
            SendMouse(d, QEvent::MouseButtonPress, from);
            SendMouse(d, QEvent::MouseMove, to, Qt::LeftButton);
            SendMouse(d, QEvent::MouseButtonRelease, to);
            if (c.press != c.release) {
                EXPECT_TRUE(d.isVisible()) << c.what;
                Escape(d);
            }
        });
        auto* timer = new QTimer(&Board());
        QObject::connect(timer, &QTimer::timeout, [&came] {
            QWidget* w = QApplication::activeModalWidget();
            if (!w) return;
            if (dynamic_cast<CNormalGameDialog*>(w)) came = "normal";
            if (dynamic_cast<CDojoDialog*>(w)) came = "dojo";
            if (!came.empty()) Escape(*w);
        });
        timer->start(10);
        app_->Frame()->Action(command::FileNew)->trigger();
        ASSERT_TRUE(platform::PumpUntil([&] { return !returned.empty(); }, 10000)) << c.what;
        platform::PumpEvents(300);
        delete timer;
        EXPECT_EQ(returned, std::vector<int>{c.press == c.release ? c.press : -1}) << c.what;
        EXPECT_EQ(came, c.dialog) << c.what;
        EXPECT_EQ(app_->Frame()->isVisible(), c.press != 11) << c.what;
    }
    Stop();
}

// The toggle clicked in the menu and the menu closed with Esc: the option
// is kept, saved at shutdown, and the next start shows no menu; file-new
// still does, and switching it on there brings it back at the start after.
TEST_F(StartMenuAppTest, TheToggleIsKeptInTheProfileAcrossRuns) {
    int menus = 0, option_seen = -1;
    auto toggle_and_leave = [&](CStartMenuDialog& d) {
        ++menus;
        option_seen = d.Panel().Option();
        Click(d, Centre(Item(CStartMenuWnd::OptionItem)));
        EXPECT_TRUE(d.isVisible());
        Escape(d);
    };
    OnNextModal<CStartMenuDialog>(toggle_and_leave);
    StartProgram();
    ASSERT_TRUE(UntilSetUp());
    ASSERT_EQ(menus, 1);
    EXPECT_EQ(option_seen, 1);
    EXPECT_EQ(app_->show_start_menu, 0);
    Exit();

    // No menu at this start.
    StartProgram();
    ASSERT_TRUE(UntilSetUp());
    EXPECT_EQ(app_->show_start_menu, 0);
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
    EXPECT_EQ(menus, 1);
    OnNextModal<CStartMenuDialog>(toggle_and_leave);
    app_->Frame()->Action(command::FileNew)->trigger();
    ASSERT_TRUE(platform::PumpUntil([&] { return menus == 2; }, 10000));
    EXPECT_EQ(option_seen, 0);
    EXPECT_EQ(app_->show_start_menu, 1);
    Exit();

    OnNextModal<CStartMenuDialog>([&](CStartMenuDialog& d) {
        ++menus;
        option_seen = d.Panel().Option();
        Escape(d);
    });
    StartProgram();
    ASSERT_TRUE(UntilSetUp());
    ASSERT_TRUE(platform::PumpUntil([&] { return menus == 3; }, 10000));
    EXPECT_EQ(option_seen, 1);
}

}  // namespace
