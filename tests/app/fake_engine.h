// A scripted engine behind the computer thread's entry table.  Its think
// moves EngineState through the phases the real think does (a think with
// plain writes, a think ahead under the lock and only from the phase it
// expects), sleeps the scripted times in each phase, and honours
// StopThinking (the preparing phase and the search end early; the search's
// limit is set afresh when it starts, as the real one is) and
// ContinuePondering (an unlimited think ahead becomes a think that ends
// hit_ms later).  Every call is recorded.
#pragma once

#include <atomic>
#include <cstdint>
#include <deque>
#include <mutex>
#include <thread>
#include <vector>

#include "app/computer/engine_entries.h"
#include "engine/search/engine_state.h"
#include "platform/clock.h"
#include "platform/sync.h"

namespace fake_engine {

struct Think {
    int result = ChubanMove;   // the entry's answer when not interrupted
    bool book = false;         // a book move: returns from the requested phase
    int requested_ms = 0;      // before the preparing phase (book look-up)
    int prepare_ms = 0;        // preparing phase; a stop ends it
    int search_ms = 0;         // main search; -1 until stopped or hit; a stop ends it
    int hit_ms = 0;            // search time left after a think-ahead hit
    uint32_t clock_ms = 1000;  // how far the fake clock moves during the think
    std::uint8_t reply[4] = {7, 7, 7, 6};
    int promote = 0;
    int yosoku_out = 0;
    int senkei_out = 3;
};

// What one computer_chuban call was given, and how it ended.
struct Seen {
    int yosoku_in = 0, level = 0, mochi = 0, byou = 0, periods = 0, tesuu = 0, teban = 0, senkei = 0;
    int kifu_count = 0;
    std::vector<GuiMove> kifu;  // kifu_count + 1 records (with the terminator)
    std::uint8_t ban[GuiBanSize] = {};
    bool stopped = false;  // a stop reached it
    bool hit = false;      // ContinuePondering reached it
    bool interrupted = false;
    int answer = 0;  // what the entry returned
    size_t stack_bytes = 0;
    std::thread::id thread;
};

class FakeEngine {
public:
    static FakeEngine& Get();
    static const EngineEntries& Entries();

    // Forgets every script, record and counter.
    void Reset();
    void Script(const Think& t);
    void SetDefault(const Think& t);
    void ClearScripts();

    std::vector<Seen> SeenThinks();
    std::vector<EngineGameInitParams> GameInits();
    int ThinkCount();

    std::atomic<int> init_calls{0}, exit_calls{0}, game_exit_calls{0}, speed_calls{0};
    std::atomic<int> stop_calls{0}, stop_tsume_calls{0}, pondering_calls{0};
    std::atomic<int> game_init_result{0};
    std::atomic<int> speed_value{420};
    std::atomic<int> speed_ms{0};
    // The measurement throws instead of answering.
    std::atomic<bool> speed_throws{false};
    // A solve (not its answer moves) lasts this long, or until StopTsume.
    std::atomic<int> tsume_ms{0};
    // A call that came while a think ran on the engine (the thread runs one
    // request at a time, so this stays 0).
    std::atomic<int> overlaps{0};
    std::atomic<int> thinking{0};
    std::atomic<int> tsume_result{3};
    std::thread::id init_thread;
    // Moved on by each think's clock_ms when set.
    std::atomic<platform::FakeClock*> clock{nullptr};

    // The entries.
    int Init(const EngineInitParams& p);
    int GameInit(const EngineGameInitParams& p);
    int GameExit();
    int Exit();
    int Measure();
    int Chuban(EngineRequest* r);
    int Tsume(EngineRequest* r);
    int StopThinking();
    int StopTsume();
    int ContinuePondering(EngineRequest* r, int mochi, int byou, int periods, int tesuu);

private:
    Think Next();
    // Sleeps up to ms (negative: without limit) of real time; false when
    // stop became set first.  With a hit flag, a hit turns an unlimited
    // wait into one that ends hit_ms later.
    bool Pass(int ms, std::atomic<bool>& stop, const Think& t, bool can_hit);
    // A think ahead's phase change under the lock, only from `from`.
    bool Advance(int from, int to);

    std::mutex mutex_;
    std::deque<Think> scripts_;
    Think default_;
    std::vector<Seen> seen_;
    std::vector<EngineGameInitParams> game_inits_;
    std::atomic<bool> mate_stop_{false}, search_stop_{false}, hit_{false}, solve_stop_{false};
    std::atomic<int> hit_ms_{0};
};

}  // namespace fake_engine
