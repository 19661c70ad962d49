// The futility filter of the root move list.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "engine/search/search.h"
#include "engine/board/board.h"
#include "engine/search/evaluate.h"
#include "engine/search/muda.h"
#include "tests/common/engine_test_util.h"

namespace {

using srtest::FromSfen;

// Asks IsMudaSashite about single moves in small positions and compares its answer, 1 for futile
// and 0 for worth searching, with one worked out by hand. A position comes from FromSfen, and
// UsiToSashite turns the move text into the Sashite that is judged. The answer depends on the
// depth and on global tables (SdbTable, the king tables, EvalStage), so the fixture resets that
// state first and two tests then write chosen entries. The last test runs RemoveMudaSashite over a
// whole generated list and checks that the returned chain and the count still agree.
struct MudaCase {
    const char* name;
    const char* sfen;
    const char* usi;
    // The same move can change its answer with depth, so cases often come in pairs on both sides
    // of a limit.
    int depth;
    int expected;
};

class MudaTest : public testing::Test {
protected:
    // The tests write into global tables, and the expected answers start from tables in which a
    // move gains no square value.
    void SetUp() override { SearchResetAll(); }
};

TEST_F(MudaTest, TableOfCases) {
    // The pawn stands on 2d, so 2h2e stops right in front of it. The two cases using this position
    // differ only in depth, which pins the limit: 3 keeps the move, 4 drops it.
    const char* rook_pawn = "4k4/9/9/7p1/9/9/9/7R1/4K4 b - 1";
    const MudaCase cases[] = {
        // Rook toward an enemy pawn in front, nothing captured.
        {"rook to the pawn, depth 4", rook_pawn, "2h2e", 4, 1},
        {"rook to the pawn, depth 3", rook_pawn, "2h2e", 3, 0},
        {"rook captures", "4k4/9/9/7p1/7g1/9/9/7R1/4K4 b - 1", "2h2e", 4, 0},
        {"rook, bishop covers the front", "4k4/9/9/7p1/9/9/4B4/7R1/4K4 b - 1", "2h2e", 4, 0},
        {"rook, no pawn in front", "4k4/9/9/9/9/9/9/7R1/4K4 b - 1", "2h2e", 6, 0},
        {"gote rook to sente's pawn", "4k4/1r7/9/9/9/9/1P7/9/4K4 w - 1", "8b8f", 4, 1},
        // Unpromoted lance leaving a square the opponent does not attack.
        {"lance, quiet origin", "4k4/9/9/9/9/9/9/9/L3K4 b - 1", "9i9e", 1, 1},
        {"lance, attacked origin", "4k4/9/9/9/9/9/9/1s7/L3K4 b - 1", "9i9e", 1, 0},
        {"lance promotes", "4k4/9/9/L8/9/9/9/9/4K4 b - 1", "9d9c+", 1, 0},
        {"lance captures", "4k4/9/9/p8/9/9/9/9/L3K4 b - 1", "9i9d", 1, 0},
        {"gold move", "4k4/9/9/9/9/9/9/4G4/4K4 b - 1", "5h5g", 9, 0},
        // Rook drops.
        {"rook drop attacked, depth 3", "4k4/9/9/4p4/9/9/9/9/4K4 b R 1", "R*5e", 3, 1},
        {"rook drop attacked, depth 2", "4k4/9/9/4p4/9/9/9/9/4K4 b R 1", "R*5e", 2, 0},
        {"rook drop outside the camp, depth 3", "4k4/9/9/9/9/9/9/9/4K4 b R 1", "R*5e", 3, 0},
        {"rook drop outside the camp, depth 4", "4k4/9/9/9/9/9/9/9/4K4 b R 1", "R*5e", 4, 1},
        {"rook drop in the camp, depth 4", "4k4/9/9/9/9/9/9/9/4K4 b R 1", "R*5c", 4, 0},
        // Bishop drops.
        {"bishop drop, depth 2", "4k4/9/9/9/9/9/9/9/4K4 b B 1", "B*5e", 2, 0},
        {"bishop drop, no target", "4k4/9/9/9/9/9/9/9/4K4 b B 1", "B*5e", 3, 1},
        {"bishop drop aims at a gold", "4k4/7g1/9/9/9/9/9/9/4K4 b B 1", "B*5e", 3, 0},
        {"bishop drop aims at an own attacked piece", "4k4/9/9/9/9/4p4/4S4/9/4K4 b B 1", "B*4f", 3, 0},
        {"bishop drop in the camp", "4k4/9/9/9/9/9/9/9/4K4 b B 1", "B*9c", 3, 0},
        // Gold drops.
        {"gold drop before a pawn, undefended, depth 3", "4k4/9/9/4p4/9/9/9/9/4K4 b G 1", "G*5e", 3, 1},
        {"gold drop before a pawn, defended, depth 3", "4k4/9/9/4p4/9/4R4/9/9/4K4 b G 1", "G*5e", 3, 0},
        {"gold drop, depth 3", "4k4/9/9/9/9/9/9/9/4K4 b G 1", "G*5e", 3, 0},
        {"gold drop, depth 4, no target", "4k4/9/9/9/9/9/9/9/4K4 b G 1", "G*5e", 4, 1},
        {"gold drop, depth 4, reaches a pawn", "4k4/9/9/5p3/9/9/9/9/4K4 b G 1", "G*5e", 4, 0},
        {"gold drop, depth 4, defended before a pawn", "4k4/9/9/4p4/9/4R4/9/9/4K4 b G 1", "G*5e", 4, 1},
        // Silver drops: backed by an own pawn in the enemy camp goes on to the value test.
        {"silver drop before a pawn, backed, in the camp", "4k4/9/4p4/9/4P4/9/9/9/4K4 b S 1", "S*5d", 4, 1},
        {"silver drop, depth 4, reaches a gold", "4k4/9/9/5g3/9/9/9/9/4K4 b S 1", "S*5e", 4, 0},
        // Lance drops.
        {"lance drop on the second rank with a pawn in hand", "4k4/9/9/9/9/9/9/9/4K4 b LP 1", "L*1b", 1, 1},
        {"lance drop on the second rank, pawn on the file", "4k4/9/9/9/9/9/8P/9/4K4 b LP 1", "L*1b", 2, 0},
        {"lance drop, empty quiet square behind, depth 3", "4k4/9/9/9/9/9/8P/9/4K4 b LP 1", "L*1b", 3, 1},
        {"lance drop, square behind attacked", "4k4/9/9/7n1/9/9/9/9/4K4 b L 1", "L*1e", 3, 0},
        {"lance drop on the last rank", "4k4/9/9/9/9/9/9/9/4K4 b L 1", "L*1i", 3, 0},
        {"gote lance drop on its second rank", "4k4/9/9/9/9/9/9/9/4K4 w lp 1", "L*9h", 1, 1},
        // Knight and pawn drops never.
        {"knight drop", "4k4/9/9/9/9/9/9/9/4K4 b N 1", "N*5e", 9, 0},
        {"pawn drop", "4k4/9/9/4p4/9/9/9/9/4K4 b P 1", "P*5e", 9, 0},
    };
    for (const MudaCase& c : cases) {
        const Kyokumen k = FromSfen(c.sfen);
        Sashite m;
        // A failed conversion ends the whole test here, because m would not hold the move that the
        // next line judges.
        ASSERT_TRUE(UsiToSashite(k, c.usi, &m)) << c.name << " " << c.usi;
        EXPECT_EQ(IsMudaSashite(k, m, c.depth), c.expected) << c.name << " " << c.usi;
    }
}

TEST_F(MudaTest, ImprovingSquareValueIsNeverFutile) {
    const Kyokumen k = FromSfen("4k4/9/9/7p1/9/9/9/7R1/4K4 b - 1");
    Sashite m;
    ASSERT_TRUE(UsiToSashite(k, "2h2e", &m));
    EXPECT_EQ(IsMudaSashite(k, m, 6), 1);
    // The indices are side, class, file, rank. With 2e at 1 and 2h still lower, the move gains
    // value and is kept although the rook rule applies.
    SdbTable[0][0][2][5] = 1;  // the rook's square value rises
    EXPECT_EQ(IsMudaSashite(k, m, 6), 0);
    // Now 2h and 2e both hold 1. A gain of zero does not count as an improvement, so only a strict
    // rise protects the move.
    SdbTable[0][0][2][8] = 1;  // equal: the rules decide again
    EXPECT_EQ(IsMudaSashite(k, m, 6), 1);
}

TEST_F(MudaTest, GoldValueTestReadsKingTables) {
    // In stage 1 the placement value comes from the king-relative tables.
    std::memset(OwnKingTable, 0, sizeof OwnKingTable);
    std::memset(EnemyKingTable, 0, sizeof EnemyKingTable);
    const Kyokumen k = FromSfen("4k4/9/9/9/9/9/9/9/4K4 b G 1");
    Sashite m;
    ASSERT_TRUE(UsiToSashite(k, "G*5h", &m));
    // Set after the ASSERT, which could leave the test early; the EXPECT lines below do not
    // return, so the reset to 0 at the end is reached.
    EvalStage = 1;
    EXPECT_EQ(IsMudaSashite(k, m, 4), 1);
    // The third index is the drop rank minus the king's rank, shifted by 8: 8 - 9 + 8 = 7. The
    // last is 0 because gold and king share file 5. The entry 715 gives 715 - 765 = -50, the
    // lowest result that still keeps the drop.
    OwnKingTable[0][0][(8 - 9) + 8][0] = 765 - 50;  // V - 765 = -50: worth it
    EXPECT_EQ(IsMudaSashite(k, m, 4), 0);
    // One point less gives 714 - 765 = -51, and the drop is futile again, so the limit lies
    // exactly between these two values.
    OwnKingTable[0][0][(8 - 9) + 8][0] = 765 - 51;
    EXPECT_EQ(IsMudaSashite(k, m, 4), 1);
    EvalStage = 0;
}

TEST_F(MudaTest, RemoveAtDepthTwoKeepsDropsButSecondRankLances) {
    const Kyokumen k = FromSfen("4k4/9/9/9/9/9/9/9/4K4 b RBGSNLP 1");
    static Sashite buf[SashiteBufferSize];
    int n = 0;
    Sashite* head = GenAllSashite(k, &n, buf);
    const int before = n;
    // The returned head must replace the old one, since the first move of the list may itself be
    // removed; n is lowered along with it.
    head = RemoveMudaSashite(k, head, &n, 2);
    EXPECT_EQ(before - n, 9);  // a lance drop on rank 2 of every file
    int walked = 0, lance_rank2 = 0, drops = 0;
    for (Sashite* m = head; m; m = m->next) {
        ++walked;
        // A from_x of 0 marks a drop, as board files run from 1 to 9.
        if (m->from_x == 0) ++drops;
        if (m->from_x == 0 && KomaKind(m->my_koma) == KomaKYOU && m->to_y == 2) ++lance_rank2;
    }
    EXPECT_EQ(walked, n);
    EXPECT_EQ(lance_rank2, 0);
    // With 79 empty squares, rook, bishop, gold and silver alone give 4 * 79 = 316 drops, so
    // passing 400 shows that lance, knight and pawn drops survive too.
    EXPECT_GT(drops, 400);
    // Deeper, more goes.
    int n4 = 0;
    // The same buffer is filled again, so the walk over the first list has to be finished before
    // this call.
    Sashite* h4 = GenAllSashite(k, &n4, buf);
    // Only the count matters here, so the new head is not kept. Depth 4 also drops moves such as
    // R*5e, which the case table keeps at depth 3.
    RemoveMudaSashite(k, h4, &n4, 4);
    EXPECT_LT(n4, n);
}

}  // namespace
