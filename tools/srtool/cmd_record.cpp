// srtool record IN: prints a record file's game as one USI position line,
// then the text of its result node when it has one.
#include <cstdio>
#include <string>

#include "records/game_data.h"
#include "records/usi.h"
#include "tools/srtool/command.h"

namespace {

int RunRecord(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: srtool record IN\n");
        return 2;
    }
    GameData game;
    int format = -1;
    RecordError error;
    if (!game.Load(argv[1], &format, &error)) {
        std::fprintf(stderr, "srtool record: cannot read '%s': %s\n", argv[1], error.Text().c_str());
        return 1;
    }
    std::string line = "position sfen " + ToSfen(game.StartPosition());
    std::string moves;
    const KifuNode* result = nullptr;
    for (const KifuNode* p = game.record().head()->next; p; p = p->next) {
        if (p->move.type == NodeMove) {
            moves += " " + ToUsi(p->move);
        } else {
            result = p;
        }
    }
    if (!moves.empty()) line += " moves" + moves;
    std::printf("%s\n", line.c_str());
    if (result) std::printf("%s\n", result->text.c_str());
    return 0;
}

}  // namespace

SRTOOL_COMMAND("record", "record IN   (print the game as a USI position line)", RunRecord);
