// Small rules of squares and pieces shared by the generators and checks:
// board bounds, the promotion camp, ranks counted from the far end, a
// piece's side, and when a piece may stay unpromoted or may promote.
#pragma once

#include "engine/board/koma.h"

namespace squares {

inline bool OnBoard(int x, int y) { return x >= 1 && x <= 9 && y >= 1 && y <= 9; }
inline bool InCamp(int side, int y) { return side == 0 ? y <= 3 : y >= 7; }
// Ranks counted from the side's far end: 1 the last rank, 2 the one before.
inline int FarRank(int side, int y) { return side == 0 ? y : 10 - y; }
inline int SideOf(int code) { return (code & KomaGOTE) ? 1 : 0; }
// Whether an unpromoted piece of code may end on rank y without promoting.
inline bool MayStay(int code, int side, int y) {
    const int c = KomaNoOwner(code);
    if (c == KomaFU || c == KomaKYOU) return FarRank(side, y) > 1;
    if (c == KomaKEI) return FarRank(side, y) > 2;
    return true;
}
// Whether a piece of code can promote at all (not gold, king or promoted).
inline bool MayPromote(int code) {
    const int kind = KomaKind(code);
    return !(code & KomaNARI) && kind >= 1 && kind <= 7 && kind != KomaKIN;
}

}  // namespace squares
