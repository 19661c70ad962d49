// The mate-battle defender: the computer's move in a mate-problem battle,
// chosen with the short-mate solver.
#include "engine/board/debug.h"
#include "engine/board/domove.h"
#include "engine/board/escape.h"
#include "engine/board/in_check.h"
#include "engine/tsume/ttsume_internal.h"

namespace {

TTsumeState& T = TTsumeData;

}  // namespace

Sashite* TTsumeSortCapturesFirst(Sashite* list) {
    if (!list) return list;
    for (Sashite* m = list->next; m;) {
        Sashite* next = m->next;
        if (m->his_koma != KomaNASHI) {
            list = UnlinkSashite(m, list);
            m->prev = nullptr;
            m->next = list;
            list->prev = m;
            list = m;
        }
        m = next;
    }
    return list;
}

int TTsumeTaisenDefend(Kyokumen* k, Sashite* out, int limitd) {
    out->from_x = -1;
    TTsumeHashClear();
    T.defender_mode = true;
    TTsumeSetTimeLimit(TTsumeNoTimeLimit);
    const int s = k->teban;
    int count = 0;
    if (!IsOute(*k, s)) {
        // The computer attacks.
        int x, y;
        if (!FindOu(*k, s ^ 1, &x, &y)) return 1;
        if (TTsumeIterate(k, &count, T.line_out, 0) == TTsumeMate) *out = T.line_out[0];
        return 0;
    }
    // The computer defends.
    TsumeSides.defender = s;
    TsumeSides.attacker = s ^ 1;
    int n = 0;
    Sashite* evasions = GenOuteEscapeSashite(*k, &n, T.battle_evasions);
    if (n == 1) {
        *out = *evasions;
        return 0;
    }
    evasions = TTsumeSortCapturesFirst(evasions);
    const Sashite* answer = nullptr;
    int longest = -1;
    for (Sashite* e = evasions; e; e = e->next) {
        DebugPrint("考慮開始\n");
        if (e->from_x == 0) {
            TsumeSides.defender = s;
            TsumeSides.attacker = s ^ 1;
            T.kyokumen = k;
            T.ply = 0;
            T.used = 0;
            T.max_depth = longest > 0 ? longest + 2 : 2;
            TTsumeHashKey(k, &T.key);
            const int muda = TTsumeIsMudaAi(e, 0);
            DebugPrint("pn=%d\n", muda);
            if (muda == TTsumeMate) {
                evasions = TTsumeRemoveSameSquareDrops(evasions, e, &n);
                continue;
            }
        }
        DoSashite(k, *e, 0);
        count = 0;
        const int r = TTsumeIterate(k, &count, T.line_out, limitd);
        UndoSashite(k, *e, 0);
        if (r == TTsumeNoMate) {
            answer = e;
            break;
        }
        if (count > longest) {
            longest = count;
            answer = e;
        }
    }
    if (answer) *out = *answer;
    return 0;
}
