// Builds RIFF wave files for the voice tests.  Voice n's data is the 16-bit
// sample 0xF000 | n followed by n % 3 silent samples, so a played buffer
// tells which voices it joined.
#pragma once

#include <cstdint>
#include <cstdio>
#include <gtest/gtest.h>
#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>
#include <vector>

namespace test_wave {

inline void Put16(std::string& s, uint32_t v) {
    s.push_back(static_cast<char>(v & 0xff));
    s.push_back(static_cast<char>((v >> 8) & 0xff));
}
inline void Put32(std::string& s, uint32_t v) {
    Put16(s, v & 0xffff);
    Put16(s, v >> 16);
}

inline std::string VoiceData(int n) {
    std::string d;
    Put16(d, 0xF000u | static_cast<uint32_t>(n));
    for (int i = 0; i < n % 3; ++i) Put16(d, 0);
    return d;
}

// A file with a "fmt " chunk of fmt_len bytes, an optional "LIST" chunk and
// "data"; data_len_field replaces the data chunk's length when not -1.
inline std::string Wave(const std::string& data, uint32_t fmt_len = 16, bool list = true, int64_t data_len_field = -1) {
    std::string body = "WAVE";
    body += "fmt ";
    Put32(body, fmt_len);
    std::string fmt;
    Put16(fmt, 1);      // PCM
    Put16(fmt, 1);      // mono
    Put32(fmt, 8000);   // rate
    Put32(fmt, 16000);  // bytes per second
    Put16(fmt, 2);      // block align
    Put16(fmt, 16);     // bits
    while (fmt.size() < fmt_len) fmt.push_back(0);
    fmt.resize(fmt_len);
    body += fmt;
    if (list) {
        body += "LIST";
        Put32(body, 5);
        body += "abcde";
    }
    body += "data";
    Put32(body, data_len_field < 0 ? static_cast<uint32_t>(data.size()) : static_cast<uint32_t>(data_len_field));
    body += data;
    std::string out = "RIFF";
    Put32(out, static_cast<uint32_t>(body.size()));
    return out + body;
}

inline void WriteFile(const std::filesystem::path& p, const std::string& bytes) {
    std::ofstream out(p, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

// install folder with wave/00000.wav .. 00196.wav; returns it with a "/".
inline std::string MakeVoiceFolder(const std::string& name) {
    const std::filesystem::path dir =
        std::filesystem::path(testing::TempDir()) / (name + "_" + std::to_string(getpid()));
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir / "wave");
    for (int n = 0; n < 197; ++n) {
        char file[16];
        std::snprintf(file, sizeof file, "%05d.wav", n);
        WriteFile(dir / "wave" / file, Wave(VoiceData(n)));
    }
    return dir.string() + "/";
}

// The voice numbers joined in a played buffer.
inline std::vector<int> Decode(const std::vector<uint8_t>& buffer) {
    std::vector<int> out;
    for (size_t i = 0; i + 1 < buffer.size(); i += 2) {
        const int v = buffer[i] | (buffer[i + 1] << 8);
        if ((v & 0xF000) == 0xF000) out.push_back(v & 0x0FFF);
    }
    return out;
}

}  // namespace test_wave
