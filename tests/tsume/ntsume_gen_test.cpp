// The check and evasion lists of the mate search against the reference
// generator of the rules.
#include <algorithm>
#include <set>

#include "engine/board/oute.h"
#include "tests/tsume/tsume_test_util.h"

namespace {

std::set<std::string> RefChecks(refshogi::Position* p) {
    std::vector<refshogi::Move> all;
    p->LegalMoves(&all, true);
    std::set<std::string> out;
    for (const auto& m : all) {
        p->Make(m);
        if (p->InCheck()) out.insert(refshogi::Position::Usi(m));
        p->Unmake(m);
    }
    return out;
}

TEST(TsumeGen, ChecksAndEvasionsMatchTheRules) {
    tsumetest::FreshSolver();
#ifdef SR_SANITIZED
    const int games = 6;
#else
    const int games = 30;
#endif
    int checked_positions = 0, evasion_positions = 0;
    for (const std::string& sfen : tsumetest::RandomGamePositions(11, games, 120, 3)) {
        Kyokumen k = tsumetest::Position(sfen);
        refshogi::Position p;
        std::string error;
        ASSERT_TRUE(p.SetSfen(sfen, &error));
        static Sashite buf[SashiteBufferSize];
        int n = 0;
        if (p.InCheck()) {
            TsumeEvasionCounts counts;
            TsumeGenEvasions(k, &n, buf, &counts);
            std::vector<refshogi::Move> all;
            p.LegalMoves(&all, true);
            std::set<std::string> want, got;
            for (const auto& m : all) want.insert(refshogi::Position::Usi(m));
            int caps = 0, kings = 0, drops = 0, blocks = 0;
            for (int i = 0; i < n; ++i) {
                got.insert(SashiteToUsi(buf[i]));
                const int cat = NTsumeCategory(&buf[i]);
                caps += cat == 2;
                kings += cat == 1;
                drops += cat == 8;
                blocks += cat == 16;
            }
            EXPECT_EQ(got, want) << sfen;
            EXPECT_EQ(static_cast<int>(got.size()), n) << "duplicate evasion in " << sfen;
            EXPECT_EQ(caps, counts.captures);
            EXPECT_EQ(kings, counts.king_moves);
            EXPECT_EQ(drops, counts.drops[0]);
            EXPECT_EQ(blocks, counts.blocks[0]);
            // Order: captures, king moves, interpositions by distance.
            int last = 0;
            for (int i = 0; i < n; ++i) {
                const int cat = NTsumeCategory(&buf[i]);
                const int rank = cat == 2 ? 0 : cat == 1 ? 1 : 2 + 2 * (buf[i].flags & 7) + (cat == 16);
                EXPECT_GE(rank, last) << sfen;
                last = rank;
            }
            ++evasion_positions;
        } else {
            TsumeGenChecks(k, &n, buf);
            std::set<std::string> got;
            for (int i = 0; i < n; ++i) got.insert(SashiteToUsi(buf[i]));
            EXPECT_EQ(got, RefChecks(&p)) << sfen;
            EXPECT_EQ(static_cast<int>(got.size()), n) << "duplicate check in " << sfen;
            EXPECT_EQ(TsumeHasCheck(k), n > 0);
            ++checked_positions;
        }
        EXPECT_EQ(KyokumenDifference(k, tsumetest::Position(sfen)), "") << "generation changed " << sfen;
    }
    EXPECT_GT(checked_positions, 20);
    EXPECT_GT(evasion_positions, 0);
}

TEST(TsumeGen, CheckMarks) {
    tsumetest::FreshSolver();
    struct Case {
        const char* sfen;
        const char* move;
        int flags;
    };
    const Case cases[] = {
        // A lance dropped three squares from the king: a distant drop.
        {"4k4/9/9/9/9/9/9/9/K8 b L 1", "L*5d", (3 - 1) | 8},
        // A drop next to the king and a knight drop are near checks.
        {"4k4/9/9/9/9/9/9/9/K8 b GN 1", "G*5b", 1},
        {"4k4/9/9/9/9/9/9/9/K8 b GN 1", "N*4c", 1},
        // The silver steps off the rook's file: a discovered check only.
        {"4k4/9/9/9/4S4/9/9/4R4/K8 b - 1", "5e6f", (7 - 1) | 0x40},
        // The silver checks itself as it uncovers the rook: both marks.
        {"4k4/9/4S4/9/9/9/9/4R4/K8 b - 1", "5c4b", 0xC1 | 0x20},
        {"4k4/9/4S4/9/9/9/9/4R4/K8 b - 1", "5c4b+", 0xC1 | 0x20},
        // A rook check that may promote or not: a promotion pair.
        {"4k4/9/9/9/9/9/9/9/K3R4 b - 1", "5i5b+", 1 | 0x20},
        {"4k4/9/9/9/9/9/9/9/K3R4 b - 1", "5i5b", 1 | 0x20},
    };
    for (const Case& c : cases) {
        Kyokumen k = tsumetest::Position(c.sfen);
        static Sashite buf[SashiteBufferSize];
        int n = 0;
        TsumeGenChecks(k, &n, buf);
        bool found = false;
        for (int i = 0; i < n; ++i)
            if (SashiteToUsi(buf[i]) == c.move) {
                found = true;
                EXPECT_EQ(buf[i].flags, c.flags) << c.sfen << " " << c.move;
            }
        EXPECT_TRUE(found) << c.sfen << " " << c.move;
    }
}

}  // namespace
