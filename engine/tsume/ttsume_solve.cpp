// The short-mate solver's entry, its deepening driver and the longest-defence
// refinement of the mating line.
#include <algorithm>
#include <cstdio>

#include "engine/board/debug.h"
#include "engine/board/domove.h"
#include "engine/board/escape.h"
#include "engine/board/in_check.h"
#include "engine/board/oute.h"
#include "engine/board/random.h"
#include "engine/tsume/ttsume_internal.h"

TTsumeState TTsumeData;

namespace {

TTsumeState& T = TTsumeData;

void ClearResults(Sashite* list) {
    for (Sashite* m = list; m; m = m->next) m->flags = 0;
}

// Sets up the state for a solve of k by its side to move.
void StartSolve(Kyokumen* k) {
    T.kyokumen = k;
    T.start_time = NTsumeClockMs();
    T.clock_due = true;
    TsumeSides.attacker = k->teban;
    TsumeSides.defender = k->teban ^ 1;
    T.used = 0;
    T.ply = 0;
}

// One deepening of the attacker's list from the position as it stands (the
// root of TTsumeIterate, and each evasion of the refinement), from depth 0
// to the depth limit (0 none) or 200.  On a mate *tekazu and *remmochi.
int Deepen(Sashite** list, int limitd, int* tekazu, int* remmochi) {
    T.previous_result = TTsumeUndecided;
    T.max_depth = 0;
    bool repeated = false;
    int result = TTsumeUndecided;
    for (;;) {
        if (T.refining && T.refine_hook) T.refine_hook();
        T.ply = 0;
        T.extend = !T.refining;
        result = TTsumeOrNode(0, *list, tekazu, remmochi);
        T.previous_result = result;
        if (result == TTsumeMate || result >= TTsumeNoMate) break;
        *list = TTsumeSortByResult(*list);
        ClearResults(*list);
        // A distant drop was pruned: the same depth again without the pruning.
        if (result == TTsumeDistancePruned && !repeated) {
            repeated = true;
            continue;
        }
        repeated = false;
        if (!T.refining && T.iteration_log) {
            std::fprintf(T.iteration_log, "limitd=%d\n", limitd);
            std::fprintf(T.iteration_log, "Gmaxdepth=%d\n", T.max_depth);
        }
        // Gmaxdepth is even: an even limit ends as the odd one below it.
        if (limitd > 0 && T.max_depth + 1 >= limitd) {
            result = TTsumeNoMate;
            break;
        }
        T.max_depth += 2;
        if (T.max_depth > TTsumeMaxDepth) break;
    }
    return result;
}

// Copies the solve's line from its first entry, cut at a break; the count.
int CopyLine(Sashite* out, int tekazu) {
    int count = 0;
    while (count < tekazu && count < TTsumeLineSize && T.line[count].from_x != TTsumeLineBreak) {
        out[count] = T.line[count];
        ++count;
    }
    return count;
}

// A stop: the limit set to 0 (or less) from the other thread.
bool StopRequested() { return T.time_limit.load() <= 0; }

bool Holds(const Sashite* list, const Sashite& s) {
    for (const Sashite* m = list; m; m = m->next)
        if (SameSashite(*m, s)) return true;
    return false;
}

// True when line[from .. count) completes a mate from the position k holds
// (line[0 .. from) made on it, the attacker's move next when from is even):
// each attacker move one of its checks, each defender move one of its
// evasions, and the defender left at the end with drop interpositions at
// most.  A mate proved through the hash leaves a line that breaks off (or
// a length the line does not hold), and no such line passes.  k is left as
// it was.
bool CompletesMate(Kyokumen* k, const Sashite* line, int from, int count) {
    if (count % 2 == 0 || count > TTsumeLineSize) return false;
    Sashite moves[SashiteBufferSize];
    bool whole = true;
    int i = from;
    for (; i < count; ++i) {
        int n = 0;
        const Sashite* list = i % 2 == 0 ? TTsumeGenAttackerMoves(*k, &n, moves) : GenOuteEscapeSashite(*k, &n, moves);
        if (line[i].from_x == TTsumeLineBreak || !Holds(list, line[i])) {
            whole = false;
            break;
        }
        DoSashite(k, line[i], 0);
    }
    if (whole) {
        int n = 0;
        for (const Sashite* v = GenOuteEscapeSashite(*k, &n, moves); v; v = v->next)
            if (v->from_x != 0) whole = false;
    }
    while (i > from) UndoSashite(k, line[--i], 0);
    return whole;
}

// Keeps line[0 .. count) aside as the refinement's last whole mating line.
void KeepLine(const Sashite* line, int count) {
    std::copy(line, line + count, T.kept_line);
    T.kept_count = count;
}

}  // namespace

void TTsumeSetTimeLimit(int limit) { T.time_limit.store(limit); }
int TTsumeTimeLimitNow() { return T.time_limit.load(); }
int TTsumeNodes() { return T.node_count; }

int TTsumeIterate(Kyokumen* k, int* count, Sashite* line, int limitd) {
    *count = 0;
    // Without the defender's king there is nothing to mate.
    int x, y;
    if (!FindOu(*k, k->teban ^ 1, &x, &y)) return TTsumeNoMate;
    StartSolve(k);
    T.node_count = 0;
    T.limitd = limitd;
    int n = 0;
    Sashite* root = TTsumeGenAttackerMoves(*k, &n, T.root_moves);
    if (n == 0) return TTsumeNoMate;
    ClearResults(root);
    TTsumeHashKey(k, &T.key);
    int tekazu = 0, remmochi = 0;
    const int result = Deepen(&root, limitd, &tekazu, &remmochi);
    if (result != TTsumeMate) return result;
    *count = CopyLine(line, tekazu);
    return TTsumeMaxTekazu(k, count, line);
}

