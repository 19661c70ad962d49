// Tactical pattern detectors: each fires on a fixture built for it, stores
// the position at the end of its sequence (checked against the key of the
// position reached by really playing the three moves), and stays silent on a
// near miss.
#include "engine/search/search.h"
#include "engine/search/tesuji.h"

#include <gtest/gtest.h>

#include <cctype>
#include <sstream>

#include "engine/search/search_hash.h"
#include "tests/search/search_groundwork_util.h"

using groundwork::FromSfen;
using groundwork::KeyOf;

namespace {

// The key after really playing the moves.
SearchKey KeyAfter(Kyokumen k, const std::vector<std::string>& usi, int* last_from_x) {
    for (const std::string& u : usi) {
        Sashite m{};
        EXPECT_TRUE(UsiToSashite(k, u.c_str(), &m)) << u;
        *last_from_x = m.from_x;
        DoSashite(&k, m, 0);
    }
    return KeyOf(k);
}

// The same position turned round with the colours exchanged.
std::string Rotate(const std::string& sfen) {
    std::istringstream in(sfen);
    std::string board, side, hands, number;
    in >> board >> side >> hands >> number;
    std::vector<std::vector<std::string>> rows(1);
    for (size_t i = 0; i < board.size(); ++i) {
        const char c = board[i];
        if (c == '/') {
            rows.emplace_back();
        } else if (std::isdigit(static_cast<unsigned char>(c))) {
            for (int n = 0; n < c - '0'; ++n) rows.back().push_back("");
        } else {
            std::string cell;
            if (c == '+') cell += board[i++];
            const char p = board[i];
            cell += char(std::isupper(static_cast<unsigned char>(p)) ? std::tolower(p) : std::toupper(p));
            rows.back().push_back(cell);
        }
    }
    std::string out;
    for (int r = 8; r >= 0; --r) {
        int empty = 0;
        for (int f = 8; f >= 0; --f) {
            const std::string& cell = rows[r][f];
            if (cell.empty()) {
                ++empty;
                continue;
            }
            if (empty) out += char('0' + empty), empty = 0;
            out += cell;
        }
        if (empty) out += char('0' + empty);
        if (r) out += '/';
    }
    std::string h = hands;
    for (char& c : h)
        if (std::isalpha(static_cast<unsigned char>(c)))
            c = char(std::isupper(static_cast<unsigned char>(c)) ? std::tolower(c) : std::toupper(c));
    return out + (side == "b" ? " w " : " b ") + h + " 1";
}

// Rotates a USI move (7g7f -> 3c3d, P*5e -> P*5e turned).
std::string RotateUsi(const std::string& u) {
    std::string r = u;
    auto turn = [](char& f, char& rank) {
        f = char('0' + 10 - (f - '0'));
        rank = char('a' + 'i' - rank);
    };
    if (r[1] == '*') {
        turn(r[2], r[3]);
    } else {
        turn(r[0], r[1]);
        turn(r[2], r[3]);
    }
    return r;
}

class TesujiTest : public ::testing::Test {
protected:
    void SetUp() override {
        SetRandomSeed(777);
        InitHashKeyTables();
        SearchResetAll();
    }
    void TearDown() override { SearchResetAll(); }

    // Runs the detector (or all of them with a null detector) and checks
    // that exactly the given sequences were stored.
    void Expect(const std::string& sfen, void (*detector)(Kyokumen*, const SearchKey&, int), int ply,
                const std::vector<std::vector<std::string>>& sequences) {
        Kyokumen k = FromSfen(sfen);
        const Kyokumen before = k;
        ClearSearchHash();
        if (detector) {
            detector(&k, KeyOf(k), ply);
        } else {
            SetTesujiSequences(&k, KeyOf(k), ply);
        }
        EXPECT_EQ(KyokumenDifference(k, before), "") << sfen;
        EXPECT_EQ(SearchHash.count, int(sequences.size())) << sfen << " at ply " << ply;
        for (const auto& seq : sequences) {
            int from_x = -1;
            const SearchKey end = KeyAfter(before, seq, &from_x);
            const SearchHashEntry* e = FindSearchHash(end, ply + 3, from_x);
            ASSERT_NE(e, nullptr) << sfen << ": " << seq[0] << " " << seq[1] << " " << seq[2];
            EXPECT_EQ(e->extension, 2);
            EXPECT_EQ(e->kind, 255);
            EXPECT_EQ(e->value, 0);
            EXPECT_EQ(e->move, 0);
        }
    }
};

const char* RookPawnSfen = "4k4/9/7p1/9/7P1/5B3/9/7R1/4K4 b - 1";
const char* RookPawnSilverSfen = "4k4/9/7p1/9/7PS/5B3/9/7R1/4K4 b - 1";
const char* BishopExchangeSfen = "4k2n1/9/6sp1/9/7P1/9/9/1B5R1/4K4 b - 1";
const char* SilverTakesPawnSfen = "5k3/9/6b2/7p1/6S2/9/9/9/4K4 b - 1";
const char* PawnPromoteSfen = "4k4/9/7p1/6p2/6SP1/9/9/7R1/4K4 b - 1";
const char* PawnPromoteDropSfen = "4k4/9/7p1/6p2/6S2/9/9/7R1/4K4 b P 1";
const char* PawnCounterSfen = "4k4/7r1/9/9/6s2/7p1/6PP1/9/4K4 b - 1";
const char* PawnCounterDropSfen = "4k4/7r1/9/9/6s2/7p1/7P1/9/4K4 b P 1";
const char* BishopSacSfen = "4k4/5b2r/9/7p1/9/5B3/9/7R1/4K4 b P 1";

}  // namespace

