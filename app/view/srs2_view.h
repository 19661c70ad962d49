// CSRS2View: the one board view in the centre of the main frame.  It draws
// the board, the stands, the names and the clocks into one 8-bit back buffer
// and copies it to the window; it takes the user's moves by mouse and
// keyboard; and it runs the game: every move, result and time-up goes
// through ApplyMove under the busy flag.
//
// The class is one widget; its members are defined by area:
//   srs2_view.cpp        construction, the message table, Qt events
//   view_draw.cpp        board, pieces, stands, names, layout, pictures
//   view_clocks.cpp      the two clock panels
//   view_game.cpp        modes, commands, ApplyMove, turns, hint, take-back
//   view_input.cpp       mouse and keyboard input, free placement
//   view_timer.cpp       the clocks' timer, byoyomi, the notice box calls
//   view_game_start.cpp  game start and end, level-up, dojo ranks
//   view_navigate.cpp    stepping through the record, replay, move list
//   view_options.cpp     the settings sheet
//   view_print.cpp       printing the record, print preview and set-up
// Each area keeps its members in its own section below.
#pragma once

#include <QRect>
#include <QString>
#include <QWidget>
#include <cstdint>
#include <memory>
#include <string>

#include "app/dib.h"
#include "app/view_pictures.h"
#include "platform/sync.h"
#include "platform/window.h"
#include "records/kifu_move.h"

class CSRS2App;
class CSRS2Doc;
class CMainFrame;
class GameData;
struct DesignData;
class QDialog;
class CKifuWindow;

class CSRS2View : public QWidget, public platform::Window {
public:
    // The messages the parts of the user interface exchange.
    static constexpr uint32_t WM_MAXIMIZE_FRAME = platform::WM_USER + 0x80;
    static constexpr uint32_t WM_SHOW_START_MENU = platform::WM_USER + 0x81;
    static constexpr uint32_t WM_START_MENU_CHOICE = platform::WM_USER + 0x82;
    static constexpr uint32_t WM_TURN_CHANGED = platform::WM_USER + 0x83;
    static constexpr uint32_t WM_COMPUTER_MOVE = platform::WM_USER + 0x85;
    static constexpr uint32_t WM_TSUME_RESULT = platform::WM_USER + 0x86;
    static constexpr uint32_t WM_CLOSE_NOTICE = platform::WM_USER + 0x87;
    static constexpr uint32_t WM_QUERY_ALIVE = platform::WM_USER + 0x89;

    // frame may be null (tests without a main window): then no status panes.
    CSRS2View(CSRS2App& app, CSRS2Doc& doc, CMainFrame* frame, QWidget* parent = nullptr);
    ~CSRS2View() override;

    CSRS2Doc* GetDocument() { return &doc_; }
    CSRS2App& App() { return app_; }
    GameData& Game();
    CMainFrame* Frame() { return frame_; }
    // The status bar's pane text (nothing without a frame).
    void SetPaneText(int pane, const std::string& text);

    // The document's hint bits (1 record, 2 board and clocks, 4 mode).
    void OnUpdate(int hint);

    // Commands of the view: whether it handles id, whether id is enabled and
    // checked now, and the command itself.
    bool HandlesCommand(int id) const;
    bool IsCommandEnabled(int id);
    bool IsCommandChecked(int id);
    void OnCommand(int id);

    // The view's window timers (the clock, the replay); tests tick it by hand.
    void OnTimer(uintptr_t id) override;

protected:
    intptr_t OnMessage(uint32_t message, uintptr_t wparam, intptr_t lparam) override;

    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;

private:
    CSRS2App& app_;
    CSRS2Doc& doc_;
    CMainFrame* frame_;

public:
    // ==== Drawing (view_draw.cpp, view_clocks.cpp) ====
    // The faces the drawing names and the Japanese faces they are drawn in.
    static constexpr const char* FixedFace = "ＭＳゴシック";
    static constexpr const char* ProportionalFace = "ＭＳＰゴシック";
    // The family a face name is drawn in: the proportional IPA Gothic for
    // the proportional face, the fixed one for any other (the other one, or
    // any Japanese face the system has, when it is missing).
    static QString FontFamilyFor(const std::string& face);
    // The Qt pixel size of a font of the family whose character cell (ascent
    // plus descent) is cell_height pixels, as the drawing's heights mean.
    static int PixelSizeForCellHeight(const QString& family, int cell_height, bool bold);

