#include "app/design_data.h"

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>

#include "platform/file.h"
#include "platform/text.h"

namespace {

constexpr size_t NameBytes = 63;  // a 64-byte field with its terminator

bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }
bool IsSpace(char c) { return IsBlank(c) || c == '\v' || c == '\f'; }

// A name from the file: cut to 63 CP932 bytes on a character boundary, then
// converted to UTF-8.
std::string NameFromFile(std::string_view cp932) { return platform::Cp932ToUtf8(platform::CutCp932(cp932, NameBytes)); }

// Reads values from a line as sscanf does with "%i" and "%s".
class Scanner {
public:
    explicit Scanner(std::string_view text) : text_(text) {}

    bool Int(int& value) {
        Skip();
        // strtol needs a terminated string: copy the run that can belong to a number.
        size_t end = pos_;
        while (end < text_.size() && !IsSpace(text_[end]) && end - pos_ < 64) ++end;
        const std::string run(text_.substr(pos_, end - pos_));
        char* stop = nullptr;
        errno = 0;
        const long v = std::strtol(run.c_str(), &stop, 0);
        if (stop == run.c_str()) return false;
        value = static_cast<int>(v < INT_MIN ? INT_MIN : v > INT_MAX ? INT_MAX : v);
        pos_ += static_cast<size_t>(stop - run.c_str());
        return true;
    }

    bool Str(std::string& value) {
        Skip();
        size_t end = pos_;
        while (end < text_.size() && !IsSpace(text_[end])) ++end;
        if (end == pos_) return false;
        value = NameFromFile(text_.substr(pos_, end - pos_));
        pos_ = end;
        return true;
    }

private:
    void Skip() {
        while (pos_ < text_.size() && IsSpace(text_[pos_])) ++pos_;
    }
    std::string_view text_;
    size_t pos_ = 0;
};

bool FirstTokenIs(const std::string& line, std::string& rest, const char* keyword) {
    rest = line;
    std::string token;
    if (!NextDataToken(rest, token)) return false;
    return token == keyword;
}

bool StartsWith(const std::string& line, const char* keyword) {
    return line.compare(0, std::strlen(keyword), keyword) == 0;
}

// Reads the 39 values of a "%data" layout line; on a missing or malformed
// value, false with its position k.
bool ReadLayout(const std::string& rest, DesignLayout& layout, int& bad_k) {
    Scanner s(rest);
    int v = 0;
    for (int k = 1; k <= 39; ++k) {
        bad_k = k;
        if (k == 2 || k == 33) {
            if (!s.Str(k == 2 ? layout.layout_picture : layout.clock_picture)) return false;
            continue;
        }
        if (!s.Int(v)) return false;
        layout.SetValue(k, v);
    }
    return true;
}

}  // namespace

int DesignLayout::SlotOf(int k) {
    if (k == 1) return 0;
    if (k >= 3 && k <= 32) return k - 2;
    switch (k) {
    case 34: return 31;
    case 35: return 32;
    case 36: return 33;
    case 38: return 34;
    case 37: return 35;
    case 39: return 36;
    default: return -1;
    }
}

int DesignLayout::Value(int k) const {
    const int s = SlotOf(k);
    return s < 0 ? 0 : values[s];
}

void DesignLayout::SetValue(int k, int v) {
    const int s = SlotOf(k);
    if (s >= 0) values[s] = v;
}

DesignData::~DesignData() {
    // Unlink the chain one by one so a long list does not recurse.
    std::unique_ptr<DesignData> rest = std::move(next);
    while (rest) rest = std::move(rest->next);
}

bool NextDataToken(std::string& line, std::string& token) {
    size_t i = 0;
    while (i < line.size() && IsSpace(line[i])) ++i;
    line.erase(0, i);
    size_t end = 0;
    while (end < line.size() && !IsBlank(line[end])) ++end;
    if (end == 0) return false;
    token = line.substr(0, end);
    size_t next = end;
    while (next < line.size() && IsSpace(line[next])) ++next;
    line.erase(0, next);
    return true;
}

bool NextDataInt(std::string& line, int& value) {
    std::string copy = line, token;
    if (!NextDataToken(copy, token)) {
        line = copy;  // only the leading white space goes
        return false;
    }
    if (token.find_first_not_of("0123456789") != std::string::npos) return false;
    long long v = 0;
    for (char c : token) {
        v = v * 10 + (c - '0');
        if (v > INT_MAX) return false;  // too large for the count it stands for
    }
    value = static_cast<int>(v);
    line = copy;
    return true;
}

void DesignSet::Clear() {
    head_.reset();
    design_count_ = 0;
    piece_files_.clear();
    piece_names_.clear();
    last_error_.clear();
}

const DesignData* DesignSet::Design(int index) const {
    if (index < 0 || index >= design_count_) return nullptr;
    const DesignData* d = head_.get();
    for (int i = 0; d && i < index; ++i) d = d->next.get();
    return d;
}

DesignData* DesignSet::Design(int index) {
    return const_cast<DesignData*>(static_cast<const DesignSet*>(this)->Design(index));
}

