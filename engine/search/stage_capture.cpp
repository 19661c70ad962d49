#include "engine/search/stage_capture.h"

#include "engine/board/domove.h"
#include "engine/board/square_rules.h"
#include "engine/search/evaluate.h"
#include "engine/search/koukan.h"
#include "engine/search/search_shared.h"
#include "engine/search/stage_moves.h"

const int KoukanThresholdTable[3][4] = {
    {50, 50, 100, 200},
    {100, 100, 250, 400},
    {200, 200, 400, 600},
};

int KoukanThreshold(int beyond) {
    const int stage = EvalStage < 0 ? 0 : (EvalStage > 2 ? 2 : EvalStage);
    const int column = beyond < 0 ? 0 : (beyond > 3 ? 3 : beyond);
    return KoukanThresholdTable[stage][column];
}

namespace {

using squares::InCamp;
using squares::OnBoard;

// The writer, with moves named by the moving piece.
struct StageWriter : StageMoveWriter {
    using StageMoveWriter::StageMoveWriter;
    void Add(int number, int x, int y, int promote) {
        const KomaEntry& p = pos.koma[number];
        Move(p.x, p.y, x, y, promote);
    }
};

// A capture promotes, and only so, when the piece may promote and its origin
// or destination lies in the side's zone.
int ForcedPromotion(const KomaEntry& p, int side, int y) {
    return squares::MayPromote(p.code) && (InCamp(side, p.y) || InCamp(side, y)) ? 1 : 0;
}

// Position of piece number among side's direct attackers of (x, y); the
// direct count when it is not there (which the exchange value refuses).
int DirectAttackerPosition(const EffectEntry& e, int side, int number) {
    int k = 0;
    while (k < e.direct[side] && e.attackers[side][k] != number) ++k;
    return k;
}

// Exchange value for the side to move of capturing on (x, y) first with the
// k-th attacker.
int ExchangeValue(const Kyokumen& pos, int x, int y, int k) {
    return CalcKoukanValue(pos, pos.teban, KomaNoOwner(pos.CodeAt(x, y)), x, y, k, nullptr);
}

bool PassesFilter(const Kyokumen& pos, int number, int promote, int x, int y) {
    return ExchangeKey == 0 || MoveHitsTargetSquares(pos, number, promote, 0, x, y, 0) != 0;
}

bool IsUnpromoted(const KomaEntry& p, int kind) { return KomaNoOwner(p.code) == kind; }

// The captures of the opponent's piece on (x, y) whose value beats t.
void AddCaptures(const Kyokumen& pos, int x, int y, int t, bool filter, StageWriter* w) {
    const int s = pos.teban;
    const EffectEntry& e = pos.KikiAt(x, y);
    for (int k = 0; k < e.direct[s] && !w->Full(); ++k) {
        if (ExchangeValue(pos, x, y, k) <= t) continue;
        const int number = e.attackers[s][k];
        const int promote = ForcedPromotion(pos.koma[number], s, y);
        if (filter && !PassesFilter(pos, number, promote, x, y)) continue;
        w->Add(number, x, y, promote);
    }
}

// The rook's entry into the zone along its file: toward the first occupied
// cell ahead, the nearest square to it inside the zone that the opponent
// does not attack directly.
void AddRookEntry(const Kyokumen& pos, int number, StageWriter* w) {
    const int s = pos.teban;
    const int o = s ^ 1;
    const int fwd = TebanForward[s];
    const KomaEntry& r = pos.koma[number];
    int y = r.y + fwd;
    while (OnBoard(r.x, y) && pos.CodeAt(r.x, y) == 0) y += fwd;
    if (OnBoard(r.x, y)) {
        const int code = pos.CodeAt(r.x, y);
        if (IsKomaOf(code, o) && pos.KikiAt(r.x, y).direct[o] == 0) return;
    }
    for (y -= fwd; y != r.y; y -= fwd) {
        if (!InCamp(s, y)) return;
        if (pos.KikiAt(r.x, y).direct[o] != 0) continue;
        if (PassesFilter(pos, number, 1, r.x, y)) w->Add(number, r.x, y, 1);
        return;
    }
}

Sashite* Finish(const StageWriter& w, int* count) {
    *count = w.n;
    return w.buf;
}

}  // namespace

