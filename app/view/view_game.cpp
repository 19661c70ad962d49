// The game road of the board view: modes, the message table, ApplyMove, the
// turn change and the computer's answers.  The commands are in
// view_game_commands.cpp.
#include <QDialog>
#include <memory>

#include "app/computer/comp_call.h"
#include "app/main_frame.h"
#include "app/sound/voice_player.h"
#include "app/srs2_app.h"
#include "app/srs2_doc.h"
#include "app/view/read_out_waiter.h"
#include "app/view/srs2_view.h"
#include "app/view/think_times.h"
#include "app/view/view_commands.h"
#include "app/view/view_game_internal.h"
#include "platform/dialogs.h"
#include "platform/profile.h"

using namespace mode_flag;
using namespace view_game;

namespace {

// The pane 1 text of a mode word; null for a low value outside 0..3.
const char* ModeName(int mode) {
    switch (mode & 0xf) {
    case ModeViewing: return "棋譜閲覧";
    case ModeEdit: return "盤面編集";
    case ModeGame:
        if (mode & MateBattle) return "対戦詰";
        if (mode & StrengthTest) return "棋力認定";
        return "対局";
    case ModeTsume: return "詰将棋";
    default: return nullptr;
    }
}

}  // namespace

intptr_t CSRS2View::OnMessage(uint32_t message, uintptr_t wparam, intptr_t) {
    switch (message) {
    case WM_MAXIMIZE_FRAME: OnMaximizeFrame(); return 0;
    case WM_SHOW_START_MENU: OnShowStartMenu(); return 0;
    case WM_START_MENU_CHOICE: OnStartMenuChoice(static_cast<int>(wparam)); return 0;
    case WM_TURN_CHANGED:
        if (wparam == TurnAfterReadOut) {
            // A wait that a game end overtook announces nothing.
            if ((Game().mode & WaitingReadOut) == 0) return 0;
            Game().mode &= ~WaitingReadOut;
        }
        OnTurnChanged();
        return 0;
    case WM_COMPUTER_MOVE: return OnComputerMove();
    case WM_TSUME_RESULT: OnTsumeResult(static_cast<int>(wparam)); return 0;
    case WM_QUERY_ALIVE: return 1;
    default: return 0;
    }
}

bool CSRS2View::TrySetBusy() {
    if (m_bBusy) return false;
    std::lock_guard lock(m_csBusy);
    if (m_bBusy) return false;
    m_bBusy = 1;
    return true;
}

void CSRS2View::ClearBusy() {
    std::lock_guard lock(m_csBusy);
    m_bBusy = 0;
}

int CSRS2View::SetMode(int mode) {
    Game().mode = mode;
    if (const char* name = ModeName(mode)) SetPaneText(CMainFrame::ModePane, name);
    return (mode & 0xf) <= 3 ? 1 : 0;
}

int CSRS2View::GameTimer(int command) {
    if (m_timerListener) m_timerListener(command);
    return ControlTimer(command);
}

bool CSRS2View::HumanToMove() {
    GameData& game = Game();
    return game.player[game.position().side() & 1] == 0;
}

void CSRS2View::Message(const std::string& text) {
    platform::Dialogs().MessageBox(this, text, platform::AppTitle, platform::MB_OK | platform::MB_ICONEXCLAMATION);
}

void CSRS2View::EndThinking() {
    Game().mode &= ~(Thinking | HintPending);
    SetPaneText(CMainFrame::ThinkingPane, "");
}

int CSRS2View::FinishGame(int type) {
    // The game's end ends any think of it.
    EndThinking();
    return EndGame(type);
}

int CSRS2View::EndWithResult(int type, int side, int seconds) {
    KifuMove result;
    result.Set(0, 0, 0, 0, side < 0 ? 0 : side * 16 + Ou, 0, 0, type);
    doc_.AddMove(result, seconds, 0, 0);
    return FinishGame(type);
}

