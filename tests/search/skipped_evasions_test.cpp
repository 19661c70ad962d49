// A side in check whose generated evasions all lose is mated only when the
// evasions the search's generator skips lose too: the search no longer
// claims a mate that an undefended interposition refutes, still finds a
// mate whose interpositions are all futile, and the root in check lists
// every legal evasion before it plays a single one without a search.
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <set>
#include <string>
#include <vector>

#include "tests/common/packed_usi.h"
#include "engine/board/board.h"
#include "engine/search/sdb.h"
#include "engine/search/search_evasion.h"
#include "engine/search/search_shared.h"
#include "engine/search/skipped_evasions.h"
#include "engine/search/think_setup.h"
#include "platform/clock.h"
#include "tests/common/engine_test_util.h"
#include "tests/search/search_groundwork_util.h"

namespace {

using srtest::FromSfen;

const std::string SdbPath = std::string(SR_BIN_DIR) + "/data/r7_0.sdb";

bool TablesBuilt() { return std::ifstream(SdbPath, std::ios::binary).good(); }

// Gote's drop of a gold that the search took for a mate: after 4h3h 6h5h+
// sente has 3h3i, G*4h and B*4h, of which its generator lists only 3h3i.
const char* const FalseMateGold = "7n1/l3g1s1l/3s1+S2k/ppp1p1ppp/1P7/2PB5/PL2PPPPP/3rRK1S1/1NN4NL w B3P3g 1";
// Gote's rook move: afterwards sente's generator keeps only 9h9i of five.
const char* const FalseMateRook = "6knl/5bg2/1p1+B1+Pspp/p1p2pp2/9/1SP4P1/LP1L1P2P/K1G3+r2/1N5NL w R2GSN3Ps2p 1";

Kyokumen After(const std::string& sfen, const std::vector<std::string>& moves) {
    Kyokumen k = FromSfen(sfen);
    for (const std::string& u : moves) {
        Sashite s{};
        EXPECT_TRUE(UsiToSashite(k, u.c_str(), &s)) << u;
        DoSashite(&k, s, 0);
    }
    return k;
}

std::vector<std::string> Usi(const Sashite* head) {
    std::vector<std::string> out;
    for (const Sashite* m = head; m; m = m->next) out.push_back(SashiteToUsi(*m));
    return out;
}

struct Answer {
    int value = 0;
    int nodes = 0;
    std::vector<std::string> line;
};

class SkippedEvasions : public ::testing::Test {
protected:
    void SetUp() override { clock_ = std::make_unique<platform::ScopedFakeClock>(100000); }
    void TearDown() override {
        SearchResetAll();
        clock_.reset();
    }

    // The root search as the think runs it, to the level's depth.
    Answer Search(Kyokumen* k, int max_depth = 0) {
        StartSearchGame(6, 1);
        EXPECT_TRUE(SetSdbFilePath(SdbPath.c_str()));
        AddHistoryKey(*k);
        if (max_depth == 0) max_depth = ThinkMaxSearchDepth(*k, 6);
        TimeBudget budget = PrepareThinkBudget(300);
        int senkei = 0, error = 0, length = 0;
        PackedMove line[SearchLineSize] = {};
        Answer a;
        a.value = SearchRoot(k, max_depth, nullptr, &length, line, &senkei, JosekiSenkeiBits[k->teban], SenkeiMask,
                             &budget, &error);
        EXPECT_EQ(error, 0);
        a.nodes = SearchNodeCount;
        a.line = srtest::PackedLineUsi(line, std::min(length, SearchLineSize));
        return a;
    }

    std::unique_ptr<platform::ScopedFakeClock> clock_;
};

// The generator's evasions and the skipped ones are the legal moves, once each.
TEST_F(SkippedEvasions, TogetherWithTheGeneratedOnesTheyAreEveryLegalEvasion) {
    struct Case {
        Kyokumen pos;
        std::vector<std::string> skipped;
    } cases[] = {
        {After(FalseMateGold, {"G*3h", "4h3h", "6h5h+"}), {"G*4h", "B*4h"}},
        {After(FalseMateRook, {"3h7h"}), {"G*8h", "S*8h", "N*8h"}},
    };
    for (Case& c : cases) {
        const std::multiset<std::string> legal = groundwork::ReferenceLegalUsi(c.pos);
        Sashite buf[SashiteBufferSize];
        int n = 0;
        std::vector<std::string> all = Usi(GenSearchEscapeSashite(c.pos, &n, buf));
        Sashite skipped_buf[SashiteBufferSize];
        int skipped_count = 0;
        const std::vector<std::string> skipped = Usi(GenSkippedEvasions(c.pos, &skipped_count, skipped_buf));
        EXPECT_EQ(skipped_count, int(skipped.size()));
        for (const std::string& u : c.skipped)
            EXPECT_NE(std::find(skipped.begin(), skipped.end(), u), skipped.end()) << u;
        for (const std::string& u : skipped) EXPECT_EQ(std::find(all.begin(), all.end(), u), all.end()) << u;
        all.insert(all.end(), skipped.begin(), skipped.end());
        EXPECT_EQ(std::multiset<std::string>(all.begin(), all.end()), legal) << KyokumenToSfen(c.pos);
    }
}

// The two moves of the match games are no longer scored as mates.
TEST_F(SkippedEvasions, AnUndefendedInterpositionRefutesTheClaimedMate) {
    if (!TablesBuilt()) GTEST_SKIP() << "data/r7_0.sdb not generated";
    struct Case {
        const char* sfen;
        const char* move;
    } cases[] = {{FalseMateGold, "G*3h"}, {FalseMateRook, "3h7h"}};
    for (const Case& c : cases) {
        Kyokumen k = FromSfen(c.sfen);
        const Answer a = Search(&k);
        ASSERT_FALSE(a.line.empty()) << c.sfen;
        EXPECT_NE(a.value, BestValue(k.teban)) << c.sfen << " " << a.line[0];
        EXPECT_FALSE(a.line[0] == c.move && a.line.size() == 1) << c.sfen;
    }
}

// Mates whose checks allow interpositions that all lose keep their value.
TEST_F(SkippedEvasions, AMateThroughFutileInterpositionsIsStillFound) {
    if (!TablesBuilt()) GTEST_SKIP() << "data/r7_0.sdb not generated";
    for (const char* sfen :
         {"6k1B/5g3/6+S2/9/9/9/9/9/K8 b R2Nrb3g3s2n4l18p 1", "5kp2/2G3l2/3R5/9/9/9/9/9/4K4 b Gr2b2g4s4n3l17p 1"}) {
        Kyokumen k = FromSfen(sfen);
        const Answer a = Search(&k, 4);
        ASSERT_FALSE(a.line.empty()) << sfen;
        EXPECT_EQ(a.value, BestValue(k.teban)) << sfen << " " << a.line[0];
    }
}

// In check at the root with one generated evasion (3h3i, which the mate
// filter finds mated) of three legal ones: the root does not play that one
// without a search, it plays an interposition its generator skipped.
TEST_F(SkippedEvasions, TheRootInCheckListsEveryLegalEvasion) {
    if (!TablesBuilt()) GTEST_SKIP() << "data/r7_0.sdb not generated";
    Kyokumen k = After(FalseMateGold, {"G*3h", "4h3h", "6h5h+"});
    const Answer a = Search(&k);
    ASSERT_FALSE(a.line.empty());
    EXPECT_TRUE(a.line[0] == "G*4h" || a.line[0] == "B*4h") << a.line[0];
    EXPECT_NE(a.value, WorstValue(k.teban)) << a.line[0];
}

}  // namespace
