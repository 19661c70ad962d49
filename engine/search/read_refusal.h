// Why the engine refused one of its data files (the evaluation tables, an
// opening book), and where: the readers fill it through an out parameter
// beside their result codes.
#pragma once

#include <cstdint>
#include <string>
#include <utility>

struct ReadRefusal {
    // The part of the file: "header", "block 7 (strategy 2, stage 1)",
    // "bucket 3", "entry 12", ...; empty when the file as a whole is meant
    // (it cannot be opened) or the request itself is refused.
    std::string where;
    // Byte offset in the file where the fault lies; -1 when no byte is to
    // blame.
    std::int64_t offset = -1;
    // What is wrong.
    std::string what;

    // "entry 12, byte 57: its 4 moves need 24 bytes, 10 are left".
    std::string Text() const {
        std::string s = where;
        if (offset >= 0) s += (s.empty() ? "byte " : ", byte ") + std::to_string(offset);
        return s.empty() ? what : s + ": " + what;
    }
};

// Fills *why (when not null) and returns code: a reader's refusal.
inline int RefuseRead(ReadRefusal* why, int code, std::string where, std::int64_t offset, std::string what) {
    if (why) *why = ReadRefusal{std::move(where), offset, std::move(what)};
    return code;
}
