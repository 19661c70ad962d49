// Start-up of the application object in a temporary install folder and
// profile: the messages of each missing piece, the single instance, the
// settings' layout and ranges, the speed measurement, shutdown.
#include <gtest/gtest.h>
#include <unistd.h>

#include <QMimeData>
#include <QSettings>
#include <QUrl>
#include <algorithm>
#include <atomic>
#include <filesystem>
#include <fstream>
#include <thread>

#include "app/commands.h"
#include "app/computer/comp_call.h"
#include "app/dialogs/speed_dialog.h"
#include "app/main_frame.h"
#include "app/srs2_app.h"
#include "app/srs2_doc.h"
#include "app/startup_messages.h"
#include "app/view/srs2_view.h"
#include "platform/dialogs.h"
#include "platform/qt_app.h"
#include "tests/app/app_test_env.h"
#include "tests/app/fake_engine.h"
#include "tests/app/wave_builder.h"

namespace fs = std::filesystem;

namespace {

using app_test::TestName;

// Gives each test an install folder and a profile named after it, and puts recorders or fakes in
// place of message boxes, sound output, the engine, the speed measurement and the desktop. A test
// starts the application with Options(), changed where needed, and then reads what these
// collected.
class AppStartupTest : public testing::Test {
protected:
    void SetUp() override {
        // Qt needs its application object before any widget is made, so this comes before
        // everything else.
        platform::EnsureApplication();
        install_ = app_test::MakeInstallFolder("install_" + TestName());
        // The board view's pictures (read only: a link to the generated ones).
        fs::create_directory_symlink(fs::path(SR_BIN_DIR) / "bitmaps", fs::path(install_) / "bitmaps");
        config_ = app_test::MakeProfileFolder("config_" + TestName());
        dialogs_ = std::make_unique<platform::ScopedDialogs>(scripted_);
        // The fake engine is one object shared by all tests; without the reset, call counts and
        // speed values of an earlier test would carry over.
        fake_engine::FakeEngine::Get().Reset();
    }
    void TearDown() override {
        dialogs_.reset();
        // remove_all deletes a symbolic link without following it, so the generated pictures
        // behind bitmaps stay.
        fs::remove_all(install_);
        fs::remove_all(config_);
    }

    // The lambdas capture the fixture, so the options, and an application started with them, must
    // not outlive the test.
    StartupOptions Options() {
        StartupOptions o = app_test::BaseOptions("suirei-test-", install_);
        o.make_wave_out = [] { return std::make_unique<platform::RecordingWaveOut>(); };
        o.make_computer = [] { return std::make_unique<CompCall>(fake_engine::FakeEngine::Entries()); };
        // Answers the dialog with a fixed 1234 instead of measuring, so tests can compare exact
        // speeds, and counts how often it was asked.
        o.measure_speed = [this](platform::WindowHandle w) {
            ++measurements_;
            platform::PostMessage(w, CSpeedDialog::WM_SPEEDMEASURED, 1234);
        };
        o.open_with_desktop = [this](const std::string& what) {
            opened_.push_back(what);
            return true;
        };
        return o;
    }

    // Writes profile values before start-up reads them.
    static void Store(const std::string& section, const std::string& entry, const std::string& value) {
        platform::Profile p;
        p.WriteString(section, entry, value);
        // Written out before returning, so that the start that follows in the test finds the
        // value.
        p.Sync();
    }
    // Opens a new Profile on each call, so a test compares what was stored and not what the
    // application still holds in memory.
    static std::string Stored(const std::string& section, const std::string& entry) {
        return platform::Profile().GetString(section, entry);
    }
    // Takes the texts alone; tests that care about captions, buttons or icons read scripted_.shown
    // directly.
    std::vector<std::string> Messages() const {
        std::vector<std::string> out;
        for (const auto& s : scripted_.shown) out.push_back(s.text);
        return out;
    }

