// COptionSheet: the settings sheet, a dialog with one tab per page and the
// buttons OK ("IDOK", the default) and Cancel ("IDCANCEL").  DoModal fills
// every page and runs the sheet; OK reads every page back, and a page that
// refuses its values (the mate-search memory out of range) keeps the sheet
// open on that page.
//
// Keyboard: Ctrl+Tab and Ctrl+Shift+Tab change the page; a page shown takes
// the focus on its first control, and Tab walks its controls in the order
// they are listed (on the design page "list1139" the piece set, then
// "list1058" the design, whose entry Up and Down choose); Enter is OK, Esc
// Cancel.
#pragma once

#include <QDialog>
#include <string>
#include <vector>

class COptionPage;
class QDialogButtonBox;
class QTabWidget;

class COptionSheet : public QDialog {
public:
    explicit COptionSheet(const std::string& caption, QWidget* parent = nullptr);

    // Adds a page (owned by the sheet from then on) with its tab caption.
    void AddPage(COptionPage* page, const std::string& caption);
    // platform::IDOK or platform::IDCANCEL.
    int DoModal();

    QTabWidget* Tabs() const { return tabs_; }

    void accept() override;  // OK: every page's values read back

private:
    void FocusFirstControl(int index);

    QTabWidget* tabs_ = nullptr;
    QDialogButtonBox* buttons_ = nullptr;
    std::vector<COptionPage*> pages_;
    bool refused_ = false;  // a refused page is being shown
};
