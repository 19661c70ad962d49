// The board view's move input: a piece dragged with the left button or
// clicked and then its target clicked, or walked with the keyboard cursor
// over the board and both stands; in a game the move goes to ApplyMove under
// the busy flag, in board-edit and mate-problem modes the piece is placed
// freely and the right button turns it.
#include "app/view/view_game_internal.h"
#include "app/view/view_commands.h"
#include "app/view/srs2_view.h"

#include <QFocusEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPaintEvent>
#include <cstdio>

#include "app/main_frame.h"
#include "app/srs2_app.h"
#include "app/srs2_doc.h"
#include "app/view/free_placement.h"
#include "app/view/input_squares.h"
#include "platform/image.h"

// A transparent child over the whole view: it draws the lifted piece's image
// and the keyboard cursor's frame over the back buffer the view paints, so
// that moving or hiding them shows the back buffer again.
class InputOverlay : public QWidget {
public:
    // Built by UpdateInputOverlay as a child of the view, so Qt deletes it with the view. It keeps
    // only a reference and reads the view's cursor and drag fields afresh at each paint.
    explicit InputOverlay(CSRS2View& view) : QWidget(&view), view_(view) {
        // Lets presses and moves pass through to the view underneath, which holds the input
        // handlers.
        setAttribute(Qt::WA_TransparentForMouseEvents);
        setAttribute(Qt::WA_NoSystemBackground);
        setFocusPolicy(Qt::NoFocus);
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        if (view_.m_bCursorShown) PaintCursor(painter);
        // The test is on the drag point, not on m_nDragState: CompleteMove has already set the
        // state to 0 when it shows the piece again for the question.
        if (view_.m_nDragX >= 0) PaintLiftedPiece(painter);  // also while the promotion is asked
    }

private:
    void PaintCursor(QPainter& painter) {
        StandRect r;
        if (!view_.HasInputLayout() || !SquareRect(view_.InputLayoutNow(), view_.m_nCursorFile, view_.m_nCursorRank, r))
            return;
        const RGBQUAD c = view_.m_pictures.ColorTable()[249];
        const QColor colour(c.rgbRed, c.rgbGreen, c.rgbBlue);
        const int w = r.right - r.left, h = r.bottom - r.top;
        painter.fillRect(r.left, r.top, w, 2, colour);
        painter.fillRect(r.left, r.bottom - 2, w, 2, colour);
        painter.fillRect(r.left, r.top, 2, h, colour);
        painter.fillRect(r.right - 2, r.top, 2, h, colour);
    }

    // The piece sheet's cell of the lifted piece (its side's row, swapped
    // when the board is reversed; the blank piece in a blindfold game).
    void PaintLiftedPiece(QPainter& painter) {
        const CDib* sheet = view_.m_pictures.Pieces();
        const int code = view_.m_nLiftedPiece;
        if (!sheet || sheet->IsEmpty() || view_.m_nSizeIndex < 0) return;
        const int g = ViewPictures::PieceSize(view_.m_nSizeIndex);
        const bool blind = (view_.Game().mode & mode_flag::Blindfold) != 0;
        if (!blind && !IsPieceCode(code)) return;
        // The low four bits of the code choose the column; a blindfold game uses column 13 for
        // whatever was lifted, even an empty square with code 0.
        const int column = blind ? 13 : code & 0xf;
        // The exclusive or swaps the rows on a reversed board: owner 1 uses row 1 normally and row
        // 0 when reversed.
        const int row = OwnerOf(code) ^ (view_.NormalOrientation() ? 0 : 1);
        platform::IndexedImageRef ref;
        ref.width = sheet->Width();
        ref.height = sheet->Height();
        ref.stride = sheet->Stride();
        ref.bits = const_cast<uint8_t*>(sheet->Bits());
        ref.colours = reinterpret_cast<const uint8_t*>(view_.m_pictures.ColorTable());
        QImage cell = platform::ToQImage(ref, QRect(column * g, row * g, g, g));
        if (cell.isNull()) return;
        // Must come before the conversion below, since the ARGB image no longer has a colour table
        // to change.
        cell.setColor(0, qRgba(0, 0, 0, 0));  // the transparent slot
        painter.drawImage(view_.m_nDragX - g / 2, view_.m_nDragY - g / 2,
                          cell.convertToFormat(QImage::Format_ARGB32_Premultiplied));
    }

    CSRS2View& view_;
};

