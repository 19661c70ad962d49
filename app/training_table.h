// The dojo training table: per dojo and rank the handicap, both players'
// clocks and the user's side, read once at start-up from "data/training.dat".
//
// File format (CP932 text; lines not beginning with "%" after leading white
// space are ignored; the "%" lines must come in exactly this order):
//
//   %name DOJO0 DOJO1 DOJO2
//   %count N                          N >= 1 entries
//   then N times:
//   %time THRESHOLD                   speed threshold of the entry
//   %data UM UB UP CM CB CP HANDICAP SIDE    42 times: dojo 0 ranks 0..13,
//                                            dojo 1 ranks 0..13, dojo 2 ...
//
// UM/UB/UP: the user's main time (s, 0 none), byoyomi (s) and 60-second
// periods; CM/CB/CP the computer's; HANDICAP one of HIRATE KYOU KAKU HISHA
// HIKYOU 2MAI 4MAI 6MAI; SIDE 0 sente, 1 gote, 2 at random.  Integers are
// decimal with an optional sign; "0" is the only accepted spelling of zero.
// Entries stand in decreasing order of threshold: the first whose threshold
// is at most the measured speed (larger = slower machine) is chosen, else
// the last.
#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/file.h"

struct TrainingRow {
    int user_main = 0;     // seconds, 0 = none
    int user_byoyomi = 0;  // seconds
    int user_periods = 0;  // 60-second periods
    int computer_main = 0;
    int computer_byoyomi = 0;
    int computer_periods = 0;
    int handicap = 0;   // Teaiwari code
    int user_side = 0;  // 0 sente, 1 gote, 2 random at game start
};

struct TrainingEntry {
    static constexpr int DojoCount = 3;
    static constexpr int RankCount = 14;
    static constexpr int RowCount = DojoCount * RankCount;
    TrainingRow rows[RowCount];  // dojo * 14 + rank
    int speed_threshold = 0;
};

// "%"-tag line reader over a text file.
class CTagFile {
public:
    CTagFile() = default;
    explicit CTagFile(std::unique_ptr<platform::InputFile> file) : file_(std::move(file)) {}
    bool Open(const std::string& path);
    void Close() { file_.reset(); }

    // Reads lines (leading white space removed) up to the next non-empty one
    // that begins with "%"; false at the end of the file.
    bool NextTag();
    // Cuts the next token of the current line; false when the line is used up.
    bool NextToken(std::string& token);
    // Cuts the next token and converts it as atoi does; accepted when it is
    // exactly "0" or converts to a non-zero value (the token is consumed
    // either way).
    bool NextInt(int& value);
    // The conversion NextInt makes of a token.
    static bool IntOf(const std::string& token, int& value);

    const std::string& Line() const { return line_; }
    // Number of the file's line that NextTag made current (from 1); 0
    // before the first.
    int LineNumber() const { return file_ ? file_->LinesRead() : 0; }

private:
    std::unique_ptr<platform::InputFile> file_;
    std::string line_;
};

class TrainingTable {
public:
    // Teaiwari code of a handicap keyword, or -1.
    static int HandicapCode(std::string_view keyword);

    // Reads the table; false on a structural error, with no entry current
    // and LastError() saying why and at which line.
    bool Load(const std::string& path);
    bool LoadFromText(std::string_view bytes);
    bool Read(CTagFile& file);
    void SelectBySpeed(int speed);

    // Why the last read was refused ("line 9: unknown handicap 8MAI"); empty
    // after a read that succeeded.
    const std::string& LastError() const { return last_error_; }

    const std::string& DojoName(int dojo) const;  // UTF-8; empty out of range
    int EntryCount() const { return entry_count_; }
    const TrainingEntry* Current() const { return current_; }
    const TrainingEntry* Entry(int index) const;
    // The current entry's row, or null (no entry current, index out of range).
    const TrainingRow* Row(int dojo, int rank) const;

private:
    std::string names_[TrainingEntry::DojoCount];
    int entry_count_ = 0;
    const TrainingEntry* current_ = nullptr;
    bool loaded_ = false;  // SelectBySpeed chooses only from a complete table
    std::vector<TrainingEntry> entries_;
    std::string last_error_;
};
