// The long-mate solver recurses one call level per ply: on the computer
// thread's 8 MB stack its 2,500-ply limit must fit.
#include <cstdio>

#include "platform/thread.h"
#include "tests/tsume/ktsume_test_util.h"

namespace {

constexpr size_t ComputerThreadStack = 0x800000;
// What the thread's own start, the caller and the generators may take besides.
constexpr size_t StackReserve = 512 * 1024;

TEST(KTsumeStack, PlyLimitFitsTheComputerThread) {
    std::vector<tsumetest::Problem> problems = tsumetest::LoadProblems("ktsume/long_mates.txt");
    ASSERT_FALSE(problems.empty());
    tsumetest::Problem longest = problems.front();
    for (const tsumetest::Problem& pr : problems)
        if (pr.length > longest.length) longest = pr;
    ktsumetest::Solved s;
    std::uintptr_t used = 0;
    int plies = 0;
    platform::WorkerThread thread;
    ASSERT_TRUE(thread.Start(
        [&] {
            s = ktsumetest::Solve(longest.sfen);
            used = KTsumeData.stack_root - KTsumeData.stack_low;
            plies = KTsumeData.deepest_ply;
        },
        ComputerThreadStack));
    thread.Join();
    ASSERT_EQ(s.result, KTsumeResultMate);
    EXPECT_TRUE(ktsumetest::ValidMatingLine(longest.sfen, s.line));
    ASSERT_GE(plies, 41);
    // The deepest frame seen, per ply, times the limit.
    const std::uintptr_t per_ply = (used + plies - 1) / plies;
    std::printf("%zu bytes a ply over %d plies\n", static_cast<size_t>(per_ply), plies);
    EXPECT_LT(per_ply * KTsumeMaxPly, ComputerThreadStack - StackReserve)
        << per_ply << " bytes a ply over " << plies << " plies";
}

}  // namespace
