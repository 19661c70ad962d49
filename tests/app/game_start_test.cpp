// Game start and end on the board view of a started application: the normal
// game and the dojo challenge from their dialogs, the result messages and
// greetings, the level-up kept after exit, the dojo promotions and
// demotions with the profile string, and a game lost on time.
#include "tests/app/game_start_test.h"

#include <QComboBox>
#include <QLabel>
#include <QPushButton>
#include <cstdlib>
#include <set>

#include "app/dialogs/dojo_dialog.h"
#include "app/dialogs/dojo_first_rank_dialog.h"
#include "app/dialogs/normal_game_dialog.h"
#include "app/dojo_ranks.h"

namespace {

using namespace game_start_test;

constexpr const char* Computer = "翠嶺将棋２";

// Chooses level and side in the next normal-game dialog; the list it
// offered goes to *offered.
void AnswerNormalGame(int level, int side, std::vector<std::string>* offered = nullptr, int* preselected = nullptr) {
    OnNextModal<CNormalGameDialog>([=](CNormalGameDialog& d) {
        if (offered)
            for (int i = 0; i < d.LevelList()->count(); ++i)
                offered->push_back(d.LevelList()->itemText(i).toStdString());
        if (preselected) *preselected = d.LevelList()->currentIndex();
        d.LevelList()->setCurrentIndex(level);
        (side == 0 ? d.SenteButton() : d.GoteButton())->click();
    });
}

// Chooses the dojo in the next dojo dialog and starts; the texts it showed
// for that dojo go to *rank_text and *results_text.
void AnswerDojo(int dojo, std::string* rank_text = nullptr, std::string* results_text = nullptr) {
    OnNextModal<CDojoDialog>([=](CDojoDialog& d) {
        d.DojoList()->setCurrentIndex(dojo);
        if (rank_text) *rank_text = d.RankLabel()->text().toStdString();
        if (results_text) *results_text = d.ResultsLabel()->text().toStdString();
        d.StartButton()->click();
    });
}

std::string TrainingCenter() { return platform::Profile().GetString("Battle", "TrainingCenter"); }

TEST_F(GameStartTest, ANormalGameStartsAtTheChosenLevelAndSide) {
    GameData& g = Game();
    g.max_level = 4;
    g.book_size = 3;
    g.preferred_strategy = 2;
    MakeSideToMove(1);  // an old record that the new game erases
    std::vector<std::string> offered;
    int preselected = -2;
    AnswerNormalGame(2, 1, &offered, &preselected);
    StartNormalGame();

    EXPECT_EQ(offered,
              (std::vector<std::string>{"レベル０(初心者用)", "レベル１(弱)", "レベル２", "レベル３", "レベル４"}));
    EXPECT_EQ(preselected, 4) << "none chosen yet: the highest selectable level";
    EXPECT_EQ(View().LastNormalLevel(), 2);
    EXPECT_EQ(g.record().count(), 1);
    EXPECT_EQ(g.index(), 0);
    EXPECT_EQ(g.position(), Banmen());
    EXPECT_EQ(g.player[0], 1);
    EXPECT_EQ(g.player[1], 0);
    EXPECT_EQ(g.name[0], Computer);
    EXPECT_EQ(g.name[1], "テスト太郎");
    EXPECT_EQ(g.level[0], 2);
    EXPECT_EQ(g.level[1], 0);
    for (const ClockState& c : g.clocks) {
        EXPECT_EQ(c.main_time, -1);
        EXPECT_EQ(c.byoyomi + c.periods + c.used + c.mode + c.counter + c.periods_left, 0);
    }
    EXPECT_EQ(g.takeback_allowed, 1);
    EXPECT_EQ(g.game_start, 0);
    EXPECT_EQ(g.engine_strategy, 2);
    EXPECT_EQ(g.mode & ~0x10, ModeGame) << "not the highest level: no level-up at stake";
    EXPECT_EQ(g.mode & 0x10, 0x10) << "the first turn handed over: the computer, sente, thinks";
    const auto inits = fake_engine::FakeEngine::Get().GameInits();
    ASSERT_EQ(inits.size(), 1u);
    EXPECT_NE(inits[0].book_path.find("data/r7n3"), std::string::npos) << inits[0].book_path;
    EXPECT_EQ(inits[0].rough_senkei, 2);
    EXPECT_EQ(inits[0].tsume_hash, 0);
    // The user plays gote in normal orientation: drawn at the top.
    ASSERT_EQ(scripted_.shown.size(), 1u);
    EXPECT_EQ(scripted_.shown[0].text, "人間側を手前に表示しますか");
    EXPECT_EQ(scripted_.shown[0].flags, unsigned(platform::MB_YESNO | platform::MB_ICONQUESTION));
    EXPECT_EQ(SpokenPhrases(), std::vector<int>{0}) << "the opening greeting";

    // The next game offers the level chosen last; sente asks no question.
    scripted_.shown.clear();
    AnswerNormalGame(4, 0, nullptr, &preselected);
    StartNormalGame();
    EXPECT_EQ(preselected, 2);
    EXPECT_EQ(g.mode & ~0x10, ModeGame | 0x2000) << "the highest selectable level: level-up at stake";
    EXPECT_EQ(g.player[0], 0);
    EXPECT_EQ(g.level[1], 4);
    EXPECT_TRUE(Messages().empty());
}

TEST_F(GameStartTest, ANormalGameDialogClosedStartsNothing) {
    GameData& g = Game();
    MakeSideToMove(1);
    OnNextModal<CNormalGameDialog>([](CNormalGameDialog& d) { d.reject(); });
    StartNormalGame();
    EXPECT_EQ(g.record().count(), 2);
    EXPECT_EQ(g.mode, ModeViewing);
    EXPECT_EQ(fake_engine::FakeEngine::Get().GameInits().size(), 0u);
    EXPECT_EQ(View().LastNormalLevel(), -1);
}

// Before a new game erases a record with moves the document asks, in the
// view's notice box, whether to save it; the game starts only when the
// record was saved or the user chose not to save it.
TEST_F(GameStartTest, ANewGameAsksToSaveTheOldRecordFirst) {
    show_notices_ = true;
    MakeSideToMove(1);
    auto answer_notice = [this](const std::string& label) {
        WhenReady([this] { return View().NoticeBox() != nullptr; },
                  [this, label] {
                      for (QPushButton* b : View().NoticeBox()->findChildren<QPushButton*>())
                          if (b->text().toStdString() == label) return b->click();
                      ADD_FAILURE() << "no button " << label;
                  });
    };
    const std::string prompt = "棋譜保存|現在の棋譜は消去されます。\n消去前に保存しますか。|保存(&S)\n保存しない(&N)";

    // "Save", and the save dialog cancelled: no game, the record stays.
    AnswerNormalGame(0, 0);
    answer_notice("保存(&S)");
    StartNormalGame();
    EXPECT_EQ(notices_, std::vector<std::string>{prompt});
    ASSERT_EQ(scripted_.file_requests.size(), 1u);
    EXPECT_EQ(Game().record().count(), 2);
    EXPECT_EQ(Game().mode, ModeViewing);
    EXPECT_TRUE(fake_engine::FakeEngine::Get().GameInits().empty());

    // The same for a dojo challenge, also a first one: the dojo stays new.
    AnswerDojo(2);
    OnNextModal<CDojoFirstRankDialog>([](CDojoFirstRankDialog& d) { d.OkButton()->click(); });
    answer_notice("保存(&S)");
    StartDojoGame();
    EXPECT_EQ(Game().record().count(), 2);
    EXPECT_EQ(Game().dojo_rank[2], -1);
    EXPECT_EQ(Game().mode, ModeViewing);

    // "Save" into a file: the game starts on an empty record.
    const std::string saved = install_ + "/user/old.kif";
    std::filesystem::create_directories(install_ + "/user");
    scripted_.file_answers = {saved};
    AnswerNormalGame(0, 0);
    answer_notice("保存(&S)");
    StartNormalGame();
    EXPECT_TRUE(std::filesystem::exists(saved));
    EXPECT_EQ(Game().record().count(), 1);
    EXPECT_EQ(Game().mode & ~0x10, ModeGame);

    // "Do not save": the game starts.
    MakeSideToMove(1);
    AnswerNormalGame(0, 1);
    answer_notice("保存しない(&N)");
    notices_.clear();
    StartNormalGame();
    EXPECT_EQ(notices_, std::vector<std::string>{prompt});
    EXPECT_EQ(Game().record().count(), 1);
    EXPECT_EQ(Game().player[1], 0);
    EXPECT_EQ(doc_->Title(), "無題");
}

class LevelUpTest : public GameStartTest {
protected:
    // Plays a normal game at the level to its end: the computer resigns
    // when the user wins, else the user does.
    void PlayNormalGame(int level, bool user_wins) {
        AnswerNormalGame(level, 0);
        StartNormalGame();
        MakeSideToMove(user_wins ? 1 : 0);
        AppendResult(NodeToryo);
        View().EndGame(NodeToryo);
    }
};

TEST_F(LevelUpTest, AWinAtTheHighestLevelUnlocksTheNextKeptAfterExit) {
    Game().max_level = 4;

    // A loss at the highest level and a win below it unlock nothing.
    PlayNormalGame(4, false);
    PlayNormalGame(3, true);
    EXPECT_EQ(Messages(),
              (std::vector<std::string>{"投了です。コンピュータの勝ちです。", "投了です。あなたの勝ちです。"}));
    EXPECT_EQ(Game().max_level, 4);
    EXPECT_EQ(Game().mode, ModeViewing);

    scripted_.shown.clear();
    PlayNormalGame(4, true);
    EXPECT_EQ(Messages(),
              (std::vector<std::string>{
                  "投了です。あなたの勝ちです。",
                  "レベルアップ！\n規定の条件を満たしましたので、\n次回からレベル5を選択することができます"}));
    EXPECT_EQ(Game().max_level, 5);

    // The next run of the program offers six levels, and a win at 5 opens 6.
    Stop();
    Start();
    EXPECT_EQ(Game().max_level, 5);
    std::vector<std::string> offered;
    int preselected = -1;
    AnswerNormalGame(5, 0, &offered, &preselected);
    StartNormalGame();
    EXPECT_EQ(offered.size(), 6u);
    EXPECT_EQ(offered.back(), "レベル５(強)");
    EXPECT_EQ(preselected, 5);
    MakeSideToMove(1);
    AppendResult(NodeToryo);
    View().EndGame(NodeToryo);
    EXPECT_EQ(Messages().back(),
              "レベルアップ！\n規定の条件を満たしましたので、\n次回からレベル6を選択することができます");
    EXPECT_EQ(Game().max_level, 6);

    // At 6 there is nothing more to unlock.
    scripted_.shown.clear();
    PlayNormalGame(6, true);
    EXPECT_EQ(Messages(), std::vector<std::string>{"投了です。あなたの勝ちです。"});
    Stop();
    Start();
    EXPECT_EQ(Game().max_level, 6);
}

TEST_F(GameStartTest, ATakenBackGameAtTheHighestLevelUnlocksNothing) {
    Game().max_level = 4;
    AnswerNormalGame(4, 0);
    StartNormalGame();
    Game().mode &= ~0x2000;  // what a take-back does
    MakeSideToMove(1);
    AppendResult(NodeToryo);
    View().EndGame(NodeToryo);
    EXPECT_EQ(Messages(), std::vector<std::string>{"投了です。あなたの勝ちです。"});
    EXPECT_EQ(Game().max_level, 4);
}

// The result message for each result type, side to move and pair of players.
TEST_F(GameStartTest, TheResultMessageNamesTheResultAndTheWinner) {
    struct Case {
        int type;
        int mover;        // side to move at the end
        int sente, gote;  // player kinds
        int handicap;
        int mode_flags;
        const char* message;
    };
    const Case cases[] = {
        {NodeToryo, 0, 0, 1, Hirate, 0, "投了です。コンピュータの勝ちです。"},
        {NodeToryo, 1, 0, 1, Hirate, 0, "投了です。あなたの勝ちです。"},
        {NodeTimeUp, 1, 1, 0, Hirate, 0, "時間切れです。コンピュータの勝ちです。"},
        {NodeFoulLose, 0, 0, 1, Hirate, 0, "反則です。コンピュータの勝ちです。"},
        {NodeFoulWin, 0, 0, 1, Hirate, 0, "反則です。あなたの勝ちです。"},
        {NodeLose, 1, 0, 1, Hirate, 0, "あなたの勝ちです。"},
        {NodeTsumi, 0, 0, 1, Hirate, 0, "詰みです。コンピュータの勝ちです。"},
        {NodeWin, 1, 0, 1, Hirate, 0, "コンピュータの勝ちです。"},
        {NodeSennichite, 0, 0, 1, Hirate, 0, "千日手です。引き分けです。"},
        {NodeJishogi, 1, 0, 1, Hirate, 0, "持将棋です。引き分けです。"},
        {NodeSenteOute, 1, 0, 1, Hirate, 0, "連続王手の千日手です。コンピュータの勝ちです。"},
        {NodeSenteOute, 0, 0, 1, Hirate, 0, "連続王手の千日手です。コンピュータの勝ちです。"},
        {NodeGoteOute, 0, 0, 1, Hirate, 0, "連続王手の千日手です。あなたの勝ちです。"},
        {15, 0, 0, 1, Hirate, 0, "引き分けです。"},
        // Players of one kind are named by their side.
        {NodeToryo, 0, 0, 0, Hirate, 0, "投了です。後手の勝ちです。"},
        {NodeTsumi, 1, 1, 1, Hirate, 0, "詰みです。先手の勝ちです。"},
        {NodeToryo, 1, 0, 0, KakuOchi, 0, "投了です。下手の勝ちです。"},
        {NodeToryo, 0, 1, 1, HikyoOchi, 0, "投了です。上手の勝ちです。"},
        {NodeToryo, 0, 0, 2, Hirate, 0, "投了です。通信相手の勝ちです。"},
        {NodeToryo, 1, 2, 0, Hirate, 0, "投了です。通信相手の勝ちです。"},
        // A mate battle: the computer's resignation or loss is a mate, the
        // user's loss the move limit.
        {NodeToryo, 1, 0, 1, TsumeShogi, 0x20000, "詰みです。あなたの勝ちです。"},
        {NodeLose, 1, 0, 1, TsumeShogi, 0x20000, "詰みです。あなたの勝ちです。"},
        {NodeLose, 0, 0, 1, TsumeShogi, 0x20000, "手数オーバーです。コンピュータの勝ちです。"},
        {NodeToryo, 0, 0, 1, TsumeShogi, 0x20000, "投了です。コンピュータの勝ちです。"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.message);
        GameData& g = Game();
        g.position().Init(c.handicap);
        g.position().set_side(c.mover);
        g.player[0] = c.sente;
        g.player[1] = c.gote;
        g.mode = ModeGame | c.mode_flags | 0x10;
        scripted_.shown.clear();
        EXPECT_EQ(View().EndGame(c.type), 0);
        ASSERT_EQ(scripted_.shown.size(), 1u);
        EXPECT_EQ(scripted_.shown[0].text, c.message);
        EXPECT_EQ(scripted_.shown[0].caption, platform::AppTitle);
        EXPECT_EQ(g.mode, ModeViewing);
    }
    // Only the record-viewing flag outlives the game.
    Game().mode = ModeGame | 0x80 | 0x2000 | 0x40;
    View().EndGame(NodeSennichite);
    EXPECT_EQ(Game().mode, 0x80);
    EXPECT_GE(fake_engine::FakeEngine::Get().game_exit_calls.load(), 1);
}

// Greetings are said after the end when they are switched on, in the order
// of the result; the random choices follow the runtime's generator seeded
// with the millisecond clock.
TEST_F(GameStartTest, GreetingsFollowTheResult) {
    GameData& g = Game();
    auto end = [&](int type, int mover, int nodes = 0) {
        SpokenItems();
        g.position().Init(Hirate);
        g.position().set_side(mover);
        g.player[0] = 0;
        g.player[1] = 1;
        g.mode = ModeGame;
        KifuList* record = &g.record();
        while (record->count() > 1) delete record->RemoveLast();
        KifuMove pass;
        pass.Set(0, 0, 0, 0, 8, 0, 0, NodeChudan);
        while (record->count() < nodes) record->Append(pass, g.position(), 0);
        View().EndGame(type);
        return SpokenPhrases();
    };
    // The spec's choices, from the same seed.
    auto r = [] { return std::rand() / 1019; };
    for (uint32_t seed : {1u, 2u, 3u, 77u, 1000u, 123457u}) {
        SCOPED_TRACE(seed);
        clock_.Set(seed);
        // The computer won on time, in a short and in a long game.
        for (int nodes : {10, 120}) {
            std::srand(seed);
            std::vector<int> expected = {9, 2};
            if (nodes >= 120)
                expected.push_back(r() % 4 == 0 ? 5 : 7);
            else if (r() % 2 == 1)
                expected.push_back(5);
            EXPECT_EQ(end(NodeTimeUp, 0, nodes), expected) << nodes << " nodes";
        }
        // The computer declared its win.
        std::srand(seed);
        std::vector<int> expected = {11, 2};
        if (r() % 2 == 1) expected.push_back(5);
        EXPECT_EQ(end(NodeWin, 1), expected);
        // The user mated the computer, in a short and in a long game.
        for (int nodes : {10, 119, 120}) {
            std::srand(seed);
            expected = {10};
            const int h = r();
            if (h % 2 == 0) expected.push_back(r() % 2 == 1 ? 6 : 14);
            expected.push_back(r() % 3 != 0 ? 3 : 1);
            if (h % 2 == 1) expected.push_back(nodes < 120 || r() % 2 == 1 ? 5 : 4);
            EXPECT_EQ(end(NodeTsumi, 1, nodes), expected) << nodes << " nodes";
        }
    }
    EXPECT_EQ(end(NodeSennichite, 0), (std::vector<int>{1, 5}));
    // A mate battle has only the mate's phrase; two humans none at all.
    g.mode = ModeGame | 0x20000;
    SpokenItems();
    g.position().set_side(1);
    View().EndGame(NodeToryo);
    EXPECT_EQ(SpokenPhrases(), std::vector<int>{10});
    g.player[1] = 0;
    g.mode = ModeGame;
    View().EndGame(NodeTimeUp);
    EXPECT_EQ(SpokenPhrases(), std::vector<int>{9});
    // With the greetings switched off nothing is said.
    g.player[1] = 1;
    g.sound[6] = 0;
    View().EndGame(NodeTimeUp);
    EXPECT_EQ(SpokenPhrases(), std::vector<int>{});
}

// A notice open at the end of the game (a question the clock overtook) is
// closed as by WM_USER+0x87, and the result shown after it.
TEST_F(GameStartTest, TheEndClosesAnOpenNotice) {
    Game().mode = ModeGame;
    Game().player[1] = 1;
    QTimer::singleShot(50, [&] {
        EXPECT_NE(View().NoticeBox(), nullptr);
        View().EndGame(NodeTimeUp);
    });
    EXPECT_EQ(View().ShowNoticeCentred("", "成りますか", "成(&Y)\n不成(&N)"), -1);
    EXPECT_EQ(View().NoticeBox(), nullptr);
    EXPECT_EQ(Messages(), std::vector<std::string>{"時間切れです。コンピュータの勝ちです。"});
}

TEST_F(GameStartTest, AnInvalidPositionGoesToBoardEditing) {
    GameData& g = Game();
    g.player[0] = 0;
    g.player[1] = 1;
    g.position().square(5, 9) = 0;  // no sente king
    g.mode = ModeGame;
    View().StartGame("r7n2", 0);
    ASSERT_EQ(scripted_.shown.size(), 1u);
    EXPECT_EQ(scripted_.shown[0].text, "局面が不正です");
    EXPECT_EQ(scripted_.shown[0].flags, unsigned(platform::MB_OK | platform::MB_ICONEXCLAMATION));
    EXPECT_EQ(g.mode, ModeEdit);
    EXPECT_EQ(fake_engine::FakeEngine::Get().GameInits().size(), 0u);
}

// Game start stops a running replay, so that it cannot step the new game.
TEST_F(GameStartTest, GameStartStopsTheReplay) {
    Game().GoToEnd();
    MakeSideToMove(1);
    Game().GoToStart();
    ASSERT_EQ(View().ControlTimer(3), 0);
    ASSERT_TRUE(View().HasTimer(CSRS2View::ReplayTimer));
    AnswerNormalGame(0, 0);
    StartNormalGame();
    EXPECT_FALSE(View().HasTimer(CSRS2View::ReplayTimer));
}

// ---- Dojo ----

TEST_F(GameStartTest, ADojoGameTakesClocksHandicapAndSideFromTheTrainingRow) {
    GameData& g = Game();
    g.dojo_rank[1] = 8;  // 二段
    g.dojo_history[1] = 0b0110;
    std::string rank_text, results_text;
    AnswerDojo(1, &rank_text, &results_text);
    StartDojoGame();
    EXPECT_EQ(rank_text, "二段");
    EXPECT_EQ(results_text, "○●");
    EXPECT_EQ(View().LastDojo(), 1);
    EXPECT_EQ(g.current_dojo, 1);
    const TrainingRow* row = app_->Training().Row(1, 8);
    ASSERT_NE(row, nullptr);
    EXPECT_EQ(g.position().code(), row->handicap);
    EXPECT_EQ(g.record().count(), 1);
    const int user = UserSide();
    if (row->user_side != 2) {
        EXPECT_EQ(user, row->user_side);
    }
    const int computer = 1 - user;
    EXPECT_EQ(g.player[computer], 1);
    EXPECT_EQ(g.name[user], "テスト太郎");
    EXPECT_EQ(g.name[computer], Computer);
    EXPECT_EQ(g.level[user], 0);
    EXPECT_EQ(g.level[computer], 4);
    const ClockState& u = g.clocks[user];
    EXPECT_EQ(u.main_time, row->user_main);
    EXPECT_EQ(u.byoyomi, row->user_byoyomi);
    EXPECT_EQ(u.periods, row->user_periods);
    EXPECT_EQ(u.periods_left, row->user_periods);
    EXPECT_EQ(u.counter, row->user_main);
    EXPECT_EQ(u.mode, row->user_main ? 2 : 3);
    EXPECT_EQ(u.used, 0);
    const ClockState& c = g.clocks[computer];
    EXPECT_EQ(c.main_time, row->computer_main);
    EXPECT_EQ(c.byoyomi, row->computer_byoyomi);
    EXPECT_EQ(c.periods, row->computer_periods);
    EXPECT_EQ(c.mode, row->computer_main ? 2 : 3);
    EXPECT_EQ(g.takeback_allowed, 0);
    EXPECT_EQ(g.engine_strategy, 0);
    EXPECT_EQ(g.mode & ~0x10, ModeGame | 0x10000);
    const auto inits = fake_engine::FakeEngine::Get().GameInits();
    ASSERT_EQ(inits.size(), 1u);
    EXPECT_NE(inits[0].book_path.find("data/r7n2"), std::string::npos) << inits[0].book_path;
    for (const std::string& m : Messages()) EXPECT_EQ(m, "人間側を手前に表示しますか");
}

TEST_F(GameStartTest, ARowLeavingTheSideToChanceDrawsItFromTheClock) {
    // A row of the current entry with the side at random.
    int dojo = -1, rank = -1;
    if (!FindRow([](const TrainingRow& row) { return row.user_side == 2; }, dojo, rank))
        GTEST_SKIP() << "no row of the current entry leaves the side to chance";
    Game().dojo_rank[dojo] = rank;
    std::set<int> sides;
    for (uint32_t seed : {1u, 2u, 3u, 4u, 5u, 6u, 7u, 8u}) {
        clock_.Set(seed);
        AnswerDojo(dojo);
        StartDojoGame();
        std::srand(seed);
        EXPECT_EQ(UserSide(), (std::rand() / 1019) & 1) << seed;
        sides.insert(UserSide());
    }
    EXPECT_EQ(sides.size(), 2u);
}

TEST_F(GameStartTest, AFirstChallengeAsksForTheStartingRank) {
    GameData& g = Game();
    ASSERT_EQ(g.dojo_rank[2], -1);
    std::string rank_text, name_text;
    int preselected = -2;
    AnswerDojo(2, &rank_text);
    OnNextModal<CDojoFirstRankDialog>([&](CDojoFirstRankDialog& d) {
        name_text = d.DojoNameLabel()->text().toStdString();
        preselected = d.RankList()->currentIndex();
        d.RankList()->setCurrentIndex(0);  // ４級
        d.OkButton()->click();
    });
    StartDojoGame();
    EXPECT_EQ(rank_text, "新規");
    EXPECT_EQ(name_text, app_->Training().DojoName(2));
    EXPECT_EQ(preselected, 4) << "初段";
    EXPECT_EQ(g.dojo_rank[2], 3);
    EXPECT_EQ(g.position().code(), app_->Training().Row(2, 3)->handicap);
    EXPECT_EQ(g.mode & ~0x10, ModeGame | 0x10000);

    // Closing the first-rank dialog starts nothing and leaves the dojo new.
    AnswerDojo(0);
    OnNextModal<CDojoFirstRankDialog>([](CDojoFirstRankDialog& d) { d.reject(); });
    StartDojoGame();
    EXPECT_EQ(g.dojo_rank[0], -1);
    EXPECT_EQ(g.mode, ModeViewing);
    EXPECT_EQ(fake_engine::FakeEngine::Get().GameInits().size(), 1u);

    // Confirmed with nothing chosen: "５級".
    AnswerDojo(0);
    OnNextModal<CDojoFirstRankDialog>([](CDojoFirstRankDialog& d) {
        d.RankList()->setCurrentIndex(-1);
        d.OkButton()->click();
    });
    StartDojoGame();
    EXPECT_EQ(g.dojo_rank[0], 2);
}

TEST_F(GameStartTest, ARecordClearedInTheDojoDialogStaysClearedWhenCancelled) {
    GameData& g = Game();
    g.dojo_rank[0] = 5;
    g.dojo_history[0] = 0b0101;
    scripted_.answers = {platform::IDYES};
    OnNextModal<CDojoDialog>([](CDojoDialog& d) {
        d.DojoList()->setCurrentIndex(0);
        d.ClearButton()->click();
        d.reject();
    });
    StartDojoGame();
    EXPECT_EQ(Messages(), std::vector<std::string>{app_->Training().DojoName(0) + "での成績を消去してよろしいですか"});
    EXPECT_EQ(g.dojo_rank[0], -1);
    EXPECT_EQ(g.dojo_history[0], 0);
    EXPECT_EQ(g.mode, ModeViewing);
}

// Three resignations in a row demote, three wins promote; each start with
// two equal results in a row says what is at stake; the profile keeps the
// rank and the history.
TEST_F(GameStartTest, ThreeResignationsDemoteAndThreeWinsPromote) {
    Game().dojo_rank[0] = 7;  // 初段
    auto play = [&](bool user_wins) {
        scripted_.shown.clear();
        AnswerDojo(0);
        StartDojoGame();
        EXPECT_EQ(Game().mode & ~0x10, ModeGame | 0x10000);
        const int user = UserSide();
        MakeSideToMove(user_wins ? 1 - user : user);
        AppendResult(NodeToryo);
        View().EndGame(NodeToryo);
        std::vector<std::string> shown;
        for (const std::string& m : Messages())
            if (m != "人間側を手前に表示しますか") shown.push_back(m);
        return shown;
    };
    EXPECT_EQ(play(false), std::vector<std::string>{"投了です。コンピュータの勝ちです。"});
    EXPECT_EQ(Game().dojo_history[0], 2);
    EXPECT_EQ(play(false), std::vector<std::string>{"投了です。コンピュータの勝ちです。"});
    EXPECT_EQ(Game().dojo_history[0], 0xa);
    EXPECT_EQ(play(false),
              (std::vector<std::string>{"降級のピンチです。頑張ってください。", "投了です。コンピュータの勝ちです。",
                                        "３連敗です。\nあなたは、１級 に降級しました。"}));
    EXPECT_EQ(Game().dojo_rank[0], 6);
    EXPECT_EQ(Game().dojo_history[0], 0);

    // Kept in the profile after exit.
    Stop();
    EXPECT_EQ(TrainingCenter(), "6 0  -1 0  -1 0");
    Start();
    EXPECT_EQ(Game().dojo_rank[0], 6);

    EXPECT_EQ(play(true), std::vector<std::string>{"投了です。あなたの勝ちです。"});
    EXPECT_EQ(play(true), std::vector<std::string>{"投了です。あなたの勝ちです。"});
    std::string results;
    OnNextModal<CDojoDialog>([&](CDojoDialog& d) {
        results = d.ResultsLabel()->text().toStdString();
        d.reject();
    });
    StartDojoGame();
    EXPECT_EQ(results, "○○");
    EXPECT_EQ(play(true),
              (std::vector<std::string>{"昇段のかかった一番です。頑張ってください。", "投了です。あなたの勝ちです。",
                                        "３連勝です！\nあなたは、初段 に昇段しました。"}));
    EXPECT_EQ(Game().dojo_rank[0], 7);
    EXPECT_EQ(Game().dojo_history[0], 0);
    Stop();
    EXPECT_EQ(TrainingCenter(), "7 0  -1 0  -1 0");
    Start();
    EXPECT_EQ(Game().dojo_rank[0], 7);
}

TEST_F(GameStartTest, ADojoGameLostOnTime) {
    GameData& g = Game();
    g.dojo_rank[1] = 0;
    g.dojo_history[1] = 0b0101;
    AnswerDojo(1);
    StartDojoGame();
    SpokenItems();
    MakeSideToMove(UserSide());
    AppendResult(NodeTimeUp);
    scripted_.shown.clear();
    View().EndGame(NodeTimeUp);
    EXPECT_EQ(Messages(), std::vector<std::string>{"時間切れです。コンピュータの勝ちです。"});
    const std::vector<int> phrases = SpokenPhrases();
    ASSERT_GE(phrases.size(), 2u);
    EXPECT_EQ(phrases[0], 9) << "the time-up phrase";
    EXPECT_EQ(phrases[1], 2);
    EXPECT_EQ(g.dojo_history[1], 0b010110);
    EXPECT_EQ(g.dojo_rank[1], 0);
    EXPECT_EQ(g.mode, ModeViewing);
    EXPECT_EQ(g.record().tail()->move.type, NodeTimeUp);
}

// The rank stays within "７級" .. "七段" and the history keeps only the
// three newest games, however long the user plays.
TEST_F(GameStartTest, TheDojoHistoryKeepsOnlyTheNewestGames) {
    GameData& g = Game();
    g.current_dojo = 2;
    g.dojo_rank[2] = 13;
    int expected = 0;
    for (int i = 0; i < 40; ++i) {
        View().UpdateDojoRank(DojoWin);
        expected = ((expected << 2) | DojoWin) & 0x3f;
        EXPECT_EQ(g.dojo_rank[2], 13);
        EXPECT_EQ(g.dojo_history[2], expected) << "win " << i + 1;
    }
    EXPECT_EQ(expected, 0x15);
    g.dojo_rank[2] = 0;
    g.dojo_history[2] = 0;
    expected = 0;
    const int results[] = {DojoLoss, DojoLoss, DojoOther, DojoWin, DojoLoss};
    for (int i = 0; i < 50; ++i) {
        const int r = results[i % 5];
        View().UpdateDojoRank(r);
        expected = ((expected << 2) | r) & 0x3f;
        EXPECT_EQ(g.dojo_history[2], expected) << "game " << i + 1;
        EXPECT_EQ(g.dojo_rank[2], 0);
    }
    Stop();
    EXPECT_EQ(TrainingCenter(), "-1 0  -1 0  0 " + std::to_string(expected));
}

}  // namespace

