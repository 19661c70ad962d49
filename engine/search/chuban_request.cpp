// Reading a think request: board, history, newest moves, strategies.
#include "engine/search/chuban_request.h"

#include "engine/board/domove.h"
#include "engine/board/move_check.h"
#include "engine/search/search_key.h"
#include "engine/search/senkei.h"

namespace {

// The records the walk takes back: the first kifu_count, and the newest two
// when they are valid (the last-move check needs them).
int WalkLength(const EngineRequest& r) {
    // May exceed kifu_count: a count of 0 with two valid records gives 2, while a count of 5 stays
    // 5. kifu must have room for two records whenever it is set and the count is below 2.
    int n = r.kifu_count;
    while (n < 2 && r.kifu && r.kifu[n].valid) ++n;
    return n;
}

}  // namespace

void ChubanStrategies(const EngineRequest& r, int strategy[2]) {
    const int side = r.teban & 1;
    strategy[side] = r.senkei >= 0 && r.senkei < SenkeiCount ? r.senkei : 0;
    strategy[side ^ 1] = 0;
}

int ReadChubanRequest(const EngineRequest& r, ChubanPosition* out) {
    if (SetKyokumenFromGui(&out->pos, r.ban, r.teban) != 0) return -1;
    if (r.kifu_count < 0 || (r.kifu_count > 0 && !r.kifu)) return -1;
    out->newest_count = 0;
    ChubanStrategies(r, out->strategy);
    // The walk back runs on a copy, so out->pos stays the position to think on.
    Kyokumen k = out->pos;
    const int n = WalkLength(r);
    for (int i = 0; i < n; ++i) {
        const GuiMove& g = r.kifu[i];
        Sashite s{};
        if (!g.valid || SetSashiteFromGui(k, g, &s) != 0) return -1;
        // SetSashiteFromGui needs the position after the move and CheckSashite the one before it,
        // hence the undo between them.
        UndoSashite(&k, s, 0);
        if (i < 2) {
            if (CheckSashite(k, s) != 0) return -1;
            out->newest[i] = s;
            out->newest_count = i + 1;
        }
    }
    return 0;
}

int CountGamePositions(const EngineRequest& r, const Kyokumen& pos) {
    ClearHistoryTable();
    Kyokumen k = pos;
    AddHistoryKey(k);
    for (int i = 0; i < r.kifu_count; ++i) {
        Sashite s{};
        // The result is not tested, since ReadChubanRequest has already walked these same records
        // from the same position.
        SetSashiteFromGui(k, r.kifu[i], &s);
        UndoSashite(&k, s, 0);
        AddHistoryKey(k);
    }
    SearchKey key;
    MakeSearchKey(pos, &key);
    const HistoryEntry* e = FindHistoryKey(key, pos.teban);
    return e ? e->count : 0;
}

const Sashite* LinkNewestMoves(ChubanPosition* c) {
    if (c->newest_count == 0) return nullptr;
    Sashite* last = &c->newest[0];
    // Old links are cleared first. The new ones are addresses inside c, so a copy of the struct
    // made afterwards would still point into the original.
    last->prev = last->next = nullptr;
    if (c->newest_count > 1) {
        Sashite* before = &c->newest[1];
        before->prev = nullptr;
        before->next = last;
        last->prev = before;
    }
    return last;
}
