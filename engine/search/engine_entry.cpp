// The engine's entries.
#include "engine/search/engine_entry.h"

#include <vector>

#include "engine/board/domove.h"
#include "engine/board/random.h"
#include "engine/search/chuban_request.h"
#include "engine/search/engine_log.h"
#include "engine/search/evaluate.h"
#include "engine/search/joseki.h"
#include "engine/search/sdb.h"
#include "engine/search/senkei.h"
#include "engine/search/think.h"
#include "engine/search/think_setup.h"
#include "engine/search/time_control.h"
#include "engine/tsume/ktsume.h"
#include "engine/tsume/ntsume.h"
#include "engine/tsume/ttsume.h"
#include "platform/clock.h"

namespace {

// The short-mate hash was allocated for the game.
bool g_tsume_hash = false;
// The last mate-problem answer (the line of the solve).
std::vector<Sashite> g_tsume_answer;

}  // namespace

// The cast comes before the multiplication, so the product is formed in 64 bits: 256 MB gives
// 262144 KB, and a setting of 2097152 MB, which would overflow a 32-bit int, still fits.
std::uint64_t TsumeEngineTableKB(int mb) { return mb <= 0 ? 0 : std::uint64_t(mb) * 1024; }

int EngineInit(const EngineInitParams& p) {
    // Everything a former call opened is released first, so the entry can be called again; an
    // empty path then leaves that file closed.
    EngineLogClose();
    EngineTreeClose();
    if (JosekiBook) JosekiFree(JosekiBook);
    JosekiBook = nullptr;
    int ok = 1;
    // A file that fails to open only turns the result to 0. The remaining steps still run, so the
    // engine is usable without its debug files.
    if (!p.tree_path.empty() && !EngineTreeOpen(p.tree_path)) ok = 0;
    if (!p.log_path.empty() && !EngineLogOpen(p.log_path)) ok = 0;
    // This line goes into the log, so it has to come after EngineLogOpen; without a log it is
    // dropped.
    if (EngineTreeFile()) EngineLog("TREE file:%s\n", p.tree_path.c_str());
    if (EngineLogIsOpen()) EngineLog("LOG file:%s\n", p.log_path.c_str());
    SetRandomSeed(platform::TickCount());
    // The default of -1 gives 8, while 2 is kept. The value holds until computer_chuban replaces
    // it with the depth for the request's level.
    MaxSearchDepth = p.max_depth < 2 ? 8 : p.max_depth;
    return ok;
}

int EngineGameInit(const EngineGameInitParams& p) {
    // Ending the former game first frees its book and hash before JosekiInit and TTsumeHashInit
    // set up new ones.
    EngineGameExit();
    int result = 0;
    if (!p.book_path.empty()) {
        const char* path = p.book_path.c_str();
        // A missing or malformed book is only logged and the game starts with result 0; the
        // default case alone reports 1. Even then the rest of the setup is carried out.
        switch (JosekiInit(path, &JosekiBook)) {
        case JosekiOk: EngineLog("load jouseki:%s\n", path); break;
        case JosekiCannotOpen: EngineLog("error: jouseki file:%s is not found\n", path); break;
        case JosekiBadFile: EngineLog("error: jouseki file:%s has illegal format\n", path); break;
        default:
            EngineLog("error: too little memory to load jouseki file:%s\n", path);
            result = 1;
            break;
        }
    }
    // The tables are read at each search; a new game reads them afresh.
    SetSdbFilePath(p.sdb_path.c_str());
    ResetSdbCache();
    EngineLog("SDBFILE <- %s\n", GetSdbFilePath());
    InitComputerGame(p.level);
    EngineLog("computer rough senkei(0-2):%d\n", p.rough_senkei);
    SenkeiMask = p.rough_senkei == 1 ? SenkeiMaskIbisha : p.rough_senkei == 2 ? SenkeiMaskFuribisha : SenkeiAllBits;
    if (p.tsume_hash) {
        TTsumeHashInit();
        g_tsume_hash = true;
    }
    RepeatedPosition = false;
    return result;
}