    // Commands 32786 and 32831.
    void OnReverseBoard();
    void OnWindowArrange();
    // One square (file and rank 1..9) or stand slot (file 11 sente, 12
    // gote; rank = kind 1..7) into the back buffer; flush copies it to the
    // window; highlight marks the square (the last move) in the board's
    // darker shade.
    void DrawSquare(int file, int rank, bool flush, bool highlight);
    void DrawBoard();
    void DrawPieces();
    // mask: 0 sente's clock, 1 gote's, 2 both.
    void DrawClocks(int mask);
    // Copies the clock panels of the mask to the window now.
    void FlushClocks(int mask);
    void DrawPlayerNames();
    void ShowTebanStatus();
    // Copies the whole back buffer to the window.
    void FlushBackBuffer();
    // The back buffer (null before the first layout), for tests and input.
    const CDib* BackBuffer() const { return m_pBackBuffer.get(); }
    int SizeIndex() const { return m_nSizeIndex; }
    bool NormalOrientation() const { return m_bNormalOrientation != 0; }

    // Chooses the design and size for the client area, centres the layout
    // and lays out the stands (m_pDesign null when there are no designs);
    // returns 0.
    int ChooseLayout();
    // Loads the pictures of the chosen design and size; 1, or 0 after the
    // message was shown.  The settings' design or piece set outside their
    // lists are set back to the first.
    int LoadBitmaps();
    // Builds the client-sized back buffer and draws everything into it; 1,
    // or 0 (after the message for a memory failure).
    int CreateBackBuffer();
    // LoadBitmaps, then CreateBackBuffer; 1 when both succeeded (what a
    // change of design or piece set runs).
    int PrepareGraphics();
    // The panel rectangle of a side's clock (field 21 + 4 wide), from the
    // current layout and orientation.
    QRect ClockPanelRect(int side) const;
    // The last message the drawing showed (empty when none).
    const std::string& LastDrawMessage() const { return m_strDrawMessage; }
    const ViewPictures& Pictures() const { return m_pictures; }
    DesignData* Design() const { return m_pDesign; }
    const StandRect* StandRects() const { return m_rcStand; }
    bool SetupDone() const { return m_bSetupDone != 0; }

private:
    void ShowDrawMessage(const std::string& text, unsigned flags);
    // The first paint's set-up: the move-list window, then the posts for
    // maximising and the start menu.
    void InitialSetup();
    // Text into the back buffer in the fixed face at the board size's height
    // (4n + 12), or in the proportional face sized to the rectangle (its
    // height divided by the text's lines); flags of platform::TextFlags.
    void DrawScaledText(const std::string& text, const QRect& rect, bool bold, unsigned flags, uint8_t index);
    void DrawFittedText(const QRect& rect, bool bold, const std::string& text, unsigned flags, uint8_t index);
    // One hand slot of a side (restored, then its pieces).
    void DrawStandSlot(int side, int kind);
    void DrawClockPanel(int side, int left, int top, int width, int height);
    void DrawClockDigits(int right, int top, int seconds);
    // One cell of the clock sheet's row (0 labels, 1 large, 2 small cells)
    // at (x, y), drawn width wide.
    void DrawClockCell(int row, int cell, int x, int y, int width);

