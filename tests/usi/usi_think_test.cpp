// srtool usi's think thread against stand-in engine entries that move the
// computer's state word as the think does: a timed think answers once when
// it ends; go infinite and go ponder hold their answer until stop or
// ponderhit; ponderhit turns a searching think ahead into the think with the
// new clocks (and answers a finished one at once); a stopped think ahead
// still answers; go mate answers the solver's line or its failure.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "engine/search/engine_entry.h"
#include "engine/search/engine_state.h"
#include "tools/srtool/usi_game.h"
#include "tools/srtool/usi_think.h"

namespace {

// The stand-in think: its time limit in ms (0 stops it) and what it saw.
std::atomic<int> FakeLimitMs{0};
std::atomic<int> FakeStops{0};
std::atomic<int> FakePonderHits{0};
std::atomic<int> FakeHitMochi{-1};
std::atomic<int> FakeHitTesuu{-1};
std::atomic<int> FakeStateAtStart{-1};
std::atomic<bool> FakeSearching{false};
int FakeTsumeResult = 0;

void Sleep(int ms) { std::this_thread::sleep_for(std::chrono::milliseconds(ms)); }

// Moves the state from the phase expected to the next one as the think
// driver does: plain writes for a think, under the lock for a think ahead.
bool Advance(int from_phase, int to_phase) {
    if ((EngineState.load() & EngineKindMask) == EngineKindThink) {
        EngineState = to_phase | EngineKindThink;
        return true;
    }
    std::lock_guard<platform::CriticalSection> lock(EngineStateLock());
    const int s = EngineState.load();
    if ((s & EnginePhaseMask) != from_phase) return false;
    EngineState = (s & EngineKindMask) | to_phase;
    return true;
}

int FakeChuban(EngineRequest* r) {
    FakeStateAtStart = EngineState.load();
    if (!Advance(EnginePhaseRequested, EnginePhasePreparing)) return ChubanInterrupted;
    Sleep(5);
    if (!Advance(EnginePhasePreparing, EnginePhaseSearching)) return ChubanInterrupted;
    FakeSearching = true;
    const auto start = std::chrono::steady_clock::now();
    for (;;) {
        const int limit = FakeLimitMs.load();
        const auto spent =
            std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start).count();
        if (spent >= limit) break;
        Sleep(1);
    }
    FakeSearching = false;
    const std::uint8_t reply[8] = {7, 7, 7, 6, 0, 0, 0, 0};
    std::copy(reply, reply + 8, r->reply);
    r->yosoku = 3 | 3 << 4 | 3 << 8 | 4 << 12;  // 3c3d
    r->senkei = 5;
    return ChubanMove;
}

int FakeStopThinking() {
    ++FakeStops;
    FakeLimitMs = 0;
    return 1;
}

int FakeContinuePondering(EngineRequest*, int mochi, int byou, int, int tesuu) {
    ++FakePonderHits;
    FakeHitMochi = mochi;
    FakeHitTesuu = tesuu;
    FakeLimitMs = byou;  // the stand-in reads the byoyomi as ms
    return 1;
}

// TsumeEngine: a three-move answer, fetched move by move.
int FakeTsume(EngineRequest* r) {
    if (r->tsume_index == -2) return FakeTsumeResult;
    if (r->tsume_index == -1) return 0;
    static const std::uint8_t line[3][4] = {{11, 5, 5, 2}, {5, 1, 5, 2}, {11, 5, 4, 1}};
    if (r->tsume_index >= FakeTsumeResult) return -1;
    const std::uint8_t* m = line[r->tsume_index];
    r->reply[0] = m[0] == 11 ? static_cast<std::uint8_t>(11 + r->teban) : m[0];
    r->reply[1] = m[1];
    r->reply[2] = m[2];
    r->reply[3] = m[3];
    r->reply[6] = 0;
    return 0;
}

int FakeStopTsume() {
    ++FakeStops;
    return 1;
}

const UsiEngineCalls Calls{FakeChuban, FakeTsume, FakeStopThinking, FakeStopTsume, FakeContinuePondering,
                           nullptr,    nullptr};

class Lines {
public:
    void Add(const std::string& s) {
        std::lock_guard<std::mutex> lock(m_);
        lines_.push_back(s);
    }
    std::vector<std::string> Get() {
        std::lock_guard<std::mutex> lock(m_);
        return lines_;
    }

private:
    std::mutex m_;
    std::vector<std::string> lines_;
};

