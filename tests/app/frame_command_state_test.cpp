// The main frame asks its owner which commands are enabled and checked: when
// a menu is about to open and, for the toolbar, on a short timer.
#include <gtest/gtest.h>
#include <unistd.h>

#include <QAction>
#include <QMenu>
#include <QMenuBar>
#include <filesystem>
#include <set>

#include "app/commands.h"
#include "app/main_frame.h"
#include "platform/qt_app.h"
#include "platform/window.h"

namespace {

class FrameCommandStateTest : public testing::Test {
protected:
    void SetUp() override {
        platform::EnsureApplication();
        path_ = (std::filesystem::path(testing::TempDir()) /
                 ("frame_state_" + std::to_string(getpid()) + "_" +
                  testing::UnitTest::GetInstance()->current_test_info()->name() + ".ini"))
                    .string();
        std::filesystem::remove(path_);
        profile_ = std::make_unique<platform::Profile>(path_);
        CMainFrame::Hooks hooks;
        hooks.command = [](int) {};
        hooks.handles = [](int id) { return id != command::AppAbout; };
        hooks.enabled = [this](int id) { return enabled_.count(id) != 0; };
        hooks.checked = [this](int id) { return checked_.count(id) != 0; };
        frame_ = std::make_unique<CMainFrame>(*profile_, hooks);
        ASSERT_TRUE(frame_->OnCreate());
    }
    void TearDown() override {
        frame_.reset();
        std::filesystem::remove(path_);
    }
    QMenu* GameMenu() {
        for (QAction* a : frame_->menuBar()->actions())
            if (a->text().toStdString() == "対局(&G)") return a->menu();
        return nullptr;
    }

    std::string path_;
    std::unique_ptr<platform::Profile> profile_;
    std::unique_ptr<CMainFrame> frame_;
    std::set<int> enabled_ = {command::GameHint, command::AppAbout};
    std::set<int> checked_;
};

TEST_F(FrameCommandStateTest, HandledCommandsAreEnabledAsTheOwnerSays) {
    EXPECT_TRUE(frame_->Action(command::GameHint)->isEnabled());
    EXPECT_FALSE(frame_->Action(command::GameMatta)->isEnabled());
    EXPECT_FALSE(frame_->Action(command::AppAbout)->isEnabled()) << "not handled";
    enabled_ = {command::GameMatta};
    checked_ = {command::ReverseBoard};
    frame_->UpdateCommandStates();
    EXPECT_FALSE(frame_->Action(command::GameHint)->isEnabled());
    EXPECT_TRUE(frame_->Action(command::GameMatta)->isEnabled());
    EXPECT_TRUE(frame_->Action(command::ReverseBoard)->isChecked());
    EXPECT_FALSE(frame_->Action(command::KifuWindow)->isChecked());
    checked_.clear();
    frame_->UpdateCommandStates();
    EXPECT_FALSE(frame_->Action(command::ReverseBoard)->isChecked());
}

TEST_F(FrameCommandStateTest, AMenuAboutToOpenAndTheTimerAskAgain) {
    QMenu* menu = GameMenu();
    ASSERT_NE(menu, nullptr);
    enabled_ = {command::GameResign};
    emit menu->aboutToShow();
    EXPECT_TRUE(frame_->Action(command::GameResign)->isEnabled());
    EXPECT_FALSE(frame_->Action(command::GameHint)->isEnabled());
    enabled_ = {command::KifuNext};
    ASSERT_TRUE(platform::PumpUntil([&] { return frame_->Action(command::KifuNext)->isEnabled(); },
                                    CMainFrame::CommandStateMs * 20));
    EXPECT_FALSE(frame_->Action(command::GameResign)->isEnabled());
}

}  // namespace