Sashite* GenInnerTacticsSashite(const Kyokumen& pos, int* count, int beyond, Sashite* buf) {
    StageWriter w{pos, buf};
    const int s = pos.teban;
    const int t = KoukanThreshold(beyond);
    for (int i = 2; i < KomaCount && !w.Full(); ++i) {
        const KomaEntry& p = pos.koma[i];
        if (!OnBoard(p.x, p.y)) continue;
        if (!IsKomaOf(p.code, s)) {
            AddCaptures(pos, p.x, p.y, t, true, &w);
        } else if (IsUnpromoted(p, KomaHISHA) && !InCamp(s, p.y)) {
            AddRookEntry(pos, i, &w);
        } else if (IsUnpromoted(p, KomaFU)) {
            const int y = p.y + TebanForward[s];
            if (!OnBoard(p.x, y) || !InCamp(s, y) || pos.CodeAt(p.x, y) != 0) continue;
            const int k = DirectAttackerPosition(pos.KikiAt(p.x, y), s, i);
            if (ExchangeValue(pos, p.x, y, k) > t && PassesFilter(pos, i, 1, p.x, y)) w.Add(i, p.x, y, 1);
        }
    }
    return Finish(w, count);
}

Sashite* GenSquareListSashite(const Kyokumen& pos, int* count, int beyond, Sashite* buf) {
    StageWriter w{pos, buf};
    const int s = pos.teban;
    const int o = s ^ 1;
    const int t = KoukanThreshold(beyond);
    const int ply = ChangedSquarePly - 1;
    if (ply < 0 || ply >= ChangedSquarePlies) return Finish(w, count);
    for (const ChangedSquare* r = ChangedSquareList.ply[ply].head; r && !w.Full(); r = r->next) {
        const int x = r->x;
        const int y = r->y;
        if (!OnBoard(x, y)) continue;
        const int code = pos.CodeAt(x, y);
        const EffectEntry& e = pos.KikiAt(x, y);
        if (code == 0) {
            if (!InCamp(s, y)) continue;
            for (int k = 0; k < e.direct[s]; ++k) {
                const int number = e.attackers[s][k];
                const KomaEntry& p = pos.koma[number];
                if (IsUnpromoted(p, KomaHISHA)) {
                    if (!InCamp(s, p.y) && e.direct[o] == 0) w.Add(number, x, y, 1);
                } else if (IsUnpromoted(p, KomaFU)) {
                    if (ExchangeValue(pos, x, y, k) > t) w.Add(number, x, y, 1);
                }
            }
        } else if (IsKomaOf(code, o)) {
            AddCaptures(pos, x, y, t, false, &w);
        }
    }
    return Finish(w, count);
}

Sashite* GenCaptureOnSquareSashite(const Kyokumen& pos, int* count, int x, int y, Sashite* buf) {
    StageWriter w{pos, buf};
    const int s = pos.teban;
    const int o = s ^ 1;
    *count = 0;
    if (!OnBoard(x, y) || pos.CodeAt(x, y) == 0 || !IsKomaOf(pos.CodeAt(x, y), o)) return nullptr;
    const EffectEntry& e = pos.KikiAt(x, y);
    const bool defended = e.direct[o] > 0;
    for (int i = 0; i < e.direct[s] && !w.Full(); ++i) {
        if (defended && ExchangeValue(pos, x, y, i) < -400) break;
        const int number = e.attackers[s][i];
        w.Add(number, x, y, ForcedPromotion(pos.koma[number], s, y));
    }
    return w.Linked(count);
}
