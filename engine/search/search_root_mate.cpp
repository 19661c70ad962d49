// The root's mate probes: would the opponent mate if the root side passed,
// and which evasions leave it a forced mate.
#include "engine/board/domove.h"
#include "engine/search/search_shared.h"
#include "engine/tsume/ntsume.h"

int TsumeAfterPass(Kyokumen* pos) {
    const Sashite pass = MakePassSashite(pos->teban);
    DoSashite(pos, pass, 1);
    // A limit below zero is a stop, as 0 is: the solve gets no time (the
    // solve compares its budget unsigned).
    const int limit = SearchTimeLimit.load();
    nMAX_TIME_PLY_TSUME = limit <= 0 ? 0 : limit <= 3000 ? limit / 20 : 150;
    Sashite mate{};
    const int result = NTsumeSolve(pos, &mate);
    UndoSashite(pos, pass, 1);
    return result == NTsumeResultMate ? 1 : 0;
}

Sashite* RemoveTsumedMoves(Kyokumen* pos, Sashite* head, int* count) {
    PassMateThreat = 0;
    if (*count <= 0) return head;
    const int budget = nMAX_TIME_PLY_TSUME.load();
    nMAX_TIME_PLY_TSUME = budget <= 0 ? 0 : (budget / 2) / *count;
    for (Sashite* m = head; m;) {
        Sashite* next = m->next;
        DoSashite(pos, *m, 0);
        Sashite mate{};
        if (NTsumeSolve(pos, &mate) == NTsumeResultMate) {
            head = UnlinkSashite(m, head);
            --*count;
        }
        UndoSashite(pos, *m, 0);
        m = next;
    }
    return head;
}
