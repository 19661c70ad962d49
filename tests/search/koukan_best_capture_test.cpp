// The best capture of the side to move is always a move that keeps its own
// king out of attack: a pinned capturer, a capture that ignores a check and
// a king stepping into an attacked square are never returned.
#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "engine/board/board.h"
#include "engine/search/joseki.h"
#include "engine/search/koukan.h"
#include "engine/search/search.h"
#include "tests/common/engine_test_util.h"
#include "tests/search/search_groundwork_util.h"

namespace {

using srtest::FromSfen;

class BestCaptureTest : public testing::Test {
protected:
    void SetUp() override { SearchResetAll(); }
    void TearDown() override { SearchResetAll(); }
};

struct BestCaptureCase {
    const char* name;
    const char* sfen;
    const char* best;  // USI of the returned capture, "" when none is returned
};

TEST_F(BestCaptureTest, NeverExposesTheOwnKing) {
    const BestCaptureCase cases[] = {
        // The silver on 4h is pinned by the bishop on 1e: the gold takes.
        {"pinned silver, gold takes", "4k4/9/9/9/8b/9/5p3/4GS3/4K4 b - 1", "5h4g"},
        // The same for gote, the position turned round.
        {"gote's pinned silver", "4k4/3sg4/3P5/9/B8/9/9/9/4K4 w - 1", "5b6c"},
        // The only capturer is pinned by a rook on the file: nothing to take.
        {"lone pinned capturer", "4r3k/9/9/9/9/3p5/4G4/9/4K4 b - 1", ""},
        // A pin by a lance counts like one by a rook.
        {"pinned by a lance", "4l3k/9/9/9/9/3p5/4G4/9/4K4 b - 1", ""},
        // A pinned piece may still take along its pin line.
        {"rook takes the pinning rook", "4r3k/9/9/9/9/9/9/4R4/4K4 b - 1", "5h5a+"},
        // In check from the rook on 5a, the free pawn on 3g may not be taken.
        {"capture that ignores a check", "k3r4/9/9/9/9/9/6p2/6G2/4K4 b - 1", ""},
        // In check, taking the checker is the answer.
        {"capture of the checker", "k8/9/9/9/9/9/6p2/4rG3/4K4 b - 1", "4h5h"},
        // Double check: only the king may move; it takes the rook next to it.
        {"double check, the king takes", "k8/9/9/9/9/9/2b6/4r4/3GK4 b - 1", "5i5h"},
        // The king may not step back along the checking line onto a pawn.
        {"king backing along the check", "4r3k/9/9/9/4K4/4p4/9/9/9 b - 1", ""},
    };
    for (const BestCaptureCase& c : cases) {
        SCOPED_TRACE(c.name);
        const Kyokumen k = FromSfen(c.sfen);
        Sashite s{};
        const int found = MaxKoukanGain(k, &s);
        EXPECT_EQ(found, c.best[0] != '\0');
        if (found) {
            EXPECT_EQ(SashiteToUsi(s), c.best);
            EXPECT_EQ(IsSashiteLegal(k, s), 1) << SashiteToUsi(s);
        }
    }
}

// Over random games, every capture returned is one of the position's legal
// moves with the recorded pieces.
TEST_F(BestCaptureTest, ReturnedCaptureIsLegalInRandomGames) {
    std::mt19937 rng(13);
    int returned = 0;
    for (int game = 0; game < groundwork::PlayoutCount; ++game) {
        Kyokumen k = FromSfen(groundwork::StartSfens()[game % groundwork::StartSfens().size()]);
        for (int ply = 0; ply < groundwork::PlayoutLength; ++ply) {
            std::vector<Sashite> legal = srtest::LegalMoves(&k);
            if (legal.empty()) break;
            Sashite s{};
            if (MaxKoukanGain(k, &s)) {
                ++returned;
                bool listed = false;
                for (const Sashite& m : legal)
                    listed |= m.from_x == s.from_x && m.from_y == s.from_y && m.to_x == s.to_x && m.to_y == s.to_y &&
                              m.promote == s.promote && m.my_number == s.my_number && m.his_number == s.his_number &&
                              m.my_koma == s.my_koma && m.his_koma == s.his_koma;
                ASSERT_TRUE(listed) << KyokumenToSfen(k) << " gives " << SashiteToUsi(s);
            }
            const Sashite m = groundwork::RandomMovePreferringChecks(k, legal, &rng);
            DoSashite(&k, m, 0);
        }
    }
    EXPECT_GT(returned, 0);
}

}  // namespace
