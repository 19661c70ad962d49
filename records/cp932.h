// Code page 932 (Shift-JIS) at the record files' edge.  Text is UTF-8 inside
// the program; record files hold CP932.
#pragma once

#include <string>
#include <string_view>

// UTF-8 to CP932; a character CP932 lacks becomes "?".
std::string Utf8ToCp932(std::string_view utf8);
// CP932 to UTF-8; an undecodable byte becomes U+FFFD.
std::string Cp932ToUtf8(std::string_view cp932);
// The length of a UTF-8 text once written in CP932.
int Cp932Width(std::string_view utf8);

// Lead byte of a two-byte CP932 character (0x81..0x9f, 0xe0..0xfc).
// Half-width kana (0xa1..0xdf) and other high bytes are single.
inline bool IsSjisLead(unsigned char c) { return (c >= 0x81 && c <= 0x9f) || (c >= 0xe0 && c <= 0xfc); }
// Byte length of the CP932 character at text[i] within a text of length n:
// 2 for a lead byte followed by another byte, else 1 (a lone lead byte at the
// end is one byte; no walk steps over the end).
inline int SjisCharLength(std::string_view text, size_t i) {
    return (IsSjisLead(static_cast<unsigned char>(text[i])) && i + 1 < text.size()) ? 2 : 1;
}
// The longest prefix of a CP932 text of at most max_bytes that splits no
// character.
std::string_view Cp932Prefix(std::string_view cp932, size_t max_bytes);
// UTF-8 text cut to at most max_bytes CP932 bytes without splitting a character.
std::string Utf8LimitCp932(std::string_view utf8, size_t max_bytes);
