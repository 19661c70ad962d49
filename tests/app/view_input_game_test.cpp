// A normal game in the program's own window against the real engine at level
// 0: the application started as the program starts (the computer on the
// engine), the game set up as a game start does, the user's moves made by
// synthetic mouse events at the points of the view's layout, until the game
// ends (the user resigns when it runs long).  The record grows by one node a
// move and every reply of the computer is legal by the rules of records/.
#include <gtest/gtest.h>

#include <QApplication>
#include <QDialog>
#include <QMouseEvent>
#include <QPushButton>
#include <QSettings>
#include <QTimer>
#include <filesystem>
#include <memory>
#include <cstdio>
#include <random>
#include <unistd.h>

#include "app/computer/comp_call.h"
#include "app/dialogs/speed_dialog.h"
#include "app/main_frame.h"
#include "app/srs2_app.h"
#include "app/srs2_doc.h"
#include "app/view/srs2_view.h"
#include "app/view_pictures.h"
#include "platform/dialogs.h"
#include "platform/qt_app.h"
#include "platform/wave.h"
#include "platform/window.h"
#include "tests/app/view_input_util.h"

namespace fs = std::filesystem;

namespace {

const std::string Install = std::string(SR_BIN_DIR) + "/";

// The user resigns after this many moves when the game is still on.
constexpr int UserMoveLimit = 16;
constexpr int ReplyTimeoutMs = 60000;

// The legal moves of the side to move (no self-check, no pawn-drop mate).
std::vector<KifuMove> LegalMoves(const Banmen& position) {
    std::vector<KifuMove> out;
    KifuMove moves[MoveBufferSize];
    const int n = position.GenerateMoves(moves);
    const int mover = position.side() & 1;
    for (int i = 0; i < n; ++i) {
        if (position.IsLegalMove(moves[i], 1) == 0) continue;
        Banmen after = position;
        if (!after.DoMove(moves[i], 1) || after.IsInCheck(mover)) continue;
        if (moves[i].IsDrop() && (moves[i].piece & 0xf) == Fu && position.IsUchifuzume(moves[i])) continue;
        out.push_back(moves[i]);
    }
    return out;
}

bool IsLegalReply(const Banmen& before, const KifuMove& m) {
    for (const KifuMove& legal : LegalMoves(before))
        if (legal == m) return true;
    return false;
}

class ViewInputGame : public testing::Test {
protected:
    void SetUp() override {
        platform::EnsureApplication();
        if (!fs::exists(Install + "data/r7_0.sdb") || !fs::exists(Install + "bitmaps"))
            GTEST_SKIP() << "data folders not generated";
        config_ = (fs::path(testing::TempDir()) / ("view_game_config_" + std::to_string(getpid()))).string();
        fs::remove_all(config_);
        fs::create_directories(config_);
        QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, QString::fromStdString(config_));
        dialogs_ = std::make_unique<platform::ScopedDialogs>(scripted_);
    }
    void TearDown() override {
        app_.reset();
        dialogs_.reset();
        fs::remove_all(config_);
    }

    // The program's start-up on the generated data with the computer on the
    // engine; no sound card and no speed measurement.
    void StartProgram() {
        StartupOptions o;
        o.run_start_menu = [](CSRS2View&, int&) { return -1; };  // no start menu in these tests
        o.instance_name = "suirei-view-game-" + std::to_string(getpid());
        o.install_folder = Install;
        o.physical_memory_mb = [] { return int64_t{1024}; };
        o.free_disk_mb = [] { return int64_t{1000}; };
        o.make_wave_out = [] { return std::make_unique<platform::RecordingWaveOut>(); };
        o.measure_speed = [](platform::WindowHandle w) {
            platform::PostMessage(w, CSpeedDialog::WM_SPEEDMEASURED, 1234);
        };
        app_ = std::make_unique<CSRS2App>();
        app_->show_start_menu = 0;
        ASSERT_TRUE(app_->InitInstance(std::move(o)));
        app_->show_start_menu = 0;
        ASSERT_NE(app_->View(), nullptr);
        ASSERT_NE(app_->Computer(), nullptr);
        app_->Frame()->resize(1000, 800);
        ASSERT_TRUE(platform::PumpUntil([&] { return View().SizeIndex() >= 0 && View().BackBuffer(); }, 10000));
    }

    CSRS2View& View() { return *app_->View(); }
    GameData& Game() { return app_->Game(); }

    // Every modal box is answered: the promotion question with "成", any
    // other with its first button.
    void AnswerBoxes() {
        auto* timer = new QTimer(app_->Frame());
        timer->setInterval(20);
        QObject::connect(timer, &QTimer::timeout, [this] {
            auto* box = qobject_cast<QDialog*>(QApplication::activeModalWidget());
            if (!box) return;
            boxes_.push_back(box->windowTitle().toStdString());
            const QList<QPushButton*> buttons = box->findChildren<QPushButton*>();
            if (buttons.isEmpty())
                box->reject();
            else
                buttons.first()->click();
        });
        timer->start();
    }

    QPoint At(int file, int rank) { return view_input_test::SquarePoint(View(), file, rank); }

    bool GameOn() { return (Game().mode & 0xf) == ModeGame; }

