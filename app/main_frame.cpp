#include "app/main_frame.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFileInfo>
#include <QGuiApplication>
#include <QKeySequence>
#include <QLabel>
#include <QMenuBar>
#include <QMimeData>
#include <QScreen>
#include <QStatusBar>
#include <QTimer>
#include <QToolBar>
#include <QUrl>

#include "app/commands.h"
#include "platform/profile.h"

namespace {

// The status panes are as wide as these texts.
constexpr const char* PaneSizeTexts[] = {"", "閲覧モード", "先手番", "思考中........"};

// A menu text without its mnemonic, dots and shortcut, for buttons and tips.
QString ShortText(const char* menu_text) {
    QString s = QString::fromUtf8(menu_text);
    s = s.section(QLatin1Char('\t'), 0, 0);
    const int mnemonic = s.indexOf(QLatin1String("(&"));
    if (mnemonic >= 0) s.truncate(mnemonic);
    return s.trimmed();
}

platform::PlacementRect ToPlacement(const QRect& r) {
    return {r.left(), r.top(), r.left() + r.width(), r.top() + r.height()};
}

}  // namespace

CMainFrame::CMainFrame(platform::Profile& profile, Hooks hooks) : profile_(profile), hooks_(std::move(hooks)) {
    setAcceptDrops(true);
    SetDocumentTitle("");
}

CMainFrame::~CMainFrame() = default;

bool CMainFrame::OnCreate() {
    // The board's place: the board picture the application hands in, else an
    // empty widget.
    QWidget* board = hooks_.make_board ? hooks_.make_board(this) : nullptr;
    if (!board) {
        board = new QWidget(this);
        board->setObjectName(QStringLiteral("BoardViewPlaceholder"));
    }
    setCentralWidget(board);
    BuildMenus();
    BuildToolBar();
    BuildStatusBar();
    DockToolBar();
    auto* command_states = new QTimer(this);
    connect(command_states, &QTimer::timeout, this, [this] { UpdateCommandStates(); });
    command_states->start(CommandStateMs);
    RestorePlacement();
    const std::string bars = platform::LoadBarState(profile_);
    if (!bars.empty()) restoreState(QByteArray::fromStdString(bars));
    return true;
}

QAction* CMainFrame::MakeAction(int id) {
    auto it = actions_.find(id);
    if (it != actions_.end()) return it->second;
    const QString text = QString::fromUtf8(CommandText(id));
    auto* action = new QAction(text.section(QLatin1Char('\t'), 0, 0), this);
    const QString key = text.section(QLatin1Char('\t'), 1);
    if (!key.isEmpty()) action->setShortcut(QKeySequence(key));
    action->setStatusTip(ShortText(CommandText(id)));
    action->setIconText(ShortText(CommandText(id)));
    UpdateCommandState(id, action);
    connect(action, &QAction::triggered, this, [this, id] {
        if (hooks_.command) hooks_.command(id);
    });
    actions_[id] = action;
    return action;
}

void CMainFrame::UpdateCommandState(int id, QAction* action) {
    const bool handled = hooks_.handles && hooks_.handles(id);
    action->setEnabled(handled && (!hooks_.enabled || hooks_.enabled(id)));
    const bool checked = handled && hooks_.checked && hooks_.checked(id);
    if (checked) action->setCheckable(true);
    if (action->isCheckable()) action->setChecked(checked);
}

void CMainFrame::UpdateCommandStates() {
    for (const auto& [id, action] : actions_) UpdateCommandState(id, action);
}

QAction* CMainFrame::Action(int id) const {
    auto it = actions_.find(id);
    return it == actions_.end() ? nullptr : it->second;
}

void CMainFrame::BuildMenus() {
    for (const MenuDefinition& def : MenuBarLayout()) {
        QMenu* menu = menuBar()->addMenu(QString::fromUtf8(def.title));
        connect(menu, &QMenu::aboutToShow, this, [this] { UpdateCommandStates(); });
        if (!file_menu_) file_menu_ = menu;
        for (const MenuItem& item : def.items) {
            if (item.id == 0) {
                menu->addSeparator();
            } else if (item.id == command::FileMruFirst) {
                recent_place_ = menu->addSeparator();
                recent_place_->setVisible(false);
            } else {
                menu->addAction(MakeAction(item.id));
            }
        }
    }
}

void CMainFrame::BuildToolBar() {
    toolbar_ = new QToolBar(this);
    toolbar_->setObjectName(QStringLiteral("ToolBar128"));
    toolbar_->setIconSize(QSize(24, 24));
    toolbar_->setToolButtonStyle(Qt::ToolButtonTextOnly);
    for (int id : ToolBarLayout()) {
        if (id == 0) {
            toolbar_->addSeparator();
            continue;
        }
        QAction* a = MakeAction(id);
        toolbar_->addAction(a);
        if (QWidget* button = toolbar_->widgetForAction(a)) button->setToolTip(ShortText(CommandText(id)));
    }
}

void CMainFrame::DockToolBar() {
    if (!toolbar_) return;
    removeToolBar(toolbar_);
    addToolBar(Qt::TopToolBarArea, toolbar_);
    toolbar_->show();
}

