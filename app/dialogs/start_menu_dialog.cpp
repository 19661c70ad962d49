#include "app/dialogs/start_menu_dialog.h"

#include <QMouseEvent>

#include "app/dialogs/start_menu_wnd.h"
#include "app/srs2_app.h"
#include "app/view/srs2_view.h"
#include "platform/dialogs.h"

CStartMenuDialog::CStartMenuDialog(const StartMenuRecord& menu, std::string install_folder, const RGBQUAD* colors,
                                   int option, QWidget* parent)
    : QDialog(parent), m_pPanel(new CStartMenuWnd(this)), m_strInstallFolder(std::move(install_folder)) {
    setWindowTitle(QString::fromUtf8(Caption));
    setWindowFlags(windowFlags() & ~Qt::WindowContextHelpButtonHint);
    setMouseTracking(true);
    // The panel's mouse comes through the dialog.
    m_pPanel->setAttribute(Qt::WA_TransparentForMouseEvents);
    m_pPanel->SetMenuRecord(menu);
    if (colors) m_pPanel->SetColorTable(colors);
    m_pPanel->SetOption(option);
}

int CStartMenuDialog::DoModal() {
    OnInitDialog();
    return exec();
}

void CStartMenuDialog::OnInitDialog() {
    const StartMenuRecord& menu = m_pPanel->MenuRecord();
    m_pPanel->SetItemRects(menu.items);
    setFixedSize(menu.width, menu.height);
    m_pPanel->setGeometry(0, 0, menu.width, menu.height);
    m_pPanel->LoadBitmaps(m_strInstallFolder);
}

void CStartMenuDialog::reject() { done(platform::IDCANCEL); }

void CStartMenuDialog::mouseMoveEvent(QMouseEvent* event) {
    const QPoint p = event->position().toPoint();
    m_pPanel->OnMouseMove(p.x(), p.y());
}

void CStartMenuDialog::mousePressEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton) return QDialog::mousePressEvent(event);
    const QPoint p = event->position().toPoint();
    m_pPanel->OnLButtonDown(p.x(), p.y());
}

void CStartMenuDialog::mouseReleaseEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton) return QDialog::mouseReleaseEvent(event);
    const QPoint p = event->position().toPoint();
    m_pPanel->OnLButtonUp(p.x(), p.y());
}

int RunStartMenuDialog(CSRS2View& view, int& show_start_menu) {
    const DesignData* design = view.Design();
    CStartMenuDialog dialog(design ? design->menu : StartMenuRecord{}, view.App().InstallFolder(),
                            view.Pictures().ColorTable(), show_start_menu, &view);
    const int result = dialog.DoModal();
    show_start_menu = dialog.Panel().Option();
    const int item = dialog.Panel().ChosenItem();
    return result == platform::IDOK && item >= 0 && item <= 12 ? item : -1;
}
