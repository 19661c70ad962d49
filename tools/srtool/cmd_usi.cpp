// srtool usi: a USI engine (the protocol of shogi GUIs and match programs)
// over the engine's call interface.  Each think gets its request as the
// computer thread builds it (usi_game.h); the think runs on its own thread
// (usi_think.h) so that stop and ponderhit are read meanwhile.
//
//   usi                  id name, the options Level (0..6, default 6) and
//                        BookSize (0 no book .. 3, default 3), usiok
//   isready              readyok
//   setoption name <Level|BookSize> value <n>
//   usinewgame           a new engine game: the book <dir>/data/r7n<size>000.jdb
//                        and the tables <dir>/data/r7_0.sdb beside the program
//   position startpos|sfen <board> <side> <hands> [<n>] [moves <usi>...]
//   go btime B wtime W [byoyomi Y | binc I winc J]   (milliseconds)
//   go infinite | go ponder ... | go mate <ms|infinite>
//   stop, ponderhit, gameover [...], quit
//
// Answers: "info depth <d> score cp <v> nodes <n> time <ms> nps <n> pv ..."
// after each completed depth (one line at least a think), then
// "bestmove <usi> [ponder <usi>]", "bestmove resign" or "bestmove win"; go
// mate answers "checkmate <usi>...", "checkmate nomate" or "checkmate
// timeout".  A malformed command is answered with "info string ..." and
// ignored.
#include <unistd.h>

#include <cstdio>
#include <iostream>
#include <mutex>
#include <sstream>
#include <string>
#include <vector>

#include "engine/search/engine_entry.h"
#include "engine/search/time_control.h"
#include "tools/srtool/command.h"
#include "tools/srtool/install_dir.h"
#include "tools/srtool/usi_game.h"
#include "tools/srtool/usi_go.h"
#include "tools/srtool/usi_info.h"
#include "tools/srtool/usi_think.h"

