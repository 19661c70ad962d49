// Helpers the text formats share: CP932 literals for parsing, CP932 output,
// bounded comparisons and dates from the injected clock.
#pragma once

#include <ctime>
#include <string>
#include <string_view>

#include "records/kifu_stream.h"

// The CP932 form of a UTF-8 literal (converted once, kept for the run).
const std::string& Sj(const char* utf8_literal);

// Writes UTF-8 text as CP932.
void PutText(KifuOutStream& out, std::string_view utf8);

// True when text holds the CP932 form of literal at byte offset at.
bool HasAt(std::string_view text, size_t at, const char* utf8_literal);
inline bool StartsWithSj(std::string_view text, const char* utf8_literal) { return HasAt(text, 0, utf8_literal); }

// "%Y/%m/%d(%a) %H:%M:%S" with English weekday abbreviations, or without the
// weekday; independent of the locale.
std::string FormatDate(const std::tm& tm, bool with_weekday);
