#include "app/dialogs/notice_dialog.h"

#include <QApplication>
#include <QFontMetrics>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <algorithm>

#include "platform/image.h"

namespace {

// Screen pixels per inch of the dialog templates' point sizes.
constexpr int TemplateDpi = 96;

int MulDiv(int a, int b, int c) { return (a * b + c / 2) / c; }

// The mnemonic letter of a label ("成(&Y)" -> 'Y'), or 0.
QChar Mnemonic(const QString& label) {
    for (qsizetype i = 0; i + 1 < label.size(); ++i) {
        if (label[i] != '&') continue;
        if (label[i + 1] != '&') return label[i + 1].toUpper();
        ++i;
    }
    return QChar();
}

// One coordinate of the box's outer edge from a placement value: the low 16
// bits are the point, the high 16 bits which point of the box it is.
int PlacedEdge(int value, int extent) {
    const int point = value & 0xffff;
    switch (value >> 16) {
    case 1: return point - extent / 2;
    case 2: return point - extent;
    default: return point;
    }
}

}  // namespace

std::vector<std::string> SplitNoticeLines(const std::string& text) {
    std::vector<std::string> lines;
    size_t start = 0;
    while (start < text.size()) {
        const size_t end = text.find_first_of("\r\n", start);
        const size_t stop = end == std::string::npos ? text.size() : end;
        if (stop > start) lines.push_back(text.substr(start, stop - start));
        if (end == std::string::npos) break;
        start = text.find_first_not_of("\r\n", end);
        if (start == std::string::npos) break;
    }
    return lines;
}

QFont DialogFont() {
    QFont font(platform::JapaneseFontFamily(true));
    font.setPixelSize(MulDiv(CNoticeDialog::FontPoints, TemplateDpi, 72));
    return font;
}

CNoticeDialog::CNoticeDialog(std::string caption, std::string message, std::string buttons, int x, int y,
                             QWidget* parent)
    : QDialog(parent),
      caption_(std::move(caption)),
      message_(std::move(message)),
      button_list_(std::move(buttons)),
      x_(x),
      y_(y) {
    // The template: caption, the message text 1124 and buttons 1, 2, 1146.
    setWindowTitle(QString::fromUtf8("お知らせ"));
    setWindowFlags(windowFlags() & ~Qt::WindowContextHelpButtonHint);
    setFont(DialogFont());
    text_ = new QLabel(QString::fromUtf8("メッセージ"), this);
    text_->setTextFormat(Qt::PlainText);
    text_->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    const char* template_labels[MaxButtons] = {"OK", "ｷｬﾝｾﾙ", ""};
    const QFontMetrics fm(font());
    const int base_x =
        (fm.horizontalAdvance(QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz")) / 26 + 1) / 2;
    button_size_ = QSize(MulDiv(ButtonWidthDlu, base_x, 4), MulDiv(ButtonHeightDlu, fm.height(), 8));
    for (int i = 0; i < MaxButtons; ++i) {
        buttons_[i] = new QPushButton(QString::fromUtf8(template_labels[i]), this);
        buttons_[i]->resize(button_size_);
        buttons_[i]->setAutoDefault(true);
        QObject::connect(buttons_[i], &QPushButton::clicked, this, [this, i] { done(i); });
    }
    buttons_[0]->setDefault(true);
}

int CNoticeDialog::DoModal() {
    OnInitDialog();
    return exec();
}

void CNoticeDialog::OnInitDialog() {
    setWindowTitle(QString::fromStdString(caption_));
    const QFontMetrics fm(font());
    lines_ = SplitNoticeLines(message_);
    int text_width = 0;
    for (const std::string& line : lines_)
        text_width = std::max(text_width, fm.horizontalAdvance(QString::fromStdString(line)));
    const int text_height = fm.height() * static_cast<int>(lines_.size());

    const std::vector<std::string> labels = SplitNoticeLines(button_list_);
    button_count_ = std::min(static_cast<int>(labels.size()), MaxButtons);
    for (int i = 0; i < MaxButtons; ++i) {
        if (i < button_count_) buttons_[i]->setText(QString::fromStdString(labels[i]));
        buttons_[i]->setVisible(i < button_count_);
    }

    const int w = button_size_.width(), h = button_size_.height();
    const int client_width = std::max(button_count_ * (w + 16) + 16, text_width + 32);
    const int client_height = h + text_height + 24;
    setFixedSize(client_width, client_height);

    QStringList shown;
    for (const std::string& line : lines_) shown << QString::fromStdString(line);
    text_->setText(shown.join('\n'));
    text_->setGeometry(16, 8, text_width, text_height);
    for (int i = 0; i < button_count_; ++i)
        buttons_[i]->move(client_width - button_count_ * (w + 16) + i * (w + 16), text_height + 16);
    if (button_count_ > 0) buttons_[0]->setFocus();
    PlaceBox();
}

void CNoticeDialog::PlaceBox() {
    winId();  // the window exists, so its frame is known
    const QSize box = frameGeometry().size();
    if (x_ >= 0 && y_ >= 0) {
        move(PlacedEdge(x_, box.width()), PlacedEdge(y_, box.height()));
        return;
    }
    // Centred on the main window, or on the screen without one.
    QWidget* main = parentWidget() ? parentWidget()->window() : QApplication::activeWindow();
    QRect area;
    if (main && main != this && main->isVisible()) {
        area = main->frameGeometry();
    } else if (const QScreen* screen = QGuiApplication::primaryScreen()) {
        area = screen->availableGeometry();
    }
    move(area.center().x() - box.width() / 2, area.center().y() - box.height() / 2);
}

intptr_t CNoticeDialog::OnMessage(uint32_t message, uintptr_t, intptr_t) {
    if (message == WM_CLOSE_NOTICE) done(ResultClosed);
    return 0;
}

void CNoticeDialog::keyPressEvent(QKeyEvent* event) {
    const int key = event->key();
    if ((key == Qt::Key_Return || key == Qt::Key_Enter) && event->modifiers() == Qt::NoModifier) {
        // The focused button, else the default (the first) as its command.
        for (int i = 0; i < button_count_; ++i)
            if (focusWidget() == buttons_[i]) {
                done(i);
                return;
            }
        done(0);
        return;
    }
    // A label's mnemonic letter alone presses its button, as in a dialog
    // whose focus is on a button.
    if (event->modifiers() == Qt::NoModifier && !event->text().isEmpty()) {
        const QChar typed = event->text()[0].toUpper();
        for (int i = 0; i < button_count_; ++i)
            if (!typed.isNull() && Mnemonic(buttons_[i]->text()) == typed) {
                done(i);
                return;
            }
    }
    QDialog::keyPressEvent(event);
}

int NoticeBox(const std::string& caption, const std::string& message, const std::string& buttons, int x, int y) {
    CNoticeDialog box(caption, message, buttons, x, y);
    return box.DoModal();
}
