// CNormalGameDialog ("通常対局"): the computer's level, from 0 up to the
// highest level the user has unlocked, and the user's side: "先手番(&S)"
// ends with 0 (the user moves first), "後手番(&G)" with 1; Esc and the close
// box with IDCANCEL, and then no game starts.
#pragma once

#include <QDialog>

class QComboBox;
class QPushButton;

// The computer's levels 0..6 as the list shows them.
inline constexpr int LevelCount = 7;
inline constexpr const char* LevelNameTable[LevelCount] = {
    "レベル０(初心者用)", "レベル１(弱)", "レベル２", "レベル３", "レベル４", "レベル５(強)", "レベル６(最強)"};

class CNormalGameDialog : public QDialog {
public:
    static constexpr int SenteChosen = 0, GoteChosen = 1;

    // max_level: the highest selectable level; level: the one preselected
    // (the caller keeps it within 0..max_level).
    CNormalGameDialog(int max_level, int level, QWidget* parent = nullptr);

    // SenteChosen, GoteChosen or IDCANCEL.
    int DoModal();
    // The chosen level (the list's index).
    int Level() const { return m_nLevel; }

    QComboBox* LevelList() const { return level_list_; }  // 1010
    QPushButton* SenteButton() const { return sente_; }   // 1007
    QPushButton* GoteButton() const { return gote_; }     // 1008

    void reject() override;  // Esc and the close box

private:
    void OnInitDialog();
    void OnSente();
    void OnGote();

    int m_nMaxLevel;
    int m_nLevel;
    QComboBox* level_list_ = nullptr;
    QPushButton* sente_ = nullptr;
    QPushButton* gote_ = nullptr;
};
