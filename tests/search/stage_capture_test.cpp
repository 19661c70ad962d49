// The stage generators of promotions, captures and target squares: whole
// ordered outputs on small positions, the threshold bands, the exchange
// filter, the recapture stage's stop, and colour symmetry.
#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include "engine/board/square_rules.h"
#include "engine/search/eval_incr.h"
#include "engine/search/evaluate.h"
#include "engine/search/koukan.h"
#include "engine/search/search_shared.h"
#include "engine/search/stage_capture.h"
#include "tests/search/search_groundwork_util.h"
#include "tests/search/stage_test_util.h"

namespace {

using groundwork::FromSfen;
using groundwork::SetTargets;
using stagetest::Joined;
using stagetest::UsisLinked;
using Squares = std::vector<std::pair<int, int>>;

// Reads the buffer by index, not through next links, so it suits generators that fill it from the
// start without gaps. GenCaptureOnSquareSashite's result goes through UsisLinked instead.
std::vector<std::string> UsiList(const Sashite* buf, int n) {
    std::vector<std::string> out;
    for (int i = 0; i < n; ++i) out.push_back(SashiteToUsi(buf[i]));
    return out;
}

// One string for the whole list, so a single comparison checks moves, promotions, count and order
// together.
std::string Usis(const Sashite* buf, int n) { return Joined(UsiList(buf, n)); }

// EvalStage and the king-relative tables of that stage.
void SetStage(const Kyokumen& k, int stage) {
    // Exchange values vary with the stage as well as the threshold, so both lines are needed
    // before a generator's output can be compared. The tables are built from k, so this must be
    // called again for each new position.
    EvalStage = stage;
    CopyStageTables(k, stage);
}

// The tests share one buffer that each generator call overwrites, so a result has to be turned
// into strings before the next call.
class StageCaptureTest : public groundwork::ExchangeStateTest {
protected:
    Sashite buf[StageListCapacity];
};

TEST_F(StageCaptureTest, ThresholdTableByStageAndPliesBeyond) {
    // Rows are stages 0 to 2, columns the plies beyond, from 0 to 3. Stage 1 at two plies beyond
    // wants 250.
    const int want[3][4] = {{50, 50, 100, 200}, {100, 100, 250, 400}, {200, 200, 400, 600}};
    for (int stage = 0; stage < 3; ++stage) {
        EvalStage = stage;
        for (int b = 0; b < 4; ++b) EXPECT_EQ(KoukanThreshold(b), want[stage][b]) << stage << " " << b;
        // Seven plies beyond use the column for three or more.
        EXPECT_EQ(KoukanThreshold(7), want[stage][3]);
    }
}

// The field want holds the full output in the generator's own order, where an empty string means
// that no move may be listed.
struct InnerCase {
    const char* name;
    const char* sfen;
    const char* want;
};

TEST_F(StageCaptureTest, InnerTacticsWholeOutput) {
    // In the second row the silver on 2b covers 1a and 1c but not 1b, so the rook enters on 1b. In
    // the fifth row the king on 2a defends the gold on 1a and both cover 1b, so the entry falls
    // back to 1c.
    const InnerCase cases[] = {
        {"rook enters on rank 1 of an open file", "4k4/9/9/9/8R/9/9/9/4K4 b - 1", "1e1a+"},
        {"rank 1 attacked: rank 2", "4k4/7s1/9/9/8R/9/9/9/4K4 b - 1", "1e1b+"},
        {"ranks 1..3 attacked: no entry", "4k4/7+r1/9/9/8R/9/9/9/4K4 b - 1", ""},
        {"undefended blocker: no entry, the capture", "4k4/8p/9/9/8R/9/9/9/4K4 b - 1", "1e1b+"},
        {"defended blocker: the square before it", "7kg/9/9/9/8R/9/9/9/4K4 b - 1", "1e1c+"},
        {"rook in the zone: no entry", "4k4/9/8R/9/9/9/9/9/4K4 b - 1", ""},
        {"blocker right ahead: no entry", "4k4/9/7g1/8p/8R/9/9/9/4K4 b - 1", ""},
        {"pawn push into the zone", "4k4/9/9/4P4/9/9/9/9/4K4 b - 1", "5d5c+"},
        {"pawn push onto an attacked square", "4k4/9/3g5/4P4/9/9/9/9/4K4 b - 1", ""},
        {"pawn push outside the zone", "4k4/9/9/9/4P4/9/9/9/4K4 b - 1", ""},
        {"silver promotes, gold never", "4k4/9/4g4/3S1G3/9/9/9/9/4K4 b - 1", "6d5c+ 4d5c"},
        {"promoted silver does not promote", "4k4/9/4g4/3+S5/9/9/9/9/4K4 b - 1", "6d5c"},
        {"victims in piece order, attackers in list order", "4k4/9/3gp4/3PS4/9/9/9/9/4K4 b - 1", "6d6c+ 5d6c+"},
        {"gote: rook entry", "4k4/9/9/9/8r/9/9/9/4K4 w - 1", "1e1i+"},
        {"gote: pawn push", "4k4/9/9/9/9/4p4/9/9/4K4 w - 1", "5f5g+"},
    };
    for (const InnerCase& c : cases) {
        const Kyokumen k = FromSfen(c.sfen);
        int n = -1;
        EXPECT_EQ(GenInnerTacticsSashite(k, &n, 0, buf), buf) << c.name;
        EXPECT_EQ(Usis(buf, n), c.want) << c.name;
    }
}

TEST_F(StageCaptureTest, ThresholdBands) {
    // Pawn takes pawn, a gold defends: 169 in stage 0, 173 in stage 1, 186
    // in stage 2; a pawn push to 9c: 356 in stage 2.
    struct Band {
        const char* sfen;
        int stage;
        // Plies beyond, the argument that picks the threshold column.
        int beyond;
        const char* want;
    };
    // The pawn on 5e takes on 5d and the gold on 6c can retake.
    const char* pxp = "4k4/9/3g5/4p4/4P4/9/1B7/4R4/4K4 b - 1";
    const char* push = "4k4/9/9/P8/9/9/9/9/4K4 b - 1";
    // In stage 0 the capture's 169 beats 100 at two plies beyond but not 200 at three. In stage 1
    // its 173 beats 100 but not 250, and in stage 2 its 186 already fails against 200. The push's
    // 356 in stage 2 beats 200 at one ply beyond and fails against 400 at two.
    const Band bands[] = {
        {pxp, 0, 0, "5e5d"}, {pxp, 0, 2, "5e5d"},   {pxp, 0, 3, ""},       {pxp, 0, 7, ""},
        {pxp, 1, 1, "5e5d"}, {pxp, 1, 2, ""},       {pxp, 2, 0, ""},       {push, 2, 1, "9d9c+"},
        {push, 2, 2, ""},    {push, 1, 3, "9d9c+"}, {push, 0, 7, "9d9c+"},
    };
    for (const Band& b : bands) {
        const Kyokumen k = FromSfen(b.sfen);
        SetStage(k, b.stage);
        int n = -1;
        GenInnerTacticsSashite(k, &n, b.beyond, buf);
        EXPECT_EQ(Usis(buf, n), b.want) << b.sfen << " stage " << b.stage << " beyond " << b.beyond;
    }
}

TEST_F(StageCaptureTest, ExchangeFilterKeepsOnlyMovesOnTheTargets) {
    const Kyokumen k = FromSfen("4k4/9/4g4/3S1G3/9/9/9/P8/4K4 b - 1");
    int n = -1;
    GenInnerTacticsSashite(k, &n, 0, buf);
    EXPECT_EQ(Usis(buf, n), "6d5c+ 4d5c");
    // An exchange elsewhere: nothing here takes part in it.
    ExchangeKey = ExchangeKeyAnswer(2, 8, 2, 7);
    // The key stays set from here on and only the target list changes: 2g removes both captures,
    // 5c brings them back.
    SetTargets({{2, 7}});
    GenInnerTacticsSashite(k, &n, 0, buf);
    EXPECT_EQ(n, 0);
    SetTargets({{5, 3}});
    GenInnerTacticsSashite(k, &n, 0, buf);
    EXPECT_EQ(Usis(buf, n), "6d5c+ 4d5c");
}

struct SquareListCase {
    const char* name;
    const char* sfen;
    // File and rank pairs, in the order the generator is to visit them.
    Squares targets;
    const char* want;
};

TEST_F(StageCaptureTest, SquareListWholeOutput) {
    // The row with the losing capture has the bishop on 8g bearing on 5d too, but the gold on 6c
    // would retake, so only the pawn's capture is wanted. CaptureOnSquare uses the same position
    // and does keep the bishop's move.
    const SquareListCase cases[] = {
        {"empty list", "4k4/9/4g4/3S1G3/9/9/9/9/4K4 b - 1", {}, ""},
        {"captures on a listed square", "4k4/9/4g4/3S1G3/9/9/9/9/4K4 b - 1", {{5, 3}}, "6d5c+ 4d5c"},
        {"an empty square outside the zone", "4k4/9/4g4/3S1G3/9/9/9/9/4K4 b - 1", {{5, 4}, {6, 3}}, ""},
        {"pawn push onto a listed empty square", "4k4/9/9/8P/9/9/9/9/4K3R b - 1", {{1, 3}}, "1d1c+"},
        {"rook from outside the zone, undefended square",
         "4k4/9/9/9/8R/9/9/9/4K4 b - 1",
         {{1, 2}, {1, 3}},
         "1e1b+ 1e1c+"},
        {"rook on a defended square: none", "4k4/7s1/9/9/8R/9/9/9/4K4 b - 1", {{1, 3}}, ""},
        {"rook already in the zone: none", "4k4/9/8R/9/9/9/9/9/4K4 b - 1", {{1, 2}}, ""},
        {"own piece and a square in list order", "4k4/9/4g4/3S1G3/9/9/9/9/4K4 b - 1", {{6, 4}, {5, 3}}, "6d5c+ 4d5c"},
        {"a losing capture is left out", "4k4/9/3g5/4p4/4P4/9/1B7/4R4/4K4 b - 1", {{5, 4}}, "5e5d"},
        {"gote", "4k4/9/9/9/9/9/9/4sg3/4K4 w - 1", {{5, 8}, {5, 9}}, "5h5i+ 4h5i"},
    };
    for (const SquareListCase& c : cases) {
        const Kyokumen k = FromSfen(c.sfen);
        // The squares reach the generator through shared search state, not as an argument, so they
        // must be set before each call.
        SetTargets(c.targets);
        int n = -1;
        EXPECT_EQ(GenSquareListSashite(k, &n, 0, buf), buf) << c.name;
        EXPECT_EQ(Usis(buf, n), c.want) << c.name;
    }
}

TEST_F(StageCaptureTest, CaptureOnSquare) {
    struct Case {
        const char* name;
        const char* sfen;
        int x, y;
        const char* want;
    };
    const Case cases[] = {
        // Defended: the pawn's capture passes, the bishop's loses more than
        // 400 and ends the list before the rook is tried.
        {"stop at the first loss", "4k4/9/3g1s3/4p4/4P4/9/1B7/9/4K4 b - 1", 5, 4, "5e5d"},
        {"a loss of 400 or less passes", "4k4/9/3g5/4p4/4P4/9/1B7/4R4/4K4 b - 1", 5, 4, "5e5d 8g5d"},
        // Undefended: every direct attacker, the king last, no value needed.
        {"undefended: every attacker", "9/9/9/9/3k5/9/3Gp4/4K4/9 b - 1", 5, 7, "6g5g 5h5g"},
        {"promotion in the zone", "4k4/9/4g4/3S1G3/9/9/9/9/4K4 b - 1", 5, 3, "6d5c+ 4d5c"},
        {"own piece: nothing", "4k4/9/4g4/3S1G3/9/9/9/9/4K4 b - 1", 6, 4, ""},
        {"empty square: nothing", "4k4/9/4g4/3S1G3/9/9/9/9/4K4 b - 1", 5, 5, ""},
        {"off the board: nothing", "4k4/9/4g4/3S1G3/9/9/9/9/4K4 b - 1", 0, 3, ""},
    };
    for (const Case& c : cases) {
        const Kyokumen k = FromSfen(c.sfen);
        int n = -1;
        // Starting n at -1 makes a count that was never written fail the last check of this loop,
        // even when no move is found.
        const Sashite* head = GenCaptureOnSquareSashite(k, &n, c.x, c.y, buf);
        EXPECT_EQ(UsisLinked(head, n), c.want) << c.name;
        if (head) {
            // The head must start a proper doubly linked list, with nothing before it.
            EXPECT_EQ(head->prev, nullptr);
        }
        // An empty result is a null head together with a count of 0, never one without the other.
        EXPECT_EQ(head == nullptr, n == 0) << c.name;
    }
}

TEST_F(StageCaptureTest, SquareInPlyList) {
    EXPECT_EQ(IsSquareInPlyList(5, 5), 0);
    SetTargets({});
    EXPECT_EQ(IsSquareInPlyList(5, 5), 0);
    SetTargets({{3, 4}, {5, 5}});
    EXPECT_EQ(IsSquareInPlyList(5, 5), 1);
    EXPECT_EQ(IsSquareInPlyList(3, 4), 1);
    // File and rank are not interchangeable: 3,4 is listed, 4,3 is not.
    EXPECT_EQ(IsSquareInPlyList(4, 3), 0);
}

// Every capture whose exchange value beats the threshold is in the output,
// and no other capture is, on positions from random games.
TEST_F(StageCaptureTest, CapturesAreExactlyThoseAboveTheThreshold) {
    // The fixed seed repeats the same games on each run, so a failing position can be reproduced.
    std::mt19937 rng(12);
    int checked = 0;
    for (int game = 0; game < groundwork::PlayoutCount; ++game) {
        Kyokumen k = FromSfen(groundwork::StartSfens()[game % groundwork::StartSfens().size()]);
        std::vector<Sashite> moves;
        groundwork::Playout(&k, &rng, 20 + int(rng() % 60), &moves);
        const int stage = int(rng() % 3);
        // Reaches 4, so the shared last column of the threshold table is used with more than three
        // plies too.
        const int beyond = int(rng() % 5);
        // Must come before the threshold and the exchange values are computed, since both depend
        // on the stage.
        SetStage(k, stage);
        const int t = KoukanThreshold(beyond);
        std::vector<std::string> want;
        const int s = k.teban;
        for (int x = 1; x <= 9; ++x)
            for (int y = 1; y <= 9; ++y) {
                const int code = k.CodeAt(x, y);
                if (code == 0 || !IsKomaOf(code, s ^ 1) || k.BanAt(x, y) < 2) continue;
                const EffectEntry& e = k.KikiAt(x, y);
                for (int j = 0; j < e.direct[s]; ++j) {
                    // The comparison is strict: a capture worth exactly the threshold is not
                    // expected. The index j names the same attacker here and in the attackers list
                    // below.
                    if (CalcKoukanValue(k, s, KomaNoOwner(code), x, y, j, nullptr) <= t) continue;
                    const KomaEntry& p = k.koma[e.attackers[s][j]];
                    Sashite m{};
                    m.from_x = p.x;
                    m.from_y = p.y;
                    m.to_x = x;
                    m.to_y = y;
                    // Only the promoting form is expected whenever the piece may promote and
                    // starts or ends in the camp; the plain form would count as an extra move.
                    m.promote = squares::MayPromote(p.code) && (squares::InCamp(s, p.y) || squares::InCamp(s, y));
                    want.push_back(SashiteToUsi(m));
                }
            }
        int n = -1;
        GenInnerTacticsSashite(k, &n, beyond, buf);
        std::vector<std::string> got;
        // Pawn pushes and rook entries capture nothing and are dropped, since the expected list
        // holds captures only.
        for (int i = 0; i < n; ++i)
            if (buf[i].his_number != NumberNASHI) got.push_back(SashiteToUsi(buf[i]));
        // The expected moves were collected square by square, the generator goes by piece order,
        // so both are sorted before comparing.
        std::sort(want.begin(), want.end());
        std::sort(got.begin(), got.end());
        EXPECT_EQ(Joined(got), Joined(want)) << KyokumenToSfen(k);
        checked += int(want.size());
    }
    // Without this the test would pass even if no position offered a single qualifying capture.
    EXPECT_GT(checked, 0);
}

// A position and its rotated twin give the same moves, rotated (compared as
// sets: piece slots, and so the order of equal attackers, differ).
TEST_F(StageCaptureTest, ColourSymmetry) {
    std::mt19937 rng(7);
    for (int game = 0; game < groundwork::PlayoutCount; ++game) {
        Kyokumen k = FromSfen(groundwork::StartSfens()[game % groundwork::StartSfens().size()]);
        std::vector<Sashite> moves;
        groundwork::Playout(&k, &rng, 10 + int(rng() % 80), &moves);
        const Kyokumen m = FromSfen(srtest::Mirror(k));
        const int stage = int(rng() % 3);
        const int beyond = int(rng() % 4);
        Squares targets, turned;
        // Twelve draws, but repeats are skipped, so the list may be shorter and never names a
        // square twice.
        for (int i = 0; i < 12; ++i) {
            const int x = 1 + int(rng() % 9), y = 1 + int(rng() % 9);
            if (std::find(targets.begin(), targets.end(), std::make_pair(x, y)) != targets.end()) continue;
            targets.push_back({x, y});
            // Half a turn of the board: 3,4 becomes 7,6.
            turned.push_back({10 - x, 10 - y});
        }
        // Collects the output of all three generators for one position, turning the twin's moves
        // back so both sides read alike. The prefixes i, s and c keep a move found by one
        // generator from standing in for the same move missing from another.
        auto lists = [&](const Kyokumen& pos, const Squares& sq, bool turn) {
            // Stage tables and targets are shared state that the other position's call has
            // overwritten, so each call sets its own.
            SetStage(pos, stage);
            SetTargets(sq);
            std::vector<std::string> out;
            int n = 0;
            GenInnerTacticsSashite(pos, &n, beyond, buf);
            for (const std::string& u : UsiList(buf, n)) out.push_back("i" + (turn ? stagetest::RotatedUsi(u) : u));
            GenSquareListSashite(pos, &n, beyond, buf);
            for (const std::string& u : UsiList(buf, n)) out.push_back("s" + (turn ? stagetest::RotatedUsi(u) : u));
            // Squares that are empty or hold an own piece simply add nothing.
            for (const auto& [x, y] : sq)
                for (const Sashite* r = GenCaptureOnSquareSashite(pos, &n, x, y, buf); r; r = r->next)
                    out.push_back("c" + (turn ? stagetest::RotatedUsi(SashiteToUsi(*r)) : SashiteToUsi(*r)));
            std::sort(out.begin(), out.end());
            return Joined(out);
        };
        EXPECT_EQ(lists(k, targets, false), lists(m, turned, true)) << KyokumenToSfen(k);
    }
}

}  // namespace
