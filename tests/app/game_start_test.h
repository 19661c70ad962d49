// A started application (temporary install folder and profile, the scripted
// engine, a recording wave device) with a board view on its game, for the
// tests of game start and end.
#pragma once

#include <gtest/gtest.h>
#include <unistd.h>

#include <QApplication>
#include <QSettings>
#include <QTimer>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "app/computer/comp_call.h"
#include "app/dialogs/speed_dialog.h"
#include "app/srs2_app.h"
#include "app/srs2_doc.h"
#include "app/view/srs2_view.h"
#include "platform/clock.h"
#include "platform/dialogs.h"
#include "platform/profile.h"
#include "platform/qt_app.h"
#include "platform/wave.h"
#include "platform/window.h"
#include "tests/app/app_test_env.h"
#include "tests/app/fake_engine.h"
#include "tests/app/wave_builder.h"

namespace game_start_test {

namespace fs = std::filesystem;

using app_test::TestName;

// Runs action once ready() holds, polled every 10 ms for up to five seconds
// (from the event loop of whatever modal dialog runs meanwhile).
inline void WhenReady(std::function<bool()> ready, std::function<void()> action) {
    auto* timer = new QTimer;
    auto tries = std::make_shared<int>(0);
    QObject::connect(timer, &QTimer::timeout, [timer, tries, ready, action] {
        const bool now = ready();
        if (!now && ++*tries <= 500) return;
        timer->stop();
        timer->deleteLater();
        if (now)
            action();
        else
            ADD_FAILURE() << "what the test waited for did not come";
    });
    timer->start(10);
}

// Runs action on the next modal dialog of type T as soon as it is shown.
template <class T>
void OnNextModal(std::function<void(T&)> action) {
    WhenReady([] { return dynamic_cast<T*>(QApplication::activeModalWidget()) != nullptr; },
              [action] { action(*dynamic_cast<T*>(QApplication::activeModalWidget())); });
}

class GameStartTest : public testing::Test {
protected:
    void SetUp() override {
        platform::EnsureApplication();
        install_ = app_test::MakeInstallFolder("gs_install_" + TestName());
        config_ = app_test::MakeProfileFolder("gs_config_" + TestName());
        dialogs_ = std::make_unique<platform::ScopedDialogs>(scripted_);
        fake_engine::FakeEngine::Get().Reset();
        previous_clock_ = platform::SetClock(&clock_);
        // The computer thinks until it is stopped: no answer comes in the
        // middle of a test.
        fake_engine::Think endless;
        endless.search_ms = -1;
        fake_engine::FakeEngine::Get().SetDefault(endless);
        Start();
    }
    void TearDown() override {
        Stop();
        platform::SetClock(previous_clock_);
        dialogs_.reset();
        fs::remove_all(install_);
        fs::remove_all(config_);
    }

    StartupOptions Options() {
        StartupOptions o = app_test::BaseOptions("suirei-gs-", install_);
        o.make_wave_out = [this] {
            auto device = std::make_unique<platform::RecordingWaveOut>();
            wave_ = device.get();
            return device;
        };
        o.make_computer = [] { return std::make_unique<CompCall>(fake_engine::FakeEngine::Entries()); };
        o.measure_speed = [](platform::WindowHandle w) {
            platform::PostMessage(w, CSpeedDialog::WM_SPEEDMEASURED, 1234);
        };
        o.show_window = false;
        return o;
    }

    // A new run of the program on the same profile.
    void Start() {
        app_ = std::make_unique<CSRS2App>();
        ASSERT_TRUE(app_->InitInstance(Options()));
        doc_ = std::make_unique<CSRS2Doc>(app_->Game(), install_);
        view_ = std::make_unique<CSRS2View>(*app_, *doc_, nullptr);
        CSRS2Doc::Links links;
        links.notice = [this](const std::string& caption, const std::string& text, const std::string& buttons) {
            notices_.push_back(caption + "|" + text + "|" + buttons);
            return show_notices_ ? View().ShowNoticeCentred(caption, text, buttons) : notice_answer_;
        };
        links.dialog_parent = view_.get();
        doc_->SetLinks(std::move(links));
        Game().user_name = "テスト太郎";
        scripted_.shown.clear();
    }
    // The end of the run: the settings go to the profile.
    void Stop() {
        view_.reset();
        doc_.reset();
        if (app_) app_->Shutdown();
        app_.reset();
        wave_ = nullptr;
    }

