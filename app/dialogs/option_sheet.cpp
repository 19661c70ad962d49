#include "app/dialogs/option_sheet.h"

#include <QDialogButtonBox>
#include <QPushButton>
#include <QTabWidget>
#include <QTimer>
#include <QVBoxLayout>

#include "app/dialogs/option_pages.h"
#include "platform/dialogs.h"

COptionSheet::COptionSheet(const std::string& caption, QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("sheet"));
    setWindowTitle(QString::fromStdString(caption));
    setWindowFlags(windowFlags() & ~Qt::WindowContextHelpButtonHint);
    auto* layout = new QVBoxLayout(this);
    tabs_ = new QTabWidget(this);
    tabs_->setObjectName(QStringLiteral("tabs"));
    layout->addWidget(tabs_);
    buttons_ = new QDialogButtonBox(this);
    QPushButton* ok = buttons_->addButton(QStringLiteral("OK"), QDialogButtonBox::AcceptRole);
    ok->setObjectName(QStringLiteral("IDOK"));
    ok->setDefault(true);
    QPushButton* cancel = buttons_->addButton(QString::fromUtf8("キャンセル"), QDialogButtonBox::RejectRole);
    cancel->setObjectName(QStringLiteral("IDCANCEL"));
    cancel->setAutoDefault(false);
    layout->addWidget(buttons_);
    connect(buttons_, &QDialogButtonBox::accepted, this, [this] { accept(); });
    connect(buttons_, &QDialogButtonBox::rejected, this, [this] { reject(); });
    // After the tab widget's own handling, which gives Ctrl+Tab's focus to
    // the tab bar.
    connect(tabs_, &QTabWidget::currentChanged, this, [this](int index) {
        if (!refused_) QTimer::singleShot(0, this, [this, index] { FocusFirstControl(index); });
    });
}

void COptionSheet::AddPage(COptionPage* page, const std::string& caption) {
    pages_.push_back(page);
    tabs_->addTab(page, QString::fromStdString(caption));
}

int COptionSheet::DoModal() {
    for (COptionPage* page : pages_) page->OnInitDialog();
    tabs_->setCurrentIndex(0);
    FocusFirstControl(0);
    return exec() == QDialog::Accepted ? platform::IDOK : platform::IDCANCEL;
}

void COptionSheet::accept() {
    for (COptionPage* page : pages_) {
        if (page->SaveData()) continue;
        refused_ = true;
        tabs_->setCurrentWidget(page);
        refused_ = false;
        page->FocusRefused();
        return;
    }
    QDialog::accept();
}

void COptionSheet::FocusFirstControl(int index) {
    QWidget* page = tabs_->widget(index);
    if (!page || tabs_->currentIndex() != index) return;
    // The first control in the tab chain that takes the focus from the keyboard.
    for (QWidget* w = page->nextInFocusChain(); w && w != page; w = w->nextInFocusChain()) {
        if (!page->isAncestorOf(w)) break;
        if (w->isEnabled() && (w->focusPolicy() & Qt::TabFocus)) {
            w->setFocus(Qt::TabFocusReason);
            return;
        }
    }
}
