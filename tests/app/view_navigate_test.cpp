// Record navigation in the board view: the steps, the replay at each speed
// with its read-out, and the move-list window that follows the record and
// moves it when the user chooses a line outside a game.
#include <gtest/gtest.h>

#include <QEvent>
#include <QListWidget>
#include <QPixmap>
#include <filesystem>

#include "app/commands.h"
#include "app/dialogs/kifu_window.h"
#include "app/sound/voice_player.h"
#include "platform/wave.h"
#include "platform/window.h"
#include "tests/app/navigate_fixture.h"
#include "tests/app/wave_builder.h"

namespace {

using nav_test::ClickLine;
using nav_test::Lines;
using nav_test::ViewWorld;

// Counts the view's paint events.
class PaintCounter : public QObject {
public:
    explicit PaintCounter(QWidget* widget) { widget->installEventFilter(this); }
    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() == QEvent::Paint) ++paints;
        return false;
    }
    int paints = 0;
};

class ViewNavigate : public testing::Test {
protected:
    ViewNavigate() {
        world.Play(nav_test::OpeningMoves);
        for (int i = 0; i <= 6; ++i) sfen.push_back(world.SfenAt(i));
    }
    GameData& game() { return world.game(); }
    CSRS2View& view() { return *world.view; }
    void GoTo(int index) {
        game().GoTo(index);
        ASSERT_EQ(game().index(), index);
    }

    ViewWorld world;
    std::vector<std::string> sfen;  // the position at each index
};

TEST_F(ViewNavigate, StepRecordMovesByItsStepAndSaysWhetherTheMoveChanged) {
    struct Case {
        int from, step, result, to;
    };
    const Case cases[] = {
        {3, 1, 0, 4},  {3, -1, 0, 2},  {3, -3, 0, 0},  {3, 3, 0, 6},  {0, 3, 0, 6},   {6, -3, 0, 0},
        {6, 1, -1, 6}, {0, -1, -1, 0}, {0, -3, -1, 0}, {6, 3, -1, 6}, {6, -1, 0, 5},  {0, 1, 0, 1},
        {3, 0, -1, 3}, {3, 2, -1, 3},  {3, -2, -1, 3}, {3, 4, -1, 3}, {3, -4, -1, 3},
    };
    for (const Case& c : cases) {
        GoTo(c.from);
        EXPECT_EQ(view().StepRecord(c.step), c.result) << c.from << " by " << c.step;
        EXPECT_EQ(game().index(), c.to) << c.from << " by " << c.step;
        EXPECT_EQ(ToSfen(game().position()), sfen[static_cast<size_t>(c.to)]) << c.from << " by " << c.step;
        EXPECT_EQ(game().node(), game().record().GetNode(c.to));
    }
}

// Next at the end and Prev at the start change nothing and draw nothing; a
// real step is drawn and selects its line.
TEST_F(ViewNavigate, NextAtTheEndAndPrevAtTheStartDrawNothing) {
    CKifuWindow* window = view().CreateKifuWindow();
    view().resize(300, 200);
    view().show();
    PaintCounter counter(&view());
    ASSERT_TRUE(platform::PumpUntil([&] { return counter.paints > 0; }, 5000));

    for (int end : {6, 0}) {
        GoTo(end);
        view().RefillKifuWindow();
        platform::PumpEvents(50);
        counter.paints = 0;
        end == 6 ? view().OnKifuNext() : view().OnKifuPrev();
        EXPECT_EQ(view().StepRecord(end == 6 ? 1 : -1), -1);
        platform::PumpEvents(50);
        platform::PumpEvents(50);
        EXPECT_EQ(counter.paints, 0) << end;
        EXPECT_EQ(game().index(), end);
        EXPECT_EQ(window->SelectedLine(), end);

        end == 6 ? view().OnKifuPrev() : view().OnKifuNext();
        const int moved = end == 6 ? 5 : 1;
        EXPECT_EQ(game().index(), moved);
        EXPECT_EQ(window->SelectedLine(), moved);
        EXPECT_TRUE(platform::PumpUntil([&] { return counter.paints > 0; }, 5000)) << end;
    }
    view().OnKifuFirst();
    EXPECT_EQ(game().index(), 0);
    view().OnKifuLast();
    EXPECT_EQ(game().index(), 6);
    EXPECT_EQ(window->SelectedLine(), 6);
}

// Ticks until the replay ends; the ticks (1-based) at which the move changed.
std::vector<int> ReplayTicks(CSRS2View& view, GameData& game, int direction, int limit = 1000) {
    std::vector<int> steps;
    view.BeginReplay(direction);
    for (int tick = 1; tick <= limit && view.ReplayDirection() != 0; ++tick) {
        const int before = game.index();
        view.OnReplayTick();
        if (game.index() != before) steps.push_back(tick);
    }
    return steps;
}

