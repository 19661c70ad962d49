// The five pages of the settings sheet ("各種設定"): sound, design, computer,
// other and the user's name.  Each page holds its values in public members
// (what the view copies in before the sheet runs and out after OK), fills its
// controls from them in OnInitDialog and reads them back in SaveData.  The
// controls carry their resource numbers as object names ("check1051",
// "list1058", "edit1166", "slider1059", ...), so that a test or a script finds
// them by name.
#pragma once

#include <QWidget>
#include <functional>
#include <string>
#include <vector>

#include "platform/window.h"

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QSlider;

// What the sheet asks of each page: fill the controls when the sheet opens,
// read them back on OK (false keeps the sheet open on this page).
class COptionPage : public QWidget {
public:
    explicit COptionPage(QWidget* parent) : QWidget(parent) {}
    virtual void OnInitDialog() = 0;
    virtual bool SaveData() = 0;
    // After SaveData refused, with the page shown: the focus to the control
    // whose value was refused.
    virtual void FocusRefused() {}
};

// "音声": the seven sound switches.
class COptionPageSound : public COptionPage {
public:
    static constexpr int SwitchCount = 7;
    // The check boxes in the order of the sound switches: use voice, read
    // moves aloud, wait for the read-out, read during replay, byoyomi,
    // piece sound, greetings.
    static constexpr int SwitchIds[SwitchCount] = {1051, 1052, 1055, 1062, 1054, 1040, 1053};

    // has_voice_player: without one every check box is disabled.
    explicit COptionPageSound(bool has_voice_player, QWidget* parent = nullptr);

    void OnInitDialog() override;
    bool SaveData() override;
    // Clicks on 1051 and 1052.
    void OnUseVoice();
    void OnReadMoves();

    QCheckBox* Switch(int i) const { return checks_[i]; }

    // The switches in the order above, each 0 or 1.
    int m_bSwitch[SwitchCount] = {};

private:
    bool has_voice_player_;
    QCheckBox* checks_[SwitchCount] = {};
};

// "デザイン": the piece set (1139) and the board design (1058).
class COptionPageDesign : public COptionPage {
public:
    // The display names of the piece sets and the names of the designs in
    // list order; game_board_design is the setting chosen when the page's
    // design index is outside the list.
    COptionPageDesign(std::vector<std::string> piece_set_names, std::vector<std::string> design_names,
                      int game_board_design, QWidget* parent = nullptr);

    void OnInitDialog() override;
    bool SaveData() override;

    QComboBox* PieceSetList() const { return piece_sets_; }
    QComboBox* DesignList() const { return designs_; }

    int m_nPieceSet = -1;
    int m_nDesign = -1;

private:
    std::vector<std::string> piece_set_names_;
    std::vector<std::string> design_names_;
    int game_board_design_;
    QComboBox* piece_sets_ = nullptr;
    QComboBox* designs_ = nullptr;
};

// "コンピュータ": thinking ahead, the book, the measured speed with its
// re-measurement, the preferred strategy and the mate-search memory.
class COptionPageComputer : public COptionPage {
public:
    static constexpr int LowestMemory = 8;
    static constexpr const char* BookNames[] = {"使用しない", "定跡（小）", "定跡（中）", "定跡（大）"};
    static constexpr const char* StrategyNames[] = {"おまかせ", "居飛車", "振り飛車"};

    // measure asks for the speed measurement answering to the window it is
    // given (what the speed dialog runs).
    explicit COptionPageComputer(std::function<void(platform::WindowHandle)> measure, QWidget* parent = nullptr);

    void OnInitDialog() override;
    // The controls into the members, then the memory's range check: false,
    // after the range message, when it is outside 8..limit.
    bool SaveData() override;
    void FocusRefused() override;
    // Button 1159: the speed dialog; a measured speed replaces the page's.
    void OnRemeasure();
    // "%1 から %2 までの整数を入力してください。" for 8 and the limit.
    std::string RangeMessage() const;

    QLineEdit* MemoryEdit() const { return memory_; }

    int m_bThinkAhead = 0;
    int m_nBookSize = -1;
    int m_nSpeed = 0;
    int m_nStrategy = -1;
    int m_nMemory = 0;
    int m_nMemoryLimit = 1024;

private:
    // The members into the controls.
    void LoadData();

    std::function<void(platform::WindowHandle)> measure_;
    QCheckBox* think_ahead_ = nullptr;
    QComboBox* book_ = nullptr;
    QLineEdit* speed_ = nullptr;
    QPushButton* remeasure_ = nullptr;
    QComboBox* strategy_ = nullptr;
    QLineEdit* memory_ = nullptr;
    QLabel* memory_range_ = nullptr;
};

// "その他": the hint level, the replay speed slider and two checks.
class COptionPageOther : public COptionPage {
public:
    static constexpr const char* HintNames[] = {"短慮", "普通", "熟慮"};
    static constexpr int SliderMax = 10, SliderPage = 5;

    explicit COptionPageOther(QWidget* parent = nullptr);

    void OnInitDialog() override;
    bool SaveData() override;
    // The user moved the slider after the page was filled.
    bool SliderMoved() const { return slider_moved_; }

    QSlider* Slider() const { return slider_; }

    int m_nHintLevel = -1;
    int m_nSlider = 0;
    int m_bAnnounceCheck = 0;
    int m_bShowMovable = 0;

private:
    QComboBox* hint_ = nullptr;
    QSlider* slider_ = nullptr;
    QCheckBox* announce_ = nullptr;
    QCheckBox* movable_ = nullptr;
    bool slider_moved_ = false;
};

// "ユーザーの情報": the user's name (1060).
class COptionPageUser : public COptionPage {
public:
    explicit COptionPageUser(QWidget* parent = nullptr);

    void OnInitDialog() override;
    bool SaveData() override;

    std::string m_strName;  // UTF-8

private:
    QLineEdit* name_ = nullptr;
};
