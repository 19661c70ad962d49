// The computer interface with the real engine and the generated data: the
// minimum think, a think-ahead hit, a stop, and ending during long thinks.
#include "app/computer/comp_call.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>

#include "tests/app/comp_test_util.h"

namespace {

using comp_test::Game;
using comp_test::NowMs;
using comp_test::PumpFor;
using comp_test::Receiver;
using comp_test::Timed;

const std::string Install = std::string(SR_BIN_DIR) + "/";

class CompCallEngineTest : public testing::Test {
protected:
    static void SetUpTestSuite() { platform::EnsureApplication(); }
    void SetUp() override {
        if (!std::filesystem::exists(Install + "data/r7_0.sdb")) GTEST_SKIP() << "data folders not generated";
        call_ = std::make_unique<CompCall>();
    }
    void Start(int level) { call_->GameInit(Install, "r7n1", Hirate, 0, 0, level); }

    // Waits for the next answer; the time since `since`, or -1 when none came.
    int64_t Answer(int64_t since, int timeout_ms = 20000) {
        const int n = window_.Count(WM_COMPUTER_MOVE);
        if (!platform::PumpUntil([&] { return window_.Count(WM_COMPUTER_MOVE) > n; }, timeout_ms)) return -1;
        return NowMs() - since;
    }
    // Asks for a move at level 0 with a second a move; the ms until the
    // answer came, -1 when none did.
    int64_t AskMove(const Game& g) {
        const int64_t start = NowMs();
        call_->Chuban(window_.Handle(), g.position, g.record, 0, 100, 0, g.record.count(), 0);
        return Answer(start);
    }
    // Plays the computer's answer on the game, keeping its strategy and
    // predicted reply with the move as the view does.
    bool PlayAnswer(Game& g) {
        std::unique_ptr<KifuMove> m(call_->GetSashite());
        if (m->type != NodeMove || !g.position.CompleteMove(*m)) return false;
        const Banmen before = g.position;
        if (!g.position.DoMove(*m, 1)) return false;
        KifuNode* n = g.record.Append(*m, before, 0);
        n->strategy = call_->GetSenkei();
        n->predicted = call_->GetYosoku();
        return true;
    }
    // The predicted reply of the record's last node, played.
    static bool PlayPredicted(Game& g) {
        const uint32_t p = static_cast<uint32_t>(g.record.tail()->predicted);
        return g.Play(p & 0xf, (p >> 4) & 0xf, (p >> 8) & 0xf, (p >> 12) & 0xf);
    }
    // A position the books do not know: edge pawns pushed, the computer (sente) to move.
    static Game OutOfBook() {
        Game g;
        g.Play(1, 7, 1, 6);
        g.Play(9, 3, 9, 4);
        g.Play(1, 6, 1, 5);
        g.Play(9, 4, 9, 5);
        return g;
    }
    // Thinks at level 0 until the computer's move comes with a predicted reply.
    bool ThinkUntilPredicted(Game& g) {
        for (int i = 0; i < 6; ++i) {
            if (AskMove(g) < 0 || !PlayAnswer(g)) return false;
            if (g.record.tail()->predicted != 0) return true;
            // The user answers with a quiet move of an edge pawn.
            if (!g.Play(1, 1, 1, 2) && !g.Play(9, 1, 9, 2) && !g.Play(8, 1, 9, 3)) return false;
        }
        return false;
    }

    Receiver window_;
    std::unique_ptr<CompCall> call_;
};

TEST_F(CompCallEngineTest, AFreshThinkAnswersNoSoonerThanTheMinimum) {
    Start(0);
    // The start, where the book answers at once and the thread waits out the
    // minimum, and a position the search must think on.
    for (Game g : {Game(), OutOfBook()}) {
        const int64_t took = AskMove(g);
        ASSERT_GE(took, 0);
        EXPECT_GE(took, int64_t(MinimumThinkMs));
        EXPECT_TRUE(PlayAnswer(g));
    }
    EXPECT_EQ(EngineState.load(), EngineIdle);
}

TEST_F(CompCallEngineTest, AThinkAheadHitAnswersSoonerThanTheMinimum) {
    Start(0);
    Game g = OutOfBook();
    ASSERT_TRUE(ThinkUntilPredicted(g));
    const int answers = window_.Count(WM_COMPUTER_MOVE);
    ASSERT_EQ(call_->Sakiyomi(window_.Handle(), g.position, g.record), 1);
    PumpFor(1500);  // the think ahead searches on the user's time
    ASSERT_TRUE(EngineState.load() == EnginePonderSearching || EngineState.load() == EngineResultWaiting)
        << EngineState.load();
    ASSERT_TRUE(PlayPredicted(g));
    const int64_t took = AskMove(g);
    ASSERT_GE(took, 0);
    EXPECT_LT(took, int64_t(MinimumThinkMs));
    EXPECT_TRUE(PlayAnswer(g));
    PumpFor(300);
    EXPECT_EQ(window_.Count(WM_COMPUTER_MOVE), answers + 1);
    EXPECT_EQ(EngineState.load(), EngineIdle);
}

TEST_F(CompCallEngineTest, AStopDuringALongThinkEndsItAndNothingComesLater) {
    Start(6);
    Game g = OutOfBook();
    call_->Chuban(window_.Handle(), g.position, g.record, 60000, 0, 0, 5, 6);  // ten minutes
    ASSERT_TRUE(comp_test::WaitForState(EngineThinkSearching, 10000)) << EngineState.load();
    platform::SleepMs(300);
    int stopped = 0;
    EXPECT_LT(Timed([&] { stopped = call_->Stop(); }), 3000);
    EXPECT_EQ(stopped, 1);
    PumpFor(1500);
    EXPECT_EQ(window_.Count(WM_COMPUTER_MOVE), 0);
    EXPECT_EQ(EngineState.load(), EngineIdle);
    // The computer thinks again afterwards.
    call_->Chuban(window_.Handle(), g.position, g.record, 0, 100, 0, 5, 0);
    EXPECT_GE(Answer(NowMs()), 0);
}

TEST_F(CompCallEngineTest, EndingDuringALevelSixThinkTakesSeconds) {
    Start(6);
    Game g = OutOfBook();
    call_->Chuban(window_.Handle(), g.position, g.record, 60000, 0, 0, 5, 6);
    ASSERT_TRUE(comp_test::WaitForState(EngineThinkSearching, 10000)) << EngineState.load();
    platform::SleepMs(300);
    EXPECT_LT(Timed([&] { call_.reset(); }), 5000);
    PumpFor(300);
    EXPECT_EQ(window_.Count(WM_COMPUTER_MOVE), 0);
}

TEST_F(CompCallEngineTest, EndingDuringAnUnlimitedThinkAheadTakesSeconds) {
    Start(6);
    Game g = OutOfBook();
    ASSERT_TRUE(ThinkUntilPredicted(g));
    const int answers = window_.Count(WM_COMPUTER_MOVE);
    ASSERT_EQ(call_->Sakiyomi(window_.Handle(), g.position, g.record), 1);
    ASSERT_TRUE(comp_test::WaitForState(EnginePonderSearching, 10000)) << EngineState.load();
    platform::SleepMs(500);
    EXPECT_LT(Timed([&] { call_.reset(); }), 5000);
    PumpFor(300);
    EXPECT_EQ(window_.Count(WM_COMPUTER_MOVE), answers);
}

}  // namespace
