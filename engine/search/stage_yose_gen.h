// The working state of the king-attack stage, shared by its depth-0 part
// (stage_yose.cpp) and its positive-depth drops (stage_yose_drops.cpp).
#pragma once

#include "engine/board/kyokumen.h"
#include "engine/board/sashite.h"
#include "engine/board/square_rules.h"
#include "engine/search/exchange_key.h"
#include "engine/search/koukan.h"
#include "engine/search/stage_yose.h"

// Gold and the promoted pieces that move like it.
inline bool MovesLikeGold(int c) { return c == KomaKIN || (c >= KomaNARIGIN && c <= KomaTOKIN); }
// A board move of an unpromoted lance.
inline bool IsUnpromotedLanceMove(const Sashite& m) { return m.from_x >= 1 && KomaNoOwner(m.my_koma) == KomaKYOU; }

// One call: s the side to move, o the opponent, fwd s's forward rank step,
// (kx, ky) o's king, the capture margin, the remaining depth and the list.
struct YoseGen {
    const Kyokumen& pos;
    const Sashite& last;
    int s, o, fwd;
    int kx, ky;
    int threshold;
    int depth;
    Sashite* buf;
    int count;
    int capacity;

    bool Full() const { return count >= capacity; }
    bool InZone(int y) const { return squares::InCamp(s, y); }
    // The code of (x, y); the frame code for anything off the board, so
    // that no walk reads outside the board arrays.
    int Code(int x, int y) const { return squares::OnBoard(x, y) ? pos.CodeAt(x, y) : KomaWAKU; }
    bool Empty(int x, int y) const { return squares::OnBoard(x, y) && pos.BanAt(x, y) == NumberNASHI; }
    bool Own(int x, int y) const { return IsKomaOf(Code(x, y), s) != 0; }
    bool Opp(int x, int y) const {
        const int c = Code(x, y);
        return c != KomaWAKU && IsKomaOf(c, o);
    }
    // (x, y) must be on the board.
    const EffectEntry& Kiki(int x, int y) const { return pos.KikiAt(x, y); }

    // The index of piece number in s's direct attackers of (x, y), -1 when
    // it is not one of them.
    int AttackerIndex(int number, int x, int y) const {
        const EffectEntry& e = Kiki(x, y);
        for (int i = 0; i < e.direct[s]; ++i)
            if (e.attackers[s][i] == number) return i;
        return -1;
    }
    // s's exchange value of moving piece number to (x, y) and being taken
    // there; 0 when the piece does not attack the square.
    int MoveValue(int number, int x, int y) const {
        const int i = AttackerIndex(number, x, y);
        return i < 0 ? 0 : MoveValueAt(i, x, y);
    }
    // The same for the index-th of s's direct attackers of (x, y).
    int MoveValueAt(int index, int x, int y) const {
        return CalcKoukanValue(pos, s, KomaNoOwner(pos.CodeAt(x, y)), x, y, index, nullptr);
    }
    // o's value of capturing a piece of kind dropped on (x, y).
    int DropLoss(int kind, int x, int y) const { return CalcKoukanValue(pos, o, kind, x, y, 0, nullptr); }

    // The forced promotion rule.
    int Promotes(int number, int to_y) const {
        const KomaEntry& e = pos.koma[number];
        return squares::MayPromote(e.code) && (InZone(e.y) || InZone(to_y)) ? 1 : 0;
    }

    Sashite Board(int number, int x, int y, int promote) const {
        const KomaEntry& e = pos.koma[number];
        return BoardSashite(pos, e.x, e.y, x, y, promote);
    }
    Sashite Drop(int kind, int x, int y) const { return DropSashite(pos, s, kind, x, y); }

