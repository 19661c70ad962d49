// Code page 932 (Shift-JIS as Windows writes it) at the file boundary.
// Inside the program every string is UTF-8; record files and the data texts
// are CP932 on disk.  Widths and length limits count CP932 bytes, and a cut
// never splits a character.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace platform {

// UTF-8 -> CP932.  Characters CP932 lacks become '?' (the result then
// differs from a strict conversion; ok tells which).
std::string Utf8ToCp932(std::string_view utf8, bool* ok = nullptr);
// CP932 -> UTF-8.  Invalid or cut byte sequences become '?'.
std::string Cp932ToUtf8(std::string_view cp932, bool* ok = nullptr);

// True when b is the first byte of a two-byte CP932 character.
constexpr bool IsCp932LeadByte(unsigned char b) { return (b >= 0x81 && b <= 0x9f) || (b >= 0xe0 && b <= 0xfc); }

// Width of a UTF-8 string in CP932 bytes (half-width 1, full-width 2).
size_t Cp932Width(std::string_view utf8);

// Longest prefix of CP932 bytes of at most max_bytes that ends on a character
// boundary.
std::string_view CutCp932(std::string_view cp932, size_t max_bytes);

// Longest prefix of a UTF-8 string whose CP932 form fits in max_bytes.
std::string CutUtf8ToCp932Width(std::string_view utf8, size_t max_bytes);

}  // namespace platform
