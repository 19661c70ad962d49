/*
 * Formats search progress as USI info lines and hooks the search so that each report is written at
 * once. The hook is a plain function with no context argument, so the root, the output and the
 * written flag live in file-level variables. UsiReportBegins must set them before a think, and
 * UsiReportEnds unhooks afterwards.
 */
#include "tools/srtool/usi_info.h"

#include <algorithm>

#include "engine/search/search.h"
#include "engine/search/search_shared.h"
#include "tools/srtool/usi_line.h"

namespace {

// A pawn on the board in the evaluation's units.
constexpr int PawnValue = 78;
// Mate values shown as this many centipawns.
constexpr int MateCp = 30000;

Kyokumen ReportRoot{};
std::function<void(const std::string&)> ReportOut;
bool ReportWritten = false;

void ReportDepth(int depth, int value, int line_length, const PackedMove* line) {
    ReportWritten = true;
    const unsigned ms = SearchClockMs() - SearchStartTime;
    ReportOut(UsiInfoLine(ReportRoot, depth, value, SearchNodeCount, ms, line_length, line));
}

}  // namespace

std::string UsiInfoLine(const Kyokumen& root, int depth, int value, long long nodes, unsigned ms, int line_length,
                        const PackedMove* line) {
    // The product is widened to long long before scaling. A value of 39 in the mover's favour
    // gives 39 * 100 / 78 = 50, and values from 23400 up all show as 30000.
    const long long cp =
        std::clamp<long long>(static_cast<long long>(value) * sgn(root.teban) * 100 / PawnValue, -MateCp, MateCp);
    std::string text = "info depth " + std::to_string(depth) + " score cp " + std::to_string(cp) + " nodes " +
                       std::to_string(nodes) + " time " + std::to_string(ms) + " nps " +
                       std::to_string(ms ? nodes * 1000 / ms : 0) + " pv";
    return text + PackedLineText(root, line_length, line);
}

void UsiReportBegins(const Kyokumen& root, const std::function<void(const std::string&)>& out) {
    ReportRoot = root;
    ReportOut = out;
    ReportWritten = false;
    // Installed last, when the root and the output it uses are ready.
    RootDepthReport = ReportDepth;
}

void UsiReportEnds(const std::string& usi_move) {
    RootDepthReport = nullptr;
    if (!ReportWritten) {
        const bool move = usi_move != "resign" && usi_move != "win" && !usi_move.empty();
        ReportOut("info depth 0 score cp 0 nodes 0 time 0 nps 0 pv" + (move ? " " + usi_move : std::string()));
    }
}
