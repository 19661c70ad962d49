// The start menu: a picture of thirteen buttons shown at start-up and for
// the file-new command; the view acts on the chosen item.
//
// CStartMenuDialog ("翠嶺将棋２Olva①段位戦記") holds the panel at its
// top-left corner, its client area exactly the picture's size, and passes
// its mouse to the panel.  A chosen item ends it with IDOK; Esc and the close
// box end it with IDCANCEL.
#pragma once

#include <QDialog>
#include <string>

#include "app/design_data.h"
#include "app/dib.h"

class CSRS2View;
class CStartMenuWnd;

class CStartMenuDialog : public QDialog {
public:
    static constexpr const char* Caption = "翠嶺将棋２Olva①段位戦記";

    // The design's start-menu record, the install folder the pictures are
    // read from, the colours the panel starts from (the board view's table)
    // and the show-at-start option.
    CStartMenuDialog(const StartMenuRecord& menu, std::string install_folder, const RGBQUAD* colors, int option,
                     QWidget* parent = nullptr);

    // IDOK (an item was chosen) or IDCANCEL.
    int DoModal();
    CStartMenuWnd& Panel() { return *m_pPanel; }

    void reject() override;  // Esc and the close box

protected:
    void mouseMoveEvent(QMouseEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    void OnInitDialog();

    CStartMenuWnd* m_pPanel;
    std::string m_strInstallFolder;
};

// Runs the start-menu dialog for the view modally with the show-at-start
// option (item 12 toggles it; it comes back whatever the result) and returns
// the chosen item 0..11, or -1.
int RunStartMenuDialog(CSRS2View& view, int& show_start_menu);
