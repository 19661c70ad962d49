// The search's evasion generator against the reference generator's legal
// evasions, minus exactly the moves its filter leaves out.
#include "engine/search/search_evasion.h"

#include <gtest/gtest.h>

#include <cstdio>

#include "engine/search/exchange_key.h"
#include "tests/search/search_groundwork_util.h"

using groundwork::FromSfen;

namespace {

bool InCamp(int side, int y) { return side == 0 ? y <= 3 : y >= 7; }

// 1 when a non-king piece of side attacks (x, y) directly.
bool DefendedByNonKing(const Kyokumen& k, int side, int x, int y) {
    const EffectEntry& e = k.KikiAt(x, y);
    for (int i = 0; i < e.direct[side]; ++i)
        if (KomaNoOwner(k.koma[e.attackers[side][i]].code) != KomaOU) return true;
    return false;
}

// The moves the search's filter leaves out of the legal evasions, and why.
const char* Removed(const Kyokumen& k, const Sashite& m) {
    const int s = k.teban;
    if (m.from_x == 0) {
        if (!DefendedByNonKing(k, s, m.to_x, m.to_y)) return "drop on an undefended square";
        return nullptr;
    }
    const int kind = KomaNoOwner(m.my_koma);
    const bool may_promote =
        kind != KomaKIN && kind != KomaOU && !IsKomaPromoted(m.my_koma) && (InCamp(s, m.from_y) || InCamp(s, m.to_y));
    if (may_promote && !m.promote) {
        if (kind == KomaHISHA || kind == KomaKAKU || kind == KomaFU)
            return "non-promoting twin of a rook, bishop or pawn";
        if (kind == KomaKYOU && (m.to_y == 2 || m.to_y == 8)) return "lance twin on rank 2 or 8";
    }
    return nullptr;
}

std::multiset<std::string> Expected(const Kyokumen& k) {
    std::multiset<std::string> out;
    for (const std::string& usi : groundwork::ReferenceLegalUsi(k)) {
        Sashite m{};
        EXPECT_TRUE(UsiToSashite(k, usi.c_str(), &m)) << usi;
        if (!Removed(k, m)) out.insert(usi);
    }
    return out;
}

// Captures of the checker first, then interpositions, then king moves.
void ExpectOrder(const Kyokumen& k, const Sashite* head) {
    const int s = k.teban;
    const EffectEntry& e = k.KikiAt(k.koma[s].x, k.koma[s].y);
    const KomaEntry& x = k.koma[e.attackers[s ^ 1][0]];
    int phase = 0;
    for (const Sashite* m = head; m; m = m->next) {
        int p;
        if (m->my_number == s) {
            p = 2;
        } else if (m->to_x == x.x && m->to_y == x.y) {
            p = 0;
        } else {
            p = 1;
        }
        EXPECT_GE(p, phase) << SashiteToUsi(*m) << " in " << KyokumenToSfen(k);
        phase = p;
    }
}

class SearchEvasionTest : public ::testing::Test {
protected:
    void SetUp() override { ExchangeKey = 0; }
    void TearDown() override { ExchangeKey = 0; }
};

}  // namespace

TEST_F(SearchEvasionTest, RandomPositionsInCheckEqualTheFilteredLegalEvasions) {
    std::mt19937 rng(42);
    int positions = 0, removed = 0;
    Sashite buf[SashiteBufferSize];
    for (const std::string& sfen : groundwork::StartSfens()) {
        for (int run = 0; run < groundwork::PlayoutCount / 2; ++run) {
            Kyokumen k = FromSfen(sfen);
            for (int i = 0; i < groundwork::PlayoutLength / 2; ++i) {
                if (IsOute(k, k.teban)) {
                    int n = 0;
                    const Sashite* head = GenSearchEscapeSashite(k, &n, buf);
                    const std::multiset<std::string> got = groundwork::UsiSet(head);
                    const std::multiset<std::string> want = Expected(k);
                    ASSERT_EQ(got, want) << KyokumenToSfen(k);
                    ASSERT_EQ(int(got.size()), n);
                    ExpectOrder(k, head);
                    for (const Sashite* m = head; m; m = m->next) EXPECT_EQ(m->flags, 0);
                    removed += int(groundwork::ReferenceLegalUsi(k).size() - want.size());
                    ++positions;
                }
                std::vector<Sashite> legal = groundwork::LegalMoves(&k);
                if (legal.empty()) break;
                const Sashite m = groundwork::RandomMovePreferringChecks(k, legal, &rng);
                DoSashite(&k, m, 0);
            }
        }
    }
    EXPECT_GT(positions, 20);
    EXPECT_GT(removed, 0);
    std::printf("%d positions in check, %d legal evasions left out\n", positions, removed);
}