namespace {

enum class KeyAction { None, Select, Cancel, Step };

// One key's action and its cursor step as seen on an unreversed board. Files grow to the left, so
// Left is file +1 and Right is file -1; OnKeyDown flips both signs for a reversed board.
struct KeyBinding {
    int key;
    KeyAction action;
    int file_step, rank_step;
};

// Keys of the cursor; the numeric pad gives the same key codes.
constexpr KeyBinding KeyBindings[] = {
    {Qt::Key_Clear, KeyAction::Select, 0, 0},  {Qt::Key_Return, KeyAction::Select, 0, 0},
    {Qt::Key_Enter, KeyAction::Select, 0, 0},  {Qt::Key_Space, KeyAction::Select, 0, 0},
    {Qt::Key_5, KeyAction::Select, 0, 0},      {Qt::Key_I, KeyAction::Select, 0, 0},
    {Qt::Key_Escape, KeyAction::Cancel, 0, 0}, {Qt::Key_Up, KeyAction::Step, 0, -1},
    {Qt::Key_8, KeyAction::Step, 0, -1},       {Qt::Key_Down, KeyAction::Step, 0, 1},
    {Qt::Key_2, KeyAction::Step, 0, 1},        {Qt::Key_K, KeyAction::Step, 0, 1},
    {Qt::Key_Left, KeyAction::Step, 1, 0},     {Qt::Key_4, KeyAction::Step, 1, 0},
    {Qt::Key_U, KeyAction::Step, 1, 0},        {Qt::Key_Right, KeyAction::Step, -1, 0},
    {Qt::Key_6, KeyAction::Step, -1, 0},       {Qt::Key_O, KeyAction::Step, -1, 0},
    {Qt::Key_Home, KeyAction::Step, 1, -1},    {Qt::Key_7, KeyAction::Step, 1, -1},
    {Qt::Key_PageUp, KeyAction::Step, -1, -1}, {Qt::Key_9, KeyAction::Step, -1, -1},
    {Qt::Key_End, KeyAction::Step, 1, 1},      {Qt::Key_1, KeyAction::Step, 1, 1},
    {Qt::Key_J, KeyAction::Step, 1, 1},        {Qt::Key_PageDown, KeyAction::Step, -1, 1},
    {Qt::Key_3, KeyAction::Step, -1, 1},       {Qt::Key_L, KeyAction::Step, -1, 1},
};

// Returns a pointer into the constant table, or null for a key the cursor doesn't use, which
// OnKeyDown then leaves to QWidget.
const KeyBinding* BindingOf(int key) {
    for (const KeyBinding& b : KeyBindings)
        if (b.key == key) return &b;
    return nullptr;
}

// The stands are files 11 and 12; file - 11 gives the owning side, 0 or 1.
bool IsStand(int file) { return file == 11 || file == 12; }

// The question of a move that may promote.
constexpr const char* PromoteCaption = "成/不成";
constexpr const char* PromoteText = "成りますか";
// The order counts: CompleteMove takes answer 0, the first button, as promotion.
constexpr const char* PromoteButtons = "成(&Y)\n不成(&N)";
// A notice box centred on the point given.
constexpr int NoticeCentredAt = 0x10000;

}  // namespace

// ---- Qt events ----

namespace {

// A press, or the second press of a double click: a fast second click of
// the left button is the target's press of a click-then-click move.
void Press(CSRS2View& view, const QMouseEvent& event, bool second) {
    const QPoint p = event.position().toPoint();
    if (event.button() == Qt::LeftButton) view.OnLButtonDown(p.x(), p.y());
    if (event.button() != Qt::RightButton) return;
    if (second)
        view.OnRButtonDblClk(p.x(), p.y());
    else
        view.OnRButtonDown(p.x(), p.y());
}

}  // namespace

void CSRS2View::mousePressEvent(QMouseEvent* event) { Press(*this, *event, false); }
void CSRS2View::mouseDoubleClickEvent(QMouseEvent* event) { Press(*this, *event, true); }

void CSRS2View::mouseReleaseEvent(QMouseEvent* event) {
    const QPoint p = event->position().toPoint();
    if (event->button() == Qt::LeftButton) OnLButtonUp(p.x(), p.y());
    if (event->button() == Qt::RightButton) OnRButtonUp(p.x(), p.y());
}

void CSRS2View::mouseMoveEvent(QMouseEvent* event) {
    const QPoint p = event->position().toPoint();
    OnMouseMove(p.x(), p.y());
}

void CSRS2View::keyPressEvent(QKeyEvent* event) {
    if (!OnKeyDown(event->key())) QWidget::keyPressEvent(event);
}

