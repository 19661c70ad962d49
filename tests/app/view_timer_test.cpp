// The board view's timer on the fake millisecond clock, ticked by hand: one
// second per elapsed second, late ticks caught up without drift, a stop and
// resume that keeps the partial second, one view timer at a time, voices
// only for a human side with the switches on; and the view's notice box:
// refused while one is open, closed by its time limit or by the view.
#include <gtest/gtest.h>

#include <QDialog>
#include <QPointer>
#include <QPushButton>
#include <QTimer>

#include "app/dialogs/notice_dialog.h"
#include "app/sound/voice_player.h"
#include "app/srs2_app.h"
#include "app/srs2_doc.h"
#include "app/view/srs2_view.h"
#include "platform/clock.h"
#include "platform/dialogs.h"
#include "platform/qt_app.h"
#include "platform/wave.h"
#include "tests/app/modal_helper.h"
#include "tests/app/voice_folder.h"

namespace {

using test_modal::WhenModal;

// The view with its timer handler in reach.
class TimerView : public CSRS2View {
public:
    using CSRS2View::CSRS2View;
    void Tick(uintptr_t id = ClockTimer) { OnTimer(id); }
};

class ViewTimerTest : public testing::Test {
protected:
    static void SetUpTestSuite() { platform::EnsureApplication(); }

    ViewTimerTest() : app_(test_wave::SharedVoiceFolder()), doc_(app_.Game()), view_(app_, doc_, nullptr) {
        app_.SetupVoicePlayer(dev_);
        Game().mode = ModeGame;
    }

    GameData& Game() { return app_.Game(); }
    ClockState& ClockOf(int side) { return Game().clocks[side]; }
    void SetClock(int side, int mode, int counter, int byoyomi = 0, int periods = 0) {
        ClockState& c = ClockOf(side);
        c = ClockState{};
        c.main_time = mode == 2 ? counter : 0;
        c.byoyomi = byoyomi;
        c.periods = c.periods_left = periods;
        c.mode = mode;
        c.counter = counter;
    }
    // Advances the fake clock and ticks the view once; the voices it asked
    // for have been played when it returns.
    void AdvanceAndTick(uint32_t ms) {
        clock_.Advance(ms);
        view_.Tick();
        ASSERT_TRUE(platform::PumpUntil([&] { return !app_.VoicePlayer()->Busy(); }, 2000));
    }
    std::vector<int> Heard() const {
        std::vector<int> out;
        for (const auto& b : dev_.played)
            for (int v : test_wave::Decode(b)) out.push_back(v);
        return out;
    }

    platform::ScopedFakeClock clock_{0xfffff000u};  // the millisecond clock wraps during the tests
    // A time-up ends the game, whose messages are answered here.
    platform::ScriptedDialogs scripted_;
    platform::ScopedDialogs dialogs_{scripted_};
    platform::RecordingWaveOut dev_;
    CSRS2App app_;
    CSRS2Doc doc_;
    TimerView view_;
};

// Steps of (advance the clock, ticks, the counter after them) on a clock
// that counts up (no clock, mode 0).
TEST_F(ViewTimerTest, CountsOneSecondPerElapsedSecondAndCatchesUpLateTicks) {
    SetClock(0, 0, 0);
    ASSERT_EQ(view_.ControlTimer(0), 0);
    EXPECT_EQ(view_.RunningTimer(), CSRS2View::ClockTimer);
    EXPECT_TRUE(view_.HasTimer(CSRS2View::ClockTimer));
    const struct {
        uint32_t advance;
        int ticks;
        int counter;
    } steps[] = {
        {100, 1, 0},  {899, 1, 0},  // 999 ms: not yet
        {1, 1, 1},                  // 1000 ms: the first second
        {999, 1, 1},  {1, 1, 2},    // exactly 2000
        {3500, 1, 3},               // a tick 3.5 s late counts one second...
        {0, 1, 4},    {0, 1, 5},    // ...and the next ticks the others
        {0, 3, 5},                  // 5500 of 6000: the half second waits
        {500, 1, 6},                // 6000: on time again, no drift
        {999, 1, 6},  {1, 1, 7},
    };
    int n = 0;
    for (const auto& s : steps) {
        for (int i = 0; i < s.ticks; ++i) AdvanceAndTick(i == 0 ? s.advance : 0);
        EXPECT_EQ(ClockOf(0).counter, s.counter) << "step " << n;
        EXPECT_EQ(ClockOf(0).used, s.counter) << "step " << n;
        ++n;
    }
    EXPECT_EQ(ClockOf(1).counter, 0);  // only the side to move
}

TEST_F(ViewTimerTest, OnlyTheSideToMovesClockRuns) {
    Game().position().set_side(1);
    SetClock(0, 2, 100, 30);
    SetClock(1, 2, 100, 30);
    view_.ControlTimer(0);
    for (int i = 0; i < 3; ++i) AdvanceAndTick(1000);
    EXPECT_EQ(ClockOf(0).counter, 100);
    EXPECT_EQ(ClockOf(1).counter, 97);
    EXPECT_EQ(ClockOf(1).used, 3);
}

// Stopped after 700 ms of a second, the clock counts that second 300 ms
// after it resumes; a fresh start would wait the whole second.
TEST_F(ViewTimerTest, ResumingKeepsThePartOfTheSecondCountedBeforeTheStop) {
    const struct {
        int restart;      // 1 resume, 0 start
        uint32_t first;   // ms after the restart of the tick that must not count
        uint32_t second;  // ms after the restart of the tick that must count
    } cases[] = {{1, 299, 300}, {0, 999, 1000}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.restart);
        SetClock(0, 0, 0);
        ASSERT_EQ(view_.ControlTimer(0), 0);
        AdvanceAndTick(1000);
        AdvanceAndTick(700);
        EXPECT_EQ(ClockOf(0).counter, 1);
        ASSERT_EQ(view_.ControlTimer(2), 0);
        EXPECT_EQ(view_.RunningTimer(), 0u);
        EXPECT_FALSE(view_.HasTimer(CSRS2View::ClockTimer));
        AdvanceAndTick(5000);  // a tick of a stopped clock counts nothing
        EXPECT_EQ(ClockOf(0).counter, 1);
        ASSERT_EQ(view_.ControlTimer(c.restart), 0);
        AdvanceAndTick(c.first);
        EXPECT_EQ(ClockOf(0).counter, 1);
        AdvanceAndTick(c.second - c.first);
        EXPECT_EQ(ClockOf(0).counter, 2);
        AdvanceAndTick(999);
        EXPECT_EQ(ClockOf(0).counter, 2);
        AdvanceAndTick(1);
        EXPECT_EQ(ClockOf(0).counter, 3);
        view_.ControlTimer(2);
    }
}

