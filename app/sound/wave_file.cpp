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

// Gives 0, with the reason at the byte where the fault lies when one is asked for.
uint32_t Refuse(std::string* why, uint64_t at, const std::string& what) {
    if (why) *why = platform::ByteReason(at, what);
    return 0;
}

// Reads a 4-byte tag; true when it is want.
bool ExpectTag(platform::InputFile& f, const char* want) {
    char tag[4];
    return ReadTag(f, tag) && std::memcmp(tag, want, 4) == 0;
}

// Walks the file to its "data" chunk; on success the file stands at the
// first data byte and the chunk's length is returned (0 on any fault, with
// the reason in why).
uint32_t FindData(platform::InputFile& f, platform::WaveFormat* format, std::string* why) {
    const uint64_t start = f.Tell();
    uint32_t len = 0;
    if (!ExpectTag(f, "RIFF")) return Refuse(why, start, "not a RIFF file (no \"RIFF\")");
    if (!ReadU32(f, len)) return Refuse(why, start + 4, "the file ends inside the RIFF length");
    if (!ExpectTag(f, "WAVE")) return Refuse(why, start + 8, "not a wave file (no \"WAVE\")");
    if (!ExpectTag(f, "fmt ")) return Refuse(why, start + 12, "no \"fmt \" chunk after \"WAVE\"");
    if (!ReadU32(f, len)) return Refuse(why, start + 16, "the file ends inside the \"fmt \" length");
    // A format shorter than PCM's 16 bytes lies about itself.
    if (len < 16) return Refuse(why, start + 16, "\"fmt \" chunk of " + std::to_string(len) + " bytes, PCM needs 16");
    if (len > f.Size() - f.Tell())
        return Refuse(why, start + 16,
                      "\"fmt \" chunk of " + std::to_string(len) + " bytes runs past the end of the file");
    platform::WaveFormat fmt{};
    const size_t keep = len < sizeof fmt ? len : sizeof fmt;
    const uint64_t fmt_start = f.Tell();
    if (f.Read(&fmt, keep) != keep || !f.Seek(fmt_start + len))
        return Refuse(why, fmt_start, "the file ends inside the \"fmt \" chunk");
    if (format) *format = fmt;
    for (;;) {
        const uint64_t chunk_at = f.Tell();
        char tag[4];
        if (!ReadTag(f, tag) || !ReadU32(f, len)) return Refuse(why, chunk_at, "the file ends before a \"data\" chunk");
        const std::string name(tag, 4);
        const uint64_t left = f.Size() - f.Tell();
        if (len > left)  // a chunk longer than the file
            return Refuse(why, chunk_at,
                          "chunk \"" + name + "\" of " + std::to_string(len) + " bytes runs past the end of the file");
        if (name == "data") {
            if (len == 0) return Refuse(why, chunk_at, "the \"data\" chunk is empty");
            return len;
        }
        if (!f.Seek(f.Tell() + len)) return Refuse(why, chunk_at, "the file ends inside chunk \"" + name + "\"");
    }
}

}  // namespace

uint32_t ReadWaveFormat(platform::InputFile& file, platform::WaveFormat* format, std::string* why) {
    if (format) std::memset(format, 0, sizeof *format);
    if (why) why->clear();
    platform::WaveFormat fmt{};
    const uint32_t len = FindData(file, &fmt, why);
    if (len && format) *format = fmt;
    return len;
}

uint32_t ReadWaveFormat(const std::string& file_name, platform::WaveFormat* format, std::string* why) {
    platform::DiskInputFile file;
    if (!file.Open(file_name)) {
        if (format) std::memset(format, 0, sizeof *format);
        if (why) *why = platform::OpenReason(file_name);
        return 0;
    }
    return ReadWaveFormat(file, format, why);
}

uint32_t ReadWaveData(platform::InputFile& file, uint8_t* buffer, size_t buffer_size, std::string* why) {
    if (why) why->clear();
    const uint32_t len = FindData(file, nullptr, why);
    if (len == 0) return 0;
    // The buffer was sized from an earlier read: a file that grew since then
    // is refused rather than copied past the buffer's end.
    if (!buffer || len > buffer_size)
        return Refuse(why, file.Tell(),
                      "\"data\" chunk of " + std::to_string(len) + " bytes does not fit the buffer of " +
                          std::to_string(buffer ? buffer_size : 0));
    const uint64_t data_at = file.Tell();
    if (file.Read(buffer, len) != len) return Refuse(why, data_at, "the file ends inside the \"data\" chunk");
    return len;
}

uint32_t ReadWaveData(const std::string& file_name, uint8_t* buffer, size_t buffer_size, std::string* why) {
    platform::DiskInputFile file;
    if (!file.Open(file_name)) {
        if (why) *why = platform::OpenReason(file_name);
        return 0;
    }
    return ReadWaveData(file, buffer, buffer_size, why);
}
