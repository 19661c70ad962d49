// The computer interface against the scripted engine: requests, stops in
// every phase, think-ahead hits and misses, result mapping, notices.
#include "app/computer/comp_call.h"

#include <gtest/gtest.h>

#include <memory>

#include "app/computer/comp_thread.h"
#include "tests/app/comp_test_util.h"
#include "tests/app/fake_engine.h"

namespace {

using comp_test::AfterComputerMove;
using comp_test::Game;
using comp_test::Packed;
using comp_test::PumpFor;
using comp_test::Receiver;
using comp_test::Timed;
using comp_test::WaitForState;
using fake_engine::FakeEngine;
using fake_engine::Think;

// No call of the interface may take longer than this.
constexpr int64_t CallBoundMs = 2000;

// The clocks, level and history a think was given.
void ExpectRequest(const fake_engine::Seen& s, std::vector<int> clocks, const std::vector<GuiMove>& history) {
    EXPECT_EQ((std::vector<int>{s.mochi, s.byou, s.periods, s.tesuu, s.level}), clocks);
    ASSERT_EQ(s.kifu_count, static_cast<int>(history.size()));
    for (size_t k = 0; k < history.size(); ++k)
        EXPECT_EQ(0, std::memcmp(&s.kifu[k], &history[k], sizeof(GuiMove))) << "record " << k;
    EXPECT_EQ(s.kifu[history.size()].valid, 0);
}

class CompCallTest : public testing::Test {
protected:
    static void SetUpTestSuite() { platform::EnsureApplication(); }
    void SetUp() override {
        engine().Reset();
        engine().clock.store(&clock_);
    }
    void TearDown() override {
        call_.reset();
        engine().clock.store(nullptr);
        EXPECT_EQ(engine().overlaps.load(), 0) << "an entry ran while a think ran";
    }
    static FakeEngine& engine() { return FakeEngine::Get(); }
    CompCall& Call() {
        if (!call_) call_ = std::make_unique<CompCall>(FakeEngine::Entries());
        return *call_;
    }
    // Waits for n posts of message (and a little more, to see that no
    // further one comes).
    void ExpectPosts(uint32_t message, int n, int settle_ms = 60) {
        platform::PumpUntil([&] { return receiver_.Count(message) >= n; }, 3000);
        PumpFor(settle_ms);
        EXPECT_EQ(receiver_.Count(message), n) << "message " << std::hex << message;
    }
    // The think ahead of AfterComputerMove, hit by the predicted reply.
    int StartThinkAhead(Game& g, const Think& t) {
        engine().Script(t);
        return Call().Sakiyomi(receiver_.Handle(), g.position, g.record);
    }

