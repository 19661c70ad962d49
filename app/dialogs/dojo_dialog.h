// CDojoDialog ("道場破り"): the dojo to challenge, with the user's rank and
// two newest results there; "成績クリア" forgets a dojo's rank and results
// after a Yes/No question.  The caller fills the ranks, histories and the
// chosen dojo and copies ranks and histories back whatever the result;
// "開始(&S)" ends with IDOK, Esc and the close box with IDCANCEL.
#pragma once

#include <QDialog>
#include <QString>
#include <string>

#include "app/dojo_ranks.h"

class QComboBox;
class QLabel;
class QPushButton;

class CDojoDialog : public QDialog {
public:
    // names: the three dojos' names (UTF-8).
    explicit CDojoDialog(const std::string (&names)[DojoCount], QWidget* parent = nullptr);

    // IDOK or IDCANCEL.
    int DoModal();

    // The rank text for a rank: "新規" for -1, the rank's name for 0..13,
    // else empty.
    static std::string RankText(int rank);

    void OnSelchangeDojo();
    void OnClearRecord();

    int m_nRank[DojoCount] = {-1, -1, -1};
    int m_nHistory[DojoCount] = {};
    int m_nDojo = -1;  // the chosen dojo (the list's index)
    QString m_strRank;
    QString m_strResults;

    QComboBox* DojoList() const { return dojo_list_; }   // 1018
    QLabel* RankLabel() const { return rank_; }          // 1044
    QLabel* ResultsLabel() const { return results_; }    // 1088
    QPushButton* StartButton() const { return start_; }  // 1
    QPushButton* ClearButton() const { return clear_; }  // 1138

    void accept() override;
    void reject() override;

private:
    void OnInitDialog();
    // Between the members and the controls (MFC's UpdateData).
    void ReadControls();
    void WriteControls();

    std::string names_[DojoCount];
    QComboBox* dojo_list_ = nullptr;
    QLabel* rank_ = nullptr;
    QLabel* results_ = nullptr;
    QPushButton* start_ = nullptr;
    QPushButton* clear_ = nullptr;
};
