// Whole games in the program's main window, shown on the offscreen screen:
// the games are started from the toolbar and the menu through the real
// normal-game and dojo dialogs, the user's moves are mouse drags on the
// board, take-back, hint and resignation are toolbar buttons, the message
// boxes are answered by the test, and what the program keeps is read back
// by a new run of the program on the same profile.
#include <QAction>
#include <QComboBox>
#include <QLabel>
#include <QPushButton>
#include <QToolBar>
#include <QToolButton>

#include "app/commands.h"
#include "app/dialogs/dojo_dialog.h"
#include "app/dialogs/normal_game_dialog.h"
#include "app/dojo_ranks.h"
#include "app/main_frame.h"
#include "records/usi.h"
#include "tests/app/game_start_test.h"
#include "tests/app/view_input_util.h"

namespace {

using game_start_test::GameStartTest;
using game_start_test::OnNextModal;

constexpr const char* SaveNot = "保存しない(&N)";
constexpr const char* HumanNearer = "人間側を手前に表示しますか";

fake_engine::Think Reply(const char* usi) {
    fake_engine::Think t;
    t.reply[0] = static_cast<std::uint8_t>(usi[0] - '0');
    t.reply[1] = static_cast<std::uint8_t>(usi[1] - 'a' + 1);
    t.reply[2] = static_cast<std::uint8_t>(usi[2] - '0');
    t.reply[3] = static_cast<std::uint8_t>(usi[3] - 'a' + 1);
    return t;
}

fake_engine::Think Resigns() {
    fake_engine::Think t;
    t.result = ChubanNoMove;
    return t;
}

class WindowGamesTest : public GameStartTest {
protected:
    void SetUp() override {
        GameStartTest::SetUp();
        if (HasFatalFailure()) return;
        StopForWindowRun();
        engine().SetDefault(fake_engine::Think{});
        StartWindow();
    }

    static fake_engine::FakeEngine& engine() { return fake_engine::FakeEngine::Get(); }

    // A run of the program with its main window shown.
    void StartWindow() {
        app_ = std::make_unique<CSRS2App>();
        StartupOptions o = Options();
        o.show_window = true;
        ASSERT_TRUE(app_->InitInstance(std::move(o)));
        ASSERT_NE(app_->View(), nullptr);
        ASSERT_TRUE(Frame().isVisible());
        ASSERT_TRUE(platform::PumpUntil([&] { return Board().SizeIndex() >= 0 && Board().BackBuffer(); }, 10000));
        Game().user_name = "テスト太郎";
        Game().think_ahead = 0;
        for (int& s : Game().sound) s = 0;
        DeclineSavingInNotices();
        scripted_.shown.clear();
    }
    // The end of a run as the user ends it: "終了" from the menu, the
    // question whether to save the changed record answered "no", then the
    // program's shutdown.
    void Exit() {
        scripted_.shown.clear();
        scripted_.answers = {platform::IDNO};
        Frame().Action(command::AppExit)->trigger();
        ASSERT_TRUE(platform::PumpUntil([&] { return !Frame().isVisible(); }, 10000));
        EXPECT_EQ(Messages(), std::vector<std::string>{"無題 への変更を保存しますか?"});
        Stop();
    }

    CMainFrame& Frame() { return *app_->Frame(); }
    CSRS2View& Board() { return *app_->View(); }

    // Every save prompt of the window's notice box is answered "do not save";
    // its texts go to notices_.
    void DeclineSavingInNotices() {
        auto* timer = new QTimer(&Frame());
        QObject::connect(timer, &QTimer::timeout, [this] {
            QDialog* box = Board().NoticeBox();
            if (!box || !box->isVisible()) return;
            QString text;
            for (QLabel* label : box->findChildren<QLabel*>()) text += label->text();
            for (QPushButton* b : box->findChildren<QPushButton*>())
                if (!b->isHidden() && b->text() == SaveNot) {
                    notices_.push_back(text.toStdString());
                    b->click();
                    return;
                }
        });
        timer->start(10);
    }

    // Presses the command's toolbar button (the action of a command without
    // one) once the frame shows it enabled.
    void Press(int id) {
        QAction* action = Frame().Action(id);
        ASSERT_NE(action, nullptr) << id;
        ASSERT_TRUE(platform::PumpUntil([&] { return action->isEnabled(); }, 5000)) << "command " << id;
        auto* bar = Frame().findChild<QToolBar*>();
        auto* button = bar ? qobject_cast<QToolButton*>(bar->widgetForAction(action)) : nullptr;
        if (button)
            button->click();
        else
            action->trigger();
        platform::PumpEvents();
    }
    bool OnToolBar(int id) {
        auto* bar = Frame().findChild<QToolBar*>();
        return bar && qobject_cast<QToolButton*>(bar->widgetForAction(Frame().Action(id))) != nullptr;
    }

