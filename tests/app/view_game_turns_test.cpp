// The turn change and the computer's answers against the scripted engine:
// the think requests' time values by clock mode and level, the reply played
// with its strategy and prediction, the think ahead, take-back of two moves
// and of one with the clocks given back, hints, resignation, suspension and
// resumption, the thinking text cleared whenever a think ends.
#include <gtest/gtest.h>

#include "app/commands.h"
#include "app/view/think_times.h"
#include "app/view/view_commands.h"
#include "tests/app/modal_helper.h"
#include "tests/app/view_game_fixture.h"

namespace {

using comp_test::Packed;
using view_test::ViewGameTest;

constexpr const char* Thinking = "思考中...";

fake_engine::Think Reply(int ff, int fr, int tf, int tr, int senkei = 3, int yosoku = 0) {
    fake_engine::Think t;
    t.reply[0] = static_cast<std::uint8_t>(ff);
    t.reply[1] = static_cast<std::uint8_t>(fr);
    t.reply[2] = static_cast<std::uint8_t>(tf);
    t.reply[3] = static_cast<std::uint8_t>(tr);
    t.senkei_out = senkei;
    t.yosoku_out = yosoku;
    return t;
}

fake_engine::Think Resigns() {
    fake_engine::Think t;
    t.result = ChubanNoMove;
    return t;
}

// A think that runs until it is stopped.
fake_engine::Think Endless() {
    fake_engine::Think t;
    t.search_ms = -1;
    return t;
}

TEST(ThinkTimesTest, ClockModesAndLevelsGiveTheRequestsTimes) {
    struct Case {
        ClockState clock;
        int level;
        ThinkTimes expected;
    };
    const Case cases[] = {
        {{-1, 0, 0, 0, 0, 0, 0}, 0, {0, 20, 0}},
        {{-1, 0, 0, 0, 0, 0, 0}, 1, {0, 100, 0}},
        {{-1, 0, 0, 0, 0, 0, 0}, 2, {0, 500, 0}},
        {{-1, 0, 0, 0, 0, 0, 0}, 3, {0, 1000, 0}},
        {{-1, 0, 0, 0, 0, 0, 0}, 4, {0, 2000, 0}},
        {{-1, 0, 0, 0, 0, 0, 0}, 5, {0, 3000, 0}},
        {{-1, 0, 0, 0, 0, 0, 0}, 6, {0, 6000, 0}},
        {{-1, 0, 0, 0, 0, 0, 0}, 7, {0, 6000, 0}},
        {{-1, 0, 0, 0, 0, 0, 0}, -1, {0, 6000, 0}},
        // Main time left 593 s, byoyomi 30 s less 0.8 s, two periods.
        {{600, 30, 2, 0, 2, 593, 2}, 4, {59300, 2920, 2}},
        // In the byoyomi (counter 0 after the turn change).
        {{600, 30, 0, 0, 3, 0, 0}, 4, {0, 2920, 0}},
        // No byoyomi: not below 0; periods only.
        {{0, 0, 3, 0, 3, 0, 1}, 4, {0, 0, 3}},
        {{0, 0, -1, 0, 4, 0, 0}, 4, {0, 0, 0}},
    };
    for (const Case& c : cases) {
        const ThinkTimes t = ThinkRequestTimes(c.clock, c.level);
        EXPECT_EQ((std::vector<int>{t.main_time, t.byoyomi, t.periods}),
                  (std::vector<int>{c.expected.main_time, c.expected.byoyomi, c.expected.periods}))
            << "mode " << c.clock.mode << " level " << c.level;
    }
    EXPECT_EQ(HintThinkTime(0), 500);
    EXPECT_EQ(HintThinkTime(1), 1500);
    EXPECT_EQ(HintThinkTime(2), 3000);
}

// The turn change resets the clock as each mode needs and asks the engine
// with its values, the record's node count and the level.
TEST_F(ViewGameTest, TheTurnChangeAsksTheComputerWithTheTimesOfItsClock) {
    struct Case {
        ClockState clock;
        int level;
        std::vector<int> seen;  // mochi, byou, periods, tesuu, level
        int mode_after, counter_after;
    };
    const Case cases[] = {
        {{-1, 0, 0, 9, 0, 41, 0}, 3, {0, 1000, 0, 1, 3}, 0, 41},
        {{-1, 0, 0, 0, 0, 0, 0}, 9, {0, 6000, 0, 1, 9}, 0, 0},
        {{600, 30, 0, 4, 2, 590, 0}, 4, {59000, 2920, 0, 1, 4}, 2, 590},
        {{600, 30, 0, 4, 3, 12, 0}, 4, {0, 2920, 0, 1, 4}, 3, 0},
        {{0, 10, 2, 4, 4, 33, 1}, 4, {0, 920, 2, 1, 4}, 3, 0},
    };
    engine().SetDefault(Resigns());
    int asked = 0;
    for (const Case& c : cases) {
        StartEven(1, 0);
        Game().clocks[0] = c.clock;
        Game().level[0] = c.level;
        View().OnTurnChanged();
        EXPECT_EQ(Game().clocks[0].used, 0);
        EXPECT_EQ(Game().clocks[0].mode, c.mode_after);
        EXPECT_EQ(Game().clocks[0].counter, c.counter_after);
        EXPECT_EQ(Pane(CMainFrame::ThinkingPane), Thinking);
        ++asked;
        ASSERT_TRUE(Until([&] { return engine().ThinkCount() == asked && Last().type == NodeToryo; }));
        const fake_engine::Seen s = engine().SeenThinks().back();
        EXPECT_EQ((std::vector<int>{s.mochi, s.byou, s.periods, s.tesuu, s.level}), c.seen) << "level " << c.level;
        EXPECT_EQ(Pane(CMainFrame::ThinkingPane), "") << "the answer clears the text";
    }
    // A human to move: no request; a player of another kind: the clock is
    // left alone.
    StartEven(0, 0);
    View().OnTurnChanged();
    Game().player[0] = 2;
    timer_commands_.clear();
    View().OnTurnChanged();
    EXPECT_TRUE(timer_commands_.empty());
    comp_test::PumpFor(50);
    EXPECT_EQ(engine().ThinkCount(), asked);
}

TEST_F(ViewGameTest, TheComputersReplyIsPlayedWithItsStrategyAndPredictionAndThinksAhead) {
    StartEven(0, 1);
    Game().think_ahead = 1;
    const int predicted = Packed(2, 7, 2, 6);
    engine().Script(Reply(3, 3, 3, 4, 5, predicted));
    engine().SetDefault(Endless());
    EXPECT_EQ(UserMove("7g7f"), 1);
    EXPECT_NE(Game().mode & mode_flag::Thinking, 0);
    ASSERT_TRUE(Until([&] { return Moves() == 2; }));
    const KifuNode* reply = Game().record().tail();
    KifuMove expected;
    expected.Set(3, 3, 3, 4, Fu + GoteBit, 0, 0, NodeMove);
    EXPECT_EQ(reply->move, expected);
    EXPECT_EQ(reply->strategy, 5);
    EXPECT_EQ(reply->predicted, predicted);
    EXPECT_EQ(reply->text, "△３四歩");
    EXPECT_EQ(Game().mode & mode_flag::Thinking, 0);
    EXPECT_EQ(Pane(CMainFrame::ThinkingPane), "");
    // The user's turn: the computer thinks ahead on the predicted reply.
    ASSERT_TRUE(Until([&] { return EngineState.load() == EnginePonderSearching; }));
    app_.Computer()->Stop();
    ASSERT_TRUE(Until([&] { return engine().ThinkCount() == 2; }));
    EXPECT_EQ(engine().SeenThinks()[0].teban, 1);
    EXPECT_EQ(engine().SeenThinks()[0].yosoku_in, 0);
    EXPECT_EQ(engine().SeenThinks()[1].yosoku_in, 1);
    EXPECT_EQ(engine().SeenThinks()[1].teban, 1) << "on the position after the predicted reply";
}

TEST_F(ViewGameTest, TheThinkAheadRunsOnlyWhenTheSettingOrTheGameAsksForIt) {
    struct Case {
        int think_ahead, flags;
        bool asked;
    };
    int seen = 0;
    for (const Case& c : {Case{0, 0, false}, Case{1, 0, true}, Case{0, mode_flag::DojoGame, true},
                          Case{0, mode_flag::StrengthTest, true}, Case{1, mode_flag::MateBattle, false}}) {
        engine().SetDefault(Endless());
        SCOPED_TRACE(testing::Message() << c.think_ahead << " " << std::hex << c.flags);
        // The computer (gote) answers 7g7f and predicts 2g2f; the user is to move.
        StartFrom("lnsgkgsnl/1r5b1/ppppppppp/9/9/2P6/PP1PPPPPP/1B5R1/LNSGKGSNL w - 1", 0, 1, ModeGame | c.flags);
        Game().think_ahead = c.think_ahead;
        ASSERT_TRUE(View().TrySetBusy());
        ASSERT_EQ(View().ApplyMove(Move("3c3d"), 0, Packed(2, 7, 2, 6)), 1);
        View().ClearBusy();
        if (c.asked)
            ASSERT_TRUE(Until([&] { return EngineState.load() == EnginePonderSearching; }));
        else {
            comp_test::PumpFor(50);
            EXPECT_NE(EngineState.load(), EnginePonderSearching);
        }
        if (c.asked) {
            // A think is counted when it has ended.
            app_.Computer()->Stop();
            ASSERT_TRUE(Until([&] { return engine().ThinkCount() == seen + 1; }));
            EXPECT_EQ(engine().SeenThinks().back().yosoku_in, 1);
            ++seen;
        }
        EXPECT_EQ(engine().ThinkCount(), seen);
    }
}

TEST_F(ViewGameTest, TakeBackOnTheUsersTurnRemovesTwoMovesAndWhileTheComputerThinksOne) {
    StartEven(0, 1);
    Game().mode |= mode_flag::LevelUpGame;
    engine().Script(Reply(3, 3, 3, 4));
    engine().SetDefault(Endless());
    ASSERT_EQ(UserMove("7g7f"), 1);
    ASSERT_TRUE(Until([&] { return Moves() == 2; }));
    ASSERT_TRUE(View().IsCommandEnabled(command::GameMatta));
    View().OnCommand(command::GameMatta);
    EXPECT_EQ(Moves(), 0);
    EXPECT_TRUE(Game().position() == HirateBanmen());
    EXPECT_EQ(Game().mode & mode_flag::LevelUpGame, 0) << "no level-up after a take-back";
    // The turn change is posted: the user is to move again.
    ASSERT_TRUE(Until([&] { return timer_commands_.back() == 0; }));
    EXPECT_EQ(Game().mode & mode_flag::Thinking, 0);

    // Now the computer thinks when the user takes back: his own move goes.
    ASSERT_EQ(UserMove("2g2f"), 1);
    ASSERT_TRUE(Until([&] { return EngineState.load() == EngineThinkSearching; }));
    EXPECT_EQ(Pane(CMainFrame::ThinkingPane), Thinking);
    ASSERT_TRUE(View().IsCommandEnabled(command::GameMatta));
    View().OnCommand(command::GameMatta);
    EXPECT_EQ(Moves(), 0);
    EXPECT_EQ(Game().position().side(), 0);
    EXPECT_EQ(Pane(CMainFrame::ThinkingPane), "") << "the stopped think leaves no thinking text";
    EXPECT_EQ(Game().mode & mode_flag::Thinking, 0);
    comp_test::PumpFor(100);
    EXPECT_EQ(Moves(), 0) << "the stopped think answers nothing";
}

// What a take-back gives back is what the taken-back moves cost, in every
// clock mode (the counter was only right for the time used without a clock).
TEST_F(ViewGameTest, TakeBackGivesTheTimeBackInEveryClockMode) {
    struct Case {
        const char* name;
        ClockState settings;
        int user_seconds, computer_seconds;
        ClockState user_before, computer_before;  // as the clock left them
        std::vector<int> user_after;              // mode, counter, periods left
        std::vector<int> computer_after;
    };
    const Case cases[] = {
        {"no clock",
         {-1, 0, 0, 0, 0, 0, 0},
         10,
         5,
         {-1, 0, 0, 3, 0, 13, 0},
         {-1, 0, 0, 0, 0, 5, 0},
         {0, 0, 0},
         {0, 0, 0}},
        {"main time",
         {600, 30, 0, 0, 2, 600, 0},
         10,
         5,
         {600, 30, 0, 3, 2, 587, 0},
         {600, 30, 0, 0, 2, 595, 0},
         {2, 600, 0},
         {2, 600, 0}},
        // The user's move ran 5 s into the byoyomi; he is in it again.
        {"byoyomi",
         {10, 30, 0, 0, 2, 10, 0},
         15,
         4,
         {10, 30, 0, 8, 3, 8, 0},
         {10, 30, 0, 0, 2, 6, 0},
         {2, 10, 0},
         {2, 10, 0}},
        // The user's move used up the byoyomi and opened a period.
        {"periods",
         {0, 10, 2, 0, 3, 0, 2},
         25,
         2,
         {0, 10, 2, 1, 3, 1, 1},
         {0, 10, 2, 0, 3, 2, 2},
         {3, 0, 2},
         {3, 0, 2}},
    };
    for (const Case& c : cases) {
        StartEven(0, 0);
        Game().clocks[0] = Game().clocks[1] = c.settings;
        Game().clocks[0].used = c.user_seconds;
        ASSERT_EQ(UserMove("7g7f"), 1);
        Game().clocks[1].used = c.computer_seconds;
        ASSERT_EQ(UserMove("3c3d"), 1);
        ASSERT_EQ(Game().record().GetNode(1)->seconds, c.user_seconds);
        ASSERT_EQ(Game().record().GetNode(2)->seconds, c.computer_seconds);
        Game().player[1] = 1;
        Game().clocks[0] = c.user_before;
        Game().clocks[1] = c.computer_before;
        ASSERT_TRUE(View().IsCommandEnabled(command::GameMatta));
        View().OnCommand(command::GameMatta);
        ASSERT_EQ(Moves(), 0) << c.name;
        const ClockState& u = Game().clocks[0];
        const ClockState& k = Game().clocks[1];
        EXPECT_EQ((std::vector<int>{u.mode, u.counter, u.periods_left}), c.user_after) << c.name;
        EXPECT_EQ((std::vector<int>{k.mode, k.counter, k.periods_left}), c.computer_after) << c.name;
        EXPECT_EQ(u.used, 0);
        EXPECT_EQ((std::vector<int>{u.main_time, u.byoyomi, u.periods}),
                  (std::vector<int>{c.settings.main_time, c.settings.byoyomi, c.settings.periods}))
            << "the settings stay";
        comp_test::PumpFor(20);
    }
}

// A take-back when the computer's answer is already on its way is refused.
TEST_F(ViewGameTest, TakeBackIsRefusedWhenTheThinkCannotBeStopped) {
    StartEven(0, 1);
    engine().SetDefault(Reply(3, 3, 3, 4));
    ASSERT_EQ(UserMove("7g7f"), 1);
    // Waits without handling messages: the answer is posted, not yet played.
    ASSERT_TRUE(comp_test::WaitForState(EngineIdle));
    View().OnGameMatta();
    EXPECT_EQ(Moves(), 1);
    ASSERT_TRUE(Until([&] { return Moves() == 2; }));
}

TEST_F(ViewGameTest, TheHintAsksAtLevelFiveForTheHintLevelsTimeAndShowsTheMove) {
    struct Case {
        int hint_level, byou;
    };
    for (const Case& c : {Case{0, 500}, Case{1, 1500}, Case{2, 3000}}) {
        // The computer has played 7g7f; the user (gote) asks.
        StartEven(1, 0);
        ASSERT_TRUE(View().TrySetBusy());
        ASSERT_EQ(View().ApplyMove(Move("7g7f"), 0, 0), 1);
        View().ClearBusy();
        Game().hint_level = c.hint_level;
        engine().Script(Reply(3, 3, 3, 4));
        ASSERT_TRUE(View().IsCommandEnabled(command::GameHint));
        scripted_.shown.clear();
        const size_t asked = static_cast<size_t>(engine().ThinkCount());
        View().OnCommand(command::GameHint);
        EXPECT_EQ(Game().mode & 0x110, 0x110);
        EXPECT_EQ(Pane(CMainFrame::ThinkingPane), Thinking);
        EXPECT_FALSE(View().IsCommandEnabled(command::GameHint)) << "one hint at a time";
        ASSERT_TRUE(Until([&] { return !Boxes().empty(); }));
        const fake_engine::Seen s = engine().SeenThinks().at(asked);
        EXPECT_EQ(s.byou, c.byou);
        EXPECT_EQ(s.level, 5);
        EXPECT_EQ(s.mochi, 0);
        EXPECT_EQ(Boxes(), std::vector<std::string>{"コンピュータの推薦手：△３四歩"});
        EXPECT_EQ(Moves(), 1) << "a hint plays nothing";
        EXPECT_EQ(Game().mode & 0x110, 0);
        EXPECT_EQ(Pane(CMainFrame::ThinkingPane), "");
    }
}

TEST_F(ViewGameTest, HintTextsNameTheMoveWithSameSquareAndTheSpecialReplies) {
    StartEven(0, 0);
    ASSERT_EQ(UserMove("7g7f"), 1);
    ASSERT_EQ(UserMove("3c3d"), 1);
    ASSERT_EQ(UserMove("8h2b+"), 1);
    struct Case {
        KifuMove move;
        const char* text;
    };
    KifuMove toryo, win, other;
    toryo.Set(0, 0, 0, 0, 0x18, 0, 0, NodeToryo);
    win.Set(0, 0, 0, 0, 0x18, 0, 0, NodeWin);
    other.Set(0, 0, 0, 0, 0x18, 0, 0, NodeSennichite);
    for (const Case& c :
         {Case{Move("3a2b"), "コンピュータの推薦手：△同　銀"}, Case{Move("8b2b"), "コンピュータの推薦手：△同　飛"},
          Case{Move("4a3b"), "コンピュータの推薦手：△３二金"}, Case{toryo, "コンピュータの推薦手：あきらめましょう"},
          Case{win, "コンピュータの推薦手：勝っていますよ"}, Case{other, "コンピュータの推薦手：？"}}) {
        scripted_.shown.clear();
        View().ShowHint(c.move);
        EXPECT_EQ(Boxes(), std::vector<std::string>{c.text});
    }
}

TEST_F(ViewGameTest, ResignationEndsTheGameWithTheMoversNodeAndStopsTheThinkAhead) {
    StartEven(1, 0);
    engine().Script(Reply(7, 7, 7, 6, 2, Packed(3, 3, 3, 4)));
    engine().SetDefault(Endless());
    Game().think_ahead = 1;
    View().OnTurnChanged();
    ASSERT_TRUE(Until([&] { return EngineState.load() == EnginePonderSearching; }));
    ASSERT_TRUE(View().IsCommandEnabled(command::GameResign));
    View().OnCommand(command::GameResign);
    EXPECT_EQ(EngineState.load(), EngineIdle) << "the think ahead was stopped";
    ASSERT_EQ(Moves(), 2);
    EXPECT_EQ(Last().type, NodeToryo);
    EXPECT_EQ(Last().piece, 0x18);
    EXPECT_EQ(Game().mode & 0xf, ModeViewing);
}

// A game ends while the computer thinks (its time ran out) or while a hint is
// computed: the thinking text goes, and the late answer is not played.
TEST_F(ViewGameTest, TheThinkingTextGoesWhenTheGameEndsDuringAThink) {
    StartEven(1, 0);
    engine().SetDefault(Endless());
    Game().clocks[0] = ClockState{60, 0, 0, 60, 2, 0, 0};
    View().OnTurnChanged();
    ASSERT_EQ(Pane(CMainFrame::ThinkingPane), Thinking);
    ASSERT_TRUE(Until([&] { return EngineState.load() == EngineThinkSearching; }));
    View().OnTimeUp();
    EXPECT_EQ(Last().type, NodeTimeUp);
    EXPECT_EQ(Last().piece, 0x08);
    EXPECT_EQ(Pane(CMainFrame::ThinkingPane), "");
    app_.Computer()->Stop();

    // The user's time runs out while the hint is computed: the late hint
    // answer is dropped as well.
    StartEven(0, 1);
    engine().SetDefault(Reply(7, 7, 7, 6));
    View().OnGameHint();
    ASSERT_EQ(Pane(CMainFrame::ThinkingPane), Thinking);
    View().OnTimeUp();
    EXPECT_EQ(Pane(CMainFrame::ThinkingPane), "");
    EXPECT_EQ(Game().mode & 0x110, 0);
    ASSERT_TRUE(Until([&] { return EngineState.load() == EngineIdle && engine().ThinkCount() == 2; }));
    comp_test::PumpFor(100);
    for (const std::string& box : Boxes())
        EXPECT_EQ(box.find("コンピュータの推薦手"), std::string::npos) << "no hint box after the game";
    EXPECT_EQ(Moves(), 1);
}

TEST_F(ViewGameTest, SuspendingStopsTheClockAndTheThinkAheadAndResumingGoesBackToTheEnd) {
    StartEven(0, 1);
    Game().think_ahead = 1;
    engine().Script(Reply(3, 3, 3, 4, 2, Packed(2, 7, 2, 6)));
    engine().SetDefault(Endless());
    ASSERT_EQ(UserMove("7g7f"), 1);
    ASSERT_TRUE(Until([&] { return Moves() == 2 && EngineState.load() == EnginePonderSearching; }));
    EXPECT_FALSE(View().IsCommandEnabled(command::GameResume));
    ASSERT_TRUE(View().IsCommandEnabled(command::GameSuspend));
    timer_commands_.clear();
    View().OnCommand(command::GameSuspend);
    EXPECT_EQ(Game().mode, ModeViewing | mode_flag::Suspended);
    EXPECT_EQ(Pane(CMainFrame::ModePane), "棋譜閲覧");
    EXPECT_EQ(timer_commands_, std::vector<int>{2});
    EXPECT_EQ(EngineState.load(), EngineIdle) << "the think ahead ended";
    // The record can be stepped through meanwhile.
    EXPECT_TRUE(View().IsCommandEnabled(command::KifuPrev));
    ASSERT_TRUE(Game().StepBack());
    ASSERT_TRUE(Game().StepBack());
    ASSERT_TRUE(View().IsCommandEnabled(command::GameResume));
    timer_commands_.clear();
    View().OnCommand(command::GameResume);
    EXPECT_EQ(Game().mode, ModeGame);
    EXPECT_EQ(Pane(CMainFrame::ModePane), "対局");
    EXPECT_EQ(Game().index(), 2) << "back at the end";
    EXPECT_EQ(Game().position().side(), 0);
    // A replay that runs is stopped before the clock resumes.
    EXPECT_EQ(timer_commands_, (std::vector<int>{5, 1}));
    comp_test::PumpFor(50);
    EXPECT_EQ(EngineState.load(), EngineIdle) << "no think ahead until the next turn change";
    EXPECT_EQ(engine().ThinkCount(), 2);
}

TEST_F(ViewGameTest, SetModeShowsTheModesNameAndRefusesAnUnknownOne) {
    struct Case {
        int mode;
        const char* pane;
        int result;
    };
    const Case cases[] = {
        {0, "棋譜閲覧", 1},  {0x40, "棋譜閲覧", 1},  {1, "盤面編集", 1},       {2, "対局", 1},
        {0x2002, "対局", 1}, {0x20002, "対戦詰", 1}, {0x40002, "棋力認定", 1}, {0x60002, "対戦詰", 1},
        {3, "詰将棋", 1},    {5, "詰将棋", 0},       {15, "詰将棋", 0},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(View().SetMode(c.mode), c.result) << c.mode;
        EXPECT_EQ(Game().mode, c.mode);
        EXPECT_EQ(Pane(CMainFrame::ModePane), c.pane) << c.mode;
    }
}

TEST_F(ViewGameTest, TheMessageTableAnswersAndTheStartMenuRunsThroughItsSeam) {
    EXPECT_EQ(View().SendMessage(CSRS2View::WM_QUERY_ALIVE), 1);
    View().SetMode(ModeTsume | mode_flag::Thinking);
    app_.Frame()->SetPaneText(CMainFrame::ThinkingPane, "思考中...");
    EXPECT_EQ(View().SendMessage(CSRS2View::WM_TSUME_RESULT, 3), 0);
    EXPECT_EQ(Game().mode, ModeTsume);
    EXPECT_EQ(Pane(CMainFrame::ThinkingPane), "");
    // Without its window the start menu shows nothing; item 11 closes the frame.
    View().SendMessage(CSRS2View::WM_SHOW_START_MENU);
    app_.Frame()->show();
    ASSERT_TRUE(app_.Frame()->isVisible());
    // Item 10 opens the settings sheet, cancelled here.
    std::string sheet;
    test_modal::WhenModal([&](QWidget* w) {
        sheet = w->windowTitle().toStdString();
        static_cast<QDialog*>(w)->reject();
    });
    for (int item : {1, 3, 10, 12, 13, -1}) View().SendMessage(CSRS2View::WM_START_MENU_CHOICE, item);
    EXPECT_EQ(sheet, "各種設定");
    comp_test::PumpFor(30);
    EXPECT_TRUE(app_.Frame()->isVisible());
    View().SendMessage(CSRS2View::WM_START_MENU_CHOICE, 11);
    ASSERT_TRUE(Until([&] { return !app_.Frame()->isVisible(); }));
}

}  // namespace
