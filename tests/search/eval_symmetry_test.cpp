// Colour symmetry of the evaluation, the root preparation, the exchange
// values and the strategy choice: a position and its half-turned,
// colour-exchanged twin (the other side to move) must get the same numbers
// with the sign turned, for every strategy and stage.  The piece-square
// blocks come from the generated tables file, so the root adjustments run
// on real values.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <random>
#include <string>
#include <vector>

#include "engine/search/search.h"
#include "engine/board/board.h"
#include "engine/search/eval_incr.h"
#include "engine/search/evaluate.h"
#include "engine/search/koukan.h"
#include "engine/search/leaf_eval.h"
#include "engine/search/root_adjust.h"
#include "engine/search/sdb.h"
#include "engine/search/senkei.h"
#include "tests/search/search_groundwork_util.h"

namespace {

using srtest::FromSfen;
using srtest::Mirror;

const std::string SdbPath = std::string(SR_BIN_DIR) + "/data/r7_0.sdb";

bool DataBuilt() {
    std::ifstream f(SdbPath, std::ios::binary);
    return f.good();
}

// Sample positions: the ends of a few random playouts cut at several lengths.
std::vector<Kyokumen> SamplePositions() {
    std::vector<Kyokumen> out;
    std::mt19937 rng(20261219);
#ifdef SR_SANITIZED
    const int per_start = 2;
#else
    const int per_start = 6;
#endif
    for (const std::string& sfen : groundwork::StartSfens()) {
        for (int i = 0; i < per_start; ++i) {
            Kyokumen k = FromSfen(sfen);
            std::vector<Sashite> moves;
            groundwork::Playout(&k, &rng, 10 + 17 * i, &moves);
            out.push_back(k);
        }
    }
    return out;
}

struct Values {
    int srate;
    int full;
    int leaf;
    int sdb[2][SdbClassCount][10][10];
    int silver[2][10][10];
};

// The root preparation of a search, with both sides playing strategy g in
// the given stage, and the full evaluation.
Values Prepare(const Kyokumen& k, int stage, int g) {
    Values v{};
    const int strategy[2] = {g, g};
    Gsenkei[0] = Gsenkei[1] = g;
    v.srate = GetShinkoudo(k, strategy);
    EvalStage = stage;
    EXPECT_EQ(LoadSdbTables(stage, strategy), 0);
    PrepareKingTables(k, stage, strategy);
    PrepareStageTables(k, stage, strategy);
    std::memcpy(v.sdb, SdbTable, sizeof v.sdb);
    std::memcpy(v.silver, SilverPlacementTable, sizeof v.silver);
    v.full = EvaluateFull(k);
    return v;
}

// The leaf values of a position and its twin.  The stored silver placement
// rows are not quite symmetric between the wings (files 2 and 8 differ on
// the back ranks), so each side's silver table is taken from the sente table
// made for the same side's pieces in the twin, turned.
void Leaves(const Kyokumen& k, const Kyokumen& m, int stage, int g, Values* a, Values* b) {
    Prepare(k, stage, g);
    for (int x = 1; x <= 9; ++x)
        for (int y = 1; y <= 9; ++y) SilverPlacementTable[1][x][y] = b->silver[0][10 - x][10 - y];
    a->leaf = EvaluateLeaf(k);
    Prepare(m, stage, g);
    for (int x = 1; x <= 9; ++x)
        for (int y = 1; y <= 9; ++y) SilverPlacementTable[1][x][y] = a->silver[0][10 - x][10 - y];
    b->leaf = EvaluateLeaf(m);
}

// The leaf's silver choice does not depend on the slot order: no side has
// both rooks on the board (the second rook slot names the rook's file) or two
// silvers equally far from its king on one rank.
bool SilverChoiceByRuleOnly(const Kyokumen& k) {
    for (int s = 0; s < 2; ++s) {
        int rooks = 0;
        for (int i = 2; i <= 3; ++i)
            if (k.koma[i].x >= 1 && k.koma[i].x <= 9 && IsKomaOf(k.koma[i].code, s)) ++rooks;
        if (rooks == 2) return false;
        const KomaEntry& king = k.koma[s];
        for (int i = 10; i <= 13; ++i)
            for (int j = 10; j < i; ++j) {
                const KomaEntry& a = k.koma[i];
                const KomaEntry& b = k.koma[j];
                if (a.x < 1 || a.x > 9 || b.x < 1 || b.x > 9) continue;
                if (a.code != (KomaGIN | KomaOwnerBit(s)) || b.code != a.code) continue;
                const int da = std::abs(a.x - king.x) + std::abs(a.y - king.y);
                const int db = std::abs(b.x - king.x) + std::abs(b.y - king.y);
                if (da == db && a.y == b.y) return false;
            }
    }
    return true;
}

// No two attackers of either side on the square share a sort key, so the
// order of the lists is the same in the twin.
bool DistinctAttackers(const Kyokumen& k, int x, int y) {
    const EffectEntry& e = k.KikiAt(x, y);
    for (int s = 0; s < 2; ++s)
        for (int i = 1; i < e.total[s]; ++i)
            for (int j = 0; j < i; ++j)
                if (AttackerSortKey[e.attackers[s][i]] == AttackerSortKey[e.attackers[s][j]]) return false;
    return true;
}

class EvalSymmetryTest : public testing::Test {
protected:
    void SetUp() override {
        if (!DataBuilt()) GTEST_SKIP() << "data/r7_0.sdb not generated";
        ASSERT_TRUE(SetSdbFilePath(SdbPath.c_str()));
        SearchResetAll();
    }
    void TearDown() override { SearchResetAll(); }
};

}  // namespace

