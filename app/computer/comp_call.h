// The computer player as the user interface sees it: CompCall runs on the
// user-interface thread and hands every engine request to the one computer
// thread (CompThread, comp_thread.cpp), which lives as long as the CompCall.
//
// Short commands (game start and end, stop, exit) wait for the thread's reply
// status; thinking requests return at once and are answered by a message
// posted to the window that asked:
//   WM_COMPUTER_MOVE   move or hint ready (GetSashite reads the move)
//   WM_COMPUTER_TSUME  mate result, wParam = the solver's result
//   WM_COMPUTER_SPEED  speed measured, wParam = the measured value (ms)
// A window that has closed meanwhile gets nothing.
//
// Commands go through a queue: each one carries its own copy of what it
// needs (the position and the record's moves are copied here, on the
// interface thread, before the thread is woken), so no command is lost or
// overwritten by the next one.  Messages the user must see (a book too large
// for memory, missing engine data, a reply that could not be posted) are
// posted to the CompCall's own notice window and shown on the interface
// thread.
#pragma once

#include <atomic>
#include <cstdint>
#include <deque>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "app/computer/engine_entries.h"
#include "engine/search/engine_state.h"
#include "platform/sync.h"
#include "platform/thread.h"
#include "platform/window.h"
#include "records/banmen.h"
#include "records/kifu_list.h"

inline constexpr uint32_t WM_COMPUTER_MOVE = platform::WM_USER + 0x85;
inline constexpr uint32_t WM_COMPUTER_TSUME = platform::WM_USER + 0x86;
inline constexpr uint32_t WM_COMPUTER_SPEED = platform::WM_USER + 0x8A;
// The speed answer when the engine could not measure (it failed or threw):
// a measured value is above 0.
inline constexpr int SpeedNotMeasured = -1;

enum CompCommand : int {
    CompExit = 10,
    CompGameInit = 11,
    CompGameExit = 12,
    CompKTsumeAnswer = 13,
    CompStop = 14,
    CompChuban = 15,
    CompSakiyomi = 16,
    CompTaisen = 17,
    CompKTsume = 18,
    CompMeasureSpeed = 19,
};

// Reply statuses the thread writes into the command word.
enum CompReply : int {
    CompReplyStarted = 0,
    CompReplyExited = 1,
    CompReplyGameInit = 2,
    CompReplyGameExit = 3,
    CompReplyTsumeAnswer = 4,
    CompReplyStopped = 5,
};

// A think lasts at least this long from its start (a think ahead has no minimum).
inline constexpr uint32_t MinimumThinkMs = 950;
// The computer thread's stack.
inline constexpr size_t CompThreadStackBytes = 0x800000;

// The history record of a record node: the move's first seven bytes, a hand
// column (from-file above 9) as 0, valid 1 only for a move node.
GuiMove KifuNodeToGuiMove(const KifuNode& node);
GuiMove KifuMoveToGuiMove(const KifuMove& move);

// Posts with up to 20 tries 50 ms apart; 1 when posted, 0 when not.  A window
// that has closed is given up at once: it never comes back.
int PostMessage_Repeat(platform::WindowHandle window, uint32_t message, uintptr_t wparam, intptr_t lparam);

// What the user must be told, posted from the thread to the notice window.
enum CompNotice : int {
    NoticeBookMemory = 1,  // "メモリ不足で定跡ファイルが読み込めません"
    NoticeEngineData = 2,  // the engine's data files are missing
    NoticePostFailed = 3,  // an answer could not be posted
};
const char* CompNoticeText(int notice);

class CompCall {
public:
    explicit CompCall(const EngineEntries& engine = RealEngineEntries());
    ~CompCall();
    CompCall(const CompCall&) = delete;
    CompCall& operator=(const CompCall&) = delete;

