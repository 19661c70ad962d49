// The mate-in-one test: its pretest and check filter on small positions, its
// answers against a brute-force search with the reference rules generator on
// positions from random games, and the root list's back-and-forth filter.
#include <gtest/gtest.h>

#include <random>
#include <set>
#include <string>
#include <vector>

#include "engine/search/mate_in_one.h"
#include "tests/search/mate_in_one_reference.h"
#include "tests/search/search_groundwork_util.h"

namespace {

using groundwork::FromSfen;
using groundwork::MoveRecord;
using srtest::Mirror;

// The checks the filter keeps, as USI texts.
std::set<std::string> FilteredChecks(const Kyokumen& k) {
    static Sashite buf[SashiteBufferSize];
    int n = 0;
    Sashite* head = GenOuteSashite(k, &n, buf);
    head = FilterMateCandidateChecks(k, head, &n);
    std::set<std::string> out;
    int linked = 0;
    for (const Sashite* q = head; q; q = q->next, ++linked) out.insert(SashiteToUsi(*q));
    EXPECT_EQ(linked, n) << "the count follows the list";
    return out;
}

std::set<std::string> AllChecks(const Kyokumen& k) {
    static Sashite buf[SashiteBufferSize];
    int n = 0;
    std::set<std::string> out;
    for (const Sashite* q = GenOuteSashite(k, &n, buf); q; q = q->next) out.insert(SashiteToUsi(*q));
    return out;
}

struct MateCase {
    const char* name;
    const char* sfen;
    int pretest;
    int mate;
};

TEST(MateInOne, SmallPositions) {
    const MateCase cases[] = {
        // Gold dropped on the king's head with a pawn behind it.
        {"head gold", "4k4/9/4P4/9/9/9/9/9/4K4 b G 1", 1, 1},
        // Only a pawn in hand and nothing near: the free squares stay free.
        {"free neighbours", "4k4/9/9/9/9/9/9/9/4K4 b P 1", 0, 0},
        // The gold has no support: the king takes it.
        {"unsupported gold", "4k4/9/9/9/9/9/9/9/4K4 b G 1", 0, 0},
        // A supported gold moved next to the king (the silver on 4c promotes
        // in the mask as a gold would not).
        {"gold move with silver", "4k4/9/3GS4/9/9/9/9/9/4K4 b - 1", 1, 1},
        // The supported gold covers, but 4b and 6b stay open.
        {"gold covers, king runs", "4k4/9/9/4P4/9/9/9/9/4K4 b G 1", 0, 0},
        // A pawn drop is the only mate (the gold on 6c is pinned, the king
        // may not step next to gote's): it counts as a mate here.
        {"pawn drop", "3lkl3/3n1n3/1r1G1K3/9/9/9/9/9/9 b P 1", 1, 1},
        // Without the pawn the gold's move looks like mate, but it leaves
        // sente's king to the rook.
        {"pinned gold", "3lkl3/3n1n3/1r1G1K3/9/9/9/9/9/9 b - 1", 1, 0},
        // Pawns are not tried by the pretest: a lone pawn-drop mate passes.
        {"pawn drop unseen", "3lkl3/3n1n3/9/4L4/9/9/9/9/4K4 b P 1", 0, 0},
        // Knight-smothered king: the pretest has no knight drop, so it passes
        // over this mate.
        {"smothered by a knight", "3gkg3/3spn3/9/9/9/9/9/9/4K4 b N 1", 0, 0},
    };
    for (const MateCase& c : cases) {
        SCOPED_TRACE(c.name);
        Kyokumen k = FromSfen(c.sfen);
        const Kyokumen before = k;
        EXPECT_EQ(KingEscapePretest(k), c.pretest);
        EXPECT_EQ(IsMateInOne(&k), c.mate);
        EXPECT_EQ(KyokumenDifference(before, k), "");
        if (c.pretest) {
            EXPECT_EQ(mate_reference::HasMateInOne(k), c.mate != 0);
        }
        // The rotated twin, gote attacking.
        Kyokumen twin = FromSfen(Mirror(k));
        EXPECT_EQ(KingEscapePretest(twin), c.pretest);
        EXPECT_EQ(IsMateInOne(&twin), c.mate);
    }
}

TEST(MateInOne, KnightSmotherIsAMateThePretestSkips) {
    const Kyokumen k = FromSfen("3gkg3/3spn3/9/9/9/9/9/9/4K4 b N 1");
    std::string mate;
    EXPECT_TRUE(mate_reference::HasMateInOne(k, &mate));
    EXPECT_EQ(mate.substr(0, 2), "N*");
}

struct FilterCase {
    const char* sfen;
    const char* check;
    bool kept;
};

TEST(MateInOne, FilterDropsChecksThatCannotMate) {
    const FilterCase cases[] = {
        {"4k4/9/9/9/9/9/9/9/4K4 b G 1", "G*5b", false},       // next to the king, unsupported
        {"4k4/9/4P4/9/9/9/9/9/4K4 b G 1", "G*5b", true},      // supported
        {"4k4/9/4G4/9/9/9/9/9/4K4 b - 1", "5c5b", false},     // only the mover attacks 5b
        {"4k4/9/3GS4/9/9/9/9/9/4K4 b - 1", "5c5b", true},     // the silver backs it
        {"4k4/9/9/9/9/9/9/9/4K4 b B 1", "B*3c", false},       // 4a, 6a, 5b, 6b are free
        {"3gkg3/3sp4/9/9/9/9/9/9/4K4 b B 1", "B*3c", true},   // off the line all blocked
        {"4k4/9/9/9/9/9/9/9/4K4 b N 1", "N*4c", false},       // a free neighbour
        {"3gkg3/3ppp3/9/9/9/9/9/9/4K4 b N 1", "N*4c", true},  // none free
        {"4k4/9/9/9/9/9/9/9/4K4 b R 1", "R*5e", false},       // a distant rook, as a bishop
        {"3gkg3/3s1s3/9/9/9/9/9/9/4K4 b R 1", "R*5e", true},  // 4b, 6b blocked: only the file is open
        {"4k4/9/4P4/9/9/9/9/9/4K4 b R 1", "R*5b", true},      // a rook one rank away
        {"4k4/9/9/9/9/9/9/9/4K4 b L 1", "L*5e", false},       // a lance, as a bishop
        {"4k4/9/9/9/9/9/9/9/4K4 b S 1", "S*4b", false},       // silver next to the king, alone
        {"4k4/9/9/9/9/9/9/9/4K4 b P 1", "P*5b", false},       // pawn next to the king, alone
        {"4k4/9/4G4/9/9/9/9/9/4K4 b P 1", "P*5b", true},      // a supported pawn is kept
    };
    for (const FilterCase& c : cases) {
        SCOPED_TRACE(std::string(c.sfen) + " " + c.check);
        const Kyokumen k = FromSfen(c.sfen);
        ASSERT_EQ(AllChecks(k).count(c.check), 1u) << "not a check of the generator";
        EXPECT_EQ(FilteredChecks(k).count(c.check), c.kept ? 1u : 0u);
        const Kyokumen twin = FromSfen(Mirror(k));
        EXPECT_EQ(FilteredChecks(twin).size(), FilteredChecks(k).size()) << "the rotated twin";
    }
}

TEST(MateInOne, HeadGoldWithBlockedSidesPassesThePretest) {
    // 4a, 6a hold gote's lances; 4b and 6b are covered by the gold: the mask
    // of the neighbour toward sente (0x7C) closes the set.
    Kyokumen k = FromSfen("3lkl3/9/4P4/9/9/9/9/9/4K4 b G 1");
    EXPECT_EQ(KingEscapePretest(k), 1);
    EXPECT_EQ(MateMaskTable[MateClassTable[KomaKIN]][4], 0x7C);
    EXPECT_EQ(IsMateInOne(&k), 1);
    // Without the gold in hand nothing closes 4b and 6b.
    k = FromSfen("3lkl3/9/4P4/9/9/9/9/9/4K4 b S 1");
    EXPECT_EQ(KingEscapePretest(k), 0);
}

// Positions from random games, both sides to move, with big hands and
// checks.  A claimed mate is a mate by the reference rules; where the pretest
// lets the position through, the answer is the brute-force search's.
TEST(MateInOne, AgreesWithReferenceOnRandomGames) {
    std::mt19937 rng(20261219);
    int positions = 0, pretest_passed = 0, mates_claimed = 0, mates_missed_by_pretest = 0;
    for (const std::string& start : groundwork::StartSfens()) {
        for (int game = 0; game < groundwork::PlayoutCount / 2 + 1; ++game) {
            Kyokumen k = FromSfen(start);
            for (int ply = 0; ply < 100; ++ply) {
                const std::vector<Sashite> legal = groundwork::BookLegalMoves(k);
                if (legal.empty()) break;
                const Kyokumen before = k;
                const int pretest = KingEscapePretest(k);
                const int mate = IsMateInOne(&k);
                ASSERT_EQ(KyokumenDifference(before, k), "");
                const bool reference = mate_reference::HasMateInOne(k);
                ++positions;
                if (mate) {
                    ++mates_claimed;
                    ASSERT_TRUE(reference) << "claimed mate in " << KyokumenToSfen(k);
                }
                if (pretest) {
                    ++pretest_passed;
                    ASSERT_EQ(mate != 0, reference) << KyokumenToSfen(k);
                } else {
                    ASSERT_EQ(mate, 0);
                    if (reference) ++mates_missed_by_pretest;
                }
                Sashite m = groundwork::RandomMovePreferringChecks(k, legal, &rng);
                DoSashite(&k, m, 0);
            }
        }
    }
    RecordProperty("positions", positions);
    RecordProperty("mates_missed_by_pretest", mates_missed_by_pretest);
    EXPECT_GT(pretest_passed, 0);
    EXPECT_GT(mates_claimed, 0);
}

// ---------------------------------------------------------------------------
// RemoveRedundantMoves.

// The root side is sente: b is its previous move, a gote's last move.
struct RedundantCase {
    const char* name;
    Sashite a;
    Sashite b;
    Sashite q;
    bool removed;
};

constexpr int SR = KomaSENTE | KomaHISHA;
constexpr int GR = KomaGOTE | KomaHISHA;
constexpr int SS = KomaSENTE | KomaGIN;
constexpr int GG = KomaGOTE | KomaKIN;
constexpr int GS = KomaGOTE | KomaGIN;
constexpr int GP = KomaGOTE | KomaFU;
constexpr int SP = KomaSENTE | KomaFU;

TEST(RemoveRedundantMoves, Cases) {
    const RedundantCase cases[] = {
        // Rule 4: q takes b back while a could be taken back too.
        {"rook back", MoveRecord(8, 2, 5, 2, GR), MoveRecord(2, 8, 5, 8, SR), MoveRecord(5, 8, 2, 8, SR), true},
        {"rook elsewhere", MoveRecord(8, 2, 5, 2, GR), MoveRecord(2, 8, 5, 8, SR), MoveRecord(5, 8, 3, 8, SR), false},
        {"a a pawn", MoveRecord(5, 3, 5, 4, GP), MoveRecord(2, 8, 5, 8, SR), MoveRecord(5, 8, 2, 8, SR), false},
        {"a captured", MoveRecord(8, 2, 8, 7, GR, SP), MoveRecord(2, 8, 5, 8, SR), MoveRecord(5, 8, 2, 8, SR), false},
        {"q promotes", MoveRecord(8, 2, 5, 2, GR), MoveRecord(2, 4, 2, 8, SR), MoveRecord(2, 8, 2, 4, SR, 0, 1), false},
        {"gold sideways", MoveRecord(5, 1, 4, 1, GG), MoveRecord(2, 8, 5, 8, SR), MoveRecord(5, 8, 2, 8, SR), true},
        {"gold diagonal", MoveRecord(5, 1, 4, 2, GG), MoveRecord(2, 8, 5, 8, SR), MoveRecord(5, 8, 2, 8, SR), false},
        {"silver diagonal", MoveRecord(5, 1, 4, 2, GS), MoveRecord(2, 8, 5, 8, SR), MoveRecord(5, 8, 2, 8, SR), true},
        {"silver straight", MoveRecord(5, 1, 5, 2, GS), MoveRecord(2, 8, 5, 8, SR), MoveRecord(5, 8, 2, 8, SR), false},
        // Rule 1: the piece b dropped goes to the square a left.
        {"dropped piece follows", MoveRecord(5, 2, 4, 2, GR), MoveRecord(0, 0, 5, 5, SR), MoveRecord(5, 5, 5, 2, SR),
         true},
        {"a captured on the way", MoveRecord(5, 2, 4, 2, GR, SP), MoveRecord(0, 0, 5, 5, SR),
         MoveRecord(5, 5, 5, 2, SR), false},
        // Rule 2: a took the dropped piece; q drops onto a's origin.
        {"drop onto a's origin", MoveRecord(5, 2, 5, 5, GR, SR), MoveRecord(0, 0, 5, 5, SR), MoveRecord(0, 0, 5, 2, SS),
         true},
        {"drop elsewhere", MoveRecord(5, 2, 5, 5, GR, SR), MoveRecord(0, 0, 5, 5, SR), MoveRecord(0, 0, 5, 3, SS),
         false},
        // Rule 3: a took the piece b moved; q drops the same piece where b
        // came from.
        {"same piece back", MoveRecord(5, 6, 5, 7, GG, SS), MoveRecord(4, 8, 5, 7, SS), MoveRecord(0, 0, 4, 8, SS),
         true},
        {"another piece back", MoveRecord(5, 6, 5, 7, GG, SS), MoveRecord(4, 8, 5, 7, SS), MoveRecord(0, 0, 4, 8, SP),
         false},
        // No moves before: nothing is removed.
        {"no last move", MoveRecord(-1, 0, -1, 0, 0), MoveRecord(2, 8, 5, 8, SR), MoveRecord(5, 8, 2, 8, SR), false},
        {"no previous move", MoveRecord(8, 2, 5, 2, GR), MoveRecord(-1, 0, -1, 0, 0), MoveRecord(5, 8, 2, 8, SR),
         false},
    };
    for (const RedundantCase& c : cases) {
        SCOPED_TRACE(c.name);
        Sashite list[3] = {MoveRecord(7, 7, 7, 6, SP), c.q, MakePassSashite(SENTE)};
        Sashite* head = LinkSashiteBuffer(list, 3);
        int count = 3;
        head = RemoveRedundantMoves(head, &count, &c.a, &c.b);
        std::vector<const Sashite*> left;
        for (const Sashite* s = head; s; s = s->next) left.push_back(s);
        ASSERT_EQ(count, c.removed ? 2 : 3);
        ASSERT_EQ(int(left.size()), count);
        EXPECT_EQ(left.front(), &list[0]);
        EXPECT_EQ(left.back(), &list[2]) << "a pass stays";
    }
}

TEST(RemoveRedundantMoves, HeadRemovedAndNullPointers) {
    const Sashite a = MoveRecord(8, 2, 5, 2, GR);
    const Sashite b = MoveRecord(2, 8, 5, 8, SR);
    Sashite list[2] = {MoveRecord(5, 8, 2, 8, SR), MoveRecord(7, 7, 7, 6, SP)};
    Sashite* head = LinkSashiteBuffer(list, 2);
    int count = 2;
    EXPECT_EQ(RemoveRedundantMoves(head, &count, nullptr, &b), head);
    EXPECT_EQ(RemoveRedundantMoves(head, &count, &a, nullptr), head);
    EXPECT_EQ(RemoveRedundantMoves(nullptr, &count, &a, &b), nullptr);
    EXPECT_EQ(count, 2);
    head = RemoveRedundantMoves(head, &count, &a, &b);
    EXPECT_EQ(head, &list[1]);
    EXPECT_EQ(head->prev, nullptr);
    EXPECT_EQ(count, 1);
}

}  // namespace
