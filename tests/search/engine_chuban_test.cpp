// computer_chuban as the computer thread calls it: every result code, the
// depth by level, the repetition flag, the strategies handed to the stage
// measure, the requests that do not fit, and the limits of a spent budget.
#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>

#include "engine/search/chuban_request.h"
#include "engine/search/engine_log.h"
#include "engine/search/evaluate.h"
#include "engine/search/search.h"
#include "engine/search/search_key.h"
#include "engine/search/search_shared.h"
#include "engine/search/think.h"
#include "engine/search/time_control.h"
#include "engine/tsume/ntsume.h"
#include "engine/tsume/ttsume.h"
#include "tests/search/engine_entry_test_util.h"

namespace {

using srtest::BuildRequest;
using srtest::RequestGame;

class EngineChuban : public ::testing::Test {
protected:
    void SetUp() override {
        REQUIRE_ENGINE_TABLES();
        EngineState = EngineIdle;
    }
    void TearDown() override {
        EngineGameExit();
        EngineLogClose();
        EngineState = EngineIdle;
        SearchResetAll();
    }
};

// The codes, each from a request built as the computer thread builds it.
TEST_F(EngineChuban, ResultCodes) {
    const std::string foreign = testing::TempDir() + "/foreign.sdb";
    {
        std::ofstream out(foreign, std::ios::binary);
        out << "not an evaluation table file";
    }
    const struct {
        const char* name;
        const char* sfen;
        std::vector<std::string> moves;
        std::string sdb;
        int state;   // EngineState at the call
        int ponder;  // yosoku in
        int expected;
    } cases[] = {
        {"a legal reply", "startpos", {"7g7f", "3c3d"}, srtest::SdbPath(), EngineThinkRequested, 0, ChubanMove},
        {"a legal reply, gote", "startpos", {"2g2f"}, srtest::SdbPath(), EngineThinkRequested, 0, ChubanMove},
        {"declaration",
         "R7B/4K4/PPPP1PPPP/9/9/9/9/9/4k4 b RB3P 1",
         {},
         srtest::SdbPath(),
         EngineThinkRequested,
         0,
         ChubanWin},
        {"capturable king", "4k4/4R4/9/9/9/9/9/9/4K4 b - 1", {}, srtest::SdbPath(), EngineThinkRequested, 0, ChubanWin},
        {"no move (mated)",
         "4k4/9/9/9/9/9/4p4/4g4/4K4 b - 1",
         {},
         srtest::SdbPath(),
         EngineThinkRequested,
         0,
         ChubanNoMove},
        {"missing tables", "startpos", {}, "/nonexistent/data/r7_0.sdb", EngineThinkRequested, 0, ChubanNoData},
        {"foreign tables", "startpos", {}, foreign, EngineThinkRequested, 0, ChubanNoData},
        {"stopped think ahead", "startpos", {"7g7f"}, srtest::SdbPath(), EngineIdle, 1, ChubanInterrupted},
        {"stopped think ahead (result waiting)",
         "startpos",
         {"7g7f"},
         srtest::SdbPath(),
         EngineResultWaiting,
         1,
         ChubanInterrupted},
    };
    for (const auto& c : cases) {
        srtest::StartEngineGame(c.sdb);
        RequestGame g;
        BuildRequest(c.sfen, c.moves, &g);
        g.request.yosoku = c.ponder;
        EngineState = c.state;
        const int before = SearchNodeCount = -7;
        EXPECT_EQ(computer_chuban(&g.request), c.expected) << c.name;
        if (c.expected == ChubanMove) {
            EXPECT_NE(srtest::ReplyUsi(g), "") << c.name << ": the reply is not a legal move";
            EXPECT_GT(g.request.senkei, 0) << c.name;
        }
        if (c.expected == ChubanInterrupted) EXPECT_EQ(SearchNodeCount, before) << c.name << ": searched";
        if (c.expected != ChubanMove) EXPECT_EQ(g.request.reply[0], 0xAB) << c.name << ": reply written";
        EngineState = EngineIdle;
    }
}

// The think's state: a think steps 9 -> 17 -> 25 itself; a book move or a
// win leaves the requested phase.
TEST_F(EngineChuban, StateAfterTheThink) {
    srtest::StartEngineGame();
    RequestGame g;
    BuildRequest("startpos", {"7g7f"}, &g);
    EngineState = EngineThinkRequested;
    ASSERT_EQ(computer_chuban(&g.request), ChubanMove);
    EXPECT_EQ(EngineState.load(), EngineThinkSearching);

    BuildRequest("4k4/4R4/9/9/9/9/9/9/4K4 b - 1", {}, &g);
    EngineState = EngineThinkRequested;
    ASSERT_EQ(computer_chuban(&g.request), ChubanWin);
    EXPECT_EQ(EngineState.load(), EngineThinkRequested);

    srtest::StartEngineGame(srtest::SdbPath(), -1, srtest::BookPath());
    ASSERT_NE(JosekiBook, nullptr);
    BuildRequest("startpos", {}, &g);
    EngineState = EngineThinkRequested;
    ASSERT_EQ(computer_chuban(&g.request), ChubanMove);
    EXPECT_NE(srtest::ReplyUsi(g), "");
    EXPECT_EQ(g.request.senkei, 0);  // a book move
    EXPECT_EQ(EngineState.load(), EngineThinkRequested);
}

TEST_F(EngineChuban, DepthByLevel) {
    const struct { int level, depth; } cases[] = {{0, 6}, {1, 6}, {2, 7}, {3, 7}, {4, 8}, {5, 8}, {6, 8}, {-1, 8}};
    for (const auto& c : cases) {
        srtest::StartEngineGame();
        RequestGame g;
        // A win without a search: only the request's depth is looked at.
        BuildRequest("4k4/4R4/9/9/9/9/9/9/4K4 b - 1", {}, &g);
        g.request.level = c.level;
        MaxSearchDepth = 0;
        computer_chuban(&g.request);
        EXPECT_EQ(MaxSearchDepth, c.depth) << c.level;
    }
}

// The predicted reply comes back in the interface's encoding: the second
// move of the line, played after the chosen move.
TEST_F(EngineChuban, PredictedReply) {
    srtest::StartEngineGame();
    RequestGame g;
    BuildRequest("startpos", {"7g7f", "3c3d"}, &g);
    g.request.byou = 30;
    g.request.level = 2;
    ASSERT_EQ(computer_chuban(&g.request), ChubanMove);
    const std::string usi = srtest::ReplyUsi(g);
    ASSERT_NE(usi, "");
    ASSERT_NE(g.request.yosoku, 0) << "no predicted reply after a search of depth 7";
    Kyokumen after = g.position;
    DoSashite(&after, srtest::Usi(after, usi.c_str()), 0);
    bool found = false;
    for (const Sashite& s : srtest::LegalMoves(&after))
        found = found || EncodeYosoku(after, PackSashite(s)) == g.request.yosoku;
    EXPECT_TRUE(found) << "yosoku " << g.request.yosoku << " is no reply to " << usi;
}

// The strategy the computer reported with its previous move decides whether
// bishops in hand count toward the stage measure (not for 角換わり, 2).  The
// win by a capturable king returns before the search, so srate is what the
// entry measured.
TEST_F(EngineChuban, StrategiesOfTheGameForTheStageMeasure) {
    const struct {
        const char* sfen;
        int senkei, srate;
    } cases[] = {
        // Two bishops in hand (2) and a rook in the enemy camp (3).
        {"4k4/4R4/9/9/9/9/9/9/4K4 b Bb 1", 0, 5},
        {"4k4/4R4/9/9/9/9/9/9/4K4 b Bb 1", SenkeiKakugawari, 3},
        {"4k4/4R4/9/9/9/9/9/9/4K4 b Bb 1", SenkeiNakazumai, 3},
        {"4k4/4R4/9/9/9/9/9/9/4K4 b Bb 1", SenkeiIyagura, 5},
        {"4k4/4R4/9/9/9/9/9/9/4K4 b Bb 1", 99, 5},  // not a strategy: 0
        {"4k4/9/9/9/9/9/9/4r4/4K4 w Bb 1", SenkeiKakugawari, 3},
        {"4k4/9/9/9/9/9/9/4r4/4K4 w Bb 1", 0, 5},
    };
    for (const auto& c : cases) {
        srtest::StartEngineGame();
        RequestGame g;
        BuildRequest(c.sfen, {}, &g);
        g.request.senkei = c.senkei;
        srate = -1;
        ASSERT_EQ(computer_chuban(&g.request), ChubanWin) << c.sfen;
        EXPECT_EQ(srate, c.srate) << c.sfen << " senkei " << c.senkei;
        EXPECT_EQ(EngineClock.srate.load(), c.srate) << "the time control's copy";
        int strategy[2] = {-1, -1};
        ChubanStrategies(g.request, strategy);
        EXPECT_EQ(strategy[g.request.teban ^ 1], 0);
        EXPECT_EQ(strategy[g.request.teban], c.senkei == 99 ? 0 : c.senkei);
    }
}

// A board image or history that does not fit: -2 at once, nothing searched,
// nothing written (the reply, the request's strategy and prediction, the
// engine's clocks, depth and game history).
TEST_F(EngineChuban, RequestsThatDoNotFit) {
    srtest::StartEngineGame();
    enum Fault { TwoKings, TenPawns, WrongPiece, WrongCapture, EndInside, NoHistory, NegativeCount, OffBoard, BadSide };
    const struct {
        const char* name;
        Fault fault;
    } cases[] = {
        {"two sente kings", TwoKings},
        {"too many pawns", TenPawns},
        {"history piece not there", WrongPiece},
        {"captured piece not in hand", WrongCapture},
        {"end of history inside the count", EndInside},
        {"history pointer missing", NoHistory},
        {"negative count", NegativeCount},
        {"side to move 2", BadSide},
        {"history square off the board", OffBoard},
    };
    for (const auto& c : cases) {
        RequestGame g;
        BuildRequest("startpos", {"7g7f", "3c3d", "8h2b+", "3a2b"}, &g);
        EngineRequest& r = g.request;
        switch (c.fault) {
        case TwoKings: r.ban[GuiBanCell(5, 5)] = 8; break;
        case TenPawns: r.ban[GuiHandCell(0, 1)] = 3; break;
        case WrongPiece: g.history[2].koma = 0x15; break;        // 3c3d moved a gold
        case WrongCapture: g.history[1].captured = 0x17; break;  // 8h2b+ took a rook
        case EndInside: g.history[2].valid = 0; break;
        case NoHistory: r.kifu = nullptr; break;
        case NegativeCount: r.kifu_count = -1; break;
        case OffBoard: g.history[3].to_x = 12; break;
        case BadSide: r.teban = 2; break;
        }
        r.senkei = 4;
        r.yosoku = 0;
        EngineClock.mochi = 4242;
        MaxSearchDepth = 3;
        AddHistoryKey(srtest::FromSfen("4k4/9/9/9/9/9/9/9/4K4 b - 1"));
        const int history = GameHistoryTable.count;
        SearchNodeCount = -7;
        EngineState = EngineThinkRequested;
        EXPECT_EQ(computer_chuban(&r), ChubanNoMove) << c.name;
        EXPECT_EQ(SearchNodeCount, -7) << c.name << ": searched";
        EXPECT_EQ(EngineState.load(), EngineThinkRequested) << c.name;
        for (int i = 0; i < 8; ++i) EXPECT_EQ(r.reply[i], 0xAB) << c.name << ": reply byte " << i;
        EXPECT_EQ(r.senkei, 4) << c.name;
        EXPECT_EQ(r.yosoku, 0) << c.name;
        EXPECT_EQ(EngineClock.mochi.load(), 4242) << c.name;
        EXPECT_EQ(MaxSearchDepth, 3) << c.name;
        EXPECT_EQ(GameHistoryTable.count, history) << c.name;
    }
    // The same request unharmed is answered.
    RequestGame g;
    BuildRequest("startpos", {"7g7f", "3c3d", "8h2b+", "3a2b"}, &g);
    EXPECT_EQ(computer_chuban(&g.request), ChubanMove);
    EXPECT_NE(srtest::ReplyUsi(g), "");
}

// The newest two moves go through the move check and to the think: the
// opponent's last move, linked to the move before it.  A history of one
// move hands on only that one.
TEST_F(EngineChuban, NewestMovesOfTheHistory) {
    const struct {
        std::vector<std::string> moves;
        int count;
        const char* last;
        const char* before;
    } cases[] = {
        {{}, 0, nullptr, nullptr},
        {{"7g7f"}, 1, "7g7f", nullptr},
        {{"7g7f", "3c3d"}, 2, "3c3d", "7g7f"},
        {{"7g7f", "3c3d", "8h2b+"}, 2, "8h2b+", "3c3d"},
    };
    for (const auto& c : cases) {
        RequestGame g;
        BuildRequest("startpos", c.moves, &g);
        ChubanPosition read;
        ASSERT_EQ(ReadChubanRequest(g.request, &read), 0);
        EXPECT_EQ(read.newest_count, c.count);
        EXPECT_EQ(KyokumenToSfen(read.pos), KyokumenToSfen(g.position));
        const Sashite* last = LinkNewestMoves(&read);
        if (!c.last) {
            EXPECT_EQ(last, nullptr);
            continue;
        }
        ASSERT_NE(last, nullptr);
        EXPECT_EQ(SashiteToUsi(*last), c.last);
        if (!c.before) {
            EXPECT_EQ(last->prev, nullptr);
            continue;
        }
        ASSERT_NE(last->prev, nullptr);
        EXPECT_EQ(SashiteToUsi(*last->prev), c.before);
        EXPECT_EQ(last->prev->next, last);
    }
}

// Every position of the game is counted; the position to think on seen
// before sets the repetition flag.
TEST_F(EngineChuban, RepetitionFlag) {
    srtest::StartEngineGame();
    RequestGame g;
    BuildRequest("startpos", {"2h3h", "8b7b", "3h2h", "7b8b"}, &g);
    computer_chuban(&g.request);
    EXPECT_TRUE(RepeatedPosition);
    BuildRequest("startpos", {"2h3h", "8b7b", "3h2h"}, &g);
    computer_chuban(&g.request);
    EXPECT_FALSE(RepeatedPosition);
}

// A request made long ago: the thinking time is spent.  Each limit the
// think computes from it is 0 (stop), never negative: the search's and the
// short-mate solver's of a repeated position.
TEST_F(EngineChuban, SpentBudgetStopsEverywhere) {
    platform::ScopedFakeClock clock(10000000);
    srtest::StartEngineGame();
    RequestGame g;
    // Gote's king shuffles back: the position repeats; G*5b mates.
    BuildRequest("4k4/9/4P4/9/9/9/9/9/K8 b G 1", {"9i8i", "5a4a", "8i9i", "4a5a"}, &g);
    g.request.start_time = int(clock.NowMs() - 100000);  // 100 s ago
    g.request.byou = 1000;
    TTsumeSetTimeLimit(12345);
    ASSERT_EQ(computer_chuban(&g.request), ChubanMove);
    EXPECT_TRUE(RepeatedPosition);
    EXPECT_EQ(srtest::ReplyUsi(g), "G*5b");
    EXPECT_EQ(TTsumeTimeLimitNow(), 0);
    EXPECT_EQ(SearchTimeLimit.load(), 0);

    // Without a mate: the root search's limit.
    BuildRequest("startpos", {"7g7f"}, &g);
    g.request.start_time = int(clock.NowMs() - 100000);
    g.request.byou = 1000;
    ASSERT_EQ(computer_chuban(&g.request), ChubanMove);
    EXPECT_NE(srtest::ReplyUsi(g), "");
    EXPECT_EQ(SearchTimeLimit.load(), 0);
}

TEST_F(EngineChuban, LogFileHoldsTheThink) {
    const std::string log = testing::TempDir() + "/engine.log";
    ASSERT_EQ(EngineInit(EngineInitParams{"", log, -1}), 1);
    srtest::StartEngineGame();
    RequestGame g;
    BuildRequest("startpos", {"7g7f"}, &g);
    g.request.mochi = 150000;
    g.request.tesuu = 30;
    g.request.byou = 0;
    // Spent, so that the think stays short: the logged budget is the full one.
    g.request.start_time = int(platform::TickCount() - 1000000);
    ASSERT_EQ(computer_chuban(&g.request), ChubanMove);
    EngineExit();
    const std::string text = srtest::ReadText(log);
    EXPECT_NE(text.find("LOG file:" + log), std::string::npos);
    EXPECT_NE(text.find("SDBFILE <- " + srtest::SdbPath()), std::string::npos);
    EXPECT_NE(text.find("Enter computer_chuban()"), std::string::npos);
    EXPECT_NE(text.find("GetMaxTimePly:(mochi:150000 byou:0 tesuu:30 srate:0)"), std::string::npos) << text;
    EXPECT_NE(text.find("使用可能時間計算結果:1860"), std::string::npos);
    EXPECT_NE(text.find("Computer end:"), std::string::npos);
    EXPECT_EQ(EngineInit(EngineInitParams{"", "/nonexistent/dir/engine.log", -1}), 0);
    EngineExit();
}

}  // namespace
