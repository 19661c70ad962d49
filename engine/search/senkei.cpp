// Strategy names and the strategy choice at the start of a search.
#include "engine/search/senkei.h"

#include "engine/board/random.h"
#include "engine/search/evaluate.h"

const char* const SenkeiNameTable[SenkeiCount] = {"未決定",     "居矢倉",     "角換わり",   "四間美濃",   "攻向飛車",
                                                  "舟囲い急戦", "相振金無双", "ひだり美濃", "いびあな",   "振飛車穴熊",
                                                  "中住まい",   "筋違い角",   "２枚落上手", "２枚落下手", "飛車落上手",
                                                  "飛車落下手", "角落上手",   "力戦中飛車", "右玉"};

const char* SenkeiName(int senkei) {
    if (senkei < 0 || senkei >= SenkeiCount) return "?";
    return SenkeiNameTable[senkei];
}

int SenkeiMask = SenkeiAllBits;
int JosekiSenkeiBits[2] = {SenkeiAllBits, SenkeiAllBits};

void ResetSenkeiForNewGame(int mask) {
    SenkeiMask = mask;
    JosekiSenkeiBits[0] = JosekiSenkeiBits[1] = SenkeiAllBits;
}

namespace {

// Square (x, y) of sente's view as seen by side.
inline int Fx(int side, int x) { return side == 0 ? x : 10 - x; }
inline int Fy(int side, int y) { return side == 0 ? y : 10 - y; }

// 1 when side's unpromoted piece of kind stands on (x, y) of side's view.
bool OwnAt(const Kyokumen& k, int side, int kind, int x, int y) {
    return k.CodeAt(Fx(side, x), Fy(side, y)) == (kind | KomaOwnerBit(side));
}

bool OnBoard(const KomaEntry& e) { return e.x >= 1 && e.x <= 9 && e.y >= 1 && e.y <= 9; }

bool HasRookOnBoard(const Kyokumen& k, int side) {
    for (int i = SlotsOf(KomaHISHA).first; i <= SlotsOf(KomaHISHA).last; ++i) {
        const KomaEntry& e = k.koma[i];
        if (OnBoard(e) && IsKomaOf(e.code, side)) return true;
    }
    return false;
}

bool BothBishopsInHand(const Kyokumen& k) {
    const KomaSlots bishops = SlotsOf(KomaKAKU);
    for (int i = bishops.first; i <= bishops.last; ++i)
        if (k.koma[i].x != KomaInHand) return false;
    return true;
}

// Some slot of the kind is out of play (a handicap removed the piece).
bool AnyNotInPlay(const Kyokumen& k, int kind) {
    const KomaSlots slots = SlotsOf(kind);
    for (int i = slots.first; i <= slots.last; ++i)
        if (k.koma[i].x == KomaNotInPlay) return true;
    return false;
}

// The r-th (from 0) strategy of the set, in increasing order.
int NthStrategy(int bits, int r) {
    for (int st = SenkeiFirstBit; st <= SenkeiLastBit; ++st) {
        if (bits & SenkeiBit(st)) {
            if (r == 0) return st;
            --r;
        }
    }
    return SenkeiMikettei;
}

int CountBits(int bits) {
    int n = 0;
    for (int st = SenkeiFirstBit; st <= SenkeiLastBit; ++st) n += (bits & SenkeiBit(st)) != 0;
    return n;
}

}  // namespace

int RookPlacementClass(const Kyokumen& k, int side) {
    const int d = side == 0 ? 1 : -1;
    int rf = 0;
    for (int i = SlotsOf(KomaHISHA).first; i <= SlotsOf(KomaHISHA).last; ++i) {
        const KomaEntry& e = k.koma[i];
        if (OnBoard(e) && IsKomaOf(e.code, side)) {
            rf = e.x;
            break;
        }
    }
    // Without a rook on the board nothing has ranged: file 0 lies beyond
    // sente's home side, and for gote it would read as the far side.
    if (rf == 0) return 0;
    const KomaEntry& king = k.koma[side];
    const int kx = OnBoard(king) ? king.x : 0;
    const int ky = OnBoard(king) ? king.y : 0;
    if (kx == 5) {
        if ((rf - 5) * d > 0) return 1;
        if (ky == 9 && rf == 5) return 2;
        return 0;
    }
    if ((kx - 5) * d < 0) {
        if (rf == 5) return 2;
        if ((rf - kx) * d > 0) return 1;
        return 0;
    }
    return 0;
}

