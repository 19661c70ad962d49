// The board view's command rules as a table over mode words and game states,
// the toolbar's order, and the clock replay that take-backs use.
#include "app/view/view_commands.h"

#include <gtest/gtest.h>

#include <map>
#include <set>

#include "app/commands.h"
#include "app/view/clock_replay.h"

namespace {

using namespace command;

// The ids whose rule says enabled for the state.
std::set<int> Enabled(const CommandState& s) {
    std::set<int> out;
    for (const ViewCommandRule& r : ViewCommandRules())
        if (r.enabled(s)) out.insert(r.id);
    return out;
}

const std::set<int> Always = {KifuWindow, ReverseBoard, Options, FilePrint, FilePrintPreview, FilePrintSetup};
const std::set<int> Navigation = {KifuFirst, KifuRewind, KifuPrev, KifuStop, KifuNext, KifuForward, KifuLast};

std::set<int> Join(std::initializer_list<std::set<int>> sets) {
    std::set<int> out;
    for (const auto& s : sets) out.insert(s.begin(), s.end());
    return out;
}

CommandState State(int mode, bool human_to_move = true, int moves = 4) {
    CommandState s;
    s.mode = mode;
    s.human_to_move = human_to_move;
    s.human_waiting = !human_to_move;
    s.moves = moves;
    s.takeback_allowed = true;
    return s;
}

TEST(ViewCommandsTest, EnablingFollowsTheModeWord) {
    struct Case {
        const char* name;
        CommandState state;
        std::set<int> enabled;
    };
    const std::set<int> NewGames = {GameNormal, GameDojo, Unbound32776, Unbound32782};
    const std::set<int> UsersTurn = {GameSuspend, GameMatta, GameResign, GameHint};
    const Case cases[] = {
        {"viewing", State(0), Join({Always, NewGames, Navigation, {Unbound32788, Unbound32843}})},
        {"viewing an empty record", State(0, true, 0), Join({Always, NewGames, {Unbound32788, Unbound32843}})},
        {"viewing, not savable", State(0x80), Join({Always, NewGames, Navigation, {Unbound32788}})},
        {"suspended", State(0x40), Join({Always, NewGames, Navigation, {GameResume, Unbound32788, Unbound32843}})},
        {"editing", State(1), Join({Always, NewGames, Navigation, {EditEnd, Unbound32788, Unbound32843}})},
        {"game, user to move", State(2), Join({Always, UsersTurn})},
        {"game, one move only", State(2, true, 1), Join({Always, {GameSuspend, GameResign, GameHint}})},
        {"game, computer thinks", State(2 | 0x10, false), Join({Always, {GameMatta}})},
        {"game, computer thinks on the first move", State(2 | 0x10, false, 0), Always},
        {"game, hint pending", State(2 | 0x110), Always},
        {"game, waiting for the read-out", State(2 | 0x800), Always},
        {"level-up game", State(2 | 0x2000), Join({Always, UsersTurn})},
        {"dojo game", State(2 | 0x10000), Join({Always, {GameMatta, GameResign}})},
        {"mate battle", State(2 | 0x20000), Join({Always, {GameMatta, GameResign}})},
        {"strength test", State(2 | 0x40000), Join({Always, {GameMatta, GameResign}})},
        {"blindfold", State(2 | 0x4000), Join({Always, UsersTurn})},
        {"game, flag 0x400", State(2 | 0x400), Always},
        {"game, flag 0x200", State(2 | 0x200), Join({Always, {GameSuspend, GameResign, GameHint}})},
        {"mate problem", State(3), Join({Always, NewGames, Navigation, {EditEnd, Unbound32787}})},
        {"mate problem solving", State(3 | 0x10), Join({Always, {GameSuspend}})},
        {"mate problem, flag 0x20", State(3 | 0x20), Join({Always, Navigation})},
        {"unknown mode", State(5), Always},
    };
    for (const Case& c : cases) EXPECT_EQ(Enabled(c.state), c.enabled) << c.name;

    CommandState no_takeback = State(2);
    no_takeback.takeback_allowed = false;
    EXPECT_EQ(Enabled(no_takeback), Join({Always, {GameSuspend, GameResign, GameHint}}));
    // The computer against the computer: no take-back while one thinks.
    CommandState computers = State(2 | 0x10, false);
    computers.human_waiting = false;
    EXPECT_EQ(Enabled(computers), Always);
    CommandState window = State(2);
    window.kifu_window = true;
    EXPECT_TRUE(Enabled(window).count(WindowArrange));
}

TEST(ViewCommandsTest, TheKifuWindowAndTheReversedBoardAreChecked) {
    CommandState s = State(0);
    for (const ViewCommandRule& r : ViewCommandRules())
        if (r.checked) {
            EXPECT_FALSE(r.checked(s)) << r.id;
        }
    s.reversed = true;
    s.kifu_window_shown = true;
    std::set<int> checked;
    for (const ViewCommandRule& r : ViewCommandRules())
        if (r.checked && r.checked(s)) checked.insert(r.id);
    EXPECT_EQ(checked, (std::set<int>{KifuWindow, ReverseBoard}));
    EXPECT_EQ(FindViewCommandRule(AppAbout), nullptr);
    ASSERT_NE(FindViewCommandRule(GameMatta), nullptr);
    EXPECT_EQ(FindViewCommandRule(GameMatta)->id, GameMatta);
}

TEST(ViewCommandsTest, TheToolbarHoldsTheGameAndRecordButtonsInOrder) {
    const std::vector<int> expected = {57600, 0,     32832, 32833, 32791, 32790, 32792, 0,
                                       32793, 32794, 32795, 32796, 32797, 32798, 32799};
    EXPECT_EQ(std::vector<int>(ToolBarLayout().begin(), ToolBarLayout().end()), expected);
    const std::map<int, std::string> texts = {
        {32771, "通常対局(&N) ..."},
        {32773, "道場破り(&D) ..."},
        {32832, "中断(&S)"},
        {32833, "再開(&P)"},
        {32790, "待った(&M)"},
        {32791, "投了(&T)"},
        {32792, "ヒント(&H)"},
        {32785, "棋譜ウィンドウ(&K)"},
        {32786, "盤面を逆向きにする(&R)"},
        {32831, "ウィンドウ再配置(&A)"},
        {32784, "各種設定(&O) ..."},
        {32793, "棋譜先頭(&I)"},
        {32799, "棋譜最後(&L)"},
    };
    for (const auto& [id, text] : texts) EXPECT_EQ(CommandText(id), text) << id;
}

TEST(ClockReplayTest, MovesCostWhatTheClockCountsInEachMode) {
    struct Case {
        const char* name;
        ClockState settings;
        std::vector<int> seconds;
        std::vector<int> after;  // mode, counter, periods left
    };
    const Case cases[] = {
        {"no clock: the time used", {-1, 0, 0, 0, 0, 0, 0}, {10, 0, 7}, {0, 17, 0}},
        {"main time", {600, 30, 0, 0, 0, 0, 0}, {10, 20}, {2, 570, 0}},
        {"main time used up exactly", {30, 10, 0, 0, 0, 0, 0}, {10, 20}, {3, 0, 0}},
        {"into the byoyomi", {30, 10, 0, 0, 0, 0, 0}, {25, 9}, {3, 4, 0}},
        // Each move in the byoyomi starts it again.
        {"byoyomi restarts", {30, 10, 0, 0, 0, 0, 0}, {30, 9, 9, 9}, {3, 9, 0}},
        {"a period opens", {0, 10, 2, 0, 0, 0, 0}, {25}, {4, 15, 1}},
        {"a period goes back to the byoyomi", {0, 10, 2, 0, 0, 0, 0}, {25, 4}, {3, 4, 1}},
        {"periods only", {0, 0, 2, 0, 0, 0, 0}, {1}, {4, 0, 1}},
        {"the second period", {0, 0, 2, 0, 0, 0, 0}, {61}, {4, 0, 0}},
        {"main time into periods", {5, 0, 1, 0, 0, 0, 0}, {8}, {4, 3, 0}},
        {"nothing played", {300, 0, 0, 0, 0, 0, 0}, {}, {2, 300, 0}},
    };
    for (const Case& c : cases) {
        const ClockState r = ReplayClock(c.settings, c.seconds);
        EXPECT_EQ((std::vector<int>{r.mode, r.counter, r.periods_left}), c.after) << c.name;
        EXPECT_EQ(r.used, 0) << c.name;
        EXPECT_EQ(r.main_time, c.settings.main_time);
    }
}

TEST(ClockReplayTest, TheTimeRunsOutAsTheClockSays) {
    ClockState sudden = StartingClock({3, 0, 0, 0, 0, 0, 0});
    EXPECT_TRUE(CountSecond(sudden));
    EXPECT_TRUE(CountSecond(sudden));
    EXPECT_FALSE(CountSecond(sudden));
    ClockState byoyomi = StartingClock({0, 2, 0, 0, 0, 0, 0});
    EXPECT_TRUE(CountSecond(byoyomi));
    EXPECT_FALSE(CountSecond(byoyomi));
    ClockState period = StartingClock({0, 0, 1, 0, 0, 0, 0});
    EXPECT_TRUE(CountSecond(period));  // opens the only period
    for (int k = 1; k < 60; ++k) ASSERT_TRUE(CountSecond(period)) << k;
    EXPECT_FALSE(CountSecond(period));
    EXPECT_EQ(period.used, 61);
}

TEST(ClockReplayTest, TheRecordsMovesAreSortedBySide) {
    KifuList record;
    Banmen position;
    const char* moves[][4] = {{"7", "7", "7", "6"}, {"3", "3", "3", "4"}, {"2", "7", "2", "6"}};
    const int seconds[] = {12, 7, 30};
    for (int k = 0; k < 3; ++k) {
        KifuMove m;
        m.Set(moves[k][0][0] - '0', moves[k][1][0] - '0', moves[k][2][0] - '0', moves[k][3][0] - '0', 0, 0, 0,
              NodeMove);
        ASSERT_TRUE(position.CompleteMove(m));
        record.Append(m, position, seconds[k]);
        ASSERT_TRUE(position.DoMove(m, 1));
    }
    KifuMove resign;
    resign.Set(0, 0, 0, 0, 0x18, 0, 0, NodeToryo);
    record.Append(resign, position, 99);
    const ClockState settings{-1, 0, 0, 0, 0, 0, 0};
    EXPECT_EQ(ReplayClock(settings, record, 0).counter, 42);
    EXPECT_EQ(ReplayClock(settings, record, 1).counter, 7) << "result nodes cost nothing";
}

}  // namespace
