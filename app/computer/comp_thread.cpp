#include "app/computer/comp_thread.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "platform/clock.h"

EngineGameInitParams CompThread::GameInitParams(const std::string& install_folder, const std::string& book_name,
                                                int handicap, int strategy, int tsume_hash, int level) {
    const int book_kind = handicap == Hirate ? 0 : handicap == TsumeShogi ? 0x400 : 1;
    char suffix[8];
    std::snprintf(suffix, sizeof suffix, "%03x", book_kind);
    EngineGameInitParams p;
    p.sdb_path = install_folder + "data/r7_0.sdb";
    p.book_path = install_folder + "data/" + book_name + suffix + ".jdb";
    p.level = std::clamp(level, 0, 6);
    p.rough_senkei = strategy;
    p.tsume_hash = tsume_hash ? 1 : 0;
    return p;
}

void CompThread::Reply(CompCall& call, int status) {
    call.command_word_.store(status);
    call.reply_event_.Set();
}

void CompThread::ThreadProc(CompCall& call) {
    const EngineEntries& engine = call.engine_;
    engine.EngineInit(EngineInitParams{});
    Reply(call, CompReplyStarted);
    bool game_started = false;
    for (;;) {
        call.command_event_.Wait();
        CompCall::Command c;
        {
            std::lock_guard<std::mutex> hold(call.queue_lock_);
            if (call.queue_.empty()) {
                call.command_event_.Reset();
                continue;
            }
            c = std::move(call.queue_.front());
            call.queue_.pop_front();
            if (call.queue_.empty()) call.command_event_.Reset();
        }
        switch (c.code) {
        case CompExit:
            if (game_started) engine.EngineGameExit();
            engine.EngineExit();
            Reply(call, CompReplyExited);
            return;
        case CompGameInit:
            if (engine.EngineGameInit(c.game) & 1) Notify(call, NoticeBookMemory);
            game_started = true;
            Reply(call, CompReplyGameInit);
            break;
        case CompGameExit:
            engine.EngineGameExit();
            game_started = false;
            Reply(call, CompReplyGameExit);
            break;
        case CompKTsumeAnswer:
            TsumeAnswer(call, c);
            Reply(call, CompReplyTsumeAnswer);
            break;
        case CompStop: Reply(call, CompReplyStopped); break;
        case CompChuban: Think(call, c); break;
        case CompSakiyomi: ThinkAhead(call, c); break;
        case CompTaisen: {
            FillRequest(call, c.think);
            const uint32_t start = static_cast<uint32_t>(call.request_.start_time);
            const int result = engine.Taisen(&call.request_);
            const uint32_t spent = platform::TickCount() - start;
            if (spent < MinimumThinkMs) platform::SleepMs(MinimumThinkMs - spent);
            {
                std::lock_guard<platform::CriticalSection> hold(EngineStateLock());
                TakeReply(call, result);
            }
            PostAnswer(call, c.window, WM_COMPUTER_MOVE, 0);
            break;
        }
        case CompKTsume: {
            FillRequest(call, c.think);
            call.request_.tsume_index = -2;
            call.request_.senkei = c.tsume_short;
            call.request_.tesuu = c.tsume_short ? 99 : c.memory_mb;
            call.request_.mochi = 864000000;
            const int result = engine.TsumeEngine(&call.request_);
            PostAnswer(call, c.window, WM_COMPUTER_TSUME, static_cast<uintptr_t>(static_cast<intptr_t>(result)));
            break;
        }
        case CompMeasureSpeed: {
            const int value = MeasureSpeed(engine);
            PostAnswer(call, c.window, WM_COMPUTER_SPEED, static_cast<uintptr_t>(static_cast<intptr_t>(value)));
            break;
        }
        default: break;
        }
    }
}

// The window that asked waits for the answer whatever happens, so a
// measurement that fails or throws is answered as not measured.
int CompThread::MeasureSpeed(const EngineEntries& engine) {
    try {
        const int value = engine.MeasureMachineSpeed();
        return value > 0 ? value : SpeedNotMeasured;
    } catch (...) {
        return SpeedNotMeasured;
    }
}

