// The root of the alpha-beta search: the strategy and the evaluation of
// this search, the root moves, and the iterative deepening with its
// aspiration windows, stops and root snapshot.
#include <cstdlib>

#include "engine/board/debug.h"
#include "engine/board/domove.h"
#include "engine/board/escape.h"
#include "engine/board/in_check.h"
#include "engine/board/movegen.h"
#include "engine/search/exchange_key.h"
#include "engine/search/leaf_eval.h"
#include "engine/search/mate_in_one.h"
#include "engine/search/muda.h"
#include "engine/search/root_adjust.h"
#include "engine/search/sdb.h"
#include "engine/search/search_evasion.h"
#include "engine/search/search_hash.h"
#include "engine/search/search_shared.h"
#include "engine/search/skipped_evasions.h"
#include "engine/search/tesuji.h"

namespace {

// The root moves of the side to move, illegal moves removed.  In check,
// a single evasion of the search's generator is played without a search,
// so then the evasions it skips are listed too.
Sashite* RootMoves(Kyokumen* pos, int in_check, int* count, Sashite* buf) {
    Sashite* head = in_check ? GenSearchEscapeSashite(*pos, count, buf) : GenAllSashite(*pos, count, buf);
    head = RemoveIllegalRootMoves(pos, head, count);
    if (in_check && *count <= 1) head = RemoveIllegalRootMoves(pos, GenOuteEscapeSashite(*pos, count, buf), count);
    return head;
}

// Cuts a move list after the first n moves.
void KeepFirstMoves(Sashite* head, int* count, int n) {
    int i = 1;
    for (Sashite* m = head; m && m->next; m = m->next, ++i) {
        if (i == n) {
            m->next = nullptr;
            break;
        }
    }
    if (*count > n) *count = n;
}

// The root's aspiration window for depth i after the previous value prev.
// Returns false when the sorted list has one entry and deepening should end.
bool AspirationWindow(int i, int prev, const RootEntry* list, const TimeBudget& budget, int* lower, int* upper) {
    const int s = RootSide;
    const int narrow = budget.narrow_only;
    if (i == 2) {
        *lower = WorstValue(s);
        *upper = BestValue(s);
        return true;
    }
    if (IsBetterFor(s, prev, 3000 * sgn(s))) {
        *lower = narrow ? WorstValue(s) : prev - 600 * sgn(s);
        *upper = BestValue(s);
        return true;
    }
    if (!list->next) return false;
    const int first = list->value, second = list->next->value;
    const int e = std::abs(first - second);
    const bool raise = narrow == 0 && i >= 4;
    if (e > 1500) {
        DebugPrint("・一つの評価値が極めて跳び抜けている\n");
        *lower = raise ? second : WorstValue(s);
        *upper = (first + second) / 2;
    } else {
        *lower = raise ? prev - 800 * sgn(s) : WorstValue(s);
        *upper = e > 200 ? prev : prev + 100 * sgn(s);
    }
    if (IsBetterFor(s, WorstValue(s), *lower)) *lower = WorstValue(s);
    return true;
}

int PlayWithoutSearch(const Sashite& m, int* line_length, PackedMove* line) {
    *line_length = 1;
    line[0] = PackSashite(m);
    return NoValueMark;
}

}  // namespace

RootNodeSearchFn RootNodeSearch = SearchMain;
RootDepthReportFn RootDepthReport = nullptr;

