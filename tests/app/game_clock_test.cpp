// One second of the game clock at a time: main time, byoyomi, periods, the
// time-up, the computer's last second, and the voices asked for at each
// second (played on a recording wave device and read back).
#include "app/view/game_clock.h"

#include <gtest/gtest.h>

#include <map>

#include "app/sound/voice_player.h"
#include "platform/qt_app.h"
#include "platform/wave.h"
#include "tests/app/voice_folder.h"

namespace {

using Voices = std::vector<int>;

ClockState Clock(int main_time, int byoyomi, int periods, int mode, int counter, int periods_left, int used = 0) {
    ClockState c;
    c.main_time = main_time;
    c.byoyomi = byoyomi;
    c.periods = periods;
    c.mode = mode;
    c.counter = counter;
    c.periods_left = periods_left;
    c.used = used;
    return c;
}

bool SameClock(const ClockState& a, const ClockState& b) {
    return a.main_time == b.main_time && a.byoyomi == b.byoyomi && a.periods == b.periods && a.used == b.used &&
           a.mode == b.mode && a.counter == b.counter && a.periods_left == b.periods_left;
}

std::string Text(const ClockState& c) {
    return "mode " + std::to_string(c.mode) + " counter " + std::to_string(c.counter) + " used " +
           std::to_string(c.used) + " periods left " + std::to_string(c.periods_left);
}

class GameClockTest : public testing::Test {
protected:
    static void SetUpTestSuite() { platform::EnsureApplication(); }
};

// Each case runs the clock second by second until the time-up (or for the
// seconds given) and checks the second of the time-up, the clock at the end
// and every voice buffer with the second that asked for it.
TEST_F(GameClockTest, CountsMainTimeByoyomiAndPeriodsWithTheirVoices) {
    const struct {
        const char* name;
        ClockState start;
        int side;
        bool computer;
        int seconds;  // run at most this many
        int time_up;  // the second that timed out (0: none)
        ClockState end;
        std::map<int, Voices> voices;  // second -> voices played
    } cases[] = {
        // Main time 600 with byoyomi 30, three seconds of main time left: the
        // end of main time is announced, the byoyomi counts to 30 and loses.
        {"main then byoyomi 30",
         Clock(600, 30, 0, 2, 3, 0),
         0,
         false,
         100,
         33,
         Clock(600, 30, 0, 3, 30, 0, 33),
         {{3, {45, 48}},
          {13, {14}},
          {23, {17}},
          {24, {2}},
          {25, {3}},
          {26, {4}},
          {27, {5}},
          {28, {6}},
          {29, {7}},
          {30, {8}},
          {31, {9}},
          {32, {10}}}},
        // No main time or byoyomi, two periods: the first second opens the
        // first period, 60 later the second, 60 later the time-up.
        {"two periods, gote",
         Clock(0, 0, 2, 3, 0, 2),
         1,
         false,
         200,
         121,
         Clock(0, 0, 2, 4, 60, 0, 121),
         {{1, {62, 25, 36}},
          {51, {22}},
          {56, {23}},
          {59, {24}},
          {61, {62, 34}},
          {91, {20}},
          {101, {21}},
          {111, {22}},
          {112, {2}},
          {113, {3}},
          {114, {4}},
          {115, {5}},
          {116, {6}},
          {117, {7}},
          {118, {8}},
          {119, {9}},
          {120, {10}}}},
        // Sudden death: the last minute is announced and the last ten counted.
        {"sudden death 300, last 61 s",
         Clock(300, 0, 0, 2, 61, 0, 239),
         0,
         false,
         100,
         61,
         Clock(300, 0, 0, 2, 0, 0, 300),
         {{1, {36}},
          {11, {22}},
          {21, {21}},
          {31, {20}},
          {41, {17}},
          {51, {14}},
          {52, {10}},
          {53, {9}},
          {54, {8}},
          {55, {7}},
          {56, {6}},
          {57, {5}},
          {58, {4}},
          {59, {3}},
          {60, {2}}}},
        // Main time into a byoyomi of 10 with one period of 60.
        {"byoyomi 10 then a period",
         Clock(60, 10, 1, 2, 1, 1, 59),
         0,
         false,
         100,
         71,
         Clock(60, 10, 1, 4, 60, 0, 130),
         {{1, {45, 46, 50, 51}},
          {6, {12}},
          {9, {13}},
          {11, {61, 34}},
          {41, {20}},
          {51, {21}},
          {61, {22}},
          {62, {2}},
          {63, {3}},
          {64, {4}},
          {65, {5}},
          {66, {6}},
          {67, {7}},
          {68, {8}},
          {69, {9}},
          {70, {10}}}},
        // No clock: the counter counts the time used, never a time-up.
        {"no clock", Clock(-1, 0, 0, 0, 7, 0, 7), 0, false, 5, 0, Clock(-1, 0, 0, 0, 12, 0, 12), {}},
        // The computer is not timed out in its last second of byoyomi, of
        // its last period or of sudden death; the clock stands still there.
        {"computer, byoyomi 10", Clock(0, 10, 0, 3, 0, 0), 1, true, 30, 0, Clock(0, 10, 0, 3, 9, 0, 9), {}},
        {"computer, last period", Clock(0, 30, 1, 4, 57, 0, 87), 0, true, 30, 0, Clock(0, 30, 1, 4, 59, 0, 89), {}},
        {"computer, sudden death", Clock(300, 0, 0, 2, 3, 0, 297), 0, true, 30, 0, Clock(300, 0, 0, 2, 1, 0, 299), {}},
        // The main time ran out during this very move: the byoyomi still
        // counts to its last second.
        {"computer, main time into byoyomi",
         Clock(60, 10, 0, 2, 5, 0),
         0,
         true,
         40,
         0,
         Clock(60, 10, 0, 3, 9, 0, 14),
         {}},
        // With a period left the computer's byoyomi runs into the period.
        {"computer, byoyomi into its period",
         Clock(0, 10, 1, 3, 8, 1, 8),
         0,
         true,
         70,
         0,
         Clock(0, 10, 1, 4, 59, 0, 69),
         {}},
        // The human's last second is counted.
        {"human, byoyomi 10",
         Clock(0, 10, 0, 3, 0, 0),
         0,
         false,
         30,
         10,
         Clock(0, 10, 0, 3, 10, 0, 10),
         {{5, {6}}, {6, {7}}, {7, {8}}, {8, {9}}, {9, {10}}}},
        {"human, sudden death",
         Clock(300, 0, 0, 2, 3, 0, 297),
         0,
         false,
         30,
         3,
         Clock(300, 0, 0, 2, 0, 0, 300),
         {{1, {3}}, {2, {2}}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        platform::RecordingWaveOut dev;
        CVoicePlayer player(test_wave::SharedVoiceFolder(), dev);
        ASSERT_EQ(player.Status(), CVoicePlayer::Ready);
        ClockState clock = c.start;
        int time_up = 0;
        std::map<int, Voices> heard;
        for (int second = 1; second <= c.seconds && time_up == 0; ++second) {
            const size_t before = dev.played.size();
            const ClockSecond r = CountClockSecond(clock, c.computer, c.computer ? nullptr : &player, c.side);
            if (r == ClockSecond::TimeUp) time_up = second;
            ASSERT_TRUE(platform::PumpUntil([&] { return !player.Busy(); }, 2000));
            for (size_t i = before; i < dev.played.size(); ++i) {
                const Voices v = test_wave::Decode(dev.played[i]);
                heard[second].insert(heard[second].end(), v.begin(), v.end());
            }
        }
        EXPECT_EQ(time_up, c.time_up);
        EXPECT_TRUE(SameClock(clock, c.end)) << Text(clock) << ", expected " << Text(c.end);
        EXPECT_EQ(heard, c.voices);
    }
}

// A second not counted leaves every field as it was; the one before it is
// counted normally.
TEST(GameClock, TheComputersLastSecondChangesNothing) {
    const struct {
        ClockState before;
        bool counted;
    } cases[] = {
        {Clock(0, 30, 0, 3, 28, 0, 28), true},   {Clock(0, 30, 0, 3, 29, 0, 29), false},
        {Clock(0, 30, 2, 3, 29, 2, 29), true},   {Clock(0, 30, 2, 4, 58, 0, 118), true},
        {Clock(0, 30, 2, 4, 59, 0, 119), false}, {Clock(0, 30, 2, 4, 59, 1, 119), true},
        {Clock(600, 0, 0, 2, 2, 0, 598), true},  {Clock(600, 0, 0, 2, 1, 0, 599), false},
        {Clock(600, 30, 0, 2, 1, 0, 599), true}, {Clock(600, 0, 1, 2, 1, 1, 599), true},
        {Clock(-1, 0, 0, 0, 0, 0, 0), true},
    };
    for (const auto& c : cases) {
        ClockState clock = c.before;
        const ClockSecond r = CountClockSecond(clock, true, nullptr, 0);
        EXPECT_EQ(r != ClockSecond::Unchanged, c.counted) << Text(c.before);
        EXPECT_NE(r, ClockSecond::TimeUp) << Text(c.before);
        EXPECT_EQ(SameClock(clock, c.before), !c.counted) << Text(c.before);
    }
}

}  // namespace
