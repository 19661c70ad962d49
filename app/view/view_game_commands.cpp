// The board view's commands: the table's rules asked for the menus and the
// toolbar, and the game's command handlers (hint, take-back, resignation,
// suspension, the start menu).
#include <QMetaObject>

#include "app/commands.h"
#include "app/computer/comp_call.h"
#include "app/main_frame.h"
#include "app/sound/voice_player.h"
#include "app/srs2_app.h"
#include "app/srs2_doc.h"
#include "app/view/clock_replay.h"
#include "app/view/srs2_view.h"
#include "app/view/think_times.h"
#include "app/view/view_commands.h"
#include "app/view/view_game_internal.h"
#include "platform/dialogs.h"
#include "platform/profile.h"

using namespace mode_flag;
using namespace view_game;

namespace {}  // namespace

bool CSRS2View::HandlesCommand(int id) const { return FindViewCommandRule(id) != nullptr; }

bool CSRS2View::IsCommandEnabled(int id) {
    const ViewCommandRule* rule = FindViewCommandRule(id);
    return rule &&
           rule->enabled(CommandStateOf(Game(), m_pKifuWindow != nullptr, KifuWindowVisible(), !NormalOrientation()));
}

bool CSRS2View::IsCommandChecked(int id) {
    const ViewCommandRule* rule = FindViewCommandRule(id);
    return rule && rule->checked &&
           rule->checked(CommandStateOf(Game(), m_pKifuWindow != nullptr, KifuWindowVisible(), !NormalOrientation()));
}

void CSRS2View::OnCommand(int id) {
    // A button's state may lag behind the game: the rule decides now.
    if (!IsCommandEnabled(id)) return;
    switch (id) {
    case command::GameNormal: OnGameNormal(); break;
    case command::GameDojo: OnGameDojo(); break;
    case command::GameSuspend: OnGameSuspend(); break;
    case command::GameResume: OnGameResume(); break;
    case command::GameMatta: OnGameMatta(); break;
    case command::GameResign: OnGameResign(); break;
    case command::GameHint: OnGameHint(); break;
    case command::KifuWindow: OnKifuWindow(); break;
    case command::ReverseBoard: OnReverseBoard(); break;
    case command::WindowArrange: OnWindowArrange(); break;
    case command::KifuFirst: OnKifuFirst(); break;
    case command::KifuRewind: OnKifuRewind(); break;
    case command::KifuPrev: OnKifuPrev(); break;
    case command::KifuStop: OnKifuStop(); break;
    case command::KifuNext: OnKifuNext(); break;
    case command::KifuForward: OnKifuForward(); break;
    case command::KifuLast: OnKifuLast(); break;
    case command::EditEnd: OnEditEnd(); break;
    case command::Options: OnOptions(); break;
    case command::FilePrint: OnFilePrint(); break;
    case command::FilePrintPreview: OnFilePrintPreview(); break;
    case command::FilePrintSetup: OnFilePrintSetup(); break;
    default: break;  // the commands without a handler do nothing
    }
}

void CSRS2View::ShowHint(const KifuMove& move) {
    std::string text = "コンピュータの推薦手：";
    switch (move.type) {
    case NodeMove: {
        const GameData& game = Game();
        const KifuMove& last = game.record().tail()->move;
        const bool after_move = game.record().count() > 1 && last.type == NodeMove;
        std::string notation;
        game.position().MoveTextOf(move, notation, after_move ? last.to_file : 0, after_move ? last.to_rank : 0);
        text += notation;
        break;
    }
    case NodeToryo: text += "あきらめましょう"; break;
    case NodeWin: text += "勝っていますよ"; break;
    default: text += "？"; break;
    }
    platform::Dialogs().MessageBox(this, text, platform::AppTitle, platform::MB_OK | platform::MB_ICONINFORMATION);
}

