#include "tests/app/fake_engine.h"

#include <chrono>
#include <cstring>
#include <stdexcept>
#include <pthread.h>

#include "platform/clock.h"

namespace fake_engine {
namespace {

using Steady = std::chrono::steady_clock;

size_t StackBytes() {
    pthread_attr_t attr;
    size_t size = 0;
    if (pthread_getattr_np(pthread_self(), &attr) == 0) {
        pthread_attr_getstacksize(&attr, &size);
        pthread_attr_destroy(&attr);
    }
    return size;
}

}  // namespace

FakeEngine& FakeEngine::Get() {
    static FakeEngine engine;
    return engine;
}

const EngineEntries& FakeEngine::Entries() {
    static const EngineEntries entries = {
        [](const EngineInitParams& p) { return Get().Init(p); },
        [](const EngineGameInitParams& p) { return Get().GameInit(p); },
        [] { return Get().GameExit(); },
        [] { return Get().Exit(); },
        [] { return Get().Measure(); },
        [](EngineRequest* r) { return Get().Chuban(r); },
        [](EngineRequest*) { return ChubanNoMove; },
        [](EngineRequest* r) { return Get().Tsume(r); },
        [] { return Get().StopThinking(); },
        [] { return Get().StopTsume(); },
        [](EngineRequest* r, int mochi, int byou, int periods, int tesuu) {
            return Get().ContinuePondering(r, mochi, byou, periods, tesuu);
        },
    };
    return entries;
}

void FakeEngine::Reset() {
    std::lock_guard<std::mutex> hold(mutex_);
    scripts_.clear();
    default_ = Think{};
    seen_.clear();
    game_inits_.clear();
    for (auto* c : {&init_calls, &exit_calls, &game_exit_calls, &speed_calls, &stop_calls, &stop_tsume_calls,
                    &pondering_calls, &game_init_result, &speed_ms, &overlaps, &thinking, &tsume_ms})
        c->store(0);
    speed_throws.store(false);
    solve_stop_.store(false);
    speed_value.store(420);
    tsume_result.store(3);
    clock = nullptr;
}

void FakeEngine::Script(const Think& t) {
    std::lock_guard<std::mutex> hold(mutex_);
    scripts_.push_back(t);
}

void FakeEngine::ClearScripts() {
    std::lock_guard<std::mutex> hold(mutex_);
    scripts_.clear();
}

void FakeEngine::SetDefault(const Think& t) {
    std::lock_guard<std::mutex> hold(mutex_);
    default_ = t;
}

Think FakeEngine::Next() {
    std::lock_guard<std::mutex> hold(mutex_);
    if (scripts_.empty()) return default_;
    Think t = scripts_.front();
    scripts_.pop_front();
    return t;
}

std::vector<Seen> FakeEngine::SeenThinks() {
    std::lock_guard<std::mutex> hold(mutex_);
    return seen_;
}

std::vector<EngineGameInitParams> FakeEngine::GameInits() {
    std::lock_guard<std::mutex> hold(mutex_);
    return game_inits_;
}

int FakeEngine::ThinkCount() {
    std::lock_guard<std::mutex> hold(mutex_);
    return static_cast<int>(seen_.size());
}

int FakeEngine::Init(const EngineInitParams&) {
    init_thread = std::this_thread::get_id();
    ++init_calls;
    return 1;
}

int FakeEngine::GameInit(const EngineGameInitParams& p) {
    if (thinking.load()) ++overlaps;
    std::lock_guard<std::mutex> hold(mutex_);
    game_inits_.push_back(p);
    return game_init_result.load();
}

int FakeEngine::GameExit() {
    if (thinking.load()) ++overlaps;
    ++game_exit_calls;
    return 1;
}

int FakeEngine::Exit() {
    if (thinking.load()) ++overlaps;
    ++exit_calls;
    return 1;
}

int FakeEngine::Measure() {
    if (thinking.load()) ++overlaps;
    ++speed_calls;
    std::this_thread::sleep_for(std::chrono::milliseconds(speed_ms.load()));
    if (speed_throws.load()) throw std::runtime_error("measurement failed");
    return speed_value.load();
}

int FakeEngine::Tsume(EngineRequest* r) {
    if (r->tsume_index == -2) {
        const auto deadline = Steady::now() + std::chrono::milliseconds(tsume_ms.load());
        while (!solve_stop_.load() && Steady::now() < deadline)
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        return tsume_result.load();
    }
    if (r->tsume_index < 0 || r->tsume_index >= tsume_result.load()) return -1;
    // Answer moves: sente's pawn 7g-7f, gote's 3c-3d, ...: one file to the left each.
    const int file = 7 - 2 * (r->tsume_index / 2);
    const bool gote = r->teban != 0;
    r->reply[0] = r->reply[2] = static_cast<std::uint8_t>(gote ? 10 - file : file);
    r->reply[1] = static_cast<std::uint8_t>(gote ? 3 : 7);
    r->reply[3] = static_cast<std::uint8_t>(gote ? 4 : 6);
    r->reply[6] = 0;
    return 0;
}

int FakeEngine::StopThinking() {
    ++stop_calls;
    mate_stop_.store(true);
    search_stop_.store(true);
    return 1;
}

int FakeEngine::StopTsume() {
    ++stop_tsume_calls;
    solve_stop_.store(true);
    return 1;
}

int FakeEngine::ContinuePondering(EngineRequest*, int, int, int, int) {
    ++pondering_calls;
    hit_.store(true);
    return 1;
}

bool FakeEngine::Pass(int ms, std::atomic<bool>& stop, const Think& t, bool can_hit) {
    // An unlimited wait still ends after a while, so that a missing stop
    // shows as a slow call rather than a hung test.
    constexpr int UnlimitedMs = 4000;
    auto deadline = Steady::now() + std::chrono::milliseconds(ms < 0 ? UnlimitedMs : ms);
    bool hit_seen = false;
    for (;;) {
        if (stop.load()) return false;
        if (can_hit && !hit_seen && hit_.load()) {
            hit_seen = true;
            deadline = Steady::now() + std::chrono::milliseconds(t.hit_ms);
        }
        if (Steady::now() >= deadline) return true;
        std::this_thread::sleep_for(std::chrono::microseconds(500));
    }
}

bool FakeEngine::Advance(int from, int to) {
    std::lock_guard<platform::CriticalSection> hold(EngineStateLock());
    const int s = EngineState.load();
    if ((s & EnginePhaseMask) != from) return false;
    EngineState.store((s & EngineKindMask) | to);
    return true;
}

int FakeEngine::Chuban(EngineRequest* r) {
    if (thinking.fetch_add(1) != 0) ++overlaps;
    const Think t = Next();
    Seen s;
    s.yosoku_in = r->yosoku;
    s.level = r->level;
    s.mochi = r->mochi;
    s.byou = r->byou;
    s.periods = r->periods;
    s.tesuu = r->tesuu;
    s.teban = r->teban;
    s.senkei = r->senkei;
    s.kifu_count = r->kifu_count;
    s.kifu.assign(r->kifu, r->kifu + r->kifu_count + 1);
    std::memcpy(s.ban, r->ban, GuiBanSize);
    s.stack_bytes = StackBytes();
    s.thread = std::this_thread::get_id();

    const bool ahead = r->yosoku != 0;
    mate_stop_.store(false);
    search_stop_.store(false);
    hit_.store(false);
    std::atomic<bool> never{false};
    bool interrupted = false;
    Pass(t.requested_ms, never, t, false);
    if (!t.book) {
        if (ahead) {
            interrupted = !Advance(EnginePhaseRequested, EnginePhasePreparing);
        } else {
            EngineState.store(EngineThinkPreparing);
        }
        if (!interrupted) {
            if (!Pass(t.prepare_ms, mate_stop_, t, false)) s.stopped = true;
            search_stop_.store(false);  // the main search sets its own limit
            if (ahead) {
                interrupted = !Advance(EnginePhasePreparing, EnginePhaseSearching);
            } else {
                EngineState.store(EngineThinkSearching);
            }
        }
        if (!interrupted && !Pass(t.search_ms, search_stop_, t, ahead)) s.stopped = true;
    }
    const int answer = interrupted ? ChubanInterrupted : t.result;
    s.interrupted = interrupted;
    s.hit = hit_.load();
    if (answer == ChubanMove) {
        std::memcpy(r->reply, t.reply, 4);
        r->reply[6] = static_cast<std::uint8_t>(t.promote);
        r->reply[7] = 0;
        r->senkei = t.senkei_out;
    }
    r->yosoku = answer == ChubanMove ? t.yosoku_out : 0;
    s.answer = answer;
    if (platform::FakeClock* c = clock.load()) c->Advance(t.clock_ms);
    {
        std::lock_guard<std::mutex> hold(mutex_);
        seen_.push_back(std::move(s));
    }
    thinking.fetch_sub(1);
    return answer;
}

}  // namespace fake_engine
