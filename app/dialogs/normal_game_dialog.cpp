#include "app/dialogs/normal_game_dialog.h"

#include <QComboBox>
#include <QGridLayout>
#include <QLabel>
#include <QPushButton>
#include <algorithm>

#include "platform/dialogs.h"

CNormalGameDialog::CNormalGameDialog(int max_level, int level, QWidget* parent)
    : QDialog(parent), m_nMaxLevel(std::clamp(max_level, 0, LevelCount - 1)), m_nLevel(level) {
    setWindowTitle(QString::fromUtf8("通常対局"));
    setWindowFlags(windowFlags() & ~Qt::WindowContextHelpButtonHint);
    auto* grid = new QGridLayout(this);
    auto* label = new QLabel(QString::fromUtf8("コンピュータレベル(&L)："), this);
    level_list_ = new QComboBox(this);
    label->setBuddy(level_list_);
    grid->addWidget(label, 0, 0);
    grid->addWidget(level_list_, 0, 1, 1, 2);
    sente_ = new QPushButton(QString::fromUtf8("先手番(&S)"), this);
    gote_ = new QPushButton(QString::fromUtf8("後手番(&G)"), this);
    sente_->setDefault(true);
    grid->addWidget(sente_, 1, 1);
    grid->addWidget(gote_, 1, 2);
    connect(sente_, &QPushButton::clicked, this, [this] { OnSente(); });
    connect(gote_, &QPushButton::clicked, this, [this] { OnGote(); });
}

int CNormalGameDialog::DoModal() {
    OnInitDialog();
    return exec();
}

void CNormalGameDialog::OnInitDialog() {
    level_list_->clear();
    for (int level = 0; level <= m_nMaxLevel; ++level) level_list_->addItem(QString::fromUtf8(LevelNameTable[level]));
    level_list_->setCurrentIndex(m_nLevel >= 0 && m_nLevel <= m_nMaxLevel ? m_nLevel : -1);
}

void CNormalGameDialog::OnSente() {
    m_nLevel = level_list_->currentIndex();
    done(SenteChosen);
}

void CNormalGameDialog::OnGote() {
    m_nLevel = level_list_->currentIndex();
    done(GoteChosen);
}

void CNormalGameDialog::reject() { done(platform::IDCANCEL); }
