// The settings a new game and a think give the root search.
#include "engine/search/think_setup.h"

#include "engine/board/oute.h"
#include "engine/board/random.h"
#include "engine/search/evaluate.h"
#include "engine/search/search_key.h"
#include "engine/search/search_shared.h"
#include "engine/search/senkei.h"
#include "engine/search/think.h"
#include "engine/search/time_control.h"
#include "engine/tsume/ntsume.h"

int MaxSearchDepthForLevel(int level) {
    // The cast turns a negative level into a huge number, so -1 falls through to 8 like the levels
    // above 3.
    const unsigned u = static_cast<unsigned>(level);
    if (u <= 1) return 6;
    if (u <= 3) return 7;
    return 8;
}

int HandicapSearchDepth(const Kyokumen& pos, int depth, int srate_value) {
    if (depth != 8 || srate_value != 0) return depth;
    // One missing piece among these slots is enough, and it counts only at stage 0 with depth 8.
    for (int i = 2; i <= 21; ++i)
        if (pos.koma[i].x == KomaNotInPlay) return 7;
    return depth;
}

int ThinkMaxSearchDepth(const Kyokumen& pos, int level) {
    const int depth = MaxSearchDepthForLevel(level);
    // The game stage is worked out only for depth 8, the one depth that a handicap can lower.
    if (depth != 8) return depth;
    const int no_strategy[2] = {0, 0};
    return HandicapSearchDepth(pos, depth, GetShinkoudo(pos, no_strategy));
}

void StartSearchGame(int level, std::uint32_t seed) {
    SearchResetAll();
    SetRandomSeed(seed);
    InitComputerGame(level);
}

void PrepareTsumeBudget(int limit) {
    NTsumeHashClear();
    NTsumeClearMateCache();
    // The solve compares its budget unsigned: a spent limit must give 0.
    const int tsume = limit <= 0 ? 0 : limit / 10;
    // A limit of 3000 gives the mate search 300; a limit of 6000 would give 600 and is held to
    // 500.
    nMAX_TIME_PLY_TSUME = tsume < ThinkTsumeTimeMax ? tsume : ThinkTsumeTimeMax;
    nMAX_NODE_PLY_TSUME = NTsumeDefaultMoves;
}

TimeBudget PrepareThinkBudget(int limit) {
    const TimeBudget budget{limit, 0, ThinkExtendTime, 1};
    PrepareTsumeBudget(limit);
    SetTimeLimit(limit);
    return budget;
}
