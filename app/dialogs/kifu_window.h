// CKifuWindow: the floating move-list window "棋譜".  A resizable top-level
// window whose one list fills it; the record writes its listing into it
// through KifuListSink (line 0 the heading "=== 棋譜 ===", line k move k) and
// the view selects the line of the current move.  When the user selects a
// line, the window calls its owner's callback with (owner, 0, line).
//
// The window keeps its own line count (lines added less lines removed); it is
// the bound of every index test and always equals the number of lines in the
// list.  Selections made by the program (SelectLine, refilling) never call
// the callback; only the user's do.
#pragma once

#include <QWidget>
#include <cstddef>
#include <string>

#include "records/kifu_list_sink.h"

class CSRS2View;
class QListWidget;

class CKifuWindow : public QWidget, public KifuListSink {
public:
    // The owner's answer to a selection; a non-zero status is passed back.
    using SelectCallback = int (*)(CSRS2View* owner, int status, int line);
    // The bytes GetLine copies into a buffer.
    enum class LineBytes { Utf8, Cp932 };

    // parent owns the window (it is deleted with it) but the window is a
    // window of its own; null makes a window without an owner.
    explicit CKifuWindow(QWidget* parent = nullptr);
    ~CKifuWindow() override;

    void SetOwner(CSRS2View* owner) { owner_ = owner; }
    void SetCallback(SelectCallback callback) { callback_ = callback; }

    // KifuListSink.
    int AddLine(const char* text) override;
    void RemoveLastLine() override;
    void ClearLines() override;
    bool GetLine(int index, std::string& out) const override;
    void SelectLine(int index) override;

    // Line index into buffer, zero-terminated, at most capacity - 1 bytes of
    // it in the encoding asked for; a line that does not fit is cut at the
    // last whole character.  False (buffer untouched) for an index outside
    // 0..count-1 or a capacity of 0.
    bool GetLine(int index, char* buffer, std::size_t capacity, LineBytes bytes = LineBytes::Utf8) const;

    int LineCount() const;
    // The selected line, or -1.
    int SelectedLine() const;
    QListWidget* List() const { return list_; }

private:
    void OnSelchangeList(int row);

    QListWidget* list_ = nullptr;
    CSRS2View* owner_ = nullptr;
    SelectCallback callback_ = nullptr;
};
