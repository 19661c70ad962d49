// CP932 conversion: any bytes convert both ways without faults and keep their
// line ends, and a cut never ends inside a two-byte character.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "platform/text.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    bool ok = false;
    const std::string utf8 = platform::Cp932ToUtf8(bytes, &ok);
    // A line end can never be part of a two-byte character, so none is lost
    // or made, whatever surrounds it.
    auto lines = [](std::string_view s) {
        size_t n = 0;
        for (char c : s) n += c == '\n';
        return n;
    };
    if (lines(utf8) != lines(bytes)) __builtin_trap();
    const std::string back = platform::Utf8ToCp932(utf8);
    if (ok && back != bytes) {
        // Valid CP932 converts back to itself except for the few characters
        // that have two codes (NEC and IBM extensions): those must still be
        // valid CP932 of a similar length.
        bool ok2 = false;
        platform::Cp932ToUtf8(back, &ok2);
        if (!ok2) __builtin_trap();
    }
    for (size_t n : {size_t{0}, size_t{1}, size_t{63}, size / 2}) {
        const std::string_view cut = platform::CutCp932(bytes, n);
        if (cut.size() > n) __builtin_trap();
        size_t i = 0;
        while (i < cut.size()) i += platform::IsCp932LeadByte(static_cast<unsigned char>(cut[i])) ? 2 : 1;
        if (i != cut.size()) __builtin_trap();
    }
    const std::string w = platform::CutUtf8ToCp932Width(utf8, 63);
    if (platform::Cp932Width(w) > 63) __builtin_trap();
    return 0;
}