    platform::ScopedFakeClock clock_{5000};
    comp_test::ThreadDialogs dialogs_;
    platform::ScopedDialogs dialogs_scope_{dialogs_};
    Receiver receiver_;
    std::unique_ptr<CompCall> call_;
};

TEST_F(CompCallTest, StartsTheEngineOnItsOwnThreadAndEndsItOnDestruction) {
    Call();
    EXPECT_EQ(engine().init_calls.load(), 1);
    EXPECT_NE(engine().init_thread, std::this_thread::get_id());
    EXPECT_TRUE(Call().Running());
    EXPECT_EQ(Call().CommandWord(), CompReplyStarted);
    EXPECT_EQ(EngineState.load(), EngineIdle);
    EXPECT_EQ(Call().PrivatePosition(), HirateBanmen());
    // Without a game only the engine ends.
    call_.reset();
    EXPECT_EQ(engine().exit_calls.load(), 1);
    EXPECT_EQ(engine().game_exit_calls.load(), 0);
    // With a game started the game ends first.
    Call().GameInit("/x/", "r7n2", Hirate, 0, 0, 3);
    call_.reset();
    EXPECT_EQ(engine().exit_calls.load(), 2);
    EXPECT_EQ(engine().game_exit_calls.load(), 1);
}

TEST_F(CompCallTest, ThinksOnTheComputerThreadsEightMegabyteStack) {
    Game g;
    Call().Chuban(receiver_.Handle(), g.position, g.record, 0, 1000, 0, 1, 4);
    ExpectPosts(WM_COMPUTER_MOVE, 1);
    const auto seen = engine().SeenThinks();
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_GE(seen[0].stack_bytes, CompThreadStackBytes);
    EXPECT_EQ(seen[0].thread, engine().init_thread);
}

// The engine's game starts with the game's level (its draw value is taken
// from a table by level); the book is named after the handicap.
TEST_F(CompCallTest, GameInitPassesTheLevelTheBookAndTheFlags) {
    struct Case {
        int handicap, strategy, hash, level;
        const char* book;
        int want_level, want_hash;
    } cases[] = {
        {Hirate, 0, 0, 0, "/inst/data/r7n1000.jdb", 0, 0},        {KakuOchi, 1, 1, 3, "/inst/data/r7n1001.jdb", 3, 1},
        {KyoOchi, 2, 7, 6, "/inst/data/r7n1001.jdb", 6, 1},       {TsumeShogi, 0, 0, 5, "/inst/data/r7n1400.jdb", 5, 0},
        {OtherPosition, 0, 0, 9, "/inst/data/r7n1001.jdb", 6, 0}, {Hirate, 0, 0, -1, "/inst/data/r7n1000.jdb", 0, 0},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Call().GameInit("/inst/", "r7n1", c.handicap, c.strategy, c.hash, c.level), 1);
        EXPECT_EQ(Call().CommandWord(), CompReplyGameInit);
        EXPECT_EQ(EngineState.load(), EngineIdle);
        const auto p = engine().GameInits().back();
        EXPECT_EQ(p.book_path, c.book);
        EXPECT_EQ(p.sdb_path, "/inst/data/r7_0.sdb");
        EXPECT_EQ(p.level, c.want_level) << "level " << c.level;
        EXPECT_EQ(p.rough_senkei, c.strategy);
        EXPECT_EQ(p.tsume_hash, c.want_hash);
    }
    EXPECT_EQ(Call().GameExit(), 1);
    EXPECT_EQ(Call().CommandWord(), CompReplyGameExit);
    EXPECT_EQ(engine().game_exit_calls.load(), 1);
}

TEST_F(CompCallTest, AThinkGetsTheBoardTheClocksAndTheHistoryNewestFirst) {
    Game g;
    ASSERT_TRUE(g.Play(7, 7, 7, 6, 4));
    ASSERT_TRUE(g.Play(3, 3, 3, 4, 5));
    ASSERT_TRUE(g.Play(2, 7, 2, 6, 6));
    Call().Chuban(receiver_.Handle(), g.position, g.record, 6000, 3000, 2, 4, 3);
    ExpectPosts(WM_COMPUTER_MOVE, 1);
    auto seen = engine().SeenThinks();
    ASSERT_EQ(seen.size(), 1u);
    const auto& s = seen[0];
    EXPECT_EQ(s.yosoku_in, 0);
    EXPECT_EQ(s.teban, 1);
    EXPECT_EQ(0, std::memcmp(s.ban, g.position.board(), GuiBanSize));
    // The strategy of the move before the last (both are moves).
    EXPECT_EQ(s.senkei, 5);
    ExpectRequest(s, {6000, 3000, 2, 4, 3},
                  {{2, 7, 2, 6, 1, 0, 0, 1}, {3, 3, 3, 4, 0x11, 0, 0, 1}, {7, 7, 7, 6, 1, 0, 0, 1}});

    // A record with only its head: one terminator, count 0, no strategy.
    Game empty;
    Call().Chuban(receiver_.Handle(), empty.position, empty.record, 0, 1000, 0, 1, 0);
    ExpectPosts(WM_COMPUTER_MOVE, 2);
    seen = engine().SeenThinks();
    ASSERT_EQ(seen.size(), 2u);
    EXPECT_EQ(seen[1].kifu_count, 0);
    EXPECT_EQ(seen[1].kifu[0].valid, 0);
    EXPECT_EQ(seen[1].senkei, 0);
}

TEST_F(CompCallTest, AHintThinksAtLevelFiveOnTheByoyomiAlone) {
    Game g = AfterComputerMove();
    Call().Hint(receiver_.Handle(), g.position, g.record, 2000, 2);
    ExpectPosts(WM_COMPUTER_MOVE, 1);
    const auto s = engine().SeenThinks().at(0);
    EXPECT_EQ(s.level, 5);
    EXPECT_EQ(s.mochi, 0);
    EXPECT_EQ(s.periods, 0);
    EXPECT_EQ(s.byou, 2000);
    EXPECT_EQ(s.tesuu, 2);
    EXPECT_EQ(EngineState.load(), EngineIdle);
}