    std::string config_;
    platform::ScriptedDialogs scripted_;
    std::unique_ptr<platform::ScopedDialogs> dialogs_;
    std::unique_ptr<CSRS2App> app_;
    std::vector<std::string> boxes_;
};

TEST_F(ViewInputGame, ANormalGameAgainstTheEngineAtLevelZeroPlayedWithTheMouse) {
    StartProgram();
    AnswerBoxes();
    // The game start: players, levels, clocks, the engine's game, mode 2,
    // then the turn change.
    GameData& game = Game();
    game.ReplaceGame(std::make_unique<KifuList>(), std::make_unique<Banmen>(HirateBanmen()));
    game.player[0] = 0;
    game.player[1] = 1;
    game.level[0] = game.level[1] = 0;
    game.clocks[0] = game.clocks[1] = ClockState{};
    game.announce_check = 0;
    for (int& s : game.sound) s = 0;
    game.SetName(0, "あなた");
    game.SetName(1, "コンピュータ");
    app_->Computer()->GameInit(Install, "r7n1", Hirate, 0, 0, 0);
    View().SetMode(ModeGame);
    app_->Document()->UpdateAllViews(CSRS2Doc::HintRecord | CSRS2Doc::HintBoard | CSRS2Doc::HintMode);
    View().OnTurnChanged();

    std::mt19937 rng(20261219);
    int user_moves = 0, replies = 0;
    while (GameOn() && user_moves < UserMoveLimit) {
        ASSERT_TRUE(platform::PumpUntil([&] { return !GameOn() || app_->Document()->GetInputMode() == 2; }, 10000));
        if (!GameOn()) break;
        ASSERT_EQ(game.position().side() & 1, 0);
        const std::vector<KifuMove> legal = LegalMoves(game.position());
        ASSERT_FALSE(legal.empty());
        // Captures first, else any move.
        std::vector<KifuMove> captures;
        for (const KifuMove& m : legal)
            if (m.captured != 0) captures.push_back(m);
        const std::vector<KifuMove>& pool = captures.empty() ? legal : captures;
        const KifuMove m = pool[rng() % pool.size()];
        const int before = game.record().count();
        view_input_test::DragPiece(View(), At(m.from_file, m.from_rank), At(m.to_file, m.to_rank));
        ASSERT_EQ(game.record().count(), before + 1)
            << "the user's move " << int(m.from_file) << int(m.from_rank) << "-" << int(m.to_file) << int(m.to_rank);
        EXPECT_EQ(game.record().tail()->move.from_file, m.from_file);
        EXPECT_EQ(game.record().tail()->move.to_file, m.to_file);
        EXPECT_EQ(game.record().tail()->move.to_rank, m.to_rank);
        ++user_moves;
        if (!GameOn()) break;
        // The computer's reply, checked on the position it was made on.
        const Banmen position = game.position();
        ASSERT_TRUE(
            platform::PumpUntil([&] { return game.record().count() > before + 1 || !GameOn(); }, ReplyTimeoutMs));
        // One node for the reply; a reply that ends the game (the user
        // mated) is followed by the result's node.
        const int count = game.record().count();
        ASSERT_GE(count, before + 2);
        const KifuMove& reply = game.record().GetNode(before + 1)->move;
        if (reply.type != NodeMove) {  // the computer resigned
            EXPECT_EQ(count, before + 2);
            break;
        }
        if (GameOn()) {
            ASSERT_EQ(count, before + 2);
        } else {
            ASSERT_EQ(count, before + 3);
            EXPECT_NE(game.record().tail()->move.type, NodeMove);
        }
        EXPECT_TRUE(IsLegalReply(position, reply))
            << int(reply.from_file) << int(reply.from_rank) << "-" << int(reply.to_file) << int(reply.to_rank) << "\n"
            << position.Dump();
        ++replies;
    }
    if (GameOn()) {
        ASSERT_TRUE(platform::PumpUntil([&] { return app_->Document()->GetInputMode() == 2; }, 10000));
        const int before = game.record().count();
        View().OnCommand(32791);  // 投了
        EXPECT_EQ(game.record().count(), before + 1);
        EXPECT_EQ(game.record().tail()->move.type, NodeToryo);
    }
    EXPECT_FALSE(GameOn());
    EXPECT_GE(user_moves, 1);
    EXPECT_GE(replies, 1);
    // The whole record replays by the rules from the start.
    Banmen replay = HirateBanmen();
    int moves = 0;
    for (const KifuNode* n = game.record().head()->next; n; n = n->next) {
        if (n->move.type != NodeMove) {
            EXPECT_EQ(n->next, nullptr);
            break;
        }
        EXPECT_TRUE(IsLegalReply(replay, n->move)) << "node " << n->number;
        ASSERT_TRUE(replay.DoMove(n->move, 1));
        ++moves;
    }
    EXPECT_EQ(moves, user_moves + replies);
    std::printf("the game: %d moves (%d the user's), ended by %s\n", moves, user_moves,
                game.record().tail()->move.SpecialText().c_str());
    EXPECT_TRUE(replay == game.position());
    app_->Frame()->repaint();
    EXPECT_TRUE(app_->Frame()->grab().save(QString::fromStdString(view_input_test::Artefact("view_input_game.png"))));
}

}  // namespace
