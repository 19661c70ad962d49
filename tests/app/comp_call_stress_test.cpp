// The computer interface under random traffic: hundreds of thinks, think
// aheads, hits, misses, hints, measurements and stops with random delays
// against the scripted engine.  Every answered request is answered once,
// a stopped one never, and no call hangs.  Run under ThreadSanitizer too
// (scripts/test.sh --tsan runs the suites named *ThreadTest).
#include <gtest/gtest.h>

#include <cstdlib>
#include <random>

#include "app/computer/comp_call.h"
#include "tests/app/comp_test_util.h"
#include "tests/app/fake_engine.h"

namespace {

using comp_test::AfterComputerMove;
using comp_test::Game;
using comp_test::Receiver;
using comp_test::Timed;
using fake_engine::FakeEngine;
using fake_engine::Think;

constexpr int64_t CallBoundMs = 3000;

class CompCallStressThreadTest : public testing::Test {
protected:
    static void SetUpTestSuite() { platform::EnsureApplication(); }
    void SetUp() override {
        FakeEngine::Get().Reset();
        FakeEngine::Get().clock.store(&clock_);
    }
    void TearDown() override { FakeEngine::Get().clock.store(nullptr); }

    platform::ScopedFakeClock clock_{100};
    comp_test::ThreadDialogs dialogs_;
    platform::ScopedDialogs dialogs_scope_{dialogs_};
};

unsigned Seed() {
    const char* s = std::getenv("SR_STRESS_SEED");
    return s ? static_cast<unsigned>(std::strtoul(s, nullptr, 10)) : 20261219u;
}

TEST_F(CompCallStressThreadTest, EveryAnsweredRequestIsAnsweredOnceAndNoStoppedOneEver) {
    const unsigned seed = Seed();
    SCOPED_TRACE("SR_STRESS_SEED=" + std::to_string(seed));
    std::mt19937 rng(seed);
    auto pick = [&](int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(rng); };
    auto pause = [&] { std::this_thread::sleep_for(std::chrono::microseconds(pick(0, 6000))); };
    auto script = [&](bool ahead) {
        Think t;
        t.book = pick(0, 9) == 0;
        t.requested_ms = pick(0, 3);
        t.prepare_ms = pick(0, 5);
        t.search_ms = ahead && pick(0, 1) ? -1 : pick(0, 8);
        t.hit_ms = pick(0, 4);
        const int r = pick(0, 9);
        t.result = r == 0 ? ChubanWin : r == 1 ? ChubanNoMove : ChubanMove;
        t.reply[0] = static_cast<std::uint8_t>(pick(1, 9));
        FakeEngine::Get().Script(t);
    };

    Receiver window;
    auto call = std::make_unique<CompCall>(FakeEngine::Entries());
    call->GameInit("/inst/", "r7n1", Hirate, 0, 0, 4);
    int moves = 0, speeds = 0;  // answers expected so far
    int stopped = 0, hits = 0, misses = 0;
    auto settle = [&](const char* what, int cycle) {
        ASSERT_TRUE(platform::PumpUntil(
            [&] {
                const int s = EngineState.load();
                return (s == EngineIdle || s == EngineResultWaiting) && window.Count(WM_COMPUTER_MOVE) >= moves &&
                       window.Count(WM_COMPUTER_SPEED) >= speeds;
            },
            5000))
            << what << " in cycle " << cycle << ": state " << EngineState.load();
        platform::PumpEvents(1);
        ASSERT_EQ(window.Count(WM_COMPUTER_MOVE), moves) << what << " in cycle " << cycle;
        // The view reads the answer when it comes.
        std::unique_ptr<KifuMove> m(call->GetSashite());
        ASSERT_TRUE(m->type == NodeMove || m->type == NodeWin || m->type == NodeToryo) << int(m->type);
        if (moves > 0 && m->type == NodeMove) {
            ASSERT_GE(m->from_file, 1) << cycle;
        }
        ASSERT_EQ(window.Count(WM_COMPUTER_SPEED), speeds) << what << " in cycle " << cycle;
    };
    auto bounded = [&](auto f) { EXPECT_LT(Timed(f), CallBoundMs); };

    constexpr int Cycles = 400;
    for (int cycle = 0; cycle < Cycles; ++cycle) {
        Game g = AfterComputerMove();
        const int kind = pick(0, 9);
        FakeEngine::Get().ClearScripts();  // one left by a think ahead that answered
        if (EngineState.load() == EngineResultWaiting) {
            // A waiting result: the user plays the predicted reply.
            ASSERT_TRUE(g.Play(3, 3, 3, 4));
            bounded([&] { call->Chuban(window.Handle(), g.position, g.record, 0, 1000, 0, 2, 4); });
            ++moves, ++hits;
            settle("waiting result", cycle);
            continue;
        }
        if (kind <= 2) {  // a think, perhaps stopped
            script(false);
            if (kind == 2)
                call->Hint(window.Handle(), g.position, g.record, 1000, 2);
            else
                call->Chuban(window.Handle(), g.position, g.record, 0, 1000, 0, 2, 4);
            pause();
            int r = 0;
            if (pick(0, 1)) bounded([&] { r = call->Stop(); });
            stopped += r;
            moves += 1 - r;
            settle("think", cycle);
        } else if (kind <= 8) {  // a think ahead, then a hit, a miss or a stop
            script(true);
            ASSERT_EQ(call->Sakiyomi(window.Handle(), g.position, g.record), 1) << cycle;
            pause();
            const int then = pick(0, 2);
            if (then == 0) {
                ASSERT_TRUE(g.Play(3, 3, 3, 4));
                script(false);  // used only when the think ahead ended without a move
                bounded([&] { call->Chuban(window.Handle(), g.position, g.record, 0, 1000, 0, 2, 4); });
                ++moves, ++hits;
            } else if (then == 1) {
                ASSERT_TRUE(g.Play(8, 3, 8, 4));
                script(false);
                bounded([&] { call->Chuban(window.Handle(), g.position, g.record, 0, 1000, 0, 2, 4); });
                ++moves, ++misses;
            } else {
                int r = 0;
                bounded([&] { r = pick(0, 1) ? call->Stop() : call->StopSakiyomi(); });
                stopped += r;
            }
            settle("think ahead", cycle);
        } else {  // a speed measurement
            FakeEngine::Get().speed_ms.store(pick(0, 3));
            bounded([&] { call->MeasureSpeed(window.Handle(), "/inst/"); });
            ++speeds;
            settle("measurement", cycle);
        }
    }
    bounded([&] { call.reset(); });
    comp_test::PumpFor(200);
    EXPECT_EQ(window.Count(WM_COMPUTER_MOVE), moves);
    EXPECT_EQ(window.Count(WM_COMPUTER_SPEED), speeds);
    EXPECT_EQ(FakeEngine::Get().overlaps.load(), 0);
    EXPECT_TRUE(dialogs_.Boxes().empty());
    // The run went through every road.
    EXPECT_GT(stopped, 20);
    EXPECT_GT(hits, 50);
    EXPECT_GT(misses, 50);
}

}  // namespace
