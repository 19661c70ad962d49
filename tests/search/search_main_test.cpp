// The main search node on small hand-made positions: mates, captures,
// saved pieces, the own king never left attacked, repetitions, the stop,
// the restore of the position and the repeatability of a search.
#include <gtest/gtest.h>

#include "engine/board/debug.h"
#include "engine/search/koukan.h"
#include "engine/search/leaf_eval.h"
#include "engine/search/search_hash.h"
#include "engine/search/search_main_stages.h"
#include "engine/search/search_node_steps.h"
#include "engine/search/search_root_probes.h"
#include "engine/search/stage_list.h"
#include "engine/search/search_shared.h"
#include "platform/clock.h"
#include "tests/search/search_node_test_util.h"

using nodetest::NodeResult;
using nodetest::RootSetup;

namespace {

// A clock that moves on by step milliseconds at every reading.
class TickingClock : public platform::Clock {
public:
    explicit TickingClock(std::uint32_t step) : step_(step) { previous_ = platform::SetClock(this); }
    ~TickingClock() override { platform::SetClock(previous_); }
    std::uint32_t NowMs() override { return now_ += step_; }
    int reads() const { return int(now_ / step_); }

private:
    std::uint32_t step_;
    std::uint32_t now_ = 0;
    platform::Clock* previous_;
};

// Plays the line on a copy: every move must be legal where it is played (a
// pass only when the side is not in check).
Kyokumen PlayLine(Kyokumen k, const std::vector<std::string>& line) {
    for (const std::string& usi : line) {
        const bool played = srtest::PlayUsi(&k, usi);
        EXPECT_TRUE(played) << usi << " is not legal (or a pass in check) in " << KyokumenToSfen(k);
        if (!played) break;
    }
    return k;
}

bool IsMated(Kyokumen k) { return IsOute(k, k.teban) && srtest::LegalMoves(&k).empty(); }

bool IsPawnDrop(const Sashite& m) { return m.from_x == 0 && KomaKind(m.my_koma) == KomaFU; }

// Whether the side to move mates at once (a pawn drop does not count).
bool MatesInOne(Kyokumen k) {
    for (const Sashite& m : srtest::LegalMoves(&k)) {
        Kyokumen t = k;
        DoSashite(&t, m, 0);
        if (!IsPawnDrop(m) && IsMated(t)) return true;
    }
    return false;
}

// Whether the check first leaves every evasion a mate in one.
bool ForcesMateInThree(Kyokumen k, const std::string& first) {
    k = PlayLine(k, {first});
    if (!IsOute(k, k.teban)) return false;
    const std::vector<Sashite> evasions = srtest::LegalMoves(&k);
    for (const Sashite& e : evasions) {
        Kyokumen t = k;
        DoSashite(&t, e, 0);
        if (!MatesInOne(t)) return false;
    }
    return !evasions.empty();
}

class SearchMainTest : public ::testing::Test {
protected:
    platform::ScopedFakeClock clock{1000};
    RootSetup root;
};

}  // namespace

TEST_F(SearchMainTest, MateInOneIsFound) {
    root.Prepare("4k4/9/4P4/9/9/9/9/9/4K4 b G 1", 3);
    const Kyokumen before = root.pos;
    const NodeResult r = root.RunFull();
    EXPECT_EQ(r.value, BestValue(0));
    ASSERT_EQ(r.line_length, 1);
    EXPECT_EQ(r.line[0], "G*5b");
    nodetest::ExpectRestored(before, root.pos);
}

TEST_F(SearchMainTest, MateInThreeIsFoundWithItsLine) {
    // No mate in one here: a check forces the king, then a drop mates.  The
    // line of a mate ends with the first move (mate lines are not kept).
    root.Prepare("8k/9/8P/9/9/9/9/9/K8 b RS 1", 3);
    const Kyokumen before = root.pos;
    ASSERT_FALSE(MatesInOne(before));
    const NodeResult r = root.RunFull();
    EXPECT_EQ(r.value, BestValue(0));
    ASSERT_GE(r.line_length, 1);
    EXPECT_TRUE(ForcesMateInThree(before, r.line[0])) << r.line[0];
    nodetest::ExpectRestored(before, root.pos);
}

