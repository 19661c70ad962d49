// Screen designs: board pictures and layouts for six board sizes, the start
// menu's picture and item rectangles, and the list of piece sets, read once at
// start-up from "data/configV5.dat".
//
// The file is text in CP932 (converted to UTF-8 here).  Keyword lines begin
// with "%"; every other line is skipped wherever a keyword is looked for:
//
//   %total N                                 number of designs
//   then per design i = 0 .. N-1:
//   %number i BACKGROUND NAME                 background tile, design name
//   %data <39 values>                         six times: sizes 0..5
//   %menufile PICTURE WIDTH HEIGHT            start-menu picture base name
//   %menuitem LEFT TOP RIGHT BOTTOM           13 times: items 0..12
//   after the last design:
//   %koma M                                   number of piece sets
//   %data FILE DISPLAYNAME                    M times
//
// A "%data" layout line holds, in order of position k = 1..39: an int, the
// layout picture file name (k = 2), 30 ints (k = 3..32), the clock sheet file
// name (k = 33), 6 ints (k = 34..39).  Integers are C "%i" (decimal, 0x hex,
// leading-0 octal).  "%menufile" and "%menuitem" must start in column one;
// the other keywords are the first token of their line.  Names are single
// tokens of at most 63 CP932 bytes (longer ones are cut on a character
// boundary).
#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace platform {
class InputFile;
}

struct DesignRect {
    int left = 0, top = 0, right = 0, bottom = 0;
    friend bool operator==(const DesignRect&, const DesignRect&) = default;
};

// One board size's layout.  Values are read by their position k in the
// "%data" line (the table in the header comment).
struct DesignLayout {
    static constexpr int ValueCount = 37;

    std::string layout_picture;  // k = 2
    std::string clock_picture;   // k = 33
    // k = 1, then k = 3 .. 32, then k = 34, 35, 36, 38, 37, 39 in this order.
    int values[ValueCount] = {};

    // The integer at position k (1..39, not 2 or 33); 0 for other positions.
    int Value(int k) const;
    void SetValue(int k, int v);
    // Storage slot of position k in values[], or -1.
    static int SlotOf(int k);
};

struct StartMenuRecord {
    static constexpr int ItemCount = 13;
    std::string picture;  // base name: "<picture>0.bmp" and "<picture>3.bmp"
    int width = 0;
    int height = 0;
    DesignRect items[ItemCount];
};

// One design; singly linked in file order.  Each record frees the rest of
// the chain after it.
struct DesignData {
    static constexpr int SizeCount = 6;  // square 8n + 24 px for n = 0..5

    std::string name;
    std::string background;
    DesignLayout layouts[SizeCount];
    DesignLayout current;  // the chosen size as the view adjusts it
    StartMenuRecord menu;
    std::unique_ptr<DesignData> next;

    DesignData() = default;
    ~DesignData();  // frees the chain without recursion
    DesignData(const DesignData&) = delete;
    DesignData& operator=(const DesignData&) = delete;
};

// The design list and the two piece-set name lists, as the application owns
// them.  Index lookups out of range give null.
class DesignSet {
public:
    // Reads the design file; false on any failure, with nothing kept and
    // LastError() saying why and at which line.
    bool Load(const std::string& path);
    // The same from the file's bytes.
    bool LoadFromText(std::string_view bytes);
    bool Read(platform::InputFile& file);
    // Empties the lists and the reason.
    void Clear();

    // Why the last read was refused ("line 7: %menuitem needs four
    // numbers"); empty after a read that succeeded.
    const std::string& LastError() const { return last_error_; }

    const DesignData* Head() const { return head_.get(); }
    DesignData* Head() { return head_.get(); }
    int DesignCount() const { return design_count_; }
    const DesignData* Design(int index) const;
    DesignData* Design(int index);

    int PieceSetCount() const { return static_cast<int>(piece_files_.size()); }
    const std::string* PieceSetFile(int index) const;
    const std::string* PieceSetName(int index) const;
    const std::vector<std::string>& PieceSetFiles() const { return piece_files_; }
    const std::vector<std::string>& PieceSetNames() const { return piece_names_; }

private:
    std::unique_ptr<DesignData> head_;
    int design_count_ = 0;
    std::vector<std::string> piece_files_;
    std::vector<std::string> piece_names_;
    std::string last_error_;
};

// Removes leading white space from the line, cuts the leading run of
// characters other than blank, tab, LF and CR as the token and removes it and
// the white space after it; false (line only trimmed) when it is empty.
bool NextDataToken(std::string& line, std::string& token);
// Cuts the next token only when it is decimal digits alone and fits an int.
bool NextDataInt(std::string& line, int& value);
