// srtool usi: the think on its own thread, so that the interface reads
// `stop` and `ponderhit` while the engine searches.
//
// The request kinds and phases are the computer's (engine_state.h): a think
// starts at 9 (requested), a think ahead at 10; the engine moves them on.
// A think answers when it ends; go infinite and go ponder hold their answer
// until stop (or ponderhit) has come.  On ponderhit a think ahead that is
// still searching becomes the real think with the new clocks, as the
// computer interface does when the user plays the predicted reply.
#pragma once

#include <condition_variable>
#include <functional>
#include <mutex>
#include <pthread.h>
#include <string>
#include <vector>

#include "engine/search/convert.h"
#include "tools/srtool/usi_game.h"

// The engine entries the thinker calls; tests hand in stand-ins.
struct UsiEngineCalls {
    int (*chuban)(EngineRequest* r);
    int (*tsume)(EngineRequest* r);
    int (*stop_thinking)();
    int (*stop_tsume)();
    int (*continue_pondering)(EngineRequest* r, int mochi, int byou, int periods, int tesuu);
    // Around each think, on its thread (may be null): the progress report
    // starts on the root position, and ends with the move answered (empty:
    // none), writing its summary when the search wrote no line.
    void (*think_begins)(const Kyokumen& root, const std::function<void(const std::string&)>& out);
    void (*think_ends)(const std::string& usi_move);
};

// Writes one line to the interface (thread-safe).
using UsiWriteLine = std::function<void(const std::string&)>;

// The answer line of a finished think: result is computer_chuban's.
// "bestmove <usi> [ponder <usi>]", "bestmove win", "bestmove resign";
// fallback stands in when a think ahead was stopped before it answered.
std::string UsiBestmoveLine(int result, const EngineRequest& r, const std::string& fallback);

class UsiThinker {
public:
    UsiThinker(const UsiEngineCalls& calls, UsiWriteLine out);
    ~UsiThinker();  // stops a think still running and waits for it
    UsiThinker(const UsiThinker&) = delete;
    UsiThinker& operator=(const UsiThinker&) = delete;

    enum Mode { Timed, Infinite, Ponder };
    // Starts a think on the game with the request (built by
    // BuildUsiThinkRequest; history is the request's history).  False when a
    // think or mate solve is still running.
    bool StartThink(const UsiGame& game, const EngineRequest& request, std::vector<GuiMove> history, Mode mode);
    // Starts the long-mate solver on the game's position.
    bool StartMate(const UsiGame& game, int limit_cs, int memory_mb);
    // stop: the running think ends at its next clock check and answers.
    void Stop();
    // ponderhit: the think ahead becomes the think, with the clocks given.
    void PonderHit(const UsiClock& clock, int tesuu);
    // Waits until the running think has answered (after Stop for go
    // infinite and go ponder) and its thread has ended.
    void Wait();
    bool Busy();
    // The strategy the engine reported with the last answered move, and the
    // game ply that move was played at (-1 none).
    int last_senkei() const { return last_senkei_; }
    int last_ply() const { return last_ply_; }
    const std::string& last_move() const { return last_move_; }

private:
    static void* ThreadMain(void* self);
    bool Launch(std::function<void()> body);
    void Finish(const std::string& answer);
    void Release();
    void Join();

    UsiEngineCalls calls_;
    UsiWriteLine out_;
    std::mutex mu_;
    std::condition_variable cv_;
    bool running_ = false;   // a thread was started and not joined
    bool finished_ = false;  // its answer is known
    bool answered_ = false;  // and written
    bool hold_ = false;      // go infinite / go ponder before stop or ponderhit
    bool is_mate_ = false;
    std::string answer_;
    pthread_t thread_{};
    std::function<void()> body_;
    EngineRequest request_{};
    std::vector<GuiMove> history_;
    UsiClock ponder_clock_;
    int last_senkei_ = 0;
    int last_ply_ = -1;
    std::string last_move_;
};