// Losing the focus puts a lifted piece back. The questions asked from CompleteMove don't trigger
// that, because the drag state is already 0 by then.
void CSRS2View::focusOutEvent(QFocusEvent* event) {
    OnActivateView(false);
    QWidget::focusOutEvent(event);
}

// ---- layout ----

bool CSRS2View::HasInputLayout() const { return m_pDesign != nullptr && m_nSizeIndex >= 0; }

// Dereferences m_pDesign, so HasInputLayout must have been checked first.
InputLayout CSRS2View::InputLayoutNow() const {
    return InputLayout{&m_pDesign->current, m_rcStand, m_bNormalOrientation != 0};
}

bool CSRS2View::SquareAt(int x, int y, int& file, int& rank) const {
    return HasInputLayout() && HitSquare(InputLayoutNow(), x, y, file, rank);
}

// Leaves x and y untouched when it returns false, so callers must test the result or set them
// beforehand.
bool CSRS2View::SquareCentre(int file, int rank, int& x, int& y) const {
    StandRect r;
    if (!HasInputLayout() || !SquareRect(InputLayoutNow(), file, rank, r)) return false;
    x = (r.left + r.right) / 2;
    y = (r.top + r.bottom) / 2;
    return true;
}

// Creates the overlay on first use. Each call also fits it to the view's present size and raises
// it above the other children, so a resize is caught up with at the next cursor or drag change.
void CSRS2View::UpdateInputOverlay() {
    if (!m_pInputOverlay) {
        m_pInputOverlay = new InputOverlay(*this);
        m_pInputOverlay->show();
    }
    m_pInputOverlay->setGeometry(rect());
    m_pInputOverlay->raise();
    m_pInputOverlay->update();
}

// ---- mouse ----

void CSRS2View::OnLButtonDown(int x, int y) {
    DrawKeyboardCursor(false);
    if (!HasInputLayout() || doc_.GetInputMode() == 0) return;
    // m_nDragState runs 0 idle, 1 lifted with the button held, 2 lifted and waiting for a target,
    // 3 target pressed, 4 dropping. A drag goes 1, 4; two clicks go 1, 2, 3, 4.
    if (m_nDragState == 0) {
        int file, rank;
        if (SquareAt(x, y, file, rank) && rank != 0) PickUp(file, rank, x, y);
    } else if (m_nDragState == 2) {
        // The drop waits for the release, so the target can still be changed while the button is
        // held.
        m_nDragState = 3;
    }
}

void CSRS2View::OnLButtonUp(int x, int y) {
    DrawKeyboardCursor(false);
    if (m_nDragState == 0) return;
    int file, rank;
    // A release off the board and stands gives the move up and restores the piece.
    if (!SquareAt(x, y, file, rank)) {
        CancelDrag(true);
        return;
    }
    // Pressing and releasing on 7,7 only lifts the piece; releasing on 7,6 instead drops it there
    // at once.
    if (m_nDragState == 1 && file == m_nSourceFile && rank == m_nSourceRank) {
        m_nDragState = 2;  // lifted by a click: the next click is the target
    } else if (m_nDragState == 1 || m_nDragState == 3) {
        m_nDragState = 4;
        Drop(file, rank);
    }
}

void CSRS2View::OnMouseMove(int x, int y) {
    if (m_nDragState == 0) return;
    DrawKeyboardCursor(false);
    TrackDrag(x, y);
}

void CSRS2View::OnRButtonDown(int x, int y) {
    DrawKeyboardCursor(false);
    if (!HasInputLayout()) return;
    // With a piece lifted, the right button cancels in whatever input mode and turns nothing.
    if (m_nDragState != 0) {
        CancelDrag(true);
        return;
    }
    if (doc_.GetInputMode() != 1) return;
    int file, rank;
    if (!SquareAt(x, y, file, rank) || !OnBoard(file, rank)) return;
    // Tested before the question below, so a click on an empty square asks nothing.
    if (!IsPieceCode(Game().position().square(file, rank))) return;
    if (!doc_.ConfirmClearKifu()) return;  // it may put a new position in place
    // Fetched only after the question, so that the piece is turned in the position now in place.
    Banmen& position = Game().position();
    position.square(file, rank) = static_cast<uint8_t>(TurnedPiece(position.square(file, rank)));
    doc_.SetModifiedFlag();  // as the board-edit commands do: the position is the user's work
    DrawSquare(file, rank, true, false);
}