int EngineGameExit() {
    // The flag and the null pointer make a second call harmless: EngineGameInit runs this at its
    // start even when the caller has already ended the game.
    if (g_tsume_hash) TTsumeHashExit();
    g_tsume_hash = false;
    if (JosekiBook) JosekiFree(JosekiBook);
    JosekiBook = nullptr;
    return 1;
}

int EngineExit() {
    // Only the two files are closed here. The book and the short-mate hash belong to the game and
    // are released by EngineGameExit.
    EngineTreeClose();
    EngineLogClose();
    return 1;
}

int MeasureMachineSpeed() {
    BenchmarkSearch();
    // The first run's time is discarded. The second is in 1/100 s, so 37 becomes 370 ms.
    const int cs = BenchmarkSearch();
    EngineGameExit();
    return cs * 10;
}

int computer_chuban(EngineRequest* r) {
    EngineLog("\n/****************\n * Enter computer_chuban()...\n ****************/\n");
    ChubanPosition c;
    // The conversion comes before the clock, strategy and depth globals are set below, so a
    // refused request leaves those as they were.
    if (ReadChubanRequest(*r, &c) != 0) {
        EngineLog("request does not fit: board or history refused\n");
        return ChubanNoMove;
    }
    // The request holds the clock as a signed int; the cast brings back the unsigned tick, so -1
    // becomes 4294967295.
    EngineClock.start_time = std::uint32_t(r->start_time);
    EngineClock.mochi = r->mochi;
    EngineClock.byou = r->byou;
    EngineClock.periods = r->periods;
    EngineClock.tesuu = r->tesuu;
    senkei_sofar = r->senkei;
    MaxSearchDepth = MaxSearchDepthForLevel(r->level);

    // A count of 1 is the present position alone; from 2 on it has occurred before in the game.
    RepeatedPosition = CountGamePositions(*r, c.pos) > 1;
    if (RepeatedPosition) EngineLog("同じ局面！\n");
    const Sashite* last_move = LinkNewestMoves(&c);
    srate = GetShinkoudo(c.pos, c.strategy);
    EngineClock.srate = srate;

    ThinkResult t;
    const int result = ThinkMove(&c.pos, last_move, &t, r->yosoku != 0);
    // The field carried the think-ahead flag in and carries the prediction out. It is cleared
    // after ThinkMove has received the flag and before any return, so no result hands the flag
    // back as a prediction.
    r->yosoku = 0;
    switch (result) {
    case ThinkMoved: break;
    case ThinkNoData: return ChubanNoData;
    case ThinkInterrupted: return ChubanInterrupted;
    case ThinkWin: return ChubanWin;
    default: return ChubanNoMove;
    }
    const Sashite& m = t.move;
    // A pass cannot be answered: the interface has no such move.
    if (m.from_x == -2) return ChubanNoMove;
    // The predicted reply is played after the chosen move, so it is encoded on a copy with that
    // move made; a drop's code needs the side to move there. c.pos itself stays unchanged.
    if (t.yosoku != 0 && t.yosoku != PackedMovePass) {
        Kyokumen after = c.pos;
        DoSashite(&after, m, 0);
        r->yosoku = EncodeYosoku(after, t.yosoku);
        EngineLog("Yosoku:(%d,%d):%d -> (%d.%d):%d [%d] => %u\n", PackedFromX(t.yosoku), PackedFromY(t.yosoku),
                  PackedMyKoma(t.yosoku), PackedToX(t.yosoku), PackedToY(t.yosoku), PackedHisKoma(t.yosoku),
                  PackedPromote(t.yosoku), unsigned(r->yosoku));
    }
    EngineLog("Computer end:(%d,%d):%d -> (%d.%d):%d [%d]  senkei:%d yosoku:%u\n", m.from_x, m.from_y, m.my_koma,
              m.to_x, m.to_y, m.his_koma, m.promote, ChosenSenkei, unsigned(r->yosoku));
    SetReplyFromSashite(m, r->teban, r->reply);
    r->senkei = ChosenSenkei;
    return ChubanMove;
}

