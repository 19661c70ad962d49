// The rules every record reader applies.
#include "records/record_reading.h"

#include "records/notation.h"

// Counts the pieces of both hands and the board per unpromoted kind, then compares with SetCount.
// Kings need a count per side as well, because two kings of one side would still fit the set.
std::string PositionFault(const Banmen& b) {
    int count[9] = {};
    int kings[2] = {};
    for (int k = 1; k <= 8; ++k) count[k] = b.hand(0, k) + b.hand(1, k);
    for (int r = 1; r <= 9; ++r)
        for (int f = 1; f <= 9; ++f) {
            const int c = b.square(f, r);
            if (c == 0) continue;
            if (!IsPieceCode(c)) return SquareName(f, r) + " holds the code " + std::to_string(c) + ", no piece";
            // The low three bits drop promotion: a promoted pawn, 9, counts as 1. The king is 8,
            // whose low bits are 0, hence the fallback.
            ++count[(c & 7) ? (c & 7) : Ou];
            if ((c & 0xf) == Ou) ++kings[(c & GoteBit) ? 1 : 0];
        }
    // Two kings of one side: a set has two, but one for each side.
    for (int side = 0; side < 2; ++side)
        if (kings[side] > 1) return std::string(side == 0 ? "sente" : "gote") + " has two kings";
    // Fewer pieces than a set pass.
    for (int k = 1; k <= 8; ++k)
        if (count[k] > SetCount[k]) {
            std::string name;
            KomaName(name, k);
            return "the position has " + std::to_string(count[k]) + " " + name + " (a set has " +
                   std::to_string(SetCount[k]) + ")";
        }
    return std::string();
}

std::string SquareName(int file, int rank) {
    std::string s;
    ZenkakuFile(s, file);
    KanjiRank(s, rank);
    return s;
}