// Qt sends a double click in place of the second press, so two fast clicks turn the piece twice,
// like two slow ones.
void CSRS2View::OnRButtonDblClk(int x, int y) { OnRButtonDown(x, y); }

void CSRS2View::OnRButtonUp(int, int) { DrawKeyboardCursor(false); }

// ---- lifting and dropping ----

void CSRS2View::TakeOutLifted() {
    // A board square is emptied, while a stand cell is a count and goes down by one, not below
    // zero.
    Banmen& position = Game().position();
    if (OnBoard(m_nSourceFile, m_nSourceRank))
        position.square(m_nSourceFile, m_nSourceRank) = 0;
    else if (position.cell(m_nSourceFile, m_nSourceRank) > 0)
        --position.cell(m_nSourceFile, m_nSourceRank);
    // Marks the position as one piece short until PutBackLifted restores it or the drop succeeds.
    m_bPieceOut = 1;
}

void CSRS2View::PutBackLifted() {
    // Makes a second call harmless: without it a stand count would go up twice. It also covers a
    // lifted empty square, for which nothing was taken out.
    if (!m_bPieceOut) return;
    Banmen& position = Game().position();
    if (OnBoard(m_nSourceFile, m_nSourceRank))
        position.square(m_nSourceFile, m_nSourceRank) = static_cast<uint8_t>(m_nLiftedPiece);
    else
        ++position.cell(m_nSourceFile, m_nSourceRank);
    m_bPieceOut = 0;
}

// Lifts what stands on the square and sets state 1, or returns false with the state unchanged. A
// negative x means the keyboard asked, and the piece is then shown at the square itself.
bool CSRS2View::PickUp(int file, int rank, int x, [[maybe_unused]] int y) {
    const Banmen& position = Game().position();
    const int mode = Game().mode;
    const bool game = (mode & 0xf) == ModeGame;
    int piece = 0, side = 0;
    if (OnBoard(file, rank)) {
        piece = position.square(file, rank);
        side = OwnerOf(piece);
    } else if (IsStand(file) && rank >= Fu && rank <= Hi) {
        // A stand cell holds a count, not a code, so the code is made from the rank, with GoteBit
        // added for file 12.
        piece = position.cell(file, rank) > 0 ? rank + (file == 12 ? GoteBit : 0) : 0;
        side = file - 11;
    } else {
        return false;
    }
    // From blind level 2 an empty board square can be lifted too; the attempt is refused only when
    // it is dropped.
    const bool blind_empty = game && (mode & mode_flag::Blindfold) && m_nBlindLevel >= 2 && OnBoard(file, rank);
    // In a game only the side to move may lift. In the other modes pieces of both sides can be
    // lifted.
    if ((piece == 0 && !blind_empty) || (piece != 0 && game && side != (position.side() & 1))) {
        m_nSourceFile = m_nSourceRank = 0;
        m_nLiftedPiece = 0;
        return false;
    }
    // No point yet: for the mouse, the overlay shows the piece from the first move on.
    m_nDragX = m_nDragY = -1;
    m_nDragState = 1;
    m_nSourceFile = file;
    m_nSourceRank = rank;
    m_nLiftedPiece = piece;
    // Comes before the drawing and marking below, which therefore see the position without the
    // piece.
    if (piece != 0) TakeOutLifted();
    DrawSquare(file, rank, true, true);
    if (game && OnBoard(file, rank) && piece != 0 && Game().show_movable &&
        (!(mode & mode_flag::Blindfold) || m_nBlindLevel < 2))
        MarkMovableSquares();
    if (x < 0) {
        int cx, cy;
        // Raises the piece above the centre by a quarter of layout value 8: with 48, a centre y of
        // 100 becomes 88.
        if (SquareCentre(file, rank, cx, cy)) TrackDrag(cx, cy - m_pDesign->current.Value(8) / 4);
    }
    return true;
}

void CSRS2View::MarkMovableSquares() {
    if (!m_pBackBuffer || !HasInputLayout()) return;
    bool marks[10][10];
    // The piece is already off the position, so its code and source are passed separately.
    if (MovableSquares(Game().position(), m_nLiftedPiece, m_nSourceFile, m_nSourceRank, marks) == 0) return;
    const InputLayout layout = InputLayoutNow();
    // The mark grows with the size index: 12 pixels at index 0, 20 at index 2.
    const int size = 4 * m_nSizeIndex + 12;
    for (int file = 1; file <= 9; ++file)
        for (int rank = 1; rank <= 9; ++rank) {
            StandRect r;
            if (!marks[file][rank] || !SquareRect(layout, file, rank, r)) continue;
            // Drawn into the back buffer, not the overlay, so the marks stay until DrawPieces
            // paints over them.
            m_pBackBuffer->FillRect(r.left + (r.Width() - size) / 2, r.top + (r.bottom - r.top - size) / 2, size, size,
                                    11);
        }
    FlushBackBuffer();
}

