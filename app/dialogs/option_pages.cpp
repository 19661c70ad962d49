#include "app/dialogs/option_pages.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalBlocker>
#include <QSlider>
#include <QVBoxLayout>

#include "app/dialogs/speed_dialog.h"
#include "platform/dialogs.h"
#include "platform/profile.h"

namespace {

QString Text(const char* utf8) { return QString::fromUtf8(utf8); }

QString IdName(const char* kind, int id) { return QString::fromUtf8(kind) + QString::number(id); }

QCheckBox* NewCheck(QWidget* parent, int id, const char* text) {
    auto* box = new QCheckBox(Text(text), parent);
    box->setObjectName(IdName("check", id));
    return box;
}

QComboBox* NewList(QWidget* parent, int id) {
    auto* list = new QComboBox(parent);
    list->setObjectName(IdName("list", id));
    return list;
}

QLineEdit* NewEdit(QWidget* parent, int id) {
    auto* edit = new QLineEdit(parent);
    edit->setObjectName(IdName("edit", id));
    return edit;
}

// A list filled with names whose selection is index, none when it is
// outside the list.
void FillList(QComboBox* list, const auto& names, int index) {
    const QSignalBlocker quiet(list);
    list->clear();
    for (const auto& name : names) list->addItem(QString::fromUtf8(name));
    list->setCurrentIndex(index >= 0 && index < list->count() ? index : -1);
}

int Checked(const QCheckBox* box) { return box->isChecked() ? 1 : 0; }

}  // namespace

// ---- sound ----

COptionPageSound::COptionPageSound(bool has_voice_player, QWidget* parent)
    : COptionPage(parent), has_voice_player_(has_voice_player) {
    static constexpr const char* Texts[SwitchCount] = {
        "音声を使用", "読み上げ", "読み上げ終了を待つ", "棋譜再生時読み上げ", "秒読み", "駒音", "挨拶"};
    auto* layout = new QVBoxLayout(this);
    for (int i = 0; i < SwitchCount; ++i) {
        checks_[i] = NewCheck(this, SwitchIds[i], Texts[i]);
        layout->addWidget(checks_[i]);
    }
    layout->addStretch();
    connect(checks_[0], &QCheckBox::clicked, this, [this] { OnUseVoice(); });
    connect(checks_[1], &QCheckBox::clicked, this, [this] { OnReadMoves(); });
}

void COptionPageSound::OnInitDialog() {
    for (int i = 0; i < SwitchCount; ++i) checks_[i]->setChecked(m_bSwitch[i] != 0);
    if (has_voice_player_) {
        OnReadMoves();
        OnUseVoice();
    } else {
        for (QCheckBox* box : checks_) box->setEnabled(false);
    }
}

bool COptionPageSound::SaveData() {
    for (int i = 0; i < SwitchCount; ++i) m_bSwitch[i] = Checked(checks_[i]);
    return true;
}

void COptionPageSound::OnUseVoice() {
    const bool on = checks_[0]->isChecked();
    for (int i = 1; i < SwitchCount; ++i) checks_[i]->setEnabled(on);
    // The wait belongs to the read-out.
    if (on) OnReadMoves();
}

void COptionPageSound::OnReadMoves() { checks_[2]->setEnabled(checks_[1]->isChecked()); }

// ---- design ----

COptionPageDesign::COptionPageDesign(std::vector<std::string> piece_set_names, std::vector<std::string> design_names,
                                     int game_board_design, QWidget* parent)
    : COptionPage(parent),
      piece_set_names_(std::move(piece_set_names)),
      design_names_(std::move(design_names)),
      game_board_design_(game_board_design) {
    auto* grid = new QGridLayout(this);
    piece_sets_ = NewList(this, 1139);
    designs_ = NewList(this, 1058);
    auto* piece_label = new QLabel(Text("駒："), this);
    auto* design_label = new QLabel(Text("背景："), this);
    piece_label->setBuddy(piece_sets_);
    design_label->setBuddy(designs_);
    grid->addWidget(piece_label, 0, 0);
    grid->addWidget(piece_sets_, 0, 1);
    grid->addWidget(design_label, 1, 0);
    grid->addWidget(designs_, 1, 1);
    grid->setRowStretch(2, 1);
}

void COptionPageDesign::OnInitDialog() {
    const int sets = static_cast<int>(piece_set_names_.size());
    FillList(piece_sets_, piece_set_names_, m_nPieceSet >= 0 && m_nPieceSet < sets ? m_nPieceSet : 0);
    const int designs = static_cast<int>(design_names_.size());
    int design = 0;
    if (m_nDesign >= 0 && m_nDesign < designs)
        design = m_nDesign;
    else if (game_board_design_ >= 0 && game_board_design_ < designs)
        design = game_board_design_;
    FillList(designs_, design_names_, design);
}

bool COptionPageDesign::SaveData() {
    m_nPieceSet = piece_sets_->currentIndex();
    m_nDesign = designs_->currentIndex();
    return true;
}

// ---- computer ----