UsiGame StartGame() {
    UsiGame g;
    std::string error;
    EXPECT_TRUE(ParseUsiPosition({"startpos"}, &g, &error));
    return g;
}

EngineRequest Request(const UsiGame& g, bool ahead, std::vector<GuiMove>* history) {
    EngineRequest r;
    BuildUsiThinkRequest(g, UsiClock{0, 100, 0}, 6, 0, ahead, history, &r);
    return r;
}

void WaitUntil(const std::function<bool()>& done) {
    for (int i = 0; i < 2000 && !done(); ++i) Sleep(1);
    ASSERT_TRUE(done());
}

class UsiThink : public ::testing::Test {
protected:
    void SetUp() override {
        FakeStops = 0;
        FakePonderHits = 0;
        FakeHitMochi = -1;
        FakeHitTesuu = -1;
        FakeSearching = false;
        EngineState = EngineIdle;
    }
    Lines out;
    UsiGame game = StartGame();
};

}  // namespace

TEST_F(UsiThink, TimedThinkAnswersOnceWhenItEnds) {
    UsiThinker t(Calls, [this](const std::string& s) { out.Add(s); });
    FakeLimitMs = 30;
    std::vector<GuiMove> h;
    const EngineRequest r = Request(game, false, &h);
    ASSERT_TRUE(t.StartThink(game, r, h, UsiThinker::Timed));
    EXPECT_FALSE(t.StartThink(game, r, h, UsiThinker::Timed));  // busy
    t.Wait();
    EXPECT_EQ(FakeStateAtStart.load(), EngineThinkRequested);
    EXPECT_EQ(out.Get(), std::vector<std::string>{"bestmove 7g7f ponder 3c3d"});
    EXPECT_EQ(EngineState.load(), EngineIdle);
    EXPECT_EQ(t.last_senkei(), 5);
    EXPECT_EQ(t.last_ply(), 0);
    EXPECT_EQ(t.last_move(), "7g7f");
    EXPECT_EQ(FakeStops.load(), 0);
}

TEST_F(UsiThink, InfiniteHoldsItsAnswerUntilStop) {
    UsiThinker t(Calls, [this](const std::string& s) { out.Add(s); });
    // A think that ends on its own (a depth limit) answers only at stop.
    FakeLimitMs = 0;
    std::vector<GuiMove> h;
    ASSERT_TRUE(t.StartThink(game, Request(game, false, &h), h, UsiThinker::Infinite));
    WaitUntil([] { return EngineState.load() == EngineIdle; });
    Sleep(20);
    EXPECT_TRUE(out.Get().empty());
    t.Stop();
    t.Wait();
    EXPECT_EQ(out.Get(), std::vector<std::string>{"bestmove 7g7f ponder 3c3d"});

    // One still searching is stopped through the stop entry.
    FakeLimitMs = 1000000;
    ASSERT_TRUE(t.StartThink(game, Request(game, false, &h), h, UsiThinker::Infinite));
    WaitUntil([] { return FakeSearching.load(); });
    const auto before = std::chrono::steady_clock::now();
    t.Stop();
    t.Wait();
    EXPECT_LT(std::chrono::steady_clock::now() - before, std::chrono::seconds(2));
    EXPECT_GE(FakeStops.load(), 1);
    EXPECT_EQ(out.Get().size(), 2u);
}

TEST_F(UsiThink, PonderhitWhileSearchingContinuesWithTheNewClocks) {
    UsiThinker t(Calls, [this](const std::string& s) { out.Add(s); });
    FakeLimitMs = 1000000;  // a think ahead has no limit
    std::vector<GuiMove> h;
    ASSERT_TRUE(t.StartThink(game, Request(game, true, &h), h, UsiThinker::Ponder));
    WaitUntil([] { return EngineState.load() == EnginePonderSearching; });
    EXPECT_EQ(FakeStateAtStart.load(), EnginePonderRequested);
    Sleep(20);
    EXPECT_TRUE(out.Get().empty());
    t.PonderHit(UsiClock{1234, 40, 0}, 17);
    EXPECT_EQ(FakePonderHits.load(), 1);
    EXPECT_EQ(FakeHitMochi.load(), 1234);
    EXPECT_EQ(FakeHitTesuu.load(), 17);
    t.Wait();  // ends by the new limit (40 ms), without a stop
    EXPECT_EQ(FakeStops.load(), 0);
    EXPECT_EQ(out.Get(), std::vector<std::string>{"bestmove 7g7f ponder 3c3d"});
    EXPECT_EQ(EngineState.load(), EngineIdle);
}

