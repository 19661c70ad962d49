// mkbook: the book compiler.
//
//   mkbook --size N [--version 2|3] -o OUT.jdb IN.txt...
//
// A source is UTF-8 text, one directive or line per text line:
//   # comment (also after any line, from " #" on)
//   start startpos                 lines below begin at the even start position
//   start sfen <SFEN>              lines below begin at this position
//   <size> <strategies> : <move> <move> ...
// <size> 1..3 is the smallest book the line belongs to; <strategies> is a
// comma-separated list of strategy numbers 1..18 and ranges ("1,3-5"), or "*"
// for all 18; <move> is a USI move with an optional "/L" level 0..3.  Every
// move is stored in the position before it.  The same position and move in
// several lines: strategy bits OR together, the smallest level wins.  Every
// move of every line (whatever its size) must be legal; the first error stops
// the compiler with "FILE:LINE: message" and exit status 1.
#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "engine/board/board.h"
#include "engine/search/joseki.h"

namespace {

// What is merged for one move of one position. Bit v - 1 stands for strategy v. The starting
// values are replaced when the move is first stored.
struct MoveInfo {
    std::uint32_t bits = 0;
    int level = 3;
    int order = 0;  // first appearance, to keep the authored order
};

struct PositionInfo {
    JosekiKey key;
    int order = 0;
    // Sorted by code for quick merging, so the authored sequence survives only in each entry's
    // order.
    std::map<std::uint16_t, MoveInfo> moves;  // by move code without level
};

// One Book collects all input files, so the same position and move are merged across files as well
// as within one.
struct Book {
    std::map<std::pair<std::uint32_t, std::uint32_t>, PositionInfo> positions;
    int next_order = 0;
};

// Carries a finished message from any depth up to main, which prints it as it is.
struct Failure {
    std::string text;
};

[[noreturn]] void Fail(const std::string& file, int line, const std::string& message) {
    throw Failure{file + ":" + std::to_string(line) + ": " + message};
}

// Splits at any run of white space, so indentation and repeated blanks never give empty words.
std::vector<std::string> Split(const std::string& s) {
    std::vector<std::string> out;
    std::istringstream in(s);
    std::string t;
    while (in >> t) out.push_back(t);
    return out;
}

std::string StripComment(const std::string& raw) {
    std::string s = raw;
    // The source is opened in binary mode, so a CRLF file still has its carriage return here.
    if (!s.empty() && s.back() == '\r') s.pop_back();
    for (std::size_t i = 0; i < s.size(); ++i) {
        // A '#' inside a word is kept: "a#b" stays whole, while "a #b" is cut to "a ".
        if (s[i] == '#' && (i == 0 || s[i - 1] == ' ' || s[i - 1] == '\t')) {
            s.resize(i);
            break;
        }
    }
    return s;
}

// Digits only, so signs are refused, and at most three of them, so the value cannot exceed 999 or
// overflow. *out is left alone on failure.
bool ParseInt(const std::string& s, int* out) {
    if (s.empty() || s.size() > 3) return false;
    int v = 0;
    for (char c : s) {
        // The cast matters because isdigit is undefined for negative char values, which UTF-8
        // bytes can be.
        if (!std::isdigit(static_cast<unsigned char>(c))) return false;
        v = v * 10 + (c - '0');
    }
    *out = v;
    return true;
}

// "*" or "1,3-5"; false on a malformed list or a number outside 1..18.
bool ParseStrategies(const std::string& s, std::uint32_t* bits) {
    if (s == "*") {
        *bits = 0x3FFFF;
        return true;
    }
    *bits = 0;
    std::size_t start = 0;
    // The <= lets a trailing comma produce one last empty part, which ParseInt rejects: "1,"
    // fails, as does an empty list. After the last part start is size + 1, which ends the loop.
    while (start <= s.size()) {
        std::size_t comma = s.find(',', start);
        if (comma == std::string::npos) comma = s.size();
        const std::string part = s.substr(start, comma - start);
        // Only the first dash splits, so "3-5-7" fails on its second half "5-7".
        const std::size_t dash = part.find('-');
        int lo, hi;
        if (dash == std::string::npos) {
            if (!ParseInt(part, &lo)) return false;
            hi = lo;
        } else if (!ParseInt(part.substr(0, dash), &lo) || !ParseInt(part.substr(dash + 1), &hi)) {
            return false;
        }
        if (lo < 1 || hi > 18 || lo > hi) return false;
        // "1,3-5" sets bits 0, 2, 3 and 4, which is 0x1D. Overlapping ranges do no harm.
        for (int v = lo; v <= hi; ++v) *bits |= 1u << (v - 1);
        start = comma + 1;
    }
    return true;
}

// The generated move matching the USI move, or false with a reason.
bool FindMove(const Kyokumen& k, const std::string& usi, Sashite* out, std::string* why) {
    Sashite s;
    // First the text is turned into a move; then that move is looked up among the generated ones.
    // The caller gets the generator's own record, not the parsed one.
    if (!UsiToSashite(k, usi.c_str(), &s)) {
        *why = "move '" + usi + "' does not fit the position";
        return false;
    }
    // Static, so calls share the buffer and must not overlap; the match is copied out before
    // returning.
    static Sashite buf[SashiteBufferSize];
    int n = 0;
    GenAllSashite(k, &n, buf);
    for (int i = 0; i < n; ++i) {
        const Sashite& g = buf[i];
        // A from_x of 0 marks a drop, which is compared by piece kind and target square. A board
        // move is compared by both squares and by whether it promotes.
        const bool same =
            s.from_x == 0
                ? (g.from_x == 0 && g.to_x == s.to_x && g.to_y == s.to_y && KomaKind(g.my_koma) == KomaKind(s.my_koma))
                : (g.from_x == s.from_x && g.from_y == s.from_y && g.to_x == s.to_x && g.to_y == s.to_y &&
                   (g.promote != 0) == (s.promote != 0));
        if (!same) continue;
        // A match in the generated list is not enough: legality is checked separately, and a
        // failure ends the search at once.
        if (!IsSashiteLegal(k, g)) {
            const bool pawn_drop = g.from_x == 0 && KomaKind(g.my_koma) == KomaFU;
            *why = "illegal move '" + usi + "': " +
                   (pawn_drop ? "it leaves the own king in check or mates by a pawn drop"
                              : "it leaves the own king in check");
            return false;
        }
        *out = g;
        return true;
    }
    // Nothing matched and the generator gives no reason, so the message is chosen from the form of
    // the move.
    if (s.from_x == 0) {
        *why = "illegal move '" + usi + "': drop not allowed (two pawns or a dead square)";
    } else {
        const int kind = KomaNoOwner(s.my_koma);
        if (!s.promote && (kind == KomaHISHA || kind == KomaKAKU || kind == KomaFU))
            *why = "move '" + usi + "' must promote (the engine never plays it unpromoted)";
        else
            *why = "illegal move '" + usi + "'";
    }
    return false;
}

void CompileFile(const std::string& path, int size, Book* book) {
    std::ifstream in(path, std::ios::binary);
    if (!in) throw Failure{path + ": cannot open"};
    std::string raw;
    int line_no = 0;
    // Start position and flag belong to one file; a later file has to give its own start
    // directive.
    bool have_start = false;
    Kyokumen start;
    while (std::getline(in, raw)) {
        // Blank and comment lines count too, so messages show the line number seen in an editor.
        ++line_no;
        const std::string text = StripComment(raw);
        const std::vector<std::string> t = Split(text);
        if (t.empty()) continue;
        if (t[0] == "start") {
            std::string error;
            if (t.size() == 2 && t[1] == "startpos") {
                InitKyokumen(&start);
            } else if (t.size() >= 3 && t[1] == "sfen") {
                std::string sfen;
                // An SFEN contains spaces and was split with the rest of the line, so its words
                // are joined again with single spaces.
                for (std::size_t i = 2; i < t.size(); ++i) sfen += (i > 2 ? " " : "") + t[i];
                if (!KyokumenFromSfen(sfen.c_str(), &start, &error)) Fail(path, line_no, "bad SFEN: " + error);
            } else {
                Fail(path, line_no, "expected 'start startpos' or 'start sfen <SFEN>'");
            }
            have_start = true;
            continue;
        }
        int line_size;
        if (!ParseInt(t[0], &line_size) || line_size < 1 || line_size > 3)
            Fail(path, line_no, "expected a book size 1, 2 or 3, or a start directive, got '" + t[0] + "'");
        if (t.size() < 2) Fail(path, line_no, "missing strategies");
        std::uint32_t bits;
        if (!ParseStrategies(t[1], &bits))
            Fail(path, line_no, "bad strategy list '" + t[1] + "' (1..18, ranges, or *)");
        // The colon must be a word of its own, which makes the moves begin at word 3.
        if (t.size() < 3 || t[2] != ":") Fail(path, line_no, "expected ':' after the strategies");
        if (t.size() < 4) Fail(path, line_no, "a line without moves");
        if (!have_start) Fail(path, line_no, "a line before any start directive");
        // Each line plays on its own copy, so all lines under one directive begin at the same
        // position.
        Kyokumen k = start;
        for (std::size_t i = 3; i < t.size(); ++i) {
            std::string usi = t[i];
            int level = 0;
            const std::size_t slash = usi.find('/');
            // "7g7f/2" gives level 2 and the move "7g7f"; without a slash the level is 0.
            if (slash != std::string::npos) {
                const std::string lv = usi.substr(slash + 1);
                if (lv.size() != 1 || lv[0] < '0' || lv[0] > '3')
                    Fail(path, line_no, "bad level in '" + t[i] + "' (0..3)");
                level = lv[0] - '0';
                usi.resize(slash);
            }
            Sashite m;
            std::string why;
            // Words 0 to 2 come before the moves, so i - 2 counts moves from 1.
            if (!FindMove(k, usi, &m, &why)) Fail(path, line_no, why + " (move " + std::to_string(i - 2) + ")");
            // Only storing depends on the size. With --size 2 a line of size 3 is still checked
            // and played through, but leaves nothing in the book.
            if (line_size <= size) {
                const JosekiKey key = JosekiPositionKey(k);
                PositionInfo& p = book->positions[{key.w0, key.w1}];
                // An empty move list means that the lookup above has just created the position.
                if (p.moves.empty()) {
                    p.key = key;
                    p.order = book->next_order++;
                }
                // Encoded with level 0 so that the same move at different levels finds the same
                // entry. It needs the position before the move, so it comes before DoSashite.
                const std::uint16_t code = JosekiMoveOfSashite(k, m, 0);
                auto it = p.moves.find(code);
                if (it == p.moves.end()) {
                    // Only a new move can hit this limit; merging into an existing one is always
                    // possible.
                    if (p.moves.size() >= 255) Fail(path, line_no, "more than 255 book moves in one position");
                    MoveInfo info;
                    info.bits = bits;
                    info.level = level;
                    // The size before insertion numbers the moves 0, 1, 2 and so on.
                    info.order = static_cast<int>(p.moves.size());
                    p.moves.emplace(code, info);
                } else {
                    // Bits 0x01 and 0x1C merge to 0x1D; level 2 followed by level 0 ends as 0.
                    it->second.bits |= bits;
                    if (level < it->second.level) it->second.level = level;
                }
            }
            // Runs for skipped lines too, as the next move must be looked up in the position after
            // this one.
            DoSashite(&k, m, 0);
        }
    }
}

int Usage() {
    std::fprintf(stderr, "usage: mkbook --size N [--version 2|3] -o OUT.jdb IN.txt...\n");
    // Status 2 is for command-line errors; failures in compiling or writing give 1.
    return 2;
}

}  // namespace