// The think's result decides the reply move and whether anything is posted.
TEST_F(CompCallTest, ResultsMapToTheReplyMoveAndThePosts) {
    struct Case {
        int result;
        int posts;
        KifuMove reply;
        bool notice;
    } cases[] = {
        {ChubanMove, 1, {7, 7, 7, 6, 0, 0, 1, NodeMove}, false},
        {ChubanWin, 1, {0, 0, 0, 0, 0, 0, 0, NodeWin}, false},
        {ChubanNoMove, 1, {0, 0, 0, 0, 0, 0, 0, NodeToryo}, false},
        {ChubanNoData, 1, {0, 0, 0, 0, 0, 0, 0, NodeToryo}, true},
        {ChubanInterrupted, 0, {}, false},
    };
    Game g;
    int posts = 0;
    for (const Case& c : cases) {
        Think t;
        t.result = c.result;
        t.promote = 1;
        t.senkei_out = 7;
        t.yosoku_out = 0x4333;
        engine().Script(t);
        Call().Chuban(receiver_.Handle(), g.position, g.record, 0, 1000, 0, 1, 2);
        posts += c.posts;
        ExpectPosts(WM_COMPUTER_MOVE, posts);
        EXPECT_EQ(EngineState.load(), c.posts ? EngineIdle : EngineThinkSearching) << c.result;
        if (c.posts) {
            std::unique_ptr<KifuMove> m(Call().GetSashite());
            EXPECT_EQ(*m, c.reply) << "result " << c.result;
            EXPECT_EQ(Call().GetSenkei(), c.result == ChubanMove ? 7 : 0);
            EXPECT_EQ(Call().GetYosoku(), c.result == ChubanMove ? 0x4333 : 0);
        }
        const auto boxes = dialogs_.Boxes();
        ASSERT_EQ(boxes.size(), c.notice ? 1u : 0u) << c.result;
        if (c.notice) {
            EXPECT_EQ(boxes[0].text, CompNoticeText(NoticeEngineData));
            EXPECT_EQ(boxes[0].thread, std::this_thread::get_id());
            EXPECT_EQ(boxes[0].flags, unsigned(platform::MB_ICONEXCLAMATION));
        }
        EngineState.store(EngineIdle);  // an interrupted think leaves its state to the stopper
        dialogs_.Clear();
    }
}

// A think lasts at least 950 ms by the clock; the fake clock moves 300 ms.
TEST_F(CompCallTest, AShortThinkIsPaddedToTheMinimum) {
    Think t;
    t.clock_ms = 300;
    engine().Script(t);
    Game g;
    const int64_t start = comp_test::NowMs();
    Call().Chuban(receiver_.Handle(), g.position, g.record, 0, 1000, 0, 1, 2);
    ExpectPosts(WM_COMPUTER_MOVE, 1, 0);
    EXPECT_GE(comp_test::NowMs() - start, 640);
}

struct StopCase {
    const char* name;
    bool ahead;  // a think ahead, else a think
    Think think;
    int wait_state;  // the state the stop comes in
    int stopped;     // Stop's result
    int posts;       // answers posted for the request
    int state_after;
    int min_stop_calls;  // StopThinking calls at least
};

void PrintTo(const StopCase& c, std::ostream* os) { *os << c.name; }

class CompCallStopTest : public CompCallTest, public testing::WithParamInterface<StopCase> {};

