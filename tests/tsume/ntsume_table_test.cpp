// Keys, the table with hand superiority, move codes, the mating-line cache
// and the path list.
#include "engine/board/domove.h"
#include "engine/board/movegen.h"

#include <cstring>
#include "tests/tsume/tsume_test_util.h"

namespace {

// Drives the solver's storage functions directly, mostly without running a search. The fixture
// renews the solver before each test and makes side 0 the attacker; both sides are globals, and
// tests set them before they make a key. The table tests store under one key and look up under
// another that often differs in the hand alone: a lookup gives 3 for the same hand, 4 for an
// answer taken over from a comparable hand, and 0 for none. The list tests use BuiltNode, which
// fills the shared working position, move buffer and node, and ListOf, which turns the list into
// text that survives when those are overwritten.
class NTsumeTable : public ::testing::Test {
protected:
    void SetUp() override {
        tsumetest::FreshSolver();
        // Side 0 is the side written "b" in the positions below, so the upper-case pieces in hand
        // are the attacker's, the ones the hand tests count and compare.
        TsumeSides.attacker = 0;
        TsumeSides.defender = 1;
    }
    static HashKey KeyOf(const std::string& sfen) {
        Kyokumen k = tsumetest::Position(sfen);
        HashKey key;
        NTsumeHashKey(&k, &key);
        return key;
    }
};

// Packs and unpacks each pair, then sends one pair through the table, so that a store and a lookup
// are shown to limit the values in the same way.
TEST_F(NTsumeTable, ValuesSaturateInTheirWidths) {
    struct Case {
        unsigned pn, dn, read_pn, read_dn;
    };
    // A pn above 8190 reads back as 8190, except 0x7fff, which stays whole. A dn above 4 reads
    // back as 4, except the top three values 32765 to 32767: 32764 becomes 4 while 32765 is kept.
    const Case cases[] = {
        {9000, 1, 8190, 1},   {8190, 4, 8190, 4},     {8191, 2, 8190, 2},
        {5, 100, 5, 4},       {3, 0x7fff, 3, 0x7fff}, {0x7fff, 2, 0x7fff, 2},
        {1, 32766, 1, 32766}, {1, 32765, 1, 32765},   {0x7fff, 0x7fff, 0x7fff, 0x7fff},
        {2, 32764, 2, 4},
    };
    for (const Case& c : cases) {
        unsigned pn, dn;
        NTsumeUnpackValues(NTsumePackValues(c.pn, c.dn), &pn, &dn);
        EXPECT_EQ(pn, c.read_pn) << c.pn << "," << c.dn;
        EXPECT_EQ(dn, c.read_dn) << c.pn << "," << c.dn;
    }
    // Through the table as well.
    const HashKey key = KeyOf("4k4/9/9/9/9/9/9/9/4K4 b G 1");
    ASSERT_EQ(NTsumeHashStore(key, 9000, 100, nullptr), 1);
    unsigned pn, dn;
    int mark;
    ASSERT_EQ(NTsumeHashLookup(key, &pn, &dn, &mark), 3);
    EXPECT_EQ(pn, 8190u);
    EXPECT_EQ(dn, 4u);
}

TEST_F(NTsumeTable, UndecidedZeroReadsAsOne) {
    const HashKey key = KeyOf("4k4/9/9/9/9/9/9/9/4K4 b G 1");
    // A pn of 0 would look already decided to a reader of an undecided entry, so the lookup gives
    // 1 for it; the dn of 3 comes back unchanged.
    NTsumeHashStore(key, 0, 3, nullptr);
    unsigned pn, dn;
    int mark;
    ASSERT_EQ(NTsumeHashLookup(key, &pn, &dn, &mark), 3);
    EXPECT_EQ(pn, 1u);
    EXPECT_EQ(dn, 3u);
    // Rewritten: a larger stored value still merges by max.
    NTsumeHashStore(key, 0, 0, nullptr);
    ASSERT_EQ(NTsumeHashLookup(key, &pn, &dn, &mark), 3);
    EXPECT_EQ(pn, 1u);
}

TEST_F(NTsumeTable, HandSuperiority) {
    // All six keys share one board and one side to move and differ only in the attacker's hand, so
    // every hit or miss below is decided by the hands.
    const HashKey two = KeyOf("4k4/9/9/9/9/9/9/9/4K4 b 2P 1");
    const HashKey three = KeyOf("4k4/9/9/9/9/9/9/9/4K4 b 3P 1");
    const HashKey one = KeyOf("4k4/9/9/9/9/9/9/9/4K4 b P 1");
    const HashKey rook = KeyOf("4k4/9/9/9/9/9/9/9/4K4 b R 1");
    const HashKey none = KeyOf("4k4/9/9/9/9/9/9/9/4K4 b - 1");
    const HashKey mixed = KeyOf("4k4/9/9/9/9/9/9/9/4K4 b RP 1");
    unsigned pn, dn;
    int mark;
    // A proof with two pawns proves three, not one.
    NTsumeHashStore(two, 1, NTsumeInfinite, nullptr);
    EXPECT_EQ(NTsumeHashLookup(three, &pn, &dn, &mark), 4);
    EXPECT_EQ(dn, NTsumeInfinite);
    // One pawn is less than the proof needed, so the proof with two says nothing about it.
    EXPECT_EQ(NTsumeHashLookup(one, &pn, &dn, &mark), 0);
    // A disproof with a rook disproves the empty hand, not rook and pawn.
    NTsumeHashStore(rook, NTsumeInfinite, 1, nullptr);
    EXPECT_EQ(NTsumeHashLookup(none, &pn, &dn, &mark), 4);
    EXPECT_EQ(pn, NTsumeInfinite);
    // Rook and pawn is more than the disproof's rook, and its single pawn is fewer than the two of
    // the proof stored above, so neither entry covers it.
    EXPECT_EQ(NTsumeHashLookup(mixed, &pn, &dn, &mark), 0);

    struct Case {
        HashKey a, b;
        int compare, superior;
    };
    // The comparison works like two bits: 1 when a holds at least what b holds, 2 when b holds at
    // least what a holds, 3 for equal hands, 0 when each lacks something of the other, as rook
    // against pawn. The superiority test keeps 1 and 3 and turns 2 into 0.
    const Case cases[] = {
        {three, two, 1, 1}, {two, three, 2, 0}, {two, two, 3, 3},
        {rook, one, 0, 0},  {mixed, one, 1, 1}, {none, mixed, 2, 0},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(NTsumeCompareMochi(c.a, c.b), c.compare);
        EXPECT_EQ(NTsumeIsMochiSuperior(c.a, c.b), c.superior);
    }
    // Other boards never compare.
    const HashKey other = KeyOf("3k5/9/9/9/9/9/9/9/4K4 b 2P 1");
    EXPECT_EQ(NTsumeCompareMochi(other, two), 0);
    EXPECT_EQ(NTsumeIsMochiSuperior(other, two), 0);
}

TEST_F(NTsumeTable, SideToMoveNeverMatches) {
    HashKey a = KeyOf("4k4/9/9/9/9/9/9/9/4K4 b 2P 1");
    HashKey b = a;
    // The keys now differ in this one bit of w2, with board and hands equal, so a lookup that
    // ignored the bit would wrongly find the proof stored under a.
    b.w2 ^= 1u << 21;
    Sashite drop{};
    Kyokumen k = tsumetest::Position("4k4/9/9/9/9/9/9/9/4K4 b 2P 1");
    ASSERT_TRUE(UsiToSashite(k, "P*5c", &drop));
    NTsumeHashStore(a, 1, NTsumeInfinite, &drop);
    unsigned pn, dn;
    int mark;
    EXPECT_EQ(NTsumeHashLookup(b, &pn, &dn, &mark), 0);
    Sashite out;
    EXPECT_EQ(NTsumeHashMove(&k, b, &out), 0);
    // The move is handed back only for the key it was stored under, and it is rebuilt on k, so k
    // must be the position that belongs to the key.
    EXPECT_EQ(NTsumeHashMove(&k, a, &out), 3);
    EXPECT_EQ(SashiteToUsi(out), "P*5c");
    // Marking a key that has no entry must leave its near neighbour alone: a still reads mark 0
    // here, and 1 only after it is marked itself.
    NTsumeHashMark(b);
    EXPECT_EQ(NTsumeHashLookup(a, &pn, &dn, &mark), 3);
    EXPECT_EQ(mark, 0);
    NTsumeHashMark(a);
    EXPECT_EQ(NTsumeHashLookup(a, &pn, &dn, &mark), 3);
    EXPECT_EQ(mark, 1);
}

TEST_F(NTsumeTable, StoreMergesByHand) {
    const HashKey two = KeyOf("4k4/9/9/9/9/9/9/9/4K4 b 2P 1");
    const HashKey three = KeyOf("4k4/9/9/9/9/9/9/9/4K4 b 3P 1");
    unsigned pn, dn;
    int mark;
    // An undecided entry with three pawns takes a proof with two: the entry
    // becomes the proof of the smaller hand.
    NTsumeHashStore(three, 4, 2, nullptr);
    // The count is taken before the proof comes in; if it stays the same, the proof went into the
    // existing entry and not into a second one.
    const int count = TsumeHashEntryCount;
    EXPECT_EQ(NTsumeHashStore(two, 1, NTsumeInfinite, nullptr), 1);
    EXPECT_EQ(TsumeHashEntryCount, count);
    // The result 3 for two pawns and 4 for three shows that the entry's hand itself was lowered
    // from three to two.
    EXPECT_EQ(NTsumeHashLookup(two, &pn, &dn, &mark), 3);
    EXPECT_EQ(dn, NTsumeInfinite);
    EXPECT_EQ(NTsumeHashLookup(three, &pn, &dn, &mark), 4);
    // The merged entry kept its own estimate; a decided entry is left as it is.
    EXPECT_EQ(pn, 4u);
    NTsumeHashStore(two, 9, 1, nullptr);
    EXPECT_EQ(NTsumeHashLookup(two, &pn, &dn, &mark), 3);
    EXPECT_EQ(dn, NTsumeInfinite);
    EXPECT_EQ(pn, 4u);
}

// A proof and a disproof of comparable hands of one board, in either order:
// neither entry takes the other's answer, no lookup reads a position as both
// proved and disproved, and the proof still answers its own hand.
TEST_F(NTsumeTable, ProofAndDisproofOfComparableHandsStayApart) {
    const HashKey none = KeyOf("4k4/9/9/9/9/9/9/9/4K4 b - 1");
    const HashKey pawn = KeyOf("4k4/9/9/9/9/9/9/9/4K4 b P 1");
    const HashKey gold_pawn = KeyOf("4k4/9/9/9/9/9/9/9/4K4 b GP 1");
    const HashKey two_golds_pawn = KeyOf("4k4/9/9/9/9/9/9/9/4K4 b 2GP 1");
    enum Answer { Proved, Disproved, Either };
    struct Probe {
        const HashKey* key;
        Answer answer;
    };
    const Probe probes[] = {
        {&none, Disproved},         // fewer than the disproof's hand
        {&pawn, Proved},            // the proof's own hand
        {&two_golds_pawn, Proved},  // more than the proof's hand
        {&gold_pawn, Either},       // both cover it: either answer, never both
    };
    for (const bool proof_first : {false, true}) {
        SCOPED_TRACE(proof_first ? "proof first" : "disproof first");
        // Both orders start from an empty table; otherwise the second round would meet the entries
        // of the first and no longer test its own order.
        NTsumeHashClear();
        if (proof_first) {
            NTsumeHashStore(pawn, 1, NTsumeInfinite, nullptr);
            NTsumeHashStore(gold_pawn, NTsumeInfinite, 1, nullptr);
        } else {
            NTsumeHashStore(gold_pawn, NTsumeInfinite, 1, nullptr);
            NTsumeHashStore(pawn, 1, NTsumeInfinite, nullptr);
        }
        for (const Probe& probe : probes) {
            // The trace number is golds times ten plus pawns: 0, 1, 21 and 11 for the four probes
            // in turn.
            SCOPED_TRACE(NTsumeKeyHandCount(*probe.key, KomaKIN) * 10 + NTsumeKeyHandCount(*probe.key, KomaFU));
            unsigned pn = 0, dn = 0;
            int mark;
            ASSERT_NE(NTsumeHashLookup(*probe.key, &pn, &dn, &mark), NTsumeHitNone);
            // A proof shows in dn and a disproof in pn, so one lookup could carry both at once;
            // that contradiction is what the next line rules out.
            const bool proved = dn >= NTsumeProofLike, disproved = pn == NTsumeInfinite;
            EXPECT_FALSE(proved && disproved) << pn << "," << dn;
            if (probe.answer == Proved) {
                // The pawn hand is also smaller than the disproof's gold and pawn, so both entries
                // could speak for it; its own proof has to win whichever was stored first.
                EXPECT_EQ(dn, NTsumeInfinite);
            }
            if (probe.answer == Disproved) {
                EXPECT_TRUE(disproved);
            }
        }
    }
}

TEST_F(NTsumeTable, FullTableRefusesNewPositions) {
    HashKey key = KeyOf("4k4/9/9/9/9/9/9/9/4K4 b - 1");
    // Fills every slot. Adding i gives each key its own w1, so no two count as the same board and
    // none merge, while w2 stays equal throughout. With i = 0 the key is unchanged, which is why
    // the original key is present further down.
    for (int i = 0; i < NTsumeHashSize; ++i) {
        HashKey k2 = key;
        k2.w0 ^= static_cast<std::uint32_t>(i) * 2654435761u;
        k2.w1 += static_cast<std::uint32_t>(i);
        ASSERT_EQ(NTsumeHashStore(k2, 1, 1, nullptr), 1) << i;
    }
    EXPECT_TRUE(NTsumeHashFull());
    HashKey fresh = key;
    fresh.w0 ^= 0x5a5a5a5a;
    fresh.w1 ^= 0x00ff00ff;
    EXPECT_EQ(NTsumeHashStore(fresh, 1, 1, nullptr), 0);
    unsigned pn, dn;
    int mark;
    EXPECT_EQ(NTsumeHashLookup(fresh, &pn, &dn, &mark), 0);
    // A present position still merges.
    HashKey first = key;
    // The entry held 1,1 from the filling loop; the larger pn of 5 replaces it, which shows that a
    // full table still updates what it has.
    EXPECT_EQ(NTsumeHashStore(first, 5, 2, nullptr), 1);
    EXPECT_EQ(NTsumeHashLookup(first, &pn, &dn, &mark), 3);
    EXPECT_EQ(pn, 5u);
    // Any solve now ends at once, undecided.
    Kyokumen k = tsumetest::Position("4k4/9/4P4/9/9/9/9/9/4K4 b G 1");
    Sashite mate{};
    EXPECT_EQ(NTsumeSolve(&k, &mate), 1);
    // Emptying the table is enough to make the same solve succeed, so the undecided answer came
    // from the full table and not from the position.
    NTsumeHashClear();
    EXPECT_EQ(NTsumeSolve(&k, &mate), 0);
}

TEST_F(NTsumeTable, KeysFollowEveryMove) {
#ifdef SR_SANITIZED
    const int games = 3;
#else
    const int games = 12;
#endif
    int moves = 0;
    for (const std::string& sfen : tsumetest::RandomGamePositions(5, games, 100, 4)) {
        // The side to move is fixed by the position, so the two rounds test its moves once as the
        // attacker's and once as the defender's.
        for (int attacker = 0; attacker < 2; ++attacker) {
            TsumeSides.attacker = attacker;
            TsumeSides.defender = attacker ^ 1;
            Kyokumen k = tsumetest::Position(sfen);
            HashKey key;
            NTsumeHashKey(&k, &key);
            EXPECT_EQ(NTsumeKeyTeban(key), k.teban);
            static Sashite buf[SashiteBufferSize];
            int n = 0;
            GenAllSashite(k, &n, buf);
            for (int i = 0; i < n; ++i) {
                // Each move starts from a copy of the position's key, so an error in one update
                // cannot carry over into the next.
                HashKey next = key;
                NTsumeKeyDoSashite(&next, &buf[i]);
                // The full key has to be computed between making and taking back the move. The
                // position must then be restored, since the remaining moves of the list and the
                // base key belong to it.
                DoSashite(&k, buf[i], 0);
                HashKey full;
                NTsumeHashKey(&k, &full);
                UndoSashite(&k, buf[i], 0);
                ASSERT_EQ(next.w0, full.w0) << sfen << " " << SashiteToUsi(buf[i]);
                ASSERT_EQ(next.w1, full.w1);
                ASSERT_EQ(next.w2, full.w2) << sfen << " " << SashiteToUsi(buf[i]);
                ++moves;
            }
        }
    }
    EXPECT_GT(moves, 1000);
}

TEST_F(NTsumeTable, HandKeyUnits) {
    const char* hands[] = {"R", "B", "G", "S", "N", "L", "P"};
    const HashKey none = KeyOf("4k4/9/9/9/9/9/9/9/4K4 b - 1");
    // The kinds run from 1 to 7 in the order of the array. Adding one piece to an empty hand must
    // change w2 by exactly that kind's unit, and removing it must give back the identical key.
    for (int kind = 1; kind <= 7; ++kind) {
        HashKey one = KeyOf(std::string("4k4/9/9/9/9/9/9/9/4K4 b ") + hands[kind - 1] + " 1");
        EXPECT_EQ(one.w2 - none.w2, NTsumeHandUnit(kind)) << kind;
        EXPECT_EQ(NTsumeKeyHandCount(one, kind), 1);
        NTsumeKeyRemoveMochi(&one, kind);
        EXPECT_TRUE(one == none);
        NTsumeKeyAddMochi(&one, kind);
        EXPECT_EQ(NTsumeKeyHandCount(one, kind), 1);
    }
    // A king is never held in hand, so its unit is zero.
    EXPECT_EQ(NTsumeHandUnit(KomaOU), 0u);
    // Holds every piece but the kings in one hand, so each count is at its largest; a count that
    // ran over into its neighbour, such as the 18 pawns, would show as a wrong number.
    const HashKey full = KeyOf("4k4/9/9/9/9/9/9/9/4K4 b 2R2B4G4S4N4L18P 1");
    const int counts[8] = {0, 2, 2, 4, 4, 4, 4, 18};
    for (int kind = 1; kind <= 7; ++kind) EXPECT_EQ(NTsumeKeyHandCount(full, kind), counts[kind]);
}

TEST_F(NTsumeTable, MoveCodes) {
    Kyokumen k = tsumetest::Position("4k4/9/9/9/4R4/9/9/9/4K4 b P 1");
    Sashite rook, drop;
    ASSERT_TRUE(UsiToSashite(k, "5e4e", &rook));
    EXPECT_EQ(NTsumeEncodeMove(&rook) & 31, 8);
    Sashite back;
    NTsumeDecodeMove(&k, &back, NTsumeEncodeMove(&rook));
    EXPECT_EQ(back.to_x, 4);
    EXPECT_EQ(back.to_y, 5);
    EXPECT_FALSE(UsiToSashite(k, "P*5e", &drop)) << "a drop onto the rook's square";
    ASSERT_TRUE(UsiToSashite(k, "P*5d", &drop));
    // The rook occupies 5e in the first position, so the drop on that square needs a board where
    // it is empty.
    Kyokumen k2 = tsumetest::Position("4k4/9/9/9/9/9/9/9/4K4 b P 1");
    ASSERT_TRUE(UsiToSashite(k2, "P*5e", &drop));
    // The code lies in the range the loop below expects of drops, 10368 up to 16383.
    EXPECT_EQ(NTsumeEncodeMove(&drop), 11304);

    // Every move of many positions comes back whole.
#ifdef SR_SANITIZED
    const int games = 3;
#else
    const int games = 12;
#endif
    int moves = 0;
    for (const std::string& sfen : tsumetest::RandomGamePositions(9, games, 120, 5)) {
        Kyokumen p = tsumetest::Position(sfen);
        static Sashite buf[SashiteBufferSize];
        int n = 0;
        GenAllSashite(p, &n, buf);
        for (int i = 0; i < n; ++i) {
            // Each move is coded without and with the 0x40 flag. A board move must bring the flag
            // back, but a drop, known by from_x being 0, always comes back with flags 0.
            for (std::uint16_t flags : {0, 0x40}) {
                Sashite s = buf[i];
                s.flags = flags;
                const int code = NTsumeEncodeMove(&s);
                ASSERT_GE(code, 0);
                ASSERT_LT(code, 1 << 14);
                Sashite d;
                NTsumeDecodeMove(&p, &d, code);
                // This must hold even for a drop whose flag was lost, so the flags are left to the
                // separate check that follows.
                ASSERT_TRUE(SameSashite(d, s)) << sfen << " " << SashiteToUsi(s) << " -> " << SashiteToUsi(d);
                EXPECT_EQ(d.flags, s.from_x == 0 ? 0 : flags);
                if (s.from_x == 0) {
                    EXPECT_GE(code, 10368);
                }
                ++moves;
            }
        }
    }
    EXPECT_GT(moves, 2000);
}

// A node of the given ply with its list built on the working position.
NTsumeNode* BuiltNode(const std::string& sfen, int ply) {
    Kyokumen k = tsumetest::Position(sfen);
    // Even plies belong to the attacker and odd ones to the defender. A position with gote to move
    // built at ply 1 therefore makes sente the attacker.
    TsumeSides.attacker = ply % 2 == 0 ? k.teban : k.teban ^ 1;
    TsumeSides.defender = TsumeSides.attacker ^ 1;
    NTsumeKyokumen = k;
    NTsumeNode* node = &NTsumeNodes[ply];
    NTsumeHashKey(&NTsumeKyokumen, &node->key);
    // The list always starts at the front of the shared move buffer, whatever the ply, so a second
    // call overwrites the moves of the first.
    NTsumeMoveStart[ply] = 0;
    NTsumeGenCandidates(node);
    NTsumeMoveStart[ply + 1] = node->count;
    return node;
}

// The list with what the cache keeps of each move: its segment and its
// promotion-pair mark (a distant drop keeps its category, not its distance).
std::vector<std::string> ListOf(const NTsumeNode* node) {
    std::vector<std::string> out;
    for (const Sashite* s = node->head; s; s = s->next) {
        int kind = NTsumeCategory(s);
        // Attacker's moves are reduced to three kinds: 0x40 when flagged, 8 for category 8, and 1
        // for the rest. A defender's move keeps its category. The pair mark is added on top, so an
        // ordinary check with the mark reads 33.
        if (node->ply % 2 == 0) kind = (s->flags & 0x40) ? 0x40 : (kind == 8 ? 8 : 1);
        out.push_back(SashiteToUsi(*s) + ":" + std::to_string(kind | (s->flags & 0x20)));
    }
    return out;
}

TEST_F(NTsumeTable, CacheRebuildsTheList) {
    struct Case {
        const char* sfen;
        int ply;
    };
    const Case cases[] = {
        {"3gk4/9/4P4/9/9/9/9/9/4K3R b GSNLPr2b2g3s3n3l16p 1", 0},
        {"4k4/9/9/9/9/9/9/9/4K3R b 2B 1", 0},
        {"4k4/9/4P4/9/9/9/9/9/L3K4 w G 1", 1},  // gote to move is not in check: no evasions
        {"4k4/4G4/4P4/9/9/9/9/9/4K4 w rb2g4s4n4l17p 1", 1},
        {"4k4/9/9/9/9/9/9/9/4R3K w 2b4g4s4n4l18p 1", 1},
        // The bishop's capture of the checker, with its held-back
        // non-promoting twin (a capture pair).
        {"4K4/9/9/9/2b6/5S3/4G4/4k4/9 w 2rb3g3s4n4l18p 1", 1},
    };
    int capture_twins = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.sfen);
        // An entry from an earlier case must not be what the store or the lookup finds.
        NTsumeClearMateCache();
        NTsumeNode* node = BuiltNode(c.sfen, c.ply);
        if (node->count == 0) continue;
        const std::vector<std::string> before = ListOf(node);
        const int near = node->near, distance = node->distance, twins = node->twins, groups = node->groups;
        const int drops = node->drop_counts[0], blocks = node->block_counts[0], use = node->use_drops;
        ASSERT_EQ(NTsumeStoreMateCache(node), 1);
        // Wipes the moves and their links so that the lookup has to write them again; stale moves
        // left in the buffer would make the comparison pass by themselves.
        std::memset(static_cast<void*>(&NTsumeMoveBuffer[0]), 0, sizeof(Sashite) * node->count);
        node->count = node->near = node->distance = node->twins = node->groups = 0;
        ASSERT_EQ(NTsumeLookupMateCache(node), 3);
        EXPECT_EQ(ListOf(node), before);
        EXPECT_EQ(node->near, near);
        EXPECT_EQ(node->distance, distance);
        EXPECT_EQ(node->twins, twins);
        EXPECT_EQ(node->groups, groups);
        EXPECT_EQ(node->drop_counts[0], drops);
        EXPECT_EQ(node->block_counts[0], blocks);
        EXPECT_EQ(node->use_drops, use);
        // Held-back twins hang on a list of their own, which ListOf does not walk, so they are
        // checked here, each against its partner in the main list.
        for (const Sashite* m = node->head_twin; m; m = m->next)
            if (c.ply % 2 == 1 && (m->flags & SashiteMarkTwin) && NTsumeCategory(m) == NTsumeCategoryCapture) {
                // Its promoting partner comes back as a capture as well.
                ++capture_twins;
                const Sashite* partner = node->head;
                while (partner && !(NTsumeSameSquares(partner, m) && partner != m)) partner = partner->next;
                ASSERT_NE(partner, nullptr);
                EXPECT_EQ(partner->promote, 1);
                EXPECT_TRUE(partner->flags & SashiteMarkTwin);
                EXPECT_EQ(NTsumeCategory(partner), NTsumeCategoryCapture);
            }
    }
    // The checks inside the loop run only when a capture twin turns up, so this makes sure that at
    // least one did.
    EXPECT_GT(capture_twins, 0);
}