void CSRS2View::OnGameHint() {
    GameData& game = Game();
    game.mode |= Thinking | HintPending;
    SetPaneText(CMainFrame::ThinkingPane, ThinkingText);
    if (CompCall* computer = app_.Computer())
        computer->Hint(Handle(), game.position(), game.record(), HintThinkTime(game.hint_level), game.record().count());
}

void CSRS2View::ReplayClocks() {
    GameData& game = Game();
    for (int side = 0; side < 2; ++side) game.clocks[side] = ReplayClock(game.clocks[side], game.record(), side);
}

void CSRS2View::OnGameMatta() {
    GameData& game = Game();
    CompCall* computer = app_.Computer();
    const bool human = HumanToMove();
    if (!human) {
        // The answer is on its way when there is no think to stop.
        if (!computer || !computer->Stop()) return;
        EndThinking();
    } else if (computer) {
        computer->StopSakiyomi();
    }
    if (CVoicePlayer* voices = app_.VoicePlayer()) voices->Clear();
    GameTimer(TimerStopClock);
    game.mode &= ~LevelUpGame;
    // Back to the position before the user's own last move: the computer's
    // reply goes too when the user is to move.
    if (game.record().count() > 1) doc_.TakeBack(false);
    if (human && game.record().count() > 1) doc_.TakeBack(false);
    // Each side gets back what the taken-back moves cost it, in any clock mode.
    ReplayClocks();
    RefillKifuWindow();
    DrawPieces();
    DrawClocks(2);
    ShowTebanStatus();
    FlushBackBuffer();
    PostMessage(WM_TURN_CHANGED);
}

void CSRS2View::OnGameResign() {
    GameData& game = Game();
    if (CompCall* computer = app_.Computer()) computer->StopSakiyomi();
    KifuMove resign;
    resign.Set(0, 0, 0, 0, (game.position().side() & 1) * 16 + Ou, 0, 0, NodeToryo);
    ApplyMove(resign, 0, 0);
}

void CSRS2View::OnGameSuspend() {
    GameData& game = Game();
    CompCall* computer = app_.Computer();
    const int mode = game.mode;
    if ((mode & 0xf) == ModeTsume && (mode & Thinking) != 0) {
        if (computer) computer->StopTsume();
        return;
    }
    if ((mode & 0xf) != ModeGame || (mode & 0xd50) != 0 || !HumanToMove()) return;
    GameTimer(TimerStopClock);
    SetMode((mode & ~0xf) | Suspended);
    if (computer) computer->Stop();  // ends the think ahead
}

void CSRS2View::OnGameResume() {
    GameData& game = Game();
    // A replay running while the game was suspended must not step on.
    GameTimer(TimerStopReplay);
    game.GoToEnd();
    RefillKifuWindow();
    SetMode((game.mode & ~(Suspended | 0xf)) | ModeGame);
    DrawPieces();
    DrawClocks(2);
    ShowTebanStatus();
    FlushBackBuffer();
    GameTimer(TimerResumeClock);
}

void CSRS2View::OnEditEnd() { SetMode(ModeViewing); }

void CSRS2View::OnShowStartMenu() {
    if (!m_bSetupDone || !m_runStartMenu) return;
    int option = app_.show_start_menu;
    const int item = m_runStartMenu(*this, option);
    app_.show_start_menu = option;
    if (item >= 0 && item <= 12) PostMessage(WM_START_MENU_CHOICE, static_cast<uintptr_t>(item));
}

void CSRS2View::OnStartMenuChoice(int item) {
    switch (item) {
    case 0: OnGameNormal(); break;
    case 2: OnGameDojo(); break;
    case 10: OnOptions(); break;
    case 11:
        if (frame_) QMetaObject::invokeMethod(frame_, &QWidget::close, Qt::QueuedConnection);
        break;
    default: break;  // the other items have no action
    }
}

void CSRS2View::OnMaximizeFrame() {
    if (frame_) frame_->showMaximized();
}