int CSRS2View::ApplyMove(const KifuMove& move, int strategy, int predicted) {
    GameData& game = Game();
    if (move.type == NodeMove && !game.position().IsLegalMove(move, 1)) return 0;
    GameTimer(TimerStopClock);
    const int mover = game.position().side() & 1;
    const int seconds = game.clocks[mover].used;
    switch (move.type) {
    case NodeMove: break;
    case NodeMatta: Message("待ったには未対応です"); return 0;
    case NodeChudan: Message("中断には未対応です"); return 0;
    case NodeToryo:
    case NodeTimeUp:
    case NodeFoulLose:
    case NodeFoulWin:
    case NodeWin: doc_.AddMove(move, seconds, 0, 0); return FinishGame(move.type);
    default: Message("未対応の動作をしました。"); return 0;
    }

    CVoicePlayer* voices = app_.VoicePlayer();
    const bool voices_on = voices && game.sound[SoundVoices];
    if (voices_on && game.sound[SoundPieces]) voices->PlayPieceSound(0);
    doc_.AddMove(move, seconds, strategy, predicted);
    DrawSquare(move.to_file, move.to_rank, false, true);
    FlushBackBuffer();
    bool wait_for_read_out = false;
    if (voices_on && game.sound[SoundReadMoves]) {
        voices->SayMove(game.record().tail()->text, game.position().code());
        wait_for_read_out = game.sound[SoundWaitReadOut] != 0;
    }

    // The end of the game: the king taken, a repetition, a check that mates.
    const Banmen& position = game.position();
    const int next = position.side() & 1;
    if ((move.captured & 0xf) == Ou) return EndWithResult(NodeLose, next, seconds);
    if (const int repetition = game.record().CheckSennichite(position)) return EndWithResult(repetition, -1, seconds);
    if (position.IsInCheck(next)) {
        if (position.IsUchifuzume(move)) return EndWithResult(NodeFoulWin, next, seconds);
        // A computer in check answers for itself.
        if (game.player[next] == 0) {
            if (!position.HasLegalMove()) return EndWithResult(NodeTsumi, next, seconds);
            if (game.announce_check)
                platform::Dialogs().MessageBox(this, "王手です", platform::AppTitle,
                                               platform::MB_OK | platform::MB_ICONINFORMATION);
        }
    } else if ((game.mode & MateBattle) != 0 && next == 1) {
        ShowNoticeCentred("対戦詰将棋", "王手をしてください", "ＯＫ");
        doc_.TakeBack();
        GameTimer(TimerResumeClock);
        return 0;
    }

    if (wait_for_read_out) {
        game.mode |= WaitingReadOut;
        if (!m_pReadOutWaiter) m_pReadOutWaiter = std::make_shared<ReadOutWaiter>();
        const platform::WindowHandle view = Handle();
        if (m_pReadOutWaiter->Start([voices] { return voices->Busy(); },
                                    [view] { platform::PostMessage(view, WM_TURN_CHANGED, TurnAfterReadOut); }))
            return 1;
        game.mode &= ~WaitingReadOut;
    }
    OnTurnChanged();
    return 1;
}

void CSRS2View::OnTurnChanged() {
    GameData& game = Game();
    const int side = game.position().side() & 1;
    ClockState& clock = game.clocks[side];
    clock.used = 0;
    if (clock.mode == 4) clock.mode = 3;
    if (clock.mode == 3) clock.counter = 0;

    CompCall* computer = app_.Computer();
    switch (game.player[side]) {
    case 1: {
        game.mode |= Thinking;
        SetPaneText(CMainFrame::ThinkingPane, ThinkingText);
        const ThinkTimes t = ThinkRequestTimes(clock, game.level[side]);
        if (computer)
            computer->Chuban(Handle(), game.position(), game.record(), t.main_time, t.byoyomi, t.periods,
                             game.record().count(), game.level[side]);
        break;
    }
    case 0:
        game.mode &= ~Thinking;
        if (computer && game.player[1 - side] == 1 && (game.mode & MateBattle) == 0 &&
            (game.think_ahead || (game.mode & (DojoGame | StrengthTest)) != 0))
            computer->Sakiyomi(Handle(), game.position(), game.record());
        break;
    default: return;
    }
    DrawClocks(side);
    GameTimer(TimerStartClock);
}

int CSRS2View::OnComputerMove() {
    GameData& game = Game();
    CompCall* computer = app_.Computer();
    // An answer nobody waits for (the think ended with the game) is dropped.
    if (!computer || (game.mode & Thinking) == 0) return -1;
    std::unique_ptr<KifuMove> move(computer->GetSashite());
    const int strategy = computer->GetSenkei();
    const int predicted = computer->GetYosoku();
    if (move->type != NodeMove) {
        move->piece = static_cast<std::uint8_t>((game.position().side() & 1) * 16 + Ou);
    } else {
        game.position().CompleteMove(*move);
    }
    if (game.mode & HintPending) {
        EndThinking();
        ShowHint(*move);
        return 0;
    }
    GameTimer(TimerStopClock);
    if (!TrySetBusy()) return -1;  // a time-up is being applied
    EndThinking();
    ApplyMove(*move, strategy, predicted);
    ClearBusy();
    return 0;
}

void CSRS2View::OnTimeUp() {
    GameData& game = Game();
    GameTimer(TimerStopClock);
    const int side = game.position().side() & 1;
    if (TrySetBusy()) {
        // A piece the user holds goes back before the game ends.
        if (CursorShown()) DrawKeyboardCursor(false);
        if (DragState() != 0) CancelDrag(true);
        CloseNoticeNow();
        KifuMove time_up;
        time_up.Set(0, 0, 0, 0, side * 16 + Ou, 0, 0, NodeTimeUp);
        ApplyMove(time_up, 0, 0);
        ClearBusy();
        return;
    }
    // Busy: the next tick runs out again.
    ClockState& clock = game.clocks[side];
    switch (clock.mode) {
    case 2: clock.counter = 1; break;
    case 3: clock.counter = clock.byoyomi - 1; break;
    case 4: clock.counter = 59; break;
    default: break;
    }
}

void CSRS2View::OnTsumeResult(int) {
    Game().mode = ModeTsume;
    SetPaneText(CMainFrame::ThinkingPane, "");
}