TEST_F(TesujiTest, RookFilePawnExchange) {
    Expect(RookPawnSfen, DetectRookPawnTesuji, 1, {{"2e2d", "2c2d", "4f2d"}, {"2e2d", "2c2d", "2h2d"}});
    // A silver among the attackers stands before the bishop in the attacker
    // list (cheaper piece first) and ends the scan: its sequence and the
    // rook's are stored.
    Expect(RookPawnSilverSfen, DetectRookPawnTesuji, 1, {{"2e2d", "2c2d", "1e2d"}, {"2e2d", "2c2d", "2h2d"}});
    // Near misses: the rook's pawn not first ahead, 2d occupied, no pawn on 2c;
    // with two defenders of 2d the rook does not take.
    Expect("4k4/9/7p1/9/7P1/5B3/7S1/7R1/4K4 b - 1", DetectRookPawnTesuji, 1, {});
    Expect("4k4/9/7p1/7s1/7P1/5B3/9/7R1/4K4 b - 1", DetectRookPawnTesuji, 1, {});
    Expect("4k4/9/9/9/7P1/5B3/9/7R1/4K4 b - 1", DetectRookPawnTesuji, 1, {});
    Expect("4k4/9/6gp1/9/7P1/5B3/9/7R1/4K4 b - 1", DetectRookPawnTesuji, 1, {{"2e2d", "2c2d", "4f2d"}});
}

TEST_F(TesujiTest, BishopTradeOnTheThirdRank) {
    Expect(BishopExchangeSfen, nullptr, 2, {{"8h3c", "2a3c", "2e2d"}});
    Expect(BishopExchangeSfen, nullptr, 3, {});
    // Near misses: no knight on 2a; a gold also defends 3c.
    Expect("4k4/9/6sp1/9/7P1/9/9/1B5R1/4K4 b - 1", DetectBishopExchangeTesuji, 1, {});
    Expect("4k2n1/5g3/6sp1/9/7P1/9/9/1B5R1/4K4 b - 1", DetectBishopExchangeTesuji, 1, {});
}

TEST_F(TesujiTest, SilverTakesTheAdvancedPawn) {
    Expect(
        SilverTakesPawnSfen, nullptr, 6,
        {{"3e2d", "3c2b", "2d2c+"}, {"3e2d", "3c1a", "2d2c+"}, {"3e2d", "3c4b", "2d2c+"}, {"3e2d", "3c5a", "2d2c+"}});
    // 2b and 4b both occupied: nothing.
    Expect("5k3/5g1g1/6b2/7p1/6S2/9/9/9/4K4 b - 1", DetectSilverTakesPawnTesuji, 1, {});
    // 4b occupied ends the detector before 5a; 1a occupied drops one.
    Expect("l4k3/5g3/6b2/7p1/6S2/9/9/9/4K4 b - 1", DetectSilverTakesPawnTesuji, 1,
           {{"3e2d", "3c2b", "2d2c+"}, {"3e2d", "3c1a", "2d2c+"}});
    Expect("5k2l/9/6b2/7p1/6S2/9/9/9/4K4 b - 1", DetectSilverTakesPawnTesuji, 1,
           {{"3e2d", "3c2b", "2d2c+"}, {"3e2d", "3c4b", "2d2c+"}, {"3e2d", "3c5a", "2d2c+"}});
}

TEST_F(TesujiTest, PawnBreakthroughBesideTheRook) {
    Expect(PawnPromoteSfen, DetectPawnPromoteTesuji, 2, {{"2e2d", "3d3e", "2d2c+"}});
    // With the pawn in hand the first move is a drop.
    Expect(PawnPromoteDropSfen, DetectPawnPromoteTesuji, 2, {{"P*2d", "3d3e", "2d2c+"}});
    // The rook anywhere from rank 5 back; near misses: the rook above rank 5,
    // no pawn on 3d.
    Expect("4k4/9/7p1/6p2/6SP1/9/9/9/4K2R1 b - 1", DetectPawnPromoteTesuji, 2, {{"2e2d", "3d3e", "2d2c+"}});
    Expect("4k2R1/9/7p1/6p2/6SP1/9/9/9/4K4 b - 1", DetectPawnPromoteTesuji, 2, {});
    Expect("4k4/9/7p1/9/6SP1/9/9/7R1/4K4 b - 1", DetectPawnPromoteTesuji, 2, {});
}

