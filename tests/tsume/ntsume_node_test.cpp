// The node operation on hand-made paths: illegal moves on the path, the
// undo pruning, repetitions, the ply limit, a driver iteration that makes
// no move, and the simulation entries at their limits.
#include "engine/board/domove.h"
#include "engine/board/oute.h"
#include "tests/tsume/tsume_test_util.h"

namespace {

// A path of moves from sfen, made on NTsumeKyokumen; the node after them is
// returned with its key, its threshold and the moves of the path recorded,
// as the search leaves them.  first_ply is the ply of the given position.
struct Path {
    Sashite moves[8];
    int n = 0;
};

NTsumeNode* NodeAfter(const std::string& sfen, int attacker, int first_ply, const std::vector<std::string>& usi,
                      Path* path, unsigned threshold) {
    tsumetest::FreshSolver();
    for (NTsumeNode& n : NTsumeNodes) n.move = nullptr;
    TsumeSides.attacker = attacker;
    TsumeSides.defender = attacker ^ 1;
    NTsumeKyokumen = tsumetest::Position(sfen);
    NTsumeHashKey(&NTsumeKyokumen, &NTsumeNodes[first_ply].key);
    for (const std::string& m : usi) {
        Sashite& s = path->moves[path->n];
        EXPECT_TRUE(UsiToSashite(NTsumeKyokumen, m.c_str(), &s)) << m;
        NTsumeNode* child = &NTsumeNodes[first_ply + path->n + 1];
        child->key = NTsumeNodes[first_ply + path->n].key;
        NTsumeKeyDoSashite(&child->key, &s);
        child->move = &s;
        DoSashite(&NTsumeKyokumen, s, 0);
        ++path->n;
    }
    NTsumeNode* node = &NTsumeNodes[first_ply + path->n];
    for (int p = 0; p <= first_ply + path->n; ++p) NTsumeMoveStart[p] = 0;
    node->pn = threshold;
    TsumeNodeCount = 0;
    NTsumeMadeMoves = 0;
    NTsumeStartTime = NTsumeClockMs();
    return node;
}

TEST(NTsumeNodeRules, IllegalMovesOnThePath) {
    Path path;
    // Sente's check left its own king to gote's rook: the defender node
    // takes the king and the check counts as refuted.
    NTsumeNode* n = NodeAfter("4k4/9/9/9/9/9/9/4r4/4K4 w G 1", 0, 1, {}, &path, 5);
    EXPECT_EQ(NTsumeSearch(n), 2);
    EXPECT_EQ(n->pn, NTsumeInfinite);
    Sashite best;
    ASSERT_EQ(NTsumeHashMove(&NTsumeKyokumen, n->key, &best), 3);
    EXPECT_EQ(SashiteToUsi(best), "5h5i+");
    EXPECT_EQ(NTsumeMadeMoves, 0);
    // Gote's evasion left its king to sente's rook: the attacker node takes
    // it and is proved.
    Path path2;
    n = NodeAfter("4k4/9/9/9/9/9/9/9/4R3K b - 1", 0, 2, {}, &path2, 5);
    EXPECT_EQ(NTsumeSearch(n), 0);
    EXPECT_EQ(n->pn, 1u);
    EXPECT_EQ(n->dn, NTsumeInfinite);
    ASSERT_EQ(NTsumeHashMove(&NTsumeKyokumen, n->key, &best), 3);
    EXPECT_EQ(SashiteToUsi(best), "5i5a+");
}

TEST(NTsumeNodeRules, UndoPruning) {
    struct Case {
        const char* sfen;               // sente attacks, sente to move at ply 0
        std::vector<std::string> path;  // A (ply 0), D (ply 1), M (ply 2)
        bool pruned;
    };
    const Case cases[] = {
        // Drop at s, king t->u, the dropped piece s->t.
        {"9/4k4/9/9/9/9/9/9/K8 b 2G 1", {"G*5c", "5b4a", "5c5b"}, true},
        // The same squares, the gold came from the board: nothing undone.
        {"9/4k4/9/4G4/9/9/9/9/K8 b G 1", {"5d5c", "5b4a", "5c5b"}, false},
        // A board check taken by the king, the same kind dropped on A's
        // origin; dropped elsewhere it is a new check.
        {"4k4/9/4G4/9/9/9/9/9/K8 b G 1", {"5c5b", "5a5b", "G*5c"}, true},
        {"4k4/9/4G4/9/9/9/9/9/K8 b G 1", {"5c5b", "5a5b", "G*4c"}, false},
        // A's piece goes straight back after a king move; from elsewhere
        // it does not.
        {"4k4/9/9/9/9/9/9/5R3/K8 b - 1", {"4h5h", "5a4a", "5h4h"}, true},
        {"4k4/9/9/9/9/9/9/6R2/K8 b - 1", {"3h5h", "5a4a", "5h4h"}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.sfen);
        Path path;
        NTsumeNode* n = NodeAfter(c.sfen, 0, 0, c.path, &path, 4);
        ASSERT_EQ(n->ply, 3);
        ASSERT_TRUE(IsOute(NTsumeKyokumen, 1)) << "M gives check";
        const int entries = TsumeHashEntryCount;
        const int r = NTsumeSearch(n);
        if (c.pruned) {
            EXPECT_EQ(r, 2);
            EXPECT_EQ(TsumeHashEntryCount, entries) << "a pruned node stores nothing";
            EXPECT_EQ(NTsumeMadeMoves, 0);
        } else {
            EXPECT_GT(TsumeHashEntryCount, entries) << "the node was not expanded";
        }
    }
}

TEST(NTsumeNodeRules, RepetitionOnThePath) {
    // The rook steps away and back, the king too: the node at ply 4 is the
    // root again.  G*5b mates there, but on the path it is a repetition.
    const std::string root = "4k4/9/4P4/9/9/9/9/4R4/4K4 b G 1";
    Path path;
    NTsumeNode* n = NodeAfter(root, 0, 0, {"5h5g", "5a4a", "5g5h", "4a5a"}, &path, 3);
    ASSERT_EQ(n->ply, 4);
    ASSERT_TRUE(n->key == NTsumeNodes[0].key);
    // The path as the search pushes it: each position visited, each pushed
    // with the defender's king where it stood then.
    auto at_ply = [&](int p) {
        Kyokumen k = tsumetest::Position(root);
        for (int i = 0; i < p; ++i) DoSashite(&k, path.moves[i], 0);
        return k;
    };
    const Kyokumen real = NTsumeKyokumen;
    for (int p = 0; p < 4; ++p) {
        NTsumeHashStore(NTsumeNodes[p].key, 1, 1, nullptr);
        NTsumeKyokumen = at_ply(p);
        NTsumePathPush(&NTsumeNodes[p]);
    }
    NTsumeKyokumen = real;
    NTsumePathPush(n);
    EXPECT_EQ(NTsumeSearch(n), 2);
    EXPECT_EQ(n->pn, NTsumeInfinite);
    EXPECT_EQ(NTsumeMadeMoves, 0);
    NTsumePathPop(n);
    for (int p = 3; p >= 0; --p) {
        NTsumeKyokumen = at_ply(p);
        NTsumePathPop(&NTsumeNodes[p]);
    }
    NTsumeKyokumen = real;
    // Off the path the same position is searched and mated.
    n->pn = 3;
    NTsumePathPush(n);
    EXPECT_EQ(NTsumeSearch(n), 0);
    NTsumePathPop(n);
}

TEST(NTsumeNodeRules, PlyLimit) {
    // A mate in one: proved at ply 0, refused unexpanded at ply 58.
    for (int ply : {0, 56, 58}) {
        SCOPED_TRACE(ply);
        Path path;
        NTsumeNode* n = NodeAfter("4k4/9/4P4/9/9/9/9/9/4K4 b G 1", 0, ply, {}, &path, 2);
        const int r = NTsumeSearch(n);
        if (ply < NTsumePlyLimit) {
            EXPECT_EQ(r, 0);
        } else {
            EXPECT_EQ(r, 2);
            EXPECT_EQ(n->pn, NTsumeInfinite);
            EXPECT_EQ(n->dn, 1u);
            EXPECT_EQ(TsumeHashEntryCount, 0) << "nothing is stored at the ply limit";
            EXPECT_EQ(NTsumeMadeMoves, 0);
        }
    }
}

TEST(NTsumeNodeRules, RefutedPromotionCallsItsTwinIntoTheSameSweep) {
    // 5i5a+ and 5i5a check the king on 6a; the plain rook move is held
    // back, and the gold's checks follow the pair.  The table already knows that the king escapes by taking the
    // dragon, so the promotion is refuted, its twin is called back and must
    // be searched in the same sweep (the root was visited before: one sweep).
    Path path;
    NTsumeNode* n = NodeAfter("3k5/9/2G6/9/9/9/9/9/4R3K b - 1", 0, 0, {}, &path, 2);
    Sashite promo, plain, take;
    ASSERT_TRUE(UsiToSashite(NTsumeKyokumen, "5i5a+", &promo));
    ASSERT_TRUE(UsiToSashite(NTsumeKyokumen, "5i5a", &plain));
    HashKey after_promo = n->key, after_plain = n->key;
    NTsumeKeyDoSashite(&after_promo, &promo);
    NTsumeKeyDoSashite(&after_plain, &plain);
    Kyokumen k = NTsumeKyokumen;
    DoSashite(&k, promo, 0);
    ASSERT_TRUE(UsiToSashite(k, "6a5a", &take));
    HashKey escaped = after_promo;
    NTsumeKeyDoSashite(&escaped, &take);
    NTsumeHashStore(escaped, NTsumeInfinite, 1, nullptr);
    // The other checks are known to fail, so only the pair is searched;
    // the gold's checks stand behind it in the list.
    static Sashite buf[SashiteBufferSize];
    int count = 0;
    TsumeGenChecks(NTsumeKyokumen, &count, buf);
    int others = 0;
    for (int i = 0; i < count; ++i) {
        if (NTsumeSameSquares(&buf[i], &promo)) continue;
        HashKey key = n->key;
        NTsumeKeyDoSashite(&key, &buf[i]);
        NTsumeHashStore(key, NTsumeInfinite, 1, nullptr);
        others += KomaKind(buf[i].my_koma) == KomaKIN;
    }
    ASSERT_GE(others, 2);
    NTsumeHashStore(n->key, 1, 1, nullptr);
    NTsumePathPush(n);
    NTsumeSearch(n);
    NTsumePathPop(n);
    unsigned pn, dn;
    int mark;
    ASSERT_NE(NTsumeHashLookup(after_promo, &pn, &dn, &mark), 0);
    EXPECT_EQ(pn, NTsumeInfinite) << "the promotion is refuted";
    EXPECT_NE(NTsumeHashLookup(after_plain, &pn, &dn, &mark), 0) << "the called-back twin was not searched";
}

TEST(NTsumeDriver, IterationWithoutAMoveGivesUp) {
    // The root is in the table with a large estimate: every iteration is
    // answered there and makes no move, so the second one ends the solve.
    tsumetest::FreshSolver();
    Kyokumen k = tsumetest::Position("9/5k3/2+R6/9/9/9/9/9/5K3 b GSr2b3g3s4n4l18p 1");
    TsumeSides.attacker = k.teban;
    TsumeSides.defender = k.teban ^ 1;
    HashKey key;
    NTsumeHashKey(&k, &key);
    ASSERT_EQ(NTsumeHashStore(key, 100, 1, nullptr), 1);
    Sashite mate{};
    EXPECT_EQ(NTsumeSolve(&k, &mate), 1);
    EXPECT_EQ(NTsumeMadeMoves, 0);
    EXPECT_EQ(TsumeNodeCount, 2) << "iterations run";
}

TEST(NTsumeSimulation, PawnDropMateIsNoProof) {
    // The defender has no evasion after P*1b: the replay stores the mate as
    // one by a pawn move and proves nothing.
    Path path;
    NTsumeNode* n = NodeAfter("7nk/9/7G1/9/9/9/9/9/K8 b P 1", 0, 2, {"P*1b"}, &path, 2);
    ASSERT_EQ(n->ply, 3);
    NTsumePushKyokumen();
    NTsumeSimKeys[2] = n->key;
    int list[1] = {path.moves[0].my_number};
    EXPECT_EQ(NTsumeSimulateProof(n, list, 1, nullptr), 0);
    NTsumePopKyokumen();
    unsigned pn, dn;
    int mark;
    ASSERT_EQ(NTsumeHashLookup(n->key, &pn, &dn, &mark), 3);
    EXPECT_EQ(dn, NTsumePawnMate);
    EXPECT_EQ(NTsumeStackTop, -1);
}

TEST(NTsumeSimulation, EntriesStopWhenTheTimeIsUp) {
    // Gote is checked by the rook from afar and holds golds to interpose.
    Path path;
    NTsumeNode* n = NodeAfter("4k4/9/9/9/9/9/9/9/4R3K w 2g 1", 0, 1, {}, &path, 3);
    NTsumeBuildList(n);
    ASSERT_GT(n->drop_counts[1], 0);
    Sashite* drop = n->head_block;
    ASSERT_NE(drop, nullptr);
    ASSERT_EQ(NTsumeCategory(drop), 8);
    const int count = n->count;
    nMAX_TIME_PLY_TSUME = 0;
    NTsumeStartTime = NTsumeClockMs() - 1000;
    for (int entry = 0; entry < 2; ++entry) {
        TsumeNodeCount = 15;  // the next node reads the clock
        int r = -1;
        if (entry == 0) r = NTsumeMudaAiTest(n, drop);
        if (entry == 1) r = NTsumeSimulateSiblings(n, drop, 2);
        EXPECT_EQ(r, 0) << entry;
        EXPECT_EQ(n->count, count);
        EXPECT_EQ(NTsumeStackTop, -1);
        EXPECT_EQ(NTsumeMadeMoves, 0);
    }
    nMAX_TIME_PLY_TSUME = NTsumeDefaultTime;
}

}  // namespace

namespace {

#if defined(SR_SANITIZED) && !defined(NTSUME_CHECK_KEYS)
#error "sanitizer builds check the mate search's kept keys"
#endif

#ifdef NTSUME_CHECK_KEYS
// With the key check compiled in (every sanitizer build), a node whose kept
// key is not the key of the working position stops the solve at once.
TEST(NTsumeKeyCheckDeathTest, AKeyThatDriftedAborts) {
    Path path;
    NTsumeNode* node = NodeAfter("4k4/9/4P4/9/9/9/9/9/4K4 b G 1", 0, 0, {}, &path, 2);
    node->key.w2 ^= NTsumeHandUnit(KomaKIN);
    EXPECT_DEATH(NTsumeSearch(node), "key mismatch at ply 0");
    NTsumeHashKey(&NTsumeKyokumen, &node->key);
    EXPECT_EQ(NTsumeSearch(node), NTsumeResultMate);
}
#endif

}  // namespace
