// Wave-output devices: the recording device the tests use, the null device
// and the system one.
#include <gtest/gtest.h>

#include <vector>

#include "platform/qt_app.h"
#include "platform/wave.h"
#include "platform/window.h"

namespace {

// Counts the completion messages a device posts to its window and ignores the rest.
class Notified : public platform::Window {
public:
    int done = 0;

protected:
    intptr_t OnMessage(uint32_t m, uintptr_t, intptr_t) override {
        if (m == platform::MM_WOM_DONE) ++done;
        return 0;
    }
};

TEST(Wave, RecordingDevicePostsDoneAndKeepsTheBuffers) {
    platform::EnsureApplication();
    Notified win;
    platform::RecordingWaveOut dev(false);
    // 16-bit mono: 2 bytes per sample frame, and 8000 × 2 = 16000 bytes per second.
    platform::WaveFormat fmt{1, 1, 8000, 16000, 2, 16, 0};
    ASSERT_EQ(dev.Open(fmt, win.Handle()), platform::WaveOk);
    EXPECT_EQ(dev.Open(fmt, win.Handle()), platform::WaveError);  // one open at a time
    const uint8_t data[] = {1, 2, 3, 4};
    platform::WaveHeader h;
    h.data = data;
    h.length = 4;
    EXPECT_EQ(dev.Write(h), platform::WaveBadDevice);  // not prepared
    ASSERT_EQ(dev.Prepare(h), platform::WaveOk);
    ASSERT_EQ(dev.Write(h), platform::WaveOk);
    // Pumping here shows that writing alone does not complete the buffer; a device made with false
    // waits for Finish.
    platform::PumpEvents();
    EXPECT_EQ(win.done, 0);
    // The first call completes the one queued buffer, and the second finds none left. The notice
    // is posted, so the message loop must run before the window counts it.
    EXPECT_TRUE(dev.Finish());
    EXPECT_FALSE(dev.Finish());
    ASSERT_TRUE(platform::PumpUntil([&] { return win.done == 1; }, 2000));
    EXPECT_EQ(dev.played.at(0), std::vector<uint8_t>(data, data + 4));
    EXPECT_EQ(dev.Close(), platform::WaveOk);
    EXPECT_EQ(dev.last_format.nSamplesPerSec, 8000u);
}

TEST(Wave, NullDeviceRefusesToOpen) {
    platform::NullWaveOut none;
    platform::WaveFormat fmt{1, 1, 8000, 16000, 2, 16, 0};
    EXPECT_EQ(none.Open(fmt, platform::NoWindow), platform::WaveNoDriver);
}

TEST(Wave, SystemDeviceIsUsableOrNull) {
    platform::EnsureApplication();
    auto dev = platform::CreateSystemWaveOut();
    // A device object is expected whether or not the machine has sound, so the test checks just a
    // format that must be refused in both cases.
    ASSERT_NE(dev, nullptr);
    platform::WaveFormat bad{3, 1, 8000, 32000, 4, 32, 0};  // not PCM
    EXPECT_NE(dev->Open(bad, platform::NoWindow), platform::WaveOk);
}

}  // namespace
