// The piece-family rules of the target-square test, one position per rule:
// the horse's and dragon's single steps with their empty-square rules, the
// squares a piece already attacks, the lance stopping at the first occupied
// square, sliders walking on past attacked squares, and the by-code test
// that never counts an empty square.
#include <gtest/gtest.h>

#include <utility>
#include <vector>

#include "engine/search/exchange_key.h"
#include "tests/search/search_groundwork_util.h"

using groundwork::FromSfen;
using groundwork::SetTargets;

namespace {

class TargetSquareFamiliesTest : public groundwork::ExchangeStateTest {};

struct FamilyCase {
    const char* name;
    const char* sfen;  // sente to move, no exchange key
    int fx, fy, tx, ty;
    std::vector<std::pair<int, int>> targets;
    int depth;
    int want;
};

}  // namespace

TEST_F(TargetSquareFamiliesTest, EachFamilyRule) {
    const FamilyCase cases[] = {
        // The horse 7h-5f: its orthogonal step 4f reaches gote's silver.
        {"horse step onto an enemy piece", "k8/9/9/9/9/5s3/9/2+B6/8K b - 1", 7, 8, 5, 6, {{4, 6}}, 0, 1},
        // The same step onto an empty square: rule B counts it at depth 3 or
        // less when no enemy pawn stands ahead of it, else only above depth 3.
        {"horse step, empty, nothing ahead", "k8/9/9/9/9/9/9/2+B6/8K b - 1", 7, 8, 5, 6, {{4, 6}}, 2, 1},
        {"horse step, empty, pawn ahead", "k8/9/9/9/5p3/9/9/2+B6/8K b - 1", 7, 8, 5, 6, {{4, 6}}, 2, 0},
        {"horse step, empty, pawn ahead, deep", "k8/9/9/9/5p3/9/9/2+B6/8K b - 1", 7, 8, 5, 6, {{4, 6}}, 4, 1},
        // The dragon 9f-5f: its diagonal step 4e reaches gote's gold.
        {"dragon step onto an enemy piece", "k8/9/9/9/5g3/+R8/9/9/8K b - 1", 9, 6, 5, 6, {{4, 5}}, 0, 1},
        // An empty square by the dragon's step: rule A, only above depth 3.
        {"dragon step, empty, shallow", "k8/9/9/9/9/+R8/9/9/8K b - 1", 9, 6, 5, 6, {{4, 5}}, 3, 0},
        {"dragon step, empty, deep", "k8/9/9/9/9/+R8/9/9/8K b - 1", 9, 6, 5, 6, {{4, 5}}, 4, 1},
        // Squares the piece attacks already are no new attack: the dragon
        // 5e-5f attacked 4e from 5e, the horse 5e-5f attacked 4f.
        {"dragon step onto a square it attacks", "k8/9/9/9/4+Rg3/9/9/9/8K b - 1", 5, 5, 5, 6, {{4, 5}}, 0, 0},
        {"horse step onto a square it attacks", "k8/9/9/9/4+B4/5g3/9/9/8K b - 1", 5, 5, 5, 6, {{4, 6}}, 0, 0},
        // The lance 5i-5g sees up to gote's pawn on 5f, not the gold behind.
        {"lance stops at the first piece", "k8/9/9/9/4g4/4p4/9/9/4L3K b - 1", 5, 9, 5, 7, {{5, 5}}, 0, 0},
        {"lance reaches the first piece", "k8/9/9/9/4g4/9/9/9/4L3K b - 1", 5, 9, 5, 7, {{5, 5}}, 0, 1},
        // The rook 9e-8e walks on past 7e and gote's pawn on 6e, which it
        // attacked from 9e, to the gold on 5e.
        {"rook walks past attacked squares", "8k/9/9/9/R2pg4/9/9/9/8K b - 1", 9, 5, 8, 5, {{5, 5}}, 0, 1},
        // The bishop 9a-8b walks past 7c and gote's pawn on 6d, which it
        // attacked from 9a, to the gold on 5e.
        {"bishop walks past attacked squares", "B7k/9/9/3p5/4g4/9/9/9/8K b - 1", 9, 1, 8, 2, {{5, 5}}, 0, 1},
        // A rook's line onto an empty target square: rule B.
        {"rook line, empty target", "8k/9/9/9/R8/9/9/9/8K b - 1", 9, 5, 5, 5, {{5, 3}}, 2, 1},
    };
    for (const FamilyCase& c : cases) {
        SCOPED_TRACE(c.name);
        const Kyokumen k = FromSfen(c.sfen);
        SetTargets(c.targets);
        ExchangeKey = 0;
        const int number = k.BanAt(c.fx, c.fy);
        ASSERT_LT(number, KomaCount);
        EXPECT_EQ(MoveHitsTargetSquares(k, number, 0, 0, c.tx, c.ty, c.depth), c.want);
    }
}

// The by-code test has no depth: an empty target square never counts, where
// the board test of the same rook line counts it (rule B above).
TEST_F(TargetSquareFamiliesTest, ByCodeNeverCountsAnEmptySquare) {
    const Kyokumen k = FromSfen("8k/9/9/9/9/9/9/9/8K b R 1");
    SetTargets({{5, 3}});
    ExchangeKey = 0;
    EXPECT_EQ(MoveHitsTargetSquaresByCode(k, KomaHISHA | KomaSENTE, 0, 0, 5, 5), 0);
    const Kyokumen piece = FromSfen("8k/9/4g4/9/9/9/9/9/8K b R 1");
    EXPECT_EQ(MoveHitsTargetSquaresByCode(piece, KomaHISHA | KomaSENTE, 0, 0, 5, 5), 1);
    // A gold by code: its step onto the empty target does not count either.
    const Kyokumen gold = FromSfen("8k/9/9/9/9/9/9/9/8K b G 1");
    SetTargets({{5, 4}});
    EXPECT_EQ(MoveHitsTargetSquaresByCode(gold, KomaKIN | KomaSENTE, 0, 0, 5, 5), 0);
    EXPECT_EQ(MoveHitsTargetSquaresByCode(gold, KomaHISHA | KomaSENTE, 0, 0, 5, 7), 0);
}
