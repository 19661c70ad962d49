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
// Each area keeps its members in its own section below.
#pragma once

#include <QWidget>
#include <cstdint>
#include <memory>
#include <string>

#include "platform/sync.h"
#include "platform/window.h"

class CSRS2App;
class CSRS2Doc;
class CMainFrame;
class GameData;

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

protected:
    intptr_t OnMessage(uint32_t message, uintptr_t wparam, intptr_t lparam) override;
    void OnTimer(uintptr_t id) override;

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

private:
    // ==== Drawing: members ====

public:
    // ==== Game (view_game.cpp) ====

private:
    // ==== Game: members ====

public:
    // ==== Input (view_input.cpp) ====

private:
    // ==== Input: members ====

public:
    // ==== Clocks and notices (view_timer.cpp) ====

private:
    // ==== Clocks and notices: members ====

public:
    // ==== Game start and end (view_game_start.cpp) ====

private:
    // ==== Game start and end: members ====

public:
    // ==== Record navigation (view_navigate.cpp) ====

private:
    // ==== Record navigation: members ====
};
