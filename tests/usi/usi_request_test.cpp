// srtool usi's position and go commands and the request a think gets: the
// board image, the history newest first as the engine walks it back, the
// clocks as the program's own clocks give them, and the reply texts.
#include <gtest/gtest.h>

#include <cstring>

#include "engine/board/board.h"
#include "engine/board/sfen.h"
#include "tools/srtool/usi_game.h"
#include "tools/srtool/usi_go.h"

namespace {

std::vector<std::string> Words(const std::string& text) {
    std::vector<std::string> w;
    size_t i = 0;
    while (i < text.size()) {
        const size_t j = text.find(' ', i);
        const size_t end = j == std::string::npos ? text.size() : j;
        if (end > i) w.push_back(text.substr(i, end - i));
        i = end + 1;
    }
    return w;
}

UsiGame Game(const std::string& position) {
    UsiGame g;
    std::string error;
    EXPECT_TRUE(ParseUsiPosition(Words(position), &g, &error)) << position << ": " << error;
    return g;
}

}  // namespace

TEST(UsiPosition, MalformedCommandsAreRefusedAndLeaveTheGame) {
    struct Case {
        const char* words;
        const char* error;
    };
    const Case cases[] = {
        {"", "position needs 'startpos' or 'sfen'"},
        {"start", "position needs 'startpos' or 'sfen', not 'start'"},
        {"startpos 7g7f", "'moves' or the end of the command expected, not '7g7f'"},
        {"startpos moves 7g7f 7g7f", "move 2 '7g7f' is not legal"},
        {"startpos moves 7g7f 3c3d 2h2b", "move 3 '2h2b' is not legal"},
        {"startpos moves 7g7e", "move 1 '7g7e' is not legal"},
        {"startpos moves P*5e", "move 1 'P*5e' is not legal"},
        {"sfen lnsgkgsnl/9 b", "sfen needs a board, a side and hands"},
        {"sfen 4k4/9/9/9/9/9/9/9/4K4 b - 1 2", "'moves' or the end of the command expected, not '2'"},
        // Pawn-drop mate is refused as the reference rules refuse it.
        {"sfen 7lk/7n1/8G/9/9/9/9/9/4K4 b P 1 moves P*1b", "move 1 'P*1b' is not legal"},
    };
    const UsiGame before = Game("startpos moves 2g2f");
    for (const Case& c : cases) {
        UsiGame g = before;
        std::string error;
        EXPECT_FALSE(ParseUsiPosition(Words(c.words), &g, &error)) << c.words;
        EXPECT_EQ(error, c.error) << c.words;
        EXPECT_EQ(g.usi_moves, before.usi_moves) << c.words;
        EXPECT_EQ(KyokumenToSfen(g.now), KyokumenToSfen(before.now)) << c.words;
    }
    // A malformed SFEN board is refused with the reader's reason.
    UsiGame g = before;
    std::string error;
    EXPECT_FALSE(ParseUsiPosition(Words("sfen 4k4/9/9/9/9/9/9/9/4K3 b - 1"), &g, &error));
    EXPECT_FALSE(error.empty());
}

TEST(UsiPosition, SfenWithAndWithoutMoveNumber) {
    EXPECT_EQ(UsiMoveCount(Game("startpos")), 1);
    EXPECT_EQ(UsiMoveCount(Game("startpos moves 7g7f 3c3d")), 3);
    EXPECT_EQ(UsiMoveCount(Game("sfen 4k4/9/9/9/9/9/9/9/4K4 w g 40")), 40);
    EXPECT_EQ(UsiMoveCount(Game("sfen 4k4/9/9/9/9/9/9/9/4K4 w g 40 moves G*5b")), 41);
    const UsiGame g = Game("sfen 4k4/9/9/9/9/9/9/9/4K4 w G moves 5a4a");
    EXPECT_EQ(UsiMoveCount(g), 2);
    EXPECT_EQ(KyokumenToSfen(g.now).substr(0, 25), "5k3/9/9/9/9/9/9/9/4K4 b G");
}

