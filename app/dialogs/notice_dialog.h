// CNoticeDialog: the notice box that stands in for message boxes where the
// program must place a prompt or close it itself.  Up to three buttons,
// labelled from one text ("成(&Y)\n不成(&N)"), stand right-aligned under the
// message, and the box is sized to the message and the buttons.
//
// Results: the first button 0, the second 1 (also Esc and the close box),
// the third 2; WM_CLOSE_NOTICE (WM_USER+0x87) ends the box with -1.
#pragma once

#include <QDialog>
#include <QSize>
#include <string>
#include <vector>

#include "platform/window.h"

class QLabel;
class QPushButton;

class CNoticeDialog : public QDialog, public platform::Window {
public:
    static constexpr uint32_t WM_CLOSE_NOTICE = platform::WM_USER + 0x87;
    static constexpr int MaxButtons = 3;
    static constexpr int ResultClosed = -1;
    // How a coordinate of 0 or more is meant (its high 16 bits): the box's
    // left (top) edge, its centre, its right (bottom) edge.
    static constexpr int PlaceEdge = 0, PlaceCentre = 0x10000, PlaceFarEdge = 0x20000;
    // The template's button in dialog units and the font's height in points.
    static constexpr int ButtonWidthDlu = 50, ButtonHeightDlu = 14;
    static constexpr int FontPoints = 9;

    // x and y: -1 (either below 0) centres the box on the main window;
    // otherwise the low 16 bits are a screen coordinate and the high 16 bits
    // say which point of the box stands there (PlaceEdge, PlaceCentre,
    // PlaceFarEdge).
    CNoticeDialog(std::string caption, std::string message, std::string buttons, int x = -1, int y = -1,
                  QWidget* parent = nullptr);

    // Lays the box out and runs it modally; the result as above.
    int DoModal();

    // The message's lines as measured and shown.
    const std::vector<std::string>& Lines() const { return lines_; }
    // Label count (0..3) and the size of one button.
    int ButtonCount() const { return button_count_; }
    QSize ButtonSize() const { return button_size_; }
    QLabel* MessageLabel() const { return text_; }
    QPushButton* Button(int index) const { return index >= 0 && index < MaxButtons ? buttons_[index] : nullptr; }

    // Esc and the close box.
    void reject() override { done(1); }

protected:
    intptr_t OnMessage(uint32_t message, uintptr_t wparam, intptr_t lparam) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    void OnInitDialog();
    void PlaceBox();

    std::string caption_;
    std::string message_;
    std::string button_list_;
    int x_, y_;
    std::vector<std::string> lines_;
    QLabel* text_ = nullptr;
    QPushButton* buttons_[MaxButtons] = {};
    int button_count_ = 0;
    QSize button_size_;
};

// Splits a text at runs of CR and LF characters; empty lines vanish.
std::vector<std::string> SplitNoticeLines(const std::string& text);

// The 9-point proportional Gothic face of the program's dialogs.
QFont DialogFont();

// The document's prompts: the notice box without a parent, run modally.
int NoticeBox(const std::string& caption, const std::string& message, const std::string& buttons, int x = -1,
              int y = -1);