// Commands in order with their results and the timer that runs after each.
TEST_F(ViewTimerTest, OnlyOneViewTimerRunsAtATime) {
    const struct {
        int command;
        int result;
        uintptr_t running;
    } steps[] = {
        {0, 0, 1},  {0, -1, 1}, {1, -1, 1},  {3, -1, 1},  {4, -1, 1}, {6, -1, 1}, {5, 0, 1},   {9, 0, 1},
        {2, 0, 0},  {3, 0, 2},  {0, -1, 2},  {1, -1, 2},  {4, -1, 2}, {8, -1, 2}, {2, 0, 2},   {5, 0, 0},
        {4, 0, 2},  {5, 0, 0},  {6, 0, 3},   {9, 0, 3},   {7, 0, 0},  {8, 0, 4},  {10, -1, 4}, {9, 0, 0},
        {10, 0, 5}, {11, 0, 0}, {12, -1, 0}, {-1, -1, 0}, {0, 0, 1},  {2, 0, 0},
    };
    int n = 0;
    for (const auto& s : steps) {
        EXPECT_EQ(view_.ControlTimer(s.command), s.result) << "step " << n << " command " << s.command;
        EXPECT_EQ(view_.RunningTimer(), s.running) << "step " << n;
        for (uintptr_t id = 1; id <= 5; ++id) EXPECT_EQ(view_.HasTimer(id), id == s.running) << "step " << n;
        ++n;
    }
}

// The replay's ticks leave the game clock alone, and the clock's ticks do
// nothing while the replay runs.
TEST_F(ViewTimerTest, TheReplayTimerLeavesTheGameClockAlone) {
    SetClock(0, 0, 0);
    ASSERT_EQ(view_.ControlTimer(3), 0);
    clock_.Advance(5000);
    view_.Tick(CSRS2View::ClockTimer);
    view_.Tick(CSRS2View::ReplayTimer);
    EXPECT_EQ(ClockOf(0).counter, 0);
    view_.ControlTimer(5);
    ASSERT_EQ(view_.ControlTimer(0), 0);
    AdvanceAndTick(1000);
    view_.Tick(CSRS2View::ReplayTimer);
    EXPECT_EQ(ClockOf(0).counter, 1);
}