    std::string install_, config_;
    platform::ScriptedDialogs scripted_;
    // Declared after scripted_, on which it is built, so that it is destroyed first even if
    // TearDown has not reset it.
    std::unique_ptr<platform::ScopedDialogs> dialogs_;
    int measurements_ = 0;
    std::vector<std::string> opened_;
};

TEST_F(AppStartupTest, CompleteDataStartsWithoutAMessageAndShowsTheFrame) {
    CSRS2App app;
    ASSERT_TRUE(app.InitInstance(Options()));
    EXPECT_TRUE(Messages().empty());
    EXPECT_TRUE(app.StartupCompleted());
    ASSERT_NE(app.Frame(), nullptr);
    EXPECT_TRUE(app.Frame()->isVisible());
    // With no record open 無題 stands in the place of the file name; the command line test expects
    // kyo_ochi_game.kif there.
    EXPECT_EQ(app.Frame()->windowTitle().toStdString(), std::string("無題 - ") + platform::AppTitle);
    EXPECT_GT(app.Designs().DesignCount(), 0);
    EXPECT_NE(app.Training().Current(), nullptr);
    EXPECT_NE(app.VoicePlayer(), nullptr);
    EXPECT_EQ(app.Frame()->PaneText(CMainFrame::ModePane).toStdString(), "棋譜閲覧");
    EXPECT_EQ(app.Frame()->PaneText(CMainFrame::TurnPane).toStdString(), "先手番");
    EXPECT_EQ(app.Frame()->PaneText(CMainFrame::ThinkingPane).toStdString(), "");
}

// Each missing or damaged data file has its own message, and start-up ends
// without a window; settings are not written for a start that did not end.
TEST_F(AppStartupTest, EachMissingDataFileGivesItsMessageAndEnds) {
    struct Case {
        const char* file;
        bool damage;  // garbage in place of the file
        const char* message;
    };
    const Case cases[] = {
        {"data/configV5.dat", false, startup_message::DesignDataFailed},
        {"data/configV5.dat", true, startup_message::DesignDataFailed},
        {"data/training.dat", false, startup_message::TrainingTableFailed},
        {"data/training.dat", true, startup_message::TrainingTableFailed},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.file) + (c.damage ? " damaged" : " missing"));
        const fs::path file = fs::path(install_) / c.file;
        const fs::path keep = file.string() + ".keep";
        // Moved aside rather than deleted, so that each case can put the file back and the next
        // one starts from a complete folder.
        fs::rename(file, keep);
        // The temporary stream closes at the end of the statement, so the garbage is in the file
        // before start-up reads it.
        if (c.damage) std::ofstream(file) << "%design\nnot a number\n";
        // The recorder keeps messages from case to case; without clearing, the count of one below
        // would fail from the second case on.
        scripted_.shown.clear();
        {
            // The application is destroyed at the end of this block, so the check of User1 after
            // it also covers anything written on the way out.
            CSRS2App app;
            EXPECT_FALSE(app.InitInstance(Options()));
            ASSERT_EQ(scripted_.shown.size(), 1u);
            EXPECT_EQ(scripted_.shown[0].text, c.message);
            EXPECT_EQ(scripted_.shown[0].caption, platform::AppTitle);
            EXPECT_EQ(scripted_.shown[0].flags, unsigned(platform::MB_OK | platform::MB_ICONEXCLAMATION));
            EXPECT_EQ(app.Frame(), nullptr);
        }
        EXPECT_EQ(Stored("Settings", "User1"), "");
        // Removes the garbage of a damaged case; for a missing file remove just returns false and
        // throws nothing.
        fs::remove(file);
        fs::rename(keep, file);
    }
}

TEST_F(AppStartupTest, MissingVoicesOrNoSoundCardOnlyInform) {
    const fs::path voice = fs::path(install_) / "wave" / "00017.wav";
    fs::rename(voice, voice.string() + ".keep");
    {
        // A single missing voice file is enough to leave the player null, with the file named in
        // the load error, yet start-up succeeds. The block ends this application before the next
        // starts, since two cannot run at once.
        CSRS2App app;
        ASSERT_TRUE(app.InitInstance(Options()));
        EXPECT_EQ(Messages(), std::vector<std::string>{startup_message::VoiceMemoryFailed});
        EXPECT_EQ(app.VoicePlayer(), nullptr);
        EXPECT_NE(app.VoiceLoadError().find("00017.wav"), std::string::npos);
        EXPECT_NE(app.Frame(), nullptr);
    }
    fs::rename(voice.string() + ".keep", voice);
    scripted_.shown.clear();
    StartupOptions o = Options();
    // The voices are complete again, so the missing sound card is the only thing left to report.
    o.make_wave_out = [] { return std::make_unique<platform::NullWaveOut>(); };
    CSRS2App app;
    ASSERT_TRUE(app.InitInstance(o));
    EXPECT_EQ(Messages(), std::vector<std::string>{startup_message::NoSoundCard});
    EXPECT_EQ(app.VoicePlayer(), nullptr);
}

