// The discovered-attack stage: each section's whole output on small
// positions, the exchange filter, and colour symmetry.
#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <string>
#include <vector>

#include "engine/search/search_shared.h"
#include "engine/search/stage_discovered.h"
#include "tests/search/search_groundwork_util.h"
#include "tests/search/stage_test_util.h"

namespace {

using groundwork::FromSfen;
using stagetest::Joined;
using stagetest::RotatedUsi;

class StageDiscoveredTest : public groundwork::ExchangeStateTest {
protected:
    std::vector<std::string> Run(const Kyokumen& k, int depth = 2) {
        const Kyokumen before = k;
        int n = -1;
        const Sashite* head = GenDiscoveredSashite(k, &n, depth, buf);
        EXPECT_EQ(KyokumenDifference(before, k), "");
        EXPECT_EQ(head == nullptr, n == 0);
        return stagetest::LinkedMoves(head, n);
    }
    Sashite buf[StageListCapacity];
};

struct DiscoveredCase {
    const char* name;
    const char* sfen;
    const char* want;
};

const DiscoveredCase Cases[] = {
    // A bishop between the rook and an undefended gold: its zone moves and
    // capture at once, quiet moves only where they threaten (the rook on 9i
    // along the long diagonal).
    {"bishop blocker of a rook", "4k4/9/9/9/1R2B2g1/9/9/4K4/r8 b - 1",
     "5e6f 5e7g 5e8h 5e9i 5e7c+ 5e8b+ 5e9a+ 5e3c+ 5e2b+ 5e1a+"},
    {"bishop blocker, no threat", "4k4/9/9/9/1R2B2g1/9/9/9/4K4 b - 1", "5e7c+ 5e8b+ 5e9a+ 5e3c+ 5e2b+ 5e1a+"},
    {"bishop blocker, the gold defended", "4k4/9/9/7s1/1R2B2g1/9/9/4K4/r8 b - 1", ""},
    // A horse never promotes: its quiet moves count only where they
    // threaten, here the king on 5a from 7c and 3c.
    {"horse blocker", "4k4/9/9/9/1R2+B2g1/9/9/4K4/9 b - 1", "5e7c 5e3c"},
    {"lance blocker of a rook's rank", "4k4/9/4p4/9/R3L2s1/9/9/9/4K4 b - 1", "5e5c+"},
    {"lance blocker, a pawn target", "4k4/9/4p4/9/R3L2p1/9/9/9/4K4 b - 1", ""},
    // A silver between the bishop and the rook, from rank 4 into the zone:
    // the promoting move first.
    {"silver blocker of a bishop", "4k4/9/2r6/1S7/B8/9/9/9/4K4 b - 1", "8d8c+ 8d8c 8d7e 8d9c+ 8d9c"},
    {"pawn blocker of a bishop", "4k4/9/9/9/4r4/9/2P6/1B7/4K4 b - 1", "7g7f"},
    {"knight blocker of a bishop", "4k4/9/4r4/9/9/1N7/B8/9/4K4 b - 1", "8f7d 8f9d"},
    // Forward to the zone's third rank, then promoting only.
    {"lance blocker of a bishop", "4k4/9/2r6/9/9/9/6L2/7B1/4K4 b - 1", "3g3f 3g3e 3g3d 3g3c+ 3g3b+ 3g3a+"},
    {"king blocker of a bishop", "k8/9/6r2/9/9/3K5/9/9/B8 b - 1", "6f5f 6f6g 6f7f 6f6e 6f5g 6f7e"},
    // Quiet rook moves count where a perpendicular line meets the rook on
    // 5e, or where the forward line runs into the zone up to the frame.
    {"rook blocker of a bishop", "4k4/9/9/9/4r4/3R5/9/1B7/4K4 b - 1",
     "6f5f 6f4f 6f3f 6f2f 6f1f 6f7f 6f8f 6f9f 6f6e 6f6c+ 6f6b+ 6f6a+"},
    // The dragon's diagonal steps first, then its lines: quiet moves count
    // by the perpendicular lines and the diagonal steps ahead (the king).
    {"dragon blocker of a bishop", "4k4/9/9/9/4r4/3+R5/9/1B7/4K4 b - 1", "6f5g 6f7e 6f5f 6f6e 6f6b 6f6a"},
    {"silver blocker of a lance", "4k4/8r/9/9/9/9/9/8S/4K3L b - 1", "1h2i 1h2g"},
    {"horse blocker of a lance", "4k4/8r/9/9/9/9/9/8+B/4K3L b - 1", "1h2h 1h2i 1h2g 1h3f 1h4e 1h5d 1h6c 1h7b 1h8a"},
    {"bishop blocker of a lance", "4k4/8r/9/9/9/9/9/8B/4K3L b - 1", "1h2i 1h2g 1h3f 1h4e 1h5d 1h6c+ 1h7b+ 1h8a+"},
    {"king blocker of a lance", "4k4/8r/9/9/9/9/9/8K/8L b - 1", "1h2h 1h2i 1h2g"},
    {"a pawn the lance outnumbers", "4k4/8p/9/9/9/9/9/8G/4K3L b - 1", "1h2h 1h2g"},
    {"an own piece beyond the blocker", "4k4/8p/8R/9/9/9/9/8G/4K3L b - 1", ""},
    {"gold blocker of a lance", "4k4/8r/9/9/9/9/9/8G/4K3L b - 1", "1h2h 1h2g"},
    {"own pawn in front of the lance", "4k4/8r/9/9/9/9/9/8P/4K3L b - 1", ""},
    {"a lance never uncovers a lance", "4k4/8l/9/9/9/9/9/8G/4K3L b - 1", ""},
    {"nothing on the lance's file", "4k4/9/9/9/9/9/9/9/4K3L b - 1", ""},
};

TEST_F(StageDiscoveredTest, WholeOutputOfEachSection) {
    for (const DiscoveredCase& c : Cases) EXPECT_EQ(Joined(Run(FromSfen(c.sfen))), c.want) << c.name;
}

TEST_F(StageDiscoveredTest, PawnTargetOfALanceInTheEndgame) {
    // In stage 2 a pawn counts only when the lance stands in the zone.
    const char* far = "4k4/8p/9/9/9/9/9/8G/4K3L b - 1";
    const char* near = "4k3p/8G/8L/9/9/9/9/9/4K4 b - 1";
    EvalStage = 2;
    EXPECT_EQ(Joined(Run(FromSfen(far))), "");
    EXPECT_EQ(Joined(Run(FromSfen(near))), "1b2b 1b2a");
    EvalStage = 0;
    EXPECT_EQ(Joined(Run(FromSfen(near))), "1b2b 1b2a");
}

TEST_F(StageDiscoveredTest, ExchangeFilter) {
    const Kyokumen k = FromSfen(Cases[6].sfen);
    // An exchange elsewhere: only moves onto the target squares remain.
    ExchangeKey = ExchangeKeyAnswer(2, 8, 2, 7);
    groundwork::SetTargets({{8, 3}});
    EXPECT_EQ(Joined(Run(k)), "8d8c+ 8d8c");
    // The uncovered rook stands on a target square: everything.
    groundwork::SetTargets({{7, 3}});
    EXPECT_EQ(Joined(Run(k)), Cases[6].want);
}

// A position and its rotated twin give the same moves, rotated.
TEST_F(StageDiscoveredTest, ColourSymmetry) {
    auto sorted = [](std::vector<std::string> v) {
        std::sort(v.begin(), v.end());
        return v;
    };
    std::vector<std::string> sfens;
    for (const DiscoveredCase& c : Cases) sfens.push_back(c.sfen);
    std::mt19937 rng(3);
    for (int game = 0; game < groundwork::PlayoutCount; ++game) {
        Kyokumen k = FromSfen(groundwork::StartSfens()[game % groundwork::StartSfens().size()]);
        std::vector<Sashite> moves;
        groundwork::Playout(&k, &rng, 10 + int(rng() % 80), &moves);
        sfens.push_back(KyokumenToSfen(k));
    }
    int found = 0;
    for (const std::string& sfen : sfens) {
        const Kyokumen k = FromSfen(sfen);
        std::vector<std::string> turned;
        for (const std::string& u : Run(FromSfen(srtest::Mirror(k)))) turned.push_back(RotatedUsi(u));
        const std::vector<std::string> plain = Run(k);
        found += int(plain.size());
        EXPECT_EQ(sorted(turned), sorted(plain)) << sfen;
    }
    EXPECT_GT(found, 0);
}

}  // namespace
