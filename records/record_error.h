// RecordError: why a record reader refused a file.  The readers fill one in
// when they refuse; the load passes it on to its caller, which shows it.
#pragma once

#include <string>
#include <utility>

struct RecordError {
    // The line of the file the refusal is about, counted from 1; 0 when it
    // has none (an empty file, a field of a binary file).  A file that ends
    // too early is refused at its last line.
    int line = 0;
    // What is wrong, in UTF-8 ("unknown handicap 右香落ち").
    std::string reason;

    // "line 14: unknown handicap 右香落ち", or the reason alone without a line.
    std::string Text() const { return line > 0 ? "line " + std::to_string(line) + ": " + reason : reason; }
};

// Fills in the error when there is one to fill; returns 0, the refusal.
inline int RefuseRecord(RecordError* error, int line, std::string reason) {
    if (error) {
        error->line = line;
        error->reason = std::move(reason);
    }
    return 0;
}
