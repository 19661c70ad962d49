// srtool convert IN OUT: reads a record file and writes it in the format of
// OUT's extension (kif, csa or qkr).  OUT is left untouched on failure.
#include <cstdio>

#include "records/game_data.h"
#include "tools/srtool/command.h"

namespace {

int RunConvert(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: srtool convert IN OUT\n");
        return 2;
    }
    GameData game;
    int format = -1;
    RecordError error;
    if (!game.Load(argv[1], &format, &error)) {
        std::fprintf(stderr, "srtool convert: cannot read '%s': %s\n", argv[1], error.Text().c_str());
        return 1;
    }
    if (!game.Save(argv[2], 0, &format)) {
        std::fprintf(stderr,
                     "srtool convert: cannot write '%s' (extension must be kif, csa or qkr, and the "
                     "folder writable)\n",
                     argv[2]);
        return 1;
    }
    return 0;
}

}  // namespace

SRTOOL_COMMAND("convert", "convert IN OUT   (record file to kif, csa or qkr by OUT's extension)", RunConvert);
