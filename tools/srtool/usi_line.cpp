/*
 * Keeps the reference position and the engine's position in step while moves are played, and turns
 * packed search lines into text.
 */
#include "tools/srtool/usi_line.h"

#include <vector>

#include "engine/board/board.h"
#include "engine/board/sfen.h"
#include "engine/search/search_shared.h"

bool PlayCheckedUsiMove(refshogi::Position* ref, Kyokumen* k, const std::string& usi, Sashite* played) {
    std::vector<refshogi::Move> legal;
    ref->LegalMoves(&legal);
    const refshogi::Move* found = nullptr;
    for (const refshogi::Move& m : legal)
        if (refshogi::Position::Usi(m) == usi) found = &m;
    Sashite s{};
    // Both checks come before either position changes, so a refused move cannot leave the two
    // apart.
    if (!found || !UsiToSashite(*k, usi.c_str(), &s)) return false;
    ref->Make(*found);
    DoSashite(k, s, 0);
    *played = s;
    return true;
}

std::string PackedLineText(const Kyokumen& root, int length, const PackedMove* line) {
    Kyokumen k = root;
    std::string text;
    for (int i = 0; i < length && i < SearchLineSize; ++i) {
        if (line[i] == PackedMovePass) break;
        Sashite s{};
        // Unpacking needs the position just before the move, so a copy of the root is played
        // forward.
        UnpackSashite(k, line[i], &s);
        text += " " + SashiteToUsi(s);
        DoSashite(&k, s, 0);
    }
    return text;
}
