#include "app/sound/wave_file.h"

#include <cstring>

#include "platform/file.h"

namespace {

bool ReadTag(platform::InputFile& f, char tag[4]) { return f.Read(tag, 4) == 4; }

bool ReadU32(platform::InputFile& f, uint32_t& v) {
    uint8_t b[4];
    if (f.Read(b, 4) != 4) return false;
    v = b[0] | (b[1] << 8) | (b[2] << 16) | (static_cast<uint32_t>(b[3]) << 24);
    return true;
}

// Walks the file to its "data" chunk; on success the file stands at the
// first data byte and the chunk's length is returned (0 on any fault).
uint32_t FindData(platform::InputFile& f, platform::WaveFormat* format) {
    char tag[4];
    uint32_t len = 0;
    if (!ReadTag(f, tag) || std::memcmp(tag, "RIFF", 4) != 0 || !ReadU32(f, len)) return 0;
    if (!ReadTag(f, tag) || std::memcmp(tag, "WAVE", 4) != 0) return 0;
    if (!ReadTag(f, tag) || std::memcmp(tag, "fmt ", 4) != 0 || !ReadU32(f, len)) return 0;
    // A format shorter than PCM's 16 bytes lies about itself.
    if (len < 16 || len > f.Size() - f.Tell()) return 0;
    platform::WaveFormat fmt{};
    const size_t keep = len < sizeof fmt ? len : sizeof fmt;
    const uint64_t fmt_start = f.Tell();
    if (f.Read(&fmt, keep) != keep) return 0;
    if (!f.Seek(fmt_start + len)) return 0;
    if (format) *format = fmt;
    for (;;) {
        if (!ReadTag(f, tag) || !ReadU32(f, len)) return 0;
        const uint64_t left = f.Size() - f.Tell();
        if (len > left) return 0;  // a chunk longer than the file
        if (std::memcmp(tag, "data", 4) == 0) return len;
        if (!f.Seek(f.Tell() + len)) return 0;
    }
}

}  // namespace

uint32_t ReadWaveFormat(platform::InputFile& file, platform::WaveFormat* format) {
    if (format) std::memset(format, 0, sizeof *format);
    platform::WaveFormat fmt{};
    const uint32_t len = FindData(file, &fmt);
    if (len && format) *format = fmt;
    return len;
}

uint32_t ReadWaveFormat(const std::string& file_name, platform::WaveFormat* format) {
    platform::DiskInputFile file;
    if (!file.Open(file_name)) {
        if (format) std::memset(format, 0, sizeof *format);
        return 0;
    }
    return ReadWaveFormat(file, format);
}

uint32_t ReadWaveData(platform::InputFile& file, uint8_t* buffer, size_t buffer_size) {
    const uint32_t len = FindData(file, nullptr);
    // The buffer was sized from an earlier read: a file that grew since then
    // is refused rather than copied past the buffer's end.
    if (len == 0 || !buffer || len > buffer_size) return 0;
    if (file.Read(buffer, len) != len) return 0;
    return len;
}

uint32_t ReadWaveData(const std::string& file_name, uint8_t* buffer, size_t buffer_size) {
    platform::DiskInputFile file;
    if (!file.Open(file_name)) return 0;
    return ReadWaveData(file, buffer, buffer_size);
}
