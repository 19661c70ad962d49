// Wave reader: the data length it reports fits in the file, the data copy
// never writes past the buffer it is given, and a refusal has a reason.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "app/sound/wave_file.h"
#include "platform/file.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    platform::WaveFormat format;
    platform::MemoryInputFile f1(bytes);
    std::string why;
    const uint32_t len = ReadWaveFormat(f1, &format, &why);
    if (len > size || (len == 0) == why.empty()) __builtin_trap();
    std::vector<uint8_t> buffer(len);
    platform::MemoryInputFile f2(bytes);
    if (ReadWaveData(f2, buffer.data(), buffer.size()) != len) __builtin_trap();
    if (len > 0) {
        std::vector<uint8_t> small(len - 1);
        platform::MemoryInputFile f3(bytes);
        if (ReadWaveData(f3, small.data(), small.size(), &why) != 0 || why.empty()) __builtin_trap();
    }
    return 0;
}