// A negative coordinate hides the piece; others are rounded down to even, so 101,57 becomes
// 100,56.
void CSRS2View::TrackDrag(int x, int y) {
    if (x < 0 || y < 0) {
        m_nDragX = m_nDragY = -1;
    } else {
        m_nDragX = x & ~1;
        m_nDragY = y & ~1;
    }
    UpdateInputOverlay();
}

// Pass false only when the position is whole again. The piece goes back first, because
// PutBackLifted needs the flag and the code cleared below.
void CSRS2View::CancelDrag(bool put_back) {
    if (put_back) PutBackLifted();
    m_bPieceOut = 0;
    m_nDragState = 0;
    m_nLiftedPiece = 0;
    TrackDrag(-1, -1);
    DrawPieces();
    FlushBackBuffer();
}

void CSRS2View::Drop(int file, int rank) {
    const int source_file = m_nSourceFile, source_rank = m_nSourceRank;
    // 1 means the drop is dealt with; 0 means it was refused and the drag still has to be cleaned
    // up.
    if (CompleteMove(file, rank) == 1) {
        m_nLiftedPiece = 0;
        m_bPieceOut = 0;
        return;
    }
    const int mode = Game().mode;
    if ((mode & 0xf) != ModeGame) {
        // A refused free placement leaves the piece out of the position, so it is put back here.
        CancelDrag(true);
        return;
    }
    CancelDrag(false);  // the piece is back already
    // Returning the piece to its square, or to any cell of the stand it came from, is a change of
    // mind and not a foul.
    const bool back_home = (file == source_file && rank == source_rank) || (IsStand(file) && file == source_file);
    if ((mode & mode_flag::Blindfold) && m_nBlindLevel == 2 && !back_home) ShowFoul();
}

// A refused move in a blindfold game at blind level 2.
void CSRS2View::ShowFoul() {
    GameData& game = Game();
    // -1 sets no limit. Otherwise the count is of fouls still allowed: from 2, two refused moves
    // leave 1 and then 0, and the third loses the game.
    if (game.blind_fouls == -1) {
        ShowNoticeCentred("反則", "その手は指せません。", "ＯＫ");
    } else if (game.blind_fouls <= 0) {
        KifuMove foul;
        foul.Set(0, 0, 0, 0, (game.position().side() & 1) * GoteBit + Ou, 0, 0, NodeFoulLose);
        if (TrySetBusy()) {
            ApplyMove(foul, 0, 0);
            ClearBusy();
        }
    } else {
        --game.blind_fouls;
        char text[96];
        std::snprintf(text, sizeof text, "その手は指せません。\n残り許容反則回数：%d回", game.blind_fouls);
        ShowNoticeCentred("反則", text, "ＯＫ");
    }
}