    // ==== Drawing: members ====
    int m_bSetupDone = 0;
    int m_bNormalOrientation = 1;
    int m_nSizeIndex = -1;
    DesignData* m_pDesign = nullptr;
    int m_nBlindLevel = 0;
    StandRect m_rcStand[16] = {};
    ViewPictures m_pictures;
    std::unique_ptr<CDib> m_pBackBuffer;
    CPalette m_palette;
    std::string m_strDrawMessage;

public:
    // ==== Game (view_game.cpp) ====
    // The one road of every move and result; the caller holds the busy flag.
    // 1 when the game goes on, 0 when the move was refused or the game ended.
    int ApplyMove(const KifuMove& move, int strategy, int predicted);
    void OnTurnChanged();
    // Applies a time-up for the side to move (the clock calls it).
    void OnTimeUp();
    // Writes the GameMode word (and the mode's name in pane 1); 0 for a low
    // value outside 0..3.
    int SetMode(int mode);
    // The busy flag: set under the busy lock when it was clear.
    bool TrySetBusy();
    void ClearBusy();
    bool IsBusy() const { return m_bBusy != 0; }
    // WM_USER+0x85: the computer's move or hint.  0 handled, -1 dropped (the
    // view was busy applying a time-up, or no think was asked for).
    int OnComputerMove();
    // The hint box for the computer's recommended move.
    void ShowHint(const KifuMove& move);
    // Commands 32792, 32790, 32791, 32832, 32833 and 32789.
    void OnGameHint();
    void OnGameMatta();
    void OnGameResign();
    void OnGameSuspend();
    void OnGameResume();
    void OnEditEnd();
    // WM_USER+0x81 and +0x82 (item 0..12), +0x80, +0x86 (the solver's result).
    void OnShowStartMenu();
    void OnStartMenuChoice(int item);
    void OnMaximizeFrame();
    void OnTsumeResult(int result);
    // The start menu's window: runs it modally with the show-start-menu
    // option (which it may change) and returns the chosen item 0..12, or -1.
    // Without one the start menu is not shown.
    using StartMenuRunner = std::function<int(CSRS2View& view, int& show_start_menu)>;
    void SetStartMenuRunner(StartMenuRunner run) { m_runStartMenu = std::move(run); }
    // Told of every clock and replay timer command the game gives, before it
    // is given (diagnostics and tests).
    void SetTimerCommandListener(std::function<void(int)> listener) { m_timerListener = std::move(listener); }
    // wParam of WM_USER+0x83 from the read-out waiter.
    static constexpr uintptr_t TurnAfterReadOut = 1;

private:
    // ==== Game: members ====
    // ControlTimer, the listener told first.
    int GameTimer(int command);
    // The computer's think (or hint) has ended: flags 0x110 and pane 3 cleared.
    void EndThinking();
    // The game ends with the result type: EndGame's answer.
    int FinishGame(int type);
    // Appends a result node of the type for the side (piece side*16 + 8, or 0
    // for a repetition) with the seconds, and ends the game.
    int EndWithResult(int type, int side, int seconds);
    void Message(const std::string& text);
    // The kind of the side to move is human (0).
    bool HumanToMove();
    // Both clocks rebuilt from the record after a take-back.
    void ReplayClocks();
    platform::CriticalSection m_csBusy;
    int m_bBusy = 0;
    std::shared_ptr<class ReadOutWaiter> m_pReadOutWaiter;
    StartMenuRunner m_runStartMenu;
    std::function<void(int)> m_timerListener;

public:
    // ==== Input (view_input.cpp) ====
    // The mouse, key and focus events, at client coordinates.
    void OnLButtonDown(int x, int y);
    void OnLButtonUp(int x, int y);
    void OnMouseMove(int x, int y);
    void OnRButtonDown(int x, int y);
    void OnRButtonDblClk(int x, int y);
    void OnRButtonUp(int x, int y);
    // A key (a Qt key code; the numeric pad gives the same codes); false
    // when the view does not take it and it goes to the default handling.
    bool OnKeyDown(int key);
    void OnActivateView(bool activate);
    // Lifts the piece of a square or stand slot (file 11 sente's, 12 gote's
    // stand, the kind as rank); x < 0 for the keyboard, which places the
    // piece's image on the square.  False when nothing was lifted.
    bool PickUp(int file, int rank, int x, int y);
    // Ends a move or a placement at a square or a stand (rank 0 between its
    // slots).
    void Drop(int file, int rank);
    // 1 when a move was applied or a placement done, 0 when nothing happened
    // (the caller puts the piece back).
    int CompleteMove(int file, int rank);
    // Ends the drag, erases the piece image and, with put_back, puts the
    // lifted piece back; redraws the pieces.
    void CancelDrag(bool put_back);
    // Moves the lifted piece's image to (x, y); (-1, -1) erases it.
    void TrackDrag(int x, int y);
    void DrawKeyboardCursor(bool show);
    // The square or stand slot at a client point (the hit test); false for
    // none.  The centre of a square, a stand slot or (rank 0) a whole stand;
    // false without a layout.
    bool SquareAt(int x, int y, int& file, int& rank) const;
    bool SquareCentre(int file, int rank, int& x, int& y) const;
    // 0 nothing lifted; 1 following the mouse; 2 waiting for the target; 3
    // the target's press has come; 4 being dropped.
    int DragState() const { return m_nDragState; }
    int LiftedPiece() const { return m_nLiftedPiece; }
    bool CursorShown() const { return m_bCursorShown != 0; }
    int CursorFile() const { return m_nCursorFile; }
    int CursorRank() const { return m_nCursorRank; }
    // Where the lifted piece's image is drawn (-1 when none is).
    int DragX() const { return m_nDragX; }
    int DragY() const { return m_nDragY; }

private:
    // ==== Input: members ====
    int m_nDragState = 0;
    int m_nSourceFile = 0;
    int m_nSourceRank = 0;
    int m_nDragX = -1;
    int m_nDragY = -1;
    int m_nLiftedPiece = 0;
    // 1 while the lifted piece is out of its place in the position.
    int m_bPieceOut = 0;
    int m_bCursorShown = 0;
    int m_nCursorFile = 1;
    int m_nCursorRank = 1;
    // Draws the lifted piece and the cursor frame over the window.
    QWidget* m_pInputOverlay = nullptr;
    bool HasInputLayout() const;
    struct InputLayout InputLayoutNow() const;
    void TakeOutLifted();
    void PutBackLifted();
    void MarkMovableSquares();
    bool AcceptsKeys() const;
    void ShowFoul();
    void UpdateInputOverlay();
    friend class InputOverlay;

public:
    // ==== Clocks and notices (view_timer.cpp) ====
    // Timer commands 0..11 (0 start, 1 resume, 2 stop the clock; 3, 4
    // forward and backward replay, 5 stop it); 0 done, -1 refused.
    int ControlTimer(int command);
    // Runs the notice box modally: buttons "成(&Y)\n不成(&N)", time limit in
    // ms (0 none), x and y -1 for the default place or a point marked with
    // 0x10000 for a box centred there.  The pressed button's index, or -1
    // (refused while one is open, or closed by the view).
    int ShowNotice(const std::string& caption, const std::string& text, const std::string& buttons, int time_limit_ms,
                   int x, int y);
    int ShowNoticeCentred(const std::string& caption, const std::string& text, const std::string& buttons);
    // The open notice box, or null.
    QDialog* NoticeBox() const { return m_pNoticeBox; }
    // Closes the open notice box at once (WM_USER+0x87: its result is -1);
    // false when none is open.
    bool CloseNoticeNow();

