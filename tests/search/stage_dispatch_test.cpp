// Building one stage's list for a child of the main node: the run
// conditions in check, the evasions with their exchange filter, the
// recaptures and their exchange square, the killers still valid, the
// escape stage's pawn-push stand-in and the replies to a threat line.
#include <gtest/gtest.h>

#include "engine/search/exchange_key.h"
#include "engine/search/search_evasion.h"
#include "engine/search/stage_dispatch.h"
#include "tests/search/search_node_test_util.h"

namespace {

// A child position (O to move) after S's move m, and a StageChild for it.
class DispatchSetup {
public:
    // sfen with S to move; m is made with recording.
    void Prepare(const std::string& sfen, const char* m_usi, int ply = 2, int new_depth = 4) {
        SetRandomSeed(nodetest::KeySeed);
        InitHashKeyTables();
        SearchResetAll();
        pos = srtest::FromSfen(sfen);
        InitChangedSquareLists();
        for (Sashite& e : SearchLine) e = Sashite{};
        SearchLine[ply - 1].from_x = -1;
        SearchLine[ply - 1].to_x = -1;
        m = srtest::Usi(pos, m_usi);
        SetSearchLine(ply, m, 0, 0);
        DoSashite(&pos, m, 1);
        SearchPly = ply;
        c = StageChild{};
        c.pos = &pos;
        c.move = &m;
        c.ply = ply;
        c.new_depth = new_depth;
        c.in_check = IsOute(pos, pos.teban);
        c.futility = -1;
        c.grand_futility = -1;
        c.tried = tried;
        c.killers = killers;
        c.threat_line = threat;
    }
    std::string List(int code, StageList* out = nullptr) {
        const StageList l = BuildStageList(code, &c, entries, buf);
        if (out) *out = l;
        std::string s;
        for (const RootEntry* e = l.head; e; e = e->next) s += (s.empty() ? "" : " ") + SashiteToUsi(*e->move);
        return s;
    }

    Kyokumen pos;
    Sashite m;
    StageChild c;
    PackedMove tried[TriedListCapacity] = {};
    PackedMove killers[KillerListCapacity] = {};
    PackedMove threat[ThreatLineLength] = {};
    RootEntry entries[StageListCapacity];
    Sashite buf[SashiteBufferSize];
};

class StageDispatchTest : public ::testing::Test {
protected:
    DispatchSetup d;
};

}  // namespace

TEST_F(StageDispatchTest, InCheckOnlyTheHashMoveTheEvasionsAndTheOpeningStageRun) {
    // The gold drop checks gote's king; gote may take it.
    d.Prepare("4k4/9/9/9/9/9/9/9/4K4 b GS 1", "G*5b");
    ASSERT_TRUE(d.c.in_check);
    for (int code :
         {StagePass, StageEscape, StageKiller, StageAttack, StageDiscovered, StageInterpose, StageThreatReply})
        EXPECT_EQ(d.List(code), "") << code;
    StageList l;
    const std::string evasions = d.List(StageCapture, &l);
    EXPECT_NE(evasions.find("5a5b"), std::string::npos) << evasions;
    EXPECT_EQ(l.no_evasion, 0);
}

TEST_F(StageDispatchTest, NoEvasionAtAllIsReported) {
    d.Prepare("4k4/9/4P4/9/9/9/9/9/4K4 b G 1", "G*5b");
    StageList l;
    EXPECT_EQ(d.List(StageCapture, &l), "");
    EXPECT_EQ(l.no_evasion, 1);
}

TEST_F(StageDispatchTest, AnEvasionListEmptiedByTheExchangeFilterIsNoMate) {
    // Sente's king is checked by the gold and can take it or step aside, but
    // none of that takes part in the exchange on 1a that the key names.
    d.Prepare("4k4/9/9/9/9/9/9/9/4K4 w g 1", "G*5h");
    ASSERT_TRUE(d.c.in_check);
    ExchangeKey = ExchangeKeyAnswer(2, 2, 1, 1);
    int n = -1;
    GenSearchEscapeSashite(d.pos, &n, d.buf);
    ASSERT_EQ(n, 0) << "the fixture needs the filter to leave nothing";
    ASSERT_EQ(HasOuteEscape(d.pos), 1);
    GenNodeEvasions(d.pos, &n, d.buf);
    EXPECT_GT(n, 0);
    StageList l;
    const std::string evasions = d.List(StageCapture, &l);
    EXPECT_EQ(l.no_evasion, 0);
    EXPECT_NE(evasions.find("5i5h"), std::string::npos) << evasions;
}

