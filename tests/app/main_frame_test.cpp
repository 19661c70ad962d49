// The main frame: its menus with the program's texts, the toolbar, the
// status panes, the placement kept in the profile.
#include "app/main_frame.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <QMenuBar>
#include <QToolBar>
#include <filesystem>
#include <set>

#include "app/commands.h"
#include "platform/qt_app.h"

namespace {

class MainFrameTest : public testing::Test {
protected:
    void SetUp() override {
        platform::EnsureApplication();
        path_ = (std::filesystem::path(testing::TempDir()) /
                 ("frame_" + std::to_string(getpid()) + "_" +
                  testing::UnitTest::GetInstance()->current_test_info()->name() + ".ini"))
                    .string();
        std::filesystem::remove(path_);
        profile_ = std::make_unique<platform::Profile>(path_);
    }
    void TearDown() override { std::filesystem::remove(path_); }

    std::unique_ptr<CMainFrame> MakeFrame(std::set<int> handled = {}) {
        CMainFrame::Hooks hooks;
        hooks.command = [this](int id) { commands_.push_back(id); };
        hooks.handles = [handled](int id) { return handled.count(id) != 0; };
        auto frame = std::make_unique<CMainFrame>(*profile_, hooks);
        EXPECT_TRUE(frame->OnCreate());
        return frame;
    }

    std::string path_;
    std::unique_ptr<platform::Profile> profile_;
    std::vector<int> commands_;
};

TEST_F(MainFrameTest, MenusCarryTheProgramsTextsAndOnlyHandledCommandsAreEnabled) {
    auto frame = MakeFrame({command::AppAbout, command::AppExit});
    const QList<QAction*> menus = frame->menuBar()->actions();
    ASSERT_EQ(menus.size(), static_cast<qsizetype>(MenuBarLayout().size()));
    int items = 0;
    for (size_t m = 0; m < MenuBarLayout().size(); ++m) {
        const MenuDefinition& def = MenuBarLayout()[m];
        EXPECT_EQ(menus[static_cast<qsizetype>(m)]->text().toStdString(), def.title);
        for (const MenuItem& item : def.items) {
            if (item.id == 0 || item.id == command::FileMruFirst) continue;
            ++items;
            QAction* a = frame->Action(item.id);
            ASSERT_NE(a, nullptr) << item.id;
            const std::string text = item.text;
            EXPECT_EQ(a->text().toStdString(), text.substr(0, text.find('\t'))) << item.id;
            EXPECT_TRUE(menus[static_cast<qsizetype>(m)]->menu()->actions().contains(a)) << item.id;
            EXPECT_EQ(a->isEnabled(), item.id == command::AppAbout || item.id == command::AppExit) << item.id;
        }
    }
    EXPECT_EQ(items, 30);
    EXPECT_EQ(frame->Action(command::AppAbout)->text().toStdString(), "翠嶺将棋２Olvaのﾊﾞｰｼﾞｮﾝ情報(&V)...");
    EXPECT_EQ(frame->Action(command::FileOpen)->shortcut(), QKeySequence(QStringLiteral("Ctrl+O")));
    frame->Action(command::AppAbout)->trigger();
    EXPECT_EQ(commands_, std::vector<int>{command::AppAbout});
}

TEST_F(MainFrameTest, TheToolbarHoldsItsButtonsInOrder) {
    auto frame = MakeFrame();
    const QList<QToolBar*> bars = frame->findChildren<QToolBar*>();
    ASSERT_EQ(bars.size(), 1);
    std::vector<int> seen;
    for (QAction* a : bars[0]->actions()) {
        if (a->isSeparator()) {
            seen.push_back(0);
            continue;
        }
        for (int id : ToolBarLayout())
            if (id != 0 && frame->Action(id) == a) seen.push_back(id);
    }
    EXPECT_EQ(seen, std::vector<int>(ToolBarLayout().begin(), ToolBarLayout().end()));
    EXPECT_EQ(frame->toolBarArea(bars[0]), Qt::TopToolBarArea);
}

TEST_F(MainFrameTest, StatusPanesTakeTheirTexts) {
    auto frame = MakeFrame();
    frame->SetPaneText(CMainFrame::ThinkingPane, QString::fromUtf8("思考中..."));
    frame->SetPaneText(CMainFrame::ModePane, QString::fromUtf8("対局モード"));
    EXPECT_EQ(frame->PaneText(CMainFrame::ThinkingPane).toStdString(), "思考中...");
    EXPECT_EQ(frame->PaneText(CMainFrame::ModePane).toStdString(), "対局モード");
    EXPECT_EQ(frame->PaneText(7).toStdString(), "");
}

TEST_F(MainFrameTest, TheFirstStartOpens640x480AtTheOriginAndMaximises) {
    auto frame = MakeFrame();
    EXPECT_TRUE(frame->MaximiseAfterShow());
    EXPECT_EQ(frame->geometry(), QRect(0, 0, 640, 480));
}

TEST_F(MainFrameTest, AStoredPlacementIsRestoredAndANineNumberOneIgnored) {
    struct Case {
        const char* stored;
        QRect rect;
        bool maximise;
    };
    const Case cases[] = {
        {"0:1:0:0:0:0:10:10:650:490", QRect(10, 10, 640, 480), false},
        {"2:1:0:0:0:0:10:10:650:490", QRect(10, 10, 640, 480), true},
        {"0:1:0:0:0:0:10:10:650", QRect(0, 0, 640, 480), true},  // nine numbers: none stored
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.stored);
        profile_->WriteString("Settings", "WindowPos", c.stored);
        auto frame = MakeFrame();
        EXPECT_EQ(frame->geometry(), c.rect);
        EXPECT_EQ(frame->MaximiseAfterShow(), c.maximise);
    }
}

