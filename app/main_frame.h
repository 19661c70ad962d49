// CMainFrame: the program's one main window, with the menu bar, the toolbar
// and the status bar's four panes.  It takes its placement and bar layout
// from the profile when it is created and saves both when it is closed.
// Commands go to the owner through the hooks; a command the owner does not
// handle is shown disabled, and one it handles is enabled and checked as its
// hooks say, asked when a menu is about to open and, for the toolbar and the
// shortcuts, every CommandStateMs.
#pragma once

#include <QMainWindow>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "platform/frame_profile.h"

class QAction;
class QLabel;
class QMenu;
class QMimeData;
class QToolBar;

class CMainFrame : public QMainWindow {
public:
    struct Hooks {
        std::function<void(int)> command;              // a menu item or button
        std::function<bool(int)> handles;              // whether command(id) does something
        std::function<void(const std::string&)> drop;  // a file dropped on the window
        std::function<void(int)> open_recent;          // recent file 0 .. 3
        std::function<QWidget*(QWidget*)> make_board;  // the centre widget, null: an empty one
        std::function<bool(int)> enabled;              // empty: every handled command is enabled
        std::function<bool(int)> checked;              // empty: none is checked
        std::function<bool()> close;                   // false keeps the window open
    };
    static constexpr int CommandStateMs = 200;

    // Status bar panes after the message pane.
    enum Pane { MessagePane = 0, ModePane = 1, TurnPane = 2, ThinkingPane = 3 };

    CMainFrame(platform::Profile& profile, Hooks hooks);
    ~CMainFrame() override;

    // Builds the bars and sets the placement from the profile (the first
    // start: 640 x 480 at the origin, maximised after the first show).
    bool OnCreate();
    // The maximise flag: set when the frame is to be maximised after it is
    // first shown.
    bool MaximiseAfterShow() const { return maximise_; }

    void SetPaneText(int pane, const QString& text);
    QString PaneText(int pane) const;
    // The title for the document's name ("無題" without one).
    void SetDocumentTitle(const std::string& name);
    void SetRecentFiles(const std::vector<std::string>& files);
    // The action of a command, or null.
    QAction* Action(int id) const;
    // Brings the window to the front (restored when minimised).
    void Activate();
    // Opens the first of the dropped files (what a drop on the window does);
    // false when the data names no local file.
    bool DropFiles(const QMimeData& data);
    // Docks the toolbar at its default place, the top.
    void DockToolBar();
    // Asks the hooks for the enabled and checked state of every command.
    void UpdateCommandStates();

protected:
    void closeEvent(QCloseEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dropEvent(QDropEvent* event) override;

private:
    void BuildMenus();
    void BuildToolBar();
    void BuildStatusBar();
    void RestorePlacement();
    void SavePlacement();
    QAction* MakeAction(int id);
    void UpdateCommandState(int id, QAction* action);

    platform::Profile& profile_;
    Hooks hooks_;
    bool maximise_ = false;
    bool shown_ = false;
    std::map<int, QAction*> actions_;
    QMenu* file_menu_ = nullptr;
    QAction* recent_place_ = nullptr;  // the recent files go before it
    std::vector<QAction*> recent_actions_;
    QToolBar* toolbar_ = nullptr;
    QLabel* panes_[4] = {};
};