    // The fixture's program runs without its window: ends it so that a run
    // with the window follows on the same profile, with the built pictures
    // in the install folder.
    void StopForWindowRun() {
        Stop();
        fs::create_directory_symlink(fs::path(SR_BIN_DIR) / "bitmaps", fs::path(install_) / "bitmaps");
    }

    // The new-game commands as the user gives them: only when no game runs
    // (one that does is ended first, its message left out), and the first
    // turn handed over before the test goes on.
    void StartNormalGame() {
        EndRunningGame();
        View().OnGameNormal();
        platform::PumpEvents();
    }
    void StartDojoGame() {
        EndRunningGame();
        View().OnGameDojo();
        platform::PumpEvents();
    }
    void EndRunningGame() {
        if ((Game().mode & 0xf) != ModeGame) return;
        const size_t shown = scripted_.shown.size();
        View().EndGame(NodeChudan);
        scripted_.shown.resize(shown);
    }

    GameData& Game() { return app_->Game(); }
    CSRS2View& View() { return *view_; }

    std::vector<std::string> Messages() const {
        std::vector<std::string> out;
        for (const auto& s : scripted_.shown) out.push_back(s.text);
        return out;
    }

    // Waits until the voices are said; returns them one list per spoken item
    // and forgets them.
    std::vector<std::vector<int>> SpokenItems() {
        CVoicePlayer* voices = app_->VoicePlayer();
        EXPECT_NE(voices, nullptr);
        if (!voices) return {};
        EXPECT_TRUE(platform::PumpUntil([&] { return !voices->Busy(); }, 5000));
        platform::PumpEvents();
        std::vector<std::vector<int>> out;
        for (const auto& b : wave_->played) out.push_back(test_wave::Decode(b));
        wave_->played.clear();
        return out;
    }
    // The greeting phrases (0..14) among the spoken items.
    std::vector<int> SpokenPhrases() {
        std::vector<int> out;
        for (const auto& item : SpokenItems())
            if (item.size() == 1 && item[0] >= 176 && item[0] <= 190) out.push_back(item[0] - 176);
        return out;
    }

    // Plays one legal move when the side to move is not side.
    void MakeSideToMove(int side) {
        if ((Game().position().side() & 1) == side) return;
        KifuMove moves[MoveBufferSize];
        const int n = Game().position().GenerateMoves(moves);
        int i = 0;
        while (i < n && !Game().position().IsLegalMove(moves[i], 1)) ++i;
        ASSERT_LT(i, n);
        doc_->AddMove(moves[i], 1, 0, 0);
        ASSERT_EQ(Game().position().side() & 1, side);
    }
    // Appends the result node of type for the side to move, as the game's
    // road does before it ends the game.
    void AppendResult(int type) {
        KifuMove m;
        m.Set(0, 0, 0, 0, (Game().position().side() & 1) * 16 + 8, 0, 0, type);
        doc_->AddMove(m, 0, 0, 0);
    }
    // The first dojo and rank whose row of the current training entry
    // satisfies pred; false when none does.
    bool FindRow(const std::function<bool(const TrainingRow&)>& pred, int& dojo, int& rank) {
        for (dojo = 0; dojo < 3; ++dojo)
            for (rank = 0; rank < 14; ++rank)
                if (pred(*app_->Training().Row(dojo, rank))) return true;
        return false;
    }
    // The human side of a game against the computer.
    int UserSide() { return Game().player[0] == 0 ? 0 : 1; }

    std::string install_, config_;
    platform::ScriptedDialogs scripted_;
    std::unique_ptr<platform::ScopedDialogs> dialogs_;
    platform::FakeClock clock_{123456};
    platform::Clock* previous_clock_ = nullptr;
    platform::RecordingWaveOut* wave_ = nullptr;
    std::unique_ptr<CSRS2App> app_;
    std::unique_ptr<CSRS2Doc> doc_;
    std::unique_ptr<CSRS2View> view_;
    // The document's notices: each one's caption, text and buttons joined
    // by "|"; shown in the view's notice box, or answered at once.
    std::vector<std::string> notices_;
    bool show_notices_ = false;
    int notice_answer_ = 1;  // "保存しない(&N)"
};

}  // namespace game_start_test
