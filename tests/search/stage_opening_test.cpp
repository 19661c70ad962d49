// The opening-tactics stage: each pattern's whole output on small
// positions, the stage and ply bands, the duplicate removal with its stamp
// table, and colour symmetry.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "engine/search/evaluate.h"
#include "engine/search/search_shared.h"
#include "engine/search/stage_list.h"
#include "engine/search/stage_opening.h"
#include "tests/search/search_groundwork_util.h"
#include "tests/search/stage_test_util.h"

namespace {

using groundwork::FromSfen;
using groundwork::MoveRecord;
using stagetest::RotatedUsi;
using stagetest::Turned;
using stagetest::UsisLinked;

// The position and the two records are written by hand and nothing replays the moves, so sfen must
// already show own_prev and last as played. The want text is in list order and is compared
// exactly.
struct OpeningCase {
    const char* name;
    const char* sfen;  // the position after last
    Sashite own_prev;
    Sashite last;
    int ply;
    int stage;
    const char* want;
};

// These are bare colour bits, to be combined with a piece kind as in GP | KomaHISHA; on their own
// they name no piece.
constexpr int SP = KomaSENTE, GP = KomaGOTE;

class StageOpeningTest : public groundwork::ExchangeStateTest {
protected:
    // The stage reaches the generator through the global EvalStage, so it is set afresh on each
    // run. Starting n at -1 exposes a count that is not written, and the checks tie a null head to
    // a count of 0 and require the position to come back unchanged.
    std::string Run(const OpeningCase& c) {
        const Kyokumen k = FromSfen(c.sfen);
        const Kyokumen before = k;
        EvalStage = c.stage;
        int n = -1;
        const Sashite* head = GenOpeningTacticsSashite(k, c.own_prev, c.last, c.ply, &n, buf);
        EXPECT_EQ(KyokumenDifference(before, k), "");
        EXPECT_EQ(head == nullptr, n == 0);
        return UsisLinked(head, n);
    }
    // Each run writes over the same records; the text that Run returns is built before the next
    // one starts.
    Sashite buf[StageListCapacity];
};

// An all-zero record for a missing move. Its my_koma of 0 is what the symmetry test looks at to
// leave it unrotated.
const Sashite None{};

// Piece-square values of sente's pieces and of gote's on the turned squares.
struct SdbValueSet {
    // Squares are given from sente's side; Set writes the matching gote entry.
    int kind;
    int x, y;
    int value;
};

// In the first case the rook stands on 8d: the drops skip 8e, right in front of it, and offer 8f
// and then 8g before the silver on 8h. In the pincer case a silver arriving on 6e has pawns on 5f
// and 7f to either side, and both advance, 5f5e before 7f7e. In the silver guard cases the silver
// prefers 7h and goes to 6h when its own gold holds 7h.
const OpeningCase Cases[] = {
    {"blocking drops from the second square", "4k4/9/9/1r7/9/9/2G6/1S7/4K4 b P 1", None, None, 1, 0, "P*8f P*8g"},
    {"blocking drops in stage 1", "4k4/9/9/1r7/9/9/2G6/1S7/4K4 b P 1", None, None, 1, 1, "P*8f P*8g"},
    {"stage 2: nothing", "4k4/9/9/1r7/9/9/2G6/1S7/4K4 b P 1", None, None, 1, 2, ""},
    {"the square in front occupied", "4k4/9/9/1r7/1p7/9/2G6/1S7/4K4 b P 1", None, None, 1, 0, ""},
    {"no pawn in hand", "4k4/9/9/1r7/9/9/2G6/1S7/4K4 b - 1", None, None, 1, 0, ""},
    {"a pawn on the file", "4k4/9/9/1r7/9/9/1PG6/1S7/4K4 b P 1", None, None, 1, 0, ""},
    {"drop behind the advancing rook", "4k4/9/9/9/9/1rS6/9/9/4K4 b P 1", None, MoveRecord(8, 4, 8, 6, GP | KomaHISHA),
     1, 1, "P*8e"},
    {"rook moved sideways: no drop", "4k4/9/9/9/9/1rS6/9/9/4K4 b P 1", None, MoveRecord(9, 6, 8, 6, GP | KomaHISHA), 1,
     1, ""},
    {"silver pincer, lower file first", "4k4/9/9/9/3s5/2P1P4/9/9/4K4 b - 1", None, MoveRecord(7, 4, 6, 5, GP | KomaGIN),
     1, 0, "5f5e 7f7e"},
    {"silver promoted on the way: no pincer", "4k4/9/9/9/3+s5/2P1P4/9/9/4K4 b - 1", None,
     MoveRecord(7, 4, 6, 5, GP | KomaGIN, 0, 1), 1, 0, ""},
    {"rook in front of a jumped knight", "4k4/9/9/9/2n6/2R6/9/2P6/4K4 b - 1", None,
     MoveRecord(8, 3, 7, 5, GP | KomaKEI), 1, 0, "7f7g"},
    {"bishop in front of a dropped knight", "4k4/9/9/9/2n6/2B6/9/9/4K4 b - 1", None,
     MoveRecord(0, 0, 7, 5, GP | KomaKEI), 1, 0, "7f4i"},
    {"castle against the rook on the bishop's square", "4k4/7r1/9/9/9/9/9/3K5/9 b - 1", None, None, 1, 0, "6h7h"},
    {"castle not at ply 3", "4k4/7r1/9/9/9/9/9/3K5/9 b - 1", None, None, 3, 0, ""},
    {"silver guard", "4k4/9/9/1r7/9/9/9/9/2S1K4 b - 1", None, MoveRecord(8, 2, 8, 4, GP | KomaHISHA), 1, 0, "7i7h"},
    {"silver guard, 7h own", "4k4/9/9/1r7/9/9/9/2G6/2S1K4 b - 1", None, MoveRecord(8, 2, 8, 4, GP | KomaHISHA), 1, 0,
     "7i6h"},
    {"silver guard only at ply 1", "4k4/9/9/1r7/9/9/9/9/2S1K4 b - 1", None, MoveRecord(8, 2, 8, 4, GP | KomaHISHA), 2,
     0, ""},
    {"silver advance and its continuation, once each", "4k4/9/9/9/9/2S6/9/9/4K4 b - 1",
     MoveRecord(7, 7, 7, 6, SP | KomaGIN), None, 2, 0, "7f6e 7f7e 7f8e"},
    {"silver advance, a pawn waits in front", "4k4/9/9/3p5/9/2S6/9/9/4K4 b - 1", None, None, 3, 0, "7f7e 7f8e"},
    {"ranging rook", "4k4/9/9/9/9/9/2B6/1R7/4K4 b - 1", None, None, 1, 0, "8h7h"},
    {"ranging rook from the fifth file", "4k4/9/9/9/9/9/9/4R4/4K4 b - 1", None, None, 3, 0, "5h7h"},
    {"ranging rook on rank 9 and the bishop's retreat", "4k4/9/9/9/9/9/2B6/9/2R1K4 b - 1", None, None, 1, 0,
     "7g8h 7g6h"},
    {"gote: blocking drops", "4k4/1s7/6g2/9/9/7R1/9/9/4K4 w p 1", None, None, 1, 0, "P*2d P*2c"},
    {"gote: the walk ends at a piece", "4k4/7s1/6g2/9/9/7R1/9/9/4K4 w p 1", None, None, 1, 0, "P*2d P*2c"},
};

class StageOpeningSdbTest : public StageOpeningTest {
protected:
    // The table is zeroed after it is saved, so that any rise in value comes from the numbers a
    // case sets and not from the engine's own table.
    void SetUp() override {
        StageOpeningTest::SetUp();
        std::memcpy(saved_, SdbTable, sizeof saved_);
        std::memset(SdbTable, 0, sizeof SdbTable);
    }
    void TearDown() override {
        std::memcpy(SdbTable, saved_, sizeof saved_);
        StageOpeningTest::TearDown();
    }
    // Clears the table first, so values of the case before do not linger. Each value also goes to
    // gote's half on the square turned by 10 - x and 10 - y: 10 for the king on (6, 8) is stored
    // for gote on (4, 2), which gives the rotated twin equal scores.
    static void Set(const std::vector<SdbValueSet>& values) {
        std::memset(SdbTable, 0, sizeof SdbTable);
        for (const SdbValueSet& v : values) {
            const int c = SdbClassTable[v.kind];
            SdbTable[0][c][v.x][v.y] = v.value;
            SdbTable[1][c][10 - v.x][10 - v.y] = v.value;
        }
    }
    // The copies use sizeof saved_, so its shape has to match SdbTable. Squares run from 1 to 9,
    // hence the size 10.
    int saved_[2][SdbClassCount][10][10];
};

TEST_F(StageOpeningTest, WholeOutputOfEachPattern) {
    for (const OpeningCase& c : Cases) EXPECT_EQ(Run(c), c.want) << c.name;
}

// Holds no last move, ply or stage, because the tests supply None, ply 2 and stage 0 for all of
// these.
struct ContinuationCase {
    const char* name;
    const char* sfen;
    Sashite own_prev;
    std::vector<SdbValueSet> sdb;
    const char* want;
};

// King on 6h worth 10: 7g at 14 is a rise of 4 and is offered, 5g at 13 is not. The third case
// values 5f and 4f alike, but 4f lies in front of gote's pawn on 4e and is left out; the silver
// takes 5h, rising from 0 to 3. In the last case 6h has the same value as its neighbours, yet a
// gold cannot step diagonally backward, so it is missing from the output.
const ContinuationCase Continuations[] = {
    // The king steps on where its value rises by more than 3.
    {"king: a rise of 4, not of 3",
     "4k4/9/9/9/9/9/9/3K5/9 b - 1",
     MoveRecord(5, 9, 6, 8, SP | KomaOU),
     {{KomaOU, 6, 8, 10}, {KomaOU, 7, 7, 14}, {KomaOU, 5, 7, 13}},
     "6h7g"},
    {"king: not where it came from",
     "4k4/9/9/9/9/9/9/3K5/9 b - 1",
     MoveRecord(5, 9, 6, 8, SP | KomaOU),
     {{KomaOU, 5, 9, 20}},
     ""},
    // The gold's step forward continues forward or diagonally forward; the
    // silver fills the square the gold left.
    {"gold goes on, the silver fills in",
     "4k4/9/9/9/5p3/9/4G4/9/3S4K b - 1",
     MoveRecord(5, 8, 5, 7, SP | KomaKIN),
     {{KomaKIN, 5, 6, 5}, {KomaKIN, 4, 6, 5}, {KomaGIN, 5, 8, 3}},
     "5g5f 6i5h"},
    {"gold sideways",
     "4k4/9/9/9/9/9/4G4/9/8K b - 1",
     MoveRecord(4, 7, 5, 7, SP | KomaKIN),
     {{KomaKIN, 6, 7, 2}, {KomaKIN, 5, 8, 2}, {KomaKIN, 6, 8, 2}, {KomaKIN, 6, 6, 2}},
     "5g5h 5g6g 5g6f"},
};

TEST_F(StageOpeningSdbTest, ContinuationOfTheOwnPreviousMove) {
    for (const ContinuationCase& c : Continuations) {
        // The values must be in place before Run, since the generator reads the global table.
        Set(c.sdb);
        EXPECT_EQ(Run({c.name, c.sfen, c.own_prev, None, 2, 0, ""}), c.want) << c.name;
        // Only at ply 2.
        EXPECT_EQ(Run({c.name, c.sfen, c.own_prev, None, 1, 0, ""}), "") << c.name;
    }
}

// A position and its rotated twin give the same moves, rotated.
TEST_F(StageOpeningSdbTest, ColourSymmetry) {
    // Runs the twin and turns its moves back, so they can be compared with the unturned want.
    // Records without a piece stay as they are, because they have no squares to rotate.
    auto turned_run = [&](const OpeningCase& c) {
        const std::string sfen = srtest::Mirror(FromSfen(c.sfen));
        const Sashite prev = c.own_prev.my_koma ? Turned(c.own_prev) : c.own_prev;
        const Sashite last = c.last.my_koma ? Turned(c.last) : c.last;
        std::vector<std::string> moves;
        std::string text = Run({c.name, sfen.c_str(), prev, last, c.ply, c.stage, ""});
        for (std::size_t at = 0; at < text.size();) {
            std::size_t sp = text.find(' ', at);
            // The last move has no blank after it, so it runs to the end of the text; an empty
            // text skips the loop and yields no moves.
            if (sp == std::string::npos) sp = text.size();
            moves.push_back(RotatedUsi(text.substr(at, sp - at)));
            at = sp + 1;
        }
        return moves;
    };
    auto sorted = [](std::string text) {
        std::vector<std::string> v;
        for (std::size_t at = 0; at < text.size();) {
            std::size_t sp = text.find(' ', at);
            if (sp == std::string::npos) sp = text.size();
            v.push_back(text.substr(at, sp - at));
            at = sp + 1;
        }
        std::sort(v.begin(), v.end());
        return v;
    };
    // Both sides are sorted, so this checks which moves appear and not their order. The table is
    // still all zeros here, while the whole-output test runs the same cases on the table as it
    // finds it, so these patterns must not depend on piece-square values.
    for (const OpeningCase& c : Cases) {
        std::vector<std::string> t = turned_run(c);
        std::sort(t.begin(), t.end());
        EXPECT_EQ(t, sorted(c.want)) << c.name;
    }
    for (const ContinuationCase& c : Continuations) {
        Set(c.sdb);
        const OpeningCase oc{c.name, c.sfen, c.own_prev, None, 2, 0, c.want};
        std::vector<std::string> t = turned_run(oc);
        std::sort(t.begin(), t.end());
        EXPECT_EQ(t, sorted(c.want)) << c.name;
    }
}

TEST_F(StageOpeningTest, StampSlotsStayInTheTable) {
    // A drop on file 9 sums to 17 * 0x27 + 33 - 1125 = -429: slot 83.
    Sashite drop = MoveRecord(0, 0, 9, 1, SP | KomaFU);
    EXPECT_EQ(StageByteStampSlot(drop), 83);
    EXPECT_EQ(StageByteStampSlot(MakePassSashite(0)), 0);
    // File 0 as origin covers the drops, and the odd origin files carry the promotion flag. The
    // three piece codes spread the sums on both sides, so a missing residue step would show as a
    // slot outside 0 to 255.
    for (int fx = 0; fx <= 9; ++fx)
        for (int tx = 1; tx <= 9; ++tx)
            for (int y = 1; y <= 9; ++y)
                for (const int code : {SP | KomaFU, GP | KomaRYU, GP | KomaOU}) {
                    const int slot = StageByteStampSlot(MoveRecord(fx, 10 - y, tx, y, code, 0, fx & 1));
                    EXPECT_GE(slot, 0);
                    EXPECT_LT(slot, 256);
                }
}

TEST_F(StageOpeningTest, StaleStampsNeverSuppressAMove) {
    // This case yields two drops, P*8f and P*8g. By the byte-slot formula they sum to -139 and
    // -106, slots 117 and 150, and both slots may still carry a stamp when the next run begins.
    const OpeningCase& c = Cases[0];
    const std::string first = Run(c);
    // The same node count again: the slots hold this call's stamp already.
    EXPECT_EQ(Run(c), first);
    // A new count makes the old stamps stale; going back afterwards repeats a count that was used
    // before and also leaves the global as it was found. The output must be the same in all four
    // runs.
    SearchNodeCount += 1;
    EXPECT_EQ(Run(c), first);
    SearchNodeCount -= 1;
    EXPECT_EQ(Run(c), first);
}

}  // namespace
