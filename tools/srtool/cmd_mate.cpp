// srtool mate [--solver ingame|short|long] [--time CS] [--moves N] [--depth N]
// [--memory MB]: runs one of the three mate solvers on each position read
// from standard input.
//
// Input, one position a line: an SFEN (optionally preceded by "sfen", or
// "startpos"), optionally followed by the expected mate length in plies.
// The length is either the field after a tab or comma (further fields are
// ignored), or a fifth word after the SFEN's move number ("<board> <side> <hands> <move-number> <length>").
// Text from '#' on is a comment; blank lines are skipped.
//
// Output, one line per position, for the in-game mate search (the default):
//   <code> <move> moves=<made moves> time=<1/100 s>[ expected=<length>]
// code 0 mate (move = the first mating move in USI), 1 not decided within
// the budget, 2 no mate (move "-" for 1 and 2).  The short and the long
// solver print the line of mate_solver.h instead.  A malformed line is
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
#include "tools/srtool/mate_solver.h"

namespace {

const char Usage[] =
    "mate [--solver ingame|short|long] [--time CS] [--moves N] [--depth N] [--memory MB]\n"
    "      (SFEN lines on stdin, optional expected length after a tab or as a fifth word; code 0 mate,\n"
    "      1 undecided, 2 no mate.  ingame (default): '<code> <move> moves=<n> time=<cs>', defaults 500 cs\n"
    "      and 50000 made moves; short: --depth (default 29) and 1000 cs; long: --memory (default 256 MB)\n"
    "      and 3000 cs; both print '<code> <move> nodes=<n> time=<cs> plies=<n> line=<moves> raw=<result>')";

enum class Solver { InGame, Short, Long };

const long ShortDefaultTime = 1000, ShortDefaultDepth = 29;
const long LongDefaultTime = 3000, LongDefaultMemory = 256;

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
    if (!tail.empty() && !srtool::ParseInt(tail.c_str(), 1, 2500, expected)) {
        *error = "expected length must be a number from 1 to 2500, not '" + tail + "'";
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
    Solver solver = Solver::InGame;
    long time_cs = -1, moves = -1, depth = -1, memory = -1;
    for (int i = 1; i < argc; ++i) {
        const char* opt = argv[i];
        if (std::strcmp(opt, "--solver") == 0 && i + 1 < argc) {
            const char* name = argv[++i];
            if (std::strcmp(name, "ingame") == 0) {
                solver = Solver::InGame;
            } else if (std::strcmp(name, "short") == 0) {
                solver = Solver::Short;
            } else if (std::strcmp(name, "long") == 0) {
                solver = Solver::Long;
            } else {
                std::fprintf(stderr, "srtool mate: --solver is ingame, short or long, not '%s'\n", name);
                return 2;
            }
        } else if (std::strcmp(opt, "--time") == 0 && i + 1 < argc) {
            if (!srtool::ParseInt(argv[++i], 0, 1000000, &time_cs)) {
                std::fprintf(stderr, "srtool mate: --time needs a number of 1/100 s, not '%s'\n", argv[i]);
                return 2;
            }
        } else if (std::strcmp(opt, "--moves") == 0 && i + 1 < argc) {
            if (!srtool::ParseInt(argv[++i], 1, 100000000, &moves)) {
                std::fprintf(stderr, "srtool mate: --moves needs a positive number, not '%s'\n", argv[i]);
                return 2;
            }
        } else if (std::strcmp(opt, "--depth") == 0 && i + 1 < argc) {
            if (!srtool::ParseInt(argv[++i], 0, 200, &depth)) {
                std::fprintf(stderr, "srtool mate: --depth needs a number of plies from 0 to 200, not '%s'\n", argv[i]);
                return 2;
            }
        } else if (std::strcmp(opt, "--memory") == 0 && i + 1 < argc) {
            if (!srtool::ParseInt(argv[++i], 1, 1048576, &memory)) {
                std::fprintf(stderr, "srtool mate: --memory needs a number of MB from 1 to 1048576, not '%s'\n",
                             argv[i]);
                return 2;
            }
        } else {
            std::fprintf(stderr, "usage: srtool %s\n", Usage);
            return 2;
        }
    }
    // Each budget belongs to one solver: a budget another solver would ignore is refused.
    const char* misplaced = nullptr;
    if (moves >= 0 && solver != Solver::InGame) misplaced = "--moves belongs to --solver ingame";
    if (depth >= 0 && solver != Solver::Short) misplaced = "--depth belongs to --solver short";
    if (memory >= 0 && solver != Solver::Long) misplaced = "--memory belongs to --solver long";
    if (misplaced) {
        std::fprintf(stderr, "srtool mate: %s\n", misplaced);
        return 2;
    }
    if (time_cs < 0) {
        time_cs = solver == Solver::InGame  ? NTsumeDefaultTime
                  : solver == Solver::Short ? ShortDefaultTime
                                            : LongDefaultTime;
    }
    if (moves < 0) moves = NTsumeDefaultMoves;
    MateSolverLimits limits;
    limits.time_cs = time_cs;
    limits.depth = depth < 0 ? ShortDefaultDepth : depth;
    limits.memory_mb = memory < 0 ? LongDefaultMemory : memory;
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
        if (solver != Solver::InGame) {
            const MateSolverAnswer answer =
                solver == Solver::Short ? SolveShortMate(&k, limits) : SolveLongMate(&k, limits);
            std::printf("%s\n", FormatMateSolverAnswer(answer).c_str());
            std::fflush(stdout);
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
        const long used = static_cast<long>(NTsumeElapsedMs(start) / 10);
        std::printf("%d %s moves=%d time=%ld", code, code == 0 ? SashiteToUsi(mate).c_str() : "-", NTsumeMadeMoves,
                    used);
        if (expected > 0) std::printf(" expected=%ld", expected);
        std::printf("\n");
        std::fflush(stdout);
    }
    return status;
}

}  // namespace

std::string FormatMateSolverAnswer(const MateSolverAnswer& answer) {
    const bool mate = answer.code == 0 && !answer.line.empty();
    std::string text = std::to_string(answer.code) + ' ' + (mate ? SashiteToUsi(answer.line[0]) : std::string("-"));
    text += " nodes=" + std::to_string(answer.nodes) + " time=" + std::to_string(answer.time_cs);
    text += " plies=" + std::to_string(answer.plies) + " line=";
    if (mate) {
        for (size_t i = 0; i < answer.line.size(); ++i) {
            if (i) text += ',';
            text += SashiteToUsi(answer.line[i]);
        }
    }
    text += " raw=" + std::to_string(answer.raw);
    return text;
}

SRTOOL_COMMAND("mate", Usage, RunMate);
