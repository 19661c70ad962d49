// Evaluation near the board's edges: kings on every square (corners and
// edges included) and positions without a king.  The shelter scan, the
// king-relative lookups and the leaf terms must stay inside their tables
// (the sanitizer build checks the reads) and keep the colour symmetry.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "engine/search/search.h"
#include "engine/board/board.h"
#include "engine/search/eval_incr.h"
#include "engine/search/evaluate.h"
#include "engine/search/koukan.h"
#include "engine/search/leaf_eval.h"
#include "engine/search/senkei.h"
#include "tests/common/engine_test_util.h"

namespace {

using srtest::FromSfen;
using srtest::Mirror;

// SFEN board with the given pieces ({file, rank, letter}); everything else empty.
struct Piece {
    int file, rank;
    char letter;
    bool promoted;
};

std::string Board(const std::vector<Piece>& pieces, const char* rest) {
    char cell[10][10] = {};
    bool plus[10][10] = {};
    for (const Piece& p : pieces) {
        cell[p.file][p.rank] = p.letter;
        plus[p.file][p.rank] = p.promoted;
    }
    std::string out;
    for (int r = 1; r <= 9; ++r) {
        int empty = 0;
        for (int f = 9; f >= 1; --f) {
            if (!cell[f][r]) {
                ++empty;
                continue;
            }
            if (empty) out += char('0' + empty), empty = 0;
            if (plus[f][r]) out += '+';
            out += cell[f][r];
        }
        if (empty) out += char('0' + empty);
        if (r < 9) out += '/';
    }
    return out + " " + rest;
}

// The stage and its tables for the position, both sides on strategy 0.
void PrepareStage(const Kyokumen& k, int stage) {
    EvalStage = stage;
    const int none[2] = {SenkeiMikettei, SenkeiMikettei};
    PrepareStageTables(k, stage, none);
}

class EvalBoundsTest : public testing::Test {
protected:
    void SetUp() override { SearchResetAll(); }
    void TearDown() override { SearchResetAll(); }
};

}  // namespace

TEST_F(EvalBoundsTest, KingsOnEverySquareKeepTheColourSymmetry) {
    int checked = 0;
    for (int kx = 1; kx <= 9; ++kx)
        for (int ky = 1; ky <= 9; ++ky) {
            // Gote's king in the far corner from sente's; pieces on the edges
            // and corners around them: golds, silvers, a horse, a bishop.
            const int gx = kx <= 5 ? 9 : 1, gy = ky <= 5 ? 9 : 1;
            if (gx == kx && gy == ky) continue;
            std::vector<Piece> pieces = {{kx, ky, 'K', false}, {gx, gy, 'k', false}};
            auto add = [&](int f, int r, char c, bool promoted = false) {
                for (const Piece& p : pieces)
                    if (p.file == f && p.rank == r) return;
                pieces.push_back({f, r, c, promoted});
            };
            add(1, 5, 'G');
            add(9, 5, 'g');
            add(5, 9, 'S');
            add(5, 1, 's');
            add(1, 1, 'B', true);
            add(9, 9, 'b');
            const std::string sfen = Board(pieces, "b GPsp 1");
            const Kyokumen k = FromSfen(sfen);
            const Kyokumen m = FromSfen(Mirror(k));
            EXPECT_NEAR(KingShelter(k, 0), KingShelter(m, 1), 1e-9) << sfen;
            for (int stage = 0; stage <= 2; ++stage) {
                PrepareStage(k, stage);
                const int full = EvaluateFull(k);
                const int leaf = EvaluateLeaf(k);
                PrepareStage(m, stage);
                const int full_m = EvaluateFull(m);
                const int leaf_m = EvaluateLeaf(m);
                // The mirror has the other side to move, so only tables that
                // do not depend on the side to move can be compared: stage 0
                // full values, and stage 2 leaf values (no silver term).
                if (stage == 0) {
                    EXPECT_EQ(full, -full_m) << sfen;
                }
                if (stage == 2) {
                    EXPECT_EQ(leaf, -leaf_m) << sfen;
                }
                // Exchanges on the squares next to the king stay finite and
                // read no table outside its range.
                for (int dx = -1; dx <= 1; ++dx)
                    for (int dy = -1; dy <= 1; ++dy) {
                        const int x = kx + dx, y = ky + dy;
                        if (x < 1 || x > 9 || y < 1 || y > 9) continue;
                        const int victim = KomaNoOwner(k.CodeAt(x, y));
                        if (k.KikiAt(x, y).direct[1] == 0 || victim == 0 || IsKomaOf(k.CodeAt(x, y), 1)) continue;
                        const int v = CalcKoukanValue(k, 1, victim, x, y, 0, nullptr);
                        EXPECT_LT(std::abs(v), 3000000) << sfen;
                    }
            }
            ++checked;
        }
    EXPECT_GT(checked, 70);
}

TEST_F(EvalBoundsTest, PositionsWithoutAKing) {
    const char* const sfens[] = {
        "9/9/9/9/9/9/9/9/G7g b - 1",      // no king at all
        "4k4/9/9/9/9/9/9/9/G7+B b GS 1",  // no sente king
        "+B7G/9/9/9/9/9/9/9/4K4 w gs 1",  // no gote king, gote to move
    };
    for (const char* sfen : sfens) {
        const Kyokumen k = FromSfen(sfen);
        for (int stage = 0; stage <= 2; ++stage) {
            PrepareStage(k, stage);
            const int full = EvaluateFull(k);
            const int leaf = EvaluateLeaf(k);
            EXPECT_LT(std::abs(full), 3000000) << sfen << " stage " << stage;
            EXPECT_LT(std::abs(leaf), 100000) << sfen << " stage " << stage;
        }
        EXPECT_GE(KingShelter(k, k.teban), -1000.0) << sfen;
    }
    // The first two mirror each other: the same values with the sign turned.
    for (int stage = 0; stage <= 2; ++stage) {
        const Kyokumen a = FromSfen(sfens[1]);
        const Kyokumen b = FromSfen(Mirror(a));
        PrepareStage(a, stage);
        const int fa = EvaluateFull(a);
        PrepareStage(b, stage);
        const int fb = EvaluateFull(b);
        if (stage == 0) {
            EXPECT_EQ(fa, -fb);
        }
    }
}
