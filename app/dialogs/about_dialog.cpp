#include "app/dialogs/about_dialog.h"

#include <QApplication>
#include <QDialogButtonBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QStyle>
#include <QVBoxLayout>
#include <cstdio>

std::string AboutMemoryText(const platform::MemoryFigures& f) {
    char text[128];
    std::snprintf(text, sizeof text, "Total:%lldMB+%lldMB  Avail:%lldMB+%lldMB", static_cast<long long>(f.total_mb),
                  static_cast<long long>(f.total_swap_mb), static_cast<long long>(f.avail_mb),
                  static_cast<long long>(f.avail_swap_mb));
    return text;
}

CAboutDlg::CAboutDlg(const std::string& os_text, const std::string& memory_text, QWidget* parent) : QDialog(parent) {
    setWindowTitle(QString::fromUtf8("翠嶺将棋２ Olva のﾊﾞｰｼﾞｮﾝ情報"));
    setWindowFlags(windowFlags() & ~Qt::WindowContextHelpButtonHint);
    auto* layout = new QVBoxLayout(this);

    auto* top = new QHBoxLayout;
    auto* icon = new QLabel(this);
    const QIcon app_icon = QApplication::windowIcon().isNull() ? style()->standardIcon(QStyle::SP_ComputerIcon)
                                                               : QApplication::windowIcon();
    icon->setPixmap(app_icon.pixmap(32, 32));
    top->addWidget(icon);
    auto* title = new QGroupBox(QString::fromUtf8("翠嶺将棋２ Olva ① 段位戦記"), this);
    auto* title_layout = new QVBoxLayout(title);
    title_layout->addWidget(new QLabel(QStringLiteral("Version: 1.01"), title));
    top->addWidget(title, 1);
    layout->addLayout(top);

    auto* system = new QGroupBox(QString::fromUtf8("システム"), this);
    auto* grid = new QGridLayout(system);
    os_ = new QLabel(QString::fromStdString(os_text), system);
    memory_ = new QLabel(QString::fromStdString(memory_text), system);
    grid->addWidget(new QLabel(QString::fromUtf8("ＯＳ："), system), 0, 0);
    grid->addWidget(os_, 0, 1);
    grid->addWidget(new QLabel(QString::fromUtf8("メモリ："), system), 1, 0);
    grid->addWidget(memory_, 1, 1);
    layout->addWidget(system);

    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok, this);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    layout->addWidget(buttons);
}

QString CAboutDlg::OsText() const { return os_->text(); }
QString CAboutDlg::MemoryText() const { return memory_->text(); }
