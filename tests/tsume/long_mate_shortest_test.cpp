// The long problems whose table states their shortest mate ("shortest=N" in
// the source field): the short-mate solver without the single-evasion
// extension, deepening from one ply, meets a mate within a limit of N and
// refines it to a line of exactly N plies, a valid one.  Its table hands
// back a proved mate whatever depth is left, so the limit bounds no length:
// for several rows the deepening already stops at N - 2 or N - 4 with the
// same refined line of N (see the table's note).  The long solver's answers
// on the same rows are checked with the rest of the file (its line, the
// length column, can be shorter than N where the defender it extracts does
// not resist longest).  A row marked "normal-build" has its deepening run in
// the normal build only.
#include <string>

#include "tests/tsume/ttsume_test_util.h"

namespace {

#ifdef SR_SANITIZED
constexpr int ShortTime = 30000;
constexpr bool Sanitized = true;
#else
constexpr int ShortTime = 6000;
constexpr bool Sanitized = false;
#endif

// N of "shortest=N" in a source field, 0 without it.
int StatedShortest(const std::string& source) {
    const std::string key = "shortest=";
    const size_t at = source.find(key);
    return at == std::string::npos ? 0 : std::stoi(source.substr(at + key.size()));
}

TEST(LongMateShortest, StatedLengthIsTheShortest) {
    int count = 0;
    for (const tsumetest::Problem& pr : tsumetest::LoadProblems("ktsume/long_mates.txt")) {
        const int shortest = StatedShortest(pr.source);
        if (shortest == 0) continue;
        SCOPED_TRACE(pr.sfen + " (" + pr.source + ")");
        // The deepening of a "normal-build" row takes minutes in the sanitizer builds.
        if (!Sanitized || pr.source.find("normal-build") == std::string::npos) {
            ++count;  // rows actually solved: every build solves some
            const ttsumetest::Solved plain = ttsumetest::SolveWithoutExtension(pr.sfen, shortest, ShortTime);
            ASSERT_EQ(plain.result, TTsumeMate);
            EXPECT_EQ(static_cast<int>(plain.usi.size()), shortest) << ttsumetest::Joined(plain.usi);
            EXPECT_TRUE(ttsumetest::ValidMateLine(pr.sfen, plain.usi)) << ttsumetest::Joined(plain.usi);
        }
    }
    EXPECT_GE(count, 1);
}

}  // namespace
