#include "app/sound/wave_file.h"

#include <gtest/gtest.h>

#include <cstring>

#include "platform/file.h"
#include "tests/app/wave_builder.h"

namespace {

uint32_t FormatOf(const std::string& bytes, platform::WaveFormat* fmt) {
    platform::MemoryInputFile f(bytes);
    return ReadWaveFormat(f, fmt);
}

uint32_t DataOf(const std::string& bytes, uint8_t* buf, size_t size) {
    platform::MemoryInputFile f(bytes);
    return ReadWaveData(f, buf, size);
}

TEST(WaveFile, ReadsFormatAndSkipsOtherChunks) {
    const std::string data = test_wave::VoiceData(5);
    platform::WaveFormat fmt;
    EXPECT_EQ(FormatOf(test_wave::Wave(data), &fmt), data.size());
    EXPECT_EQ(fmt.wFormatTag, 1);
    EXPECT_EQ(fmt.nSamplesPerSec, 8000u);
    EXPECT_EQ(fmt.wBitsPerSample, 16);
    EXPECT_EQ(fmt.cbSize, 0);
    uint8_t buf[16] = {};
    EXPECT_EQ(DataOf(test_wave::Wave(data), buf, sizeof buf), data.size());
    EXPECT_EQ(std::string(reinterpret_cast<char*>(buf), data.size()), data);
}

TEST(WaveFile, LongFormatChunkKeepsEighteenBytes) {
    const std::string data = "abcd";
    platform::WaveFormat fmt;
    EXPECT_EQ(FormatOf(test_wave::Wave(data, 22, false), &fmt), 4u);
    EXPECT_EQ(fmt.wBitsPerSample, 16);
}

TEST(WaveFile, RefusesMalformedFiles) {
    const std::string data = test_wave::VoiceData(7);
    const std::string good = test_wave::Wave(data);
    struct Case {
        const char* what;
        std::string bytes;
    };
    std::string no_riff = good;
    no_riff[0] = 'X';
    std::string no_wave = good;
    no_wave[8] = 'X';
    std::string no_fmt = good;
    no_fmt[12] = 'X';
    const Case cases[] = {
        {"empty", ""},
        {"no RIFF", no_riff},
        {"no WAVE", no_wave},
        {"no fmt", no_fmt},
        {"fmt too short", test_wave::Wave(data, 8)},
        {"fmt longer than the file", test_wave::Wave(data, 16).substr(0, 30)},
        {"data length lies", test_wave::Wave(data, 16, true, 4000)},
        {"data length huge", test_wave::Wave(data, 16, true, 0xffffffffLL)},
        {"no data chunk", good.substr(0, good.size() - data.size() - 8)},
        {"data cut", good.substr(0, good.size() - 1)},
        {"empty data", test_wave::Wave("")},
    };
    for (const Case& c : cases) {
        platform::WaveFormat fmt;
        fmt.nChannels = 99;
        EXPECT_EQ(FormatOf(c.bytes, &fmt), 0u) << c.what;
        uint8_t buf[64];
        EXPECT_EQ(DataOf(c.bytes, buf, sizeof buf), 0u) << c.what;
    }
}

TEST(WaveFile, DataIsBoundedByTheBuffer) {
    const std::string data(100, 'x');
    uint8_t buf[120];
    std::memset(buf, 0, sizeof buf);
    // The file "grew" since its size was read: refused, nothing written.
    EXPECT_EQ(DataOf(test_wave::Wave(data), buf, 60), 0u);
    for (uint8_t b : buf) ASSERT_EQ(b, 0);
    EXPECT_EQ(DataOf(test_wave::Wave(data), buf, 100), 100u);
}

TEST(WaveFile, MissingFileGivesZero) {
    platform::WaveFormat fmt;
    EXPECT_EQ(ReadWaveFormat("/nonexistent/x.wav", &fmt), 0u);
    uint8_t b[4];
    EXPECT_EQ(ReadWaveData("/nonexistent/x.wav", b, 4), 0u);
}

}  // namespace
