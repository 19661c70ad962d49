// The escape and interposition stages after a recorded threatening move:
// their whole ordered output, the threat test, the duplicate filter, their
// capacities, and colour symmetry.
#include "engine/search/stage_escape.h"

#include <gtest/gtest.h>

#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include "engine/search/evaluate.h"
#include "tests/search/stage_test_util.h"

namespace {

constexpr int Cap = 64;

// The position after o's move, made with its changed-square record.
Kyokumen AfterMove(const std::string& sfen, const char* usi) {
    Kyokumen k = srtest::FromSfen(sfen);
    InitChangedSquareLists();
    DoSashite(&k, srtest::Usi(k, usi), 1);
    return k;
}

std::string ListUsi(const Sashite* first, int count) {
    std::string s;
    int n = 0;
    for (const Sashite* m = first; m; m = m->next, ++n) s += (n ? " " : "") + SashiteToUsi(*m);
    EXPECT_EQ(n, count);
    if (first) {
        EXPECT_EQ(first->prev, nullptr);
    }
    return s;
}

struct EscapeCase {
    const char* name;
    const char* sfen;  // o to move
    const char* move;  // o's threatening move
    const char* nige;
    const char* aigoma;
};

class EscapeStages : public ::testing::TestWithParam<EscapeCase> {};

TEST_P(EscapeStages, WholeOrderedOutput) {
    const EscapeCase& c = GetParam();
    EvalStage = 0;
    const Kyokumen k = AfterMove(c.sfen, c.move);
    const Kyokumen before = k;
    Sashite buf[Cap];
    int n = -1;
    const Sashite* first = GenNigeSashite(k, &n, 3, 0, 0, buf, Cap);
    EXPECT_EQ(ListUsi(first, n), c.nige);
    stagetest::ExpectFieldsMatch(k, buf, n);
    first = GenAigomaUchiSashite(k, &n, 3, buf, Cap);
    EXPECT_EQ(ListUsi(first, n), c.aigoma);
    EXPECT_EQ(KyokumenDifference(before, k), "");
}

INSTANTIATE_TEST_SUITE_P(
    Cases, EscapeStages,
    ::testing::Values(
        // Gote's rook comes onto the silver's file: the silver's first fully
        // safe step; nothing in hand to interpose.
        EscapeCase{"silver_attacked", "8k/9/r8/9/4S4/9/9/9/K8 w - 1", "9c5c", "5e6d", ""},
        // A pawn in hand: the support drop behind the silver, then the
        // interposition on (5, 4).
        EscapeCase{"silver_interpose", "8k/9/r8/9/4S4/9/9/9/K8 w P 1", "9c5c", "5e6d", "P*5f P*5d"},
        // The rook was there already and the last move did not touch the
        // silver's square: no threat.
        EscapeCase{"old_threat", "4r3k/9/9/9/4S4/9/9/9/K8 w - 1", "1a2a", "", ""},
        // A threatened pawn gets no escape; with a pawn and a rook in hand
        // the file's own pawn makes the interposition a rook, not the lance.
        EscapeCase{"pawn_attacked", "8k/9/r8/9/4P4/9/9/9/K8 w - 1", "9c5c", "", ""},
        EscapeCase{"pawn_rook_not_lance", "8k/9/r8/9/4P4/9/9/9/K8 w RLP 1", "9c5c", "", "L*5i R*5d"},
        // The gold's support step to (5, 4) is also the interposition of the
        // cell's first defender: listed once.
        EscapeCase{"duplicate", "k8/9/1r7/3G4R/3PB4/9/9/9/8K w - 1", "8c5c", "5e4f 5e6f 5e4d", "6d5d 1d5d 1d1e"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(EscapeStages, DuplicateDroppedFromTheCount) {
    const Kyokumen k = AfterMove("k8/9/1r7/3G4R/3PB4/9/9/9/8K w - 1", "8c5c");
    Sashite buf[Cap];
    int n = 0;
    const Sashite* first = GenAigomaUchiSashite(k, &n, 3, buf, Cap);
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(n, 3);
    // Four records written, the fourth (the first defender's move) unlinked.
    EXPECT_EQ(SashiteToUsi(buf[3]), "6d5d");
    EXPECT_EQ(buf[2].next, nullptr);
}

TEST(EscapeStages, ThreatenedSquares) {
    const Kyokumen k = AfterMove("8k/9/r8/9/4S4/9/9/9/K8 w - 1", "9c5c");
    EXPECT_EQ(IsThreatenedSquare(k, 5, 5), 1);
    EXPECT_EQ(IsThreatenedSquare(k, 5, 4), 0);  // empty, outside the camp
    EXPECT_EQ(IsThreatenedSquare(k, 9, 9), 0);  // not attacked
    EXPECT_EQ(IsThreatenedSquare(k, 0, 5), 0);
    // Empty squares count in the own camp only: gote's rook on (5, 3) looks
    // down an open file and would promote on (5, 7) to (5, 9).
    const Kyokumen open = AfterMove("8k/9/r8/9/9/9/9/9/K8 w - 1", "9c5c");
    for (int y = 4; y <= 9; ++y) EXPECT_EQ(IsThreatenedSquare(open, 5, y), y >= 7 ? 1 : 0) << y;
}

TEST(EscapeStages, StopAtCapacity) {
    const Kyokumen k = AfterMove("k8/9/1r7/3G4R/3PB4/9/9/9/8K w GSP 1", "8c5c");
    Sashite full[Cap];
    int n = 0;
    GenAigomaUchiSashite(k, &n, 3, full, Cap);
    const std::string whole = ListUsi(full, n);
    for (int cap = 0; cap <= 3; ++cap) {
        Sashite buf[Cap];
        for (Sashite& m : buf) m.from_x = 77;
        int c = -1;
        const Sashite* first = GenAigomaUchiSashite(k, &c, 3, buf, cap);
        EXPECT_LE(c, cap);
        EXPECT_EQ(buf[cap].from_x, 77);
        if (cap == 0) {
            EXPECT_EQ(first, nullptr);
        }
        first = GenNigeSashite(k, &c, 3, 0, 0, buf, cap);
        EXPECT_LE(c, cap);
        EXPECT_EQ(buf[cap].from_x, 77);
    }
}

// The rotated twin, with the rotated last move, gives the same moves
// rotated (as sets).  The escapes keep the first safe step of a silver, gold
// or rook in absolute file order, so only the bishop's escapes (the first of
// each diagonal) are compared.
TEST(EscapeStages, ColourSymmetry) {
    auto rotate = [](std::string usi) {
        for (char& c : usi) {
            if (c >= '1' && c <= '9') c = static_cast<char>('0' + 10 - (c - '0'));
            if (c >= 'a' && c <= 'i') c = static_cast<char>('i' - (c - 'a'));
        }
        return usi;
    };
    const std::vector<std::tuple<const char*, const char*, bool>> cases = {
        {"8k/9/r8/9/4S4/9/9/9/K8 w P 1", "9c5c", false},
        {"8k/9/r8/9/4P4/9/9/9/K8 w RLP 1", "9c5c", true},
        {"k8/9/1r7/3G4R/3PB4/9/9/9/8K w GSP 1", "8c5c", true},
    };
    for (const auto& [sfen, usi, compare_escapes] : cases) {
        SCOPED_TRACE(sfen);
        // Each position's lists are taken right after its own move, while
        // the changed-square records are that move's.
        auto lists = [](const Kyokumen& pos, bool rotate) {
            Sashite buf[Cap];
            int n = 0;
            GenNigeSashite(pos, &n, 3, 0, 0, buf, Cap);
            std::vector<std::string> nige = stagetest::SortedUsi(buf, n, rotate);
            std::vector<Sashite> kept;
            for (const Sashite* p = GenAigomaUchiSashite(pos, &n, 3, buf, Cap); p; p = p->next) kept.push_back(*p);
            return std::make_pair(nige, stagetest::SortedUsi(kept.data(), int(kept.size()), rotate));
        };
        const auto original = lists(AfterMove(sfen, usi), true);
        const Kyokumen twin_before = srtest::FromSfen(srtest::Mirror(srtest::FromSfen(sfen)));
        const auto twin = lists(AfterMove(KyokumenToSfen(twin_before), rotate(usi).c_str()), false);
        if (compare_escapes) {
            EXPECT_EQ(original.first, twin.first);
        }
        EXPECT_EQ(original.second, twin.second);
    }
}

}  // namespace