int main(int argc, char** argv) {
    int size = 0, version = 3;
    std::string out_path;
    std::vector<std::string> inputs;
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        // Options are recognised only with a value after them. A final "-o" falls through to the
        // '-' test and prints the usage.
        if (a == "--size" && i + 1 < argc) {
            if (!ParseInt(argv[++i], &size) || size < 1 || size > 3) {
                std::fprintf(stderr, "mkbook: --size must be 1, 2 or 3\n");
                return 2;
            }
        } else if (a == "--version" && i + 1 < argc) {
            const std::string v = argv[++i];
            if (v != "2" && v != "3") {
                std::fprintf(stderr, "mkbook: --version must be 2 or 3\n");
                return 2;
            }
            version = v[0] - '0';
        } else if (a == "-o" && i + 1 < argc) {
            out_path = argv[++i];
        } else if (!a.empty() && a[0] == '-') {
            return Usage();
        } else {
            inputs.push_back(a);
        }
    }
    // A size of 0 means that --size was never given, since the parser accepts only 1 to 3.
    if (size == 0 || out_path.empty() || inputs.empty()) return Usage();

    Book book;
    // All inputs are compiled before anything is written, so a source error leaves an existing
    // output file untouched.
    try {
        for (const std::string& in : inputs) CompileFile(in, size, &book);
    } catch (const Failure& f) {
        std::fprintf(stderr, "%s\n", f.text.c_str());
        return 1;
    }

    std::vector<JosekiSourceEntry> entries;
    std::size_t move_count = 0;
    // The map yields positions sorted by key, whatever their order in the sources.
    for (const auto& [key, p] : book.positions) {
        JosekiSourceEntry e;
        e.key = p.key;
        std::vector<std::pair<int, JosekiSourceMove>> ordered;
        // The level goes into the top two bits, which the code must leave clear: level 2 adds
        // 0x8000.
        for (const auto& [code, info] : p.moves)
            ordered.push_back(
                {info.order, JosekiSourceMove{static_cast<std::uint16_t>(code | (info.level << 14)), info.bits}});
        // Order numbers are unique within a position, so the result is fully determined.
        std::sort(ordered.begin(), ordered.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
        for (const auto& om : ordered) e.moves.push_back(om.second);
        move_count += e.moves.size();
        entries.push_back(std::move(e));
    }
    const std::uint32_t limit = version == 2 ? 0xFFFF : 0xFFFFFFFF;
    // Setting the lowest bit makes the bucket count odd and at least the number of positions: 1000
    // gives 1001, and 1001 stays. An empty book still gets one bucket.
    std::uint32_t buckets = entries.empty() ? 1 : static_cast<std::uint32_t>(entries.size() | 1);
    if (buckets > limit) buckets = limit;
    std::vector<std::uint8_t> bytes;
    std::string error;
    if (!BuildJosekiFile(entries, version, buckets, &bytes, &error)) {
        std::fprintf(stderr, "mkbook: %s\n", error.c_str());
        return 1;
    }
    // The bytes go to a temporary name first, so a failed write does not leave a partial file
    // under the final name.
    const std::string tmp = out_path + ".tmp";
    std::FILE* f = std::fopen(tmp.c_str(), "wb");
    if (!f) {
        std::fprintf(stderr, "mkbook: cannot write %s\n", tmp.c_str());
        return 1;
    }
    const bool ok = std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
    // The order matters: fclose runs even after a short write and reports errors from the last
    // flush, and the rename happens only if both succeeded.
    if (std::fclose(f) != 0 || !ok || std::rename(tmp.c_str(), out_path.c_str()) != 0) {
        std::fprintf(stderr, "mkbook: cannot write %s\n", out_path.c_str());
        std::remove(tmp.c_str());
        return 1;
    }
    std::printf("mkbook: %zu positions, %zu moves -> %s\n", entries.size(), move_count, out_path.c_str());
    return 0;
}
