// Static exchange evaluation.
#include "engine/search/koukan.h"

#include <cstdlib>

#include "engine/search/evaluate.h"

namespace {

constexpr int KingValue = 1000000;

inline bool InZone(int side, int y) { return side == 0 ? y <= 3 : y >= 7; }
inline bool OnBoard(int x, int y) { return x >= 1 && x <= 9 && y >= 1 && y <= 9; }

// Kind index of a capturer before and after its capture on rank ty.
void CapturerKinds(const Kyokumen& k, int number, int ty, int* before, int* after) {
    const KomaEntry& e = k.koma[number];
    const int kind = KindIndex(e.code);
    const int side = IsKomaOf(e.code, 0) ? 0 : 1;
    *before = *after = kind;
    if (IsKomaPromoted(kind)) return;
    if ((kind == KomaHISHA || kind == KomaKAKU) && InZone(side, e.y)) {
        *before = *after = kind | KomaNARI;
        return;
    }
    if (kind == KomaKIN || kind == KomaOU) return;
    if (InZone(side, e.y) || InZone(side, ty)) *after = kind | KomaNARI;
}

// True when the capturer is pinned to its own king by a slider of the other
// side along a line that does not pass through the target square.
bool IsPinned(const Kyokumen& k, int number, int tx, int ty) {
    const KomaEntry& e = k.koma[number];
    const int side = IsKomaOf(e.code, 0) ? 0 : 1;
    if (number == side) return false;  // the king itself
    const KomaEntry& king = k.koma[side];
    if (!OnBoard(king.x, king.y) || !OnBoard(e.x, e.y)) return false;
    const int dx = king.x - e.x, dy = king.y - e.y;
    if (dx == 0 && dy == 0) return false;
    if (dx != 0 && dy != 0 && std::abs(dx) != std::abs(dy)) return false;
    const int dir = DirectionFromTo(e.x, e.y, king.x, king.y);
    if (dir < 0) return false;
    const int cell = BanCell(e.x, e.y);
    if (k.line[cell][dir] != side) return false;
    const int q = k.line[cell][dir ^ 2];
    if (q < 0 || q >= KomaCount) return false;  // the frame or nothing
    const int qcode = k.koma[q].code;
    const int other = side ^ 1;
    if (!IsKomaOf(qcode, other) || qcode == KomaWAKU) return false;
    const int qk = KindIndex(qcode);
    const bool orthogonal = dx == 0 || dy == 0;
    bool pins = false;
    if (orthogonal && (qk == KomaHISHA || qk == KomaRYU)) pins = true;
    if (!orthogonal && (qk == KomaKAKU || qk == KomaUMA)) pins = true;
    if (qk == KomaKYOU && dx == 0) {
        // The lance looks along its own forward direction toward the king.
        const int toward = DirectionTable[dir].dy;  // from the piece toward the king
        if (toward == TebanForward[other]) pins = true;
    }
    if (!pins) return false;
    // A capture along the pin line keeps the king covered.
    const int tdx = tx - e.x, tdy = ty - e.y;
    const bool on_line = (tdx * dy - tdy * dx) == 0;
    return !on_line;
}

// One side's capturers in the order they are used.
struct Capturers {
    int list[MaxAttackers + 1];
    int count = 0;  // entries of list
    int direct = 0;
    int total = 0;
    int pos = 0;  // next entry
    int used = 0;
    int skipped = 0;

    // Next available capturer (piece index), or -1.
    int Next(const Kyokumen& k, int tx, int ty) {
        while (pos < count) {
            const int consumed = used + skipped;
            if (consumed >= direct) {
                if (skipped > 0 || consumed >= total) return -1;
            }
            const int number = list[pos++];
            if (IsPinned(k, number, tx, ty)) {
                ++skipped;
                continue;
            }
            ++used;
            return number;
        }
        return -1;
    }
};

void FillCapturers(const EffectEntry& e, int side, int first, Capturers* c) {
    c->direct = e.direct[side];
    c->total = e.total[side];
    if (c->total > MaxAttackers) c->total = MaxAttackers;
    if (c->direct > c->total) c->direct = c->total;
    c->count = 0;
    if (first >= 0 && first < c->total) c->list[c->count++] = e.attackers[side][first];
    for (int i = 0; i < c->total; ++i)
        if (i != first) c->list[c->count++] = e.attackers[side][i];
}

int HandValue(const Kyokumen& k, int side, int kind) {
    const int base = kind & 0x0f;
    if (base < 1 || base > 7) return 0;
    int n = k.mochigoma[side][base];
    if (n >= MochiCountMax) n = MochiCountMax - 1;
    return MochiValueTable[base][n];
}

// True when the capture of the piece on (tx, ty) by the side to move's piece
// number leaves that side's king attacked: a king stepping onto a square the
// opponent attacks (also by x-ray through the king itself), a capture that
// leaves a check standing, or a pinned piece leaving its line.
bool CaptureExposesKing(const Kyokumen& k, int number, int tx, int ty) {
    const int s = k.teban & 1, o = s ^ 1;
    const KomaEntry& king = k.koma[s];
    if (!OnBoard(king.x, king.y)) return false;
    if (number == s) return k.kiki[KikiIndex(tx, ty)].total[o] != 0;
    const EffectEntry& at_king = k.kiki[KikiIndex(king.x, king.y)];
    if (at_king.direct[o] >= 2) return true;
    if (at_king.direct[o] == 1) {
        const KomaEntry& checker = k.koma[at_king.attackers[o][0]];
        if (checker.x != tx || checker.y != ty) return true;
    }
    return IsPinned(k, number, tx, ty);
}

}  // namespace