TEST_P(CompCallStopTest, StopsInEachPhase) {
    const StopCase& c = GetParam();
    Game g = AfterComputerMove();
    if (c.ahead) {
        ASSERT_EQ(StartThinkAhead(g, c.think), 1);
    } else {
        engine().Script(c.think);
        Call().Chuban(receiver_.Handle(), g.position, g.record, 0, 1000, 0, 1, 2);
    }
    ASSERT_TRUE(WaitForState(c.wait_state)) << EngineState.load();
    int stopped = -1;
    EXPECT_LT(Timed([&] { stopped = Call().Stop(); }), CallBoundMs);
    EXPECT_EQ(stopped, c.stopped);
    ExpectPosts(WM_COMPUTER_MOVE, c.posts, 150);
    EXPECT_EQ(EngineState.load(), c.state_after);
    EXPECT_GE(engine().stop_calls.load(), c.min_stop_calls);
    // The thread is free for the next request, answered once.
    EngineState.store(EngineIdle);
    Call().Chuban(receiver_.Handle(), g.position, g.record, 0, 1000, 0, 1, 2);
    ExpectPosts(WM_COMPUTER_MOVE, c.posts + 1);
}

Think Long(int requested, int prepare, int search, bool book = false) {
    Think t;
    t.requested_ms = requested;
    t.prepare_ms = prepare;
    t.search_ms = search;
    t.book = book;
    return t;
}

INSTANTIATE_TEST_SUITE_P(
    Phases, CompCallStopTest,
    testing::Values(
        // A book move cannot be stopped: the stop waits for it, and it is answered.
        StopCase{"ThinkRequested", false, Long(300, 0, 0, true), EngineThinkRequested, 0, 1, EngineIdle, 0},
        // Stopped before and after the search starts (the search sets its own limit).
        StopCase{"ThinkPreparing", false, Long(0, 10000, 10000), EngineThinkPreparing, 1, 0, EngineIdle, 2},
        StopCase{"ThinkSearching", false, Long(0, 0, 10000), EngineThinkSearching, 1, 0, EngineIdle, 1},
        StopCase{"AheadRequested", true, Long(300, 0, -1), EnginePonderRequested, 1, 0, EngineIdle, 1},
        StopCase{"AheadPreparing", true, Long(0, 10000, -1), EnginePonderPreparing, 1, 0, EngineIdle, 1},
        StopCase{"AheadSearching", true, Long(0, 0, -1), EnginePonderSearching, 1, 0, EngineIdle, 1},
        // A finished think ahead keeps its result.
        StopCase{"AheadResultWaiting", true, Long(0, 0, 0), EngineResultWaiting, 0, 0, EngineResultWaiting, 0}),
    [](const testing::TestParamInfo<StopCase>& i) { return std::string(i.param.name); });

TEST_F(CompCallTest, StopsNothingWhenIdle) {
    EXPECT_LT(Timed([&] { EXPECT_EQ(Call().Stop(), 0); }), 50);
    EXPECT_EQ(Call().StopSakiyomi(), 0);
    EXPECT_EQ(engine().stop_calls.load(), 0);
    EXPECT_EQ(Call().StopTsume(), 1);
    EXPECT_EQ(engine().stop_tsume_calls.load(), 1);
}

TEST_F(CompCallTest, StopSakiyomiLeavesAThinkAlone) {
    engine().Script(Long(0, 0, 300));
    Game g;
    Call().Chuban(receiver_.Handle(), g.position, g.record, 0, 1000, 0, 1, 2);
    ASSERT_TRUE(WaitForState(EngineThinkSearching));
    EXPECT_EQ(Call().StopSakiyomi(), 0);
    ExpectPosts(WM_COMPUTER_MOVE, 1);
    EXPECT_EQ(Call().Stop(), 0);
}

struct HitCase {
    const char* name;
    Think think;
    int wait_state;  // the state the user's move comes in
    int pondering;   // ContinuePondering calls
};

void PrintTo(const HitCase& c, std::ostream* os) { *os << c.name; }

class CompCallHitTest : public CompCallTest, public testing::WithParamInterface<HitCase> {};