TEST_F(SearchMainTest, GoteMatesInOneToo) {
    // The rotated twin of the mate in one, gote to move.
    root.Prepare("4k4/9/9/9/9/9/4p4/9/4K4 w g 1", 3);
    const NodeResult r = root.RunFull();
    EXPECT_EQ(r.value, BestValue(1));
    ASSERT_EQ(r.line_length, 1);
    EXPECT_EQ(r.line[0], "G*5h");
}

TEST_F(SearchMainTest, HangingPieceIsTaken) {
    root.Prepare("4k4/9/9/4g4/9/9/9/4R4/4K4 b - 1", 3);
    const NodeResult r = root.RunFull();
    ASSERT_GE(r.line_length, 1);
    EXPECT_EQ(r.line[0], "5h5d");
    EXPECT_GT(r.value, 500);  // a gold up
}

TEST_F(SearchMainTest, ThreatenedPieceIsSaved) {
    // The silver attacks the bishop, which cannot take it: the bishop moves.
    root.Prepare("4k4/9/9/4s4/4B4/9/9/9/4K4 b - 1", 3);
    const NodeResult r = root.RunFull();
    ASSERT_GE(r.line_length, 1);
    EXPECT_EQ(r.line[0].substr(0, 2), "5e") << r.line[0];
    EXPECT_GT(r.value, 0);  // the bishop is kept
}

TEST_F(SearchMainTest, NeverPlaysAMoveThatLeavesTheOwnKingAttacked) {
    // The silver on 4h is pinned by the bishop: 4h4g wins a pawn but exposes
    // the king.  The list holds every pseudo-legal move, 4h4g first.
    root.Prepare("4k4/9/9/9/8b/9/5p3/4GS3/4K4 b - 1", 3);
    static Sashite buf[SashiteBufferSize];
    int n = 0;
    GenAllSashite(root.pos, &n, buf);
    root.list = MakeRootListFromArray(root.entries, buf, n, RootStageCode);
    root.MoveToFront("4h4g");
    const Kyokumen before = root.pos;
    const NodeResult r = root.RunFull();
    ASSERT_GE(r.line_length, 1);
    EXPECT_NE(r.line[0], "4h4g");
    EXPECT_EQ(root.Entry("4h4g")->value, WorstValue(0));
    PlayLine(before, r.line);
    nodetest::ExpectRestored(before, root.pos);
}

TEST_F(SearchMainTest, RepetitionOfAGamePositionGetsTheDrawValue) {
    root.Prepare("4k4/9/9/9/9/9/9/9/4K4 b G 1", 2);
    DrawValue = -70;
    // The position after 5i4h occurred in the game.
    Kyokumen after = root.pos;
    DoSashite(&after, srtest::Usi(after, "5i4h"), 0);
    AddHistoryKey(after);
    root.RunFull();
    EXPECT_EQ(root.Entry("5i4h")->value, -70);
    EXPECT_NE(root.Entry("5i5h")->value, -70);
}

TEST_F(SearchMainTest, EvadingIntoAGamePositionWhileInCheckWinsAtOnce) {
    // The opponent keeps checking into a repetition.
    root.Prepare("4k4/9/9/9/9/9/4r4/9/4K4 b - 1", 2);
    root.MoveToFront("5i4i");
    Kyokumen after = root.pos;
    DoSashite(&after, srtest::Usi(after, "5i6i"), 0);
    AddHistoryKey(after);
    const NodeResult r = root.RunFull();
    EXPECT_EQ(r.value, BestValue(0));
    ASSERT_EQ(r.line_length, 1);
    EXPECT_EQ(r.line[0], "5i6i");
}

