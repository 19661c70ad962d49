// Shared helpers of the long-mate solver's tests: a solve from SFEN, and the
// check of a mating line by the independent rules generator.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/board/random.h"
#include "engine/board/sfen.h"
#include "engine/tsume/ktsume_internal.h"
#include "tests/tsume/ref_mate.h"
#include "tests/tsume/tsume_test_util.h"
#include "tools/refshogi/refshogi.h"

namespace ktsumetest {

// A small table: 8 MB, the setting's floor in the program.
constexpr std::uint64_t TestKB = 8 * 1024;

struct Solved {
    int result = -1;
    std::vector<Sashite> line;
};

inline Solved Solve(const std::string& sfen, int limit_cs = 1000, std::uint64_t kb = TestKB) {
    SetRandomSeed(1);
    KTsumeResetAll();
    Kyokumen k = tsumetest::Position(sfen);
    const Kyokumen before = k;
    const Sashite* line = nullptr;
    int count = 0;
    Solved s;
    s.result = KTsumeSolve(&k, &line, &count, kb, limit_cs);
    if (count > 0) s.line.assign(line, line + count);
    EXPECT_EQ(KyokumenDifference(before, k), "") << "the position was not left as given: " << sfen;
    return s;
}

// The iterations of a solve on k with a fresh table of kb, as KTsumeSolve
// runs them, the table left for the test; the iterations' result.
inline int IterateWithTable(Kyokumen* k, std::uint64_t kb = TestKB) {
    SetRandomSeed(1);
    KTsumeResetAll();
    EXPECT_TRUE(KTsumeAllocTable(KTsumeBucketCount(kb)));
    InitHashKeyTables();
    KTsumeClearTable();
    KTsumeTimeLimit = 1000;
    Sashite first{};
    return KTsumeIterate(k, &first);
}

inline std::string LineText(const std::vector<Sashite>& line) {
    std::string text;
    for (const Sashite& m : line) text += (text.empty() ? "" : " ") + SashiteToUsi(m);
    return text;
}

// The line is a mate: the attacker's moves legal checks, the defender's legal
// evasions, and at the end the defender mated (not by a pawn drop) or left
// with nothing but interpositions by drops on squares the attacker can take
// (the futile interpositions the line leaves out).
inline ::testing::AssertionResult ValidMatingLine(const std::string& sfen, const std::vector<Sashite>& line) {
    if (line.empty() || line.size() % 2 == 0)
        return ::testing::AssertionFailure() << "a line of " << line.size() << " moves";
    refshogi::Position p = tsumetest::RefPosition(sfen);
    for (size_t i = 0; i < line.size(); ++i) {
        refshogi::Move m;
        const std::string usi = SashiteToUsi(line[i]);
        if (!refmate::FindMove(&p, usi, &m))
            return ::testing::AssertionFailure() << "move " << i + 1 << " " << usi << " is not legal in " << p.Sfen();
        p.Make(m);
        if (i % 2 == 0 && !p.InCheck())
            return ::testing::AssertionFailure() << "move " << i + 1 << " " << usi << " gives no check";
    }
    std::vector<refshogi::Move> evasions;
    p.LegalMoves(&evasions);
    if (evasions.empty()) {
        const Sashite& last = line.back();
        if (last.from_x == 0 && KomaNoOwner(last.my_koma) == KomaFU)
            return ::testing::AssertionFailure() << "mated by a pawn drop";
        return ::testing::AssertionSuccess();
    }
    for (const refshogi::Move& e : evasions) {
        if (e.from >= 0) return ::testing::AssertionFailure() << "not mated: " << refshogi::Position::Usi(e);
        bool taken = false;
        p.Make(e);
        for (const refshogi::Move& c : refmate::Checker::Checks(&p)) taken |= c.to == e.to;
        p.Unmake(e);
        if (!taken)
            return ::testing::AssertionFailure()
                   << "the interposition " << refshogi::Position::Usi(e) << " is not taken";
    }
    return ::testing::AssertionSuccess();
}

}  // namespace ktsumetest
