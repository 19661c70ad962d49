// srtool book FILE [SFEN]: the book moves of a position (default: the start
// position), one per line:
//   7g7f level 0 senkei 0x0000fad3 (居矢倉,角換わり,...)
// Moves are shown as they would be played (a gote move turned back to gote's
// side of the board); a move that is not legal in the position is marked
// "not playable".  A drop is matched as the engine matches it: by the
// engine's kind, else by the user interface's numbering (8 - kind).  A book
// that does not load is reported with the reader's reason and place:
//   srtool book: FILE: not a book file, or a damaged one: entry 3, byte 57: ...
#include <cstdio>
#include <string>

#include "engine/board/board.h"
#include "engine/search/joseki.h"
#include "engine/search/senkei.h"
#include "tools/srtool/command.h"

namespace {

const char DropLetter[8] = {'?', 'R', 'B', 'G', 'S', 'N', 'L', 'P'};

std::string SquareText(int x, int y) {
    std::string s;
    s += static_cast<char>('0' + x);
    s += static_cast<char>('a' + y - 1);
    return s;
}

std::string StrategyNames(std::uint32_t bits) {
    std::string s;
    for (int st = SenkeiFirstBit; st <= SenkeiLastBit; ++st) {
        if (!(bits & static_cast<std::uint32_t>(SenkeiBit(st)))) continue;
        if (!s.empty()) s += ",";
        s += SenkeiName(st);
    }
    return s;
}

int RunBook(int argc, char** argv) {
    if (argc < 2) {
        std::fprintf(stderr, "usage: srtool book FILE [SFEN]\n");
        return 2;
    }
    const char* path = argv[1];
    std::string sfen = "startpos";
    if (argc > 2) {
        sfen.clear();
        for (int i = 2; i < argc; ++i) sfen += (i > 2 ? " " : "") + std::string(argv[i]);
    }
    Kyokumen k;
    std::string error;
    if (!KyokumenFromSfen(sfen.c_str(), &k, &error)) {
        std::fprintf(stderr, "srtool book: bad position '%s': %s\n", sfen.c_str(), error.c_str());
        return 1;
    }
    JosekiData* book = nullptr;
    ReadRefusal refusal;
    const int r = JosekiInit(path, &book, &refusal);
    if (r != JosekiOk) {
        const char* why = r == JosekiCannotOpen ? "cannot open or read the file"
                          : r == JosekiBadFile  ? "not a book file, or a damaged one"
                                                : "not enough memory for the book";
        std::fprintf(stderr, "srtool book: %s: %s: %s\n", path, why, refusal.Text().c_str());
        return 1;
    }
    const std::uint16_t* moves = nullptr;
    const std::uint32_t* bits = nullptr;
    const int n = JosekiLookup(book, k, &moves, &bits);
    const bool gote = (k.teban & 1) != 0;
    for (int i = 0; i < n; ++i) {
        const JosekiMoveFields f = DecodeJosekiMove(moves[i]);
        std::string text;
        Sashite played;
        const bool playable = JosekiMatchMove(k, moves[i], &played) == 1;
        if (playable) {
            text = SashiteToUsi(played);
        } else if (f.to_x < 1 || f.to_x > 9 || f.to_y < 1 || f.to_y > 9 ||
                   (f.from_x == 0 && (f.from_y < 1 || f.from_y > 7))) {
            text = "(bad move code " + std::to_string(moves[i]) + ")";
        } else {
            // Shown in the engine's numbering, turned to gote's side when gote moves.
            const int tx = gote ? 10 - f.to_x : f.to_x, ty = gote ? 10 - f.to_y : f.to_y;
            if (f.from_x == 0) {
                text = std::string(1, DropLetter[f.from_y]) + "*" + SquareText(tx, ty);
            } else {
                const int fx = gote ? 10 - f.from_x : f.from_x, fy = gote ? 10 - f.from_y : f.from_y;
                text = SquareText(fx, fy) + SquareText(tx, ty) + (f.promote ? "+" : "");
            }
        }
        std::printf("%s level %d senkei 0x%08x (%s)%s\n", text.c_str(), f.level, static_cast<unsigned>(bits[i]),
                    StrategyNames(bits[i]).c_str(), playable ? "" : " not playable");
    }
    if (n == 0) std::fprintf(stderr, "srtool book: the position is not in the book\n");
    JosekiFree(book);
    return 0;
}

}  // namespace

SRTOOL_COMMAND("book", "book FILE [SFEN]", RunBook);
