/*
 * Parses the words of a go command and converts its times from milliseconds to the engine's 1/100
 * s. ParseUsiGo fills a local UsiGo and copies it out after all checks, so a rejected command
 * leaves the caller's value alone. UsiClockOf and UsiMateLimit then derive the limits for a think
 * and for a mate solve from that result.
 */
#include "tools/srtool/usi_go.h"

#include <algorithm>

#include "tools/srtool/command.h"

namespace {

// The computer's clock keeps 0.8 s of each byoyomi for itself.
constexpr long ByoyomiMargin = 80;
// Fits a 32-bit long, and a tenth of it fits the int clock fields.
constexpr long MaxMs = 2000000000L;
constexpr int MateInfinite = 864000000;

}  // namespace

bool ParseUsiGo(const std::vector<std::string>& words, UsiGo* go, std::string* error) {
    UsiGo g;
    bool has_byoyomi = false, has_inc = false;
    for (size_t i = 0; i < words.size(); ++i) {
        const std::string& w = words[i];
        if (w == "infinite") {
            g.kind = UsiGo::Infinite;
            continue;
        }
        if (w == "ponder") {
            g.kind = UsiGo::Ponder;
            continue;
        }
        if (w == "mate") {
            g.kind = UsiGo::Mate;
            if (i + 1 < words.size() && words[i + 1] == "infinite") {
                g.mate_ms = -1;
                ++i;
            } else if (i + 1 >= words.size() || !srtool::ParseInt(words[i + 1].c_str(), 0, MaxMs, &g.mate_ms)) {
                *error = "go mate needs a time in milliseconds or 'infinite'";
                return false;
            } else {
                ++i;
            }
            continue;
        }
        // Finds the field this word sets; the shared code below then reads its value straight into
        // it.
        long* target = w == "btime"     ? &g.btime
                       : w == "wtime"   ? &g.wtime
                       : w == "byoyomi" ? &g.byoyomi
                       : w == "binc"    ? &g.binc
                       : w == "winc"    ? &g.winc
                                        : nullptr;
        if (!target) {
            *error = "unknown go parameter '" + w + "'";
            return false;
        }
        if (i + 1 >= words.size() || !srtool::ParseInt(words[i + 1].c_str(), 0, MaxMs, target)) {
            *error = "go " + w + " needs a time in milliseconds";
            return false;
        }
        ++i;
        // Records that the word was present, whatever its value, so "byoyomi 0" together with
        // "binc 1000" is still refused.
        has_byoyomi |= w == "byoyomi";
        has_inc |= w == "binc" || w == "winc";
    }
    if (has_byoyomi && has_inc) {
        *error = "go takes a byoyomi or increments, not both";
        return false;
    }
    *go = g;
    return true;
}

UsiClock UsiClockOf(const UsiGo& go, int side) {
    UsiClock c;
    if (go.kind == UsiGo::Infinite) {
        c.byou = UsiInfiniteThink;
        return c;
    }
    const long main_ms = side == 0 ? go.btime : go.wtime;
    // A byoyomi of 0 falls through to the increment of the side to move.
    const long extra_ms = go.byoyomi ? go.byoyomi : (side == 0 ? go.binc : go.winc);
    c.mochi = static_cast<int>(main_ms / 10);
    // A byoyomi of 10000 ms becomes 1000 - 80 = 920; one of 500 ms would be 50 - 80 and is raised
    // to 0.
    c.byou = static_cast<int>(std::max(0L, extra_ms / 10 - ByoyomiMargin));
    return c;
}

int UsiMateLimit(const UsiGo& go) { return go.mate_ms < 0 ? MateInfinite : static_cast<int>(go.mate_ms / 10); }