TEST_F(NTsumeTable, CacheKeepsTheFirstListAndFills) {
    NTsumeNode* node = BuiltNode("4k4/9/9/9/9/9/9/9/4K3R b 2B 1", 0);
    ASSERT_GT(node->count, 2);
    ASSERT_EQ(NTsumeStoreMateCache(node), 1);
    const std::vector<std::string> first = ListOf(node);
    const int entries = NTsumeCacheEntryCount, codes = NTsumeCacheCodeCount;
    // The same position with one check fewer: a changed list is not stored.
    NTsumeUnlinkMove(node, node->head);
    EXPECT_EQ(NTsumeStoreMateCache(node), 1);
    EXPECT_EQ(NTsumeCacheEntryCount, entries);
    EXPECT_EQ(NTsumeCacheCodeCount, codes);
    // The lookup also undoes the unlinking: the removed check is back, because the stored list is
    // the one from before the change.
    ASSERT_EQ(NTsumeLookupMateCache(node), 3);
    EXPECT_EQ(ListOf(node), first);
    // A nearly full code store refuses even a list of one move.
    NTsumeNode* other = BuiltNode("4k4/9/4P4/9/9/9/9/9/4K4 b G 1", 0);
    // This is the same NTsumeNodes[0] that node points to, so the earlier list is gone and only
    // the copied strings still hold it.
    ASSERT_GE(other->count, 1);
    // The count is raised by hand instead of filling the store, leaving it one below its capacity.
    NTsumeCacheCodeCount = NTsumeCacheCodes - 1;
    EXPECT_EQ(NTsumeStoreMateCache(other), 0);
    EXPECT_EQ(NTsumeLookupMateCache(other), 0);
    NTsumeClearMateCache();
    // The store succeeds again because clearing also resets the count that was set by hand.
    EXPECT_EQ(NTsumeStoreMateCache(other), 1);
}

