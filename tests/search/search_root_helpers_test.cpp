// The root search's helpers, each on a table of cases from its rules: the
// time decision after a depth, the depth's statistics line, the mate
// probes after a pass and after each evasion, the futility filter and the
// cut of the root list, the order of lance drops and the legality filter.
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "engine/board/board.h"
#include "engine/search/search_evasion.h"
#include "engine/search/search_shared.h"
#include "engine/tsume/ntsume.h"
#include "platform/clock.h"
#include "tests/common/engine_test_util.h"

namespace {

using srtest::FromSfen;
using srtest::Usi;

class SearchRootHelpers : public ::testing::Test {
protected:
    void SetUp() override {
        SearchResetAll();
        SetRandomSeed(1);
        InitHashKeyTables();
        NTsumeResetAll();
    }
    void TearDown() override { SearchResetAll(); }
};

// The moves of a position as a root list over a buffer the test owns.
struct ListFixture {
    std::vector<Sashite> moves;
    std::vector<RootEntry> entries;
    RootEntry* head = nullptr;

    ListFixture(const Kyokumen& k, const std::vector<std::string>& usi) {
        moves.reserve(usi.size());
        for (const std::string& u : usi) moves.push_back(Usi(k, u.c_str()));
        Rebuild();
    }
    void Rebuild() {
        entries.assign(moves.size(), RootEntry{});
        Sashite* linked = LinkSashiteBuffer(moves.data(), static_cast<int>(moves.size()));
        head = MakeRootList(entries.data(), linked, RootStageCode);
    }
    std::vector<std::string> Order(const RootEntry* from = nullptr) const {
        std::vector<std::string> out;
        for (const RootEntry* e = from ? from : head; e; e = e->next) out.push_back(SashiteToUsi(*e->move));
        return out;
    }
};

// Every link of the list agrees with its neighbour's.
void ExpectWellLinked(const RootEntry* head) {
    ASSERT_NE(head, nullptr);
    EXPECT_EQ(head->prev, nullptr);
    for (const RootEntry* e = head; e->next; e = e->next) EXPECT_EQ(e->next->prev, e);
}

// ---------------------------------------------------------------------------
TEST_F(SearchRootHelpers, TimeIsUpAfterDepthAboveTwoThirdsOfALimitOfFiveSecondsOrMore) {
    struct Case {
        int limit;
        std::uint32_t elapsed;
        int expected;
    } cases[] = {
        {499, 100000, 0},                                       // a short limit never stops between depths
        {0, 5, 0},        {-20, 5, 0},          {500, 330, 0},  // 0.66 x 500 = 330: strictly greater needed
        {500, 331, 1},    {1000, 660, 0},       {1000, 661, 1},       {3000, 1980, 0},
        {3000, 1981, 1},  {1000000, 659999, 0}, {1000000, 660001, 1},
    };
    for (const Case& c : cases) {
        SearchTimeLimit = c.limit;
        EXPECT_EQ(IsTimeUpAfterDepth(c.elapsed), c.expected) << c.limit << " " << c.elapsed;
    }
}

TEST_F(SearchRootHelpers, EndDepthStatisticsGivesHundredthsSinceTheStartAcrossTheWrap) {
    platform::ScopedFakeClock clock;
    struct Case {
        std::uint32_t start, now, expected;
    } cases[] = {
        {1000, 1000, 0}, {1000, 1009, 0}, {1000, 1010, 1}, {1000, 13345, 1234}, {0xFFFFFF00u, 0x100u, 51},
    };
    for (const Case& c : cases) {
        SearchStartTime = c.start;
        clock.Set(c.now);
        EXPECT_EQ(EndDepthStatistics(3), c.expected) << c.start << " " << c.now;
    }
    DebugCapture capture;
    SearchStop = 0;
    EndDepthStatistics(4);
    EXPECT_NE(capture.text().find("== 深さ4終了"), std::string::npos) << capture.text();
    capture.clear();
    SearchStop = 1;
    EndDepthStatistics(5);
    EXPECT_NE(capture.text().find("== 深さ5途中打ちきり"), std::string::npos) << capture.text();
}

// ---------------------------------------------------------------------------
// Gote would mate with G*5h (the pawn on 5g guards it) if sente passed.
const char PassMateSfen[] = "4k4/9/9/9/9/9/4p4/9/4K4 b g 1";

TEST_F(SearchRootHelpers, TsumeAfterPassFindsTheMateAPassAllowsAndBudgetsTheSolve) {
    struct Case {
        const char* sfen;
        int limit;
        int expected;
        int budget;  // the mate search's time budget it leaves
    } cases[] = {
        {PassMateSfen, 3000, 1, 150},
        {PassMateSfen, 1000, 1, 50},
        {PassMateSfen, 3001, 1, 150},
        {PassMateSfen, 100000, 1, 150},
        {"4k4/9/9/9/9/9/9/9/4K4 b g 1", 2000, 0, 100},  // no guard: the king takes the gold
        {"4k4/9/9/9/9/9/9/9/4K4 b - 1", 40, 0, 2},
        // A stop gives the solve no time; so does a limit below zero (a
        // negative budget would read as a huge one).
        {"4k4/9/9/9/9/9/9/9/4K4 b - 1", 0, 0, 0},
        {"4k4/9/9/9/9/9/9/9/4K4 b - 1", -100, 0, 0},
    };
    for (const Case& c : cases) {
        Kyokumen k = FromSfen(c.sfen);
        const Kyokumen before = k;
        SearchTimeLimit = c.limit;
        NTsumeHashClear();
        NTsumeClearMateCache();
        InitChangedSquareLists();
        EXPECT_EQ(TsumeAfterPass(&k), c.expected) << c.sfen;
        EXPECT_EQ(nMAX_TIME_PLY_TSUME.load(), c.budget) << c.sfen << " " << c.limit;
        EXPECT_EQ(KyokumenDifference(before, k), "") << c.sfen;
        EXPECT_EQ(ChangedSquarePly, 0);  // the pass was recorded and taken back
    }
}

// Sente in check from the dragon on 5g, its gold on 6h; gote holds a gold.
// After 6h5h and 5i4i gote mates, after 6h5g (the dragon taken) it does not.
const char EvasionSfen[] = "4k4/9/9/9/9/9/4+r4/3G5/4K4 b g 1";

// The evasions of a position by the search's generator, as USI texts.
std::vector<std::string> EvasionTexts(const Kyokumen& k, Sashite* buf, Sashite** head, int* count) {
    *head = GenSearchEscapeSashite(k, count, buf);
    std::vector<std::string> out;
    for (Sashite* m = *head; m; m = m->next) out.push_back(SashiteToUsi(*m));
    return out;
}

TEST_F(SearchRootHelpers, RemoveTsumedMovesDropsTheEvasionsAfterWhichTheOpponentMates) {
    Kyokumen k = FromSfen(EvasionSfen);
    ASSERT_TRUE(IsOute(k, 0));
    const Kyokumen before = k;
    static Sashite buf[SashiteBufferSize];
    Sashite* head = nullptr;
    int count = 0;
    const std::vector<std::string> all = EvasionTexts(k, buf, &head, &count);
    ASSERT_EQ(count, 4);

    // Which evasions leave gote a forced mate, solve by solve, each with the
    // budget RemoveTsumedMoves gives it.
    nMAX_TIME_PLY_TSUME = (400 / 2) / count;
    std::set<std::string> mated;
    {
        Kyokumen w = k;
        static Sashite b2[SashiteBufferSize];
        int n = 0;
        for (Sashite* m = GenSearchEscapeSashite(w, &n, b2); m; m = m->next) {
            DoSashite(&w, *m, 0);
            Sashite mate{};
            if (NTsumeSolve(&w, &mate) == NTsumeResultMate) mated.insert(SashiteToUsi(*m));
            UndoSashite(&w, *m, 0);
        }
    }
    EXPECT_EQ(mated, (std::set<std::string>{"6h5h", "5i4i"}));

    NTsumeHashClear();
    NTsumeClearMateCache();
    nMAX_TIME_PLY_TSUME = 400;
    PassMateThreat = 1;
    SearchTimeLimit = 300;
    const int original = count;
    head = RemoveTsumedMoves(&k, head, &count);
    EXPECT_EQ(PassMateThreat, 0);
    EXPECT_EQ(nMAX_TIME_PLY_TSUME.load(), (400 / 2) / original);
    EXPECT_EQ(SearchTimeLimit.load(), 300);
    EXPECT_EQ(KyokumenDifference(before, k), "");
    std::vector<std::string> kept;
    for (Sashite* m = head; m; m = m->next) kept.push_back(SashiteToUsi(*m));
    EXPECT_EQ(count, static_cast<int>(kept.size()));
    std::vector<std::string> expected;
    for (const std::string& u : all)
        if (!mated.count(u)) expected.push_back(u);
    EXPECT_EQ(kept, expected);
}

// A stop written before or during the probes stays a stop: the limit is not
// set back to a running one.
TEST_F(SearchRootHelpers, RemoveTsumedMovesLeavesAStoppedLimitStopped) {
    for (const int limit : {0, -1, -300}) {
        Kyokumen k = FromSfen(EvasionSfen);
        static Sashite buf[SashiteBufferSize];
        Sashite* head = nullptr;
        int count = 0;
        EvasionTexts(k, buf, &head, &count);
        nMAX_TIME_PLY_TSUME = limit;  // the stop entry writes both
        SearchTimeLimit = limit;
        RemoveTsumedMoves(&k, head, &count);
        EXPECT_EQ(SearchTimeLimit.load(), limit);
        EXPECT_EQ(nMAX_TIME_PLY_TSUME.load(), 0);  // no time for a solve, not a huge budget
    }
}

// ---------------------------------------------------------------------------
// Sente holds a rook, a lance and a pawn and has no pawn on file 5.
const char DropSfen[] = "4k4/9/9/9/9/9/9/9/4K4 b RLP 1";

TEST_F(SearchRootHelpers, RemoveFutileRootMovesUnlinksTheFutileMovesOfTheDepth) {
    const Kyokumen k = FromSfen(DropSfen);
    struct Case {
        int depth;
        std::vector<std::string> kept;
    } cases[] = {
        // L*5b with a pawn in hand is futile at every depth.
        {2, {"R*5e", "R*5c", "L*5e", "P*5e", "5i4h"}},
        // From depth 3 a lance drop in front of an empty unguarded square too.
        {3, {"R*5e", "R*5c", "P*5e", "5i4h"}},
        // From depth 4 a rook drop outside the enemy camp too.
        {4, {"R*5c", "P*5e", "5i4h"}},
    };
    for (const Case& c : cases) {
        ListFixture f(k, {"L*5b", "R*5e", "R*5c", "L*5e", "P*5e", "5i4h"});
        RootEntry* head = RemoveFutileRootMoves(k, f.head, c.depth);
        EXPECT_EQ(f.Order(head), c.kept) << c.depth;
        ExpectWellLinked(head);
    }
}

TEST_F(SearchRootHelpers, CutRootListKeepsTheBestMoveAndTheTableCount) {
    const Kyokumen k = FromSfen(DropSfen);
    EXPECT_EQ(RootCutTable[4].keep, 593);
    EXPECT_EQ(RootCutTable[5].extra, 593);
    EXPECT_EQ(RootCutTable[11].keep, 5);
    const std::vector<std::string> moves = {"L*5b", "R*5e", "R*5c", "L*5e", "P*5e", "5i4h", "5i6h", "5i5h"};
    struct Case {
        int depth;
        std::vector<std::string> order;
    } cases[] = {
        // The futile best move stays first.
        {2, {"L*5b", "R*5e", "R*5c", "L*5e", "P*5e", "5i4h", "5i6h", "5i5h"}},
        {4, {"L*5b", "R*5c", "P*5e", "5i4h", "5i6h", "5i5h"}},
        {6, {"L*5b", "R*5c", "P*5e", "5i4h", "5i6h", "5i5h"}},
        // Depth 11 and deeper keep five entries.
        {11, {"L*5b", "R*5c", "P*5e", "5i4h", "5i6h"}},
        {15, {"L*5b", "R*5c", "P*5e", "5i4h", "5i6h"}},
    };
    for (const Case& c : cases) {
        ListFixture f(k, moves);
        EXPECT_EQ(CutRootList(k, f.head, c.depth), static_cast<int>(c.order.size())) << c.depth;
        EXPECT_EQ(f.Order(), c.order) << c.depth;
        ExpectWellLinked(f.head);
    }
}

TEST_F(SearchRootHelpers, CutRootListAtFiveOfALongerListOfQuietMoves) {
    const Kyokumen k = FromSfen("startpos");
    ListFixture f(k, {"7g7f", "2g2f", "6g6f", "5g5f", "4g4f", "3g3f", "1g1f", "9g9f"});
    EXPECT_EQ(CutRootList(k, f.head, 11), 5);
    EXPECT_EQ(f.Order(), (std::vector<std::string>{"7g7f", "2g2f", "6g6f", "5g5f", "4g4f"}));
    ListFixture g(k, {"7g7f", "2g2f", "6g6f"});
    EXPECT_EQ(CutRootList(k, g.head, 11), 3);  // shorter lists stay whole
    EXPECT_EQ(CutRootList(k, nullptr, 3), 0);
}

// ---------------------------------------------------------------------------
// Gote's gold on 5c, file 5 empty down to sente's pawn on 5h; sente holds
// lances.
TEST_F(SearchRootHelpers, ReorderLanceDropsPutsTheDropFromFurthestBackFirst) {
    struct Case {
        const char* sfen;
        std::vector<std::string> in, out;
    } cases[] = {
        // L*5d attacks the gold; L*5g, the furthest back before the pawn
        // (the last candidate in the list), goes in front of it.
        {"4k4/9/4g4/9/9/9/9/4P4/4K4 b 2L 1", {"L*5d", "L*5e", "L*5g", "L*5f"}, {"L*5f", "L*5d", "L*5e", "L*5g"}},
        {"4k4/9/4g4/9/9/9/9/4P4/4K4 b 2L 1", {"L*5d", "L*5g", "L*5f"}, {"L*5f", "L*5d", "L*5g"}},
        {"4k4/9/4g4/9/9/9/9/4P4/4K4 b 2L 1", {"L*5d", "L*5e"}, {"L*5e", "L*5d"}},
        // A drop earlier in the list is no candidate.
        {"4k4/9/4g4/9/9/9/9/4P4/4K4 b 2L 1", {"L*5e", "L*5d"}, {"L*5e", "L*5d"}},
        // Another file is no candidate.
        {"4k4/9/4g4/9/9/9/9/4P4/4K4 b 2L 1", {"L*5d", "L*4e"}, {"L*5d", "L*4e"}},
        // The square behind the drop is occupied: nothing changes.
        {"4k4/9/4g4/9/4P4/9/9/9/4K4 b 2L 1", {"L*5d", "L*5f"}, {"L*5d", "L*5f"}},
        // Behind the first occupied cell is no candidate.
        {"4k4/9/4g4/9/9/4P4/9/9/4K4 b 2L 1", {"L*5d", "L*5g", "L*5e"}, {"L*5e", "L*5d", "L*5g"}},
        // No enemy piece in front of the drop.
        {"4k4/9/9/9/9/9/9/4P4/4K4 b 2L 1", {"L*5d", "L*5g"}, {"L*5d", "L*5g"}},
        {"4k4/9/4G4/9/9/9/9/4P4/4K4 b 2L 1", {"L*5d", "L*5g"}, {"L*5d", "L*5g"}},
        // Up to the frame when the file is empty behind.
        {"4k4/9/4g4/9/9/9/9/9/3K5 b 2L 1", {"L*5d", "L*5f", "L*5i"}, {"L*5i", "L*5d", "L*5f"}},
        // Gote's view: forward is down the board.
        {"4k4/4p4/9/9/9/9/4G4/9/4K4 w 2l 1", {"L*5f", "L*5e", "L*5c"}, {"L*5c", "L*5f", "L*5e"}},
        // Other moves in between stay in their order.
        {"4k4/9/4g4/9/9/9/9/4P4/4K4 b 2L 1", {"5i4h", "L*5d", "5i6h", "L*5g"}, {"5i4h", "L*5g", "L*5d", "5i6h"}},
    };
    for (const Case& c : cases) {
        const Kyokumen k = FromSfen(c.sfen);
        ListFixture f(k, c.in);
        RootEntry* head = ReorderLanceDrops(k, f.head);
        EXPECT_EQ(f.Order(head), c.out) << c.sfen;
        ExpectWellLinked(head);
    }
}

// Called on the part after the best move, the best move keeps its place.
TEST_F(SearchRootHelpers, ReorderLanceDropsOnTheRestOfTheListKeepsTheFirstEntry) {
    const Kyokumen k = FromSfen("4k4/9/4g4/9/9/9/9/4P4/4K4 b 2L 1");
    ListFixture f(k, {"5i4h", "L*5d", "L*5g"});
    ReorderLanceDrops(k, f.head->next);
    EXPECT_EQ(f.Order(), (std::vector<std::string>{"5i4h", "L*5g", "L*5d"}));
    ExpectWellLinked(f.head);
}

// ---------------------------------------------------------------------------
TEST_F(SearchRootHelpers, RemoveIllegalRootMovesKeepsTheLegalMovesOnly) {
    struct Case {
        const char* sfen;
        std::vector<std::string> in, out;
    } cases[] = {
        // The bishop on 5h is pinned by the rook on 5a; the king may not
        // step where the pawn on 4g attacks.
        {"4r3k/9/9/9/9/9/5p3/4B4/4K4 b - 1", {"5h4g", "5i4i", "5i4h", "5i6h"}, {"5i4i", "5i6h"}},
        // P*1b mates (the gold on 2c guards it, gote's lance blocks 2a): no
        // pawn-drop mate;
        // P*1c gives no mate.
        {"7lk/9/7G1/9/9/9/9/9/K8 b P 1", {"P*1b", "P*2b", "2c1c"}, {"P*2b", "2c1c"}},
    };
    for (const Case& c : cases) {
        Kyokumen k = FromSfen(c.sfen);
        const Kyokumen before = k;
        std::vector<Sashite> moves;
        for (const std::string& u : c.in) moves.push_back(Usi(k, u.c_str()));
        Sashite* head = LinkSashiteBuffer(moves.data(), static_cast<int>(moves.size()));
        int count = static_cast<int>(moves.size());
        head = RemoveIllegalRootMoves(&k, head, &count);
        std::vector<std::string> kept;
        for (Sashite* m = head; m; m = m->next) kept.push_back(SashiteToUsi(*m));
        EXPECT_EQ(kept, c.out) << c.sfen;
        EXPECT_EQ(count, static_cast<int>(c.out.size()));
        EXPECT_EQ(KyokumenDifference(before, k), "");
    }
}

}  // namespace