// What computer_chuban does with a request: the board image converts to the
// position, and each history record, newest first, converts on the position
// after it and takes it back, down to the game's start.
TEST(UsiRequest, HistoryNewestFirstWalksBackToTheStart) {
    const UsiGame g = Game("startpos moves 7g7f 3c3d 8h2b+ 3a2b B*4e");
    std::vector<GuiMove> history;
    EngineRequest r;
    BuildUsiThinkRequest(g, UsiClock{6000, 920, 0}, 4, 7, false, &history, &r);
    EXPECT_EQ(r.kifu_count, 5);
    ASSERT_EQ(history.size(), 6u);
    EXPECT_EQ(r.kifu, history.data());
    EXPECT_EQ(history[5].valid, 0);
    // The newest: sente's bishop dropped on 4e (a drop: file 0, the kind 6).
    const GuiMove drop{0, 6, 4, 5, 6, 0, 0, 1};
    EXPECT_EQ(std::memcmp(&history[0], &drop, sizeof drop), 0);
    // 8h2b+: the bishop before promotion, gote's bishop (0x16) taken.
    const GuiMove take{8, 8, 2, 2, 6, 0x16, 1, 1};
    EXPECT_EQ(std::memcmp(&history[2], &take, sizeof take), 0);
    EXPECT_EQ(r.teban, 1);
    EXPECT_EQ(r.tesuu, 6);
    EXPECT_EQ(r.mochi, 6000);
    EXPECT_EQ(r.byou, 920);
    EXPECT_EQ(r.level, 4);
    EXPECT_EQ(r.senkei, 7);
    EXPECT_EQ(r.yosoku, 0);

    Kyokumen k{};
    ASSERT_EQ(SetKyokumenFromGui(&k, r.ban, r.teban), 0);
    EXPECT_EQ(KyokumenToSfen(k), KyokumenToSfen(g.now));
    for (int i = 0; i < r.kifu_count; ++i) {
        Sashite s{};
        ASSERT_EQ(SetSashiteFromGui(k, r.kifu[i], &s), 0) << i;
        UndoSashite(&k, s, 0);
    }
    Kyokumen start{};
    ASSERT_TRUE(KyokumenFromSfen("startpos", &start, nullptr));
    EXPECT_EQ(KyokumenToSfen(k), KyokumenToSfen(start));

    // A think ahead carries the flag; a game without moves a lone terminator.
    BuildUsiThinkRequest(Game("startpos"), UsiClock{}, 6, 0, true, &history, &r);
    EXPECT_EQ(r.yosoku, 1);
    EXPECT_EQ(r.kifu_count, 0);
    ASSERT_EQ(history.size(), 1u);
    EXPECT_EQ(history[0].valid, 0);
}

// The strategy goes back with the next request only when the computer's
// move is the one before the opponent's last move.
TEST(UsiRequest, PreviousStrategy) {
    const UsiGame g = Game("startpos moves 7g7f 3c3d");
    EXPECT_EQ(UsiPreviousSenkei(g, 0, "7g7f", 9), 9);
    EXPECT_EQ(UsiPreviousSenkei(g, 0, "2g2f", 9), 0);  // another game
    EXPECT_EQ(UsiPreviousSenkei(g, 1, "3c3d", 9), 0);  // the last move is not the computer's
    EXPECT_EQ(UsiPreviousSenkei(Game("startpos moves 7g7f"), 0, "7g7f", 9), 0);
    EXPECT_EQ(UsiPreviousSenkei(Game("startpos moves 7g7f 3c3d 2g2f 8c8d"), 0, "7g7f", 9), 0);
    EXPECT_EQ(UsiPreviousSenkei(g, -1, "", 9), 0);
}

