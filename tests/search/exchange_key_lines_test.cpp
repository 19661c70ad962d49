// Line target squares by the kind of the side's attacker: rooks, bishops and
// lances, a dragon only along its lines and a horse only along its
// diagonals; the walk runs on from the square away from the attacker, stops
// before the side's own piece and after any other piece, for either side.
#include <gtest/gtest.h>

#include <utility>
#include <vector>

#include "engine/search/exchange_key.h"
#include "tests/search/search_groundwork_util.h"

using groundwork::FromSfen;
using groundwork::SetTargets;

namespace {

using Squares = std::vector<std::pair<int, int>>;

Squares TargetList() {
    Squares v;
    for (const ChangedSquare* r = ChangedSquareList.ply[0].head; r; r = r->next) v.push_back({r->x, r->y});
    return v;
}

}  // namespace

TEST(ExchangeKeyLines, WalksByAttackerKind) {
    struct Case {
        const char* name;
        const char* sfen;
        Squares walk;  // appended after the list's first record 9-5
    };
    const Case cases[] = {
        {"dragon along the file", "8k/9/9/9/9/9/9/4+R4/K8 b - 1", {{5, 5}, {5, 4}, {5, 3}, {5, 2}, {5, 1}}},
        {"dragon by its diagonal step", "8k/9/9/5+R3/9/9/9/9/K8 b - 1", {}},
        {"horse along the diagonal onto gote's king",
         "8k/9/9/9/9/9/9/1+B7/K8 b - 1",
         {{5, 5}, {4, 4}, {3, 3}, {2, 2}, {1, 1}}},
        {"horse by its orthogonal step", "8k/9/9/9/9/4+B4/9/9/K8 b - 1", {}},
        {"lance up to gote's pawn", "8k/9/4p4/9/9/9/9/9/K3L4 b - 1", {{5, 5}, {5, 4}, {5, 3}}},
        {"bishop stops before its own pawn", "8k/9/6P2/9/9/9/2B6/9/K8 b - 1", {{5, 5}, {4, 4}}},
        {"knight: no line", "8k/9/9/9/9/9/3N5/9/K8 b - 1", {}},
        {"gold: no line", "8k/9/9/9/9/4G4/9/9/K8 b - 1", {}},
        {"gote's rook down the file", "8k/4r4/9/9/9/9/9/9/K8 w - 1", {{5, 5}, {5, 6}, {5, 7}, {5, 8}, {5, 9}}},
        {"gote's lance stops before its own silver", "8k/4l4/9/9/9/9/4s4/9/K8 w - 1", {{5, 5}, {5, 6}}},
    };
    for (const Case& c : cases) {
        const Kyokumen k = FromSfen(c.sfen);
        ASSERT_GT(k.KikiAt(5, 5).direct[k.teban], 0) << c.name;
        SetTargets({{9, 5}});
        RecordLineTargetSquares(k, 5, 5);
        Squares want{{9, 5}};
        want.insert(want.end(), c.walk.begin(), c.walk.end());
        EXPECT_EQ(TargetList(), want) << c.name;
        EXPECT_EQ(ChangedSquareList.ply[0].count, int(want.size())) << c.name;
    }
    InitChangedSquareLists();
}