// 50 ms ticks: the first step at the first tick, then one every speed / 50
// ticks; the replay ends at the end of the record, at the tick after the
// last step's wait.
TEST_F(ViewNavigate, TheReplayStepsAtTheSetSpeedAndEndsAtTheEnd) {
    struct Case {
        int speed;
        std::vector<int> steps;
    };
    const Case cases[] = {
        {50, {1, 2, 3, 4, 5, 6}},         {200, {1, 5, 9, 13, 17, 21}},       {500, {1, 11, 21, 31, 41, 51}},
        {1000, {1, 21, 41, 61, 81, 101}}, {2000, {1, 41, 81, 121, 161, 201}}, {0, {1, 2, 3, 4, 5, 6}},
    };
    for (const Case& c : cases) {
        GoTo(0);
        game().replay_speed = c.speed;
        EXPECT_EQ(ReplayTicks(view(), game(), 1), c.steps) << c.speed;
        EXPECT_EQ(game().index(), 6);
        EXPECT_EQ(ToSfen(game().position()), sfen[6]);
        EXPECT_EQ(view().ReplayDirection(), 0) << "the replay ended";
        view().OnReplayTick();  // a late tick changes nothing
        EXPECT_EQ(game().index(), 6);

        EXPECT_EQ(ReplayTicks(view(), game(), -1), c.steps) << "backward at " << c.speed;
        EXPECT_EQ(game().index(), 0);
        EXPECT_EQ(ToSfen(game().position()), sfen[0]);
        EXPECT_EQ(view().ReplayDirection(), 0);
    }
}

TEST_F(ViewNavigate, TheReplayFromTheMiddleStopsAtEitherEnd) {
    game().replay_speed = 50;
    GoTo(4);
    EXPECT_EQ(ReplayTicks(view(), game(), 1), (std::vector<int>{1, 2}));
    GoTo(4);
    EXPECT_EQ(ReplayTicks(view(), game(), -1), (std::vector<int>{1, 2, 3, 4}));
    // At the end already: the first tick ends it.
    GoTo(6);
    view().BeginReplay(1);
    view().OnReplayTick();
    EXPECT_EQ(view().ReplayDirection(), 0);
    EXPECT_EQ(game().index(), 6);
}

// The replay with the voices on a device that plays only when the test says
// so: each move is read before the next step, however short the speed.
class ReplayReadOut : public ViewNavigate {
protected:
    static void SetUpTestSuite() { folder_ = new std::string(test_wave::MakeVoiceFolder("nav_voices")); }
    static void TearDownTestSuite() {
        std::filesystem::remove_all(*folder_);
        delete folder_;
        folder_ = nullptr;
    }
    ReplayReadOut() : device(false) {
        world.app.SetInstallFolder(*folder_);
        EXPECT_EQ(world.app.SetupVoicePlayer(device), CVoicePlayer::Ready);
        voice = world.app.VoicePlayer();
    }
    std::vector<std::vector<int>> Played() const {
        std::vector<std::vector<int>> out;
        for (const auto& buffer : device.played) out.push_back(test_wave::Decode(buffer));
        return out;
    }
    std::vector<int> VoicesOf(int index) {
        return CVoicePlayer::MoveVoices(game().record().GetNode(index)->text, game().position().code());
    }

    platform::RecordingWaveOut device;
    CVoicePlayer* voice = nullptr;
    static std::string* folder_;
};
std::string* ReplayReadOut::folder_ = nullptr;

TEST_F(ReplayReadOut, EachMoveIsReadBeforeTheNextStep) {
    ASSERT_NE(voice, nullptr);
    for (int speed : {50, 500}) {
        device.played.clear();
        GoTo(0);
        game().replay_speed = speed;
        view().BeginReplay(1);
        std::vector<std::vector<int>> expected;
        for (int move = 1; move <= 6; ++move) {
            // Ticks until the step (at most the speed's wait).
            for (int tick = 0; tick < speed / 50 + 1 && game().index() < move; ++tick) view().OnReplayTick();
            ASSERT_EQ(game().index(), move) << speed;
            expected.push_back(VoicesOf(move));
            ASSERT_TRUE(platform::PumpUntil([&] { return voice->Playing() != 0; }, 5000));
            // However long the read-out takes, no step.
            for (int tick = 0; tick < 3 * (speed / 50) + 5; ++tick) view().OnReplayTick();
            EXPECT_EQ(game().index(), move) << speed;
            EXPECT_EQ(view().ReplayCountdown(), 1);
            EXPECT_EQ(Played(), expected) << speed;
            ASSERT_TRUE(device.Finish());
            ASSERT_TRUE(platform::PumpUntil([&] { return !voice->Busy(); }, 5000));
        }
        view().OnReplayTick();  // the last read-out done: the end ends the replay
        EXPECT_EQ(view().ReplayDirection(), 0);
        EXPECT_EQ(Played(), expected);
        EXPECT_EQ(expected.front(), (std::vector<int>{61, 95 + 9 * 6 + 5, 76}));  // ▲７六歩
    }
}