// Sudden death with 12 seconds left: the voices count only for a human side
// with both the voice switch and the byoyomi switch on.
TEST_F(ViewTimerTest, VoicesCountOnlyForAHumanWithTheSwitchesOn) {
    const struct {
        int player;
        int voice_switch, byoyomi_switch;
        std::vector<int> heard;
    } cases[] = {
        {0, 1, 1, {14, 10, 9}},
        {1, 1, 1, {}},
        {0, 0, 1, {}},
        {0, 1, 0, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.player << c.voice_switch << c.byoyomi_switch);
        dev_.played.clear();
        Game().player[0] = c.player;
        Game().sound[0] = c.voice_switch;
        Game().sound[4] = c.byoyomi_switch;
        SetClock(0, 2, 12);
        view_.ControlTimer(0);
        for (int i = 0; i < 4; ++i) AdvanceAndTick(1000);
        view_.ControlTimer(2);
        EXPECT_EQ(ClockOf(0).counter, 8);
        EXPECT_EQ(Heard(), c.heard);
    }
}

// One second of sudden death left: the computer's answer, which its thread
// pads to 950 ms, may come after the second has passed; its clock stands
// there while it thinks, and the human's runs out.
TEST_F(ViewTimerTest, TheComputerIsNotTimedOutInItsLastSecondOfSuddenDeath) {
    const struct {
        int player;
        int counter, used;
    } cases[] = {{1, 1, 0}, {0, 0, 1}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.player);
        Game().player[0] = c.player;
        SetClock(0, 2, 1);
        ASSERT_EQ(view_.ControlTimer(0), 0);
        AdvanceAndTick(960);
        AdvanceAndTick(40);
        EXPECT_EQ(ClockOf(0).counter, c.counter);
        EXPECT_EQ(ClockOf(0).used, c.used);
        if (c.player == 1) {
            for (int i = 0; i < 5; ++i) AdvanceAndTick(1000);
            EXPECT_EQ(ClockOf(0).counter, 1);
            EXPECT_EQ(ClockOf(0).used, 0);
        }
        view_.ControlTimer(2);
    }
}

TEST_F(ViewTimerTest, ANoticeBoxAskedForWhileOneIsOpenIsRefused) {
    int inner = 99;
    WhenModal([&](QWidget* w) {
        EXPECT_EQ(view_.NoticeBox(), w);
        inner = view_.ShowNoticeCentred("二つ目", "開きません", "ＯＫ");
        EXPECT_EQ(QApplication::activeModalWidget(), w);
        static_cast<CNoticeDialog*>(w)->Button(1)->click();
    });
    EXPECT_EQ(view_.ShowNotice("成り", "成りますか", "成(&Y)\n不成(&N)", 0, -1, -1), 1);
    EXPECT_EQ(inner, -1);
    EXPECT_EQ(view_.NoticeBox(), nullptr);
    // The box is gone; the next one opens.
    WhenModal([&](QWidget* w) { static_cast<CNoticeDialog*>(w)->Button(0)->click(); });
    EXPECT_EQ(view_.ShowNoticeCentred("成り", "成りますか", "成(&Y)\n不成(&N)"), 0);
}

TEST_F(ViewTimerTest, TheViewClosesItsNoticeBoxWithMinusOne) {
    EXPECT_FALSE(view_.CloseNoticeNow());
    bool closed = false;
    WhenModal([&](QWidget*) { closed = view_.CloseNoticeNow(); });
    EXPECT_EQ(view_.ShowNoticeCentred("成り", "成りますか", "成(&Y)\n不成(&N)"), -1);
    EXPECT_TRUE(closed);
    EXPECT_EQ(view_.NoticeBox(), nullptr);
}

// The time limit is looked at by the view's timer: the box stays open
// until the limit has passed on the millisecond clock.
TEST_F(ViewTimerTest, ANoticeBoxClosesWhenItsTimeLimitHasPassed) {
    SetClock(0, 0, 0);
    ASSERT_EQ(view_.ControlTimer(0), 0);
    bool open_before = false;
    WhenModal([&](QWidget* w) {
        clock_.Advance(2999);
        view_.Tick();
        platform::PumpEvents(20);
        open_before = w->isVisible() && view_.NoticeBox() == w;
        clock_.Advance(1);
        view_.Tick();
        // The close is posted; should it not come, the box is answered later.
        QTimer::singleShot(3000, [box = QPointer<QWidget>(w)] {
            if (box) static_cast<CNoticeDialog*>(box.data())->Button(0)->click();
        });
    });
    EXPECT_EQ(view_.ShowNotice("時間", "お待ちください", "ＯＫ", 3000, -1, -1), -1);
    EXPECT_TRUE(open_before);
    view_.ControlTimer(2);

    // Without a limit the box stays until it is answered.
    WhenModal([&](QWidget* w) {
        clock_.Advance(100000);
        view_.Tick();
        platform::PumpEvents(20);
        EXPECT_TRUE(w->isVisible());
        static_cast<CNoticeDialog*>(w)->Button(0)->click();
    });
    view_.ControlTimer(0);
    EXPECT_EQ(view_.ShowNotice("時間", "お待ちください", "ＯＫ", 0, -1, -1), 0);
    view_.ControlTimer(2);
}

}  // namespace
