// Time control, the benchmark search and the mate-battle reply.
#include "engine/search/time_control.h"

#include <string>

#include "engine/board/sfen.h"
#include "engine/search/engine_log.h"
#include "engine/search/evaluate.h"
#include "engine/search/search_shared.h"
#include "engine/search/think.h"
#include "engine/search/think_setup.h"
#include "engine/tsume/ttsume.h"
#include "platform/clock.h"

EngineClockGlobals EngineClock;
std::atomic<bool> UnlimitedTime{false};
std::atomic<std::uint32_t> MainSearchStartTime{0};

namespace {

// One band of the base thinking time: the first threshold that the main
// time exceeds gives its value; below them all, the last value.
struct TimeBand {
    int above;
    int value;
};
constexpr int BandEnd = -1;

// Times are in 0.01 s: 120000 is 20 minutes of main time and 1860 is 18.6 s for the move.
// Thresholds must fall from row to row, because BandValue takes the first match, and a BandEnd row
// must close each table or the scan would run past it.
constexpr TimeBand OpeningQuiet[] = {{120000, 1860}, {60000, 1160}, {30000, 660},
                                     {20000, 360},   {10000, 260},  {BandEnd, 160}};
constexpr TimeBand OpeningBusy[] = {{120000, 2560}, {60000, 2160}, {30000, 1560},
                                    {20000, 1060},  {10000, 560},  {BandEnd, 160}};
constexpr TimeBand Middle[] = {{120000, 4060}, {60000, 2760}, {30000, 2160}, {20000, 1660},
                               {10000, 860},   {5000, 360},   {BandEnd, 160}};
constexpr TimeBand Late[] = {{60000, 6060}, {30000, 4060}, {20000, 2560}, {10000, 1060},
                             {4000, 560},   {2000, 260},   {BandEnd, 160}};

// The comparison is strict: in OpeningQuiet a main time of 20000 misses the 20000 row and gets 260
// from the 10000 row.
int BandValue(const TimeBand* band, int mochi) {
    for (;; ++band)
        if (band->above == BandEnd || mochi > band->above) return band->value;
}

// The position of the speed benchmark: a middle game with sente to move.
constexpr const char BenchmarkSfen[] = "lks5l/3gg2r1/pbnps1ppp/4p4/9/P3nP3/1PPP2PPP/1KB2R3/LNSG2SNL b G3Pp 1";

constexpr int BenchmarkLimit = 1500;
constexpr int BenchmarkDepth = 8;
constexpr int BenchmarkSenkei = 7;
constexpr int BenchmarkBookBits = 0x40;

}  // namespace

// Picks the table by move number, and in the first 50 moves by game stage too. If the main time
// exceeds the band's value, the result is the larger of that value and byou; with no main time it
// is byou alone.
int MaxTimePly(int mochi, int byou, int tesuu, int srate_value) {
    if (mochi == 0) return byou;
    const TimeBand* band = tesuu <= 50 ? (srate_value == 0 ? OpeningQuiet : OpeningBusy) : tesuu <= 100 ? Middle : Late;
    const int c = BandValue(band, mochi);
    if (c < mochi) return byou > c ? byou : c;
    // Here the main time does not exceed the band's value, so it may be used up. With 150 left, a
    // byou of 1000 gives 1150, while a byou of 0 gives 110, holding 40 back; below 100 nothing is
    // held back.
    if (byou > 0 || mochi < 100) return mochi + byou;
    return mochi - 40;
}

int GetMaxTimePly() {
    if (UnlimitedTime.load()) return TimeLimitNone;
    const int mochi = EngineClock.mochi.load(), byou = EngineClock.byou.load(), tesuu = EngineClock.tesuu.load();
    const int stage = EngineClock.srate.load();
    EngineLog("GetMaxTimePly:(mochi:%d byou:%d tesuu:%d srate:%d)\n", mochi, byou, tesuu, stage);
    const int t = MaxTimePly(mochi, byou, tesuu, stage);
    EngineLog("使用可能時間計算結果:%d\n", t);
    return t;
}