int CSRS2View::CompleteMove(int file, int rank) {
    // Saved because the next line wipes the drag point, and the promotion question shows the piece
    // there again.
    const int drop_x = m_nDragX, drop_y = m_nDragY;
    TrackDrag(-1, -1);
    // Cleared before any question is asked, so that a loss of focus meanwhile doesn't cancel the
    // drag a second time.
    m_nDragState = 0;
    GameData& game = Game();
    const int low = game.mode & 0xf;

    if (low == ModeEdit || low == ModeTsume) {
        if (game.record().count() > 1) {
            // The record goes before the position changes; the piece waits
            // in its place while the user is asked.
            PutBackLifted();
            const bool agreed = doc_.ConfirmClearKifu();
            TakeOutLifted();
            if (!agreed) return 0;
        }
        if (!PlaceFreely(game.position(), m_nSourceFile, m_nSourceRank, m_nLiftedPiece, file, rank)) return 0;
        // The piece now stands on its target; with the flag left set, a later PutBackLifted would
        // add a second one.
        m_bPieceOut = 0;
        doc_.SetModifiedFlag();
        DrawPieces();
        FlushBackBuffer();
        return 1;
    }

    if (game.show_movable) {
        DrawPieces();  // erases the marks
        FlushBackBuffer();
    }
    // The move is checked against the whole position, so the piece returns to its source first.
    // Each refusal from here on leaves the position as it was before the lift.
    PutBackLifted();
    if (!OnBoard(file, rank)) return 0;
    const Banmen& position = game.position();
    KifuMove move;
    move.Set(m_nSourceFile, m_nSourceRank, file, rank, 0, 0, 0, NodeMove);
    if (!position.CompleteMove(move)) return 0;
    // 0 refuses the move, 2 promotes without asking, 3 asks the user, and other results play it
    // unpromoted.
    switch (position.IsLegalMove(move, 0)) {
    case 0: return 0;
    case 2: move.promote = 1; break;
    case 3: {
        TrackDrag(drop_x, drop_y);
        int x = 0, y = 0, unused = 0;
        // The box is centred over the target's file at the height of rank 5: for a drop on 2,3, x
        // comes from file 2 and y from 5,5.
        SquareCentre(file, 5, x, unused);
        SquareCentre(5, 5, unused, y);
        const QPoint at = mapToGlobal(QPoint(x, y));
        const int answer = ShowNotice(PromoteCaption, PromoteText, PromoteButtons, 0, at.x() | NoticeCentredAt,
                                      at.y() | NoticeCentredAt);
        TrackDrag(-1, -1);
        if (answer < 0) return 0;  // closed by the view
        move.promote = answer == 0 ? 1 : 0;
        break;
    }
    default: break;
    }
    // Without the busy flag the move isn't played; returning 1 keeps Drop from counting it as a
    // foul.
    if (!TrySetBusy()) return 1;
    ApplyMove(move, 0, 0);
    ClearBusy();
    return 1;
}

// ---- keyboard ----

bool CSRS2View::AcceptsKeys() const {
    const int mode = doc_.Game().mode, low = mode & 0xf;
    return low == ModeEdit || doc_.GetInputMode() == 2 || (low == ModeTsume && !(mode & mode_flag::Thinking));
}

void CSRS2View::DrawKeyboardCursor(bool show) {
    // The mouse handlers ask for hiding all the time, so a cursor already hidden costs no repaint.
    // Showing does repaint, since the cursor may have moved.
    if (!show && !m_bCursorShown) return;
    m_bCursorShown = show ? 1 : 0;
    UpdateInputOverlay();
}

// Returns true when the key was used, even if it changed nothing, such as Escape with no piece
// lifted.
bool CSRS2View::OnKeyDown(int key) {
    const KeyBinding* binding = BindingOf(key);
    if (!binding || !HasInputLayout() || !AcceptsKeys()) return false;
    if (binding->action == KeyAction::Cancel) {
        DrawKeyboardCursor(false);
        if (m_nDragState != 0) CancelDrag(true);
        return true;
    }
    // The first key only brings the cursor up where it last was; it neither steps nor selects.
    if (!m_bCursorShown && m_nDragState == 0) {
        DrawKeyboardCursor(true);
        return true;
    }
    if (binding->action == KeyAction::Step) {
        // Keeps the keys true to the screen: on a reversed board Left becomes file -1 and Up
        // becomes rank +1.
        const int sign = m_bNormalOrientation ? 1 : -1;
        StepCursor(m_nCursorFile, m_nCursorRank, binding->file_step * sign, binding->rank_step * sign);
        int x, y;
        // While a piece is lifted, the piece itself moves with the keys in place of the frame.
        if (m_nDragState != 0 && SquareCentre(m_nCursorFile, m_nCursorRank, x, y))
            TrackDrag(x, y - m_pDesign->current.Value(8) / 4);
        else
            DrawKeyboardCursor(true);
        return true;
    }
    if (m_nDragState == 0) {
        DrawKeyboardCursor(false);
        // PickUp leaves state 1, which waits for a button release; state 2 lets the next Select,
        // or a mouse click, give the target.
        if (PickUp(m_nCursorFile, m_nCursorRank, -1, -1))
            m_nDragState = 2;
        else
            DrawKeyboardCursor(true);
    } else if (m_nDragState == 2) {
        // Set directly, without a repaint, because Drop refreshes the overlay through TrackDrag.
        m_bCursorShown = 0;
        m_nDragState = 4;
        Drop(m_nCursorFile, m_nCursorRank);
    }
    return true;
}

void CSRS2View::OnActivateView(bool activate) {
    if (activate) return;
    DrawKeyboardCursor(false);
    if (m_nDragState != 0) CancelDrag(true);
}
