#include "app/training_table.h"

#include <algorithm>
#include <climits>
#include <cstdlib>

#include "platform/text.h"

namespace {

bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }
bool IsSpace(char c) { return IsBlank(c) || c == '\v' || c == '\f'; }

// atoi with its overflow tamed: optional sign, leading digits, the rest ignored.
int DecimalPrefix(const std::string& s) {
    size_t i = 0;
    while (i < s.size() && IsSpace(s[i])) ++i;
    bool negative = false;
    if (i < s.size() && (s[i] == '+' || s[i] == '-')) negative = s[i++] == '-';
    long long v = 0;
    for (; i < s.size() && s[i] >= '0' && s[i] <= '9'; ++i) {
        v = v * 10 + (s[i] - '0');
        if (v > static_cast<long long>(INT_MAX) + 1) v = static_cast<long long>(INT_MAX) + 1;
    }
    if (negative) v = -v;
    if (v > INT_MAX) v = INT_MAX;
    return static_cast<int>(v);
}

// Largest entry count read; a count beyond it cannot describe a real table.
constexpr int MaxEntries = 1000;

}  // namespace

bool CTagFile::Open(const std::string& path) {
    auto f = std::make_unique<platform::DiskInputFile>();
    if (!f->Open(path)) return false;
    file_ = std::move(f);
    line_.clear();
    return true;
}

bool CTagFile::NextTag() {
    line_.clear();
    if (!file_) return false;
    std::string line;
    while (file_->ReadLine(line)) {
        size_t i = 0;
        while (i < line.size() && IsSpace(line[i])) ++i;
        if (i < line.size() && line[i] == '%') {
            line_ = line.substr(i);
            return true;
        }
    }
    return false;
}

bool CTagFile::NextToken(std::string& token) {
    size_t i = 0;
    while (i < line_.size() && IsSpace(line_[i])) ++i;
    size_t end = i;
    while (end < line_.size() && !IsBlank(line_[end])) ++end;
    if (end == i) {
        line_.clear();
        return false;
    }
    token = line_.substr(i, end - i);
    while (end < line_.size() && IsSpace(line_[end])) ++end;
    line_.erase(0, end);
    return true;
}

bool CTagFile::IntOf(const std::string& token, int& value) {
    const int v = DecimalPrefix(token);
    if (token != "0" && v == 0) return false;
    value = v;
    return true;
}

bool CTagFile::NextInt(int& value) {
    std::string token;
    return NextToken(token) && IntOf(token, value);
}

int TrainingTable::HandicapCode(std::string_view keyword) {
    struct Entry {
        const char* name;
        int code;
    };
    static constexpr Entry HandicapTable[] = {{"HIRATE", 0},   {"KYOU", 1},   {"KAKU", 256}, {"HISHA", 512},
                                              {"HIKYOU", 513}, {"2MAI", 768}, {"4MAI", 771}, {"6MAI", 783}};
    for (const Entry& e : HandicapTable)
        if (keyword == e.name) return e.code;
    return -1;
}

bool TrainingTable::Load(const std::string& path) {
    CTagFile file;
    if (!file.Open(path)) {
        // No table was read: nothing of an earlier one stays current.
        current_ = nullptr;
        loaded_ = false;
        last_error_ = platform::OpenReason(path);
        return false;
    }
    return Read(file);
}

bool TrainingTable::LoadFromText(std::string_view bytes) {
    CTagFile file(std::make_unique<platform::MemoryInputFile>(bytes));
    return Read(file);
}