// The user plays the predicted reply: the think ahead's answer is used, no
// new think starts, and it is posted once, to the window that asked.
TEST_P(CompCallHitTest, TheThinkAheadAnswersTheMove) {
    const HitCase& c = GetParam();
    Game g = AfterComputerMove();
    Think t = c.think;
    t.reply[0] = 2, t.reply[1] = 7, t.reply[2] = 2, t.reply[3] = 6;
    ASSERT_EQ(StartThinkAhead(g, t), 1);
    ASSERT_TRUE(WaitForState(c.wait_state));
    ASSERT_TRUE(g.Play(3, 3, 3, 4));
    EXPECT_EQ(g.position, Call().PrivatePosition());
    Receiver asker;
    EXPECT_LT(Timed([&] { Call().Chuban(asker.Handle(), g.position, g.record, 500, 1000, 0, 3, 2); }), CallBoundMs);
    platform::PumpUntil([&] { return asker.Count(WM_COMPUTER_MOVE) == 1; }, 3000);
    PumpFor(100);
    EXPECT_EQ(asker.Count(WM_COMPUTER_MOVE), 1);
    EXPECT_EQ(receiver_.Count(WM_COMPUTER_MOVE), 0);
    EXPECT_EQ(engine().ThinkCount(), 1);
    EXPECT_EQ(engine().pondering_calls.load(), c.pondering);
    EXPECT_EQ(EngineState.load(), EngineIdle);
    std::unique_ptr<KifuMove> m(Call().GetSashite());
    EXPECT_EQ(*m, (KifuMove{2, 7, 2, 6, 0, 0, 0, NodeMove}));
}

// A think ahead in each of its states when the user moves.
const HitCase ThinkAheadStates[] = {
    {"Requested", Long(300, 20, -1), EnginePonderRequested, 1},
    {"Preparing", Long(0, 300, -1), EnginePonderPreparing, 1},
    {"Searching", Long(0, 0, -1), EnginePonderSearching, 1},
    {"ResultWaiting", Long(0, 0, 0), EngineResultWaiting, 0},
    {"BookMoveWaiting", Long(0, 0, 0, true), EngineResultWaiting, 0},
};
std::string CaseName(const testing::TestParamInfo<HitCase>& i) { return i.param.name; }

INSTANTIATE_TEST_SUITE_P(States, CompCallHitTest, testing::ValuesIn(ThinkAheadStates), CaseName);

class CompCallMissTest : public CompCallTest, public testing::WithParamInterface<HitCase> {};

// The user plays another move: the think ahead is stopped (or its result
// dropped) and a fresh think answers, once.
TEST_P(CompCallMissTest, AFreshThinkAnswersTheMove) {
    const HitCase& c = GetParam();
    Game g = AfterComputerMove();
    ASSERT_EQ(StartThinkAhead(g, c.think), 1);
    ASSERT_TRUE(WaitForState(c.wait_state));
    ASSERT_TRUE(g.Play(8, 3, 8, 4));
    Think fresh;
    fresh.reply[0] = 1, fresh.reply[1] = 7, fresh.reply[2] = 1, fresh.reply[3] = 6;
    engine().Script(fresh);
    EXPECT_LT(Timed([&] { Call().Chuban(receiver_.Handle(), g.position, g.record, 500, 1000, 0, 3, 2); }), CallBoundMs);
    ExpectPosts(WM_COMPUTER_MOVE, 1, 100);
    const auto seen = engine().SeenThinks();
    ASSERT_EQ(seen.size(), 2u);
    EXPECT_EQ(seen[1].yosoku_in, 0);
    EXPECT_EQ(0, std::memcmp(seen[1].ban, g.position.board(), GuiBanSize));
    EXPECT_EQ(engine().pondering_calls.load(), 0);
    std::unique_ptr<KifuMove> m(Call().GetSashite());
    EXPECT_EQ(*m, (KifuMove{1, 7, 1, 6, 0, 0, 0, NodeMove}));
}

INSTANTIATE_TEST_SUITE_P(States, CompCallMissTest, testing::ValuesIn(ThinkAheadStates), CaseName);