TEST_F(SearchMainTest, StopAtTheFirstClockCheckLeavesEveryEntryUnsearched) {
    root.Prepare("ln1g1g1nl/1r1s1k3/p1pppp1pp/6p2/1p7/2P6/PPSPPPP1P/7R1/LN1GKGSNL b BSPb 1", 3);
    DepthDone = 1;
    SearchTimeLimit = 0;
    const Kyokumen before = root.pos;
    const NodeResult r = root.RunFull();
    EXPECT_EQ(SearchStop, 1);
    EXPECT_EQ(r.value, WorstValue(0));  // nothing was completed
    for (const RootEntry* e = root.list; e; e = e->next) EXPECT_EQ(e->value, NoValueMark) << SashiteToUsi(*e->move);
    nodetest::ExpectRestored(before, root.pos);
}

TEST_F(SearchMainTest, StopMidSearchKeepsTheFinishedEntriesAndRestoresThePosition) {
    TickingClock ticking(10);
    root.Prepare("ln1g1g1nl/1r1s1k3/p1pppp1pp/6p2/1p7/2P6/PPSPPPP1P/7R1/LN1GKGSNL b BSPb 1", 3);
    SearchStartTime = 0;
    DepthDone = 1;
    SearchTimeLimit = 5;  // up after 50 ms: the fifth clock reading
    const Kyokumen before = root.pos;
    const NodeResult r = root.RunFull();
    EXPECT_EQ(SearchStop, 1);
    EXPECT_EQ(ticking.reads(), 5);
    int searched = 0, unsearched = 0;
    bool seen_unsearched = false;
    for (const RootEntry* e = root.list; e; e = e->next) {
        if (e->value == NoValueMark) {
            seen_unsearched = true;
            ++unsearched;
        } else {
            EXPECT_FALSE(seen_unsearched) << "a searched entry after an unsearched one";
            ++searched;
        }
    }
    EXPECT_GT(searched, 0);
    EXPECT_GT(unsearched, 0);
    EXPECT_NE(r.value, NoValueMark);
    nodetest::ExpectRestored(before, root.pos);
}

TEST_F(SearchMainTest, TheSameSearchTwiceGivesTheSameValueLineAndNodeCount) {
    const char* sfen = "ln1g1g1nl/1r1s1k3/p1pppp1pp/6p2/1p7/2P6/PPSPPPP1P/7R1/LN1GKGSNL b BSPb 1";
    NodeResult first, second;
    for (NodeResult* r : {&first, &second}) {
        root.Prepare(sfen, 3, 1);
        SearchTimeLimit = 299;  // no mate probes: they read the real clock
        const Kyokumen before = root.pos;
        *r = root.RunFull();
        nodetest::ExpectRestored(before, root.pos);
    }
    EXPECT_GT(first.nodes, 100);
    EXPECT_GT(first.line_length, 0);
    EXPECT_EQ(first, second);
}

TEST_F(SearchMainTest, ReorderFailHighMovesPutsTheFailHighsFirst) {
    RootEntry e[6] = {};
    Sashite m[6] = {};
    RootEntry* head = MakeRootListFromArray(e, m, 6, RootStageCode);
    auto order = [&] {
        std::string s;
        for (const RootEntry* x = head; x; x = x->next) s += char('A' + (x - e));
        std::string back;
        const RootEntry* last = head;
        while (last && last->next) last = last->next;
        for (const RootEntry* x = last; x; x = x->prev) back += char('A' + (x - e));
        EXPECT_EQ(std::string(back.rbegin(), back.rend()), s) << "prev links";
        return s;
    };
    RootEntry* mark = nullptr;
    // Current D, first fail-high B.
    ReorderFailHighMoves(&head, &mark, &e[1], &e[3]);
    EXPECT_EQ(order(), "DBEFAC");
    EXPECT_EQ(mark, &e[0]);
    // Then E fails high: those after E up to the mark, those before it, the mark's part.
    ReorderFailHighMoves(&head, &mark, &e[1], &e[4]);
    EXPECT_EQ(order(), "EBFDAC");
    EXPECT_EQ(mark, &e[3]);
}

