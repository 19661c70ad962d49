// The settings a new game and a think give the root search.
#include "engine/search/think_setup.h"

#include "engine/board/oute.h"
#include "engine/board/random.h"
#include "engine/search/evaluate.h"
#include "engine/search/search_key.h"
#include "engine/search/search_shared.h"
#include "engine/search/senkei.h"
#include "engine/tsume/ntsume.h"

int MaxSearchDepthForLevel(int level) {
    const unsigned u = static_cast<unsigned>(level);
    if (u <= 1) return 6;
    if (u <= 3) return 7;
    return 8;
}

int ThinkMaxSearchDepth(const Kyokumen& pos, int level) {
    const int depth = MaxSearchDepthForLevel(level);
    if (depth != 8) return depth;
    const int no_strategy[2] = {0, 0};
    if (GetShinkoudo(pos, no_strategy) != 0) return depth;
    for (int i = 2; i <= 21; ++i)
        if (pos.koma[i].x == KomaNotInPlay) return 7;
    return depth;
}

void StartSearchGame(int level, std::uint32_t seed) {
    SearchResetAll();
    SetRandomSeed(seed);
    InitHashKeyTables();
    NTsumeResetAll();
    ClearSashiteIndexMap();
    ClearHistoryTable();
    DrawValue = DrawValueForLevel(level);
}

TimeBudget PrepareThinkBudget(int limit) {
    const TimeBudget budget{limit, 0, ThinkExtendTime, 1};
    NTsumeHashClear();
    NTsumeClearMateCache();
    const int tsume = limit / 10;
    nMAX_TIME_PLY_TSUME = tsume < ThinkTsumeTimeMax ? tsume : ThinkTsumeTimeMax;
    nMAX_NODE_PLY_TSUME = NTsumeDefaultMoves;
    SearchTimeLimit = limit;
    return budget;
}
