// CTebanDialog ("手番選択"): which side the user takes.  "先手(&S)" and the
// dialog's OK (Enter) end it with 0, "後手(&G)" and its cancel (Esc, the
// close box) with 1.
#pragma once

#include <QDialog>

class QLabel;
class QPushButton;

class CTebanDialog : public QDialog {
public:
    static constexpr int SenteChosen = 0, GoteChosen = 1;

    explicit CTebanDialog(QWidget* parent = nullptr);

    int DoModal() { return exec(); }
    QLabel* StartText() const { return start_text_; }    // 1163
    QPushButton* SenteButton() const { return sente_; }  // 1086
    QPushButton* GoteButton() const { return gote_; }    // 1087

    void OnSente() { done(SenteChosen); }
    void OnGote() { done(GoteChosen); }
    void accept() override { OnSente(); }
    void reject() override { OnGote(); }

private:
    QLabel* start_text_ = nullptr;
    QPushButton* sente_ = nullptr;
    QPushButton* gote_ = nullptr;
};