void CompThread::FillRequest(CompCall& call, const CompCall::ThinkRequest& t) {
    EngineRequest& r = call.request_;
    r.start_time = static_cast<int>(platform::TickCount());
    r.mochi = t.mochi;
    r.byou = t.byou;
    r.periods = t.periods;
    r.tesuu = t.tesuu;
    r.teban = t.teban;
    r.level = t.level;
    r.tsume_index = 0;
    r.senkei = t.senkei;
    r.yosoku = t.yosoku;
    r.kifu_count = static_cast<int>(t.kifu.size()) - 1;
    r.kifu = const_cast<GuiMove*>(t.kifu.data());
    std::memcpy(r.ban, t.ban, GuiBanSize);
    std::memset(r.reply, 0, sizeof r.reply);
}

void CompThread::TakeReply(CompCall& call, int result) {
    std::uint8_t* reply = call.request_.reply;
    if (result != ChubanMove) {
        reply[0] = reply[1] = reply[2] = reply[3] = 0;
        reply[6] = 0;
        reply[7] = result == ChubanWin ? NodeWin : NodeToryo;
    } else {
        reply[7] = NodeMove;
    }
    std::memcpy(call.reply_, reply, sizeof call.reply_);
    call.reply_senkei_ = result == ChubanMove ? call.request_.senkei : 0;
    call.reply_yosoku_ = result == ChubanMove ? call.request_.yosoku : 0;
}

void CompThread::PostAnswer(CompCall& call, platform::WindowHandle window, uint32_t message, uintptr_t wparam) {
    if (!PostMessage_Repeat(window, message, wparam, 0) && platform::IsWindow(window)) Notify(call, NoticePostFailed);
}

void CompThread::Think(CompCall& call, const CompCall::Command& c) {
    call.requester_.store(c.window);
    FillRequest(call, c.think);
    const uint32_t start = static_cast<uint32_t>(call.request_.start_time);
    const int result = call.engine_.computer_chuban(&call.request_);
    call.request_.kifu = nullptr;
    const uint32_t spent = platform::TickCount() - start;
    if (spent < MinimumThinkMs) platform::SleepMs(MinimumThinkMs - spent);
    if (result == ChubanInterrupted) return;
    if (result == ChubanNoData) Notify(call, NoticeEngineData);
    bool failed = false;
    {
        std::lock_guard<platform::CriticalSection> hold(EngineStateLock());
        const int s = EngineState.load();
        if (s == EngineThinkSearching || s == EngineThinkRequested) {
            TakeReply(call, result);
            const platform::WindowHandle w = call.requester_.load();
            failed = !PostMessage_Repeat(w, WM_COMPUTER_MOVE, 0, 0) && platform::IsWindow(w);
            EngineState.store(EngineIdle);
        }
    }
    if (failed) Notify(call, NoticePostFailed);
}

void CompThread::ThinkAhead(CompCall& call, const CompCall::Command& c) {
    call.requester_.store(c.window);
    FillRequest(call, c.think);
    const int result = call.engine_.computer_chuban(&call.request_);
    call.request_.kifu = nullptr;
    if (result == ChubanInterrupted) return;
    if (result == ChubanNoData) Notify(call, NoticeEngineData);
    bool failed = false;
    {
        std::lock_guard<platform::CriticalSection> hold(EngineStateLock());
        const int s = EngineState.load();
        if (s == EngineIdle) return;  // stopped
        TakeReply(call, result);
        if (s == EngineThinkSearching || s == EngineThinkRequested) {
            const platform::WindowHandle w = call.requester_.load();
            failed = !PostMessage_Repeat(w, WM_COMPUTER_MOVE, 0, 0) && platform::IsWindow(w);
            EngineState.store(EngineIdle);
        } else {
            EngineState.store(call.reply_[7] == NodeMove ? EngineResultWaiting : EngineIdle);
        }
    }
    if (failed) Notify(call, NoticePostFailed);
}

void CompThread::TsumeAnswer(CompCall& call, const CompCall::Command& c) {
    Banmen position = c.problem;
    EngineRequest& r = call.request_;
    for (int n = 0;; ++n) {
        r.tsume_index = n;
        r.teban = position.side();
        if (call.engine_.TsumeEngine(&r) != 0) break;
        KifuMove m;
        m.Set(r.reply[0], r.reply[1], r.reply[2], r.reply[3], 0, 0, r.reply[6], NodeMove);
        if (!position.CompleteMove(m) || !c.answer) break;
        c.answer->Append(m, position, 0);
        if (!position.DoMove(m, 1)) break;
    }
    r.tsume_index = -1;
    call.engine_.TsumeEngine(&r);
}
