// Requests to the engine's entries built as the computer thread builds them
// (board image, history newest first, clocks, level), the generated tables,
// and clocks for the think tests.
#pragma once

#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "engine/board/board.h"
#include "engine/search/convert.h"
#include "engine/search/engine_entry.h"
#include "engine/search/engine_state.h"
#include "platform/clock.h"
#include "tests/common/engine_test_util.h"
#include "tests/common/legal_moves.h"

namespace srtest {

inline const std::string& SdbPath() {
    static const std::string path = std::string(SR_BIN_DIR) + "/data/r7_0.sdb";
    return path;
}
inline const std::string& BookPath() {
    static const std::string path = std::string(SR_BIN_DIR) + "/data/r7n1000.jdb";
    return path;
}
inline bool FileExists(const std::string& path) { return std::ifstream(path, std::ios::binary).good(); }

#define REQUIRE_ENGINE_TABLES()                                                                    \
    do {                                                                                           \
        if (!srtest::FileExists(srtest::SdbPath())) GTEST_SKIP() << "data/r7_0.sdb not generated"; \
    } while (0)

inline std::string ReadText(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream out;
    out << in.rdbuf();
    return out.str();
}

// A game: a start position and USI moves played from it, as the request of
// the position reached (its board image and the history newest first).
struct RequestGame {
    std::vector<GuiMove> history;  // newest first, ended by valid 0
    EngineRequest request{};
    Kyokumen position;
};

inline void BuildRequest(const std::string& sfen, const std::vector<std::string>& moves, RequestGame* g) {
    Kyokumen k = FromSfen(sfen);
    std::vector<GuiMove> played;
    for (const std::string& usi : moves) {
        const Sashite s = Usi(k, usi.c_str());
        played.push_back(SashiteToGuiMove(s));
        DoSashite(&k, s, 0);
    }
    g->history.assign(played.rbegin(), played.rend());
    g->history.push_back(GuiMove{});
    g->position = k;
    EngineRequest& r = g->request;
    r = EngineRequest{};
    r.start_time = int(platform::TickCount());
    r.byou = 10;
    r.level = 0;
    r.kifu_count = int(played.size());
    r.kifu = g->history.data();
    SetEngineRequestPosition(&r, k);
    std::memset(r.reply, 0xAB, sizeof r.reply);
}

// The reply of a request as USI on the position it was made for; "" when it
// is not one of the position's legal moves.
inline std::string ReplyUsi(const RequestGame& g) {
    Kyokumen k = g.position;
    const std::uint8_t* reply = g.request.reply;
    for (const Sashite& s : LegalMoves(&k)) {
        std::uint8_t mine[8];
        std::memcpy(mine, reply, sizeof mine);
        SetReplyFromSashite(s, g.request.teban, mine);
        if (std::memcmp(mine, reply, sizeof mine) == 0) return SashiteToUsi(s);
    }
    return "";
}

// A new engine game with the generated tables and no book.
inline void StartEngineGame(const std::string& sdb = SdbPath(), int level = -1, const std::string& book = "",
                            int tsume_hash = 0) {
    EngineGameInitParams p;
    p.sdb_path = sdb;
    p.book_path = book;
    p.level = level;
    p.tsume_hash = tsume_hash;
    EngineGameInit(p);
}

// A fake clock that moves by step ms at every read.
class SteppingClock : public platform::FakeClock {
public:
    explicit SteppingClock(std::uint32_t start, std::uint32_t step) : FakeClock(start), step_(step) {}
    std::uint32_t NowMs() override {
        Advance(step_);
        return FakeClock::NowMs();
    }

private:
    std::uint32_t step_;
};

// Installs a clock for the lifetime of the object.
class ClockInstalled {
public:
    explicit ClockInstalled(platform::Clock* c) : previous_(platform::SetClock(c)) {}
    ~ClockInstalled() { platform::SetClock(previous_); }
    ClockInstalled(const ClockInstalled&) = delete;
    ClockInstalled& operator=(const ClockInstalled&) = delete;

private:
    platform::Clock* previous_;
};

}  // namespace srtest