TEST_F(SearchEvasionTest, FixturesForEachRule) {
    struct Case {
        const char* name;
        const char* sfen;
        std::vector<std::string> want;  // in generation order
    };
    const std::vector<Case> cases = {
        // Knight on 4g and rook on 9i check together: king moves only, though
        // the gold on 4h could take the knight and the hand could interpose.
        {"double check", "4k4/9/9/9/9/9/5n3/5G3/r3K4 b GS 1", {"5i5h", "5i6h"}},
        // Bishop on 2f checks along 3g, 4h: 4h is defended by the king alone
        // (no drop there), 3g by the gold on 2h (drops, then the gold).
        {"undefended interposition square",
         "4k4/9/9/9/9/7b1/9/7G1/4K4 b PG 1",
         {"P*3g", "G*3g", "2h3g", "5i5h", "5i6h", "5i6i", "5i4i"}},
        // The pawn takes the checking gold inside the camp: promoting only.
        {"pawn capture in the camp",
         "4k4/9/5g3/5PK2/9/9/9/9/9 b - 1",
         {"4d4c+", "3d4c", "3d2c", "3d2d", "3d4e", "3d2e", "3d3e"}},
        // The lance takes the gold on rank 2: promoting only.
        {"lance capture on rank 2", "8k/5gK2/9/9/5L3/9/9/9/9 b - 1", {"4e4b+", "3b3a", "3b4b", "3b2c"}},
    };
    Sashite buf[SashiteBufferSize];
    for (const Case& c : cases) {
        Kyokumen k = FromSfen(c.sfen);
        ASSERT_TRUE(IsOute(k, k.teban)) << c.name;
        int n = 0;
        std::vector<std::string> got;
        for (const Sashite* m = GenSearchEscapeSashite(k, &n, buf); m; m = m->next) got.push_back(SashiteToUsi(*m));
        EXPECT_EQ(got, c.want) << c.name;
        EXPECT_EQ(std::multiset<std::string>(got.begin(), got.end()), Expected(k)) << c.name;
    }
}

TEST_F(SearchEvasionTest, RookAndBishopTakeInTheCampOnlyPromoting) {
    // Gote's gold on 6c checks the king on 5d; sente's bishop (8a) and rook
    // (6i) can take it, each only promoting, the bishop first (cheaper).
    Kyokumen k = FromSfen("1B6k/9/3g5/4K4/9/9/9/9/3R5 b - 1");
    ASSERT_TRUE(IsOute(k, 0));
    const std::multiset<std::string> legal = groundwork::ReferenceLegalUsi(k);
    ASSERT_EQ(legal.count("8a6c"), 1u);
    ASSERT_EQ(legal.count("6i6c"), 1u);
    Sashite buf[SashiteBufferSize];
    int n = 0;
    const Sashite* head = GenSearchEscapeSashite(k, &n, buf);
    ASSERT_NE(head, nullptr);
    ASSERT_NE(head->next, nullptr);
    EXPECT_EQ(SashiteToUsi(*head), "8a6c+");
    EXPECT_EQ(SashiteToUsi(*head->next), "6i6c+");
    EXPECT_EQ(groundwork::UsiSet(head), Expected(k));
    EXPECT_EQ(groundwork::UsiSet(head).count("8a6c"), 0u);
    EXPECT_EQ(groundwork::UsiSet(head).count("6i6c"), 0u);
}

TEST_F(SearchEvasionTest, ExchangeFilterCanLeaveNoMoveThoughTheKingCanFlee) {
    // The rook on 1i checks along rank 9; the king has flight squares.
    Kyokumen k = FromSfen("4k4/9/9/9/9/9/9/9/4K3r b - 1");
    Sashite buf[SashiteBufferSize];
    int n = 0;
    GenSearchEscapeSashite(k, &n, buf);
    EXPECT_EQ(n, 3);
    // With an exchange in progress and no target square near the king, the
    // king moves take part in nothing.
    InitChangedSquareLists();
    ExchangeKey = (5u << 12 | 5u << 8) | (5u << 4 | 6u);
    EXPECT_EQ(GenSearchEscapeSashite(k, &n, buf), nullptr);
    EXPECT_EQ(n, 0);
}
