#include "app/dialogs/dojo_first_rank_dialog.h"

#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>

#include "app/dojo_ranks.h"
#include "platform/dialogs.h"

CDojoFirstRankDialog::CDojoFirstRankDialog(QWidget* parent) : QDialog(parent) {
    setWindowTitle(QString::fromUtf8("あなたの段級位"));
    setWindowFlags(windowFlags() & ~Qt::WindowContextHelpButtonHint);
    auto* grid = new QGridLayout(this);
    dojo_name_ = new QLabel(QString::fromUtf8("激辛道場"), this);
    auto* first_line = new QHBoxLayout;
    first_line->setSpacing(0);
    first_line->addWidget(dojo_name_);
    first_line->addWidget(new QLabel(QString::fromUtf8("への初めての挑戦です。"), this));
    first_line->addStretch();
    grid->addLayout(first_line, 0, 0, 1, 2);
    grid->addWidget(new QLabel(QString::fromUtf8("どの段級位で申請しますか？"), this), 1, 0, 1, 2);
    rank_list_ = new QComboBox(this);
    for (int i = 0; i < ListedRanks; ++i)
        rank_list_->addItem(QString::fromUtf8(DojoRankNameTable[FirstListedRank + i]));
    grid->addWidget(rank_list_, 2, 0);
    ok_ = new QPushButton(QString::fromUtf8("OK"), this);
    ok_->setDefault(true);
    grid->addWidget(ok_, 2, 1);
    connect(ok_, &QPushButton::clicked, this, [this] { accept(); });
}

int CDojoFirstRankDialog::DoModal() {
    dojo_name_->setText(m_strDojoName);
    rank_list_->setCurrentIndex(m_nRank >= 0 && m_nRank < ListedRanks ? m_nRank : -1);
    return exec();
}

void CDojoFirstRankDialog::accept() {
    m_nRank = rank_list_->currentIndex();
    done(platform::IDOK);
}

void CDojoFirstRankDialog::reject() { done(platform::IDCANCEL); }