TEST_F(AppStartupTest, ASecondInstanceEndsSilentlyAndRaisesTheFirst) {
    CSRS2App first;
    ASSERT_TRUE(first.InitInstance(Options()));
    // Minimized first, so that the request of the second start has an effect that can be seen.
    first.Frame()->showMinimized();
    ASSERT_TRUE(first.Frame()->isMinimized());
    {
        CSRS2App second;
        EXPECT_FALSE(second.InitInstance(Options()));
        EXPECT_EQ(second.Frame(), nullptr);
        // The second start is expected to end before it has a profile, which leaves the settings
        // to the first.
        EXPECT_EQ(second.UserProfile(), nullptr);
    }
    EXPECT_TRUE(Messages().empty());
    // The request reaches the first instance through its event loop, so events are pumped until it
    // is counted, for 3000 ms at most.
    ASSERT_TRUE(platform::PumpUntil([&] { return first.ActivationRequests() == 1; }, 3000));
    EXPECT_FALSE(first.Frame()->isMinimized());
    EXPECT_TRUE(first.Frame()->isVisible());
}

TEST_F(AppStartupTest, LowMemoryOrDiskAsksAndNoEndsStartUp) {
    // 30 MB of memory and 50 MB of disk are just enough, and one less of either is too little. A
    // disk value of -1 drops only the disk check: 30 still passes and 29 still does not.
    EXPECT_FALSE(ResourcesBelowMinimum(30, 50));
    EXPECT_TRUE(ResourcesBelowMinimum(29, 50));
    EXPECT_TRUE(ResourcesBelowMinimum(30, 49));
    EXPECT_FALSE(ResourcesBelowMinimum(30, -1));  // the disk cannot be read
    EXPECT_TRUE(ResourcesBelowMinimum(29, -1));

    StartupOptions o = Options();
    // One below the limit, so the question comes from memory alone; the 1000 MB of disk in the
    // text is ample.
    o.physical_memory_mb = [] { return int64_t{29}; };
    scripted_.answers = {platform::IDNO};
    {
        CSRS2App app;
        EXPECT_FALSE(app.InitInstance(o));
        ASSERT_EQ(scripted_.shown.size(), 1u);
        EXPECT_NE(scripted_.shown[0].text.find("環境検出結果：物理メモリ:29MB、システムドライブの空き:1000MB"),
                  std::string::npos);
        // MB_DEFBUTTON2 preselects the second button, No, so pressing Enter without reading does
        // not continue the start.
        EXPECT_EQ(scripted_.shown[0].flags,
                  unsigned(platform::MB_YESNO | platform::MB_ICONEXCLAMATION | platform::MB_DEFBUTTON2));
    }
    scripted_.shown.clear();
    // The same shortage with the answer Yes: start-up goes on, and the count of one shows that it
    // asks only once.
    scripted_.answers = {platform::IDYES};
    CSRS2App app;
    EXPECT_TRUE(app.InitInstance(o));
    EXPECT_EQ(scripted_.shown.size(), 1u);
}

