#include "app/dialogs/teban_dialog.h"

#include <QGridLayout>
#include <QLabel>
#include <QPushButton>

CTebanDialog::CTebanDialog(QWidget* parent) : QDialog(parent) {
    setWindowTitle(QString::fromUtf8("手番選択"));
    setWindowFlags(windowFlags() & ~Qt::WindowContextHelpButtonHint);
    auto* grid = new QGridLayout(this);
    start_text_ = new QLabel(QString::fromUtf8("先手番で始まります"), this);
    grid->addWidget(start_text_, 0, 0, 1, 2);
    grid->addWidget(new QLabel(QString::fromUtf8("どちらの手番をとりますか"), this), 1, 0, 1, 2);
    sente_ = new QPushButton(QString::fromUtf8("先手(&S)"), this);
    gote_ = new QPushButton(QString::fromUtf8("後手(&G)"), this);
    sente_->setDefault(true);
    grid->addWidget(sente_, 2, 0);
    grid->addWidget(gote_, 2, 1);
    connect(sente_, &QPushButton::clicked, this, [this] { OnSente(); });
    connect(gote_, &QPushButton::clicked, this, [this] { OnGote(); });
}