TEST_F(MainFrameTest, ClosingSavesThePlacementAndTheBars) {
    {
        auto frame = MakeFrame();
        frame->setGeometry(20, 30, 500, 400);
        frame->close();
    }
    EXPECT_EQ(profile_->GetString("Settings", "WindowPos"), "0:1:0:0:0:0:20:30:520:430");
    EXPECT_NE(platform::LoadBarState(*profile_), "");
    auto again = MakeFrame();
    EXPECT_EQ(again->geometry(), QRect(20, 30, 500, 400));
    EXPECT_FALSE(again->MaximiseAfterShow());
}

TEST_F(MainFrameTest, ClosedMaximisedItStoresTheFlagAndMaximisesNextTime) {
    {
        auto frame = MakeFrame();
        frame->setGeometry(20, 30, 500, 400);
        frame->show();
        frame->showMaximized();
        ASSERT_TRUE(frame->isMaximized());
        frame->close();
    }
    platform::WindowPlacement p;
    ASSERT_TRUE(platform::LoadWindowPlacement(*profile_, &p));
    EXPECT_EQ(p.flags & platform::WindowPlacement::RestoreToMaximized, platform::WindowPlacement::RestoreToMaximized);
    auto again = MakeFrame();
    EXPECT_TRUE(again->MaximiseAfterShow());
}

TEST_F(MainFrameTest, RecentFilesAppearInTheFileMenuAndOpenByIndex) {
    std::vector<int> opened;
    CMainFrame::Hooks hooks;
    hooks.open_recent = [&](int i) { opened.push_back(i); };
    CMainFrame frame(*profile_, hooks);
    ASSERT_TRUE(frame.OnCreate());
    frame.SetRecentFiles({"/r/a.kif", "/r/b.csa"});
    QMenu* file = frame.menuBar()->actions()[0]->menu();
    std::vector<std::string> texts;
    QAction* second = nullptr;
    for (QAction* a : file->actions())
        if (a->text().startsWith(QLatin1Char('&'))) {
            texts.push_back(a->text().toStdString());
            second = a;
        }
    EXPECT_EQ(texts, (std::vector<std::string>{"&1 /r/a.kif", "&2 /r/b.csa"}));
    ASSERT_NE(second, nullptr);
    second->trigger();
    EXPECT_EQ(opened, std::vector<int>{1});
    frame.SetRecentFiles({"/r/c.kif"});
    int now = 0;
    for (QAction* a : file->actions()) now += a->text().startsWith(QLatin1Char('&')) ? 1 : 0;
    EXPECT_EQ(now, 1);
}

}  // namespace
