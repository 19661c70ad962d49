// King squares and the in-check test.
#include "engine/board/in_check.h"

// Reads the king from the slot numbered by its side, and check from the stored direct attacker
// counts, which must be current.
bool FindOu(const Kyokumen& k, int side, int* x, int* y) {
    const KomaEntry& e = k.koma[side];
    if (e.x < 1 || e.x > 9) return false;
    *x = e.x;
    *y = e.y;
    return true;
}

int IsOute(const Kyokumen& k, int side) {
    int x, y;
    if (!FindOu(k, side, &x, &y)) return 0;
    return k.kiki[KikiIndex(x, y)].direct[side ^ 1] > 0 ? 1 : 0;
}