TEST_F(TesujiTest, CounterAgainstTheOpponentsRookFile) {
    Expect(PawnCounterSfen, DetectPawnCounterTesuji, 3, {{"3g3f", "2f2g+", "3f3e"}});
    Expect(PawnCounterDropSfen, DetectPawnCounterTesuji, 3, {{"P*3f", "2f2g+", "3f3e"}});
    // Near miss: 3f occupied.
    Expect("4k4/7r1/9/9/6s2/6Np1/6PP1/9/4K4 b - 1", DetectPawnCounterTesuji, 3, {});
}

TEST_F(TesujiTest, BishopTakesTheRookFilePawn) {
    // The sequence ends on a pawn drop: move key 0.
    Expect(BishopSacSfen, nullptr, 4, {{"4f2d", "1b2b", "P*2e"}});
    Expect(BishopSacSfen, nullptr, 5, {});
    // The rook along rank 2, or on 1a coming to 2a; none when the first piece
    // along rank 2 is not the rook and no rook stands on ranks 1 and 2.
    Expect("k3b4/6r2/9/7p1/9/5B3/9/7R1/4K4 b P 1", DetectBishopSacTesuji, 1, {{"4f2d", "3b2b", "P*2e"}});
    Expect("k3b3r/9/9/7p1/9/5B3/9/7R1/4K4 b P 1", DetectBishopSacTesuji, 1, {{"4f2d", "1a2a", "P*2e"}});
    Expect("4k4/5b3/9/7p1/9/5B3/9/7R1/r3K4 b P 1", DetectBishopSacTesuji, 1, {});
    Expect("4k4/3r1b3/9/7p1/9/5B3/9/7R1/4K4 b P 1", DetectBishopSacTesuji, 1, {});
    // Near miss: no pawn in hand.
    Expect("4k4/5b2r/9/7p1/9/5B3/9/7R1/4K4 b - 1", DetectBishopSacTesuji, 1, {});
}

TEST_F(TesujiTest, DepthLimitsAndNoneAtPlySeven) {
    EXPECT_EQ(TesujiDepthLimits[0], 6);
    EXPECT_EQ(TesujiDepthLimits[1], 2);
    EXPECT_EQ(TesujiDepthLimits[5], 4);
    for (const char* sfen :
         {RookPawnSfen, BishopExchangeSfen, SilverTakesPawnSfen, PawnPromoteSfen, PawnCounterSfen, BishopSacSfen})
        Expect(sfen, nullptr, 7, {});
}

TEST_F(TesujiTest, GoteToMoveSeesTheBoardTurnedRound) {
    struct Case {
        const char* sfen;
        std::vector<std::vector<std::string>> sequences;
    };
    const std::vector<Case> cases = {
        {RookPawnSfen, {{"2e2d", "2c2d", "4f2d"}, {"2e2d", "2c2d", "2h2d"}}},
        {BishopExchangeSfen, {{"8h3c", "2a3c", "2e2d"}}},
        {SilverTakesPawnSfen,
         {{"3e2d", "3c2b", "2d2c+"}, {"3e2d", "3c1a", "2d2c+"}, {"3e2d", "3c4b", "2d2c+"}, {"3e2d", "3c5a", "2d2c+"}}},
        {BishopSacSfen, {{"4f2d", "1b2b", "P*2e"}}},
    };
    for (const Case& c : cases) {
        std::vector<std::vector<std::string>> turned;
        for (const auto& seq : c.sequences) {
            turned.emplace_back();
            for (const std::string& u : seq) turned.back().push_back(RotateUsi(u));
        }
        Expect(Rotate(c.sfen), nullptr, 2, turned);
    }
    // The pawn detectors take their files from the position: turned round,
    // the rook's file is 10 - 2 = 8.
    std::vector<std::vector<std::string>> seq = {{"2e2d", "3d3e", "2d2c+"}};
    for (std::string& u : seq[0]) u = RotateUsi(u);
    Expect(Rotate(PawnPromoteSfen), DetectPawnPromoteTesuji, 2, seq);
    seq = {{"3g3f", "2f2g+", "3f3e"}};
    for (std::string& u : seq[0]) u = RotateUsi(u);
    Expect(Rotate(PawnCounterSfen), DetectPawnCounterTesuji, 2, seq);
}
