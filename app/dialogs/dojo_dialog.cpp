#include "app/dialogs/dojo_dialog.h"

#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>

#include "platform/dialogs.h"
#include "platform/profile.h"

CDojoDialog::CDojoDialog(const std::string (&names)[DojoCount], QWidget* parent) : QDialog(parent) {
    for (int d = 0; d < DojoCount; ++d) names_[d] = names[d];
    setWindowTitle(QString::fromUtf8("道場破り"));
    setWindowFlags(windowFlags() & ~Qt::WindowContextHelpButtonHint);
    auto* grid = new QGridLayout(this);
    auto* dojo_label = new QLabel(QString::fromUtf8("道場(&D)："), this);
    dojo_list_ = new QComboBox(this);
    dojo_label->setBuddy(dojo_list_);
    grid->addWidget(dojo_label, 0, 0);
    grid->addWidget(dojo_list_, 0, 1, 1, 2);

    auto* record = new QGroupBox(QString::fromUtf8("この道場でのあなたの成績："), this);
    auto* inner = new QGridLayout(record);
    inner->addWidget(new QLabel(QString::fromUtf8("段位："), record), 0, 0);
    rank_ = new QLabel(QString::fromUtf8("？段"), record);
    inner->addWidget(rank_, 0, 1);
    inner->addWidget(new QLabel(QString::fromUtf8("最近の勝敗："), record), 1, 0);
    results_ = new QLabel(QString::fromUtf8("○●○"), record);
    inner->addWidget(results_, 1, 1);
    grid->addWidget(record, 1, 0, 1, 3);

    start_ = new QPushButton(QString::fromUtf8("開始(&S)"), this);
    start_->setDefault(true);
    clear_ = new QPushButton(QString::fromUtf8("成績クリア"), this);
    grid->addWidget(clear_, 2, 1);
    grid->addWidget(start_, 2, 2);
    connect(start_, &QPushButton::clicked, this, [this] { accept(); });
    connect(clear_, &QPushButton::clicked, this, [this] { OnClearRecord(); });
    connect(dojo_list_, &QComboBox::currentIndexChanged, this, [this](int) { OnSelchangeDojo(); });
}

int CDojoDialog::DoModal() {
    OnInitDialog();
    return exec();
}

std::string CDojoDialog::RankText(int rank) { return rank == -1 ? "新規" : DojoRankName(rank); }

void CDojoDialog::OnInitDialog() {
    const QSignalBlocker quiet(dojo_list_);
    dojo_list_->clear();
    for (const std::string& name : names_) dojo_list_->addItem(QString::fromStdString(name));
    dojo_list_->setCurrentIndex(m_nDojo >= 0 && m_nDojo < DojoCount ? m_nDojo : -1);
    OnSelchangeDojo();
}

void CDojoDialog::OnSelchangeDojo() {
    ReadControls();
    if (m_nDojo < 0 || m_nDojo >= DojoCount) return;
    m_strRank = QString::fromStdString(RankText(m_nRank[m_nDojo]));
    m_strResults = QString::fromStdString(DojoRecentResultsText(m_nHistory[m_nDojo]));
    WriteControls();
}

void CDojoDialog::OnClearRecord() {
    ReadControls();
    if (m_nDojo < 0 || m_nDojo >= DojoCount) return;
    const std::string question = names_[m_nDojo] + "での成績を消去してよろしいですか";
    if (platform::Dialogs().MessageBox(this, question, platform::AppTitle,
                                       platform::MB_YESNO | platform::MB_ICONQUESTION) != platform::IDYES)
        return;
    m_nRank[m_nDojo] = -1;
    m_nHistory[m_nDojo] = 0;
    OnSelchangeDojo();
}

void CDojoDialog::ReadControls() { m_nDojo = dojo_list_->currentIndex(); }

void CDojoDialog::WriteControls() {
    rank_->setText(m_strRank);
    results_->setText(m_strResults);
}

void CDojoDialog::accept() {
    ReadControls();
    done(platform::IDOK);
}

void CDojoDialog::reject() { done(platform::IDCANCEL); }