int CalcKoukanValue(const Kyokumen& k, int a, int victim, int x, int y, int first, int* out) {
    a &= 1;
    const int u = a ^ 1;
    if (!OnBoard(x, y)) return 0;
    const EffectEntry& e = k.kiki[KikiIndex(x, y)];
    // The first capturer must be one of a's attackers there; a caller that
    // did not find its mover gets 0, never another piece's exchange.
    const int listed = e.total[a] < MaxAttackers ? e.total[a] : MaxAttackers;
    if (first < 0 || first >= listed) return 0;
    Capturers ca, cu;
    FillCapturers(e, a, first, &ca);
    FillCapturers(e, u, -1, &cu);
    int kx[2], ky[2];
    KingSquares(k, kx, ky);

    int r[2 * (MaxAttackers + 2)];
    int n = 0;
    int running = 0;
    int captures = 0;
    int victim_kind = KindIndex(victim);
    int number = ca.Next(k, x, y);
    if (number < 0) return 0;
    while (true) {
        // a's turn.
        if ((victim_kind & 0x0f) == KomaOU) {
            running += KingValue;
            r[n++] = running;
            r[n++] = running;
            if (captures == 0 && out) *out = running;
            break;
        }
        int before, after;
        CapturerKinds(k, number, y, &before, &after);
        const KomaEntry& from = k.koma[number];
        running += PieceValueWithKings(u, victim_kind, x, y, kx, ky) + HandValue(k, a, victim_kind);
        running -= PieceValueWithKings(a, before, from.x, from.y, kx, ky);
        const int at_target = PieceValueWithKings(a, after, x, y, kx, ky);
        running += at_target;
        r[n++] = running;
        if (captures == 0 && out) *out = running;
        ++captures;
        const bool a_king = number == a;
        const int a_kind_after = after;
        // u's turn.
        const int reply = cu.Next(k, x, y);
        if (reply < 0) {
            if (captures == 1) return running;
            r[n++] = running;
            break;
        }
        if (a_king) {
            running -= KingValue;
            r[n++] = running;
            break;
        }
        int ub, ua;
        CapturerKinds(k, reply, y, &ub, &ua);
        running = running - at_target + PieceValueWithKings(u, ub, x, y, kx, ky) -
                  PieceValueWithKings(u, ua, x, y, kx, ky) - HandValue(k, u, a_kind_after);
        r[n++] = running;
        victim_kind = ua;
        number = ca.Next(k, x, y);
        if (number < 0) break;
    }
    // Either side may stop at any point; a's first capture is made.
    int value = r[n - 1];
    for (int i = n - 1; i >= 1; i -= 2) {
        if (r[i] > value) value = r[i];
        if (r[i - 1] < value) value = r[i - 1];
    }
    return value;
}

int CalcUchiValue(const Kyokumen& k, int d, int kind, int x, int y) {
    d &= 1;
    kind &= 0x0f;
    if (kind < 1 || kind > 7 || !OnBoard(x, y)) return 0;
    int v = PieceValueAt(k, d, kind, x, y);
    if (InZone(d, y) && (kind == KomaHISHA || kind == KomaKAKU)) v += MochiValueTable[kind][0] - KomaValueTable[kind];
    const int c = k.mochigoma[d][kind];
    if (c >= 1) v -= MochiValueTable[kind][c > MochiCountMax ? MochiCountMax - 1 : c - 1];
    if (k.kiki[KikiIndex(x, y)].direct[d ^ 1] == 0) return v;
    int scratch = 0;
    const int g = CalcKoukanValue(k, d ^ 1, kind, x, y, 0, &scratch);
    return g < 1 ? v : v - g;
}

int MaxKoukanGain(const Kyokumen& k, Sashite* out) {
    const int s = k.teban & 1, o = s ^ 1;
    int best = 0;
    int found = 0;
    for (int x = 1; x <= 9; ++x) {
        for (int y = 1; y <= 9; ++y) {
            const int victim = k.BanAt(x, y);
            if (victim >= KomaCount) continue;
            const int vcode = k.koma[victim].code;
            if (!IsKomaOf(vcode, o)) continue;
            const EffectEntry& e = k.kiki[KikiIndex(x, y)];
            int direct = e.direct[s];
            if (direct > MaxAttackers) direct = MaxAttackers;
            for (int j = 0; j < direct; ++j) {
                const int number = e.attackers[s][j];
                // The exchange skips a pinned first capturer and goes on with
                // the next one, whose value must not be credited to this move.
                if (CaptureExposesKing(k, number, x, y)) continue;
                int scratch = 0;
                const int v = CalcKoukanValue(k, s, KindIndex(vcode), x, y, j, &scratch);
                if (v <= best) continue;
                best = v;
                found = 1;
                const KomaEntry& p = k.koma[number];
                out->from_x = p.x;
                out->from_y = p.y;
                out->to_x = x;
                out->to_y = y;
                out->my_number = number;
                out->my_koma = p.code;
                out->his_number = victim;
                out->his_koma = static_cast<KomaCode>(vcode);
                const int kind = KindIndex(p.code);
                out->promote =
                    (!IsKomaPromoted(kind) && kind != KomaKIN && kind != KomaOU && (InZone(s, p.y) || InZone(s, y)))
                        ? 1
                        : 0;
            }
        }
    }
    return found;
}