TEST(SearchRootProbes, KingAreaChange) {
    struct Case {
        const char* sfen;
        const char* move;
        int want;
    };
    const Case cases[] = {
        {"4k4/9/4g4/9/4R4/9/9/9/4K4 b - 1", "5e5c", 1},   // takes a gold
        {"4k4/9/4p4/9/4R4/9/9/9/4K4 b - 1", "5e5c", 0},   // takes a pawn: S's gains are not recorded
        {"4k4/r2S5/9/9/9/9/9/9/4K4 b - 1", "6b5c", 2},    // 5b: S gains with O (the rook's line opens)
        {"4k4/9/9/9/9/9/9/4G4/4K4 b - 1", "5h5g", 4},     // the gold leaves the own king's side
        {"4k4/9/9/9/9/9/9/9/4K4 b G 1", "G*1e", 0},       // far from both kings
        {"4k4/9/9/9/9/9/9/3GS4/3NKN3 b G 1", "G*4h", 4},  // a drop next to the own crowded king
        {"4k4/9/9/9/9/9/9/3G5/4K4 b G 1", "G*4h", 0},     // the same king with room
    };
    for (const Case& c : cases) {
        Kyokumen k = srtest::FromSfen(c.sfen);
        InitChangedSquareLists();
        const Sashite m = srtest::Usi(k, c.move);
        DoSashite(&k, m, 1);
        EXPECT_EQ(KingAreaChange(k, m), c.want) << c.sfen << " " << c.move;
        UndoSashite(&k, m, 1);
    }
}

TEST(SearchRootProbes, QuietKomaMoves) {
    struct Case {
        const char* sfen;
        const char* move;
        int want;
    };
    const Case cases[] = {
        {"4k4/9/9/9/4R4/9/9/9/4K4 b - 1", "5e6e", 1},     // rook
        {"4k4/9/9/9/9/9/9/4G4/4K4 b - 1", "5h5g", 1},     // gold
        {"4k4/9/9/9/9/9/9/9/4K4 b - 1", "5i5h", 1},       // king
        {"4k4/9/9/9/4B4/9/9/9/4K4 b - 1", "5e4d", 0},     // bishop
        {"4k4/9/9/4p4/4R4/9/9/9/4K4 b - 1", "5e5d", 0},   // a capture
        {"4k4/9/9/9/9/4S4/9/9/4K4 b - 1", "5f5e", 1},     // silver
        {"4k4/9/4p4/4S4/9/9/9/9/4K4 b - 1", "5d4c+", 0},  // promotes
        {"4k4/9/9/9/9/9/9/9/4K4 b - 1", "pass", 0},       // a pass
    };
    for (const Case& c : cases) {
        const Kyokumen k = srtest::FromSfen(c.sfen);
        const Sashite m = std::string(c.move) == "pass" ? MakePassSashite(0) : srtest::Usi(k, c.move);
        EXPECT_EQ(IsQuietKomaMove(m), c.want) << c.move;
    }
}

TEST(SearchRootProbes, TheMateMarkerIsNoRefutation) {
    const Kyokumen k = srtest::FromSfen("4k4/9/9/9/4r4/9/9/9/4K4 w - 1");
    Sashite reply{};
    // The marker has all fifteen low bits set, like a pass: the mark bit decides.
    EXPECT_FALSE(HashRefutationReply(k, SearchHashMateMark, &reply));
    EXPECT_FALSE(HashRefutationReply(k, 0, &reply));
    ASSERT_TRUE(HashRefutationReply(k, RefutationPass, &reply));
    EXPECT_EQ(reply.from_x, SashitePassX);
    const Sashite m = srtest::Usi(k, "5e5f");
    ASSERT_TRUE(HashRefutationReply(k, RefutationCode(m), &reply));
    EXPECT_EQ(SashiteToUsi(reply), "5e5f");
    const Sashite p = srtest::Usi(k, "5e5g+");
    ASSERT_TRUE(HashRefutationReply(k, RefutationCode(p), &reply));
    EXPECT_EQ(SashiteToUsi(reply), "5e5g+");  // a capture promotes where it may
}