    // Starts a normal game through the menu's item and the normal-game
    // dialog; the levels offered go to *offered.
    void StartNormal(int level, int side, std::vector<std::string>* offered = nullptr) {
        OnNextModal<CNormalGameDialog>([=](CNormalGameDialog& d) {
            if (offered)
                for (int i = 0; i < d.LevelList()->count(); ++i)
                    offered->push_back(d.LevelList()->itemText(i).toStdString());
            d.LevelList()->setCurrentIndex(level);
            (side == 0 ? d.SenteButton() : d.GoteButton())->click();
        });
        Press(command::GameNormal);
    }
    // Starts a dojo challenge from the menu's item through the dojo dialog.
    void StartDojo(int dojo, std::string* results = nullptr) {
        OnNextModal<CDojoDialog>([=](CDojoDialog& d) {
            d.DojoList()->setCurrentIndex(dojo);
            if (results) *results = d.ResultsLabel()->text().toStdString();
            d.StartButton()->click();
        });
        Press(command::GameDojo);
    }

    // The user's move dragged on the board with the mouse.
    void Drag(const std::string& usi) {
        KifuMove m;
        ASSERT_TRUE(FromUsi(usi, Game().position(), m)) << usi;
        const int before = Game().record().count();
        view_input_test::DragPiece(Board(), view_input_test::SquarePoint(Board(), m.from_file, m.from_rank),
                                   view_input_test::SquarePoint(Board(), m.to_file, m.to_rank));
        ASSERT_GE(Game().record().count(), before + 1) << usi << " was not played";
    }
    std::string Usi(int node) { return ToUsi(Game().record().GetNode(node)->move); }
    int Moves() { return Game().record().count() - 1; }
    const KifuMove& Last() { return Game().record().tail()->move; }
    bool GameOn() { return (Game().mode & 0xf) == ModeGame; }
    bool UsersTurn() {
        return GameOn() && (Game().mode & 0x10) == 0 && Game().player[Game().position().side() & 1] == 0;
    }
    // The boxes shown, without the question of which side is drawn nearer.
    std::vector<std::string> Shown() {
        std::vector<std::string> out;
        for (const std::string& m : Messages())
            if (m != HumanNearer) out.push_back(m);
        return out;
    }

