// srtool search [--time CS] [--depth D] [--level L] [--seed N] [--verbose]:
// searches each position read from standard input as a think does: a new
// game at the level with the seed, the game's positions counted for
// repetition, the strategy chosen and the evaluation tables read from
// data/r7_0.sdb beside the program, no book, the time limit (1/100 s,
// default 300) and the maximum depth (default the level's; level 0..6,
// default 6; seed default 1).
//
// Input, one position a line: a 4-field SFEN ("startpos" too), optionally
// followed by "moves" and USI moves played from it.
//
// Output, exactly one line per input line, in order:
//   bestmove <usi> value <v> depth <completed depth> nodes <n> time <cs> pv <usi moves...>
// "bestmove resign" with an empty pv when the side to move has no move; the
// pv ends before a pass.  A malformed line prints "error <reason>" and the
// exit status is then 1.  With --verbose one line per completed depth goes
// to standard error.
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <iostream>
#include <sstream>
#include <string>
#include <vector>

#include "engine/board/board.h"
#include "engine/search/sdb.h"
#include "engine/search/search_key.h"
#include "engine/search/search_shared.h"
#include "engine/search/think_setup.h"
#include "tools/refshogi/refshogi.h"
#include "tools/srtool/command.h"
#include "tools/srtool/usi_line.h"
#include "tools/srtool/install_dir.h"

namespace {

const char Usage[] =
    "search [--time CS] [--depth D] [--level L] [--seed N] [--verbose]   (one SFEN [moves ...] a line on stdin;\n"
    "                                prints 'bestmove <usi> value <v> depth <d> nodes <n> time <cs> pv <usi...>')";

// A position line: the start position and the moves played from it.
struct Game {
    Kyokumen pos;
    std::vector<Sashite> moves;  // played on pos, in order
};

// Reads one line into game (the moves are played on game->pos and every
// position of the game is counted for repetition); false with the reason.
bool ReadGame(const std::string& line, Game* game, std::string* error) {
    std::istringstream in(line);
    std::vector<std::string> words;
    for (std::string w; in >> w;) words.push_back(w);
    if (words.empty()) {
        *error = "empty line";
        return false;
    }
    size_t n = words[0] == "startpos" ? 1 : 4;
    if (words.size() < n) {
        *error = "an SFEN needs 4 fields (board, side, hands, move number)";
        return false;
    }
    std::string sfen;
    for (size_t i = 0; i < n; ++i) sfen += (i ? " " : "") + words[i];
    if (words.size() > n && words[n] != "moves") {
        *error = "'moves' or the end of the line expected after the SFEN, not '" + words[n] + "'";
        return false;
    }
    if (!KyokumenFromSfen(sfen.c_str(), &game->pos, error)) return false;
    refshogi::Position ref;
    if (!ref.SetSfen(KyokumenToSfen(game->pos), error)) return false;
    AddHistoryKey(game->pos);
    game->moves.clear();
    game->moves.reserve(words.size());
    for (size_t i = n + 1; i < words.size(); ++i) {
        const std::string& usi = words[i];
        Sashite s{};
        if (!PlayCheckedUsiMove(&ref, &game->pos, usi, &s)) {
            *error = "move " + std::to_string(i - n) + " '" + usi + "' is not legal";
            return false;
        }
        game->moves.push_back(s);
        AddHistoryKey(game->pos);
    }
    return true;
}

// The verbose report of each completed depth.
const Kyokumen* VerboseRoot = nullptr;
int CompletedDepth = 0;

void ReportDepth(int depth, int value, int line_length, const PackedMove* line) {
    CompletedDepth = depth;
    if (!VerboseRoot) return;
    std::fprintf(stderr, "depth %d value %d nodes %d time %u pv%s\n", depth, value, SearchNodeCount,
                 (SearchClockMs() - SearchStartTime) / 10u, PackedLineText(*VerboseRoot, line_length, line).c_str());
}

int RunSearch(int argc, char** argv) {
    long time_cs = 300, depth = -1, level = 6, seed = 1;
    bool verbose = false;
    for (int i = 1; i < argc; ++i) {
        long* target = nullptr;
        long lo = 0, hi = 0;
        if (std::strcmp(argv[i], "--time") == 0) {
            target = &time_cs, lo = 0, hi = 1000000;
        } else if (std::strcmp(argv[i], "--depth") == 0) {
            target = &depth, lo = 1, hi = 9;
        } else if (std::strcmp(argv[i], "--level") == 0) {
            target = &level, lo = 0, hi = 6;
        } else if (std::strcmp(argv[i], "--seed") == 0) {
            target = &seed, lo = 0, hi = 0xFFFFFFFFL;
        } else if (std::strcmp(argv[i], "--verbose") == 0) {
            verbose = true;
            continue;
        }
        if (!target || i + 1 >= argc) {
            std::fprintf(stderr, "usage: srtool %s\n", Usage);
            return 2;
        }
        if (!srtool::ParseInt(argv[++i], lo, hi, target)) {
            std::fprintf(stderr, "srtool search: %s needs a number from %ld to %ld, not '%s'\n", argv[i - 1], lo, hi,
                         argv[i]);
            return 2;
        }
    }
    const std::string sdb = srtool::SdbBesideProgram();

    int status = 0;
    std::string line;
    static Game game;
    while (std::getline(std::cin, line)) {
        // A new game for every line, so that each answer stands alone.
        StartSearchGame(static_cast<int>(level), static_cast<std::uint32_t>(seed));
        SetSdbFilePath(sdb.c_str());
        std::string error;
        if (!ReadGame(line, &game, &error)) {
            std::printf("error %s\n", error.c_str());
            std::fflush(stdout);
            status = 1;
            continue;
        }
        // The opponent's last move, linked to the root side's move before it.
        Sashite last{}, previous{};
        const Sashite* last_move = nullptr;
        const size_t played = game.moves.size();
        if (played >= 1) {
            last = game.moves[played - 1];
            last.prev = nullptr;
            if (played >= 2) {
                previous = game.moves[played - 2];
                previous.prev = previous.next = nullptr;
                last.prev = &previous;
            }
            last_move = &last;
        }
        const int max_depth =
            depth > 0 ? static_cast<int>(depth) : ThinkMaxSearchDepth(game.pos, static_cast<int>(level));
        TimeBudget budget = PrepareThinkBudget(static_cast<int>(time_cs));
        const int side = game.pos.teban;
        int senkei = 0, table_error = 0, length = 0;
        PackedMove pv[SearchLineSize] = {};
        CompletedDepth = 0;
        VerboseRoot = verbose ? &game.pos : nullptr;
        RootDepthReport = ReportDepth;
        const int value = SearchRoot(&game.pos, max_depth, last_move, &length, pv, &senkei, JosekiSenkeiBits[side],
                                     SenkeiMask, &budget, &table_error);
        RootDepthReport = nullptr;
        const unsigned used = (SearchClockMs() - SearchStartTime) / 10u;
        if (table_error) {
            std::printf("error evaluation tables not readable: %s\n", sdb.c_str());
            std::fflush(stdout);
            status = 1;
            continue;
        }
        const std::string text = PackedLineText(game.pos, length, pv);
        std::printf("bestmove %s value %d depth %d nodes %d time %u pv%s\n",
                    text.empty() ? "resign" : text.substr(1, text.find(' ', 1) - 1).c_str(), value, CompletedDepth,
                    SearchNodeCount, used, text.c_str());
        std::fflush(stdout);
    }
    return status;
}

}  // namespace

SRTOOL_COMMAND("search", Usage, RunSearch);
