#include "app/computer/comp_call.h"

#include <cstring>

#include "app/computer/comp_thread.h"
#include "platform/dialogs.h"
#include "platform/profile.h"

namespace {

constexpr uint32_t WaitStepMs = 20;
constexpr uint32_t WM_COMPUTER_NOTICE = platform::WM_USER + 0x8C;
// The level of a hint.
constexpr int HintLevel = 5;

int Phase() { return EngineState.load() & EnginePhaseMask; }
int Kind() { return EngineState.load() & EngineKindMask; }

void WaitWhilePhase(int phase) {
    while (Phase() == phase) platform::SleepMs(WaitStepMs);
}

}  // namespace

GuiMove KifuMoveToGuiMove(const KifuMove& m) {
    GuiMove g;
    g.from_x = m.from_file > 9 ? 0 : m.from_file;
    g.from_y = m.from_rank;
    g.to_x = m.to_file;
    g.to_y = m.to_rank;
    g.koma = m.piece;
    g.captured = m.captured;
    g.promote = m.promote;
    g.valid = m.type == NodeMove ? 1 : 0;
    return g;
}

GuiMove KifuNodeToGuiMove(const KifuNode& node) { return KifuMoveToGuiMove(node.move); }

int PostMessage_Repeat(platform::WindowHandle window, uint32_t message, uintptr_t wparam, intptr_t lparam) {
    constexpr int Tries = 20;
    constexpr uint32_t RetryMs = 50;
    for (int i = 0; i < Tries; ++i) {
        if (platform::PostMessage(window, message, wparam, lparam)) return 1;
        if (!platform::IsWindow(window)) return 0;
        platform::SleepMs(RetryMs);
    }
    return 0;
}

const char* CompNoticeText(int notice) {
    switch (notice) {
    case NoticeBookMemory: return "メモリ不足で定跡ファイルが読み込めません";
    case NoticeEngineData:
        return "コンピュータ思考に必要なファイルが見つかりません。\ndata "
               "フォルダ以下が壊れていると考えられます。\n直ちにゲームを終了してください。";
    case NoticePostFailed: return "ウィンドウメッセージを送信できません。\nシステムが不安定です。";
    default: return "";
    }
}

// The window the thread's notices are posted to; shows each one as a message
// box on the interface thread, where no lock of the computer is held.
class CompCall::Notices : public platform::Window {
protected:
    intptr_t OnMessage(uint32_t message, uintptr_t wparam, intptr_t) override {
        if (message != WM_COMPUTER_NOTICE) return 0;
        platform::Dialogs().MessageBox(nullptr, CompNoticeText(static_cast<int>(wparam)), platform::AppTitle,
                                       platform::MB_OK | platform::MB_ICONEXCLAMATION);
        return 1;
    }
};

void CompThread::Notify(CompCall& call, int notice) {
    platform::PostMessage(call.notices_->Handle(), WM_COMPUTER_NOTICE, static_cast<uintptr_t>(notice));
}

CompCall::CompCall(const EngineEntries& engine) : engine_(engine), notices_(std::make_unique<Notices>()) {
    private_position_.Init(Hirate);
    EngineState.store(EngineIdle);
    StartThread();
}

void CompCall::StartThread() {
    if (!thread_.Start([this] { CompThread::ThreadProc(*this); }, CompThreadStackBytes)) return;
    reply_event_.Wait();
    reply_event_.Reset();
}

CompCall::~CompCall() {
    if (thread_.Started()) {
        // The mate solvers first: a think queued behind a solve would
        // otherwise wait for the solve to end on its own.
        StopTsume();
        Stop();
        Command c;
        c.code = CompExit;
        IssueAndWait(c);
        thread_.Join();
    }
}

platform::WindowHandle CompCall::NoticeWindow() const { return notices_->Handle(); }

void CompCall::Issue(Command command) {
    if (!thread_.Started()) return;
    std::lock_guard<std::mutex> hold(queue_lock_);
    command_word_.store(command.code);
    queue_.push_back(std::move(command));
    command_event_.Set();
}

int CompCall::IssueAndWait(Command command) {
    if (!thread_.Started()) return command_word_.load();
    Issue(std::move(command));
    reply_event_.Wait();
    reply_event_.Reset();
    return command_word_.load();
}