int SelectSenkei(const Kyokumen& k, int book_bits, int current, int mask) {
    const int s = k.teban & 1, o = s ^ 1;
    book_bits &= SenkeiAllBits;
    mask &= SenkeiAllBits;
    // Step 1. The strategies of the two-piece handicap stay.
    if (current == SenkeiNimaiochiUwate || current == SenkeiNimaiochiShitate) return current;
    // Step 2. The book pointed to a handicap strategy (unless it also names
    // 四間美濃).
    if (!(book_bits & SenkeiBit(SenkeiShikenMino))) {
        for (int st = SenkeiNimaiochiUwate; st <= SenkeiKakuochiUwate; ++st)
            if (book_bits & SenkeiBit(st)) return st;
    }
    // Step 3. Handicap boards: a rook slot out of play.
    if (AnyNotInPlay(k, KomaHISHA)) {
        if (AnyNotInPlay(k, KomaKAKU)) return s == 0 ? SenkeiNimaiochiShitate : SenkeiNimaiochiUwate;
        if (!AnyNotInPlay(k, KomaKYOU)) return s == 0 ? SenkeiHishaochiShitate : SenkeiHishaochiUwate;
        return s == 0 ? SenkeiIyagura : SenkeiHishaochiUwate;
    }
    // Step 4. Rook placement of both sides.
    const int own_h = RookPlacementClass(k, s);
    const int opp_h = RookPlacementClass(k, o);
    // Step 5. By the current strategy.
    switch (current) {
    case SenkeiShikenMino:
    case SenkeiFuribishaAnaguma:
        if (opp_h == 1 && OwnAt(k, s, KomaGIN, 3, 9) && OwnAt(k, s, KomaKIN, 4, 9)) return SenkeiAifuriKinmusou;
        return current;
    case SenkeiIyagura:
        if (BothBishopsInHand(k)) return SenkeiKakugawari;
        if (!OwnAt(k, s, KomaGIN, 7, 9) || !OwnAt(k, s, KomaKIN, 6, 9)) return SenkeiIyagura;
        break;
    case SenkeiMikettei: break;
    default: return current;
    }
    // Step 6. The book's choice, unless no book move was played or the book
    // names both 居矢倉 and 四間美濃.
    const bool both_0_2 = (book_bits & SenkeiBit(SenkeiIyagura)) && (book_bits & SenkeiBit(SenkeiShikenMino));
    if (book_bits != SenkeiAllBits && !both_0_2) {
        const int n = CountBits(book_bits & mask);
        if (n > 0) {
            const int r = static_cast<int>((NextRandom() & 0xFFFF) % static_cast<unsigned>(n));
            return NthStrategy(book_bits & mask, r);
        }
        const int m = CountBits(book_bits);
        if (m == 0) return SenkeiMikettei;
        const int r = static_cast<int>((NextRandom() & 0xFFFF) % static_cast<unsigned>(m));
        return NthStrategy(book_bits, r);
    }
    // Step 7. The board.
    if (!HasRookOnBoard(k, s)) return SenkeiNakazumai;
    if (own_h > 0) {
        if (opp_h > 0) {
            NextRandom();
            return SenkeiAifuriKinmusou;
        }
        const unsigned r = NextRandom() % 5u;
        if (r == 3) return SenkeiFuribishaAnaguma;
        if (r == 4) return SenkeiSemeMukaibisha;
        return SenkeiShikenMino;
    }
    if (opp_h == 0) return BothBishopsInHand(k) ? SenkeiKakugawari : SenkeiIyagura;
    if (OwnAt(k, s, KomaGIN, 8, 7) || OwnAt(k, s, KomaGIN, 7, 8) ||
        (OwnAt(k, s, KomaGIN, 7, 9) && OwnAt(k, s, KomaFU, 8, 6)))
        return SenkeiHidariMino;
    const int silvers = OwnAt(k, s, KomaGIN, 6, 8) + OwnAt(k, s, KomaGIN, 4, 8) + OwnAt(k, s, KomaGIN, 5, 7);
    if (silvers != 2) {
        const unsigned r = NextRandom() % 3u;
        if (r == 1) return SenkeiIbiana;
        if (r == 2) return SenkeiHidariMino;
        return SenkeiFunagakoiKyusen;
    }
    return SenkeiFunagakoiKyusen;
}
