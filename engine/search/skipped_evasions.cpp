/*
 * Removes the evasions GenNodeEvasions lists from those GenOuteEscapeSashite finds, and can turn
 * the remainder into a root list ordered by exchange value.
 */
#include "engine/search/skipped_evasions.h"

#include "engine/board/escape.h"
#include "engine/search/stage_dispatch.h"

Sashite* GenSkippedEvasions(const Kyokumen& pos, int* count, Sashite* buf) {
    Sashite listed[SashiteBufferSize];
    int listed_count = 0;
    GenNodeEvasions(pos, &listed_count, listed);
    int all = 0;
    GenOuteEscapeSashite(pos, &all, buf);
    int n = 0;
    for (int i = 0; i < all; ++i) {
        bool seen = false;
        for (int j = 0; j < listed_count && !seen; ++j) seen = SameSashite(buf[i], listed[j]);
        // n never passes i, so compacting in place overwrites only moves already compared.
        if (!seen) buf[n++] = buf[i];
    }
    *count = n;
    return LinkSashiteBuffer(buf, n);
}

RootEntry* SkippedEvasionList(const Kyokumen& pos, RootEntry* entries, Sashite* buf, int stage, int* count) {
    int n = 0;
    GenSkippedEvasions(pos, &n, buf);
    // The cut comes before valuing, so it drops the moves at the buffer's end, not the lowest
    // valued.
    if (n > StageListCapacity) n = StageListCapacity;
    *count = n;
    if (n == 0) return nullptr;
    RootEntry* list = MakeRootListFromArray(entries, buf, n, stage);
    if (n > 1) {
        SetRootExchangeValues(pos, list);
        list = SortRootListSente(list);
    }
    return list;
}