TEST_F(CompCallTest, AThinkAheadGetsThePositionAfterThePredictedReply) {
    Game g = AfterComputerMove();
    // The last think's clocks and level are the think ahead's.
    Call().Chuban(receiver_.Handle(), g.position, g.record, 7000, 1500, 1, 9, 4);
    ExpectPosts(WM_COMPUTER_MOVE, 1);
    engine().Script(Long(0, 0, 0));
    ASSERT_EQ(Call().Sakiyomi(receiver_.Handle(), g.position, g.record), 1);
    ASSERT_TRUE(WaitForState(EngineResultWaiting));
    const auto s = engine().SeenThinks().at(1);
    Banmen after = g.position;
    KifuMove reply;
    reply.Set(3, 3, 3, 4, 0, 0, 0, NodeMove);
    ASSERT_TRUE(after.CompleteMove(reply));
    ASSERT_TRUE(after.DoMove(reply, 1));
    EXPECT_EQ(0, std::memcmp(s.ban, after.board(), GuiBanSize));
    EXPECT_EQ(s.teban, 0);
    EXPECT_EQ(s.yosoku_in, 1);
    EXPECT_EQ(s.senkei, 2);  // the last node's strategy
    ExpectRequest(s, {7000, 1500, 1, 9, 4}, {{3, 3, 3, 4, 0x11, 0, 0, 1}, {7, 7, 7, 6, 1, 0, 0, 1}});
    EXPECT_EQ(receiver_.Count(WM_COMPUTER_MOVE), 1);
    EXPECT_EQ(Call().GameExit(), 1);  // drops the waiting result
    EXPECT_EQ(EngineState.load(), EngineIdle);
}

TEST_F(CompCallTest, AThinkAheadIsRefusedWhenBusyEmptyWithoutPredictionOrUnplayable) {
    Game empty;
    EXPECT_EQ(Call().Sakiyomi(receiver_.Handle(), empty.position, empty.record), 0);
    Game none;
    none.Play(7, 7, 7, 6, 0, 0);
    EXPECT_EQ(Call().Sakiyomi(receiver_.Handle(), none.position, none.record), 0);
    Game bad;
    bad.Play(7, 7, 7, 6, 0, Packed(3, 3, 3, 5));  // a pawn cannot move two squares
    EXPECT_EQ(Call().Sakiyomi(receiver_.Handle(), bad.position, bad.record), 0);
    Game g = AfterComputerMove();
    engine().Script(Long(0, 0, -1));
    EXPECT_EQ(Call().Sakiyomi(receiver_.Handle(), g.position, g.record), 1);
    EXPECT_EQ(Call().Sakiyomi(receiver_.Handle(), g.position, g.record), 0);  // busy
    EXPECT_EQ(Call().StopSakiyomi(), 1);
    EXPECT_EQ(engine().ThinkCount(), 1);
    PumpFor(50);
    EXPECT_EQ(receiver_.Count(WM_COMPUTER_MOVE), 0);
}

// The position and the record are taken when the think ahead is asked for:
// the user may change both before the thread gets to it.
TEST_F(CompCallTest, AThinkAheadTakesThePositionAndRecordBeforeItIsSignalled) {
    engine().speed_ms.store(300);
    Call().MeasureSpeed(receiver_.Handle(), "/inst/");  // keeps the thread busy
    Game g = AfterComputerMove();
    engine().Script(Long(0, 0, 0));
    ASSERT_EQ(Call().Sakiyomi(receiver_.Handle(), g.position, g.record), 1);
    const Banmen asked = g.position;
    ASSERT_TRUE(g.Play(3, 3, 3, 4));
    ASSERT_TRUE(g.Play(2, 7, 2, 6));
    ASSERT_TRUE(WaitForState(EngineResultWaiting));
    const auto s = engine().SeenThinks().at(0);
    EXPECT_EQ(s.kifu_count, 2);
    Banmen after = asked;
    KifuMove reply;
    reply.Set(3, 3, 3, 4, 0, 0, 0, NodeMove);
    ASSERT_TRUE(after.CompleteMove(reply) && after.DoMove(reply, 1));
    EXPECT_EQ(0, std::memcmp(s.ban, after.board(), GuiBanSize));
    ExpectPosts(WM_COMPUTER_SPEED, 1);
}

// The measurement stops a think ahead before the engine starts afresh, and
// its command is not lost to the request that follows it.
TEST_F(CompCallTest, MeasureSpeedStopsAThinkAheadAndKeepsEveryCommand) {
    Game g = AfterComputerMove();
    ASSERT_EQ(StartThinkAhead(g, Long(0, 0, -1)), 1);
    ASSERT_TRUE(WaitForState(EnginePonderSearching));
    engine().speed_value.store(1230);
    EXPECT_LT(Timed([&] { Call().MeasureSpeed(receiver_.Handle(), "/inst/"); }), CallBoundMs);
    EXPECT_GE(engine().stop_calls.load(), 1);
    Game fresh;
    Call().Chuban(receiver_.Handle(), fresh.position, fresh.record, 0, 1000, 0, 1, 2);
    ExpectPosts(WM_COMPUTER_SPEED, 1);
    ExpectPosts(WM_COMPUTER_MOVE, 1);
    EXPECT_EQ(receiver_.posted.front().message, WM_COMPUTER_SPEED);
    EXPECT_EQ(receiver_.posted.front().wparam, 1230u);
    EXPECT_EQ(engine().GameInits().back().book_path, "/inst/data/dmy000.jdb");
    EXPECT_EQ(engine().speed_calls.load(), 1);
    EXPECT_EQ(engine().ThinkCount(), 2);
}