TEST(SearchDrawValue, ALevelOutsideTheTableReadsLevelSix) {
    EXPECT_EQ(DrawValueForLevel(0), -70);
    EXPECT_EQ(DrawValueForLevel(3), -70);
    EXPECT_EQ(DrawValueForLevel(4), 0);
    EXPECT_EQ(DrawValueForLevel(6), DrawValueTable[6]);
    EXPECT_EQ(DrawValueForLevel(-1), DrawValueTable[6]);
    EXPECT_EQ(DrawValueForLevel(7), DrawValueTable[6]);
    EXPECT_EQ(DrawValueForLevel(-2147483647 - 1), DrawValueTable[6]);
}

TEST(SearchRootProbes, TheOpponentsAnswerIsNeverAMoveThatExposesItsKing) {
    // After the rook takes the gold on 1g, the capture 6b6c by the pinned
    // silver would leave gote's king to the bishop on 9e.  The best-capture
    // routine passes it over for the gold's 5b6c, and the probe never plays
    // it: nothing is stored about the position after it.
    platform::ScopedFakeClock clock(1000);
    SetRandomSeed(nodetest::KeySeed);
    InitHashKeyTables();
    SearchResetAll();
    NTsumeResetAll();
    SearchTimeLimit = nodetest::NoLimit;
    Kyokumen k = srtest::FromSfen("4k4/3sg4/3P5/9/B8/9/8g/9/4K3R b - 1");
    InitChangedSquareLists();
    SearchKey key;
    MakeSearchKey(k, &key);
    const Sashite m = srtest::Usi(k, "1i1g");
    DoSashite(&k, m, 1);
    SearchKey child_key;
    NextSearchKey(k, key, m, &child_key);
    ASSERT_EQ(KingAreaChange(k, m), 1);
    Sashite best{};
    ASSERT_EQ(MaxKoukanGain(k, &best), 1);
    EXPECT_EQ(SashiteToUsi(best), "5b6c");
    const Sashite pinned = srtest::Usi(k, "6b6c");
    const Kyokumen before = k;
    SearchHashEntry* h = nullptr;
    Sashite mating{};
    EXPECT_EQ(RootMateProbes(&k, m, child_key, 0, &h, &mating), 0);
    nodetest::ExpectRestored(before, k);
    Kyokumen exposed = k;
    DoSashite(&exposed, pinned, 0);
    SearchKey exposed_key;
    NextSearchKey(exposed, child_key, pinned, &exposed_key);
    EXPECT_EQ(FindSearchHash(exposed_key, 2, pinned.from_x), nullptr);
    const SearchHashEntry* child = FindSearchHash(child_key, 1, m.from_x);
    if (child) {
        EXPECT_NE(child->value, RefutationCode(pinned));
    }
}

