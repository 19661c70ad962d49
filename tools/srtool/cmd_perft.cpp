// srtool perft [--standard] DEPTH [SFEN]: leaf counts from the start position
// or an SFEN position, with the engine's own generators or (--standard) with
// the reference generator of the shogi rules.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "engine/board/perft.h"
#include "engine/board/sfen.h"
#include "tools/refshogi/refshogi.h"
#include "tools/srtool/command.h"

namespace {

int Usage() {
    std::fprintf(stderr, "usage: srtool perft [--standard] DEPTH [SFEN]\n");
    return 2;
}

int RunPerft(int argc, char** argv) {
    bool standard = false;
    int i = 1;
    if (i < argc && std::strcmp(argv[i], "--standard") == 0) {
        standard = true;
        ++i;
    }
    if (i >= argc) return Usage();
    char* end = nullptr;
    const long depth = std::strtol(argv[i], &end, 10);
    if (!end || *end || depth < 1 || depth > 20) {
        std::fprintf(stderr, "srtool perft: DEPTH must be a number from 1 to 20, not '%s'\n", argv[i]);
        return 2;
    }
    ++i;
    // The SFEN may come as one argument or as its words.
    std::string sfen;
    for (; i < argc; ++i) {
        if (!sfen.empty()) sfen += ' ';
        sfen += argv[i];
    }
    if (sfen.empty()) sfen = "startpos";

    // Both generators start from the position as the engine reads it, so a
    // malformed SFEN is rejected the same way for both.
    Kyokumen k;
    std::string error;
    if (!KyokumenFromSfen(sfen.c_str(), &k, &error)) {
        std::fprintf(stderr, "srtool perft: bad SFEN: %s\n", error.c_str());
        return 2;
    }
    if (standard) {
        refshogi::Position p;
        if (!p.SetSfen(KyokumenToSfen(k), &error)) {
            std::fprintf(stderr, "srtool perft: bad SFEN: %s\n", error.c_str());
            return 2;
        }
        for (int d = 1; d <= depth; ++d)
            std::printf("depth %d: %llu\n", d, static_cast<unsigned long long>(refshogi::PerftCount(&p, d)));
    } else {
        for (int d = 1; d <= depth; ++d)
            std::printf("depth %d: %llu\n", d, static_cast<unsigned long long>(EnginePerft(&k, d)));
    }
    std::fflush(stdout);
    return 0;
}

SRTOOL_COMMAND("perft", "perft [--standard] DEPTH [SFEN]", RunPerft);

}  // namespace