// A measurement that fails (no value, or the engine throws) is still
// answered, with the value that means "not measured", and the thread goes
// on answering.
TEST_F(CompCallTest, AFailedMeasurementIsAnsweredAsNotMeasured) {
    struct Case {
        int value;
        bool throws;
    };
    for (const Case c : {Case{0, false}, Case{-7, false}, Case{900, true}}) {
        receiver_.posted.clear();
        engine().speed_value.store(c.value);
        engine().speed_throws.store(c.throws);
        Call().MeasureSpeed(receiver_.Handle(), "/inst/");
        ExpectPosts(WM_COMPUTER_SPEED, 1);
        ASSERT_FALSE(receiver_.posted.empty());
        EXPECT_EQ(static_cast<int>(receiver_.posted.back().wparam), SpeedNotMeasured)
            << c.value << (c.throws ? " throwing" : "");
        engine().speed_throws.store(false);
        Game fresh;
        Call().Chuban(receiver_.Handle(), fresh.position, fresh.record, 0, 1000, 0, 1, 2);
        ExpectPosts(WM_COMPUTER_MOVE, 1);
    }
}

// A measurement asked for while a mate solve runs stops the solve: it is
// not left waiting behind it (the dialog that asked would stay open).
TEST_F(CompCallTest, AMeasurementStopsARunningMateSolve) {
    engine().tsume_ms.store(4000);
    Game g;
    Call().KTsume(receiver_.Handle(), g.position, 1, 64);
    PumpFor(100);  // the solve runs
    engine().speed_value.store(640);
    EXPECT_LT(Timed([&] { Call().MeasureSpeed(receiver_.Handle(), "/inst/"); }), CallBoundMs);
    EXPECT_GE(engine().stop_tsume_calls.load(), 1);
    ExpectPosts(WM_COMPUTER_TSUME, 1);
    ExpectPosts(WM_COMPUTER_SPEED, 1);
    EXPECT_EQ(receiver_.posted.back().wparam, 640u);
}

TEST_F(CompCallTest, RequestsInARowAreAllAnswered) {
    Game g;
    for (int i = 0; i < 20; ++i) {
        Call().MeasureSpeed(receiver_.Handle(), "/inst/");
        Call().Chuban(receiver_.Handle(), g.position, g.record, 0, 1000, 0, 1, 2);
    }
    ExpectPosts(WM_COMPUTER_SPEED, 20);
    ExpectPosts(WM_COMPUTER_MOVE, 20);
}

// A window that has closed is given up at once: no second of retries, no
// message, and the computer is free again.
TEST_F(CompCallTest, AnAnswerToAClosedWindowIsDroppedAtOnce) {
    platform::WindowHandle closed;
    {
        Receiver gone;
        closed = gone.Handle();
    }
    EXPECT_LT(Timed([&] { EXPECT_EQ(PostMessage_Repeat(closed, WM_COMPUTER_MOVE, 0, 0), 0); }), 40);
    EXPECT_EQ(PostMessage_Repeat(receiver_.Handle(), WM_COMPUTER_MOVE, 0, 0), 1);
    ExpectPosts(WM_COMPUTER_MOVE, 1);

    Game g;
    engine().Script(Long(0, 0, 300));
    Call().Chuban(closed, g.position, g.record, 0, 1000, 0, 1, 2);
    ASSERT_TRUE(WaitForState(EngineThinkSearching));
    ASSERT_TRUE(WaitForState(EngineIdle, 1000));
    PumpFor(100);
    EXPECT_TRUE(dialogs_.Boxes().empty());
    Call().MeasureSpeed(closed, "/inst/");
    Call().Chuban(receiver_.Handle(), g.position, g.record, 0, 1000, 0, 1, 2);
    ExpectPosts(WM_COMPUTER_MOVE, 2);
    EXPECT_TRUE(dialogs_.Boxes().empty());
}

