// The search's shared routines that value exchanges: the root list's
// exchange values, the best capture estimates and the exchange-offer test.
#include "engine/board/domove.h"
#include "engine/search/koukan.h"
#include "engine/search/search_shared.h"

namespace {

// Index of piece number in side's attacker list of (x, y) (direct and x-ray
// parts); -1 when it is not there.
int AttackerIndex(const Kyokumen& pos, int side, int x, int y, int number) {
    const EffectEntry& e = pos.KikiAt(x, y);
    for (int i = 0; i < e.total[side]; ++i)
        if (e.attackers[side][i] == number) return i;
    return -1;
}

bool OnBoard(int x, int y) { return x >= 1 && x <= 9 && y >= 1 && y <= 9; }

}  // namespace

void SetRootExchangeValues(const Kyokumen& pos, RootEntry* list) {
    const int s = pos.teban;
    for (RootEntry* e = list; e; e = e->next) {
        const Sashite& m = *e->move;
        if (m.from_x == SashitePassX) {
            e->value = 0;
        } else if (m.from_x == 0) {
            e->value = CalcUchiValue(pos, s, KomaKind(m.my_koma), m.to_x, m.to_y);
        } else {
            const int first = AttackerIndex(pos, s, m.to_x, m.to_y, m.my_number);
            e->value = first < 0 ? 0 : CalcKoukanValue(pos, s, KomaNoOwner(m.his_koma), m.to_x, m.to_y, first, nullptr);
        }
    }
}

int MaxCaptureGainBoard(const Kyokumen& pos) {
    const int s = pos.teban;
    const int o = s ^ 1;
    int best = -100000;
    bool found = false;
    for (int i = 2; i < KomaCount; ++i) {
        const KomaEntry& p = pos.koma[i];
        if (!OnBoard(p.x, p.y) || !IsKomaOf(p.code, o)) continue;
        if (pos.KikiAt(p.x, p.y).direct[s] == 0) continue;
        const int v = CalcKoukanValue(pos, s, KomaNoOwner(p.code), p.x, p.y, 0, nullptr);
        if (!found || v > best) best = v;
        found = true;
    }
    return best;
}

int MaxCaptureGainPly(const Kyokumen& pos) {
    const int s = pos.teban;
    const int o = s ^ 1;
    const int p = ChangedSquarePly - 1;
    if (p < 0 || p >= ChangedSquarePlies) return -10000;
    int best = -10000;
    bool found = false;
    for (const ChangedSquare* r = ChangedSquareList.ply[p].head; r; r = r->next) {
        const int code = pos.CodeAt(r->x, r->y);
        if (code == 0 || !IsKomaOf(code, o)) continue;
        if (pos.KikiAt(r->x, r->y).direct[s] == 0) continue;
        const int v = CalcKoukanValue(pos, s, KomaNoOwner(code), r->x, r->y, 0, nullptr);
        if (!found || v > best) best = v;
        found = true;
    }
    return best;
}

int IsExchangeOffer(const Kyokumen& pos, const Sashite& m) {
    const int s = pos.teban;
    const int o = s ^ 1;
    const int P = SearchPly;
    // The opponent's last move went to this square: this is a recapture,
    // not an offer (unless that move was a pawn's).
    if (P >= 1 && P - 1 < SearchLineSize) {
        const Sashite& last = SearchLine[P - 1];
        if (last.from_x != -1 && last.from_x != SashitePassX && last.to_x == m.to_x && last.to_y == m.to_y &&
            !(last.from_x > 0 && KomaNoOwner(last.my_koma) == KomaFU))
            return 0;
    }
    const bool pawn = KomaNoOwner(m.my_koma) == KomaFU;
    if (!pawn) {
        if (m.from_x > 0 && pos.KikiAt(m.from_x, m.from_y).direct[o] > 0) {
            bool offer = false;
            if (P >= 2 && P - 2 < SearchLineSize) {
                const Sashite& two = SearchLine[P - 2];
                offer = m.his_koma == 0 || (two.to_x == m.from_x && two.to_y == m.from_y && two.his_koma == 0 &&
                                            two.from_x != SashitePassX);
            }
            if (offer) return 1;
            if (pos.KikiAt(m.from_x, m.from_y).direct[o] > 0 &&
                CalcKoukanValue(pos, o, KomaNoOwner(m.my_koma), m.from_x, m.from_y, 0, nullptr) > 200)
                return 0;
        }
        return 1;
    }
    // A pawn: an offer when nothing else of S defends the square ...
    const EffectEntry& e = pos.KikiAt(m.to_x, m.to_y);
    const int others = e.total[s] - (m.from_x > 0 ? 1 : 0);
    if (others <= 0) return 1;
    // ... or unless a slider of O behind the square would run on into S's
    // camp edge or an own piece of S once the pawn is taken.
    for (int i = 0; i < e.direct[o]; ++i) {
        const KomaEntry& a = pos.koma[e.attackers[o][i]];
        const int kind = KomaNoOwner(a.code);
        const bool same_line = a.x == m.to_x || a.y == m.to_y;
        const bool qualifies = kind == KomaHISHA || kind == KomaKAKU || kind == KomaKYOU ||
                               (kind == KomaRYU && same_line) || (kind == KomaUMA && !same_line);
        if (!qualifies) continue;
        const int d = DirectionFromTo(a.x, a.y, m.to_x, m.to_y);
        if (d < 0) continue;
        const int beyond = pos.line[BanCell(m.to_x, m.to_y)][d];
        const KomaEntry& b = pos.koma[beyond];
        if (b.code == KomaWAKU) {
            if (s == 0 ? b.y <= 3 : b.y >= 7) return 0;
        } else if (IsKomaOf(b.code, s)) {
            return 0;
        }
    }
    return 1;
}