    // The view's timers: the game clock (100 ms, one second counted per
    // elapsed second) and the replay steps (50 ms); 3, 4 and 5 have no user.
    static constexpr uintptr_t ClockTimer = 1, ReplayTimer = 2;
    static constexpr uint32_t ClockPeriodMs = 100, ReplayPeriodMs = 50, ClockSecondMs = 1000;
    // The one view timer that runs (0 none).  The replay's direction and
    // countdown are the record navigation's.
    uintptr_t RunningTimer() const { return m_nRunningTimer; }

private:
    // The clock timer's tick: one second for the side to move when due.
    void OnClockTick();

    // ==== Clocks and notices: members ====
    QDialog* m_pNoticeBox = nullptr;
    uintptr_t m_nRunningTimer = 0;
    uint32_t m_dwTickBase = 0;  // millisecond clock of the last counted second
    uint32_t m_dwStopTime = 0;  // when the clock was stopped
    // The notice box's time limit.
    uint32_t m_dwNoticeStart = 0;
    int m_nNoticeLimitMs = 0;
    int m_bNoticeLimit = 0;

public:
    // ==== Game start and end (view_game_start.cpp) ====
    void OnGameNormal();
    void OnGameDojo();
    // Checks the position (an invalid one goes to board editing), starts the
    // engine's game with the book ("r7n2") and hands over the first turn.
    void StartGame(const std::string& book_name, int tsume_hash);
    // Ends the game with the result type (4 resignation, 5 time-up, ...);
    // returns 0.
    int EndGame(int type);
    // result 1 the user won, 2 the user lost, 3 anything else.
    void CheckLevelUp(int result);
    void UpdateDojoRank(int result);
    // The level and the dojo the user chose last in this run (-1 none).
    int LastNormalLevel() const { return m_nLastLevel; }
    int LastDojo() const { return m_nLastDojo; }

private:
    // ==== Game start and end: members ====
    // Empties the record and sets the start position of the handicap.
    void ClearRecordFor(int handicap);
    void PlayEndGreetings(int type, int winner);
    int m_nLastLevel = -1;
    int m_nLastDojo = -1;

public:
    // ==== Record navigation (view_navigate.cpp) ====
    // -3 start, -1 back, 1 forward, 3 end: 0 when the current move changed.
    int StepRecord(int step);
    // One 50 ms tick of the replay timer (the view's timer calls it).
    void OnReplayTick();
    // Refills the move-list window from the record and selects the current
    // line (the document's hint bit 1).
    void RefillKifuWindow();
    // Moves the move-list window to its place in the layout; 0 without one.
    int PlaceKifuWindow();
    void OnKifuWindow();
    void OnKifuFirst();
    void OnKifuRewind();
    void OnKifuPrev();
    void OnKifuStop();
    void OnKifuNext();
    void OnKifuForward();
    void OnKifuLast();
    // Record viewing, board edit, or a mate problem while the computer does
    // not think: the record may be stepped (and a move-list line chosen).
    bool CanStepRecord();

