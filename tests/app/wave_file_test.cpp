/*
 * Checks the wave readers against files built in memory, where a return value of zero means
 * refusal and any other is the data length in bytes. The helpers wrap a byte string in an input
 * file and call one reader, so the format and data readers each start from the first byte. The
 * tests go from well-formed files through a table of damaged ones to the buffer limit and the path
 * overloads. Expected reasons name byte offsets, so they depend on the exact layout the builder
 * writes.
 */
#include "app/sound/wave_file.h"

#include <gtest/gtest.h>

#include <cstring>

#include "platform/file.h"
#include "tests/app/wave_builder.h"

namespace {

uint32_t FormatOf(const std::string& bytes, platform::WaveFormat* fmt, std::string* why = nullptr) {
    platform::MemoryInputFile f(bytes);
    return ReadWaveFormat(f, fmt, why);
}

uint32_t DataOf(const std::string& bytes, uint8_t* buf, size_t size, std::string* why = nullptr) {
    platform::MemoryInputFile f(bytes);
    return ReadWaveData(f, buf, size, why);
}

TEST(WaveFile, ReadsFormatAndSkipsOtherChunks) {
    // Voice 5 has 5 % 3 = 2 silent samples after its marker, so the data is 6 bytes.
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
    // The builder pads the format chunk with zeros to 22 bytes. Getting 4 back shows the reader
    // skipped the whole chunk, since otherwise it would look for "data" too early.
    EXPECT_EQ(FormatOf(test_wave::Wave(data, 22, false), &fmt), 4u);
    EXPECT_EQ(fmt.wBitsPerSample, 16);
}

// The test file: "RIFF" at 0, its length at 4, "WAVE" at 8, "fmt " at 12
// with its length at 16 and 16 bytes of format, a "LIST" chunk at 36 and the
// "data" chunk at 49, its bytes from 57.
TEST(WaveFile, RefusesMalformedFilesAndSaysWhy) {
    // 7 % 3 = 1 silent sample gives 4 data bytes, so the good file is 57 + 4 = 61 bytes long.
    const std::string data = test_wave::VoiceData(7);
    const std::string good = test_wave::Wave(data);
    struct Case {
        const char* what;
        std::string bytes;
        const char* why;
    };
    std::string no_riff = good;
    no_riff[0] = 'X';
    std::string no_wave = good;
    no_wave[8] = 'X';
    std::string no_fmt = good;
    no_fmt[12] = 'X';
    std::string long_list = good;
    // Lengths are little-endian, so changing the low byte at 40 turns the "LIST" length from 5
    // into 100.
    long_list[40] = 100;
    // Cutting the data and its 8-byte header leaves 61 - 4 - 8 = 49 bytes, ending exactly where
    // "data" would start.
    const Case cases[] = {
        {"empty", "", "byte 0: not a RIFF file (no \"RIFF\")"},
        {"no RIFF", no_riff, "byte 0: not a RIFF file (no \"RIFF\")"},
        {"RIFF length cut", good.substr(0, 6), "byte 4: the file ends inside the RIFF length"},
        {"no WAVE", no_wave, "byte 8: not a wave file (no \"WAVE\")"},
        {"no fmt", no_fmt, "byte 12: no \"fmt \" chunk after \"WAVE\""},
        {"fmt length cut", good.substr(0, 18), "byte 16: the file ends inside the \"fmt \" length"},
        {"fmt too short", test_wave::Wave(data, 8), "byte 16: \"fmt \" chunk of 8 bytes, PCM needs 16"},
        {"fmt longer than the file", test_wave::Wave(data, 16).substr(0, 30),
         "byte 16: \"fmt \" chunk of 16 bytes runs past the end of the file"},
        {"other chunk longer than the file", long_list,
         "byte 36: chunk \"LIST\" of 100 bytes runs past the end of the file"},
        {"data length lies", test_wave::Wave(data, 16, true, 4000),
         "byte 49: chunk \"data\" of 4000 bytes runs past the end of the file"},
        {"data length huge", test_wave::Wave(data, 16, true, 0xffffffffLL),
         "byte 49: chunk \"data\" of 4294967295 bytes runs past the end of the file"},
        {"no data chunk", good.substr(0, good.size() - data.size() - 8),
         "byte 49: the file ends before a \"data\" chunk"},
        {"data cut", good.substr(0, good.size() - 1),
         "byte 49: chunk \"data\" of 4 bytes runs past the end of the file"},
        {"empty data", test_wave::Wave(""), "byte 49: the \"data\" chunk is empty"},
    };
    for (const Case& c : cases) {
        platform::WaveFormat fmt;
        fmt.nChannels = 99;
        // A stale text shows that each refusal replaces the reason.
        std::string why = "stale";
        EXPECT_EQ(FormatOf(c.bytes, &fmt, &why), 0u) << c.what;
        EXPECT_EQ(why, c.why) << c.what;
        uint8_t buf[64];
        why = "stale";
        // The data reader must give the same reason as the format reader. The 4000-byte case also
        // exceeds this buffer, so the file's end has to be checked before the buffer size.
        EXPECT_EQ(DataOf(c.bytes, buf, sizeof buf, &why), 0u) << c.what;
        EXPECT_EQ(why, c.why) << c.what;
    }
    // A file that reads leaves the reason empty.
    std::string why = "stale";
    // The format pointer may be null when just the length is wanted.
    EXPECT_EQ(FormatOf(good, nullptr, &why), data.size());
    EXPECT_EQ(why, "");
}

TEST(WaveFile, DataIsBoundedByTheBuffer) {
    const std::string data(100, 'x');
    uint8_t buf[120];
    std::memset(buf, 0, sizeof buf);
    // The file "grew" since its size was read: refused, nothing written.
    std::string why;
    // The array is larger than the 60 bytes declared, so a write past that limit would still show
    // up in the zero check.
    EXPECT_EQ(DataOf(test_wave::Wave(data), buf, 60, &why), 0u);
    EXPECT_EQ(why, "byte 57: \"data\" chunk of 100 bytes does not fit the buffer of 60");
    for (uint8_t b : buf) ASSERT_EQ(b, 0);
    // An exact fit is accepted.
    EXPECT_EQ(DataOf(test_wave::Wave(data), buf, 100), 100u);
}

TEST(WaveFile, MissingFileGivesZero) {
    platform::WaveFormat fmt;
    std::string why;
    EXPECT_EQ(ReadWaveFormat("/nonexistent/x.wav", &fmt, &why), 0u);
    EXPECT_EQ(why, "cannot open /nonexistent/x.wav");
    uint8_t b[4];
    // Cleared so that the second message must come from the data reader.
    why.clear();
    EXPECT_EQ(ReadWaveData("/nonexistent/x.wav", b, 4, &why), 0u);
    EXPECT_EQ(why, "cannot open /nonexistent/x.wav");
}

}  // namespace
