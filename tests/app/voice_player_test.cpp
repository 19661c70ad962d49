#include "app/sound/voice_player.h"

#include <gtest/gtest.h>

#include "app/srs2_app.h"
#include "platform/qt_app.h"
#include "platform/window.h"
#include "tests/app/wave_builder.h"

namespace {

using Voices = std::vector<int>;

class VoicePlayerTest : public testing::Test {
protected:
    static void SetUpTestSuite() {
        platform::EnsureApplication();
        folder_ = new std::string(test_wave::MakeVoiceFolder("voices"));
    }
    static void TearDownTestSuite() {
        std::filesystem::remove_all(*folder_);
        delete folder_;
        folder_ = nullptr;
    }

    // Runs posted messages until the player is idle.
    static void Drain(CVoicePlayer& p) {
        ASSERT_TRUE(platform::PumpUntil([&] { return !p.Busy(); }, 2000));
        platform::PumpEvents();
    }

    std::vector<Voices> Played(const platform::RecordingWaveOut& dev) {
        std::vector<Voices> out;
        for (const auto& b : dev.played) out.push_back(test_wave::Decode(b));
        return out;
    }

    static std::string* folder_;
};
std::string* VoicePlayerTest::folder_ = nullptr;

TEST_F(VoicePlayerTest, LoadsAllVoicesAndTestsTheDevice) {
    platform::RecordingWaveOut dev;
    CVoicePlayer p(*folder_, dev);
    EXPECT_EQ(p.Status(), CVoicePlayer::Ready);
    EXPECT_EQ(p.LoadError(), "");
    EXPECT_EQ(p.VoiceSize(0), 2);
    EXPECT_EQ(p.VoiceSize(196), 2 + 2 * (196 % 3));
    EXPECT_EQ(p.Format().nSamplesPerSec, 8000u);
    EXPECT_EQ(p.TestDevice(), platform::WaveOk);
    EXPECT_EQ(p.Status(), CVoicePlayer::Ready);
    EXPECT_EQ(dev.calls, (std::vector<std::string>{"open", "close"}));
}

TEST_F(VoicePlayerTest, WithoutASoundDeviceTheStatusSaysSoAndNothingBreaks) {
    platform::NullWaveOut none;
    CVoicePlayer p(*folder_, none);
    EXPECT_EQ(p.TestDevice(), platform::WaveNoDriver);
    EXPECT_EQ(p.Status(), CVoicePlayer::NoWaveDevice);
    // Requests still go through: the open fails, the queue is dropped.
    p.SayMove("▲７六歩", 0);
    p.SayTime(30, 0);
    Drain(p);
    EXPECT_EQ(p.PendingCount(), 0);

    // The application keeps no player then.
    CSRS2App app(*folder_);
    EXPECT_EQ(app.SetupVoicePlayer(none), CVoicePlayer::NoWaveDevice);
    EXPECT_EQ(app.VoicePlayer(), nullptr);
    platform::RecordingWaveOut dev;
    EXPECT_EQ(app.SetupVoicePlayer(dev), CVoicePlayer::Ready);
    EXPECT_NE(app.VoicePlayer(), nullptr);
}

// The reason names the first voice file that failed, and what is wrong with
// it; the application keeps it after dropping the player.
TEST_F(VoicePlayerTest, MissingOrMalformedVoicesLeaveTheDataIncompleteAndSayWhich) {
    const std::string broken = test_wave::MakeVoiceFolder("voices_broken");
    std::filesystem::remove(broken + "wave/00150.wav");
    platform::RecordingWaveOut dev;
    {
        CVoicePlayer p(broken, dev);
        EXPECT_EQ(p.Status(), CVoicePlayer::VoiceDataIncomplete);
        EXPECT_EQ(p.VoiceSize(3), 0);  // sizes read before the gap are reset
        EXPECT_EQ(p.LoadError(), "00150.wav: cannot open " + broken + "wave/00150.wav");
    }
    test_wave::WriteFile(broken + "wave/00150.wav", test_wave::Wave(test_wave::VoiceData(150), 16, true, 9999));
    {
        CVoicePlayer p(broken, dev);
        EXPECT_EQ(p.Status(), CVoicePlayer::VoiceDataIncomplete);
        EXPECT_EQ(p.LoadError(), "00150.wav: byte 49: chunk \"data\" of 9999 bytes runs past the end of the file");
    }
    test_wave::WriteFile(broken + "wave/00004.wav", "RIFF");
    test_wave::WriteFile(broken + "wave/00150.wav", test_wave::Wave(test_wave::VoiceData(150)));
    {
        CVoicePlayer p(broken, dev);
        EXPECT_EQ(p.Status(), CVoicePlayer::VoiceDataIncomplete);
        EXPECT_EQ(p.LoadError(), "00004.wav: byte 4: the file ends inside the RIFF length");
    }
    CSRS2App app(broken);
    EXPECT_EQ(app.SetupVoicePlayer(dev), CVoicePlayer::VoiceDataIncomplete);
    EXPECT_EQ(app.VoicePlayer(), nullptr);
    EXPECT_EQ(app.VoiceLoadError(), "00004.wav: byte 4: the file ends inside the RIFF length");
    test_wave::WriteFile(broken + "wave/00004.wav", test_wave::Wave(test_wave::VoiceData(4)));
    EXPECT_EQ(app.SetupVoicePlayer(dev), CVoicePlayer::Ready);
    EXPECT_EQ(app.VoiceLoadError(), "");
    std::filesystem::remove_all(broken);
}

TEST_F(VoicePlayerTest, MovesAreReadSquareBySquare) {
    const struct {
        const char* text;
        int teaiwari;
        Voices voices;
    } cases[] = {
        {"▲同　歩", 0, {61, 84, 76}},
        {"△５五角成", 256, {63, 135, 69, 86}},
        {"△５五角成", 0, {62, 135, 69, 86}},
        {"▲５五角成", 1024, {61, 135, 69, 86}},
        {"▲５五角成", 771, {64, 135, 69, 86}},
        {"▲１一香", 0, {61, 95, 74}},
        {"▲９九と", 0, {61, 175, 83}},
        {"△２二銀不成", 0, {62, 105, 71, 87}},
        {"▲３四成香", 0, {61, 116, 81}},
        {"▲３四成銀右", 0, {61, 116, 79, 89}},
        {"▲同　龍左上", 0, {61, 84, 77, 90, 91}},
        {"▲同　竜引", 0, {61, 84, 77, 92}},
        {"▲５二金寄", 0, {61, 132, 70, 93}},
        {"▲５二金直", 0, {61, 132, 70, 94}},
        {"▲５五馬行", 0, {61, 135, 78, 196}},
        {"△４四飛打", 0, {62, 125, 67, 88}},
        {"▲５八玉", 0, {61, 138, 66}},
        {"▲６八全", 0, {61, 147, 79}},
        {"▲６八圭", 0, {61, 147, 80}},
        {"▲６八杏", 0, {61, 147, 81}},
        {"▲６八桂成", 0, {61, 147, 72, 86}},
        {"７六歩", 0, {}},
        {"▲０六歩", 0, {}},
        {"▲７十歩", 0, {}},
        {"▲７六王", 0, {}},
        {"▲", 0, {}},
        {"", 0, {}},
    };
    for (const auto& c : cases) EXPECT_EQ(CVoicePlayer::MoveVoices(c.text, c.teaiwari), c.voices) << c.text;

    platform::RecordingWaveOut dev;
    CVoicePlayer p(*folder_, dev);
    p.SayMove("▲同　歩", 0);
    Drain(p);
    p.SayMove("△５五角成", 256);
    Drain(p);
    EXPECT_EQ(Played(dev), (std::vector<Voices>{{61, 84, 76}, {63, 135, 69, 86}}));
    // One buffer per item, the device opened and closed for each.
    EXPECT_EQ(dev.calls, (std::vector<std::string>{"open", "prepare", "write", "unprepare", "close", "open", "prepare",
                                                   "write", "unprepare", "close"}));
}

TEST_F(VoicePlayerTest, ByoyomiCountsWithoutPeriods) {
    platform::RecordingWaveOut dev;
    CVoicePlayer p(*folder_, dev);
    auto said = [&](int e, int L, int periods) {
        dev.played.clear();
        p.SayByoyomi(e, L, periods);
        Drain(p);
        return dev.played.empty() ? -1 : test_wave::Decode(dev.played[0]).at(0);
    };
    for (int e = -1; e <= 31; ++e) {
        int expect = -1;
        if (e == 10) expect = 14;
        if (e == 20) expect = 17;
        if (e >= 21 && e <= 29) expect = e - 21 + 2;  // 1..9
        EXPECT_EQ(said(e, 30, 0), expect) << e;
    }
    for (int e = 1; e < 60; ++e) {
        int expect = -1;
        if (e == 30) expect = 20;
        if (e == 40) expect = 21;
        if (e == 50) expect = 22;
        if (e >= 51) expect = e - 51 + 2;
        EXPECT_EQ(said(e, 60, 0), expect) << e;
    }
    EXPECT_EQ(said(5, 9, 0), -1);   // too short a byoyomi
    EXPECT_EQ(said(5, 61, 0), -1);  // too long
    EXPECT_EQ(p.SayByoyomi(5, 61, 0), 61);
}

TEST_F(VoicePlayerTest, ByoyomiMarksWithPeriodsLeft) {
    platform::RecordingWaveOut dev;
    CVoicePlayer p(*folder_, dev);
    const struct {
        int e, L, voice;
    } marks[] = {{5, 10, 12},  {8, 10, 13},  {10, 20, 14}, {15, 20, 15},  {18, 20, 16}, {20, 30, 17},  {25, 30, 18},
                 {28, 30, 19}, {30, 40, 20}, {35, 40, 35}, {38, 40, 191}, {40, 50, 21}, {45, 50, 193}, {48, 50, 194},
                 {50, 60, 22}, {55, 60, 23}, {58, 60, 24}, {7, 10, -1},   {10, 30, -1}, {57, 60, -1}};
    for (const auto& m : marks) {
        dev.played.clear();
        p.SayByoyomi(m.e, m.L, 2);
        Drain(p);
        if (m.voice < 0) {
            EXPECT_TRUE(dev.played.empty()) << m.e << "/" << m.L;
        } else {
            ASSERT_EQ(dev.played.size(), 1u) << m.e << "/" << m.L;
            EXPECT_EQ(test_wave::Decode(dev.played[0]), Voices{m.voice}) << m.e << "/" << m.L;
        }
    }
}

TEST_F(VoicePlayerTest, TimesSecondsRemainingPeriodsAndPhrases) {
    platform::RecordingWaveOut dev;
    CVoicePlayer p(*folder_, dev);
    auto run = [&](auto call) {
        dev.played.clear();
        call();
        Drain(p);
        return dev.played.empty() ? Voices{} : test_wave::Decode(dev.played[0]);
    };
    EXPECT_EQ(run([&] { p.SayTime(30, 0); }), (Voices{45, 48}));
    EXPECT_EQ(run([&] { p.SayTime(60, 3); }), (Voices{45, 49, 50, 53}));
    EXPECT_EQ(run([&] { p.SayTime(40, 10); }), (Voices{45, 192, 50, 60}));
    EXPECT_EQ(run([&] { p.SayTime(50, 1); }), (Voices{45, 195, 50, 51}));
    EXPECT_EQ(run([&] { p.SayTime(25, 0); }), Voices{});
    EXPECT_EQ(run([&] { p.SayTime(30, 11); }), Voices{});
    EXPECT_EQ(run([&] { p.SayTime(30, -1); }), Voices{});
    // The first of three periods begins, two left after it; then the last one.
    EXPECT_EQ(run([&] { p.SayRemaining(2, 3, 0); }), (Voices{61, 25, 37}));
    EXPECT_EQ(run([&] { p.SayRemaining(1, 3, 1); }), (Voices{62, 26, 36}));
    EXPECT_EQ(run([&] { p.SayRemaining(0, 3, 3); }), (Voices{64, 34}));
    EXPECT_EQ(run([&] { p.SayRemaining(9, 10, 2); }), (Voices{63, 25, 44}));
    EXPECT_EQ(run([&] { p.SayRemaining(10, 10, 0); }), Voices{});
    EXPECT_EQ(run([&] { p.SayRemaining(1, 0, 0); }), Voices{});
    EXPECT_EQ(run([&] { p.SayRemaining(1, 3, 4); }), Voices{});
    const int seconds[][2] = {{1, 2}, {9, 10}, {10, 14}, {20, 17}, {30, 20}, {40, 21}, {50, 22}, {60, 36}};
    for (const auto& s : seconds) EXPECT_EQ(run([&] { p.SaySeconds(s[0]); }), Voices{s[1]}) << s[0];
    EXPECT_EQ(p.SaySeconds(11), 11);
    EXPECT_EQ(run([&] { p.SayPhrase(0); }), Voices{176});
    EXPECT_EQ(run([&] { p.SayPhrase(14); }), Voices{190});
    EXPECT_EQ(run([&] { p.SayPhrase(15); }), Voices{});
    EXPECT_EQ(run([&] { p.PlayPieceSound(0); }), Voices{0});
    EXPECT_EQ(run([&] { p.PlayPieceSound(1); }), Voices{1});
    EXPECT_EQ(run([&] { p.SaySequence({3, 150, 3}); }), (Voices{3, 150, 3}));
    EXPECT_EQ(run([&] { p.SaySequence({3, 500, -1, 4}); }), (Voices{3, 4}));
}

TEST_F(VoicePlayerTest, QueuedItemsPlayInOrderAfterTheOnePlaying) {
    platform::RecordingWaveOut dev(false);  // buffers "play" until Finish()
    CVoicePlayer p(*folder_, dev);
    p.SayMove("▲７六歩", 0);
    ASSERT_TRUE(platform::PumpUntil([&] { return dev.played.size() == 1; }, 2000));
    EXPECT_EQ(p.Playing(), 1);
    p.SayMove("△３四歩", 0);
    p.SayMove("▲２六歩", 0);
    // Busy: piece sounds and counts are dropped, not queued.
    EXPECT_NE(p.PlayPieceSound(0), 0);
    EXPECT_NE(p.SaySeconds(5), 0);
    EXPECT_NE(p.SayByoyomi(25, 30, 0), 0);
    EXPECT_EQ(p.PendingCount(), 2);
    platform::PumpEvents();
    EXPECT_EQ(dev.played.size(), 1u);  // still the first
    for (size_t n = 2; n <= 3; ++n) {
        ASSERT_TRUE(dev.Finish());
        ASSERT_TRUE(platform::PumpUntil([&] { return dev.played.size() == n; }, 2000));
    }
    ASSERT_TRUE(dev.Finish());
    Drain(p);
    EXPECT_EQ(Played(dev), (std::vector<Voices>{{61, 154, 76}, {62, 116, 76}, {61, 109, 76}}));
    EXPECT_FALSE(dev.is_open);
}

TEST_F(VoicePlayerTest, ClearDropsWhatWaitsButNotWhatPlays) {
    platform::RecordingWaveOut dev(false);
    CVoicePlayer p(*folder_, dev);
    p.SayPhrase(1);
    ASSERT_TRUE(platform::PumpUntil([&] { return dev.played.size() == 1; }, 2000));
    p.SayPhrase(2);
    p.SayPhrase(3);
    p.Clear();
    EXPECT_EQ(p.PendingCount(), 0);
    EXPECT_EQ(p.Playing(), 1);
    ASSERT_TRUE(dev.Finish());
    Drain(p);
    EXPECT_EQ(Played(dev), (std::vector<Voices>{{177}}));
}

TEST_F(VoicePlayerTest, DeviceFailuresDropOrEndBuffers) {
    platform::RecordingWaveOut dev;
    CVoicePlayer p(*folder_, dev);
    // A write that fails ends the buffer as if it had played; the next goes on.
    dev.write_result = platform::WaveError;
    p.SayPhrase(4);
    p.SayPhrase(5);
    Drain(p);
    EXPECT_TRUE(dev.played.empty());
    EXPECT_FALSE(dev.is_open);
    dev.write_result = platform::WaveOk;
    // An open that fails drops everything pending.
    dev.open_result = platform::WaveNoDriver;
    p.SayPhrase(6);
    p.SayPhrase(7);
    Drain(p);
    EXPECT_EQ(p.PendingCount(), 0);
    dev.open_result = platform::WaveOk;
    p.SayPhrase(8);
    Drain(p);
    EXPECT_EQ(Played(dev), (std::vector<Voices>{{184}}));
}

TEST_F(VoicePlayerTest, AHeaderThatCannotBePreparedEndsItsBufferAndTheNextPlays) {
    platform::RecordingWaveOut dev;
    CVoicePlayer p(*folder_, dev);
    dev.prepare_result = platform::WaveError;
    p.SayPhrase(10);
    ASSERT_TRUE(platform::PumpUntil([&] { return !p.Busy(); }, 2000));
    EXPECT_TRUE(dev.played.empty());
    EXPECT_FALSE(dev.is_open);  // closed again at the done message
    dev.prepare_result = platform::WaveOk;
    p.SayPhrase(11);
    Drain(p);
    EXPECT_EQ(Played(dev), (std::vector<Voices>{{187}}));
    EXPECT_EQ(dev.calls, (std::vector<std::string>{"open", "prepare", "unprepare", "close", "open", "prepare", "write",
                                                   "unprepare", "close"}));
}

TEST_F(VoicePlayerTest, EmptyItemsAreSkipped) {
    platform::RecordingWaveOut dev;
    CVoicePlayer p(*folder_, dev);
    p.SaySequence({600});  // no such voice: an empty buffer
    p.SayPhrase(9);
    Drain(p);
    EXPECT_EQ(Played(dev), (std::vector<Voices>{{185}}));
}

}  // namespace