// A stored speed of 0 runs the measurement, whose answer becomes the speed
// and chooses the dojo entry; a stored speed runs none.
TEST_F(AppStartupTest, NoStoredSpeedRunsTheSpeedDialog) {
    {
        CSRS2App app;
        ASSERT_TRUE(app.InitInstance(Options()));
        // The test's profile is new and holds no speed, which makes this the first measurement.
        EXPECT_EQ(measurements_, 1);
        EXPECT_EQ(app.Game().machine_speed, 1234);
        TrainingTable expected;
        // The expected entry is looked up in the installed table, so the test holds no threshold
        // of its own. The path is joined without a separator, so install_ has to end in one.
        ASSERT_TRUE(expected.Load(install_ + "data/training.dat"));
        expected.SelectBySpeed(1234);
        ASSERT_NE(app.Training().Current(), nullptr);
        EXPECT_EQ(app.Training().Current()->speed_threshold, expected.Current()->speed_threshold);
    }
    // The entry has thirteen numbers in the order of User1Of; the tenth is the speed, here 1234.
    // Shutdown was not called, and the settings must be in the profile all the same.
    EXPECT_EQ(Stored("Settings", "User1"),
              "4:0:0:1:1:1:1:500:1:1234:3:0:" + std::to_string(GameData::MateMemoryFor(1024)));
    CSRS2App again;
    ASSERT_TRUE(again.InitInstance(Options()));
    // Still 1 after two starts: the second took 1234 from the profile.
    EXPECT_EQ(measurements_, 1);
    EXPECT_EQ(again.Game().machine_speed, 1234);
}

TEST_F(AppStartupTest, AComputerThatCannotBeMadeEndsStartUpWithItsMessage) {
    StartupOptions o = Options();
    // An empty pointer stands for a computer that could not be created; start-up must then end
    // before there is a frame.
    o.make_computer = [] { return std::unique_ptr<CompCall>(); };
    CSRS2App app;
    EXPECT_FALSE(app.InitInstance(o));
    EXPECT_EQ(Messages(), std::vector<std::string>{startup_message::ComputerThreadFailed});
    EXPECT_EQ(app.Frame(), nullptr);
    EXPECT_EQ(app.Computer(), nullptr);
}

// Without a scripted measurement the computer measures: the engine starts on
// its thread, the speed comes back as the dialog's answer, and shutdown ends
// the engine.
TEST_F(AppStartupTest, TheComputerMeasuresTheSpeedAndShutdownEndsIt) {
    fake_engine::FakeEngine& engine = fake_engine::FakeEngine::Get();
    engine.speed_value = 777;
    StartupOptions o = Options();
    // Without this function the application has to ask its computer, so 777 comes from the fake
    // engine and measurements_ stays 0.
    o.measure_speed = nullptr;
    CSRS2App app;
    ASSERT_TRUE(app.InitInstance(o));
    EXPECT_NE(app.Computer(), nullptr);
    EXPECT_EQ(engine.init_calls.load(), 1);
    EXPECT_EQ(engine.speed_calls.load(), 1);
    EXPECT_EQ(app.Game().machine_speed, 777);
    EXPECT_EQ(measurements_, 0);
    // Called explicitly, so that the null computer and the engine's exit count can be checked
    // while the application object still exists.
    app.Shutdown();
    EXPECT_EQ(app.Computer(), nullptr);
    EXPECT_EQ(engine.exit_calls.load(), 1);
    EXPECT_EQ(Stored("Settings", "User1"),
              "4:0:0:1:1:1:1:500:1:777:3:0:" + std::to_string(GameData::MateMemoryFor(1024)));
}

// A measurement that fails on the computer (no speed, or the engine throws)
// still ends the speed dialog: start-up goes on with the speed 0, stores 0
// and measures again at the next start.
TEST_F(AppStartupTest, AFailedMeasurementLeavesTheSpeedToBeMeasuredAgain) {
    fake_engine::FakeEngine& engine = fake_engine::FakeEngine::Get();
    for (const bool throws : {false, true}) {
        // Both passes use the same profile. The second finds the 0 stored by the first, so its one
        // speed call already shows that a stored 0 is measured again.
        engine.Reset();
        // A negative speed counts as no speed: the game and the profile are expected to hold 0,
        // not -5.
        engine.speed_value = -5;
        engine.speed_throws = throws;
        StartupOptions o = Options();
        o.measure_speed = nullptr;
        {
            CSRS2App app;
            ASSERT_TRUE(app.InitInstance(o)) << throws;
            EXPECT_EQ(engine.speed_calls.load(), 1) << throws;
            EXPECT_EQ(app.Game().machine_speed, 0) << throws;
        }
        EXPECT_EQ(Stored("Settings", "User1"),
                  "4:0:0:1:1:1:1:500:1:0:3:0:" + std::to_string(GameData::MateMemoryFor(1024)))
            << throws;
    }
    engine.Reset();
    // Now the engine works, and the 0 left by the second pass must lead to a measurement that
    // gives 888.
    engine.speed_value = 888;
    StartupOptions o = Options();
    o.measure_speed = nullptr;
    CSRS2App again;
    ASSERT_TRUE(again.InitInstance(o));
    EXPECT_EQ(engine.speed_calls.load(), 1);
    EXPECT_EQ(again.Game().machine_speed, 888);
}