TEST(SearchNodeSteps, PathRepetitionsGetTheirValues) {
    SetRandomSeed(nodetest::KeySeed);
    InitHashKeyTables();
    SearchResetAll();
    DrawValue = -70;
    RootSide = 1;  // the draw is worth -70 for gote: +70
    // Sente has just moved (gote to move); the key stands on the path at ply 0.
    const Kyokumen k = srtest::FromSfen("4k4/9/9/9/9/9/9/9/4K4 w G 1");
    const Sashite m = MakePassSashite(0);
    SearchKey key;
    MakeSearchKey(k, &key);
    ASSERT_EQ(PushPathKey(key, 0, 1), 0);
    for (Sashite& e : SearchLine) e = Sashite{};
    struct Case {
        int ply;
        int best;
        int beta;
        RepetitionStep step;
        int value;
    };
    const Case cases[] = {
        {4, WorstValue(0), BestValue(0), RepetitionStep::Next, 70},             // even distance: drawn
        {4, WorstValue(0), 70, RepetitionStep::Return, 70},                     // drawn at beta: return
        {3, WorstValue(0), BestValue(0), RepetitionStep::Next, WorstValue(0)},  // odd distance: lost
        {2, WorstValue(0), BestValue(0), RepetitionStep::GoOn, 12345},          // too close: go on
        {10, WorstValue(0), BestValue(0), RepetitionStep::GoOn, 12345},         // beyond the tested plies
    };
    for (const Case& c : cases) {
        SearchPly = c.ply;
        RootEntry e{};
        e.value = 12345;
        int best = c.best, alpha = c.best, length = 0;
        PackedMove line[SearchLineSize] = {};
        EXPECT_EQ(ApplyPathRepetition(k, key, m, 0, 0, false, &e, &best, &alpha, c.beta, &length, line), c.step)
            << c.ply;
        EXPECT_EQ(e.value, c.value) << c.ply;
        if (c.value == 70) {
            EXPECT_EQ(best, 70);
            EXPECT_EQ(length, c.ply);
        }
    }
}

TEST_F(SearchMainTest, FailHighsWidenTheWindowStepByStepAndRestartWithThemInFront) {
    const char* sfen = "ln1g1g1nl/1r1s1k3/p1pppp1pp/6p2/1p7/2P6/PPSPPPP1P/7R1/LN1GKGSNL b BSPb 1";
    root.Prepare(sfen, 3);
    SearchTimeLimit = 299;  // no mate probes
    const int full = root.RunFull().value;
    // A window far enough below the value that several root moves fail high
    // one after the other.
    root.Prepare(sfen, 3);
    SearchTimeLimit = 299;
    DebugCapture capture;
    const Kyokumen before = root.pos;
    const NodeResult r = root.Run(full - 1001, full - 1000);
    const std::string& t = capture.text();
    const std::string first = "high失敗１回目=><";
    const std::string again = "high失敗２回目 => <";
    auto windows = [&](const std::string& what) {
        std::vector<std::pair<int, int>> w;
        for (std::size_t p = t.find(what); p != std::string::npos; p = t.find(what, p + 1)) {
            int a = 0, b = 0;
            std::sscanf(t.c_str() + p + what.size(), "%d,%d", &a, &b);
            w.emplace_back(a, b);
        }
        return w;
    };
    const auto w1 = windows(first);
    const auto w2 = windows(again);
    ASSERT_EQ(w1.size(), 1u) << t << " full " << full << " got " << r.value;
    EXPECT_EQ(w1[0].second - w1[0].first, 1);
    ASSERT_GE(w2.size(), 3u) << t << " full " << full << " got " << r.value;
    // The re-searches: one point, then 300, then the whole range.
    const int widths[] = {1, 300};
    for (std::size_t i = 0; i < w2.size(); ++i) {
        EXPECT_GT(w2[i].first, w1[0].first);
        if (i < 2) {
            EXPECT_EQ(w2[i].second - w2[i].first, widths[i]) << i;
        } else {
            EXPECT_EQ(w2[i].second, BestValue(0)) << i;
        }
    }
    EXPECT_GE(r.value, w2.back().first);
    EXPECT_GE(r.line_length, 1);
    // The caller's first entry is in front again and no entry is lost.
    EXPECT_EQ(root.list->prev, nullptr);
    EXPECT_EQ(RootListLength(root.list), root.count);
    nodetest::ExpectRestored(before, root.pos);
}

