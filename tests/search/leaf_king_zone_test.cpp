// The king-zone term of the leaf evaluation by exact values: positions with
// kings, golds and a lance only, so that no other term of stages 1 and 2 is
// present.
#include <gtest/gtest.h>

#include <string>

#include "engine/board/board.h"
#include "engine/search/evaluate.h"
#include "engine/search/leaf_eval.h"
#include "engine/search/search.h"
#include "tests/common/engine_test_util.h"

namespace {

class LeafKingZoneTest : public testing::Test {
protected:
    void SetUp() override { SearchResetAll(); }
    void TearDown() override { SearchResetAll(); }
    static int LeafAt(const Kyokumen& k, int stage) {
        EvalStage = stage;
        const int no_strategy[2] = {0, 0};
        PrepareStageTables(k, stage, no_strategy);
        return EvaluateLeaf(k);
    }
};

struct ZoneCase {
    const char* name;
    const char* sfen;  // the zone of sente's king on 5i is attacked
    int stage1, stage2;
};

}  // namespace

// Sente's king on 5i: the squares ahead are 4h (file offset -1), 5h and 6h
// (+1), level 4i and 6i; nothing behind.  Stage 1 weighs them 2 ahead and 1
// level, stage 2 7, 9, 7 ahead and 5 level; the factor is 15 (fewer
// defenders than attackers), 11 (as many, the opponent holding a gold,
// silver, knight or lance), 7 (as many otherwise), 3 (more defenders); an
// opponent's piece there costs its value / 25 or 40 (stage 1), / 15 or 30
// (stage 2), the larger divisor when sente has more attackers on it.
TEST_F(LeafKingZoneTest, ExactValues) {
    const ZoneCase cases[] = {
        {"no attack", "8k/9/9/9/9/9/9/9/4K4 b - 1", 0, 0},
        // Gote's gold on 5g attacks 4h, 5h and 6h, each defended by the king.
        {"as many, nothing in hand", "8k/9/9/9/9/9/4g4/9/4K4 b - 1", -3 * 2 * 7, -(7 + 9 + 7) * 7},
        {"as many, a pawn in hand", "8k/9/9/9/9/9/4g4/9/4K4 b p 1", -3 * 2 * 7, -(7 + 9 + 7) * 7},
        {"as many, a lance in hand", "8k/9/9/9/9/9/4g4/9/4K4 b l 1", -3 * 2 * 11, -(7 + 9 + 7) * 11},
        {"as many, a gold in hand", "8k/9/9/9/9/9/4g4/9/4K4 b g 1", -3 * 2 * 11, -(7 + 9 + 7) * 11},
        // Golds on 5g and 4g: 5h and 4h attacked twice, 6h once.
        {"fewer defenders", "8k/9/9/9/9/9/4gg3/9/4K4 b - 1", -(2 + 2) * 15 - 2 * 7, -(9 + 7) * 15 - 7 * 7},
        // Gote's lance behind the gold attacks 5h by x-ray: attacks are
        // counted with the x-ray ones.
        {"x-ray attacker", "8k/9/9/9/9/4l4/4g4/9/4K4 b - 1", -2 * 15 - 2 * 2 * 7, -9 * 15 - 2 * 7 * 7},
        // Sente's gold on 6i adds a defender of 5h and 6h.
        {"more defenders", "8k/9/9/9/9/9/4g4/9/3GK4 b - 1", -(2 + 2) * 3 - 2 * 7, -(9 + 7) * 3 - 7 * 7},
        // Gote's gold on 5h, defended by the one on 5g: 690 / 25 (stage 1),
        // 690 / 15 (stage 2); it attacks 4h, 6h (with 5g: twice), 4i and 6i.
        {"opponent's piece", "8k/9/9/9/9/9/4g4/4g4/4K4 b - 1", -690 / 25 - 2 * 2 * 15 - 2 * 1 * 7,
         -690 / 15 - 2 * 7 * 15 - 2 * 5 * 7},
        // The same with sente's gold on 4i defending 5h too: / 40 and / 30.
        {"opponent's piece, more defenders", "8k/9/9/9/9/9/4g4/4g4/4KG3 b - 1", -690 / 40 - 2 * 15 - 2 * 7 - 1 * 7,
         -690 / 30 - 7 * 15 - 7 * 7 - 5 * 7},
        // The king on 5h: gote's gold on 4h attacks 4i and 5i behind it and
        // 4g ahead (the gold itself is not attacked by gote).
        {"behind the king", "8k/9/9/9/9/9/9/4Kg3/9 b - 1", -(1 + 1 + 2) * 7, -(3 + 3 + 7) * 7},
        // The king on the edge: 9h and 8h only, 8i level.
        {"king on the edge", "8k/9/9/9/9/9/g8/9/K8 b - 1", -2 * 2 * 7, -(9 + 7) * 7},
    };
    for (const ZoneCase& c : cases) {
        SCOPED_TRACE(c.name);
        const Kyokumen k = srtest::FromSfen(c.sfen);
        EXPECT_EQ(LeafAt(k, 1), c.stage1);
        EXPECT_EQ(LeafAt(k, 2), c.stage2);
        // Gote's king in the turned position: the same cost, counted for gote.
        const Kyokumen turned = srtest::FromSfen(srtest::Mirror(k));
        EXPECT_EQ(LeafAt(turned, 1), -c.stage1);
        EXPECT_EQ(LeafAt(turned, 2), -c.stage2);
    }
    // Stage 0 has no king-zone term.
    EXPECT_EQ(LeafAt(srtest::FromSfen(cases[1].sfen), 0), 0);
}
