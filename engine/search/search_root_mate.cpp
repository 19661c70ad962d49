// The root's mate probes: would the opponent mate if the root side passed,
// and which evasions leave it a forced mate.
#include "engine/board/domove.h"
#include "engine/search/search_shared.h"
#include "engine/tsume/ntsume.h"

int TsumeAfterPass(Kyokumen* pos) {
    const Sashite pass = MakePassSashite(pos->teban);
    DoSashite(pos, pass, 1);
    const int limit = SearchTimeLimit.load();
    nMAX_TIME_PLY_TSUME = limit <= 3000 ? limit / 20 : 150;
    Sashite mate{};
    const int result = NTsumeSolve(pos, &mate);
    UndoSashite(pos, pass, 1);
    return result == NTsumeResultMate ? 1 : 0;
}

Sashite* RemoveTsumedMoves(Kyokumen* pos, Sashite* head, int* count) {
    PassMateThreat = 0;
    if (*count <= 0) return head;
    nMAX_TIME_PLY_TSUME = (nMAX_TIME_PLY_TSUME.load() / 2) / *count;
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
