// CDojoFirstRankDialog ("あなたの段級位"): on the first challenge of a dojo
// the user chooses the rank to start at, "４級" .. "四段".  OK ends with
// IDOK (the starting rank is the list's index + 3, so "４級" is rank 3),
// Esc and the close box with IDCANCEL.
#pragma once

#include <QDialog>
#include <QString>

class QComboBox;
class QLabel;
class QPushButton;

class CDojoFirstRankDialog : public QDialog {
public:
    // The rank of the list's first entry "４級".
    static constexpr int FirstListedRank = 3;
    static constexpr int ListedRanks = 8;

    explicit CDojoFirstRankDialog(QWidget* parent = nullptr);

    int DoModal();
    // The starting rank of a list index (-1, nothing chosen, gives 2).
    static int RankOfChoice(int index) { return index + FirstListedRank; }

    QString m_strDojoName;  // 1089
    int m_nRank = -1;       // the list's index

    QLabel* DojoNameLabel() const { return dojo_name_; }  // 1089
    QComboBox* RankList() const { return rank_list_; }    // 1090
    QPushButton* OkButton() const { return ok_; }         // 1

    void accept() override;
    void reject() override;

private:
    QLabel* dojo_name_ = nullptr;
    QComboBox* rank_list_ = nullptr;
    QPushButton* ok_ = nullptr;
};
