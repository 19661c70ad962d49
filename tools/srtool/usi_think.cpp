/*
 * Runs one think or mate solve at a time on its own thread and writes one answer line for it.
 * StartThink and StartMate join the previous thread, fill request_ and launch a body that calls
 * the engine through calls_ and ends in Finish. The flags under mu_ decide when the answer goes
 * out, while EngineState tells how far a think has come. Stop and PonderHit act on that state and
 * then call Release, which frees a held answer.
 */
#include "tools/srtool/usi_think.h"

#include <chrono>
#include <thread>
#include <vector>

#include "engine/board/sfen.h"
#include "engine/search/engine_entry.h"
#include "engine/search/engine_state.h"
#include "platform/clock.h"
#include "platform/sync.h"
#include "tools/refshogi/refshogi.h"

namespace {

// The computer thread's stack.
constexpr size_t ThinkStackBytes = 0x800000;
// The interface's wait step while a request is in its requested or
// preparing phase.
constexpr unsigned PhaseWaitMs = 20;

void WaitAPhaseStep() { std::this_thread::sleep_for(std::chrono::milliseconds(PhaseWaitMs)); }

int Phase() { return EngineState.load() & EnginePhaseMask; }
int Kind() { return EngineState.load() & EngineKindMask; }

// A legal move of the position, for the answer a stopped think ahead must
// still give; empty when there is none.
std::string AnyLegalMove(const Kyokumen& k) {
    refshogi::Position ref;
    std::string error;
    if (!ref.SetSfen(KyokumenToSfen(k), &error)) return "";
    std::vector<refshogi::Move> legal;
    ref.LegalMoves(&legal);
    return legal.empty() ? "" : refshogi::Position::Usi(legal[0]);
}

}  // namespace

// A reply that does not read as a move falls through to the later cases and ends in "resign". The
// fallback is used for an interrupted think, where it is not empty.
std::string UsiBestmoveLine(int result, const EngineRequest& r, const std::string& fallback) {
    if (result == ChubanMove) {
        const std::string move = UsiFromReply(r.reply);
        if (!move.empty()) {
            const std::string ponder = UsiFromYosoku(r.yosoku);
            return "bestmove " + move + (ponder.empty() ? "" : " ponder " + ponder);
        }
    }
    if (result == ChubanWin) return "bestmove win";
    if (result == ChubanInterrupted && !fallback.empty()) return "bestmove " + fallback;
    return "bestmove resign";
}

UsiThinker::UsiThinker(const UsiEngineCalls& calls, UsiWriteLine out) : calls_(calls), out_(std::move(out)) {}

UsiThinker::~UsiThinker() {
    Stop();
    Join();
}

void* UsiThinker::ThreadMain(void* self) {
    static_cast<UsiThinker*>(self)->body_();
    return nullptr;
}

bool UsiThinker::Launch(std::function<void()> body) {
    // Reaps the previous thread first, since thread_ and body_ are about to be overwritten.
    Join();
    body_ = std::move(body);
    pthread_attr_t attr;
    pthread_attr_init(&attr);
    pthread_attr_setstacksize(&attr, ThinkStackBytes);
    const bool ok = pthread_create(&thread_, &attr, &UsiThinker::ThreadMain, this) == 0;
    pthread_attr_destroy(&attr);
    std::lock_guard<std::mutex> lock(mu_);
    // Set from the result of pthread_create, so that Join does not wait for a thread that never
    // started.
    running_ = ok;
    return ok;
}

void UsiThinker::Join() {
    bool running;
    {
        std::lock_guard<std::mutex> lock(mu_);
        running = running_;
        running_ = false;
    }
    // Joins outside the lock: the thread needs mu_ in Finish, and holding it here would deadlock.
    // Clearing running_ first makes a second Join do nothing.
    if (running) pthread_join(thread_, nullptr);
}

bool UsiThinker::Busy() {
    std::lock_guard<std::mutex> lock(mu_);
    return running_ && !answered_;
}