namespace {

using namespace game_start_test;

// Whole games on the game's road: the user's move, the computer's
// resignation, the user's resignation, a time-up, each ending in EndGame.
TEST_F(GameStartTest, GamesOnTheRoadEndWithTheirMessages) {
    GameData& g = Game();
    g.max_level = 4;
    auto& engine = fake_engine::FakeEngine::Get();

    // The user moves; the computer resigns; the highest level rises.
    fake_engine::Think resign;
    resign.result = ChubanNoMove;
    engine.Script(resign);
    AnswerNormalGame(4, 0);
    StartNormalGame();
    KifuMove moves[MoveBufferSize];
    const int n = g.position().GenerateMoves(moves);
    int i = 0;
    while (i < n && !g.position().IsLegalMove(moves[i], 1)) ++i;
    ASSERT_LT(i, n);
    ASSERT_TRUE(View().TrySetBusy());
    EXPECT_EQ(View().ApplyMove(moves[i], 0, 0), 1);
    View().ClearBusy();
    ASSERT_TRUE(platform::PumpUntil([&] { return (g.mode & 0xf) == ModeViewing; }, 10000));
    EXPECT_EQ(g.record().tail()->move.type, NodeToryo);
    EXPECT_EQ(Messages(),
              (std::vector<std::string>{
                  "投了です。あなたの勝ちです。",
                  "レベルアップ！\n規定の条件を満たしましたので、\n次回からレベル5を選択することができます"}));
    EXPECT_EQ(g.max_level, 5);

    // The user resigns at the highest level: nothing unlocked.
    scripted_.shown.clear();
    AnswerNormalGame(5, 0);
    StartNormalGame();
    View().OnGameResign();
    EXPECT_EQ(g.record().tail()->move.type, NodeToryo);
    EXPECT_EQ(Messages(), std::vector<std::string>{"投了です。コンピュータの勝ちです。"});
    EXPECT_EQ(g.max_level, 5);
    EXPECT_EQ(g.mode, ModeViewing);

    // A dojo game the user, to move first, loses on time.
    int dojo = -1, rank = -1;
    ASSERT_TRUE(
        FindRow([](const TrainingRow& row) { return row.handicap == Hirate && row.user_side == 0; }, dojo, rank))
        << "no even row with the user as sente";
    g.dojo_rank[dojo] = rank;
    g.dojo_history[dojo] = 0;
    scripted_.shown.clear();
    AnswerDojo(dojo);
    StartDojoGame();
    ASSERT_EQ(UserSide(), 0);
    View().OnTimeUp();
    EXPECT_EQ(g.record().tail()->move.type, NodeTimeUp);
    std::vector<std::string> shown;
    for (const std::string& m : Messages())
        if (m != "人間側を手前に表示しますか") shown.push_back(m);
    EXPECT_EQ(shown, std::vector<std::string>{"時間切れです。コンピュータの勝ちです。"});
    EXPECT_EQ(g.dojo_history[dojo], DojoLoss);
    EXPECT_EQ(g.mode, ModeViewing);
}

}  // namespace