// The replay reads only with the voices, the reading during replay, a
// player, and forward: otherwise it never waits for the player either.
TEST_F(ReplayReadOut, WithoutTheReadingSwitchesOrBackwardNothingIsReadAndNothingWaits) {
    struct Case {
        int use_voice, replay_voice, direction;
    };
    const Case cases[] = {{1, 0, 1}, {0, 1, 1}, {0, 0, 1}, {1, 1, -1}};
    game().replay_speed = 50;
    for (const Case& c : cases) {
        GoTo(c.direction > 0 ? 0 : 6);
        game().sound[0] = c.use_voice;
        game().sound[3] = c.replay_voice;
        voice->Say(40);  // the player is busy the whole time
        ASSERT_TRUE(platform::PumpUntil([&] { return voice->Playing() != 0; }, 5000));
        device.played.clear();
        EXPECT_EQ(ReplayTicks(view(), game(), c.direction), (std::vector<int>{1, 2, 3, 4, 5, 6}))
            << c.use_voice << c.replay_voice << c.direction;
        platform::PumpEvents(20);
        EXPECT_TRUE(device.played.empty());
        EXPECT_EQ(voice->PendingCount(), 0);
        ASSERT_TRUE(device.Finish());
        ASSERT_TRUE(platform::PumpUntil([&] { return !voice->Busy(); }, 5000));
    }
}

// A result node at the end is stepped to like a move and says nothing.
TEST_F(ReplayReadOut, AResultNodeIsSteppedToAndReadAsNothing) {
    world.Resign();
    GoTo(5);
    game().replay_speed = 50;
    EXPECT_EQ(ReplayTicks(view(), game(), 1, 3), (std::vector<int>{1}));
    ASSERT_TRUE(platform::PumpUntil([&] { return voice->Playing() != 0; }, 5000));
    ASSERT_TRUE(device.Finish());
    ASSERT_TRUE(platform::PumpUntil([&] { return !voice->Busy(); }, 5000));
    EXPECT_EQ(ReplayTicks(view(), game(), 1), (std::vector<int>{1}));
    EXPECT_EQ(game().index(), 7);
    EXPECT_EQ(ToSfen(game().position()), sfen[6]);
    platform::PumpEvents(20);
    EXPECT_EQ(Played(), (std::vector<std::vector<int>>{VoicesOf(6)}));
}

TEST_F(ViewNavigate, TheMoveListFollowsTheRecord) {
    EXPECT_EQ(view().KifuWindow(), nullptr);
    EXPECT_EQ(view().PlaceKifuWindow(), 0);
    CKifuWindow* window = view().CreateKifuWindow();
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(view().CreateKifuWindow(), window) << "one window for the view";
    EXPECT_TRUE(window->isVisible());
    EXPECT_TRUE(window->testAttribute(Qt::WA_ShowWithoutActivating));
    EXPECT_TRUE(window->isWindow());
    EXPECT_EQ(window->parentWidget(), &view()) << "owned by the view";
    EXPECT_EQ(Lines(*window), nav_test::OpeningLines);
    EXPECT_EQ(window->SelectedLine(), 6);

    for (int step : {-1, -1, -3, 1, 3}) {
        view().StepRecord(step);
        EXPECT_EQ(window->SelectedLine(), game().index()) << step;
    }
    GoTo(2);
    world.Play({"2e2d"});
    view().RefillKifuWindow();
    std::vector<std::string> lines = nav_test::OpeningLines;
    lines.push_back("7手：▲２四歩");
    EXPECT_EQ(Lines(*window), lines);
    EXPECT_EQ(window->SelectedLine(), 7);
    game().record().WriteText(*window);  // a refill by the record alone
    view().RefillKifuWindow();
    EXPECT_EQ(window->LineCount(), 8);

    // A picture to look at: the list with the current move selected.
    view().StepRecord(-1);
    window->resize(200, 220);
    platform::PumpEvents(20);
    const std::filesystem::path artefacts = std::filesystem::path(SR_BIN_DIR).parent_path() / "tests" / "artefacts";
    std::filesystem::create_directories(artefacts);
    EXPECT_TRUE(window->grab().save(QString::fromStdString((artefacts / "kifu_window.png").string())));
}