// The thread shows no message box itself: its notices are shown on the
// interface thread.
TEST_F(CompCallTest, NoticesAreShownOnTheInterfaceThread) {
    engine().game_init_result.store(1);
    Call().GameInit("/inst/", "r7n1", Hirate, 0, 0, 2);
    platform::PumpUntil([&] { return !dialogs_.Boxes().empty(); }, 2000);
    auto boxes = dialogs_.Boxes();
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].text, "メモリ不足で定跡ファイルが読み込めません");
    EXPECT_EQ(boxes[0].thread, std::this_thread::get_id());
    Think t;
    t.result = ChubanNoData;
    engine().Script(t);
    Game g;
    Call().Chuban(receiver_.Handle(), g.position, g.record, 0, 1000, 0, 1, 2);
    ExpectPosts(WM_COMPUTER_MOVE, 1);
    boxes = dialogs_.Boxes();
    ASSERT_EQ(boxes.size(), 2u);
    EXPECT_EQ(boxes[1].text, CompNoticeText(NoticeEngineData));
    EXPECT_EQ(boxes[1].thread, std::this_thread::get_id());
}

TEST_F(CompCallTest, MateRequestsPostTheResultAndAppendTheAnswer) {
    Game g;
    engine().tsume_result.store(3);
    Call().KTsume(receiver_.Handle(), g.position, 1, 64);
    ExpectPosts(WM_COMPUTER_TSUME, 1);
    EXPECT_EQ(receiver_.posted.back().wparam, 3u);
    KifuList answer;
    Call().KTsumeAnswer(g.position, &answer);
    EXPECT_EQ(Call().CommandWord(), CompReplyTsumeAnswer);
    ASSERT_EQ(answer.count(), 4);
    EXPECT_EQ(answer.GetNode(1)->move, (KifuMove{7, 7, 7, 6, Fu, 0, 0, NodeMove}));
    EXPECT_EQ(answer.GetNode(2)->move, (KifuMove{3, 3, 3, 4, Fu | GoteBit, 0, 0, NodeMove}));
    EXPECT_EQ(answer.GetNode(3)->move, (KifuMove{5, 7, 5, 6, Fu, 0, 0, NodeMove}));
}

TEST(KifuNodeToGuiMove, CopiesTheMoveDropsFromFileZeroAndOnlyMovesAreValid) {
    struct Case {
        KifuMove move;
        GuiMove want;
    } cases[] = {
        {{7, 7, 7, 6, 1, 0, 0, NodeMove}, {7, 7, 7, 6, 1, 0, 0, 1}},
        {{2, 2, 8, 8, 6, 0x16, 1, NodeMove}, {2, 2, 8, 8, 6, 0x16, 1, 1}},
        {{11, 1, 5, 5, 1, 0, 0, NodeMove}, {0, 1, 5, 5, 1, 0, 0, 1}},
        {{12, 7, 5, 5, 0x17, 0, 0, NodeMove}, {0, 7, 5, 5, 0x17, 0, 0, 1}},
        {{9, 9, 9, 8, 2, 0, 0, NodeMove}, {9, 9, 9, 8, 2, 0, 0, 1}},
        {{0, 0, 0, 0, 8, 0, 0, NodeToryo}, {0, 0, 0, 0, 8, 0, 0, 0}},
        {{0, 0, 0, 0, 0, 0, 0, NodeHead}, {0, 0, 0, 0, 0, 0, 0, 0}},
        {{3, 3, 3, 4, 0x11, 0, 0, NodeMatta}, {3, 3, 3, 4, 0x11, 0, 0, 0}},
    };
    for (const Case& c : cases) {
        KifuNode n(c.move, 0);
        const GuiMove g = KifuNodeToGuiMove(n);
        EXPECT_EQ(0, std::memcmp(&g, &c.want, sizeof g)) << int(c.move.from_file) << " type " << int(c.move.type);
    }
}

}  // namespace
