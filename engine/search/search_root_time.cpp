// The root's decisions on time between depths: the search's clock, whether
// another depth fits into the limit, and the line written after each depth.
#include "engine/board/debug.h"
#include "engine/search/search_hash.h"
#include "engine/search/search_shared.h"
#include "platform/clock.h"

std::uint32_t SearchClockMs() { return platform::TickCount(); }

int IsTimeUpAfterDepth(std::uint32_t elapsed) {
    const int limit = SearchTimeLimit.load();
    if (limit < 500) return 0;
    DebugPrint("[%u/%d]秒が使われた\n", elapsed, limit);
    if (static_cast<double>(elapsed) > 0.66 * limit) {
        DebugPrint("残り時間あまりないのでここで打ち切る\n");
        return 1;
    }
    return 0;
}

std::uint32_t EndDepthStatistics(int depth) {
    const std::uint32_t now = SearchClockMs();
    if (SearchStop)
        DebugPrint("== 深さ%d途中打ちきり %d/%d回衝突", depth, SearchHash.count, SearchHashCapacity);
    else
        DebugPrint("== 深さ%d終了  %d/%d回衝突 ", depth, SearchHash.count, SearchHashCapacity);
    return (now - SearchStartTime) / 10u;
}
