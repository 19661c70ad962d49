// Perft: the reference generator against known counts, and the engine's
// generators against the reference, with the engine's intended omissions:
// the same move sets node by node and the leaf counts derived from the
// reference (no hard-coded engine numbers).
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <set>

#include "engine/board/perft.h"
#include "tests/board/board_test_util.h"
#include "tools/refshogi/refshogi.h"

using namespace boardtest;

namespace {

const char MatsuriSfen[] = "l6nl/5+P1gk/2np1S3/p1p4Pp/3P2Sp1/1PPb2P1P/P5GS1/R8/LN4bKL w RGgsn5p 1";
const char MaxMovesSfen[] = "R8/2K1S1SSk/4B4/9/9/9/9/9/1L1L1L3 b RBGSNLP3g3n17p 1";

refshogi::Position Ref(const std::string& sfen) {
    refshogi::Position p;
    std::string error;
    EXPECT_TRUE(p.SetSfen(sfen, &error)) << error;
    return p;
}

TEST(RefPerft, StartPosition) {
    refshogi::Position p = Ref("startpos");
#ifdef SR_SANITIZED
    const std::vector<std::uint64_t> want = {30, 900, 25470};
#else
    const std::vector<std::uint64_t> want = {30, 900, 25470, 719731};
#endif
    EXPECT_EQ(refshogi::Perft(&p, static_cast<int>(want.size())), want);
}

// Positions full of drops and promotions; counts from this generator, which
// matches the start position above and the 593 moves of the known
// largest-move position.
TEST(RefPerft, DropsAndPromotions) {
    refshogi::Position m = Ref(MatsuriSfen);
    EXPECT_EQ(refshogi::PerftCount(&m, 1), 207u);
    EXPECT_EQ(refshogi::PerftCount(&m, 2), 28684u);
    refshogi::Position x = Ref(MaxMovesSfen);
    EXPECT_EQ(refshogi::PerftCount(&x, 1), 593u);
}

// The engine's generators leave out, by design:
//  1. the non-promoting move of an unpromoted rook or bishop whose origin or
//     destination is in the enemy camp, and of a pawn moving into it;
// and keep, by design:
//  2. pawn drops that mate (the search and the solvers reject them).
// Everything else must be the same set of moves.
bool OmittedByEngine(const refshogi::Position& p, const refshogi::Move& m) {
    if (m.from < 0 || m.promote) return false;
    const int s = p.side();
    auto zone = [s](int sq) { return s == 0 ? refshogi::RankOf(sq) <= 3 : refshogi::RankOf(sq) >= 7; };
    if (m.piece == refshogi::Rook || m.piece == refshogi::Bishop) return zone(m.from) || zone(m.to);
    if (m.piece == refshogi::Pawn) return zone(m.to);
    return false;
}

std::set<std::string> ExpectedEngineMoves(refshogi::Position* p) {
    std::vector<refshogi::Move> moves;
    p->LegalMoves(&moves, /*include_pawn_drop_mate=*/true);
    std::set<std::string> out;
    for (const refshogi::Move& m : moves)
        if (!OmittedByEngine(*p, m)) out.insert(refshogi::Position::Usi(m));
    return out;
}

std::set<std::string> EngineMoves(Kyokumen* k) {
    std::set<std::string> out;
    for (const Sashite& s : LegalMoves(k)) {
        const bool fresh = out.insert(SashiteToUsi(s)).second;
        EXPECT_TRUE(fresh) << "duplicate " << SashiteToUsi(s);
    }
    return out;
}

// Leaf count of the tree the engine should walk: every legal move by the
// rules, pawn-drop mates kept, the left-out twins removed at every level.
std::uint64_t ExpectedEnginePerft(refshogi::Position* p, int depth) {
    std::vector<refshogi::Move> moves;
    p->LegalMoves(&moves, /*include_pawn_drop_mate=*/true);
    std::uint64_t n = 0;
    for (const refshogi::Move& m : moves) {
        if (OmittedByEngine(*p, m)) continue;
        if (depth <= 1) {
            ++n;
            continue;
        }
        p->Make(m);
        n += ExpectedEnginePerft(p, depth - 1);
        p->Unmake(m);
    }
    return n;
}

TEST(EnginePerft, CountsFollowFromTheReferenceMinusTheOmissions) {
    struct Case {
        const char* sfen;
        int depth;
    };
#ifdef SR_SANITIZED
    const Case cases[] = {{"startpos", 3}, {"3lkl3/3p1p3/4G4/9/9/9/9/9/4K4 b P 1", 3}};
#else
    const Case cases[] = {
        {"startpos", 4},
        {"l6nl/5+P1gk/2np1S3/p1p4Pp/3P2Sp1/1PPb2P1P/P5GS1/R8/LN4bKL w RGgsn5p 1", 2},
        {"3lkl3/3p1p3/4G4/9/9/9/9/9/4K4 b P 1", 3},
        {"4k4/9/9/9/R8/9/9/9/4K4 b B 1", 3},
    };
#endif
    for (const Case& c : cases) {
        Kyokumen k = FromSfen(c.sfen);
        refshogi::Position p;
        std::string error;
        ASSERT_TRUE(p.SetSfen(c.sfen, &error)) << error;
        for (int d = 1; d <= c.depth; ++d) {
            EXPECT_EQ(EnginePerft(&k, d), ExpectedEnginePerft(&p, d)) << c.sfen << " depth " << d;
            // The walk leaves the position as it found it.
            ASSERT_EQ(KyokumenDifference(k, FromSfen(c.sfen)), "") << c.sfen;
        }
    }
    // The published counts of the start position by the rules.
    refshogi::Position start;
    std::string error;
    ASSERT_TRUE(start.SetSfen("startpos", &error));
    EXPECT_EQ(refshogi::PerftCount(&start, 3), 25470u);
}

// Walks both trees together and compares the move sets at every node.
void CompareTree(Kyokumen* k, refshogi::Position* p, int depth, int* nodes) {
    ++*nodes;
    const std::set<std::string> engine = EngineMoves(k);
    const std::set<std::string> expected = ExpectedEngineMoves(p);
    ASSERT_EQ(engine, expected) << KyokumenToSfen(*k);
    if (depth <= 1) return;
    std::vector<refshogi::Move> ref_moves;
    p->LegalMoves(&ref_moves, true);
    for (const Sashite& s : LegalMoves(k)) {
        const std::string usi = SashiteToUsi(s);
        auto it = std::find_if(ref_moves.begin(), ref_moves.end(),
                               [&](const refshogi::Move& m) { return refshogi::Position::Usi(m) == usi; });
        ASSERT_NE(it, ref_moves.end());
        DoSashite(k, s, 0);
        p->Make(*it);
        CompareTree(k, p, depth - 1, nodes);
        p->Unmake(*it);
        UndoSashite(k, s, 0);
        if (::testing::Test::HasFatalFailure()) return;
    }
}

TEST(EnginePerft, SameMovesAsReferenceExceptIntendedOmissions) {
    const char* const positions[] = {
        "startpos",
        MatsuriSfen,
        "ln1g5/1r2S1k2/p2pppn2/2ps2p2/1p7/2P6/PPSPPPPLP/2G2K1pr/LN4G1b w BGSLPnp 1",
        "8l/1l+R2P3/p2pBG1pp/kps1p4/Nn1P2G2/P1P1P2PP/1PS6/1KSG3+r1/LN2+p3L w Sbgn3p 1",
        "3lkl3/3p1p3/4G4/9/9/9/9/9/4K4 b P 1",
    };
#ifdef SR_SANITIZED
    int depth = 1;
#else
    int depth = 2;
#endif
    // SR_BOARD_DEEP=N walks deeper by hand (not in CI: depth 3 takes seconds, 4 much longer).
    if (const char* deep = std::getenv("SR_BOARD_DEEP")) depth = std::atoi(deep);
    for (const char* sfen : positions) {
        Kyokumen k = FromSfen(sfen);
        refshogi::Position p = Ref(KyokumenToSfen(k));
        int nodes = 0;
        CompareTree(&k, &p, depth, &nodes);
        if (HasFatalFailure()) return;
        EXPECT_GT(nodes, 0);
    }
}

TEST(EnginePerft, StartPositionCounts) {
    Kyokumen k = FromSfen("startpos");
    EXPECT_EQ(EnginePerft(&k, 1), 30u);
    EXPECT_EQ(EnginePerft(&k, 2), 900u);
    // 30 fewer than the rules: the bishop exchange 8h2b / 2b8h without promotion.
    EXPECT_EQ(EnginePerft(&k, 3), 25470u - 30u);
}

// Difference 1, on positions that show it for each piece.
TEST(EnginePerft, NonPromotionsLeftOut) {
    struct Case {
        const char* sfen;
        std::set<std::string> left_out;
    };
    const Case cases[] = {
        {"4k4/9/9/2P6/9/9/9/9/4K4 b - 1", {"7d7c"}},
        {"4k4/9/9/9/9/9/9/9/B3K4 b - 1", {"9i3c", "9i2b", "9i1a"}},
        {"4k4/9/9/9/R8/9/9/9/4K4 b - 1", {"9e9c", "9e9b", "9e9a"}},
        {"4k4/9/9/9/9/9/9/4K4/8r w - 1",
         {"1i1h", "1i1g", "1i1f", "1i1e", "1i1d", "1i1c", "1i1b", "1i1a", "1i2i", "1i3i", "1i4i", "1i5i", "1i6i",
          "1i7i", "1i8i", "1i9i"}},
        {"4k4/9/9/3b5/9/9/9/9/4K4 w - 1", {"6d3g", "6d2h", "6d1i", "6d9g"}},
    };
    for (const Case& c : cases) {
        Kyokumen k = FromSfen(c.sfen);
        refshogi::Position p = Ref(c.sfen);
        std::vector<refshogi::Move> ref;
        p.LegalMoves(&ref);
        std::set<std::string> ref_set;
        for (const auto& m : ref) ref_set.insert(refshogi::Position::Usi(m));
        const std::set<std::string> engine = EngineMoves(&k);
        std::set<std::string> missing;
        std::set_difference(ref_set.begin(), ref_set.end(), engine.begin(), engine.end(),
                            std::inserter(missing, missing.begin()));
        std::set<std::string> extra;
        std::set_difference(engine.begin(), engine.end(), ref_set.begin(), ref_set.end(),
                            std::inserter(extra, extra.begin()));
        EXPECT_EQ(missing, c.left_out) << c.sfen;
        EXPECT_TRUE(extra.empty()) << c.sfen;
    }
}

// Difference 2: the pawn drop that mates is generated by the engine only.
TEST(EnginePerft, PawnDropMateKept) {
    const char sfen[] = "3lkl3/3p1p3/4G4/9/9/9/9/9/4K4 b P 1";
    Kyokumen k = FromSfen(sfen);
    refshogi::Position p = Ref(sfen);
    std::vector<refshogi::Move> ref;
    p.LegalMoves(&ref);
    const std::set<std::string> engine = EngineMoves(&k);
    EXPECT_TRUE(engine.count("P*5b"));
    EXPECT_EQ(engine.size(), ref.size() + 1);
    for (const auto& m : ref) EXPECT_NE(refshogi::Position::Usi(m), "P*5b");
    // Other pawn drops are legal for both.
    EXPECT_TRUE(engine.count("P*5d"));
}

}  // namespace
