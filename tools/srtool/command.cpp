/*
 * Reads an option's number with strtol and leaves *out untouched when the text or range does not
 * fit.
 */
#include <cstdlib>

#include "tools/srtool/command.h"

namespace srtool {

bool ParseInt(const char* text, long lo, long hi, long* out) {
    char* end = nullptr;
    const long v = std::strtol(text, &end, 10);
    if (!end || end == text || *end || v < lo || v > hi) return false;
    *out = v;
    return true;
}

}  // namespace srtool