int Taisen(EngineRequest* r) {
    Kyokumen k;
    if (SetKyokumenFromGui(&k, r->ban, r->teban) != 0) return ChubanNoMove;
    const int limitd = r->tesuu + 1;
    EngineLog("Taisen! start  limitd:%d\n", limitd);
    int strategy[2];
    ChubanStrategies(*r, strategy);
    srate = GetShinkoudo(k, strategy);
    EngineClock.srate = srate;
    // Zeroed because the log line below prints the move whatever TaisenSearch returned.
    Sashite m{};
    const int result = TaisenSearch(&k, &m, limitd);
    EngineLog("sashite:(%d,%d):%d -> (%d,%d):%d ::%d\n", m.from_x, m.from_y, m.my_koma, m.to_x, m.to_y, m.promote,
              result);
    EngineLog("Taisen end\n");
    if (result != 0) return ChubanNoMove;
    SetReplyFromSashite(m, r->teban, r->reply);
    return ChubanMove;
}

namespace {

int SolveTsume(EngineRequest* r) {
    // The old answer goes before the board is converted, so after a failed solve a fetch finds
    // nothing rather than moves of an earlier problem.
    g_tsume_answer.clear();
    EngineClock.start_time = platform::TickCount();
    Kyokumen k;
    if (SetKyokumenFromGui(&k, r->ban, r->teban) != 0) return TsumeEngineNotSolved;
    int result;
    // senkei selects the solver here, and tesuu changes its meaning with it: the move limit for
    // the short-mate solver, the table size in MB for the long-mate one. mochi is the time limit
    // for both.
    if (r->senkei != 0) {
        EngineLog("ttsume start(max tesuu = %d)\n", r->tesuu);
        TTsumeSetTimeLimit(r->mochi);
        Sashite line[TTsumeLineSize];
        int count = 0;
        switch (TTsumeSolve(&k, &count, line, r->tesuu)) {
        case TTsumeMate:
            // Copied because line is a local array, while the moves are fetched by later
            // TsumeEngine calls.
            g_tsume_answer.assign(line, line + count);
            result = count;
            break;
        case TTsumeNoMate: result = TsumeEngineNoMate; break;
        case TTsumeAborted:
        case TTsumeAbortedToo: result = TsumeEngineTimeOut; break;
        default: result = TsumeEngineNotSolved; break;
        }
    } else {
        EngineLog("ktsume start(hash size = %d MB)\n", r->tesuu);
        const Sashite* line = nullptr;
        int count = 0;
        switch (KTsumeSolve(&k, &line, &count, TsumeEngineTableKB(r->tesuu), r->mochi)) {
        case KTsumeResultMate:
            g_tsume_answer.assign(line, line + count);
            result = count;
            break;
        // A disproof gives 0 here but TsumeEngineNoMate from the short-mate solver, so a caller
        // must know which solver it asked for.
        case KTsumeResultNoMate: result = 0; break;
        case KTsumeResultIllegal: result = TsumeEngineIllegal; break;
        case KTsumeResultGiveUp: result = TsumeEngineNoMate; break;
        case KTsumeResultTimeOut: result = TsumeEngineTimeOut; break;
        default: result = TsumeEngineNotSolved; break;
        }
    }
    EngineLog("tsume end\n");
    return result;
}

}  // namespace

int TsumeEngine(EngineRequest* r) {
    // Solve is tested first because its index is negative too and would otherwise be taken as
    // forget.
    if (r->tsume_index == TsumeIndexSolve) return SolveTsume(r);
    if (r->tsume_index == TsumeIndexForget || r->tsume_index < 0) {
        g_tsume_answer.clear();
        return 0;
    }
    // The index is not negative here, so the cast cannot wrap. With a three-move answer 0 to 2 are
    // fetched and 3 gives -1; an empty answer gives -1 for every index.
    if (std::size_t(r->tsume_index) >= g_tsume_answer.size()) return -1;
    // teban is read from this fetch request, not remembered from the solve, so the caller sets it
    // for each fetch.
    SetReplyFromSashite(g_tsume_answer[std::size_t(r->tsume_index)], r->teban, r->reply);
    return 0;
}

// Returns without waiting, so the search may still be running when the caller gets the 1.
int StopThinking() {
    nMAX_TIME_PLY_TSUME = 0;
    SearchTimeLimit = 0;
    return 1;
}

int StopTsume() {
    // Both solvers' limits are cleared, since nothing here records which one SolveTsume started.
    KTsumeTimeLimit = 0;
    TTsumeSetTimeLimit(0);
    return 1;
}