// narrow_only is not written here, so the caller has to set it.
int InitTimeBudget(TimeBudget* budget) {
    budget->limit = GetMaxTimePly();
    budget->extend_count = 0;
    budget->extend_time = ThinkExtendTime;
    return budget->limit;
}

void SetTimeLimit(int limit) { SearchTimeLimit = limit; }

// Subtracts in 64 bits and clamps to 0..TimeLimitNone: a limit of 300 with 450 elapsed gives 0,
// not a negative limit.
int RemainingLimit(int limit, std::int64_t elapsed) {
    const std::int64_t left = std::int64_t(limit) - elapsed;
    return left <= 0 ? 0 : left >= TimeLimitNone ? TimeLimitNone : int(left);
}

// The unsigned difference stays right when a 32-bit tick counter wraps once: from 4294967290 to 14
// is 20 ticks, which gives 2.
std::uint32_t CentisecondsSince(std::uint32_t since) { return (platform::TickCount() - since) / 10u; }

// Puts a running think ahead on the real clock without restarting it. The new limit counts from
// MainSearchStartTime, so the time already used is added to the budget: 1000 allowed after 700
// elapsed gives 1700. The sum is 64-bit, so adding to TimeLimitNone cannot overflow before the
// clamp.
int ContinuePondering(EngineRequest*, int mochi, int byou, int periods, int tesuu) {
    EngineClock.mochi = mochi;
    EngineClock.byou = byou;
    EngineClock.periods = periods;
    EngineClock.tesuu = tesuu;
    TimeBudget budget{};
    InitTimeBudget(&budget);
    const std::uint32_t elapsed = CentisecondsSince(MainSearchStartTime.load());
    // A thinking time that is already spent stops the search; it must not
    // become the time the think ahead has used.
    std::int64_t total = budget.limit <= 0 ? 0 : std::int64_t(budget.limit) + elapsed;
    if (total > TimeLimitNone) total = TimeLimitNone;
    EngineLog("/*\n * 先読み継続(%d,%d,%d,%d): diff=%u total=%d(0.01sec)\n */\n", mochi, byou, periods, tesuu, elapsed,
              int(total));
    SetTimeLimit(int(total));
    return 1;
}

Kyokumen BenchmarkPosition() {
    Kyokumen k;
    std::string error;
    KyokumenFromSfen(BenchmarkSfen, &k, &error);
    return k;
}

// Returns the time taken in 0.01 s, not the search's value or line, which are dropped. The search
// gets no previous move.
int BenchmarkSearch() {
    Kyokumen k = BenchmarkPosition();
    const TimeBudget budget{BenchmarkLimit, 0, 60, 1};
    SetTimeLimit(BenchmarkLimit);
    int senkei = BenchmarkSenkei, length = 0, table_error = 0;
    PackedMove line[SearchLineSize] = {};
    const std::uint32_t start = platform::TickCount();
    SearchRoot(&k, BenchmarkDepth, nullptr, &length, line, &senkei, BenchmarkBookBits, 0, &budget, &table_error);
    return int(CentisecondsSince(start));
}

int TaisenSearch(Kyokumen* k, Sashite* out, int limitd) {
    // Static, so whatever one call leaves here is what the next call passes to the book.
    static std::uint32_t book_bits = SenkeiAllBits;
    if (JosekiBook && JosekiSelectMove(JosekiBook, *k, JosekiLevelWeightsTaisen, out, &book_bits, SenkeiAllBits))
        return 0;
    const std::uint32_t start = platform::TickCount();
    TTsumeTaisenDefend(k, out, limitd);
    const std::uint32_t cs = CentisecondsSince(start);
    const int nodes = TTsumeNodes();
    EngineLog("局面変更:%d 時間:%u.%02u (%8.2f)\n", nodes, cs / 100, cs % 100, cs ? nodes * 100.0 / cs : 0.0);
    // A from_x of -1 after the solver means that it has no move to give, reported as -2; a book
    // move has already returned 0 above.
    return out->from_x != -1 ? 0 : -2;
}