int CompCall::GameInit(const std::string& install_folder, const std::string& book_name, int handicap, int strategy,
                       int tsume_hash, int level) {
    Command c;
    c.code = CompGameInit;
    c.game = CompThread::GameInitParams(install_folder, book_name, handicap, strategy, tsume_hash, level);
    IssueAndWait(std::move(c));
    EngineState.store(EngineIdle);
    return 1;
}

int CompCall::GameExit() {
    Stop();
    Command c;
    c.code = CompGameExit;
    IssueAndWait(std::move(c));
    if (EngineState.load() == EngineResultWaiting) EngineState.store(EngineIdle);
    return 1;
}

int CompCall::Stop() {
    if (Kind() == EngineKindPonder) return StopSakiyomi();
    WaitWhilePhase(EnginePhaseRequested);
    if (Phase() == EnginePhasePreparing) {
        engine_.StopThinking();
        WaitWhilePhase(EnginePhasePreparing);
    }
    return StopKind(EngineKindThink);
}

int CompCall::StopSakiyomi() {
    if (Kind() != EngineKindPonder) return 0;
    return StopKind(EngineKindPonder);
}

int CompCall::StopKind(int kind) {
    {
        std::lock_guard<platform::CriticalSection> hold(EngineStateLock());
        if (Kind() != kind) return 0;
        engine_.StopThinking();
        EngineState.store(EngineIdle);
    }
    // The thread answers once the stopped think has returned.
    Command c;
    c.code = CompStop;
    IssueAndWait(std::move(c));
    return 1;
}

int CompCall::StopTsume() {
    engine_.StopTsume();
    return 1;
}

CompCall::ThinkRequest CompCall::TakeThinkRequest(const Banmen& position, const KifuList& record, int mochi, int byou,
                                                  int periods, int tesuu, int level) const {
    ThinkRequest t;
    std::memcpy(t.ban, position.board(), GuiBanSize);
    t.teban = position.side();
    t.mochi = mochi;
    t.byou = byou;
    t.periods = periods;
    t.tesuu = tesuu;
    t.level = level;
    // Newest first: nodes c-1 .. 1, then the terminator.
    for (const KifuNode* n = record.tail(); n && n != record.head(); n = n->previous)
        t.kifu.push_back(KifuNodeToGuiMove(*n));
    t.kifu.push_back(GuiMove{});
    const KifuNode* last = record.tail();
    if (record.count() >= 3 && last->move.type == NodeMove && last->previous->move.type == NodeMove)
        t.senkei = last->previous->strategy;
    return t;
}

void CompCall::PostMove(platform::WindowHandle window) {
    if (!PostMessage_Repeat(window, WM_COMPUTER_MOVE, 0, 0) && platform::IsWindow(window))
        CompThread::Notify(*this, NoticePostFailed);
}

int CompCall::Chuban(platform::WindowHandle window, const Banmen& position, const KifuList& record, int mochi, int byou,
                     int periods, int tesuu, int level) {
    if (EngineState.load() != EngineIdle) {
        if (std::memcmp(position.board(), private_position_.board(), GuiBanSize) != 0) {
            StopSakiyomi();
        } else {
            for (;;) {
                const int s = EngineState.load();
                if (s == EngineResultWaiting) {
                    EngineState.store(EngineIdle);
                    PostMove(window);
                    return 1;
                }
                if (s == EnginePonderSearching) {
                    std::lock_guard<platform::CriticalSection> hold(EngineStateLock());
                    const int now = EngineState.load();
                    if (now == EnginePonderSearching) {
                        engine_.ContinuePondering(&request_, mochi, byou, periods, tesuu);
                        requester_.store(window);
                        EngineState.store(EngineThinkSearching);
                        return 1;
                    }
                    if (now == EngineResultWaiting) {
                        EngineState.store(EngineIdle);
                        PostMove(window);
                        return 1;
                    }
                } else if ((s & EngineKindPonder) && s != EngineIdle) {
                    WaitWhilePhase(EnginePhaseRequested);
                    WaitWhilePhase(EnginePhasePreparing);
                    continue;
                } else {
                    break;
                }
                StopSakiyomi();
                break;
            }
        }
    }
    last_mochi_ = mochi;
    last_byou_ = byou;
    last_periods_ = periods;
    last_tesuu_ = tesuu;
    last_level_ = level;
    Command c;
    c.code = CompChuban;
    c.window = window;
    c.think = TakeThinkRequest(position, record, mochi, byou, periods, tesuu, level);
    EngineState.store(EngineThinkRequested);
    Issue(std::move(c));
    return 1;
}

