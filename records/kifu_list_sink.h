// KifuListSink: the line interface of the move-list window.  The record writes
// its listing into it (KifuList::WriteText); the window implements it.
#pragma once

#include <string>

class KifuListSink {
public:
    virtual ~KifuListSink() = default;
    // Adds a line (UTF-8) and returns the new number of lines.
    virtual int AddLine(const char* text) = 0;
    // Removes the last line when there is one.
    virtual void RemoveLastLine() = 0;
    // Removes all lines.
    virtual void ClearLines() = 0;
    // Copies line index into out when 0 <= index < count; false otherwise
    // (out untouched).
    virtual bool GetLine(int index, std::string& out) const = 0;
    // Selects that line; an index outside 0..count-1 removes the selection.
    virtual void SelectLine(int index) = 0;
};