int TTsumeSolve(Kyokumen* k, int* count, Sashite* line, int limitd) {
    ClearSashiteIndexMap();
    InitHashKeyTables();
    // A block the game allocated stays for the game.
    const bool own_block = T.pool == nullptr;
    TTsumeHashAllocClear();
    const int result = TTsumeIterate(k, count, line, limitd);
    if (own_block) TTsumeHashFree();
    return result;
}

int TTsumeMaxTekazu(Kyokumen* k, int* count, Sashite* line) {
    if (StopRequested()) return TTsumeAborted;
    T.kyokumen = k;
    T.refining = true;
    const int saved_max_depth = T.max_depth;
    int result = TTsumeMate;
    int made = 0;  // line entries made on k
    // The refinement runs within what is left of the solve's own limit.
    // When that runs out (or the line's room does) the mate stands with the
    // last whole mating line the refinement had (the line a hash hit cut
    // off is none); without one, and on a stop, the solve ends without it.
    T.kept_count = 0;
    if (CompletesMate(k, line, 0, *count)) KeepLine(line, *count);
    bool cut_short = false;
    *count = 1;
    for (int level = 0;; level += 2) {
        DoSashite(k, line[level], 0);
        ++made;
        int best_length = 0, best_rem = 1000;
        int n = 0;
        Sashite* evasions = GenOuteEscapeSashite(*k, &n, T.refine_evasions);
        for (Sashite* v = evasions; v && result == TTsumeMate; v = v->next) {
            if (v->from_x == 0) {
                T.max_depth = best_length + 2;
                T.ply = 0;
                T.used = 0;
                TTsumeHashKey(k, &T.key);
                const int muda = TTsumeIsMudaAi(v, 0);
                if (muda > TTsumeNoMate) {
                    if (StopRequested()) {
                        result = muda;
                    } else {
                        cut_short = true;
                    }
                    break;
                }
                if (muda == TTsumeMate) {
                    evasions = TTsumeRemoveSameSquareDrops(evasions, v, &n);
                    continue;
                }
            }
            DoSashite(k, *v, 0);
            int q = 0;
            Sashite* checks = TTsumeGenAttackerMoves(*k, &q, T.refine_checks);
            if (q > 0) {
                ClearResults(checks);
                TTsumeHashClear();
                T.used = 0;
                TTsumeHashKey(k, &T.key);
                int t = 0, m = 0;
                const int s = Deepen(&checks, 0, &t, &m);
                if (s > TTsumeNoMate) {
                    if (StopRequested()) {
                        result = s;
                    } else {
                        cut_short = true;
                    }
                }
                if (s == TTsumeMate) {
                    const int length = t > T.max_depth + 1 ? t : T.max_depth + 1;
                    DebugPrint("tekazu=%d : remmochi=%d\n", length, m);
                    if (length > best_length || (length == best_length && m < best_rem)) {
                        best_length = length;
                        best_rem = m;
                        line[level + 1] = *v;
                        int copied = 0;
                        for (; copied < length && level + 2 + copied < TTsumeLineSize; ++copied)
                            line[level + 2 + copied] = T.line[copied];
                        // Up to the first break: what a hash hit left of the mate.
                        int upto = 0;
                        while (upto < copied && line[level + 2 + upto].from_x != TTsumeLineBreak) ++upto;
                        if (CompletesMate(k, line, level + 2, level + 2 + upto)) KeepLine(line, level + 2 + upto);
                    }
                }
            }
            UndoSashite(k, *v, 0);
            if (cut_short) break;
        }
        if (result == TTsumeMate && best_length > 0 && level + 3 >= TTsumeLineSize) cut_short = true;
        if (cut_short) break;
        if (result != TTsumeMate || best_length == 0) break;
        DoSashite(k, line[level + 1], 0);
        ++made;
        *count += 2;
    }
    for (int i = made - 1; i >= 0; --i) UndoSashite(k, line[i], 0);
    // A refinement that ran its course has re-solved every step of the
    // line; one whose end it could not mate again is no line either.
    if (result == TTsumeMate && !cut_short && !CompletesMate(k, line, 0, *count)) cut_short = true;
    if (cut_short) {
        if (T.kept_count > 0) {
            std::copy(T.kept_line, T.kept_line + T.kept_count, line);
            *count = T.kept_count;
        } else {
            result = TTsumeAborted;
            *count = 0;
        }
    }
    T.refining = false;
    T.max_depth = saved_max_depth;
    return result;
}

void TTsumeResetAll() {
    TTsumeHashFree();
    T.alloc = nullptr;
    T.release = nullptr;
    T.kyokumen = nullptr;
    T.key = HashKey{0, 0, 0};
    T.ply = 0;
    T.used = 0;
    T.max_depth = 0;
    T.limitd = 0;
    T.previous_result = TTsumeUndecided;
    T.extend = false;
    T.defender_mode = false;
    T.refining = false;
    T.node_count = 0;
    T.clock_due = false;
    T.start_time = 0;
    T.time_limit.store(TTsumeDefaultTimeLimit);
    T.collections = 0;
    T.iteration_log = stdout;
    T.refine_hook = nullptr;
    T.kept_count = 0;
}