int SearchRoot(Kyokumen* pos, int max_depth, const Sashite* last_move, int* line_length, PackedMove* line, int* senkei,
               int book_bits, int mask, const TimeBudget* budget, int* table_error) {
    const int s = pos->teban;
    // 1-2. Keys, clock and the game's last move.
    ExchangeKey = 0;
    *table_error = 0;
    *line_length = 0;
    SearchStartTime = SearchClockMs();
    MakeSearchKey(*pos, &RootKey);
    Sashite none{};
    none.from_x = -1;
    none.to_x = -1;
    SetSearchLine(0, last_move ? *last_move : none, 0, 0);

    // 3-6. Strategy, stage and the evaluation's tables.
    DebugPrint("*senkei_sofar=%d\n", *senkei);
    Gsenkei[s] = SelectSenkei(*pos, book_bits, *senkei, mask);
    Gsenkei[s ^ 1] = 0;
    *senkei = Gsenkei[s];
    DebugPrint("Gsenkei[teban]=%d\n", Gsenkei[s]);
    srate = GetShinkoudo(*pos, Gsenkei);
    EvalStage = StageBySrateTable[srate / 3];
    if (LoadSdbTables(EvalStage, Gsenkei) != 0) {
        DebugPrint("ERROR ERROR ERROR\n");
        *table_error = 1;
        return 0;
    }
    PrepareKingTables(*pos, EvalStage, Gsenkei);
    PrepareStageTables(*pos, EvalStage, Gsenkei);
    SearchNode root{pos, EvaluateFull(*pos), RootKey};

    // 7-8. Path table, changed squares, counters and the budget.
    ClearPathTable();
    InitPathTable(root);
    InitChangedSquareLists();
    SearchNodeCount = 0;
    SearchStop = 0;
    PassMateThreat = 0;
    EvasionsAllLose = 0;
    SearchExtendCount = budget->extend_count;
    SearchExtendTime = budget->extend_time;
    bool have_saved_best = false;
    PackedMove saved_best = 0;

    // 9. The root moves.
    Sashite buf[SashiteBufferSize];
    int count = 0;
    const int in_check = IsOute(*pos, s);
    Sashite* moves = RootMoves(pos, in_check, &count, buf);
    if (count == 0) return WorstValue(s);
    if (count == 1) return PlayWithoutSearch(*moves, line_length, line);
    if (in_check) {
        moves = RemoveTsumedMoves(pos, moves, &count);
        if (count == 0) {
            // The evasions the search's generator skipped may still hold.
            moves = GenSkippedEvasions(*pos, &count, buf);
            moves = RemoveTsumedMoves(pos, RemoveIllegalRootMoves(pos, moves, &count), &count);
        }
        PassMateThreat = 0;
        if (count == 0) {
            DebugPrint("・ほんとは詰みだけど粘る\n");
            EvasionsAllLose = 1;
            moves = RootMoves(pos, in_check, &count, buf);
        }
    } else {
        PassMateThreat = TsumeAfterPass(pos);
        if (PassMateThreat) DebugPrint("・パスをしたら詰む!!\n");
        if (last_move && last_move->prev) moves = RemoveRedundantMoves(moves, &count, last_move, last_move->prev);
        moves = RemoveMudaSashite(*pos, moves, &count, 0);
        // Every legal move filtered out as redundant or futile: the side
        // still has to play one of them.
        if (count == 0) moves = RootMoves(pos, in_check, &count, buf);
    }
    if (count == 0) return WorstValue(s);
    if (count == 1) return PlayWithoutSearch(*moves, line_length, line);
    KeepFirstMoves(moves, &count, RootListCapacity);

    // 10. The root list.
    RootEntry entries[RootListCapacity];
    RootEntry* list = MakeRootList(entries, moves, RootStageCode);
    SetRootExchangeValues(*pos, list);
    list = SortRootListSente(list);
    DebugPrint("・深さ２反復開始[");
    PrintSashite(*list->move);
    DebugPrint("]\n");
    TimeExtended = 0;
    DepthDone = 0;
    RootSide = s;
    RunningBest = NoValueMark;
    LastCompletedValue = NoValueMark;
    ClearSearchHash();
    if (!in_check) SetTesujiSequences(pos, RootKey, 0);

    // The threat a pass would allow, replayed below the root moves.
    Kyokumen threat_pos;
    Sashite threat_pass = MakePassSashite(s);
    if (PassMateThreat) threat_pos = *pos;

    // 11. Iterative deepening.
    int result = NoValueMark;
    int prev = NoValueMark;
    int saved_length = 0;
    for (int i = 2; i <= max_depth; ++i) {
        IterationDepth = i;
        *line_length = 0;
        int lower = 0, upper = 0;
        if (!AspirationWindow(i, prev, list, *budget, &lower, &upper)) {
            result = PlayWithoutSearch(*list->move, line_length, line);
            break;
        }
        DebugPrint("<%d,%d>\n", lower, upper);
        ThreatRecord threats[2] = {};
        if (PassMateThreat) threats[s] = ThreatRecord{&threat_pos, &threat_pass, 0};

        SearchPly = 1;
        const int v = RootNodeSearch(root, list, 0, 0, lower, upper, line_length, line, -1, -1, threats);
        DepthDone = 1;
        if (TimeExtended && !SearchStop) max_depth = 9;

        if (v == WorstValue(s)) {
            if (LastCompletedValue == WorstValue(s)) {
                if (in_check && have_saved_best) {
                    *line_length = 1;
                    line[0] = saved_best;
                    return NoValueMark;
                }
                return WorstValue(s);
            }
        } else if (!IsBetterFor(s, v, lower)) {
            DebugPrint("LOW失敗 => 再思考\n");
            return FailLowMark;
        }
        if (*line_length < 1) {
            if (i == 2) return WorstValue(s);
            *line_length = 1;
        }
        PopPathKeys(PathLevel[1]);
        const std::uint32_t elapsed = EndDepthStatistics(i);
        const bool completed = !SearchStop;
        if (SearchStop) {
            list = RemoveValuedEntries(list);
            if (!list) {
                *line_length = saved_length;
                result = LastCompletedValue;
                break;
            }
        } else {
            SearchStop = IsTimeUpAfterDepth(elapsed);
        }
        list = s == 0 ? SortRootListSente(list) : SortRootListGote(list);
        for (RootEntry* e = list; e; e = e->next) e->done = 0;
        if (completed && RootDepthReport) RootDepthReport(i, v, *line_length, line);
        result = v;
        if (SearchStop) break;
        if (list->next) ReorderLanceDrops(*pos, list->next);
        if (v != WorstValue(s)) {
            saved_best = PackSashite(*list->move);
            have_saved_best = true;
        }
        saved_length = *line_length;
        if (CutRootList(*pos, list, i) == 1) break;
        SaveRootSnapshot(list);
        prev = v;
    }
    return result;
}