namespace {

const char Usage[] = "usi                          (a USI engine on stdin/stdout)";

// The long-mate solver's table for go mate, in MB.
constexpr int MateMemoryMb = 64;

std::mutex OutMutex;
// The interface's stream: the standard output as it was at the start.  The
// engine's own prints (the declaration's lines, the short-mate solver's)
// go to the standard error instead, so that only USI reaches the interface.
FILE* UsiOut = nullptr;

void WriteLine(const std::string& line) {
    std::lock_guard<std::mutex> lock(OutMutex);
    std::fwrite(line.data(), 1, line.size(), UsiOut);
    std::fputc('\n', UsiOut);
    std::fflush(UsiOut);
}

void SeparateEngineOutput() {
    std::fflush(stdout);
    const int fd = dup(STDOUT_FILENO);
    UsiOut = fd >= 0 ? fdopen(fd, "w") : nullptr;
    if (!UsiOut) {
        UsiOut = stdout;
        return;
    }
    dup2(STDERR_FILENO, STDOUT_FILENO);
}

struct Options {
    long level = 6;
    long book_size = 3;
};

// setoption name <name> value <value>: false with the reason.
bool SetOption(const std::vector<std::string>& w, Options* o, std::string* error) {
    if (w.size() != 5 || w[1] != "name" || w[3] != "value") {
        *error = "setoption name <name> value <value> expected";
        return false;
    }
    long* target = w[2] == "Level" ? &o->level : w[2] == "BookSize" ? &o->book_size : nullptr;
    const long hi = w[2] == "Level" ? 6 : 3;
    if (!target) {
        *error = "unknown option '" + w[2] + "'";
        return false;
    }
    long v = 0;
    if (!srtool::ParseInt(w[4].c_str(), 0, hi, &v)) {
        *error = "option " + w[2] + " takes 0 to " + std::to_string(hi) + ", not '" + w[4] + "'";
        return false;
    }
    *target = v;
    return true;
}

void NewEngineGame(const Options& o) {
    EngineGameInitParams p;
    p.sdb_path = srtool::SdbBesideProgram();
    if (o.book_size > 0) p.book_path = srtool::InstallDir() + "data/r7n" + std::to_string(o.book_size) + "000.jdb";
    if (EngineGameInit(p) & 1) WriteLine("info string the book is too large for memory: playing without it");
}

int RunUsi(int argc, char**) {
    if (argc != 1) {
        std::fprintf(stderr, "usage: srtool %s\n", Usage);
        return 2;
    }
    SeparateEngineOutput();
    EngineInit(EngineInitParams{});
    UsiEngineCalls calls{computer_chuban,   TsumeEngine,     StopThinking, StopTsume,
                         ContinuePondering, UsiReportBegins, UsiReportEnds};
    Options options;
    UsiGame game;
    std::string unused;
    ParseUsiPosition({"startpos"}, &game, &unused);
    bool in_game = false;
    UsiClock ponder_clock;
    int ponder_tesuu = 0;
    {
        UsiThinker thinker(calls, WriteLine);
        std::string line;
        while (std::getline(std::cin, line)) {
            std::istringstream in(line);
            std::vector<std::string> w;
            for (std::string s; in >> s;) w.push_back(s);
            if (w.empty()) continue;
            const std::string& c = w[0];
            const std::vector<std::string> args(w.begin() + 1, w.end());
            std::string error;
            if (c == "quit") break;
            if (c == "usi") {
                WriteLine("id name srtool usi");
                WriteLine("id author the srtool developers");
                WriteLine("option name Level type spin default 6 min 0 max 6");
                WriteLine("option name BookSize type spin default 3 min 0 max 3");
                WriteLine("usiok");
            } else if (c == "isready") {
                WriteLine("readyok");
            } else if (c == "setoption") {
                if (!SetOption(w, &options, &error)) WriteLine("info string " + error + ": ignored");
            } else if (c == "usinewgame" || c == "gameover") {
                thinker.Stop();
                thinker.Wait();
                if (in_game) EngineGameExit();
                in_game = c == "usinewgame";
                if (in_game) NewEngineGame(options);
            } else if (c == "position") {
                if (thinker.Busy())
                    WriteLine("info string position while thinking: ignored");
                else if (!ParseUsiPosition(args, &game, &error))
                    WriteLine("info string " + error + ": ignored");
            } else if (c == "go") {
                UsiGo go;
                if (thinker.Busy()) {
                    WriteLine("info string go while thinking: ignored");
                    continue;
                }
                if (!ParseUsiGo(args, &go, &error)) {
                    WriteLine("info string " + error + ": ignored");
                    continue;
                }
                if (!in_game) {
                    NewEngineGame(options);
                    in_game = true;
                }
                if (go.kind == UsiGo::Mate) {
                    thinker.StartMate(game, UsiMateLimit(go), MateMemoryMb);
                    continue;
                }
                const UsiClock clock = UsiClockOf(go, game.now.teban);
                const int senkei =
                    UsiPreviousSenkei(game, thinker.last_ply(), thinker.last_move(), thinker.last_senkei());
                EngineRequest request;
                std::vector<GuiMove> history;
                BuildUsiThinkRequest(game, clock, static_cast<int>(options.level), senkei, go.kind == UsiGo::Ponder,
                                     &history, &request);
                ponder_clock = clock;
                ponder_tesuu = request.tesuu;
                const UsiThinker::Mode mode = go.kind == UsiGo::Infinite ? UsiThinker::Infinite
                                              : go.kind == UsiGo::Ponder ? UsiThinker::Ponder
                                                                         : UsiThinker::Timed;
                thinker.StartThink(game, request, std::move(history), mode);
            } else if (c == "stop") {
                thinker.Stop();
            } else if (c == "ponderhit") {
                thinker.PonderHit(ponder_clock, ponder_tesuu);
            } else {
                WriteLine("info string unknown command '" + c + "': ignored");
            }
        }
        thinker.Stop();
        thinker.Wait();
    }
    if (in_game) EngineGameExit();
    EngineExit();
    return 0;
}

}  // namespace

SRTOOL_COMMAND("usi", Usage, RunUsi);
