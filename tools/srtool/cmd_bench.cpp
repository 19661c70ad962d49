// srtool bench: the machine-speed measurement of the program (the benchmark
// search run twice on its fixed position, the second run timed) with the
// evaluation tables beside srtool, and its figures:
//   bench: <ms> ms, <nodes> nodes, <nps> nps
// ms is the second run's time as the program keeps it (steps of 10 ms),
// nodes the second run's search nodes.
#include <cstdio>

#include "engine/search/engine_entry.h"
#include "engine/search/search.h"
#include "engine/search/sdb.h"
#include "tools/srtool/command.h"
#include "tools/srtool/install_dir.h"

namespace {

const char Usage[] = "bench                           (prints 'bench: <ms> ms, <nodes> nodes, <nps> nps')";

int RunBench(int argc, char**) {
    if (argc != 1) {
        std::fprintf(stderr, "usage: srtool %s\n", Usage);
        return 2;
    }
    const std::string sdb = srtool::SdbBesideProgram();
    if (std::FILE* f = std::fopen(sdb.c_str(), "rb")) {
        std::fclose(f);
    } else {
        std::fprintf(stderr, "srtool bench: evaluation tables not readable: %s\n", sdb.c_str());
        return 1;
    }
    EngineInit(EngineInitParams{});
    EngineGameInitParams game;
    game.sdb_path = sdb;
    EngineGameInit(game);
    const int ms = MeasureMachineSpeed();
    const long long nodes = SearchNodeCount;
    const long long nps = ms > 0 ? nodes * 1000 / ms : 0;
    EngineExit();
    std::printf("bench: %d ms, %lld nodes, %lld nps\n", ms, nodes, nps);
    return 0;
}

}  // namespace

SRTOOL_COMMAND("bench", Usage, RunBench);