    // The replay's state: direction 1 forward, -1 backward, 0 none; the
    // countdown in 50 ms ticks to the next step.  ControlTimer 3 and 4 call
    // BeginReplay when they start the replay timer (the first step comes at
    // the next tick); the replay ends by itself at the end (or the start).
    void BeginReplay(int direction);
    int ReplayDirection() const { return m_nReplayDirection; }
    int ReplayCountdown() const { return m_nReplayCountdown; }

    // Creates the move-list window when there is none: owned by the view,
    // shown without taking the focus, filled, placed.  The first paint calls
    // it.
    CKifuWindow* CreateKifuWindow();
    CKifuWindow* KifuWindow() const { return m_pKifuWindow; }
    bool KifuWindowVisible() const;
    // The move-list window's answer to the user's choice of a line.
    static int KifuSelectCallback(CSRS2View* view, int status, int line);
    // The window's place on the screen: the view's top-left corner there
    // plus the current layout's fields 29, 30, its size fields 31, 32.
    static QRect KifuWindowRect(const DesignLayout& current, QPoint view_origin);

private:
    // ==== Record navigation: members ====
    // After a step: the current line selected, pieces and side to move drawn.
    void ShowCurrentMove();
    CKifuWindow* m_pKifuWindow = nullptr;  // a child of the view, deleted with it
    int m_nReplayDirection = 0;
    int m_nReplayCountdown = 0;

public:
    // ==== Settings (view_options.cpp) ====
    // Command 32784 and start-menu item 10: the settings sheet, modal.
    void OnOptions();
    // The replay speed in ms of a position of the sheet's slider (0..10):
    // steps of 200 ms, and 50 ms at 0.
    static constexpr int ReplaySpeedStep = 200;
    static int ReplaySpeedFor(int slider);

private:
    // ==== Settings: members ====

public:
    // ==== Printing (view_print.cpp) ====
    // Commands 57607, 57609 and 57606.
    void OnFilePrint();
    void OnFilePrintPreview();
    void OnFilePrintSetup();