void UsiThinker::Finish(const std::string& answer) {
    std::lock_guard<std::mutex> lock(mu_);
    finished_ = true;
    answer_ = answer;
    // While hold_ is set the answer is just stored, and Release writes it later. answered_ is
    // tested and set under the same lock in both, so the line goes out once whichever comes first.
    if (!hold_ && !answered_) {
        answered_ = true;
        out_(answer_);
    }
    cv_.notify_all();
}

void UsiThinker::Release() {
    std::lock_guard<std::mutex> lock(mu_);
    hold_ = false;
    if (finished_ && !answered_) {
        answered_ = true;
        out_(answer_);
        cv_.notify_all();
    }
}

void UsiThinker::Wait() {
    {
        std::unique_lock<std::mutex> lock(mu_);
        if (!running_) return;
        // A held think counts as answered after Release, not after Finish, so waiting on one lasts
        // until it is released.
        cv_.wait(lock, [this] { return answered_; });
    }
    Join();
}

bool UsiThinker::StartThink(const UsiGame& game, const EngineRequest& request, std::vector<GuiMove> history,
                            Mode mode) {
    if (Busy()) return false;
    Join();
    request_ = request;
    history_ = std::move(history);
    // The copied request still points at the caller's history, so it is pointed at the member that
    // lives as long as the think.
    request_.kifu = history_.data();
    ponder_clock_ = UsiClock{request.mochi, request.byou, request.periods};
    {
        std::lock_guard<std::mutex> lock(mu_);
        finished_ = answered_ = false;
        // Infinite and ponder thinks must not answer by themselves, even if the search ends early;
        // Stop or PonderHit lets the answer out.
        hold_ = mode != Timed;
        is_mate_ = false;
    }
    const bool ahead = mode == Ponder;
    const int ply = static_cast<int>(game.moves.size());
    const Kyokumen root = game.now;
    const std::string fallback = AnyLegalMove(game.now);
    // Set before the thread exists, so a Stop that comes right after sees a requested think and
    // not an idle engine.
    EngineState = ahead ? EnginePonderRequested : EngineThinkRequested;
    return Launch([this, ahead, ply, root, fallback] {
        // Taken on the new thread, so the time spent preparing and launching is not counted.
        request_.start_time = static_cast<int>(platform::TickCount());
        if (calls_.think_begins) calls_.think_begins(root, out_);
        const int result = calls_.chuban(&request_);
        {
            // As the computer thread ends a request: a think ahead that
            // finished before the predicted reply was played keeps its move
            // waiting (4); anything else leaves the computer idle.
            std::lock_guard<platform::CriticalSection> lock(EngineStateLock());
            const int state = EngineState.load();
            // The state is read again because PonderHit may have turned the think ahead into an
            // ordinary one, or Stop may have made it idle; in both cases no move is kept waiting.
            if (ahead && state != EngineIdle && state != EngineThinkRequested && state != EngineThinkSearching)
                EngineState = result == ChubanMove ? EngineResultWaiting : EngineIdle;
            else
                EngineState = EngineIdle;
        }
        const std::string line = UsiBestmoveLine(result, request_, fallback);
        if (result == ChubanMove) {
            last_senkei_ = request_.senkei;
            last_ply_ = ply;
            // "bestmove " is 9 characters long. In "bestmove 7g7f ponder 3c3d" the next space is
            // at 13, so 4 characters are taken; with no further space the count is huge and substr
            // runs to the end.
            last_move_ = line.substr(9, line.find(' ', 9) - 9);
        }
        if (calls_.think_ends) calls_.think_ends(line.substr(9, line.find(' ', 9) - 9));
        Finish(line);
    });
}