TEST(SearchMainLists, TheTriedAndKillerListsStopAtTheirCapacity) {
    KillerList killers;
    for (int i = 0; i < KillerListCapacity; ++i) EXPECT_TRUE(killers.Add(PackedMove(i + 1)));
    EXPECT_FALSE(killers.Add(PackedMove(1000)));
    EXPECT_EQ(killers.count, KillerListCapacity);
    EXPECT_TRUE(killers.Contains(PackedMove(KillerListCapacity)));
    EXPECT_FALSE(killers.Contains(PackedMove(1000)));
    TriedList tried;
    for (int i = 0; i < TriedListCapacity + 10; ++i) tried.Add(PackedMove(i + 1));
    EXPECT_EQ(tried.count, TriedListCapacity);
    EXPECT_EQ(tried.moves[TriedListCapacity - 1], PackedMove(TriedListCapacity));
}

TEST(SearchMainFutility, TheFlagBandsEndExactlyAtTheirMargins) {
    SearchResetAll();
    EvalStage = 0;  // margin 180, near 400, far 700
    const Kyokumen k = srtest::FromSfen("ln1g1g1nl/1r1s1k3/p1pppp1pp/6p2/1p7/2P6/PPSPPPP1P/7R1/LN1GKGSNL b BSPb 1");
    const int leaf = EvaluateLeaf(k);  // absolute: it moves the excess by leaf * sgn(S)
    ASSERT_NE(leaf, 0);
    for (int side : {0, 1}) {
        const int l = leaf * sgn(side);
        // After the correction: 1 beyond far, 0 beyond near, else -1.
        auto banded = [&](int x, bool capture) { return !capture && x + l > 700 ? 1 : x + l > 400 ? 0 : -1; };
        struct Case {
            int excess;  // child static - beta, for S
            int stage;
            int flag;  // expected F
            int leaf_added;
        };
        const Case cases[] = {
            {881, RootStageCode, 1, 0},                      // beyond far + margin
            {881, StageCapture, 0, 0},                       // a capture-stage move: 0
            {880, RootStageCode, 880 + l > 700 ? 1 : 0, 1},  // the near band: the leaf decides
            {880, StageCapture, 0, 0},                       // ... not for a capture
            {581, RootStageCode, 581 + l > 700 ? 1 : 0, 1},  // the near band's low end
            {580, StageCapture, banded(580, true), 1},       // the last band
            {221, RootStageCode, banded(221, false), 1},     // the last band's low end
            {220, RootStageCode, -1, 0},                     // below every band
        };
        const int beta = 1000 * sgn(side);
        for (const Case& c : cases) {
            int child_static = beta + c.excess * sgn(side);
            const int start = child_static;
            int added = 0;
            EXPECT_EQ(ChildFutilityFlag(k, side, c.stage, beta, &child_static, &added), c.flag)
                << side << " " << c.excess << " " << c.stage;
            EXPECT_EQ(added, c.leaf_added) << c.excess;
            EXPECT_EQ(child_static, start + (c.leaf_added ? leaf : 0)) << c.excess;
        }
    }
}

TEST_F(SearchMainTest, APawnDropMateIsWorthTheWorstAndAnyOtherMateTheBest) {
    // P*1b would mate (the gold guards the pawn, the silver covers 2a), but
    // a pawn drop may not mate: the search must not take it.
    root.Prepare("8k/6S2/7G1/9/9/9/9/9/K8 b P 1", 3);
    root.MoveToFront("P*1b");
    const Kyokumen before = root.pos;
    const NodeResult r = root.RunFull();
    EXPECT_EQ(root.Entry("P*1b")->value, WorstValue(0));
    ASSERT_GE(r.line_length, 1);
    EXPECT_NE(r.line[0], "P*1b");
    nodetest::ExpectRestored(before, root.pos);
    // With a gold in hand instead, G*1b mates and ends the search at once.
    root.Prepare("8k/6S2/7G1/9/9/9/9/9/K8 b G 1", 3);
    root.MoveToFront("G*1b");
    const NodeResult g = root.RunFull();
    EXPECT_EQ(g.value, BestValue(0));
    ASSERT_EQ(g.line_length, 1);
    EXPECT_EQ(g.line[0], "G*1b");
    EXPECT_EQ(root.list->move->to_x, 1);  // the caller's first entry is in front again
}