TEST_F(EvalSymmetryTest, EveryStrategyAndStage) {
    const std::vector<Kyokumen> positions = SamplePositions();
    int compared = 0, leaves = 0;
    for (const Kyokumen& k : positions) {
        const Kyokumen m = FromSfen(Mirror(k));
        for (int stage = 0; stage <= 2; ++stage)
            for (int g = 0; g < SenkeiCount; ++g) {
                Values a = Prepare(k, stage, g);
                Values b = Prepare(m, stage, g);
                Leaves(k, m, stage, g, &a, &b);
                const std::string where =
                    KyokumenToSfen(k) + " stage " + std::to_string(stage) + " strategy " + std::to_string(g);
                EXPECT_EQ(a.srate, b.srate) << where;
                EXPECT_EQ(a.full, -b.full) << where;
                if (stage == 2 || SilverChoiceByRuleOnly(k)) {
                    EXPECT_EQ(a.leaf, -b.leaf) << where;
                    ++leaves;
                }
                bool same = true;
                for (int s = 0; s < 2 && same; ++s)
                    for (int c = 0; c < SdbClassCount && same; ++c)
                        for (int x = 1; x <= 9 && same; ++x)
                            for (int y = 1; y <= 9 && same; ++y)
                                if (a.sdb[s][c][x][y] != b.sdb[s ^ 1][c][10 - x][10 - y]) {
                                    same = false;
                                    ADD_FAILURE()
                                        << where << ": side " << s << " class " << c << " square " << x << y << ": "
                                        << a.sdb[s][c][x][y] << " vs " << b.sdb[s ^ 1][c][10 - x][10 - y];
                                }
                ++compared;
            }
    }
    EXPECT_GT(compared, 100);
    EXPECT_GT(leaves, compared / 2);
}