    // A dojo and rank whose row and the row below are even games with the
    // user as sente.
    bool FindEvenRows(int& dojo, int& rank) {
        auto even = [&](int d, int r) {
            const TrainingRow* row = app_->Training().Row(d, r);
            return row && row->handicap == Hirate && row->user_side == 0;
        };
        for (dojo = 0; dojo < DojoCount; ++dojo)
            for (rank = 1; rank < DojoRankCount; ++rank)
                if (even(dojo, rank) && even(dojo, rank - 1)) return true;
        return false;
    }
};

// A normal game: the user's move, the computer's reply, take-back of two
// moves on the user's turn and of one while the computer thinks, a hint, the
// user's resignation and the record's last node.
TEST_F(WindowGamesTest, ANormalGameWithMovesTakeBacksAHintAndAResignation) {
    for (int id : {command::GameMatta, command::GameResign, command::GameHint}) EXPECT_TRUE(OnToolBar(id)) << id;
    Game().max_level = 4;
    StartNormal(2, 0);
    ASSERT_TRUE(GameOn());
    EXPECT_EQ(Game().player[0], 0);
    EXPECT_EQ(Game().player[1], 1);
    EXPECT_EQ(Game().level[1], 2);
    EXPECT_TRUE(Messages().empty()) << "the user plays sente: no question";

    engine().Script(Reply("3c3d"));
    Drag("7g7f");
    ASSERT_TRUE(platform::PumpUntil([&] { return Moves() == 2 && UsersTurn(); }, 10000));
    EXPECT_EQ(Usi(1), "7g7f");
    EXPECT_EQ(Usi(2), "3c3d");
    engine().Script(Reply("8c8d"));
    Drag("2g2f");
    ASSERT_TRUE(platform::PumpUntil([&] { return Moves() == 4 && UsersTurn(); }, 10000));
    EXPECT_EQ(Usi(4), "8c8d");

    // On the user's turn the take-back removes his move and the reply.
    Press(command::GameMatta);
    ASSERT_EQ(Moves(), 2);
    EXPECT_EQ(Usi(2), "3c3d");
    EXPECT_EQ(Game().position().side() & 1, 0);
    ASSERT_TRUE(platform::PumpUntil([&] { return UsersTurn(); }, 5000));

    // While the computer thinks only the user's move goes.
    fake_engine::Think endless;
    endless.search_ms = -1;
    engine().Script(endless);
    Drag("2g2f");
    ASSERT_TRUE(platform::PumpUntil([&] { return EngineState.load() == EngineThinkSearching; }, 5000));
    EXPECT_EQ(Moves(), 3);
    Press(command::GameMatta);
    EXPECT_EQ(Moves(), 2);
    EXPECT_EQ(Usi(2), "3c3d");
    EXPECT_EQ(Frame().PaneText(CMainFrame::TurnPane).toStdString(), "先手番");
    ASSERT_TRUE(platform::PumpUntil([&] { return UsersTurn(); }, 5000));

    // A hint names the move and plays nothing.
    scripted_.shown.clear();
    engine().Script(Reply("2g2f"));
    Press(command::GameHint);
    ASSERT_TRUE(platform::PumpUntil([&] { return !Messages().empty(); }, 10000));
    EXPECT_EQ(Messages(), std::vector<std::string>{"コンピュータの推薦手：▲２六歩"});
    EXPECT_EQ(Moves(), 2);
    ASSERT_TRUE(platform::PumpUntil([&] { return UsersTurn(); }, 5000));

    // The resignation ends the game with the user's resignation node.
    scripted_.shown.clear();
    Press(command::GameResign);
    EXPECT_EQ(Messages(), std::vector<std::string>{"投了です。コンピュータの勝ちです。"});
    ASSERT_EQ(Moves(), 3);
    EXPECT_EQ(Last().type, NodeToryo);
    EXPECT_EQ(Last().piece, 0 * 16 + Ou);
    EXPECT_EQ(Game().mode & 0xf, ModeViewing);
    EXPECT_EQ(Game().max_level, 4) << "not the highest level, and lost";
    // The window as the game left it.
    EXPECT_TRUE(Frame().grab().save(QString::fromStdString(view_input_test::Artefact("window_game_resigned.png"))));
}

// A win at the highest level unlocks the next one, which the next run of the
// program offers.
TEST_F(WindowGamesTest, AWinAtTheHighestLevelUnlocksTheNextKeptAfterExit) {
    Game().max_level = 4;
    engine().Script(Resigns());
    StartNormal(4, 0);
    ASSERT_TRUE(GameOn());
    Drag("7g7f");
    ASSERT_TRUE(platform::PumpUntil([&] { return !GameOn(); }, 10000));
    EXPECT_EQ(Last().type, NodeToryo);
    EXPECT_EQ(Last().piece, 1 * 16 + Ou) << "the computer, gote, resigned";
    EXPECT_EQ(Messages(),
              (std::vector<std::string>{
                  "投了です。あなたの勝ちです。",
                  "レベルアップ！\n規定の条件を満たしましたので、\n次回からレベル5を選択することができます"}));
    EXPECT_EQ(Game().max_level, 5);

    Exit();
    StartWindow();
    EXPECT_EQ(Game().max_level, 5);
    std::vector<std::string> offered;
    StartNormal(5, 0, &offered);
    ASSERT_EQ(offered.size(), 6u);
    EXPECT_EQ(offered.back(), "レベル５(強)");
    EXPECT_EQ(Game().level[1], 5);
}

// Three resignations in a dojo demote, three wins promote, with the texts at
// stake before the third game and after it; the next run of the program
// reads the rank and the history back from the profile.
TEST_F(WindowGamesTest, ThreeResignationsDemoteAndThreeWinsPromoteKeptAfterExit) {
    int dojo = -1, rank = -1;
    ASSERT_TRUE(FindEvenRows(dojo, rank)) << "no two even rows with the user as sente";
    Game().dojo_rank[dojo] = rank;
    Game().dojo_history[dojo] = 0;
    engine().SetDefault(Resigns());
    auto play = [&](bool user_wins) {
        scripted_.shown.clear();
        StartDojo(dojo);
        EXPECT_EQ(Game().mode & ~0x10, ModeGame | 0x10000);
        EXPECT_EQ(Game().player[0], 0);
        EXPECT_TRUE(platform::PumpUntil([&] { return UsersTurn(); }, 5000));
        if (user_wins) {
            Drag("7g7f");
            EXPECT_TRUE(platform::PumpUntil([&] { return !GameOn(); }, 10000));
            EXPECT_EQ(Last().piece, 1 * 16 + Ou);
        } else {
            Press(command::GameResign);
            EXPECT_EQ(Last().piece, 0 * 16 + Ou);
        }
        EXPECT_EQ(Last().type, NodeToryo);
        return Shown();
    };
    const std::string lower = DojoRankNameTable[rank - 1], upper = DojoRankNameTable[rank];
    EXPECT_EQ(play(false), std::vector<std::string>{"投了です。コンピュータの勝ちです。"});
    EXPECT_EQ(play(false), std::vector<std::string>{"投了です。コンピュータの勝ちです。"});
    EXPECT_EQ(Game().dojo_history[dojo], 0xa);
    EXPECT_EQ(play(false),
              (std::vector<std::string>{
                  std::string("降") + (rank - 1 >= FirstDanRank ? "段" : "級") + "のピンチです。頑張ってください。",
                  "投了です。コンピュータの勝ちです。",
                  "３連敗です。\nあなたは、" + lower +
                      (rank - 1 >= FirstDanRank ? " に降段しました。" : " に降級しました。")}));
    EXPECT_EQ(Game().dojo_rank[dojo], rank - 1);
    EXPECT_EQ(Game().dojo_history[dojo], 0);

    auto profile_string = [&](int r) {
        std::string s;
        for (int d = 0; d < DojoCount; ++d) s += (d ? "  " : "") + std::to_string(d == dojo ? r : -1) + " 0";
        return s;
    };
    Exit();
    EXPECT_EQ(platform::Profile().GetString("Battle", "TrainingCenter"), profile_string(rank - 1));
    StartWindow();
    EXPECT_EQ(Game().dojo_rank[dojo], rank - 1);

    EXPECT_EQ(play(true), std::vector<std::string>{"投了です。あなたの勝ちです。"});
    EXPECT_EQ(play(true), std::vector<std::string>{"投了です。あなたの勝ちです。"});
    EXPECT_EQ(Game().dojo_history[dojo], 0x5);
    EXPECT_EQ(
        play(true),
        (std::vector<std::string>{
            std::string("昇") + (rank >= FirstDanRank ? "段" : "級") + "のかかった一番です。頑張ってください。",
            "投了です。あなたの勝ちです。",
            "３連勝です！\nあなたは、" + upper + (rank >= FirstDanRank ? " に昇段しました。" : " に昇級しました。")}));
    EXPECT_EQ(Game().dojo_rank[dojo], rank);
    Exit();
    EXPECT_EQ(platform::Profile().GetString("Battle", "TrainingCenter"), profile_string(rank));
    StartWindow();
    EXPECT_EQ(Game().dojo_rank[dojo], rank);
    std::string results;
    OnNextModal<CDojoDialog>([&](CDojoDialog& d) {
        d.DojoList()->setCurrentIndex(dojo);
        results = d.ResultsLabel()->text().toStdString();
        d.reject();
    });
    Press(command::GameDojo);
    EXPECT_EQ(results, "") << "the history starts afresh at the new rank";
}

// A dojo game the user loses on time: the window's clock runs on the fake
// millisecond clock until the user's time is used up.
TEST_F(WindowGamesTest, ADojoGameLostOnTime) {
    int dojo = -1, rank = -1;
    ASSERT_TRUE(FindEvenRows(dojo, rank));
    Game().dojo_rank[dojo] = rank;
    Game().dojo_history[dojo] = 0;
    fake_engine::Think endless;
    endless.search_ms = -1;
    engine().SetDefault(endless);
    StartDojo(dojo);
    ASSERT_TRUE(platform::PumpUntil([&] { return UsersTurn(); }, 5000));
    const ClockState c = Game().clocks[0];
    ASSERT_GE(c.main_time, 0);
    const int seconds = c.main_time + c.byoyomi + 60 * c.periods + 5;
    scripted_.shown.clear();
    for (int i = 0; i < seconds && GameOn(); ++i) {
        clock_.Advance(1000);
        Board().OnTimer(CSRS2View::ClockTimer);
    }
    ASSERT_FALSE(GameOn());
    EXPECT_EQ(Last().type, NodeTimeUp);
    EXPECT_EQ(Last().piece, 0 * 16 + Ou);
    EXPECT_EQ(Moves(), 1);
    EXPECT_EQ(Shown(), std::vector<std::string>{"時間切れです。コンピュータの勝ちです。"});
    EXPECT_EQ(Game().dojo_history[dojo], DojoLoss);
    EXPECT_EQ(Game().dojo_rank[dojo], rank);
}

}  // namespace