// In record viewing, board edit, a suspended game and a mate problem while
// the computer does not think, a click moves the record to the line; in a
// game (or while the computer thinks on a mate problem) it only sets the
// selection back.
TEST_F(ViewNavigate, AClickOnALineJumpsThereOutsideAGame) {
    CKifuWindow* window = view().CreateKifuWindow();
    window->resize(240, 400);
    struct Case {
        int mode;
        bool jumps;
    };
    const Case cases[] = {
        {ModeViewing, true}, {ModeEdit, true},         {ModeViewing | 0x40, true}, {ModeTsume, true},
        {ModeGame, false},   {ModeGame | 0x40, false}, {ModeTsume | 0x10, false},  {ModeGame | 0x10, false},
    };
    for (const Case& c : cases) {
        game().mode = c.mode;
        for (int line : {3, 0, 6, 1}) {
            GoTo(5);
            view().RefillKifuWindow();
            ClickLine(*window, line);
            const int expected = c.jumps ? line : 5;
            EXPECT_EQ(game().index(), expected) << "mode " << c.mode << " line " << line;
            EXPECT_EQ(ToSfen(game().position()), sfen[static_cast<size_t>(expected)]);
            EXPECT_EQ(window->SelectedLine(), expected) << "mode " << c.mode << " line " << line;
            EXPECT_EQ(window->List()->currentRow(), expected);
        }
    }
}

TEST_F(ViewNavigate, TheCallbackPassesAStatusOnAndIgnoresTheCurrentLine) {
    GoTo(4);
    EXPECT_EQ(CSRS2View::KifuSelectCallback(&view(), 7, 1), 7);
    EXPECT_EQ(game().index(), 4);
    EXPECT_EQ(CSRS2View::KifuSelectCallback(&view(), 0, 4), 0);
    EXPECT_EQ(game().index(), 4);
    EXPECT_EQ(CSRS2View::KifuSelectCallback(&view(), 0, 2), 0);
    EXPECT_EQ(game().index(), 2);
}

TEST_F(ViewNavigate, TheWindowCommandShowsAndHidesTheList) {
    EXPECT_TRUE(view().IsCommandEnabled(command::KifuWindow));
    EXPECT_FALSE(view().IsCommandChecked(command::KifuWindow));
    view().OnCommand(command::KifuWindow);  // made and shown
    ASSERT_NE(view().KifuWindow(), nullptr);
    EXPECT_TRUE(view().KifuWindow()->isVisible());
    EXPECT_TRUE(view().IsCommandChecked(command::KifuWindow));
    view().OnKifuWindow();
    EXPECT_FALSE(view().KifuWindow()->isVisible());
    EXPECT_FALSE(view().IsCommandChecked(command::KifuWindow));
    view().OnKifuWindow();
    EXPECT_TRUE(view().KifuWindow()->isVisible());
    view().KifuWindow()->close();  // the close box hides it
    EXPECT_FALSE(view().IsCommandChecked(command::KifuWindow));
}

// 32793..32799 with at least one move and the record viewable; the window
// toggle always.
TEST_F(ViewNavigate, TheStepCommandsAreEnabledWithMovesOutsideAGame) {
    struct Case {
        int mode;
        bool enabled;
    };
    const Case cases[] = {
        {ModeViewing, true},       {ModeEdit, true},  {ModeTsume, true},        {ModeViewing | 0x40, true},
        {ModeTsume | 0x10, false}, {ModeGame, false}, {ModeGame | 0x40, false},
    };
    for (const Case& c : cases) {
        game().mode = c.mode;
        for (int id = command::KifuFirst; id <= command::KifuLast; ++id) {
            EXPECT_EQ(view().IsCommandEnabled(id), c.enabled) << c.mode << " " << id;
        }
    }
    game().mode = ModeViewing;
    while (game().record().count() > 1) world.doc.TakeBack();
    EXPECT_FALSE(view().IsCommandEnabled(command::KifuNext));
    EXPECT_TRUE(view().IsCommandEnabled(command::KifuWindow));
    EXPECT_TRUE(view().HandlesCommand(command::KifuStop));
}

TEST(KifuWindowPlace, TheLayoutGivesTheWindowsPlaceFromTheViewsCorner) {
    DesignLayout layout;
    layout.SetValue(29, 610);
    layout.SetValue(30, -20);
    layout.SetValue(31, 180);
    layout.SetValue(32, 400);
    EXPECT_EQ(CSRS2View::KifuWindowRect(layout, QPoint(100, 50)), QRect(710, 30, 180, 400));
}

}  // namespace