    bool Listed(const Sashite& m) const {
        for (int i = 0; i < count; ++i) {
            const Sashite& l = buf[i];
            if (l.to_x == m.to_x && l.to_y == m.to_y && l.my_koma == m.my_koma && l.from_x == m.from_x &&
                (m.from_x == 0 || l.from_y == m.from_y) && l.promote == m.promote)
                return true;
        }
        return false;
    }
    // Appends m unless the list is full or the exchange filter refuses it;
    // with unique, also unless the same move is listed.
    void Emit(const Sashite& m, bool unique) {
        if (Full()) return;
        if (ExchangeKey != 0) {
            const bool drop = m.from_x == 0;
            const int code = drop ? KomaKind(m.my_koma) : m.my_koma;
            const int hits =
                depth == 0 ? MoveHitsTargetSquaresByCode(pos, code, m.promote, drop ? 1 : 0, m.to_x, m.to_y)
                           : MoveHitsTargetSquares(pos, m.my_number, m.promote, drop ? 1 : 0, m.to_x, m.to_y, depth);
            if (!hits) return;
        }
        if (unique && Listed(m)) return;
        buf[count++] = m;
    }
    void EmitBoard(int number, int x, int y, int promote, bool unique = false) {
        Emit(Board(number, x, y, promote), unique);
    }

    // The first occupied cell (or the first cell off the board) from (x, y)
    // stepping (dx, dy), (x, y) itself excluded.
    void FirstOccupied(int x, int y, int dx, int dy, int* px, int* py) const {
        do {
            x += dx;
            y += dy;
        } while (Empty(x, y));
        *px = x;
        *py = y;
    }
    // Whether the first occupied cell from (x, y) stepping (dx, dy) is K.
    bool SeesKing(int x, int y, int dx, int dy) const {
        int px, py;
        FirstOccupied(x, y, dx, dy, &px, &py);
        return px == kx && py == ky;
    }

    void MaterialAndPromotions();
    void CapturesOf(int x, int y);
    void RookPromotion(const KomaEntry& e, int number);
    void BishopPromotionsOutside(const KomaEntry& e, int number);
    void BishopPromotionInside(const KomaEntry& e, int number);
    void KnightPromotions(const KomaEntry& e, int number);
    void LancePromotion(const KomaEntry& e, int number);
    void PawnPromotion(const KomaEntry& e, int number);
    void ContactChecks();
    void DistantDrops(int kind);
    void RookChecks();
    void BishopChecks();
    void LineCapture(int number, int bx, int by);

    // Positive depth (stage_yose_drops.cpp).
    int STotal(int x, int y) const { return Kiki(x, y).total[s]; }
    int OTotal(int x, int y) const { return Kiki(x, y).total[o]; }
    // o-total <= s-total on (x, y).
    bool TotalTest(int x, int y) const { return OTotal(x, y) <= STotal(x, y); }
    bool OppIs(int x, int y, int code) const { return Opp(x, y) && KomaNoOwner(Code(x, y)) == code; }
    void Drops();
    bool RookDrop(int x, int y);
    bool BishopDrop(int x, int y);
    bool GoldSilverDrop(int kind, int x, int y);
    bool KnightDrop(int x, int y);
    bool LanceDrop(int x, int y);
    bool PawnDrop(int x, int y);
    bool EscapeWalks(int px, int py, int d, int first_dir) const;
    bool EscapeWalk(int px, int py, int e) const;
    bool KingSideOpen(int x, int y, int dx, int dy) const;
    // stage_yose_board.cpp.
    void StepValues(int number, int x, int y, int* v, int* out) const;
    bool FollowTarget(int x, int y, bool pawn_allowed) const;
    void BoardMoves();
    void GoldMoves(int number);
    void SilverMoves(int number);
    void KnightMoves(int number);
    void LanceMoves(int number);
    void PawnMoves(int number);
    void KingMoves(int number);
    bool EnoughThreats(int count) const;
    bool SlideSkipped(int x, int y) const;
    int ZoneTest(int tx, int ty, int px, int py, int dx, int dy) const;
    int RookLineTarget(int px, int py, bool rook) const;
    int DragonStepTarget(int px, int py) const;
    void RookMoves(int number);
    void BishopMoves(int number);
};