const std::string* DesignSet::PieceSetFile(int index) const {
    if (index < 0 || index >= PieceSetCount()) return nullptr;
    return &piece_files_[static_cast<size_t>(index)];
}

const std::string* DesignSet::PieceSetName(int index) const {
    if (index < 0 || index >= PieceSetCount()) return nullptr;
    return &piece_names_[static_cast<size_t>(index)];
}

bool DesignSet::Load(const std::string& path) {
    Clear();
    platform::DiskInputFile file;
    if (!file.Open(path)) {
        last_error_ = platform::OpenReason(path);
        return false;
    }
    return Read(file);
}

bool DesignSet::LoadFromText(std::string_view bytes) {
    platform::MemoryInputFile file(bytes);
    return Read(file);
}

bool DesignSet::Read(platform::InputFile& file) {
    Clear();
    std::unique_ptr<DesignData> head;
    DesignData* tail = nullptr;
    int count = 0;
    std::vector<std::string> files, names;
    std::string line, rest, token;

    // A refusal keeps nothing: head and the lists go with the locals.
    auto refuse = [&](const std::string& what) {
        last_error_ = platform::LineReason(file.LinesRead(), what);
        return false;
    };
    // The line after the last one is where the missing keyword was wanted.
    auto ends_before = [&](const std::string& what) {
        last_error_ = platform::LineReason(file.LinesRead() + 1, "the file ends before " + what);
        return false;
    };

    // 1. "%total N"
    int total = -1;
    while (total < 0) {
        if (!file.ReadLine(line)) return ends_before("%total");
        if (!FirstTokenIs(line, rest, "%total")) continue;
        if (!NextDataInt(rest, total)) return refuse("%total needs an unsigned number");
    }

    for (int i = 0; i < total; ++i) {
        auto design = std::make_unique<DesignData>();
        const std::string which = " of design " + std::to_string(i);
        // 2. "%number i BACKGROUND NAME"
        for (;;) {
            if (!file.ReadLine(line)) return ends_before("%number " + std::to_string(i));
            int n = 0;
            if (!FirstTokenIs(line, rest, "%number") || !NextDataInt(rest, n) || n != i) continue;
            std::string bg = "0", name = "0";
            if (NextDataToken(rest, token)) bg = token;
            if (NextDataToken(rest, token)) name = token;
            design->background = NameFromFile(bg);
            design->name = NameFromFile(name);
            break;
        }
        // 3. six "%data" layouts
        for (int size = 0; size < DesignData::SizeCount;) {
            if (!file.ReadLine(line)) return ends_before("%data line " + std::to_string(size + 1) + which);
            if (!FirstTokenIs(line, rest, "%data")) continue;
            int k = 0;
            if (!ReadLayout(rest, design->layouts[size], k))
                return refuse("%data needs 39 values; value " + std::to_string(k) +
                              (k == 2 || k == 33 ? " (a file name) is missing" : " is missing or not a number"));
            ++size;
        }
        // 4. "%menufile PICTURE WIDTH HEIGHT" from column one
        for (;;) {
            if (!file.ReadLine(line)) return ends_before("%menufile" + which);
            if (!StartsWith(line, "%menufile")) continue;
            Scanner s(std::string_view(line).substr(9));
            if (!s.Str(design->menu.picture) || !s.Int(design->menu.width) || !s.Int(design->menu.height))
                return refuse("%menufile needs a picture name, a width and a height");
            break;
        }
        // 5. 13 "%menuitem L T R B" from column one
        for (int item = 0; item < StartMenuRecord::ItemCount;) {
            if (!file.ReadLine(line)) return ends_before("%menuitem " + std::to_string(item) + which);
            if (!StartsWith(line, "%menuitem")) continue;
            Scanner s(std::string_view(line).substr(9));
            DesignRect& r = design->menu.items[item];
            if (!s.Int(r.left) || !s.Int(r.top) || !s.Int(r.right) || !s.Int(r.bottom))
                return refuse("%menuitem needs four numbers");
            ++item;
        }
        DesignData* raw = design.get();
        if (tail)
            tail->next = std::move(design);
        else
            head = std::move(design);
        tail = raw;
        ++count;
    }

    // 6. "%koma M", then M "%data FILE NAME"
    int pieces = 0;
    for (;;) {
        if (!file.ReadLine(line)) return ends_before("%koma");
        if (!FirstTokenIs(line, rest, "%koma")) continue;
        if (!NextDataInt(rest, pieces)) pieces = 0;
        break;
    }
    for (int k = 0; k < pieces;) {
        if (!file.ReadLine(line))
            return ends_before("the %data line of piece set " + std::to_string(k + 1) + " of " +
                               std::to_string(pieces));
        if (!FirstTokenIs(line, rest, "%data")) continue;
        std::string f, n;
        if (!NextDataToken(rest, f) || !NextDataToken(rest, n))
            return refuse("%data of a piece set needs a file name and a display name");
        files.push_back(NameFromFile(f));
        names.push_back(NameFromFile(n));
        ++k;
    }

    // 7. keep the list
    head_ = std::move(head);
    design_count_ = count;
    piece_files_ = std::move(files);
    piece_names_ = std::move(names);
    return true;
}
