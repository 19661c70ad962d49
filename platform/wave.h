// Wave output: PCM buffers played one at a time on the system's sound device,
// with a done notification posted to a window when a buffer has played.
// WaveOut is the seam: QtWaveOut plays through QAudioSink, NullWaveOut stands
// for a machine without a sound card, RecordingWaveOut records what it is
// given for tests.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/window.h"

namespace platform {

#pragma pack(push, 1)
// The 18-byte wave format of a "fmt " chunk (WAVEFORMATEX).
struct WaveFormat {
    uint16_t wFormatTag;  // 1 = PCM
    uint16_t nChannels;
    uint32_t nSamplesPerSec;
    uint32_t nAvgBytesPerSec;
    uint16_t nBlockAlign;
    uint16_t wBitsPerSample;
    uint16_t cbSize;
};
#pragma pack(pop)
static_assert(sizeof(WaveFormat) == 18);

inline constexpr uint16_t WaveFormatPcm = 1;

// Results of the wave calls.
enum WaveResult : int {
    WaveOk = 0,
    WaveError = 1,
    WaveBadDevice = 2,
    WaveNoDriver = 6,
    WaveBadFormat = 32,
};

// The buffer of one write.
struct WaveHeader {
    const uint8_t* data = nullptr;
    uint32_t length = 0;
    bool prepared = false;
};

// Message posted to the notify window when a written buffer has played.
inline constexpr uint32_t MM_WOM_DONE = 0x3BD;

class WaveOut {
public:
    virtual ~WaveOut() = default;
    // Opens the device for one format; the window behind notify receives
    // MM_WOM_DONE (a closed window receives nothing).
    virtual int Open(const WaveFormat& format, WindowHandle notify) = 0;
    virtual int Prepare(WaveHeader& header) = 0;
    virtual int Write(WaveHeader& header) = 0;
    virtual int Unprepare(WaveHeader& header) = 0;
    virtual int Close() = 0;
};

// No sound card: every open fails with WaveNoDriver.
class NullWaveOut : public WaveOut {
public:
    int Open(const WaveFormat&, WindowHandle) override { return WaveNoDriver; }
    int Prepare(WaveHeader&) override { return WaveBadDevice; }
    int Write(WaveHeader&) override { return WaveBadDevice; }
    int Unprepare(WaveHeader&) override { return WaveBadDevice; }
    int Close() override { return WaveBadDevice; }
};

// Records every call and every buffer written.  In automatic mode a write is
// "played" at once (MM_WOM_DONE is posted); otherwise Finish() plays it.
class RecordingWaveOut : public WaveOut {
public:
    explicit RecordingWaveOut(bool automatic = true) : automatic_(automatic) {}
    int Open(const WaveFormat& format, WindowHandle notify) override;
    int Prepare(WaveHeader& header) override;
    int Write(WaveHeader& header) override;
    int Unprepare(WaveHeader& header) override;
    int Close() override;

    // Posts the done message of the buffer written last; false when none.
    bool Finish();

    std::vector<std::vector<uint8_t>> played;  // buffers written, in order
    std::vector<std::string> calls;            // "open", "prepare", "write", ...
    WaveFormat last_format{};
    bool is_open = false;
    int open_result = WaveOk;  // scripted results
    int prepare_result = WaveOk;
    int write_result = WaveOk;

private:
    bool automatic_;
    WindowHandle notify_ = NoWindow;
    bool pending_ = false;
};

// The system's device: QAudioSink on the default output, or a NullWaveOut
// when there is no output device.
std::unique_ptr<WaveOut> CreateSystemWaveOut();

}  // namespace platform