    // One print job's state as the print loop hands it to the overrides.
    struct PrintInfo {
        bool preview = false;
        int from_page = 1;
        int to_page = 0xffff;
        int current_page = 1;
        bool continue_printing = true;
        QRect draw_rect;  // the page's drawing rectangle, printer units
    };
    // The page geometry of a record of moves with the print font of cell
    // height cy on a drawing rectangle width x height.
    struct PrintGeometry {
        int cy = 0;
        int width = 0;
        int height = 0;
        int moves_per_page = 0;  // P, at least one row of four
        int moves = 0;           // M
        int pages = 0;           // at least 1
        // The move index the page (from 1) starts with.
        int StartOf(int page) const { return (page - 1) * moves_per_page; }
    };
    static PrintGeometry PrintGeometryFor(int cy, int width, int height, int moves);
    // The geometry on a printer as it stands, with the print font made for it.
    static PrintGeometry PrintGeometryOn(class QPrinter& printer, int moves);
    // The print font ("ＭＳゴシック", 10 points) for a printer.
    static QFont PrintFontFor(QPaintDevice& device);
    // The printer the view keeps between jobs (made on first use); tests
    // may set it up.
    QPrinter& Printer();
    // The print loop over the pages of the job on printer: begin, each page
    // while the continue flag holds, end.  The pages printed.
    int RunPrintJob(QPrinter& printer, PrintInfo& info);
    // The file a print to PDF proposes: the record's name (or "kifu") with
    // ".pdf" in the folder of the last such file, of the record, the record
    // folder or the home folder, numbered "-2", "-3", ... past files that
    // exist.
    std::string ProposedPdfPath();
    // The pages the last job printed (tests).
    int LastPrintedPages() const { return m_nPrintedPages; }

    bool OnPreparePrinting(PrintInfo& info);
    void OnBeginPrinting(class QPainter& dc, PrintInfo& info);
    void OnPrepareDC(QPainter& dc, PrintInfo* info);
    void OnPrint(QPainter& dc, PrintInfo& info);
    void PrintBoardDiagram(QPainter& dc, int number, int cy, int x0, int y0);
    void OnEndPrinting(QPainter& dc, PrintInfo& info);

private:
    // ==== Printing: members ====
    // Frees what printing owns where the types are complete.
    struct PrintDelete {
        void operator()(GameData* p) const;
        void operator()(QFont* p) const;
        void operator()(class QPen* p) const;
        void operator()(QPrinter* p) const;
    };
    template <class T>
    using PrintOwned = std::unique_ptr<T, PrintDelete>;
    // The text of one line in the rotated font, placed as a font turned by
    // 180 degrees places it: turned about the point where the unturned text
    // would start.
    void DrawRotatedText(QPainter& dc, const QRect& rect, int flags, const QString& text);
    // Points a printer without a device at the proposed PDF file.
    void ProposePdfFile(QPrinter& printer);
    // The current geometry of the job (the print font on dc's device).
    PrintGeometry JobGeometry(QPainter& dc, const PrintInfo& info) const;
    PrintOwned<GameData> m_pPrintGame;
    PrintOwned<QFont> m_pPrintFont;
    PrintOwned<QFont> m_pPrintFontRotated;
    PrintOwned<QPen> m_pPrintPen;
    PrintOwned<QPen> m_pPrintPenDash;
    PrintOwned<QPrinter> m_pPrinter;
    int m_nPrintedPages = 0;
};
