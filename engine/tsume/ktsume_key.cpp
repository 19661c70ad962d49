// Keys and move codes of the long-mate solver: the mate solvers' 96-bit key
// with the running solve's attacker, and the capture key of a futile
// interposition, whose piece goes back to the defender's hand.
#include "engine/tsume/ktsume_internal.h"

void KTsumeCalcKey(const Kyokumen* k, HashKey* key) { NTsumeHashKey(k, key); }

void KTsumeUpdateKey(HashKey* key, const Sashite* s) { NTsumeKeyDoSashite(key, s); }

void KTsumeKeyRemoveMochi(HashKey* key, int kind) { NTsumeKeyRemoveMochi(key, kind); }

void KTsumeUpdateKeyCapture(HashKey* key, const Sashite* s) {
    KTsumeUpdateKey(key, s);
    if (s->his_koma != KomaNASHI && IsKomaOf(s->his_koma, KTsumeSides.defender))
        KTsumeKeyRemoveMochi(key, KomaKind(s->his_koma) & 7);
}

int KTsumeCompareMochi(const HashKey& a, const HashKey& b) { return NTsumeCompareMochi(a, b); }

int KTsumeEncodeMove(const Sashite* s) { return NTsumeEncodeMove(s); }

void KTsumeDecodeMove(const Kyokumen* k, Sashite* out, int code) { NTsumeDecodeMove(k, out, code); }