bool TrainingTable::Read(CTagFile& file) {
    current_ = nullptr;
    loaded_ = false;
    last_error_.clear();
    std::string token;

    auto refuse = [&](const std::string& what) {
        last_error_ = platform::LineReason(file.LineNumber(), what);
        return false;
    };
    // The next "%" line must be the keyword; where tells which one is wanted.
    // The file's own words go into a reason as UTF-8.
    auto keyword = [&](const char* want, const std::string& where = "") {
        if (!file.NextTag()) {
            // The line after the last one is where the keyword was wanted.
            last_error_ =
                platform::LineReason(file.LineNumber() + 1, std::string("the file ends before ") + want + where);
            return false;
        }
        file.NextToken(token);  // never empty: the line begins with "%"
        if (token != want)
            return refuse(std::string("expected ") + want + where + ", found " + platform::Cp932ToUtf8(token));
        return true;
    };
    // The next value of the current line as an int, named for the reason.
    auto number = [&](const std::string& line_kind, const std::string& what, int& value) {
        if (!file.NextToken(token)) return refuse(line_kind + " ends before " + what);
        if (!CTagFile::IntOf(token, value))
            return refuse(line_kind + ": " + what + " " + platform::Cp932ToUtf8(token) + " is not a number");
        return true;
    };

    if (!keyword("%name")) return false;
    for (std::string& name : names_) {
        if (!file.NextToken(token)) return refuse("%name needs three dojo names");
        name = platform::Cp932ToUtf8(token);
    }
    int count = 0;
    if (!keyword("%count") || !number("%count", "the number of entries", count)) return false;
    // The selection needs an entry; a count beyond any real table is refused
    // before anything is allocated for it.
    if (count < 1 || count > MaxEntries)
        return refuse("%count " + std::to_string(count) + " is outside 1.." + std::to_string(MaxEntries));
    entries_.clear();
    entries_.reserve(static_cast<size_t>(count));
    entry_count_ = 0;

    static const char* const ClockNames[] = {"the user's main time",   "the user's byoyomi",
                                             "the user's periods",     "the computer's main time",
                                             "the computer's byoyomi", "the computer's periods"};
    for (int e = 0; e < count; ++e) {
        TrainingEntry& entry = entries_.emplace_back();
        const std::string of_entry = " of entry " + std::to_string(e);
        if (!keyword("%time", of_entry) || !number("%time", "the speed threshold", entry.speed_threshold)) return false;
        for (int r = 0; r < TrainingEntry::RowCount; ++r) {
            TrainingRow& row = entry.rows[r];
            const std::string where = " for dojo " + std::to_string(r / TrainingEntry::RankCount) + " rank " +
                                      std::to_string(r % TrainingEntry::RankCount) + of_entry;
            if (!keyword("%data", where)) return false;
            int* fields[] = {&row.user_main,     &row.user_byoyomi,     &row.user_periods,
                             &row.computer_main, &row.computer_byoyomi, &row.computer_periods};
            for (int f = 0; f < 6; ++f) {
                if (!number("%data", ClockNames[f], *fields[f])) return false;
                // Clock values are counts of seconds and periods.
                if (*fields[f] < 0)
                    return refuse("%data: " + std::string(ClockNames[f]) + " " + std::to_string(*fields[f]) +
                                  " is negative");
            }
            if (!file.NextToken(token)) return refuse("%data ends before the handicap");
            row.handicap = HandicapCode(token);
            if (row.handicap < 0) return refuse("%data: unknown handicap " + platform::Cp932ToUtf8(token));
            if (!number("%data", "the user's side", row.user_side)) return false;
            // The side picks a player slot later: only 0, 1 and 2 mean anything.
            if (row.user_side < 0 || row.user_side > 2)
                return refuse("%data: the user's side " + std::to_string(row.user_side) + " is not 0, 1 or 2");
        }
        entry_count_ = static_cast<int>(entries_.size());
    }
    file.Close();
    current_ = &entries_.front();
    loaded_ = true;
    return true;
}

void TrainingTable::SelectBySpeed(int speed) {
    if (!loaded_ || entries_.empty()) {
        current_ = nullptr;
        return;
    }
    const int n = std::min(entry_count_, static_cast<int>(entries_.size()));
    for (int i = 0; i < n; ++i) {
        if (entries_[static_cast<size_t>(i)].speed_threshold <= speed) {
            current_ = &entries_[static_cast<size_t>(i)];
            return;
        }
    }
    current_ = &entries_[static_cast<size_t>(n - 1)];
}

const std::string& TrainingTable::DojoName(int dojo) const {
    static const std::string NoName;
    if (dojo < 0 || dojo >= TrainingEntry::DojoCount) return NoName;
    return names_[dojo];
}

const TrainingEntry* TrainingTable::Entry(int index) const {
    if (index < 0 || index >= entry_count_ || index >= static_cast<int>(entries_.size())) return nullptr;
    return &entries_[static_cast<size_t>(index)];
}

const TrainingRow* TrainingTable::Row(int dojo, int rank) const {
    if (!current_ || dojo < 0 || dojo >= TrainingEntry::DojoCount || rank < 0 || rank >= TrainingEntry::RankCount)
        return nullptr;
    return &current_->rows[dojo * TrainingEntry::RankCount + rank];
}