TEST_F(StageDispatchTest, RecapturesAreListedUnsortedAndMarkTheExchangeSquare) {
    d.Prepare("4k4/9/4g4/9/9/4S4/9/9/4K4 b P 1", "P*5d");
    EXPECT_EQ(d.List(StageCapture), "5c5d");
    EXPECT_EQ(d.c.exchange_x, 5);
    EXPECT_EQ(d.c.exchange_y, 4);
    // Nothing attacks a quiet destination: no list, no square.
    d.Prepare("4k4/9/4g4/9/9/4S4/9/9/4K4 b P 1", "P*1e");
    EXPECT_EQ(d.List(StageCapture), "");
    EXPECT_EQ(d.c.exchange_x, 0);
}

TEST_F(StageDispatchTest, OnlyTheKillersStillValidAreListed) {
    d.Prepare("4k4/9/4g4/9/9/4S4/9/9/4K4 b P 1", "5f4e");
    Kyokumen child = d.pos;
    // Valid in the child: gold 5c5d, gote's king 5a4a.
    const PackedMove gold = PackSashite(srtest::Usi(child, "5c5d"));
    const PackedMove king = PackSashite(srtest::Usi(child, "5a4a"));
    // Stale: the gold's move recorded with a capture of a piece no longer there,
    // and a drop of a kind gote does not hold.
    Sashite stale = srtest::Usi(child, "5c4c");
    stale.his_koma = KomaCode(KomaFU | KomaSENTE);
    Sashite drop = DropSashite(child, 1, KomaKIN, 1, 1);
    drop.my_koma = KomaCode(KomaKIN | KomaGOTE);
    const PackedMove list[] = {PackSashite(stale), gold, PackSashite(drop), king};
    for (int i = 0; i < 4; ++i) d.killers[i] = list[i];
    d.c.killer_count = 4;
    // Sorted by exchange value: the gold's step lands where the silver takes it.
    EXPECT_EQ(d.List(StageKiller), "5a4a 5c5d");
    // Unpacked with the pieces of the board, at most the capacity given.
    Sashite out[4];
    ASSERT_EQ(UnpackValidKillers(child, list, 4, out, 1), 1);
    EXPECT_EQ(out[0].my_number, child.BanAt(5, 3));
    EXPECT_EQ(out[0].his_number, NumberNASHI);
    // A tried move is not listed again; no killers, no stage.
    d.tried[0] = gold;
    d.c.tried_count = 1;
    EXPECT_EQ(d.List(StageKiller), "5a4a");
    d.c.killer_count = 0;
    EXPECT_EQ(d.List(StageKiller), "");
}

TEST_F(StageDispatchTest, AnEmptyEscapeStageFallsBackToThePawnPushCapture) {
    // Gote's last move was the pawn push 5c5d; sente's silver moved in front
    // of it, and no escape is needed: the pawn takes, listed under code 5.
    d.Prepare("4k4/9/9/4p4/9/9/4S4/9/4K4 b - 1", "5g5e", 2);
    SearchLine[1] = Sashite{};
    Sashite push{};
    push.from_x = 5;
    push.from_y = 3;
    push.to_x = 5;
    push.to_y = 4;
    push.my_koma = KomaCode(KomaFU | KomaGOTE);
    SetSearchLine(1, push, 0, 0);
    StageList l;
    EXPECT_EQ(d.List(StageEscape, &l), "5d5e");
    EXPECT_EQ(l.code, StageAttack);
    // With a hash move the stand-in is not tried.
    SearchHashEntry h{};
    h.move = 1;
    d.c.hash = &h;
    EXPECT_EQ(d.List(StageEscape), "");
}

TEST_F(StageDispatchTest, AThreatDropIsAnsweredByDroppingOnItsSquareFirst) {
    struct Case {
        const char* sfen;
        const char* first;
    };
    const Case cases[] = {
        {"4k4/9/9/9/9/9/9/9/4K4 b Gps 1", "P*5b"},    // the pawn first
        {"4k4/9/9/4p4/9/9/9/9/4K4 b Gps 1", "S*5b"},  // a pawn on the file: the silver
        {"4k4/9/9/9/9/9/9/9/4K4 b Gnl 1", "L*5b"},    // lance before knight
    };
    for (const Case& c : cases) {
        d.Prepare(c.sfen, "5i4h");
        // After gote's pass sente threatened G*5b (the saved line's first move).
        Kyokumen after_pass = d.pos;
        DoSashite(&after_pass, MakePassSashite(1), 0);
        d.threat[0] = PackSashite(srtest::Usi(after_pass, "G*5b"));
        d.c.threat_length = 1;
        Sashite out[StageListCapacity];
        const int n = GenThreatReplies(d.c, out, StageListCapacity);
        ASSERT_GT(n, 0) << c.sfen;
        EXPECT_EQ(SashiteToUsi(out[0]), c.first) << c.sfen;
        // The capacity is kept.
        EXPECT_EQ(GenThreatReplies(d.c, out, 1), 1);
        // The stage lists them all under code 8.
        StageList l;
        d.List(StageThreatReply, &l);
        EXPECT_EQ(l.count, n);
        for (const RootEntry* e = l.head; e; e = e->next) EXPECT_EQ(e->stage, StageThreatReply);
    }
}
