// The clock's time-up on the game's road, in the started application with
// the scripted engine: the human who runs out of time loses with a time-up
// node and the clock stops; a time-up closes an open notice box first; the
// computer in its last second of sudden death is not timed out while it
// thinks, and its answer is played.  The view's timer is ticked by hand on
// the fake millisecond clock.
#include <gtest/gtest.h>

#include "app/dialogs/notice_dialog.h"
#include "tests/app/modal_helper.h"
#include "tests/app/view_game_fixture.h"

namespace {

class ViewTimeUpTest : public view_test::ViewGameTest {
protected:
    // Sudden death for the side: main time only, `left` seconds of it left.
    void SuddenDeath(int side, int left) { Game().clocks[side] = ClockState{300, 0, 0, 0, 2, left, 0}; }
    void AdvanceAndTick(uint32_t ms) {
        clock_.Advance(ms);
        View().OnTimer(CSRS2View::ClockTimer);
    }
    bool EndsWithTimeUp() { return Moves() >= 1 && Last().type == NodeTimeUp; }
};

TEST_F(ViewTimeUpTest, TheHumanWhoseTimeRunsOutLosesOnTime) {
    StartEven(0, 1);
    SuddenDeath(0, 2);
    View().OnTurnChanged();
    ASSERT_EQ(View().RunningTimer(), CSRS2View::ClockTimer);
    AdvanceAndTick(1000);
    EXPECT_EQ(Game().clocks[0].counter, 1);
    EXPECT_EQ(Moves(), 0);
    AdvanceAndTick(1000);
    ASSERT_TRUE(EndsWithTimeUp());
    EXPECT_EQ(Last().piece, 0 * 16 + Ou);
    EXPECT_EQ(Game().clocks[0].counter, 0);
    EXPECT_EQ(View().RunningTimer(), 0u);
    EXPECT_EQ(Moves(), 1);
}

TEST_F(ViewTimeUpTest, ATimeUpClosesTheOpenNoticeBoxFirst) {
    StartEven(0, 1);
    SuddenDeath(0, 1);
    View().OnTurnChanged();
    int moves_while_open = -1;
    test_modal::WhenModal([&](QWidget*) {
        moves_while_open = Moves();
        AdvanceAndTick(1000);
    });
    EXPECT_EQ(View().ShowNoticeCentred("成り", "成りますか", "成(&Y)\n不成(&N)"), -1);
    EXPECT_EQ(moves_while_open, 0);
    EXPECT_TRUE(EndsWithTimeUp());
    EXPECT_EQ(View().NoticeBox(), nullptr);
}

TEST_F(ViewTimeUpTest, ATimeUpPutsALiftedPieceBack) {
    StartEven(0, 1);
    SuddenDeath(0, 1);
    View().OnTurnChanged();
    ASSERT_TRUE(View().PickUp(7, 7, -1, -1));
    ASSERT_EQ(Game().position().square(7, 7), 0);  // the pawn is in the hand of the user
    AdvanceAndTick(1000);
    EXPECT_TRUE(EndsWithTimeUp());
    EXPECT_EQ(View().DragState(), 0);
    EXPECT_EQ(View().LiftedPiece(), 0);
    EXPECT_EQ(Game().position().square(7, 7), Fu);
}

// The computer's answer, which its thread pads to 950 ms, is posted to the
// view after the last second has passed: the clock stands in that second,
// and the move is played.
TEST_F(ViewTimeUpTest, TheComputerWithOneSecondOfSuddenDeathIsNotTimedOutWhileItThinks) {
    StartEven(1, 0);
    SuddenDeath(0, 1);
    fake_engine::Think think;  // 7g7f, the fake clock moved on 1200 ms by the think
    think.clock_ms = 1200;
    engine().Script(think);
    const uint32_t start = clock_.NowMs();
    View().OnTurnChanged();
    // Without running the view's messages: the answer waits in its queue.
    for (int i = 0; i < 5000 && clock_.NowMs() - start < 1200; ++i) platform::SleepMs(1);
    ASSERT_GE(clock_.NowMs() - start, 1200u) << "the think did not move the clock on";
    ASSERT_EQ(engine().SeenThinks().size(), 1u);
    EXPECT_EQ(engine().SeenThinks()[0].mochi, 100);
    View().OnTimer(CSRS2View::ClockTimer);
    AdvanceAndTick(1000);
    EXPECT_FALSE(EndsWithTimeUp());
    EXPECT_EQ(Game().clocks[0].counter, 1);
    ASSERT_TRUE(Until([&] { return Moves() == 1; }));
    EXPECT_EQ(Last().type, NodeMove);
    EXPECT_EQ(Last().to_file, 7);
    EXPECT_EQ(Last().to_rank, 6);
}

}  // namespace