    // A new engine game.  level is the computer's level 0..6 (the engine's
    // draw value depends on it).  Always 1.
    int GameInit(const std::string& install_folder, const std::string& book_name, int handicap, int strategy,
                 int tsume_hash, int level);
    int GameExit();
    // 1 when a think (or think ahead) was stopped, else 0.
    int Stop();
    int StopSakiyomi();
    int StopTsume();
    // The computer's move; times in 1/100 s.  Reuses a think ahead on the
    // same board.  Answered by WM_COMPUTER_MOVE.
    int Chuban(platform::WindowHandle window, const Banmen& position, const KifuList& record, int mochi, int byou,
               int periods, int tesuu, int level);
    int Hint(platform::WindowHandle window, const Banmen& position, const KifuList& record, int byou, int tesuu);
    // Thinks ahead on the predicted reply of the record's last node; 1 when
    // started, 0 when the computer is busy, the record is empty, there is no
    // predicted reply or it cannot be played.
    int Sakiyomi(platform::WindowHandle window, const Banmen& position, const KifuList& record);
    // Stops whatever runs, then measures; answered by WM_COMPUTER_SPEED.
    int MeasureSpeed(platform::WindowHandle window, const std::string& install_folder);
    // The reply move of the last answer (piece and captured piece 0: the
    // caller completes them); the caller deletes it.
    KifuMove* GetSashite() const;
    // The strategy and the predicted reply (yosoku encoding, 0 none) the
    // engine reported with the last answer: the record keeps them with the move.
    int GetSenkei() const;
    int GetYosoku() const;

    // Requests no command of the program issues (mate problems and battles).
    // The defender's reply to a mate-problem move, answered by WM_COMPUTER_MOVE.
    int Taisen(platform::WindowHandle window, const Banmen& position, int tesuu);
    // Solves the position; answered by WM_COMPUTER_TSUME.  short_solver
    // chooses the short-mate solver (99 plies), else the long one with
    // memory_mb of table.
    int KTsume(platform::WindowHandle window, const Banmen& position, int short_solver, int memory_mb);
    // Appends the last solution's moves to record, played from problem.
    int KTsumeAnswer(const Banmen& problem, KifuList* record);

    // False when the computer thread could not be started (then no request
    // is answered and none waits).
    bool Running() const { return thread_.Started(); }
    // The last reply status (or command code) in the command word.
    int CommandWord() const { return command_word_.load(); }
    // The notice window's handle (its messages are shown as message boxes).
    platform::WindowHandle NoticeWindow() const;
    const Banmen& PrivatePosition() const { return private_position_; }

    // What one think or think ahead needs, taken on the interface thread.
    struct ThinkRequest {
        std::uint8_t ban[GuiBanSize] = {};
        int teban = 0;
        int mochi = 0, byou = 0, periods = 0, tesuu = 0, level = 0;
        int senkei = 0;
        int yosoku = 0;             // think-ahead flag
        std::vector<GuiMove> kifu;  // newest first, ended by valid 0
    };
    struct Command {
        int code = 0;
        platform::WindowHandle window = platform::NoWindow;
        ThinkRequest think;
        EngineGameInitParams game;   // GameInit
        int tsume_short = 0;         // KTsume
        int memory_mb = 0;           // KTsume
        Banmen problem;              // KTsumeAnswer
        KifuList* answer = nullptr;  // KTsumeAnswer
    };

private:
    friend class CompThread;
    class Notices;

    void StartThread();
    // Stops a running request of the kind (under the lock) and waits for
    // the thread; 0 when none of that kind runs.
    int StopKind(int kind);
    // Queues a command and wakes the thread.
    void Issue(Command command);
    // Queues a command and waits for its reply status.
    int IssueAndWait(Command command);
    ThinkRequest TakeThinkRequest(const Banmen& position, const KifuList& record, int mochi, int byou, int periods,
                                  int tesuu, int level) const;
    void PostMove(platform::WindowHandle window);

    const EngineEntries& engine_;
    platform::WorkerThread thread_;
    platform::ManualResetEvent command_event_;
    platform::ManualResetEvent reply_event_;
    // Where a think ahead was played: the position after the predicted reply
    // (interface thread only).
    Banmen private_position_;
    std::atomic<int> command_word_{0};
    std::mutex queue_lock_;
    std::deque<Command> queue_;
    // The request block (computer thread; the interface hands it to
    // ContinuePondering while the search runs).
    EngineRequest request_ = {};
    // The reply move of the last answer: written by the thread before it
    // posts or sets a waiting result, read by the interface after.
    std::uint8_t reply_[8] = {};
    int reply_senkei_ = 0;
    int reply_yosoku_ = 0;
    // The window the running think answers; a think-ahead hit moves it to
    // the window that asked for the move (under the EngineState lock).
    std::atomic<platform::WindowHandle> requester_{platform::NoWindow};
    // The clocks of the last think or hint, for the next think ahead.
    int last_mochi_ = 0, last_byou_ = 0, last_periods_ = 0, last_tesuu_ = 0, last_level_ = 0;
    std::unique_ptr<Notices> notices_;
};
