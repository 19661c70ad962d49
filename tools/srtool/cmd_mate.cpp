// srtool mate [--time CS] [--moves N]: runs the in-game mate search on each
// position read from standard input.
//
// Input, one position a line: an SFEN (optionally preceded by "sfen", or
// "startpos"), optionally followed by the expected mate length in plies.
// The length is either the field after a tab or comma (further fields are
// ignored), or a fifth word after the SFEN's move number ("<board> <side> <hands> <move-number> <length>").
// Text from '#' on is a comment; blank lines are skipped.
//
// Output, one line per position:
//   <code> <move> moves=<made moves> time=<1/100 s>[ expected=<length>]
// code 0 mate (move = the first mating move in USI), 1 not decided within
// the budget, 2 no mate (move "-" for 1 and 2).  A malformed line is
// reported on standard error and skipped; the exit status is then 1.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <iostream>
#include <sstream>
#include <string>
#include <vector>

#include "engine/board/random.h"
#include "engine/board/sfen.h"
#include "engine/tsume/ntsume.h"
#include "engine/tsume/ntsume_internal.h"  // the made-move count and the clock it prints
#include "tools/srtool/command.h"

namespace {

const char Usage[] =
    "mate [--time CS] [--moves N]   (SFEN lines on stdin, optional expected length after a tab or as a\n"
    "                                fifth word; prints '<code> <move> moves=<n> time=<cs>', code 0 mate,\n"
    "                                1 undecided, 2 no mate; defaults 500 cs and 50000 made moves)";

bool ParseInt(const char* text, long lo, long hi, long* out) {
    char* end = nullptr;
    const long v = std::strtol(text, &end, 10);
    if (!end || end == text || *end || v < lo || v > hi) return false;
    *out = v;
    return true;
}

std::string Trim(const std::string& s) {
    const size_t a = s.find_first_not_of(" \t\r\n");
    if (a == std::string::npos) return "";
    const size_t b = s.find_last_not_of(" \t\r\n");
    return s.substr(a, b - a + 1);
}

// Splits a line into the SFEN text and the expected length (-1 none).
bool SplitLine(const std::string& line, std::string* sfen, long* expected, std::string* error) {
    *expected = -1;
    std::string body = line;
    std::string tail;
    const size_t sep = body.find_first_of("\t,");
    if (sep != std::string::npos) {
        // Fields after the length (a source, a note) are left alone.
        const size_t next = body.find_first_of("\t,", sep + 1);
        tail = Trim(body.substr(sep + 1, next == std::string::npos ? std::string::npos : next - sep - 1));
        body = body.substr(0, sep);
    }
    std::istringstream in(body);
    std::vector<std::string> words;
    for (std::string w; in >> w;) words.push_back(w);
    if (!words.empty() && words[0] == "sfen") words.erase(words.begin());
    if (words.empty()) {
        *error = "no position";
        return false;
    }
    if (words[0] != "startpos" && words.size() == 5 && tail.empty()) {
        tail = words[4];
        words.pop_back();
    }
    if (!tail.empty() && !ParseInt(tail.c_str(), 1, 59, expected)) {
        *error = "expected length must be a number from 1 to 59, not '" + tail + "'";
        return false;
    }
    std::string text;
    for (const std::string& w : words) {
        if (!text.empty()) text += ' ';
        text += w;
    }
    *sfen = text;
    return true;
}

int RunMate(int argc, char** argv) {
    long time_cs = NTsumeDefaultTime, moves = NTsumeDefaultMoves;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--time") == 0 && i + 1 < argc) {
            if (!ParseInt(argv[++i], 0, 1000000, &time_cs)) {
                std::fprintf(stderr, "srtool mate: --time needs a number of 1/100 s, not '%s'\n", argv[i]);
                return 2;
            }
        } else if (std::strcmp(argv[i], "--moves") == 0 && i + 1 < argc) {
            if (!ParseInt(argv[++i], 1, 100000000, &moves)) {
                std::fprintf(stderr, "srtool mate: --moves needs a positive number, not '%s'\n", argv[i]);
                return 2;
            }
        } else {
            std::fprintf(stderr, "usage: srtool %s\n", Usage);
            return 2;
        }
    }
    // What a new game does: fixed keys, the node records numbered.
    SetRandomSeed(1);
    InitHashKeyTables();
    NTsumeInitStack();

    int status = 0;
    std::string line;
    for (int number = 1; std::getline(std::cin, line); ++number) {
        const size_t hash = line.find('#');
        if (hash != std::string::npos) line.resize(hash);
        if (Trim(line).empty()) continue;
        std::string sfen, error;
        long expected = -1;
        Kyokumen k;
        if (!SplitLine(line, &sfen, &expected, &error) || !KyokumenFromSfen(sfen.c_str(), &k, &error)) {
            std::fprintf(stderr, "srtool mate: line %d: %s\n", number, error.c_str());
            status = 1;
            continue;
        }
        // What a think does before its quick solve.
        NTsumeHashClear();
        NTsumeClearMateCache();
        nMAX_TIME_PLY_TSUME = static_cast<int>(time_cs);
        nMAX_NODE_PLY_TSUME = static_cast<int>(moves);
        const std::int64_t start = NTsumeClockMs();
        Sashite mate{};
        const int code = NTsumeSolve(&k, &mate);
        const long used = static_cast<long>((NTsumeClockMs() - start) / 10);
        std::printf("%d %s moves=%d time=%ld", code, code == 0 ? SashiteToUsi(mate).c_str() : "-", NTsumeMadeMoves,
                    used);
        if (expected > 0) std::printf(" expected=%ld", expected);
        std::printf("\n");
        std::fflush(stdout);
    }
    return status;
}

}  // namespace

SRTOOL_COMMAND("mate", Usage, RunMate);
