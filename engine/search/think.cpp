// The think driver and the engine's per-game state.
#include "engine/search/think.h"

#include <cstdio>
#include <mutex>

#include "engine/board/domove.h"
#include "engine/board/in_check.h"
#include "engine/board/movegen.h"
#include "engine/board/oute.h"
#include "engine/board/random.h"
#include "engine/search/engine_log.h"
#include "engine/search/engine_state.h"
#include "engine/search/evaluate.h"
#include "engine/search/search_key.h"
#include "engine/search/search_shared.h"
#include "engine/search/senkei.h"
#include "engine/search/think_setup.h"
#include "engine/search/time_control.h"
#include "engine/tsume/ntsume.h"
#include "engine/tsume/ttsume.h"
#include "platform/clock.h"

JosekiData* JosekiBook = nullptr;
int MaxSearchDepth = 8;
int ThinkLevel = -1;
int senkei_sofar = 0;
int ChosenSenkei = 0;
bool RepeatedPosition = false;

namespace {

// The short-mate solve of a repeated position gets at most this many plies.
constexpr int RepeatedMateDepth = 29;

// The think's step from one phase to the next.  A think writes its phase
// plain (the interface waits while it prepares); a think ahead changes it
// under the lock and only from the phase it expects: false when the
// interface has stopped it meanwhile.
bool EnterPhase(int ponder, int from, int to) {
    if (!ponder) {
        if ((EngineState.load() & EngineKindMask) == EngineKindThink) EngineState = to | EngineKindThink;
        return true;
    }
    std::lock_guard<platform::CriticalSection> hold(EngineStateLock());
    const int state = EngineState.load();
    if ((state & EnginePhaseMask) != from) return false;
    EngineState = (state & EngineKindMask) | to;
    return true;
}

// The board pieces of side within the enemy's four ranks and their points.
void CampPieces(const Kyokumen& pos, int side, int* count, int* points) {
    const int y0 = side == SENTE ? 1 : 6;
    for (int y = y0; y < y0 + 4; ++y) {
        for (int x = 1; x <= 9; ++x) {
            const int code = pos.CodeAt(x, y);
            if (!IsKomaOf(code, side) || KomaKind(code) == KomaOU) continue;
            const int kind = KomaKind(code);
            *points += kind == KomaHISHA || kind == KomaKAKU ? 5 : 1;
            ++*count;
        }
    }
}

}  // namespace

void InitTsume() {
    EngineLog("enter InitTsume()\n");
    InitHashKeyTables();
    NTsumeResetAll();
    ClearSashiteIndexMap();
}

void InitComputerGame(int level) {
    UnlimitedTime = false;
    ThinkLevel = level;
    DrawValue = DrawValueForLevel(level);
    EngineLog("computer level:%d draw value:%d\n", level, DrawValue);
    ClearHistoryTable();
    InitTsume();
    senkei_sofar = 0;
    JosekiSenkeiBits[0] = JosekiSenkeiBits[1] = SenkeiAllBits;
    ChosenSenkei = 0;
    EngineLog("senkei_sofar:%d\n", senkei_sofar);
    EngineLog("JosekiSenkeiBits:%x %x\n", JosekiSenkeiBits[0], JosekiSenkeiBits[1]);
}

int CanDeclareWin(const Kyokumen& pos) {
    const int s = pos.teban;
    int kx = 0, ky = 0;
    if (!FindOu(pos, s, &kx, &ky)) return 0;
    const bool on_last_two = s == SENTE ? ky <= 2 : ky >= 8;
    if (!on_last_two || pos.KikiAt(kx, ky).total[s ^ 1] > 0) return 0;
    int count = 0, points = 0;
    for (int kind = KomaHISHA; kind <= KomaFU; ++kind)
        points += pos.mochigoma[s][kind] * (kind == KomaHISHA || kind == KomaKAKU ? 5 : 1);
    CampPieces(pos, s, &count, &points);
    return count >= 10 && points >= 31 ? DeclareWin : 0;
}

int TsumeBeforeThink(const Kyokumen& pos, Sashite* out, const TimeBudget& budget) {
    PrepareTsumeBudget(budget.limit);
    EngineLog("詰将棋探索開始！！ nMAX_TIME_PLY_TSUME=%d nMAX_NODE_PLY_TSUME = %d\n", nMAX_TIME_PLY_TSUME.load(),
              nMAX_NODE_PLY_TSUME);
    return NTsumeSolve(&pos, out) == NTsumeResultMate ? 1 : 0;
}

