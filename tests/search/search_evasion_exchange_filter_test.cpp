// The search's evasions while an exchange is in progress: exactly the
// evasions without a key that the target-square test accepts, in the same
// order, on positions in check reached by random games.
#include <gtest/gtest.h>

#include <cstdio>

#include "engine/search/exchange_key.h"
#include "engine/search/search_evasion.h"
#include "tests/search/search_groundwork_util.h"

using groundwork::FromSfen;

namespace {

std::vector<Sashite> Evasions(const Kyokumen& k) {
    static Sashite buf[SashiteBufferSize];
    int n = -1;
    std::vector<Sashite> out;
    for (const Sashite* m = GenSearchEscapeSashite(k, &n, buf); m; m = m->next) out.push_back(*m);
    EXPECT_EQ(int(out.size()), n);
    return out;
}

class SearchEvasionExchangeFilterTest : public groundwork::ExchangeStateTest {};

}  // namespace

TEST_F(SearchEvasionExchangeFilterTest, ExchangeFilterKeepsExactlyTheMovesThatHitTargets) {
    std::mt19937 rng(2026);
    int positions = 0, kept = 0, dropped = 0;
    for (const std::string& sfen : groundwork::StartSfens()) {
        for (int run = 0; run < groundwork::PlayoutCount / 4 + 1; ++run) {
            Kyokumen k = FromSfen(sfen);
            for (int i = 0; i < groundwork::PlayoutLength / 2; ++i) {
                std::vector<Sashite> legal = groundwork::LegalMoves(&k);
                if (legal.empty()) break;
                const Sashite m = groundwork::RandomMovePreferringChecks(k, legal, &rng);
                // The checking move made with recording: its changed squares
                // are the target-square list.
                Kyokumen after = k;
                InitChangedSquareLists();
                DoSashite(&after, m, 1);
                if (IsOute(after, after.teban)) {
                    ExchangeKey = 0;
                    const std::vector<Sashite> all = Evasions(after);
                    // A key naming the checking move as the answer on its
                    // square, now and then with a captured kind or a pawn file.
                    const bool drop = m.from_x == 0;
                    std::uint32_t key = ExchangeKeyAnswer(drop ? 0 : m.from_x, drop ? 0 : m.from_y, m.to_x, m.to_y);
                    const unsigned extra = rng() % 3;
                    if (extra == 1) key += ExchangeKeyCapturedPart(int(1u + rng() % 6));
                    if (extra == 2) key += ExchangeKeyPawnFilePart(int(1u + rng() % 9));
                    ExchangeKey = key;
                    std::vector<std::string> want;
                    for (const Sashite& e : all)
                        if (MoveHitsTargetSquares(after, e.my_number, e.promote, e.from_x == 0 ? 1 : 0, e.to_x, e.to_y,
                                                  0))
                            want.push_back(SashiteToUsi(e));
                    std::vector<std::string> got;
                    for (const Sashite& e : Evasions(after)) got.push_back(SashiteToUsi(e));
                    ASSERT_EQ(got, want) << KyokumenToSfen(after) << " key " << std::hex << key;
                    kept += int(want.size());
                    dropped += int(all.size() - want.size());
                    ++positions;
                    ExchangeKey = 0;
                }
                k = after;
            }
        }
    }
    EXPECT_GT(positions, 10);
    EXPECT_GT(kept, 0);
    EXPECT_GT(dropped, 0);
    std::printf("%d positions in check under a key: %d evasions kept, %d filtered out\n", positions, kept, dropped);
}
