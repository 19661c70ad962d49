// The view's commands in the frame: the buttons and menu items follow the
// game's rules, a button runs the view's command, and the start menu runs
// through its seam after the first paint.
#include <gtest/gtest.h>

#include <QAction>

#include "app/commands.h"
#include "app/view/view_commands.h"
#include "tests/app/view_game_fixture.h"

namespace {

using view_test::ViewGameTest;

TEST_F(ViewGameTest, TheFramesButtonsFollowTheGameAndRunTheViewsCommands) {
    CMainFrame& frame = *app_.Frame();
    StartEven(0, 0);
    frame.UpdateCommandStates();
    EXPECT_TRUE(frame.Action(command::GameResign)->isEnabled());
    EXPECT_FALSE(frame.Action(command::GameMatta)->isEnabled()) << "nothing to take back";
    EXPECT_FALSE(frame.Action(command::GameNormal)->isEnabled()) << "a game runs";
    EXPECT_FALSE(frame.Action(command::KifuNext)->isEnabled());
    EXPECT_FALSE(frame.Action(command::ReverseBoard)->isChecked());
    ASSERT_EQ(UserMove("7g7f"), 1);
    ASSERT_EQ(UserMove("3c3d"), 1);
    frame.UpdateCommandStates();
    EXPECT_TRUE(frame.Action(command::GameMatta)->isEnabled());
    frame.Action(command::GameResign)->trigger();
    EXPECT_EQ(Last().type, NodeToryo);
    EXPECT_EQ(Game().mode & 0xf, ModeViewing);
    frame.UpdateCommandStates();
    EXPECT_FALSE(frame.Action(command::GameResign)->isEnabled());
    EXPECT_TRUE(frame.Action(command::GameNormal)->isEnabled());
    EXPECT_TRUE(frame.Action(command::KifuFirst)->isEnabled());
    // The reversed board is checked.
    frame.Action(command::ReverseBoard)->trigger();
    frame.UpdateCommandStates();
    EXPECT_EQ(frame.Action(command::ReverseBoard)->isChecked(), !View().NormalOrientation());
    // A command the rules refuse does nothing, even when asked directly.
    const int nodes = Game().record().count();
    View().OnCommand(command::GameMatta);
    EXPECT_EQ(Game().record().count(), nodes);
}

TEST_F(ViewGameTest, TheStartMenuRunsAfterTheFirstPaintAndItsChoiceIsActedOn) {
    int runs = 0;
    View().SetStartMenuRunner([&](CSRS2View& view, int& option) {
        EXPECT_EQ(&view, &View());
        ++runs;
        option = 0;  // the user switched the option off
        return 11;   // close the main window
    });
    app_.show_start_menu = 1;
    app_.Frame()->show();
    ASSERT_TRUE(Until([&] { return runs == 1; }));
    EXPECT_EQ(app_.show_start_menu, 0) << "the option as edited is kept";
    ASSERT_TRUE(Until([&] { return !app_.Frame()->isVisible(); }));
    // Cancelled (-1): no choice is acted on, the option is kept anyway.
    View().SetStartMenuRunner([&](CSRS2View&, int& option) {
        ++runs;
        option = 1;
        return -1;
    });
    View().SendMessage(CSRS2View::WM_SHOW_START_MENU);
    EXPECT_EQ(runs, 2);
    EXPECT_EQ(app_.show_start_menu, 1);
}

}  // namespace