TEST_F(EvalSymmetryTest, ExchangesAndIncrementalValues) {
    const std::vector<Kyokumen> positions = SamplePositions();
    int squares = 0;
    for (const Kyokumen& k : positions) {
        const Kyokumen m = FromSfen(Mirror(k));
        for (int stage = 0; stage <= 2; ++stage) {
            // Exchanges and drops, square by square against the turned square.
            Prepare(k, stage, 1);
            std::vector<int> ka, ia;
            for (int x = 1; x <= 9; ++x)
                for (int y = 1; y <= 9; ++y) {
                    if (!DistinctAttackers(k, x, y)) continue;
                    ++squares;
                    for (int a = 0; a < 2; ++a) {
                        const int code = k.CodeAt(x, y);
                        if (code != KomaNASHI && IsKomaOf(code, a)) continue;
                        for (int j = 0; j < k.KikiAt(x, y).direct[a]; ++j) {
                            int out = 0;
                            ka.push_back(CalcKoukanValue(k, a, KomaNoOwner(code), x, y, j, &out));
                            ka.push_back(out);
                        }
                        if (code == KomaNASHI)
                            for (int kind = 1; kind <= 7; ++kind)
                                if (k.mochigoma[a][kind]) ka.push_back(CalcUchiValue(k, a, kind, x, y));
                    }
                }
            const int parent = EvaluateFull(k);
            Kyokumen kk = k;
            for (const Sashite& mv : srtest::LegalMoves(&kk)) ia.push_back(EvaluateBeforeMove(k, mv, parent) - parent);

            Prepare(m, stage, 1);
            std::vector<int> kb, ib;
            for (int x = 1; x <= 9; ++x)
                for (int y = 1; y <= 9; ++y) {
                    const int mx = 10 - x, my = 10 - y;
                    if (!DistinctAttackers(k, x, y)) continue;
                    for (int a = 0; a < 2; ++a) {
                        const int code = m.CodeAt(mx, my);
                        if (code != KomaNASHI && IsKomaOf(code, a ^ 1)) continue;
                        for (int j = 0; j < m.KikiAt(mx, my).direct[a ^ 1]; ++j) {
                            int out = 0;
                            kb.push_back(CalcKoukanValue(m, a ^ 1, KomaNoOwner(code), mx, my, j, &out));
                            kb.push_back(out);
                        }
                        if (code == KomaNASHI)
                            for (int kind = 1; kind <= 7; ++kind)
                                if (m.mochigoma[a ^ 1][kind]) kb.push_back(CalcUchiValue(m, a ^ 1, kind, mx, my));
                    }
                }
            EXPECT_EQ(ka, kb) << KyokumenToSfen(k) << " stage " << stage;
            const int parent_m = EvaluateFull(m);
            EXPECT_EQ(parent, -parent_m) << KyokumenToSfen(k) << " stage " << stage;
            Kyokumen mm = m;
            for (const Sashite& mv : srtest::LegalMoves(&mm))
                ib.push_back(-(EvaluateBeforeMove(m, mv, parent_m) - parent_m));
            // The move lists come in different orders; the changes must match
            // as multisets.
            std::sort(ia.begin(), ia.end());
            std::sort(ib.begin(), ib.end());
            EXPECT_EQ(ia, ib) << KyokumenToSfen(k) << " stage " << stage;
        }
    }
    EXPECT_GT(squares, 1000);
}

TEST_F(EvalSymmetryTest, StrategyChoice) {
    const std::vector<Kyokumen> positions = SamplePositions();
    const int books[] = {SenkeiAllBits, 0, 0x5, 0x1 << 6, 0xFAD3, 0x1 << 13};
    int compared = 0;
    for (const Kyokumen& k : positions) {
        // A king on file 5 reads rank 9 for both sides (gote's king on 5a with
        // a central rook is not "central"), so such positions are not
        // symmetric by rule.
        if (k.koma[0].x == 5 || k.koma[1].x == 5) continue;
        const Kyokumen m = FromSfen(Mirror(k));
        for (int current = 0; current < SenkeiCount; ++current)
            for (int book : books)
                for (int mask : {SenkeiAllBits, SenkeiMaskIbisha, SenkeiMaskFuribisha}) {
                    SetRandomSeed(77);
                    const int a = SelectSenkei(k, book, current, mask);
                    SetRandomSeed(77);
                    const int b = SelectSenkei(m, book, current, mask);
                    EXPECT_EQ(a, b) << KyokumenToSfen(k) << " current " << current << " book " << book;
                    ++compared;
                }
    }
    EXPECT_GT(compared, 300);
}