TEST_F(UsiThink, PonderhitAfterTheThinkAheadEndedAnswersAtOnce) {
    UsiThinker t(Calls, [this](const std::string& s) { out.Add(s); });
    FakeLimitMs = 0;
    std::vector<GuiMove> h;
    ASSERT_TRUE(t.StartThink(game, Request(game, true, &h), h, UsiThinker::Ponder));
    WaitUntil([] { return EngineState.load() == EngineResultWaiting; });
    Sleep(10);
    EXPECT_TRUE(out.Get().empty());
    t.PonderHit(UsiClock{0, 100, 0}, 1);
    EXPECT_EQ(out.Get(), std::vector<std::string>{"bestmove 7g7f ponder 3c3d"});
    EXPECT_EQ(FakePonderHits.load(), 0);
    EXPECT_EQ(EngineState.load(), EngineIdle);
    t.Wait();
}

TEST_F(UsiThink, StoppedThinkAheadStillAnswers) {
    UsiThinker t(Calls, [this](const std::string& s) { out.Add(s); });
    FakeLimitMs = 1000000;
    std::vector<GuiMove> h;
    ASSERT_TRUE(t.StartThink(game, Request(game, true, &h), h, UsiThinker::Ponder));
    WaitUntil([] { return FakeSearching.load(); });
    t.Stop();
    t.Wait();
    EXPECT_EQ(EngineState.load(), EngineIdle);
    EXPECT_EQ(out.Get(), std::vector<std::string>{"bestmove 7g7f ponder 3c3d"});

    // Stopped before it reached its preparing phase: interrupted, and the
    // answer is a legal move all the same.
    EngineState = EngineIdle;
    FakeLimitMs = 1000000;
    {
        // Hold the lock so that the stand-in cannot advance before the stop.
        std::unique_lock<platform::CriticalSection> lock(EngineStateLock());
        ASSERT_TRUE(t.StartThink(game, Request(game, true, &h), h, UsiThinker::Ponder));
        t.Stop();
    }
    t.Wait();
    const std::vector<std::string> lines = out.Get();
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[1].substr(0, 9), "bestmove ");
    EXPECT_NE(lines[1], "bestmove resign");
}

TEST(UsiBestmove, ResultCodes) {
    EngineRequest r{};
    const std::uint8_t drop[8] = {12, 1, 5, 5, 0, 0, 0, 0};
    std::copy(drop, drop + 8, r.reply);
    EXPECT_EQ(UsiBestmoveLine(ChubanMove, r, "x"), "bestmove P*5e");
    EXPECT_EQ(UsiBestmoveLine(ChubanWin, r, "x"), "bestmove win");
    EXPECT_EQ(UsiBestmoveLine(ChubanNoMove, r, "x"), "bestmove resign");
    EXPECT_EQ(UsiBestmoveLine(ChubanNoData, r, "x"), "bestmove resign");
    EXPECT_EQ(UsiBestmoveLine(ChubanInterrupted, r, "7g7f"), "bestmove 7g7f");
    EXPECT_EQ(UsiBestmoveLine(ChubanInterrupted, r, ""), "bestmove resign");
}

TEST_F(UsiThink, MateAnswers) {
    UsiThinker t(Calls, [this](const std::string& s) { out.Add(s); });
    struct Case {
        int result;
        const char* line;
    };
    const Case cases[] = {
        {3, "checkmate G*5b 5a5b G*4a"}, {0, "checkmate nomate"},   {-2, "checkmate nomate"},
        {-1, "checkmate timeout"},       {-3, "checkmate timeout"}, {-4, "checkmate timeout"},
    };
    for (const Case& c : cases) {
        FakeTsumeResult = c.result;
        ASSERT_TRUE(t.StartMate(game, 100, 16));
        t.Wait();
        ASSERT_FALSE(out.Get().empty());
        EXPECT_EQ(out.Get().back(), c.line) << c.result;
    }
    EXPECT_EQ(out.Get().size(), 6u);
}
