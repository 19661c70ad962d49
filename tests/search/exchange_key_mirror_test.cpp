// The target-square tests see the board from the side to move: the same
// question asked on the position turned round with the colours exchanged
// (the target squares, the key's squares and its pawn file turned too) must
// get the same answer, for every generated move of random positions, board
// test and by-code test alike.
#include <gtest/gtest.h>

#include <vector>

#include "engine/search/exchange_key.h"
#include "tests/search/search_groundwork_util.h"

using groundwork::FromSfen;
using groundwork::SetTargets;

namespace {

// Turns a key as the board is turned: files and ranks become 10 minus themselves, while the
// captured kind in bits 16 to 23 stays. The answer 2-3 to 2-4 with pawn file 2, 0x02004232,
// becomes 8-7 to 8-6 with pawn file 8, 0x08006878.
std::uint32_t TurnKey(std::uint32_t key) {
    // A file of 0 means no square and has to stay 0, since 10 - 0 is not a file.
    auto turn_square = [](std::uint32_t x, std::uint32_t y) { return x == 0 ? 0u : (10 - y) << 4 | (10 - x); };
    std::uint32_t out = key & 0x00FF0000u;
    out |= turn_square(key & 0xf, (key >> 4) & 0xf);
    out |= turn_square((key >> 8) & 0xf, (key >> 12) & 0xf) << 8;
    if (key >> 24) out |= (10 - (key >> 24)) << 24;
    return out;
}

class ExchangeKeyMirrorTest : public groundwork::ExchangeStateTest {};

}  // namespace

TEST_F(ExchangeKeyMirrorTest, TurnedBoardGivesTheSameAnswers) {
    std::mt19937 rng(31337);
    int asked = 0, hits = 0;
    Sashite buf[SashiteBufferSize];
    for (const std::string& sfen : groundwork::StartSfens()) {
        for (int run = 0; run < 4; ++run) {
            Kyokumen k = FromSfen(sfen);
            std::vector<Sashite> moves;
            groundwork::Playout(&k, &rng, 10 + int(rng() % 80), &moves);
            const Kyokumen t = FromSfen(srtest::Mirror(k));
            ASSERT_EQ(t.teban, k.teban ^ 1);
            // A few target squares near the action and a key.
            std::vector<std::pair<int, int>> targets, turned;
            const int count = 1 + int(rng() % 6);
            for (int i = 0; i < count; ++i) {
                const int x = 1 + int(rng() % 9), y = 1 + int(rng() % 9);
                targets.push_back({x, y});
                turned.push_back({10 - x, 10 - y});
            }
            // Coordinates run from 1 to 9, so neither square is empty. The kind and the pawn file
            // are then added into bits that are still zero, so nothing carries.
            std::uint32_t key = (1 + rng() % 9) | (1 + rng() % 9) << 4 | (1 + rng() % 9) << 8 | (1 + rng() % 9) << 12;
            if (rng() % 2) key += (1 + rng() % 6) << 16;
            if (rng() % 2) key += (1 + rng() % 9) << 24;
            const int depth = int(rng() % 6);

            int n = 0;
            GenAllSashite(k, &n, buf);
            for (int i = 0; i < n; ++i) {
                const Sashite& m = buf[i];
                const int drop = m.from_x == 0 ? 1 : 0;
                const int tx = 10 - m.to_x, ty = 10 - m.to_y;
                const int number = drop ? m.my_number : k.BanAt(m.from_x, m.from_y);
                // The turned board is built from a SFEN string, so its piece numbers need not
                // match those of k; the number is looked up again, by kind in hand or by the
                // turned square.
                const int t_number = drop ? MochiTop(t, KomaKind(m.my_koma)) : t.BanAt(10 - m.from_x, 10 - m.from_y);
                ASSERT_GE(t_number, 0);
                // A drop passes the bare kind, which both sides share. A board move passes the
                // code with its colour, so the turned one is read from t.
                const int code = drop ? KomaKind(m.my_koma) : m.my_koma;
                const int t_code = drop ? code : t.koma[t_number].code;

                // The target list and ExchangeKey are globals, so both answers for k are taken
                // before the turned values replace them.
                SetTargets(targets);
                ExchangeKey = key;
                const int a = MoveHitsTargetSquares(k, number, m.promote, drop, m.to_x, m.to_y, depth);
                const int a2 = MoveHitsTargetSquaresByCode(k, code, m.promote, drop, m.to_x, m.to_y);
                SetTargets(turned);
                ExchangeKey = TurnKey(key);
                const int b = MoveHitsTargetSquares(t, t_number, m.promote, drop, tx, ty, depth);
                const int b2 = MoveHitsTargetSquaresByCode(t, t_code, m.promote, drop, tx, ty);
                ASSERT_EQ(a, b) << SashiteToUsi(m) << " in " << KyokumenToSfen(k) << " key " << std::hex << key
                                << " depth " << depth;
                ASSERT_EQ(a2, b2) << SashiteToUsi(m) << " by code in " << KyokumenToSfen(k) << " key " << std::hex
                                  << key;
                asked += 2;
                hits += a + a2;
            }
        }
    }
    // These bounds keep the comparison from passing on too few moves or on one constant answer.
    EXPECT_GT(asked, 1000);
    EXPECT_GT(hits, 100);
    EXPECT_LT(hits, asked);
}