int CompCall::Hint(platform::WindowHandle window, const Banmen& position, const KifuList& record, int byou, int tesuu) {
    StopSakiyomi();
    last_mochi_ = 0;
    last_byou_ = byou;
    last_periods_ = 0;
    last_tesuu_ = tesuu;
    last_level_ = HintLevel;
    Command c;
    c.code = CompChuban;
    c.window = window;
    c.think = TakeThinkRequest(position, record, 0, byou, 0, tesuu, HintLevel);
    EngineState.store(EngineThinkRequested);
    Issue(std::move(c));
    return 1;
}

int CompCall::Sakiyomi(platform::WindowHandle window, const Banmen& position, const KifuList& record) {
    if (EngineState.load() != EngineIdle || record.count() < 2) return 0;
    const KifuNode* last = record.tail();
    if (last->predicted == 0) return 0;
    const uint32_t p = static_cast<uint32_t>(last->predicted);
    KifuMove reply;
    reply.Set(p & 0xf, (p >> 4) & 0xf, (p >> 8) & 0xf, (p >> 12) & 0xf, 0, 0, (p >> 16) & 1, NodeMove);
    Banmen after = position;
    if (!after.CompleteMove(reply) || !after.DoMove(reply, 1)) return 0;
    private_position_ = after;

    Command c;
    c.code = CompSakiyomi;
    c.window = window;
    ThinkRequest& t = c.think;
    t = TakeThinkRequest(private_position_, record, last_mochi_, last_byou_, last_periods_, last_tesuu_, last_level_);
    t.kifu.insert(t.kifu.begin(), KifuMoveToGuiMove(reply));
    t.senkei = last->move.type == NodeMove ? last->strategy : 0;
    t.yosoku = 1;
    EngineState.store(EnginePonderRequested);
    Issue(std::move(c));
    return 1;
}

int CompCall::MeasureSpeed(platform::WindowHandle window, const std::string& install_folder) {
    // A think, think ahead or mate solve must not run while the engine
    // starts afresh (nor keep the measurement waiting behind it), and a
    // waiting result is of the game the measurement ends.
    StopTsume();
    Stop();
    if (EngineState.load() == EngineResultWaiting) EngineState.store(EngineIdle);
    GameInit(install_folder, "dmy", Hirate, 0, 0, 0);
    Command c;
    c.code = CompMeasureSpeed;
    c.window = window;
    Issue(std::move(c));
    return 1;
}

// The reply is read under the lock it was written under: the post that
// announced it orders the two as well, but through Qt's queue, which the
// thread sanitizer cannot see.
KifuMove* CompCall::GetSashite() const {
    std::lock_guard<platform::CriticalSection> hold(EngineStateLock());
    auto* m = new KifuMove;
    m->Set(reply_[0], reply_[1], reply_[2], reply_[3], 0, 0, reply_[6], reply_[7]);
    return m;
}

int CompCall::GetSenkei() const {
    std::lock_guard<platform::CriticalSection> hold(EngineStateLock());
    return reply_senkei_;
}

int CompCall::GetYosoku() const {
    std::lock_guard<platform::CriticalSection> hold(EngineStateLock());
    return reply_yosoku_;
}

int CompCall::Taisen(platform::WindowHandle window, const Banmen& position, int tesuu) {
    Command c;
    c.code = CompTaisen;
    c.window = window;
    c.think = TakeThinkRequest(position, KifuList(), 0, 0, 0, tesuu, 0);
    Issue(std::move(c));
    return 1;
}

int CompCall::KTsume(platform::WindowHandle window, const Banmen& position, int short_solver, int memory_mb) {
    Command c;
    c.code = CompKTsume;
    c.window = window;
    c.think = TakeThinkRequest(position, KifuList(), 0, 0, 0, 0, 0);
    c.tsume_short = short_solver;
    c.memory_mb = memory_mb;
    Issue(std::move(c));
    return 1;
}

int CompCall::KTsumeAnswer(const Banmen& problem, KifuList* record) {
    Command c;
    c.code = CompKTsumeAnswer;
    c.problem = problem;
    c.answer = record;
    IssueAndWait(std::move(c));
    return 1;
}