void CMainFrame::BuildStatusBar() {
    QStatusBar* bar = statusBar();
    for (int pane = ModePane; pane <= ThinkingPane; ++pane) {
        auto* label = new QLabel(bar);
        const QString size_text = QString::fromUtf8(PaneSizeTexts[pane]);
        label->setMinimumWidth(label->fontMetrics().horizontalAdvance(size_text) + 8);
        label->setFrameStyle(QFrame::Panel | QFrame::Sunken);
        label->setText(pane == ThinkingPane ? QString() : size_text);
        bar->addPermanentWidget(label);
        panes_[pane] = label;
    }
}

void CMainFrame::SetPaneText(int pane, const QString& text) {
    if (pane == MessagePane) {
        statusBar()->showMessage(text);
    } else if (pane > MessagePane && pane <= ThinkingPane && panes_[pane]) {
        panes_[pane]->setText(text);
    }
}

QString CMainFrame::PaneText(int pane) const {
    if (pane == MessagePane) return statusBar()->currentMessage();
    if (pane > MessagePane && pane <= ThinkingPane && panes_[pane]) return panes_[pane]->text();
    return QString();
}

void CMainFrame::SetDocumentTitle(const std::string& name) {
    const QString doc = name.empty() ? QString::fromUtf8("無題") : QFileInfo(QString::fromStdString(name)).fileName();
    setWindowTitle(doc + QStringLiteral(" - ") + QString::fromUtf8(platform::AppTitle));
}

void CMainFrame::SetRecentFiles(const std::vector<std::string>& files) {
    for (QAction* a : recent_actions_) {
        file_menu_->removeAction(a);
        a->deleteLater();
    }
    recent_actions_.clear();
    if (!file_menu_ || !recent_place_) return;
    for (size_t i = 0; i < files.size() && i < platform::RecentFileList::Size; ++i) {
        const QString text = QStringLiteral("&%1 %2").arg(i + 1).arg(QString::fromStdString(files[i]));
        auto* a = new QAction(text, this);
        const int index = static_cast<int>(i);
        connect(a, &QAction::triggered, this, [this, index] {
            if (hooks_.open_recent) hooks_.open_recent(index);
        });
        file_menu_->insertAction(recent_place_, a);
        recent_actions_.push_back(a);
    }
    recent_place_->setVisible(!recent_actions_.empty());
}

void CMainFrame::Activate() {
    if (isMinimized()) showNormal();
    show();
    raise();
    activateWindow();
    // Then the dialog it shows, when one is open.
    if (QWidget* dialog = QApplication::activeModalWidget(); dialog && dialog != this) {
        dialog->raise();
        dialog->activateWindow();
    }
}

void CMainFrame::RestorePlacement() {
    platform::WindowPlacement placement;
    if (!platform::LoadWindowPlacement(profile_, &placement)) {
        placement = platform::WindowPlacement{};
        maximise_ = true;
    } else {
        // The program always starts with the normal show command.
        maximise_ = (placement.flags & platform::WindowPlacement::RestoreToMaximized) != 0;
    }
    std::vector<platform::PlacementRect> screens;
    for (QScreen* s : QGuiApplication::screens()) screens.push_back(ToPlacement(s->availableGeometry()));
    const platform::PlacementRect r = platform::ClampToScreens(placement.normal, screens);
    setGeometry(r.left, r.top, r.Width(), r.Height());
}

void CMainFrame::SavePlacement() {
    platform::WindowPlacement placement;
    placement.flags = isMaximized() ? platform::WindowPlacement::RestoreToMaximized : 0;
    placement.show_command = platform::WindowPlacement::ShowNormal;
    const QRect normal = isMaximized() || isMinimized() ? normalGeometry() : geometry();
    placement.normal = ToPlacement(normal);
    platform::SaveWindowPlacement(profile_, placement);
    platform::SaveBarState(profile_, saveState().toStdString());
}

void CMainFrame::closeEvent(QCloseEvent* event) {
    SavePlacement();
    QMainWindow::closeEvent(event);
}

void CMainFrame::showEvent(QShowEvent* event) {
    QMainWindow::showEvent(event);
    if (shown_) return;
    shown_ = true;
    // Without a board view the frame maximises itself after its first show.
    if (maximise_) QTimer::singleShot(0, this, [this] { showMaximized(); });
}

void CMainFrame::dragEnterEvent(QDragEnterEvent* event) {
    if (event->mimeData()->hasUrls() && event->mimeData()->urls().value(0).isLocalFile()) event->acceptProposedAction();
}

void CMainFrame::dropEvent(QDropEvent* event) {
    if (DropFiles(*event->mimeData())) event->acceptProposedAction();
}

bool CMainFrame::DropFiles(const QMimeData& data) {
    const QList<QUrl> urls = data.urls();
    if (urls.isEmpty() || !urls.front().isLocalFile()) return false;
    // One document: the first file is opened.
    if (hooks_.drop) hooks_.drop(urls.front().toLocalFile().toStdString());
    return true;
}
