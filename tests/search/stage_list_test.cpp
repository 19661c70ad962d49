// Stage lists: sequences and run conditions, the append filter with its
// back-and-forth rules and stamps, late-move reductions, the pawn-push
// capture.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/search/stage_list.h"
#include "tests/search/search_groundwork_util.h"

namespace {

using groundwork::FromSfen;
using groundwork::MoveRecord;

// Walks the row up to StageEnd and leaves that marker out of the result, so the expected lists
// hold stage codes alone. The loop has no length check: a row without the marker would send it
// past the row's end.
std::vector<int> Sequence(int code) {
    std::vector<int> out;
    for (const int* s = StageSequence(code); *s != StageEnd; ++s) out.push_back(*s);
    return out;
}

// After codes 3, 7 and 8 the stages 3 and 7 drop out of the full row, while a pass cuts the walk
// down to five stages. The vectors are compared in order, so two swapped stages fail as well as a
// missing one.
TEST(StageSequence, RowsByTheStageOfTheMove) {
    const std::vector<int> after_pass = {1, 0, 5, 6, 9};
    const std::vector<int> full = {1, 2, 3, 4, 0, 5, 6, 7, 8, 9};
    const std::vector<int> without_escapes = {1, 2, 4, 0, 5, 6, 8, 9};
    EXPECT_EQ(Sequence(StagePass), after_pass);
    for (int code : {1, 2, 4, 5, 6, 9}) EXPECT_EQ(Sequence(code), full) << code;
    for (int code : {3, 7, 8}) EXPECT_EQ(Sequence(code), without_escapes) << code;
    EXPECT_EQ(Sequence(StageInnerMove), full) << "an unknown code walks the root's row";
    // The marker is required in the last cell of the row, which is what guarantees that a walk
    // such as Sequence stops. The longest list here has ten stages, so a row needs at least eleven
    // cells.
    for (const auto& row : StageSequenceTable) EXPECT_EQ(row[StageSequenceLength - 1], StageEnd);
}

// Every condition in favour of running; each case then changes one thing.
StageRunState Open() {
    // Value-initialisation puts the fields not named below, such as in_check, exchange_key and
    // reply_found, at zero, their favourable setting. The two futility fields need -1 instead,
    // because 0 already closes stages, as the case "futile, G -1" shows.
    StageRunState s{};
    s.futility = -1;
    s.grand_futility = -1;
    s.hash_move_valid = 1;
    s.killers_present = 1;
    s.remaining = 3;
    s.ply = 2;
    return s;
}

// Probes the codes in ascending order, not in the order of a stage sequence, so the expected lists
// are sorted by code and say nothing about when a stage runs.
std::vector<int> Running(const StageRunState& s) {
    std::vector<int> out;
    for (int code = 0; code <= 9; ++code)
        if (StageRuns(code, s)) out.push_back(code);
    return out;
}

TEST(StageRuns, Conditions) {
    struct Case {
        const char* name;
        StageRunState state;
        std::vector<int> running;
    };
    std::vector<Case> cases;
    cases.push_back({"all open", Open(), {0, 1, 2, 3, 4, 5, 6, 7, 8, 9}});
    // One variable serves all cases. push_back stores a copy, so later edits leave earlier cases
    // alone, but s has to be reset with Open() or the changes of the case before carry over.
    StageRunState s = Open();
    s.in_check = 1;
    cases.push_back({"in check", s, {1, 2, 9}});
    s = Open();
    s.exchange_key = 0x10;
    cases.push_back({"exchange key", s, {1, 2, 5, 6, 9}});
    s = Open();
    s.futility = 0;
    cases.push_back({"futile, G -1", s, {1, 2, 5, 6, 9}});
    // There is no reset here on purpose of the case: futility stays 0 from above, and raising
    // grand_futility from -1 to 1 brings back stages 3 and 7 but not 0, 4 and 8.
    s.grand_futility = 1;
    cases.push_back({"futile, G set", s, {1, 2, 3, 5, 6, 7, 9}});
    s = Open();
    // Three fields change together, so the loss of stages 0, 1 and 4 is their joint effect; a
    // failure here does not tell which field closed which stage.
    s.tried_begins_with_pass = 1;
    s.hash_move_valid = 0;
    s.killers_present = 0;
    cases.push_back({"pass tried, no hash, no killers", s, {2, 3, 5, 6, 7, 8, 9}});
    s = Open();
    s.reply_found = 1;
    cases.push_back({"reply found", s, {0, 1, 2, 3, 4, 5, 6, 9}});
    s = Open();
    s.escape_futile = 1;
    s.remaining = 1;
    s.ply = 4;
    cases.push_back({"escape futile, remaining 1, P 4", s, {0, 1, 2, 3, 4, 5}});
    for (const Case& c : cases) EXPECT_EQ(Running(c.state), c.running) << c.name;
    // The end marker must answer 0 even with every condition open, so that a caller asking about
    // it does not take it for a stage.
    EXPECT_EQ(StageRuns(StageEnd, Open()), 0);
}

// A second argument of -1 keeps the depth, while 0 and 1 both take one ply off, so 3 becomes 2.
// Depth 0 stays 0 and does not fall to -1.
TEST(StageRuns, AttackDepth) {
    EXPECT_EQ(AttackStageDepth(3, -1), 3);
    EXPECT_EQ(AttackStageDepth(3, 0), 2);
    EXPECT_EQ(AttackStageDepth(3, 1), 2);
    EXPECT_EQ(AttackStageDepth(0, 1), 0);
}

// ---------------------------------------------------------------------------
// ReduceLateMoves.

std::vector<int> Reduced(int length, int ply, int new_depth, int code) {
    // The entries link to each other by address, so the vector gets its full length before any
    // pointer is taken; growing it later could move the entries and leave the links dangling. The
    // result lists depth_adjust by index, which is also list order.
    std::vector<RootEntry> entries(length);
    for (int i = 0; i < length; ++i) {
        entries[i] = RootEntry{};
        entries[i].prev = i > 0 ? &entries[i - 1] : nullptr;
        entries[i].next = i + 1 < length ? &entries[i + 1] : nullptr;
    }
    ReduceLateMoves(length ? &entries[0] : nullptr, ply, new_depth, code);
    std::vector<int> out;
    for (const RootEntry& e : entries) out.push_back(e.depth_adjust);
    return out;
}

// Expands (count, value) pairs: {10, 0}, {1, -1}, {3, -2} becomes ten zeros, one -1 and three -2,
// fourteen values that must match the list length of the case.
std::vector<int> Runs(std::initializer_list<std::pair<int, int>> runs) {
    std::vector<int> out;
    for (auto [count, value] : runs) out.insert(out.end(), count, value);
    return out;
}

TEST(ReduceLateMoves, Thresholds) {
    struct Case {
        const char* name;
        int length, ply, new_depth, code;
        std::vector<int> expected;
    };
    // The r in the names is new_depth - ply, held between 1 and 5. For "r 3", 5 - 2 = 3: indexes 0
    // to 14 keep their depth, 15 to 24 lose one, 25 loses two and 26 to 29 lose three. The last
    // four rows apply the same steps with r 2 or r 1; where the list earns an extra ply, every
    // value is one higher, so 0, -1, -2 turns into 1, 0, -1.
    const Case cases[] = {
        {"r 2: index 10 loses one, 11 on two", 14, 3, 5, StageAttack, Runs({{10, 0}, {1, -1}, {3, -2}})},
        {"r 1: a list of 10 keeps every ply", 10, 4, 5, StageAttack, Runs({{10, 0}})},
        {"r 1: index 10 loses one, no more", 13, 4, 5, StageAttack, Runs({{10, 0}, {3, -1}})},
        {"r 3", 30, 2, 5, StageAttack, Runs({{15, 0}, {10, -1}, {1, -2}, {4, -3}})},
        {"r 4", 32, 1, 5, StageAttack, Runs({{20, 0}, {10, -1}, {2, -2}})},
        {"r 7 as r 5", 50, 1, 8, StageAttack, Runs({{25, 0}, {10, -1}, {10, -2}, {5, -3}})},
        {"r 0 as r 1", 12, 5, 5, StageAttack, Runs({{10, 0}, {2, -1}})},
        {"capture list, P <= depth / 2", 12, 2, 4, StageCapture, Runs({{10, 1}, {1, 0}, {1, -1}})},
        {"capture list, P above depth / 2", 12, 3, 5, StageCapture, Runs({{10, 0}, {1, -1}, {1, -2}})},
        {"escape list at P 4", 11, 4, 5, StageEscape, Runs({{10, 1}, {1, 0}})},
        {"escape list at P 5", 11, 5, 6, StageEscape, Runs({{10, 0}, {1, -1}})},
    };
    for (const Case& c : cases) EXPECT_EQ(Reduced(c.length, c.ply, c.new_depth, c.code), c.expected) << c.name;
    // With length 0 the head passed in is null, so the reduction has to accept an empty list.
    EXPECT_TRUE(Reduced(0, 1, 3, StageAttack).empty());
}

// ---------------------------------------------------------------------------
// Stamp slots.

TEST(StageStamps, PassAndDropSlotsReadNoUnwrittenField) {
    // A drop has from_x 0, and its slot must come from that alone. The huge from_y would throw the
    // slot far out of range if it were added in, as it is for the board move below, where 9 + 9
    // gives 18.
    Sashite drop = MoveRecord(0, 0, 5, 5, KomaSENTE | KomaKIN);
    drop.from_y = 0x7FFFFFFF;  // a drop's from_y is never written
    EXPECT_EQ(StageStampSlot(drop), 0);
    Sashite pass = MakePassSashite(GOTE);
    pass.from_y = -1000;
    EXPECT_EQ(StageStampSlot(pass), 29);
    EXPECT_EQ(StageStampSlot(PackedMovePass), 29);
    EXPECT_EQ(StageStampSlot(PackSashite(drop)), 0);
    const Sashite board = MoveRecord(9, 9, 9, 8, KomaSENTE | KomaKYOU);
    EXPECT_EQ(StageStampSlot(board), 18);
    EXPECT_EQ(StageStampSlot(PackSashite(board)), 18);
}

// The % operator rounds toward zero, so -429 % 256 is -173; adding 256 gives 83, and the outer %
// brings sums that were not negative back below 256.
int Residue256(int v) { return ((v % 256) + 256) % 256; }

TEST(StageStamps, ByteSlotsAreResiduesInRange) {
    // Sums that are negative: the slot is their residue, never below 0.
    const Sashite drop = MoveRecord(0, 0, 9, 1, KomaSENTE | KomaFU);
    // Pins the sum that the literal 83 is derived from. If the piece codes change, this line fails
    // first and shows that the expected slot has to be worked out again.
    EXPECT_EQ(17 * drop.my_koma + 33 * 1 - 125 * 9, -429);
    EXPECT_EQ(StageByteStampSlot(drop), 83);
    const Sashite board = MoveRecord(1, 1, 9, 1, KomaSENTE | KomaHISHA);
    // The sum is 17 + 11 - 1071 + 33 + 33 = -977, whose residue is 47. The 0x21 stands in the
    // place of my_koma, and promote adds nothing here.
    EXPECT_EQ(StageByteStampSlot(board), Residue256(17 + 11 - 119 * 9 + 33 + 0x21));
    EXPECT_EQ(StageByteStampSlot(MakePassSashite(SENTE)), 0);
    // Every move of a few positions.
    for (const std::string& sfen : groundwork::StartSfens()) {
        Kyokumen k = FromSfen(sfen);
        for (const Sashite& m : groundwork::LegalMoves(&k)) {
            const int slot = StageByteStampSlot(m);
            ASSERT_GE(slot, 0);
            ASSERT_LT(slot, StageByteStampSlots);
            // A drop uses a different formula, chosen by from_x being 0: it leaves from_y out and
            // weighs the piece code by 17 instead.
            const int sum = m.from_x == 0
                                ? 17 * m.my_koma + 33 * m.to_y - 125 * m.to_x
                                : 17 * m.from_x + 11 * m.from_y - 119 * m.to_x + 33 * m.to_y + m.my_koma + m.promote;
            ASSERT_EQ(slot, Residue256(sum));
        }
    }
}

// ---------------------------------------------------------------------------
// AppendStageMoves.

class AppendStageMovesTest : public ::testing::Test {
protected:
    // Ply and node count are globals that the append reads: ply 2 is high enough for the reversal
    // rule, and the node count serves as the stamp. Both are saved so that TearDown can put them
    // back for other tests.
    void SetUp() override {
        saved_ply_ = SearchPly;
        saved_count_ = SearchNodeCount;
        SearchPly = 2;
        SearchNodeCount = 1000;
    }
    void TearDown() override {
        SearchPly = saved_ply_;
        SearchNodeCount = saved_count_;
    }
    // Follows the next links and checks at each entry that prev points back, that the stage code
    // is the one asked for and that the other fields are zero. The final count catches a list that
    // is cut short or runs on past n.
    static std::vector<std::string> Listed(const RootEntry* entries, int n, int code) {
        std::vector<std::string> out;
        const RootEntry* prev = nullptr;
        int linked = 0;
        for (const RootEntry* e = n ? &entries[0] : nullptr; e; prev = e, e = e->next, ++linked) {
            EXPECT_EQ(e->prev, prev);
            EXPECT_EQ(e->stage, code);
            EXPECT_EQ(e->value, 0);
            EXPECT_EQ(e->done, 0);
            EXPECT_EQ(e->depth_adjust, 0);
            out.push_back(SashiteToUsi(*e->move));
        }
        EXPECT_EQ(linked, n);
        return out;
    }
    int saved_ply_ = 0;
    int saved_count_ = 0;
    // Successive calls within one test write over the same entries, so leftovers of an earlier
    // call must not show through in a later list.
    RootEntry entries_[StageListCapacity];
};

constexpr int SR = KomaSENTE | KomaHISHA;
constexpr int GR = KomaGOTE | KomaHISHA;
constexpr int GP = KomaGOTE | KomaFU;
constexpr int GG = KomaGOTE | KomaKIN;

// Stands for the absence of a move, with file -1 and no piece. It differs from a pass, which is a
// move with a stamp slot of its own.
const Sashite NoMove = MoveRecord(-1, 0, -1, 0, 0);

TEST_F(AppendStageMovesTest, TriedMovesAreSkippedPassesAndDropsIncluded) {
    // Gote replies: a pass, a drop (its from_y left unwritten), board moves.
    Sashite drop = MoveRecord(0, 0, 5, 5, GG);
    // The tried drop below was built with from_y 0, so the two match only if from_y is left out of
    // both the slot and the comparison.
    drop.from_y = 0x40000000;
    Sashite moves[5] = {MakePassSashite(GOTE), drop, MoveRecord(8, 2, 8, 5, GR), MoveRecord(3, 3, 3, 4, GP),
                        MoveRecord(2, 7, 3, 7, GR)};
    Sashite* head = LinkSashiteBuffer(moves, 5);
    // These stamp slots 29, 0, 9 and 6. The listed 8b8e falls in slot 10, which is unstamped,
    // while 2g3g has 2 + 7 = 9 and survives only because the stamp match is followed by a
    // comparison of the whole move.
    const PackedMove tried[] = {PackedMovePass, PackSashite(MoveRecord(0, 0, 5, 5, GG)),
                                PackSashite(MoveRecord(4, 5, 3, 4, GP)),  // slot 9, as 2g3g's
                                PackSashite(MoveRecord(3, 3, 3, 4, GP))};
    // The pass (slot 29), the drop (slot 0) and 3c3d are tried; 2g3g shares a
    // stamped slot with a tried move but is not one.
    const int n = AppendStageMoves(entries_, head, StageKiller, tried, 4, NoMove, NoMove);
    EXPECT_EQ(Listed(entries_, n, StageKiller), (std::vector<std::string>{"8b8e", "2g3g"}));
    // Another call's stamp: the same slots no longer match, nothing is
    // skipped.
    ++SearchNodeCount;
    // A count of 0 means the tried array is not consulted, though the pointer is passed. The same
    // head is used again, so the first call must have left the source links intact.
    const int m = AppendStageMoves(entries_, head, StageAttack, tried, 0, NoMove, NoMove);
    EXPECT_EQ(m, 5);
}

TEST_F(AppendStageMovesTest, BackAndForthRules) {
    // a: sente's rook 2h-5h; b: gote's rook 8b-5b before it.  Gote's 5b-8b
    // undoes b while a could be undone: skipped from P 2 on.
    const Sashite a = MoveRecord(2, 8, 5, 8, SR);
    const Sashite b = MoveRecord(8, 2, 5, 2, GR);
    // Both moves start on 5b, where b ended, but only the first returns to 8b, where b began; the
    // second shows that leaving the square is not enough to be dropped.
    Sashite moves[2] = {MoveRecord(5, 2, 8, 2, GR), MoveRecord(5, 2, 6, 2, GR)};
    Sashite* head = LinkSashiteBuffer(moves, 2);
    EXPECT_EQ(Listed(entries_, AppendStageMoves(entries_, head, StageAttack, nullptr, 0, a, b), StageAttack),
              (std::vector<std::string>{"5b6b"}));
    SearchPly = 1;
    EXPECT_EQ(AppendStageMoves(entries_, head, StageAttack, nullptr, 0, a, b), 2) << "the reversal rule needs P 2";
    SearchPly = 2;
    EXPECT_EQ(AppendStageMoves(entries_, head, StageAttack, nullptr, 0, NoMove, b), 2) << "no a: filters off";
    EXPECT_EQ(AppendStageMoves(entries_, head, StageAttack, nullptr, 0, a, NoMove), 2) << "no b: filters off";
    // The same rules as the root list's filter.
    for (const Sashite& q : moves) EXPECT_EQ(IsBackAndForthMove(q, a, b, true), &q == &moves[0] ? 1 : 0);
}

TEST_F(AppendStageMovesTest, StopsAtCapacity) {
    // All the moves are identical, yet the list fills to capacity: the append compares with the
    // tried moves, not with entries it has already made.
    std::vector<Sashite> moves(StageListCapacity + 40, MoveRecord(7, 7, 7, 6, KomaSENTE | KomaFU));
    Sashite* head = LinkSashiteBuffer(moves.data(), int(moves.size()));
    EXPECT_EQ(AppendStageMoves(entries_, head, StageAttack, nullptr, 0, NoMove, NoMove), StageListCapacity);
    // The source list still has 40 moves to go at this point, so the last entry must end the list
    // by itself.
    EXPECT_EQ(entries_[StageListCapacity - 1].next, nullptr);
}

// ---------------------------------------------------------------------------
// GenPawnPushCapture.

TEST(GenPawnPushCapture, Cases) {
    struct Case {
        const char* name;
        const char* sfen;  // after b, the other side (S) having moved since
        Sashite b;
        const char* capture;  // nullptr: none
    };
    // The pawn is looked for on b's destination and takes one square ahead, down the board for
    // gote and up for sente. From 5f a gote pawn lands on rank g, and the single record returned
    // is the promoting form. For the dropped pawn the origin does not matter.
    const Case cases[] = {
        {"gote pawn takes", "4k4/9/9/4p4/4S4/9/9/9/4K4 w - 1", MoveRecord(5, 3, 5, 4, GP), "5d5e"},
        {"promotes in gote's camp", "4k4/9/9/9/9/4p4/4S4/9/4K4 w - 1", MoveRecord(5, 5, 5, 6, GP), "5f5g+"},
        {"a dropped pawn", "4k4/9/9/4p4/4S4/9/9/9/4K4 w - 1", MoveRecord(0, 0, 5, 4, GP), "5d5e"},
        {"sente pawn takes", "4k4/9/9/4s4/4P4/9/9/9/4K4 b - 1", MoveRecord(5, 6, 5, 5, KomaSENTE | KomaFU), "5e5d"},
        {"nothing in front", "4k4/9/9/4p4/9/9/9/9/4K4 w - 1", MoveRecord(5, 3, 5, 4, GP), nullptr},
        {"own piece in front", "4k4/9/9/4p4/4s4/9/9/9/4K4 w - 1", MoveRecord(5, 3, 5, 4, GP), nullptr},
        {"pawn gone", "4k4/9/9/9/4S4/9/9/9/4K4 w - 1", MoveRecord(5, 3, 5, 4, GP), nullptr},
        {"not a pawn", "4k4/9/9/4g4/4S4/9/9/9/4K4 w - 1", MoveRecord(5, 3, 5, 4, GG), nullptr},
        {"promoted", "4k4/9/9/9/9/4+p4/4S4/9/4K4 w - 1", MoveRecord(5, 5, 5, 6, GP, 0, 1), nullptr},
        {"a pass", "4k4/9/9/4p4/4S4/9/9/9/4K4 w - 1", MakePassSashite(GOTE), nullptr},
        {"no move", "4k4/9/9/4p4/4S4/9/9/9/4K4 w - 1", NoMove, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Kyokumen k = FromSfen(c.sfen);
        Sashite out{};
        const int r = GenPawnPushCapture(k, c.b, &out);
        // A fatal check, because the lines below read out, which holds a move only when the result
        // is 1.
        ASSERT_EQ(r, c.capture ? 1 : 0);
        if (!c.capture) continue;
        EXPECT_EQ(SashiteToUsi(out), c.capture);
        // The record is the engine's own legal move, field for field.
        bool legal = false;
        for (const Sashite& m : groundwork::LegalMoves(&k)) legal = legal || SameSashite(m, out);
        EXPECT_TRUE(legal);
        // The piece numbers are compared with the board itself: the mover's on the origin square
        // and the captured piece's on the destination.
        EXPECT_EQ(out.my_number, k.BanAt(out.from_x, out.from_y));
        EXPECT_EQ(out.his_number, k.BanAt(out.to_x, out.to_y));
    }
}

}  // namespace
