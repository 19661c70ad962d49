// ApplyMove, the one road of every move and result: the end of a game found
// after a move (king taken, repetition, pawn-drop mate, mate), the check
// left to a computer, the mate battle's refused move, and the busy flag
// between a time-up, a computer answer and the promotion question.
#include <gtest/gtest.h>

#include "app/view/view_commands.h"
#include "tests/app/view_game_fixture.h"

namespace {

using view_test::ViewGameTest;

struct EndCase {
    const char* name;
    const char* sfen;
    int sente_kind, gote_kind;
    std::vector<const char*> moves;  // the last one ends the game, or goes on
    int result_type;                 // -1: the game goes on
    int result_piece;
};

const EndCase EndCases[] = {
    // Gote's king was left in check: taking it ends the game before any
    // other test, with "負け" for its owner.
    {"KingCaptured", "4k4/9/9/9/4R4/9/9/9/4K4 b - 1", 0, 0, {"5e5a"}, NodeLose, 0x18},
    // Kings walking round: the start position the fourth time.
    {"RepetitionWithoutCheck",
     "4k4/9/9/9/9/9/9/9/4K4 b - 1",
     0,
     0,
     {"5i4i", "5a4a", "4i5i", "4a5a", "5i4i", "5a4a", "4i5i", "4a5a", "5i4i", "5a4a", "4i5i", "4a5a"},
     NodeSennichite,
     0},
    // Sente checks with every move, also with the one that repeats the
    // position the fourth time: the repetition ends it, gote wins.
    {"RepetitionByContinuousCheck",
     "4k4/9/9/9/9/9/9/9/K3R4 w - 1",
     0,
     0,
     {"5a4a", "5i4i", "4a5a", "4i5i", "5a4a", "5i4i", "4a5a", "4i5i", "5a4a", "5i4i", "4a5a", "4i5i"},
     NodeSenteOute,
     0},
    // A pawn drop that mates is a foul: "反則勝ち" for the mated side.
    {"PawnDropMate", "8k/6S2/7G1/9/9/9/9/9/K8 b P 1", 0, 0, {"P*1b"}, NodeFoulWin, 0x18},
    // The computer's gold drop mates the human: "詰み".
    {"HumanMated", "k8/9/9/9/9/9/7g1/6s2/8K w g 1", 0, 1, {"G*1h"}, NodeTsumi, 0x08},
    // The same mate of a computer is left to the engine: the game goes on.
    {"ComputerInCheckLeftToTheEngine", "k8/9/9/9/9/9/7g1/6s2/8K w g 1", 1, 0, {"G*1h"}, -1, 0},
};

void PrintTo(const EndCase& c, std::ostream* os) { *os << c.name; }

class ApplyMoveEndTest : public ViewGameTest, public testing::WithParamInterface<EndCase> {};

TEST_P(ApplyMoveEndTest, EndsTheGameWithItsResultNodeOrGoesOn) {
    const EndCase& c = GetParam();
    // The engine resigns when asked, so that a think that starts ends.
    fake_engine::Think resign;
    resign.result = ChubanNoMove;
    engine().SetDefault(resign);
    StartFrom(c.sfen, c.sente_kind, c.gote_kind);
    for (size_t k = 0; k + 1 < c.moves.size(); ++k) ASSERT_EQ(UserMove(c.moves[k]), 1) << "move " << k;
    const int before = Moves();
    const int r = UserMove(c.moves.back());
    if (c.result_type < 0) {
        EXPECT_EQ(r, 1);
        EXPECT_EQ(Moves(), before + 1);
        EXPECT_EQ(Game().mode & 0xf, ModeGame);
        EXPECT_NE(Game().mode & mode_flag::Thinking, 0) << "the computer is asked to answer";
        EXPECT_EQ(Pane(CMainFrame::ThinkingPane), "思考中...");
        ASSERT_TRUE(Until([&] { return engine().ThinkCount() == 1; }));
        // It answers (here: resigns) on the same road.
        ASSERT_TRUE(Until([&] { return Last().type == NodeToryo; }));
        EXPECT_EQ(Last().piece, 0x08);
        return;
    }
    EXPECT_EQ(r, 0);
    ASSERT_EQ(Moves(), before + 2) << "the move and its result";
    EXPECT_EQ(Game().record().tail()->previous->move.type, NodeMove);
    EXPECT_EQ(Last().type, c.result_type);
    EXPECT_EQ(Last().piece, c.result_piece);
    EXPECT_EQ(Game().mode & 0xf, ModeViewing) << "the game has ended";
    EXPECT_EQ(engine().ThinkCount(), 0);
}

INSTANTIATE_TEST_SUITE_P(Positions, ApplyMoveEndTest, testing::ValuesIn(EndCases),
                         [](const testing::TestParamInfo<EndCase>& info) { return std::string(info.param.name); });

TEST_F(ViewGameTest, AnIllegalMoveChangesNothingAndTheUnsupportedTypesSayWhy) {
    StartEven(0, 0);
    KifuMove bad = Move("7g7f");
    bad.to_rank = 5;  // a pawn two squares
    EXPECT_EQ(View().ApplyMove(bad, 0, 0), 0);
    EXPECT_EQ(Moves(), 0);
    EXPECT_TRUE(timer_commands_.empty()) << "a refused move does not even stop the clock";
    struct Case {
        int type;
        const char* message;
    };
    for (const Case& c : {Case{NodeMatta, "待ったには未対応です"}, Case{NodeChudan, "中断には未対応です"},
                          Case{NodeHead, "未対応の動作をしました。"}, Case{NodeLose, "未対応の動作をしました。"},
                          Case{NodeSennichite, "未対応の動作をしました。"}}) {
        scripted_.shown.clear();
        KifuMove m;
        m.Set(0, 0, 0, 0, 8, 0, 0, c.type);
        EXPECT_EQ(View().ApplyMove(m, 0, 0), 0) << c.type;
        EXPECT_EQ(Boxes(), std::vector<std::string>{c.message}) << c.type;
        EXPECT_EQ(Moves(), 0);
        EXPECT_EQ(Game().mode, ModeGame);
    }
}

TEST_F(ViewGameTest, AMoveIsRecordedWithTheMoversTimeAndTheCheckAnnounced) {
    // Gote's rook checks sente's king, which can step aside.
    StartFrom("4k4/9/9/9/9/9/9/4r4/3K5 w - 1", 0, 0);
    Game().clocks[1].used = 7;
    EXPECT_EQ(UserMove("5h6h"), 1);
    EXPECT_EQ(Game().record().tail()->seconds, 7);
    EXPECT_EQ(Boxes(), std::vector<std::string>{"王手です"});
    EXPECT_EQ(timer_commands_.front(), 2) << "the clock is stopped first";
    EXPECT_EQ(timer_commands_.back(), 0) << "and started for the next side";
    EXPECT_EQ(Game().clocks[0].used, 0);
    // Without the announcement setting nothing is shown.
    scripted_.shown.clear();
    Game().announce_check = 0;
    EXPECT_EQ(UserMove("6i7i"), 1);
    EXPECT_EQ(UserMove("6h7h"), 1);
    EXPECT_TRUE(Boxes().empty());
}

TEST_F(ViewGameTest, AMateBattleMoveWithoutCheckIsTakenBackWithTheNotice) {
    StartFrom("4k4/9/9/9/9/9/9/9/4K4 b G 1", 0, 1, ModeGame | mode_flag::MateBattle);
    PressInNextBox(0);
    EXPECT_EQ(UserMove("G*1a"), 0);
    EXPECT_EQ(Moves(), 0) << "taken back";
    EXPECT_EQ(Game().position().side(), 0) << "sente is to move again";
    EXPECT_EQ(Game().position().hand(0, Ki), 1);
    EXPECT_EQ(timer_commands_.back(), 1) << "the clock resumes";
    EXPECT_EQ(engine().ThinkCount(), 0);
    // A check is played.
    fake_engine::Think resign;
    resign.result = ChubanNoMove;
    engine().SetDefault(resign);
    EXPECT_EQ(UserMove("G*5b"), 1);
    EXPECT_EQ(Moves(), 1);
}

// The busy flag: a computer answer that comes while another move is being
// applied (a time-up) is dropped.
TEST_F(ViewGameTest, AComputerAnswerWhileTheViewIsBusyIsDropped) {
    StartEven(1, 0);
    ASSERT_TRUE(View().TrySetBusy());
    View().OnTurnChanged();
    ASSERT_TRUE(Until([&] { return engine().ThinkCount() == 1 && EngineState.load() == EngineIdle; }));
    comp_test::PumpFor(100);
    EXPECT_EQ(Moves(), 0) << "the answer was dropped";
    EXPECT_EQ(View().SendMessage(CSRS2View::WM_COMPUTER_MOVE), -1);
    EXPECT_EQ(Moves(), 0);
    View().ClearBusy();
}

// A time-up while the view is busy: the clock is set to run out again at the
// next tick.
TEST_F(ViewGameTest, ATimeUpWhileBusyRunsOutAgainAtTheNextTick) {
    struct Case {
        int mode, byoyomi, counter_after;
    };
    for (const Case& c : {Case{2, 30, 1}, Case{3, 30, 29}, Case{4, 30, 59}, Case{0, 0, 17}}) {
        StartEven(0, 1);
        Game().clocks[0] = ClockState{600, c.byoyomi, 1, 5, c.mode, 17, 1};
        ASSERT_TRUE(View().TrySetBusy());
        View().OnTimeUp();
        View().ClearBusy();
        EXPECT_EQ(Game().clocks[0].counter, c.counter_after) << "mode " << c.mode;
        EXPECT_EQ(Moves(), 0);
        EXPECT_EQ(Game().mode & 0xf, ModeGame);
    }
}

// The promotion question is open when the time runs out: the box is closed
// by the view (-1, so the input plays nothing) and the time-up is recorded.
TEST_F(ViewGameTest, ATimeUpWhileThePromotionQuestionIsOpenClosesItAndNoMoveIsMade) {
    StartFrom("4k4/9/2P6/9/9/9/9/9/4K4 b - 1", 0, 1);
    Game().clocks[0] = ClockState{600, 0, 0, 12, 2, 1, 0};
    QTimer::singleShot(50, [this] {
        ASSERT_NE(View().NoticeBox(), nullptr);
        View().OnTimeUp();
    });
    const int answer = View().ShowNotice("成/不成", "成りますか", "成(&Y)\n不成(&N)", 0, 0x10000 | 100, 0x10000 | 100);
    EXPECT_EQ(answer, -1);
    EXPECT_EQ(View().NoticeBox(), nullptr);
    ASSERT_EQ(Moves(), 1);
    EXPECT_EQ(Last().type, NodeTimeUp);
    EXPECT_EQ(Last().piece, 0x08);
    EXPECT_EQ(Game().record().tail()->seconds, 12);
    EXPECT_EQ(Game().mode & 0xf, ModeViewing);
    EXPECT_FALSE(View().IsBusy());
}

// With the read-out wait on, the computer starts only after the move has
// been read aloud.
TEST_F(ViewGameTest, WaitingForTheReadOutTheComputerThinksOnlyAfterIt) {
    StartEven(0, 1);
    Game().sound[0] = Game().sound[1] = Game().sound[2] = 1;
    ASSERT_NE(app_.VoicePlayer(), nullptr);
    EXPECT_EQ(UserMove("7g7f"), 1);
    EXPECT_NE(Game().mode & mode_flag::WaitingReadOut, 0);
    comp_test::PumpFor(350);
    EXPECT_EQ(engine().ThinkCount(), 0) << "still reading";
    EXPECT_EQ(Game().mode & mode_flag::Thinking, 0);
    ASSERT_TRUE(Until([&] {
        wave_->Finish();
        return !app_.VoicePlayer()->Busy();
    }));
    ASSERT_TRUE(Until([&] { return engine().ThinkCount() == 1; }));
    EXPECT_EQ(Game().mode & mode_flag::WaitingReadOut, 0);
    EXPECT_FALSE(wave_->played.empty());
}

}  // namespace
