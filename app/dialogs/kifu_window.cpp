#include "app/dialogs/kifu_window.h"

#include <QListWidget>
#include <QSignalBlocker>
#include <QVBoxLayout>
#include <cstring>
#include <string_view>

#include "platform/text.h"

namespace {

// Longest prefix of a UTF-8 string of at most max_bytes bytes that ends on a
// character boundary.
std::string_view CutUtf8(std::string_view utf8, std::size_t max_bytes) {
    if (utf8.size() <= max_bytes) return utf8;
    std::size_t n = max_bytes;
    while (n > 0 && (static_cast<unsigned char>(utf8[n]) & 0xc0) == 0x80) --n;
    return utf8.substr(0, n);
}

}  // namespace

CKifuWindow::CKifuWindow(QWidget* parent) : QWidget(parent, Qt::Window) {
    setWindowTitle(QStringLiteral("棋譜"));
    setAttribute(Qt::WA_ShowWithoutActivating);
    setAttribute(Qt::WA_QuitOnClose, false);  // its close box only hides it
    list_ = new QListWidget(this);
    list_->setObjectName(QStringLiteral("list1066"));
    list_->setSelectionMode(QAbstractItemView::SingleSelection);
    list_->setUniformItemSizes(true);
    auto* layout = new QVBoxLayout(this);  // the list covers the whole client area
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(list_);
    // The selection, not the current row: a click moves the current row first
    // and selects afterwards, and the owner may set the selection back.
    QObject::connect(list_, &QListWidget::itemSelectionChanged, this, [this] { OnSelchangeList(SelectedLine()); });
}

CKifuWindow::~CKifuWindow() {
    // The owner may be on its way out: no callback from here on.
    callback_ = nullptr;
    list_->blockSignals(true);
}

int CKifuWindow::LineCount() const { return list_->count(); }

int CKifuWindow::AddLine(const char* text) {
    const QSignalBlocker quiet(list_);
    list_->addItem(QString::fromUtf8(text ? text : ""));
    return LineCount();
}

void CKifuWindow::RemoveLastLine() {
    if (LineCount() <= 0) return;
    const QSignalBlocker quiet(list_);
    delete list_->takeItem(LineCount() - 1);
}

void CKifuWindow::ClearLines() {
    const QSignalBlocker quiet(list_);
    list_->clear();
}

bool CKifuWindow::GetLine(int index, std::string& out) const {
    if (index < 0 || index >= LineCount()) return false;
    out = list_->item(index)->text().toStdString();
    return true;
}

bool CKifuWindow::GetLine(int index, char* buffer, std::size_t capacity, LineBytes bytes) const {
    std::string line;
    if (capacity == 0 || !GetLine(index, line)) return false;
    const std::size_t room = capacity - 1;
    std::string cp932;
    std::string_view kept;
    if (bytes == LineBytes::Cp932) {
        cp932 = platform::Utf8ToCp932(line);
        kept = platform::CutCp932(cp932, room);
    } else {
        kept = CutUtf8(line, room);
    }
    std::memcpy(buffer, kept.data(), kept.size());
    buffer[kept.size()] = '\0';
    return true;
}

void CKifuWindow::SelectLine(int index) {
    const QSignalBlocker quiet(list_);
    if (index < 0 || index >= LineCount()) {
        list_->setCurrentRow(-1);
        list_->clearSelection();
        return;
    }
    list_->setCurrentRow(index);
    list_->scrollToItem(list_->item(index));
}

int CKifuWindow::SelectedLine() const {
    const QList<QListWidgetItem*> selected = list_->selectedItems();
    return selected.isEmpty() ? -1 : list_->row(selected.front());
}

void CKifuWindow::OnSelchangeList(int row) {
    if (row < 0 || row >= LineCount() || !owner_ || !callback_) return;
    callback_(owner_, 0, row);
}