// Lists the live values in the order of the stored entry, so index i here is number i + 1 there
// and a test can compare whole lists. A change to the entry's layout has to be made here too. The
// start menu flag is passed in because it belongs to the application, not to the game data.
std::vector<int> User1Of(const CSRS2App& app, int show_start_menu) {
    const GameData& g = app.Game();
    return {g.max_level,      g.piece_set,          g.board_design, g.hint_level,    g.show_movable,
            g.announce_check, g.think_ahead,        g.replay_speed, show_start_menu, g.machine_speed,
            g.book_size,      g.preferred_strategy, g.mate_memory};
}

TEST_F(AppStartupTest, AUser1ListWithTwelveNumbersChangesNothing) {
    // Each of the twelve numbers differs from its default, so a list that was taken even in part
    // would show up in the comparison.
    Store("Settings", "User1", "5:1:1:2:0:0:0:300:0:700:1:2");
    CSRS2App app;
    ASSERT_TRUE(app.InitInstance(Options()));
    const std::vector<int> defaults = {4, 0, 0, 1, 1, 1, 1, 500, 1, 1234, 3, 0, GameData::MateMemoryFor(1024)};
    EXPECT_EQ(User1Of(app, app.show_start_menu), defaults);  // the speed is the measured one
}

// Each index is taken only within its range; the other values of the list
// are taken.
TEST_F(AppStartupTest, OutOfRangeValuesAreRefusedOneByOne) {
    const int mate_default = GameData::MateMemoryFor(1024);
    // The first twelve values differ from the defaults below, so falling back to a default cannot
    // be mistaken for taking the stored value.
    const std::vector<int> valid = {6, 1, 1, 2, 0, 0, 0, 300, 0, 700, 1, 2, 100};
    int designs = 0, piece_sets = 0;
    {
        // The upper bounds for designs and piece sets come from the installed data. Each needs at
        // least two, because the valid list uses index 1 for both.
        DesignSet d;
        ASSERT_TRUE(d.Load(install_ + "data/configV5.dat"));
        designs = d.DesignCount();
        piece_sets = d.PieceSetCount();
        ASSERT_GT(designs, 1);
        ASSERT_GT(piece_sets, 1);
    }
    // The speed, index 9, has no case below, so its 0 is not compared with anything.
    const std::vector<int> defaults = {4, 0, 0, 1, 1, 1, 1, 500, 1, 0, 3, 0, mate_default};
    struct Case {
        int index, value;
    };
    // The values lie just outside their ranges. The first number may be 4 to 6, so 3 and 7 are
    // refused; the last may be 8 to mate_default, so 7 and mate_default + 1 are refused.
    const Case cases[] = {
        {0, 3}, {0, 7},   {1, -1}, {1, piece_sets}, {2, -1}, {2, designs}, {3, -1},
        {3, 3}, {10, -1}, {10, 4}, {11, -1},        {11, 3}, {12, 7},      {12, mate_default + 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("value " + std::to_string(c.index + 1) + " = " + std::to_string(c.value));
        std::vector<int> stored = valid;
        stored[static_cast<size_t>(c.index)] = c.value;
        Store("Settings", "User1", platform::JoinInts(stored, ":"));
        CSRS2App app;
        ASSERT_TRUE(app.InitInstance(Options()));
        std::vector<int> expected = valid;
        // Only the changed number falls back: with {10, 4} the book size becomes 3 again while the
        // other twelve stay as stored.
        expected[static_cast<size_t>(c.index)] = defaults[static_cast<size_t>(c.index)];
        EXPECT_EQ(User1Of(app, app.show_start_menu), expected);
    }
    // Every value at the edge of its range is taken.
    const std::vector<int> edges = {4, piece_sets - 1, designs - 1, 0, 1, 1, 1, 50, 1, 10, 0, 0, 8};
    Store("Settings", "User1", platform::JoinInts(edges, ":"));
    CSRS2App app;
    ASSERT_TRUE(app.InitInstance(Options()));
    EXPECT_EQ(User1Of(app, app.show_start_menu), edges);
}

TEST_F(AppStartupTest, TheTrainingCenterExampleReadsBackAsGiven) {
    Store("Battle", "TrainingCenter", "3 21 -1 0 5 42");
    {
        CSRS2App app;
        ASSERT_TRUE(app.InitInstance(Options()));
        const GameData& g = app.Game();
        // The six numbers are three pairs of rank and history, one for each dojo, so 3 and 21
        // belong to the first.
        EXPECT_EQ(g.dojo_rank[0], 3);
        EXPECT_EQ(g.dojo_history[0], 21);
        EXPECT_EQ(g.dojo_rank[1], -1);
        EXPECT_EQ(g.dojo_history[1], 0);
        EXPECT_EQ(g.dojo_rank[2], 5);
        EXPECT_EQ(g.dojo_history[2], 42);
    }
    // Written back with one space inside a pair and two between pairs, although the entry read
    // above had single spaces throughout.
    EXPECT_EQ(Stored("Battle", "TrainingCenter"), "3 21  -1 0  5 42");
}

TEST_F(AppStartupTest, DojoRanksOutsideMinusOneToThirteenAreRefused) {
    struct Case {
        const char* stored;
        int rank[3], history[3];
    };
    // A refused rank takes its history with it: in the second row 14 and -2 become -1, and their 1
    // and 3 become 0, while the pair 0 2 is kept. A wrong count or a word in place of a number
    // refuses the whole list.
    const Case cases[] = {
        {"13 1 -1 0 0 2", {13, -1, 0}, {1, 0, 2}},
        {"14 1 -2 3 0 2", {-1, -1, 0}, {0, 0, 2}},
        {"3 21 -1 0 5", {-1, -1, -1}, {0, 0, 0}},  // five numbers: none taken
        {"x 21 -1 0 5 42", {-1, -1, -1}, {0, 0, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.stored);
        Store("Battle", "TrainingCenter", c.stored);
        CSRS2App app;
        ASSERT_TRUE(app.InitInstance(Options()));
        for (int d = 0; d < 3; ++d) {
            EXPECT_EQ(app.Game().dojo_rank[d], c.rank[d]) << d;
            EXPECT_EQ(app.Game().dojo_history[d], c.history[d]) << d;
        }
    }
}

TEST_F(AppStartupTest, OtherSettingsReadBackAndMalformedListsKeepDefaults) {
    // Each switch is the opposite of its default, 1 1 0 1 1 1 1, so a switch that was not read
    // would show.
    Store("Settings", "Sound", "0:0:1:0:0:0:0");
    Store("Settings", "User2", "2");
    Store("Settings", "UserName", "翠嶺太郎");
    {
        CSRS2App app;
        ASSERT_TRUE(app.InitInstance(Options()));
        const int sound[7] = {0, 0, 1, 0, 0, 0, 0};
        EXPECT_TRUE(std::equal(sound, sound + 7, app.Game().sound));
        EXPECT_EQ(app.last_record_format, 2);
        EXPECT_EQ(app.Game().user_name, "翠嶺太郎");
    }
    EXPECT_EQ(Stored("Settings", "Sound"), "0:0:1:0:0:0:0");
    EXPECT_EQ(Stored("Settings", "User2"), "2");
    EXPECT_EQ(Stored("Settings", "UserName"), "翠嶺太郎");

    Store("Settings", "Sound", "0:0:1:0:0:0");  // six
    Store("Settings", "User2", "3");            // the first version's format is never kept
    // A long name is cut rather than refused: 70 letters come back as 63. The short sound list and
    // the format 3 go back to their defaults instead.
    Store("Settings", "UserName", std::string(70, 'a'));
    CSRS2App app;
    ASSERT_TRUE(app.InitInstance(Options()));
    const int sound[7] = {1, 1, 0, 1, 1, 1, 1};
    EXPECT_TRUE(std::equal(sound, sound + 7, app.Game().sound));
    EXPECT_EQ(app.last_record_format, 0);
    EXPECT_EQ(app.Game().user_name, std::string(63, 'a'));
}

TEST_F(AppStartupTest, ShutdownSavesTheSettingsAndLetsEverythingGo) {
    CSRS2App app;
    ASSERT_TRUE(app.InitInstance(Options()));
    // Changed only in memory, so the 2 in the fourth place of User1 below must have been written
    // after this.
    app.Game().hint_level = 2;
    // The window is closed before Shutdown, and its position must still reach the profile, as the
    // WindowPos check shows.
    app.Frame()->close();
    app.Shutdown();
    EXPECT_EQ(app.Frame(), nullptr);
    EXPECT_EQ(app.Designs().DesignCount(), 0);
    EXPECT_EQ(app.Designs().PieceSetCount(), 0);
    EXPECT_EQ(app.VoicePlayer(), nullptr);
    EXPECT_EQ(Stored("Settings", "User1").substr(0, 8), "4:0:0:2:");
    EXPECT_NE(Stored("Settings", "WindowPos"), "");
    // The lock went with it: another start runs.
    CSRS2App next;
    // The first application object still exists here, so Shutdown itself, not the destructor, has
    // to give up the single-instance lock.
    EXPECT_TRUE(next.InitInstance(Options()));
    EXPECT_EQ(next.Game().hint_level, 2);
}

TEST_F(AppStartupTest, TheHelpCommandsOpenThePageAndTheWebSites) {
    CSRS2App app;
    ASSERT_TRUE(app.InitInstance(Options()));
    for (int id : {command::HelpManual, command::PublisherWeb, command::DeveloperWeb}) {
        EXPECT_TRUE(app.HandlesCommand(id));
        ASSERT_NE(app.Frame()->Action(id), nullptr);
        EXPECT_TRUE(app.Frame()->Action(id)->isEnabled());
        // Triggering ends in the fixture's open_with_desktop, which notes the target in opened_
        // and starts no browser.
        app.Frame()->Action(id)->trigger();
    }
    ASSERT_EQ(opened_.size(), 3u);
    EXPECT_EQ(opened_[0], install_ + "html/sr2QHelp.html");
    // rfind from position 0 can match only at the start, so this tests the prefix; the addresses
    // themselves are left open except that they must differ.
    EXPECT_EQ(opened_[1].rfind("https://", 0), 0u);
    EXPECT_EQ(opened_[2].rfind("https://", 0), 0u);
    EXPECT_NE(opened_[1], opened_[2]);
}

// Gives the path of a record in the source tree, not a copy, so a test must not save over it.
const std::string Fixture(const char* name) { return std::string(SR_SOURCE_DIR) + "/tests/records/fixtures/" + name; }

TEST_F(AppStartupTest, TheCommandLineOpensARecordAndABadOneEndsStartUp) {
    {
        StartupOptions o = Options();
        // The leading -style is a switch and no file name: it has to be passed over and the
        // argument after it opened.
        o.arguments = {"-style", Fixture("kyo_ochi_game.kif")};
        CSRS2App app;
        ASSERT_TRUE(app.InitInstance(o));
        ASSERT_NE(app.Game().file_name(), nullptr);
        EXPECT_EQ(*app.Game().file_name(), Fixture("kyo_ochi_game.kif"));
        EXPECT_EQ(app.RecentFiles().Files(), std::vector<std::string>{Fixture("kyo_ochi_game.kif")});
        EXPECT_EQ(app.Frame()->windowTitle().toStdString(), std::string("kyo_ochi_game.kif - ") + platform::AppTitle);
    }
    // Read after the block has destroyed the application, so the recent file must have reached the
    // profile by then.
    EXPECT_EQ(Stored("Recent File List", "File1"), Fixture("kyo_ochi_game.kif"));
    const std::string bad = (fs::path(install_) / "bad.kif").string();
    std::ofstream(bad) << "this is no record\n手合割：右香落ち\n";
    StartupOptions o = Options();
    o.arguments = {bad};
    CSRS2App app;
    EXPECT_FALSE(app.InitInstance(o));
    // The box must hold this text alone, without the line or reason a record reader gives.
    EXPECT_EQ(Messages(), std::vector<std::string>{startup_message::RecordFormatRefused});
}

TEST_F(AppStartupTest, AFileDroppedOnTheWindowOpensAsARecord) {
    CSRS2App app;
    ASSERT_TRUE(app.InitInstance(Options()));
    QMimeData data;
    // A local file URL is the form in which a desktop hands over a dropped file.
    data.setUrls({QUrl::fromLocalFile(QString::fromStdString(Fixture("kyo_ochi_game.csa")))});
    EXPECT_TRUE(app.Frame()->DropFiles(data));
    EXPECT_TRUE(Messages().empty());
    ASSERT_NE(app.Game().file_name(), nullptr);
    EXPECT_EQ(*app.Game().file_name(), Fixture("kyo_ochi_game.csa"));
    // Opening a file also sets the remembered format, here to csa by its extension.
    EXPECT_EQ(app.last_record_format, FormatCsa);
    EXPECT_GT(app.Game().record().count(), 1);
    EXPECT_TRUE(Messages().empty());
    // A drop without URLs must be turned down with false.
    EXPECT_FALSE(app.Frame()->DropFiles(QMimeData()));
}

}  // namespace

// The frame's centre shows the game's position in the design's pictures: a
// pawn moved on the game's board moves in the picture, and nothing else
// changes.
TEST_F(AppStartupTest, TheFrameShowsTheGamesPositionInTheDesignsPictures) {
    CSRS2App app;
    ASSERT_TRUE(app.InitInstance(Options()));
    auto* board = dynamic_cast<CSRS2View*>(app.Frame()->centralWidget());
    ASSERT_NE(board, nullptr);
    EXPECT_EQ(board, app.View());
    EXPECT_EQ(board->GetDocument(), app.Document());
    // A fixed size, so that the pictures taken before and after the move can be compared pixel by
    // pixel.
    board->resize(640, 400);
    const QImage start = board->grab().toImage();
    EXPECT_EQ(board->LastDrawMessage(), "");
    ASSERT_FALSE(start.isNull());

    Banmen& pos = app.Game().position();
    ASSERT_EQ(pos.square(7, 7), 1);  // sente's pawn on 7g
    // The squares are written directly, without a move being played, so the view has to be told
    // through UpdateAllViews before the next picture.
    pos.square(7, 7) = 0;
    pos.square(7, 6) = 1;
    app.Document()->UpdateAllViews(CSRS2Doc::HintBoard);
    const QImage moved = board->grab().toImage();
    ASSERT_EQ(moved.size(), start.size());
    // top starts at the height and bottom at 0, so the first changed pixel sets both.
    int changed = 0, top = moved.height(), bottom = 0;
    for (int y = 0; y < moved.height(); ++y)
        for (int x = 0; x < moved.width(); ++x)
            if (moved.pixel(x, y) != start.pixel(x, y)) {
                ++changed;
                top = std::min(top, y);
                bottom = std::max(bottom, y);
            }
    // More than 50 pixels rules out a stray difference. The board has nine ranks, so two of them
    // take at most 2/9 of the height, 88 of 400 rows, which stays below the quarter allowed next.
    EXPECT_GT(changed, 50) << "the pawn did not move in the picture";
    // Only two squares changed: the changed rows span at most two squares.
    EXPECT_LT(bottom - top, moved.height() / 4);

    // Without the pictures the view stays empty and says why.
    pos.square(7, 6) = 0;
    fs::remove_all(fs::path(install_) / "bitmaps");  // the link only
    ASSERT_TRUE(fs::exists(fs::path(SR_BIN_DIR) / "bitmaps"));
    // A new view is made once the link is gone, because board has already drawn with the pictures.
    CSRS2View bare(app, *app.Document(), nullptr);
    bare.resize(640, 400);
    const QImage empty = bare.grab().toImage();
    EXPECT_NE(bare.LastDrawMessage(), "");
    ASSERT_FALSE(empty.isNull());
    // Counts pixels unlike the top left one, not colours. The outer loop stops after the first row
    // with a difference, so only zero or not zero has a meaning.
    int colours_seen = 0;
    for (int y = 0; y < empty.height() && colours_seen == 0; ++y)
        for (int x = 0; x < empty.width(); ++x)
            if (empty.pixel(x, y) != empty.pixel(0, 0)) ++colours_seen;
    EXPECT_EQ(colours_seen, 0) << "something was drawn without the pictures";
}