TEST(UsiGo, ClocksAsTheProgramsOwn) {
    struct Case {
        const char* words;
        int side;
        int mochi, byou;
    };
    const Case cases[] = {
        {"btime 60000 wtime 30000 byoyomi 1000", 0, 6000, 20},
        {"btime 60000 wtime 30000 byoyomi 1000", 1, 3000, 20},
        {"btime 0 wtime 0 byoyomi 10000", 0, 0, 920},
        {"btime 0 wtime 0 byoyomi 500", 1, 0, 0},  // less than the 0.8 s kept back
        {"btime 0 wtime 0 byoyomi 800", 0, 0, 0},
        {"btime 0 wtime 0 byoyomi 805", 0, 0, 0},
        {"btime 0 wtime 0 byoyomi 810", 0, 0, 1},
        {"btime 300000 wtime 200000 binc 5000 winc 3000", 0, 30000, 420},
        {"btime 300000 wtime 200000 binc 5000 winc 3000", 1, 20000, 220},
        {"btime 1234 wtime 99", 1, 9, 0},
        {"infinite", 0, 0, UsiInfiniteThink},
        {"ponder btime 10000 wtime 20000 byoyomi 2000", 1, 2000, 120},
    };
    for (const Case& c : cases) {
        UsiGo go;
        std::string error;
        ASSERT_TRUE(ParseUsiGo(Words(c.words), &go, &error)) << c.words << ": " << error;
        const UsiClock clock = UsiClockOf(go, c.side);
        EXPECT_EQ(clock.mochi, c.mochi) << c.words << " side " << c.side;
        EXPECT_EQ(clock.byou, c.byou) << c.words << " side " << c.side;
        EXPECT_EQ(clock.periods, 0) << c.words;
    }
    UsiGo go;
    std::string error;
    ASSERT_TRUE(ParseUsiGo(Words("mate 2500"), &go, &error));
    EXPECT_EQ(go.kind, UsiGo::Mate);
    EXPECT_EQ(UsiMateLimit(go), 250);
    ASSERT_TRUE(ParseUsiGo(Words("mate infinite"), &go, &error));
    EXPECT_EQ(UsiMateLimit(go), 864000000);
}

TEST(UsiGo, MalformedParametersAreRefused) {
    const char* cases[] = {
        "btime",
        "btime x",
        "btime -5",
        "btime 1000 wtime",
        "foo 1",
        "mate",
        "mate soon",
        "byoyomi 1000 binc 10",
        "byoyomi 99999999999",
    };
    for (const char* c : cases) {
        UsiGo go;
        std::string error;
        EXPECT_FALSE(ParseUsiGo(Words(c), &go, &error)) << c;
        EXPECT_FALSE(error.empty()) << c;
    }
}

TEST(UsiReply, MovesDropsAndPredictedReplies) {
    const std::uint8_t move[8] = {7, 7, 7, 6, 0, 0, 0, 0};
    const std::uint8_t promote[8] = {8, 8, 2, 2, 9, 9, 1, 0};
    const std::uint8_t sente_drop[8] = {11, 6, 4, 5, 0, 0, 0, 0};
    const std::uint8_t gote_drop[8] = {12, 1, 5, 5, 0, 0, 0, 0};
    const std::uint8_t cleared[8] = {0, 0, 0, 0, 0, 0, 0, 0};
    EXPECT_EQ(UsiFromReply(move), "7g7f");
    EXPECT_EQ(UsiFromReply(promote), "8h2b+");
    EXPECT_EQ(UsiFromReply(sente_drop), "B*4e");
    EXPECT_EQ(UsiFromReply(gote_drop), "P*5e");
    EXPECT_EQ(UsiFromReply(cleared), "");
    EXPECT_EQ(UsiFromYosoku(0), "");
    EXPECT_EQ(UsiFromYosoku(3 | 3 << 4 | 3 << 8 | 4 << 12), "3c3d");
    EXPECT_EQ(UsiFromYosoku(2 | 2 << 4 | 2 << 8 | 8 << 12 | 1 << 16), "2b2h+");
    EXPECT_EQ(UsiFromYosoku(12 | 7 << 4 | 5 << 8 | 5 << 12), "R*5e");
}