COptionPageComputer::COptionPageComputer(std::function<void(platform::WindowHandle)> measure, QWidget* parent)
    : COptionPage(parent), measure_(std::move(measure)) {
    auto* grid = new QGridLayout(this);
    int row = 0;
    think_ahead_ = NewCheck(this, 1140, "先読み機能");
    grid->addWidget(think_ahead_, row++, 0, 1, 3);

    book_ = NewList(this, 1164);
    grid->addWidget(new QLabel(Text("使用する定跡："), this), row, 0);
    grid->addWidget(book_, row++, 1, 1, 2);

    speed_ = NewEdit(this, 1162);
    speed_->setReadOnly(true);
    speed_->setFocusPolicy(Qt::ClickFocus);
    remeasure_ = new QPushButton(Text("再測定"), this);
    remeasure_->setObjectName(IdName("button", 1159));
    remeasure_->setAutoDefault(false);
    grid->addWidget(new QLabel(Text("コンピュータ速度（道場破り用）："), this), row, 0);
    grid->addWidget(speed_, row, 1);
    grid->addWidget(remeasure_, row++, 2);

    strategy_ = NewList(this, 1165);
    grid->addWidget(new QLabel(Text("好みの戦形："), this), row, 0);
    grid->addWidget(strategy_, row++, 1, 1, 2);

    memory_ = NewEdit(this, 1166);
    memory_range_ = new QLabel(this);
    memory_range_->setObjectName(IdName("text", 1167));
    auto* memory_row = new QHBoxLayout;
    memory_row->addWidget(memory_);
    memory_row->addWidget(new QLabel(Text("MB"), this));
    memory_row->addWidget(memory_range_);
    grid->addWidget(new QLabel(Text("詰将棋用メモリサイズ："), this), row, 0);
    grid->addLayout(memory_row, row++, 1, 1, 2);
    grid->setRowStretch(row, 1);
    connect(remeasure_, &QPushButton::clicked, this, [this] { OnRemeasure(); });
}

void COptionPageComputer::OnInitDialog() {
    LoadData();
    memory_range_->setText(QString::fromUtf8("( 8 ～ %1 MB)").arg(m_nMemoryLimit));
}

void COptionPageComputer::LoadData() {
    think_ahead_->setChecked(m_bThinkAhead != 0);
    FillList(book_, BookNames, m_nBookSize);
    speed_->setText(QString::number(m_nSpeed));
    FillList(strategy_, StrategyNames, m_nStrategy);
    memory_->setText(QString::number(m_nMemory));
}

std::string COptionPageComputer::RangeMessage() const {
    return QString::fromUtf8("%1 から %2 までの整数を入力してください。")
        .arg(LowestMemory)
        .arg(m_nMemoryLimit)
        .toStdString();
}

bool COptionPageComputer::SaveData() {
    m_bThinkAhead = Checked(think_ahead_);
    m_nBookSize = book_->currentIndex();
    m_nStrategy = strategy_->currentIndex();
    bool number = false;
    const int memory = memory_->text().trimmed().toInt(&number);
    if (!number || memory < LowestMemory || memory > m_nMemoryLimit) {
        platform::Dialogs().MessageBox(window(), RangeMessage(), platform::AppTitle,
                                       platform::MB_OK | platform::MB_ICONEXCLAMATION);
        return false;
    }
    m_nMemory = memory;
    return true;
}

void COptionPageComputer::FocusRefused() {
    memory_->setFocus(Qt::OtherFocusReason);
    memory_->selectAll();
}

void COptionPageComputer::OnRemeasure() {
    CSpeedDialog dialog(measure_, this);
    if (dialog.DoModal() != 0) return;
    // The other controls keep what the user has set so far.
    m_nSpeed = dialog.MeasuredSpeed();
    speed_->setText(QString::number(m_nSpeed));
}

// ---- other ----

COptionPageOther::COptionPageOther(QWidget* parent) : COptionPage(parent) {
    auto* grid = new QGridLayout(this);
    hint_ = NewList(this, 1083);
    grid->addWidget(new QLabel(Text("ヒントのレベル："), this), 0, 0);
    grid->addWidget(hint_, 0, 1, 1, 3);

    slider_ = new QSlider(Qt::Horizontal, this);
    slider_->setObjectName(IdName("slider", 1059));
    grid->addWidget(new QLabel(Text("棋譜再生速度："), this), 1, 0);
    grid->addWidget(new QLabel(Text("速い"), this), 1, 1);
    grid->addWidget(slider_, 1, 2);
    grid->addWidget(new QLabel(Text("遅い"), this), 1, 3);

    announce_ = NewCheck(this, 1084, "王手を告げる");
    movable_ = NewCheck(this, 1122, "駒を動かせる場所を表示");
    grid->addWidget(announce_, 2, 0, 1, 4);
    grid->addWidget(movable_, 3, 0, 1, 4);
    grid->setRowStretch(4, 1);
    connect(slider_, &QSlider::valueChanged, this, [this](int) { slider_moved_ = true; });
}

void COptionPageOther::OnInitDialog() {
    FillList(hint_, HintNames, m_nHintLevel);
    const QSignalBlocker quiet(slider_);
    slider_->setRange(0, SliderMax);
    slider_->setSingleStep(1);
    slider_->setPageStep(SliderPage);
    slider_->setTickPosition(QSlider::TicksBelow);
    slider_->setTickInterval(1);
    slider_->setValue(m_nSlider);
    slider_moved_ = false;
    announce_->setChecked(m_bAnnounceCheck != 0);
    movable_->setChecked(m_bShowMovable != 0);
}

bool COptionPageOther::SaveData() {
    m_nHintLevel = hint_->currentIndex();
    m_nSlider = slider_->value();
    m_bAnnounceCheck = Checked(announce_);
    m_bShowMovable = Checked(movable_);
    return true;
}

// ---- user ----

COptionPageUser::COptionPageUser(QWidget* parent) : COptionPage(parent) {
    auto* grid = new QGridLayout(this);
    name_ = NewEdit(this, 1060);
    grid->addWidget(new QLabel(Text("名前："), this), 0, 0);
    grid->addWidget(name_, 0, 1);
    grid->setRowStretch(1, 1);
}

void COptionPageUser::OnInitDialog() { name_->setText(QString::fromStdString(m_strName)); }

bool COptionPageUser::SaveData() {
    m_strName = name_->text().toStdString();
    return true;
}