TEST_F(NTsumeTable, PathListByTheDefendersKingSquare) {
    NTsumeKyokumen = tsumetest::Position("4k4/9/9/9/9/9/9/9/4K4 b G 1");
    TsumeSides.attacker = 0;
    TsumeSides.defender = 1;
    NTsumeNode* a = &NTsumeNodes[0];
    NTsumeNode* b = &NTsumeNodes[1];
    NTsumeHashKey(&NTsumeKyokumen, &a->key);
    b->key = a->key;
    // Although the two keys differ here, b still counts as a repetition of a.
    b->key.w0 ^= 1;  // only w1 and w2 are compared
    NTsumePathPush(a);
    NTsumePathPush(b);
    EXPECT_EQ(NTsumePathFind(a->key), 3);
    HashKey c = a->key;
    c.w1 ^= 1;
    EXPECT_EQ(NTsumePathFind(c), 0);
    // The king moves away: other square, other list; back again: found.
    Kyokumen saved = NTsumeKyokumen;
    NTsumeKyokumen = tsumetest::Position("3k5/9/9/9/9/9/9/9/4K4 b G 1");
    // The key is the same as before; the search picks its list by the king's square on the working
    // position, not from the key.
    EXPECT_EQ(NTsumePathFind(a->key), 0);
    // Brings back the king square that was in force at the pushes, so the pops below run on the
    // same position, last pushed first.
    NTsumeKyokumen = saved;
    EXPECT_EQ(NTsumePathFind(a->key), 3);
    NTsumePathPop(b);
    // With only the node itself pushed nothing is found.
    EXPECT_EQ(NTsumePathFind(a->key), 0);
    NTsumePathPop(a);
}

}  // namespace
