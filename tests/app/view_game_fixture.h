// The board view's game tests: an application started in a temporary install
// folder and profile with the scripted engine and a recording wave device,
// its board view, message boxes answered by a script, positions set
// from SFEN and moves named in USI.
#pragma once

#include <gtest/gtest.h>
#include <unistd.h>

#include <QApplication>
#include <QDialog>
#include <QPushButton>
#include <QSettings>
#include <QTimer>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "app/computer/comp_call.h"
#include "app/main_frame.h"
#include "app/srs2_app.h"
#include "app/srs2_doc.h"
#include "app/view/srs2_view.h"
#include "platform/clock.h"
#include "platform/dialogs.h"
#include "platform/qt_app.h"
#include "platform/wave.h"
#include "records/usi.h"
#include "tests/app/comp_test_util.h"
#include "tests/app/app_test_env.h"
#include "tests/app/fake_engine.h"
#include "tests/app/wave_builder.h"

namespace view_test {

namespace fs = std::filesystem;

using app_test::TestName;

class ViewGameTest : public testing::Test {
protected:
    void SetUp() override {
        platform::EnsureApplication();
        install_ = app_test::MakeInstallFolder("view_" + TestName());
        config_ = app_test::MakeProfileFolder("view_config_" + TestName());
        dialogs_ = std::make_unique<platform::ScopedDialogs>(scripted_);
        engine().Reset();
        engine().clock.store(&clock_);

        StartupOptions o = app_test::BaseOptions("suirei-view-test-", install_);
        o.make_wave_out = [this] {
            auto wave = std::make_unique<platform::RecordingWaveOut>(false);
            wave_ = wave.get();
            return wave;
        };
        o.make_computer = [] { return std::make_unique<CompCall>(fake_engine::FakeEngine::Entries()); };
        o.measure_speed = [](platform::WindowHandle w) { platform::PostMessage(w, WM_COMPUTER_SPEED, 1234); };
        o.open_with_desktop = [](const std::string&) { return true; };
        o.show_window = false;
        ASSERT_TRUE(app_.InitInstance(std::move(o)));
        ASSERT_NE(app_.View(), nullptr);
        view_ = app_.View();
        view_->SetTimerCommandListener([this](int command) { timer_commands_.push_back(command); });
        // Silent unless a test asks for voices.
        for (int& s : Game().sound) s = 0;
        scripted_.shown.clear();
    }
    void TearDown() override {
        // A think ahead that runs is ended as the program ends it.
        if (app_.Computer()) app_.Computer()->Stop();
        view_ = nullptr;
        app_.Shutdown();
        engine().clock.store(nullptr);
        dialogs_.reset();
        fs::remove_all(install_);
        fs::remove_all(config_);
    }

    static fake_engine::FakeEngine& engine() { return fake_engine::FakeEngine::Get(); }
    GameData& Game() { return app_.Game(); }
    CSRS2View& View() { return *view_; }
    std::string Pane(int pane) { return app_.Frame()->PaneText(pane).toStdString(); }

    // A game from an SFEN position with an empty record: the players' kinds,
    // the mode word and clocks without time (mode 0).
    void StartFrom(const std::string& sfen, int sente_kind, int gote_kind, int mode = ModeGame) {
        auto position = std::make_unique<Banmen>();
        ASSERT_TRUE(FromSfen(sfen, *position)) << sfen;
        Game().ReplaceGame(std::make_unique<KifuList>(), std::move(position));
        Game().player[0] = sente_kind;
        Game().player[1] = gote_kind;
        Game().level[0] = Game().level[1] = 2;
        for (ClockState& c : Game().clocks) c = ClockState{-1, 0, 0, 0, 0, 0, 0};
        Game().takeback_allowed = 1;
        Game().think_ahead = 0;
        View().SetMode(mode);
    }
    void StartEven(int sente_kind, int gote_kind, int mode = ModeGame) {
        StartFrom("lnsgkgsnl/1r5b1/ppppppppp/9/9/9/PPPPPPPPP/1B5R1/LNSGKGSNL b - 1", sente_kind, gote_kind, mode);
    }
    KifuMove Move(const std::string& usi) {
        KifuMove m;
        EXPECT_TRUE(FromUsi(usi, Game().position(), m)) << usi;
        return m;
    }
    // A user's move as the input hands it over: under the busy flag.
    int UserMove(const std::string& usi) {
        const KifuMove m = Move(usi);
        EXPECT_TRUE(View().TrySetBusy());
        const int r = View().ApplyMove(m, 0, 0);
        View().ClearBusy();
        return r;
    }
    int Moves() { return Game().record().count() - 1; }
    const KifuMove& Last() { return Game().record().tail()->move; }
    std::vector<std::string> Boxes() {
        std::vector<std::string> out;
        for (const auto& s : scripted_.shown) out.push_back(s.text);
        return out;
    }
    // Runs posted messages until pred holds.
    template <class Pred>
    bool Until(Pred pred, int timeout_ms = 5000) {
        return platform::PumpUntil(pred, timeout_ms);
    }
    // Presses button `index` of the next modal box once it is open.
    void PressInNextBox(int index) {
        auto* poll = new QTimer;
        QObject::connect(poll, &QTimer::timeout, poll, [poll, index] {
            QWidget* box = QApplication::activeModalWidget();
            if (!box) return;
            const QList<QPushButton*> buttons = box->findChildren<QPushButton*>();
            if (index < buttons.size()) {
                buttons[index]->click();
            } else {
                ADD_FAILURE() << "the box has no button " << index;
                if (auto* dialog = qobject_cast<QDialog*>(box)) dialog->reject();
            }
            poll->deleteLater();
        });
        poll->start(10);
    }

    std::string install_, config_;
    platform::ScopedFakeClock clock_{5000};
    platform::ScriptedDialogs scripted_;
    std::unique_ptr<platform::ScopedDialogs> dialogs_;
    platform::RecordingWaveOut* wave_ = nullptr;
    CSRS2App app_;
    CSRS2View* view_ = nullptr;  // the frame's
    std::vector<int> timer_commands_;
};

}  // namespace view_test
