// Reading the recorded voices: RIFF wave files of PCM data.
//
// Layout accepted: "RIFF", a 4-byte length, "WAVE", then a "fmt " chunk (its
// 4-byte length, at least 16 bytes; the first 18 bytes at most are kept as
// the format, the rest skipped), then chunks of (4-byte id, 4-byte length),
// each skipped by its length (no pad byte), up to the "data" chunk.  A data
// chunk longer than what is left of the file is refused, so a file cannot
// lie about its sizes.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "platform/wave.h"

namespace platform {
class InputFile;
}

// Byte length of the "data" chunk, or 0.  With a format, the "fmt " chunk is
// kept there (zero-filled beyond its length).  With why, a 0 says there why
// and at which byte ("byte 12: no \"fmt \" chunk after \"WAVE\""); a
// length leaves it empty.
uint32_t ReadWaveFormat(const std::string& file_name, platform::WaveFormat* format, std::string* why = nullptr);
uint32_t ReadWaveFormat(platform::InputFile& file, platform::WaveFormat* format, std::string* why = nullptr);

// Copies the "data" chunk into the buffer and returns its length; 0 when the
// file is malformed or its data does not fit in buffer_size bytes, with the
// reason in why as above.
uint32_t ReadWaveData(const std::string& file_name, uint8_t* buffer, size_t buffer_size, std::string* why = nullptr);
uint32_t ReadWaveData(platform::InputFile& file, uint8_t* buffer, size_t buffer_size, std::string* why = nullptr);