bool UsiThinker::StartMate(const UsiGame& game, int limit_cs, int memory_mb) {
    if (Busy()) return false;
    Join();
    {
        std::lock_guard<std::mutex> lock(mu_);
        finished_ = answered_ = hold_ = false;
        is_mate_ = true;
    }
    request_ = EngineRequest{};
    SetEngineRequestPosition(&request_, game.now);
    request_.start_time = static_cast<int>(platform::TickCount());
    // With -2 the call solves and returns the length of the mate. The same request is then called
    // with 0, 1, 2 and so on to read one move each, and once with -1 after the last.
    request_.tsume_index = -2;
    request_.senkei = 0;  // the long-mate solver
    // For a mate solve the clock field carries the time limit, and tesuu the memory setting in
    // place of a move count.
    request_.mochi = limit_cs;
    request_.tesuu = memory_mb;
    const Kyokumen root = game.now;
    return Launch([this, root] {
        const int result = calls_.tsume(&request_);
        std::string line;
        if (result > 0) {
            line = "checkmate";
            for (int n = 0; n < result; ++n) {
                request_.tsume_index = n;
                // The sides alternate from the root: with root.teban 1, move 0 is for side 1 and
                // move 1 for side 0.
                request_.teban = (root.teban + n) & 1;
                if (calls_.tsume(&request_) != 0) break;
                line += " " + UsiFromReply(request_.reply);
            }
            request_.tsume_index = -1;
            calls_.tsume(&request_);
        } else if (result == 0 || result == -2) {
            line = "checkmate nomate";  // no mate, or the side to move could take the king
        } else {
            line = "checkmate timeout";  // the time ran out, the solver gave up, or it stopped
        }
        Finish(line);
    });
}

void UsiThinker::Stop() {
    bool mate, running;
    {
        std::lock_guard<std::mutex> lock(mu_);
        mate = is_mate_;
        // A finished but held answer counts as not running, so the solver is left alone and
        // Release below just writes the line.
        running = running_ && !finished_;
    }
    if (running && mate) {
        calls_.stop_tsume();
    } else if (running && Kind() == EngineKindPonder) {
        // The think ahead stops (and the computer is idle again).
        std::lock_guard<platform::CriticalSection> lock(EngineStateLock());
        // Checked again under the lock, because the think may have ended or changed kind since the
        // first test.
        if (Kind() == EngineKindPonder) {
            calls_.stop_thinking();
            EngineState = EngineIdle;
        }
    } else if (running) {
        // As the interface stops a think: wait while it is requested; in its
        // preparing phase stop it once before the main search sets its limit
        // and once after.
        while (Phase() == EnginePhaseRequested && Kind() == EngineKindThink) WaitAPhaseStep();
        if (Phase() == EnginePhasePreparing && Kind() == EngineKindThink) {
            calls_.stop_thinking();
            while (Phase() == EnginePhasePreparing && Kind() == EngineKindThink) WaitAPhaseStep();
        }
        std::lock_guard<platform::CriticalSection> lock(EngineStateLock());
        // The kind is checked under the lock the thread takes to end its request, so a think that
        // has already gone idle gets no stop call.
        if (Kind() == EngineKindThink) calls_.stop_thinking();
    } else if (EngineState.load() == EngineResultWaiting) {
        EngineState = EngineIdle;  // the think ahead's move is not wanted
    }
    // If the thread is still working, this just clears hold_, and Finish writes the line when the
    // engine returns.
    Release();
}

void UsiThinker::PonderHit(const UsiClock& clock, int tesuu) {
    for (;;) {
        const int state = EngineState.load();
        // The think ahead already has its move, so making the engine idle and releasing the answer
        // is enough.
        if (state == EngineResultWaiting) {
            EngineState = EngineIdle;
            break;
        }
        if (state == EnginePonderSearching) {
            std::lock_guard<platform::CriticalSection> lock(EngineStateLock());
            if (EngineState.load() == EnginePonderSearching) {
                // The running search goes on with the real clock. The new state, set under the
                // same lock, makes the thread end it as an ordinary think.
                calls_.continue_pondering(&request_, clock.mochi, clock.byou, clock.periods, tesuu);
                EngineState = EngineThinkSearching;
                break;
            }
            if (EngineState.load() == EngineResultWaiting) {
                EngineState = EngineIdle;
                break;
            }
            // The state changed between the two reads, so it is looked at afresh.
            continue;
        }
        if ((state & EngineKindMask) != EngineKindPonder) break;  // finished without a move waiting
        WaitAPhaseStep();                                         // requested or preparing
    }
    Release();
}