int ThinkMove(Kyokumen* pos, const Sashite* last_move, ThinkResult* out, int ponder) {
    const int s = pos->teban;
    out->line_length = 0;
    out->yosoku = 0;
    out->value = 0;
    // 1-2. A win without a move.
    if (CanDeclareWin(*pos) == DeclareWin) {
        std::printf("#\n#[勝ちを宣言]\n#\n");
        std::fflush(stdout);
        return ThinkWin;
    }
    int kx = 0, ky = 0;
    if (FindOu(*pos, s ^ 1, &kx, &ky) && pos->KikiAt(kx, ky).total[s] > 0) {
        EngineLog("#\n#[勝ち]\n#\n");
        return ThinkWin;
    }
    out->line_length = 1;

    // 4. The book.
    if (JosekiBook) {
        std::uint32_t bits = 0;
        if (JosekiSelectMove(JosekiBook, *pos, JosekiLevelWeightsThink, &out->move, &bits, SenkeiMask)) {
            JosekiSenkeiBits[s] = int(bits);
            ChosenSenkei = 0;
            return ThinkMoved;
        }
    }

    // 5-7. The budget, the preparing phase and the quick mate search.
    TimeBudget budget{};
    InitTimeBudget(&budget);
    budget.narrow_only = 1;
    if (!EnterPhase(ponder, EnginePhaseRequested, EnginePhasePreparing)) return ThinkInterrupted;
    EngineLog("詰将棋に与えられる時間＝%d\n", budget.limit / 10);
    Sashite mate{};
    const int mated = TsumeBeforeThink(*pos, &mate, budget);

    // 8. In a position that occurred before, the short-mate solver's line
    // (the quick search's mate may lead back into the repetition).
    const std::uint32_t request_start = EngineClock.start_time.load();
    if (mated && RepeatedPosition) {
        EngineLog("詰め将棋に ttsume を使用！\n");
        MainSearchStartTime = platform::TickCount();
        TTsumeSetTimeLimit(RemainingLimit(budget.limit, CentisecondsSince(request_start)));
        Sashite line[TTsumeLineSize];
        int count = 0;
        if (TTsumeSolve(pos, &count, line, RepeatedMateDepth) == TTsumeMate && count > 0) mate = line[0];
    }

    // 9-10. The search's limit and the searching phase.
    MainSearchStartTime = platform::TickCount();
    budget.limit = ponder ? TimeLimitNone : RemainingLimit(budget.limit, CentisecondsSince(request_start));
    SetTimeLimit(budget.limit);
    if (!EnterPhase(ponder, EnginePhasePreparing, EnginePhaseSearching)) return ThinkInterrupted;

    // 11. The quick search's mate.
    if (mated) {
        EngineLog("ｎｔｓｕｍｅで詰んだ！！\n");
        out->line_length = 1;
        out->move = mate;
        return ThinkMoved;
    }

    // 12-14. The root search (once more after a fail low).
    const int depth = HandicapSearchDepth(*pos, MaxSearchDepth, srate);
    PackedMove line[SearchLineSize] = {};
    int senkei = senkei_sofar, length = 0, table_error = 0;
    int value = SearchRoot(pos, depth, last_move, &length, line, &senkei, JosekiSenkeiBits[s], SenkeiMask, &budget,
                           &table_error);
    if (table_error) return ThinkNoData;
    if (value == FailLowMark) {
        budget.narrow_only = 1;
        senkei = senkei_sofar;
        value = SearchRoot(pos, depth, last_move, &length, line, &senkei, JosekiSenkeiBits[s], SenkeiMask, &budget,
                           &table_error);
        if (table_error) return ThinkNoData;
    }

    // 15-16. The answer.
    ChosenSenkei = senkei;
    out->line_length = length;
    out->value = value;
    if (length == 0) return ThinkNoMove;
    if (line[0] == PackedMovePass)
        out->move = MakePassSashite(s);
    else
        UnpackSashite(*pos, line[0], &out->move);
    if (length > 1) out->yosoku = line[1];
    return ThinkMoved;
}
