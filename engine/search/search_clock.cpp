// The search's clock check: every 16th inner node reads the millisecond
// clock and decides whether the search stops, runs on (the first
// iteration's grace) or takes its one time extension.
#include "engine/board/debug.h"
#include "engine/search/search_shared.h"
#include "platform/clock.h"

namespace {

constexpr std::uint32_t FirstIterationGrace = 800;  // 8 s in 0.01 s
constexpr int ExtensionLossMargin = 200;

// The extension: a budget that allows it, not yet taken, and the running
// iteration's best clearly worse for the root side than the last completed.
bool ExtensionApplies() {
    if (SearchExtendCount <= 0 || TimeExtended != 0) return false;
    if (RunningBest == NoValueMark || LastCompletedValue == NoValueMark) return false;
    return (LastCompletedValue - RunningBest) * sgn(RootSide) > ExtensionLossMargin;
}

}  // namespace

int SearchTimeIsUp(std::uint32_t elapsed) {
    // Signed, in 64 bits: a negative limit (a stop written while another
    // thread lowers the limit) stops the search like 0.
    if (std::int64_t(elapsed) < std::int64_t(SearchTimeLimit.load())) return 0;
    if (DepthDone == 0 && elapsed <= FirstIterationGrace) return 0;
    if (ExtensionApplies()) {
        SearchTimeLimit.fetch_add(SearchExtendTime);
        TimeExtended = 1;
        DebugPrint("・考慮時間を使いますよ!!\n");
        return 0;
    }
    return 1;
}

void CheckSearchClock() {
    SearchStop = 0;
    if ((SearchNodeCount & 15) != 0) return;
    const std::uint32_t elapsed = (platform::TickCount() - SearchStartTime) / 10;
    SearchStop = SearchTimeIsUp(elapsed);
}
