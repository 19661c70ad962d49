// Mate in one by brute force with the reference rules generator, for the
// mate-in-one tests and fuzz target: every move of the side to move, pawn
// drops that mate included, after which the other side is in check and has
// no move at all (its own pawn-drop mates counted as moves, as the engine's
// evasion test counts them).
#pragma once

#include <string>
#include <vector>

#include "engine/board/board.h"
#include "tools/refshogi/refshogi.h"

namespace mate_reference {

// The mating move's USI text in *mate (when not null), or false.
inline bool HasMateInOne(const Kyokumen& k, std::string* mate = nullptr) {
    refshogi::Position p;
    std::string error;
    if (!p.SetSfen(KyokumenToSfen(k), &error)) return false;
    std::vector<refshogi::Move> moves;
    p.LegalMoves(&moves, true);
    for (const refshogi::Move& m : moves) {
        p.Make(m);
        bool mated = false;
        if (p.InCheck()) {
            std::vector<refshogi::Move> replies;
            p.LegalMoves(&replies, true);
            mated = replies.empty();
        }
        p.Unmake(m);
        if (mated) {
            if (mate) *mate = refshogi::Position::Usi(m);
            return true;
        }
    }
    return false;
}

}  // namespace mate_reference
