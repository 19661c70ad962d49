// Stepping through the record, the replay at the set speed with its read-out,
// and the move-list window that follows the record.
#include "app/view/view_game_internal.h"
#include "app/view/view_commands.h"
#include "app/view/srs2_view.h"

#include "app/commands.h"
#include "app/design_data.h"
#include "app/dialogs/kifu_window.h"
#include "app/sound/voice_player.h"
#include "app/srs2_app.h"
#include "app/srs2_doc.h"

bool CSRS2View::CanStepRecord() {
    const int mode = Game().mode;
    const int low = mode & 0xf;
    return low == ModeViewing || low == ModeEdit || (low == ModeTsume && (mode & mode_flag::Thinking) == 0);
}

// -3 to the start, -1 one back, 1 one forward, 3 to the end; any other step
// does nothing.  0 when the current move changed, -1 otherwise.
int CSRS2View::StepRecord(int step) {
    GameData& game = Game();
    const int before = game.index();
    switch (step) {
    case -3: game.GoToStart(); break;
    case -1: game.StepBack(); break;
    case 1: game.StepForward(); break;
    case 3: game.GoToEnd(); break;
    default: return -1;
    }
    if (game.index() == before) return -1;
    ShowCurrentMove();
    return 0;
}

void CSRS2View::ShowCurrentMove() {
    if (m_pKifuWindow) m_pKifuWindow->SelectLine(Game().index());
    DrawPieces();
    ShowTebanStatus();
    FlushBackBuffer();
}

void CSRS2View::BeginReplay(int direction) {
    m_nReplayDirection = direction > 0 ? 1 : -1;
    m_nReplayCountdown = 1;
}

// One 50 ms tick of the replay timer.
void CSRS2View::OnReplayTick() {
    if (m_nReplayDirection == 0) return;
    GameData& game = Game();
    // 1. The moves are read aloud in a forward replay when the user wants it.
    CVoicePlayer* voice = App().VoicePlayer();
    const bool read_aloud = m_nReplayDirection > 0 && voice && game.sound[view_game::SoundVoices] &&
                            game.sound[view_game::SoundReplayReadOut];
    // 2. Not yet time for the next step.
    if (--m_nReplayCountdown > 0) return;
    // 3. The last move is still being read: look again at the next tick.
    if (read_aloud && voice->Busy()) {
        m_nReplayCountdown = 1;
        return;
    }
    // 4. The end (or the start) ends the replay.
    if (StepRecord(m_nReplayDirection) != 0) {
        ControlTimer(5);
        m_nReplayDirection = 0;
        m_nReplayCountdown = 0;
        return;
    }
    // 5. Read the new move and wait for the next step.
    if (read_aloud) voice->SayMove(game.node()->text, game.position().code());
    m_nReplayCountdown = game.replay_speed / static_cast<int>(ReplayPeriodMs);
}

int CSRS2View::KifuSelectCallback(CSRS2View* view, int status, int line) {
    if (status != 0 || !view) return status;
    GameData& game = view->Game();
    if (!view->CanStepRecord()) {
        // In a game the record stays where the game is.
        if (view->m_pKifuWindow) view->m_pKifuWindow->SelectLine(game.index());
        return 0;
    }
    const int before = game.index();
    game.GoTo(line);
    if (game.index() != before) view->ShowCurrentMove();
    return 0;
}

CKifuWindow* CSRS2View::CreateKifuWindow() {
    if (m_pKifuWindow) return m_pKifuWindow;
    m_pKifuWindow = new CKifuWindow(this);
    m_pKifuWindow->SetOwner(this);
    m_pKifuWindow->SetCallback(&CSRS2View::KifuSelectCallback);
    m_pKifuWindow->show();  // without taking the focus
    RefillKifuWindow();
    if (QWidget* frame = window(); frame != this && frame->isVisible()) frame->activateWindow();
    PlaceKifuWindow();
    return m_pKifuWindow;
}

bool CSRS2View::KifuWindowVisible() const { return m_pKifuWindow && m_pKifuWindow->isVisible(); }

void CSRS2View::RefillKifuWindow() {
    if (!m_pKifuWindow) return;
    Game().record().WriteText(*m_pKifuWindow);
    m_pKifuWindow->SelectLine(Game().index());
}

QRect CSRS2View::KifuWindowRect(const DesignLayout& current, QPoint view_origin) {
    return QRect(view_origin.x() + current.Value(29), view_origin.y() + current.Value(30), current.Value(31),
                 current.Value(32));
}

// The window's outer rectangle, frame included, goes where the layout says.
int CSRS2View::PlaceKifuWindow() {
    if (!m_pKifuWindow || !m_pDesign) return 0;
    const QRect place = KifuWindowRect(m_pDesign->current, mapToGlobal(QPoint(0, 0)));
    const QSize frame = m_pKifuWindow->frameGeometry().size() - m_pKifuWindow->geometry().size();
    m_pKifuWindow->move(place.topLeft());
    m_pKifuWindow->resize(place.size() - frame);
    m_pKifuWindow->update();
    return 1;
}

void CSRS2View::OnKifuWindow() {
    const bool shown = KifuWindowVisible();
    CreateKifuWindow();
    m_pKifuWindow->setVisible(!shown);
}

void CSRS2View::OnKifuFirst() { StepRecord(-3); }
void CSRS2View::OnKifuRewind() { ControlTimer(4); }
void CSRS2View::OnKifuPrev() { StepRecord(-1); }
void CSRS2View::OnKifuStop() { ControlTimer(5); }
void CSRS2View::OnKifuNext() { StepRecord(1); }
void CSRS2View::OnKifuForward() { ControlTimer(3); }
void CSRS2View::OnKifuLast() { StepRecord(3); }
