// CProblemSelectDialog ("問題選択"): the 9 x 9 grid of problems to choose
// from, "リセット(&R)" to mark every problem unsolved again and "終了(&Q)" to
// leave.  A press in the grid is captured by the dialog and passed to the
// grid; the release there may choose a cell and end the dialog with IDOK.
#pragma once

#include <QDialog>

class CProblemGridWnd;
class QLabel;
class QPushButton;

class CProblemSelectDialog : public QDialog {
public:
    static constexpr const char* ResetQuestion = "初期状態（１問も解いていない状態）に戻します。よろしいですか。";
    // The grid's side in pixels (nine cells of 24).
    static constexpr int GridPixels = 216;

    explicit CProblemSelectDialog(QWidget* parent = nullptr);

    // IDOK with a chosen cell, or IDCANCEL.
    int DoModal() { return exec(); }
    CProblemGridWnd& Grid() { return *m_pGrid; }         // 1118
    QPushButton* ResetButton() const { return reset_; }  // 1116
    QPushButton* QuitButton() const { return quit_; }    // 2
    QLabel* Note() const { return note_; }               // 1137
    bool Capturing() const { return m_bCapture != 0; }

    // Button 1116.
    void OnReset();
    // The dialog's mouse, at dialog coordinates.
    void OnLButtonDown(int x, int y);
    void OnLButtonUp(int x, int y);

    void reject() override;  // Esc, the close box and "終了(&Q)"

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    CProblemGridWnd* m_pGrid;
    QPushButton* reset_ = nullptr;
    QPushButton* quit_ = nullptr;
    QLabel* note_ = nullptr;
    int m_bCapture = 0;
};
