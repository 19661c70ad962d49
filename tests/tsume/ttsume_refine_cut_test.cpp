// The longest-defence refinement cut short by the solve's clock: at whatever
// depth of the refinement the limit runs out, the solve answers either a
// whole mating line or that it stopped, never a line broken off where the
// hash supplied the rest of a mate.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/clock.h"
#include "tests/tsume/ttsume_test_util.h"

namespace {

// A mate whose deepening proves part of its line through the hash, so the
// line it hands to the refinement breaks off; the refinement rebuilds it.
const char HashLinedMate[] = "5G1k1/8+p/8+R/9/9/9/9/9/+B3K4 b L 1";

platform::FakeClock* CutClock = nullptr;
int CutAtDepth = 0;
int RefineDepths = 0;
void SpendTheLimitAtTheCut() {
    if (++RefineDepths == CutAtDepth) CutClock->Advance(1000000);
}

struct Cut {
    int result = -1;
    std::vector<std::string> usi;
    int depths = 0;  // the refinement's depths the hook saw
};

// Solves the mate with the whole limit spent at the given depth of the
// refinement (the hook runs at each of its depths).
Cut SolveCutAt(int depth) {
    platform::ScopedFakeClock clock(1000);
    ttsumetest::FreshSolver();
    TTsumeSetTimeLimit(1000);
    RefineDepths = 0;
    CutAtDepth = depth;
    CutClock = &clock;
    TTsumeData.refine_hook = SpendTheLimitAtTheCut;
    Kyokumen k = tsumetest::Position(HashLinedMate);
    const Kyokumen before = k;
    static Sashite line[TTsumeLineSize];
    int count = 0;
    Cut out;
    out.result = TTsumeSolve(&k, &count, line, 35);
    EXPECT_EQ(KyokumenDifference(before, k), "");
    for (int i = 0; out.result == TTsumeMate && i < count; ++i) out.usi.push_back(SashiteToUsi(line[i]));
    out.depths = RefineDepths;
    TTsumeResetAll();
    return out;
}

// The first depth (before anything is rebuilt), a depth after the
// refinement has had a whole line, and one near its end.
struct CutCase {
    int depth;
    bool mate_kept;  // a whole line was had before the cut
};
const CutCase Cuts[] = {{1, false}, {23, true}, {39, true}};

TEST(TTsumeRefineCut, EveryCutGivesAWholeLineOrAStop) {
    for (const CutCase& c : Cuts) {
        const Cut cut = SolveCutAt(c.depth);
        ASSERT_GE(cut.depths, c.depth) << "the refinement never reached the cut";
        if (cut.result == TTsumeMate) {
            EXPECT_TRUE(ttsumetest::ValidMateLine(HashLinedMate, cut.usi))
                << "cut at refinement depth " << c.depth << ": " << ttsumetest::Joined(cut.usi);
        } else {
            EXPECT_EQ(cut.result, TTsumeAborted) << "cut at refinement depth " << c.depth;
        }
        if (c.mate_kept) {
            EXPECT_EQ(cut.result, TTsumeMate) << "cut at refinement depth " << c.depth;
        }
    }
}

}  // namespace
