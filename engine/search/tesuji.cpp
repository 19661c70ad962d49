/*
 * Looks for six fixed shogi patterns at a search node and seeds the search hash with the position
 * three moves later. SetTesujiSequences picks detectors by ply; each builds a View, tests squares,
 * effects and hands, and passes its moves to PlayTesujiSequence, which steps forward, stores one
 * entry and steps back. Board squares and effect tables keep their starting state throughout, so
 * the detectors judge every line from the position before its first move and can store several
 * lines from one View.
 */
#include "engine/search/tesuji.h"

#include "engine/search/search_hash.h"

// Indexed like the detectors table in SetTesujiSequences, so the two must be reordered together.
// At ply 5 the second (limit 2) and sixth (limit 4) are skipped and the other four run.
const int TesujiDepthLimits[6] = {6, 2, 6, 6, 6, 4};

// Squares, effects and fu_file stay as they were, so they do not match the hands and side until
// TesujiUndoMove. A from_x of 0 is a drop and costs a piece in hand, a positive one gains the
// captured piece if there is one, and a negative one changes only the side.
void TesujiDoMove(Kyokumen* pos, const Sashite& m) {
    const int s = pos->teban;
    if (m.from_x == 0) {
        pos->mochigoma[s][KomaKind(m.my_koma)] -= 1;
    } else if (m.from_x > 0 && KomaNoOwner(m.his_koma) != 0) {
        pos->mochigoma[s][KomaKind(m.his_koma)] += 1;
    }
    pos->teban = std::uint8_t(s ^ 1);
}

void TesujiUndoMove(Kyokumen* pos, const Sashite& m) {
    // teban already names the mover's opponent, so it is flipped to find whose hand to correct.
    const int s = pos->teban ^ 1;
    pos->teban = std::uint8_t(s);
    if (m.from_x == 0) {
        pos->mochigoma[s][KomaKind(m.my_koma)] += 1;
    } else if (m.from_x > 0 && KomaNoOwner(m.his_koma) != 0) {
        pos->mochigoma[s][KomaKind(m.his_koma)] -= 1;
    }
}

void PlayTesujiSequence(Kyokumen* pos, const SearchKey& key, int ply, const Sashite* moves, int count) {
    // Without a move there is no last move, and moves[count - 1] below would read before the
    // array.
    if (count <= 0) return;
    SearchKey k = key;
    for (int i = 0; i < count; ++i) {
        TesujiDoMove(pos, moves[i]);
        // Runs after TesujiDoMove, so the key step sees the hands and side to move as they stand
        // after the move.
        NextSearchKey(*pos, k, moves[i], &k);
    }
    StoreSearchHash(k, ply + count, moves[count - 1].from_x, 0, count - 1, 0, SearchHashKindTesuji);
    for (int i = count - 1; i >= 0; --i) TesujiUndoMove(pos, moves[i]);
}

namespace {

bool OnBoard(int x, int y) { return x >= 1 && x <= 9 && y >= 1 && y <= 9; }

// The detectors' view of a position: squares written for sente to move.
struct View {
    Kyokumen* pos;
    const SearchKey& key;
    int ply;
    int s;
    int o;

    View(Kyokumen* p, const SearchKey& k, int pl) : pos(p), key(k), ply(pl), s(p->teban), o(p->teban ^ 1) {}

    // Turned coordinates.
    int F(int f) const { return s == 0 ? f : 10 - f; }
    int R(int r) const { return s == 0 ? r : 10 - r; }

    int OwnCode(int kind) const { return kind | KomaOwnerBit(s); }
    int OppCode(int kind) const { return kind | KomaOwnerBit(o); }

    // Code at an actual square (frame code off the board).
    int Code(int x, int y) const { return OnBoard(x, y) ? pos->CodeAt(x, y) : KomaWAKU; }
    // Code at a square written for sente (file and rank turned).
    int At(int f, int r) const { return Code(F(f), R(r)); }
    // Code at a file of the position and a rank written for sente.
    int AtFile(int x, int r) const { return Code(x, R(r)); }

    const EffectEntry& Kiki(int x, int y) const { return pos->KikiAt(x, y); }

    // First own rook slot (rook or dragon) on the board; -1 none.
    int RookSlot(int side) const {
        // OnBoard drops rooks in hand or out of play. If one side has two rooks on the board, the
        // lower slot wins.
        for (int i = KomaSlotTable.first[KomaHISHA];
             i < KomaSlotTable.first[KomaHISHA] + KomaSlotTable.count[KomaHISHA]; ++i) {
            const KomaEntry& r = pos->koma[i];
            if (OnBoard(r.x, r.y) && IsKomaOf(r.code, side)) return i;
        }
        return -1;
    }

    // First occupied cell ahead of (x, y) on its file for side s.
    bool FirstAhead(int x, int y, int* qy) const {
        // Ahead means falling ranks for sente and rising ranks for gote. If the file is empty up
        // to the edge, *qy stays unset, so callers test the result first.
        const int fwd = s == 0 ? -1 : 1;
        for (int v = y + fwd; v >= 1 && v <= 9; v += fwd)
            if (pos->CodeAt(x, v) != 0) {
                *qy = v;
                return true;
            }
        return false;
    }

    // Two unpromoted pawns of one side may not share a file, hence the fu_file test. x is a file
    // of the position, not one written for sente.
    bool CanDropPawn(int x) const { return pos->mochigoma[s][KomaFU] > 0 && pos->fu_file[s][x] == 0; }

    static Sashite Move(int fx, int fy, int tx, int ty, int my_koma, int his_koma, int promote) {
        Sashite m{};
        m.from_x = fx;
        m.from_y = fy;
        m.to_x = tx;
        m.to_y = ty;
        m.my_koma = KomaCode(my_koma);
        m.his_koma = KomaCode(his_koma);
        m.promote = std::uint8_t(promote);
        m.my_number = NumberNASHI;
        m.his_number = NumberNASHI;
        return m;
    }

    void Play(const Sashite& a, const Sashite& b, const Sashite& c) const {
        const Sashite seq[3] = {a, b, c};
        PlayTesujiSequence(pos, key, ply, seq, 3);
    }
};

}  // namespace

// Offers the pawn on the rook's file: it steps from rank 5 to 4, the enemy pawn takes it, and a
// bishop, silver or the rook retakes. Each retaking piece found gets its own stored line.
void DetectRookPawnTesuji(Kyokumen* p, const SearchKey& key, int ply) {
    const View v(p, key, ply);
    const int slot = v.RookSlot(v.s);
    if (slot < 0) return;
    const KomaEntry& rook = p->koma[slot];
    const int d = rook.x;
    const int y5 = v.R(5), y4 = v.R(4), y3 = v.R(3);
    if (v.Code(d, y5) != v.OwnCode(KomaFU)) return;
    int qy;
    // With nothing between the rook and its pawn, the rook can reach rank 4 once the pawn has
    // gone.
    if (!v.FirstAhead(d, rook.y, &qy) || qy != y5) return;
    if (v.Code(d, y4) != 0 || v.Code(d, y3) != v.OppCode(KomaFU)) return;
    const Sashite m1 = View::Move(d, y5, d, y4, v.OwnCode(KomaFU), 0, 0);
    const Sashite m2 = View::Move(d, y3, d, y4, v.OppCode(KomaFU), v.OwnCode(KomaFU), 0);
    const EffectEntry& e = v.Kiki(d, y4);
    for (int i = 0; i < e.direct[v.s]; ++i) {
        const KomaEntry& a = p->koma[e.attackers[v.s][i]];
        if (a.code == v.OwnCode(KomaKAKU)) {
            v.Play(m1, m2, View::Move(a.x, a.y, d, y4, a.code, v.OppCode(KomaFU), 0));
        } else if (a.code == v.OwnCode(KomaGIN)) {
            v.Play(m1, m2, View::Move(a.x, a.y, d, y4, a.code, v.OppCode(KomaFU), 0));
            break;
        }
    }
    // The enemy pawn on rank 3 is itself one direct attacker of rank 4, so a count of 1 means no
    // other piece directly guards the square where the rook lands.
    if (e.direct[v.o] <= 1) v.Play(m1, m2, View::Move(rook.x, rook.y, d, y4, rook.code, v.OppCode(KomaFU), 0));
}

// The bishop takes the bishop or silver on 33, the knight from 21 retakes, and the pawn then goes
// from 25 to 24, which has lost a guard through the trade.
void DetectBishopExchangeTesuji(Kyokumen* p, const SearchKey& key, int ply) {
    const View v(p, key, ply);
    const int x33 = v.F(3), y33 = v.R(3);
    const int on33 = v.Code(x33, y33);
    if (on33 != v.OppCode(KomaKAKU) && on33 != v.OppCode(KomaGIN)) return;
    const EffectEntry& e33 = v.Kiki(x33, y33);
    const KomaEntry* bishop = nullptr;
    for (int i = 0; i < e33.direct[v.s]; ++i) {
        const KomaEntry& a = p->koma[e33.attackers[v.s][i]];
        if (a.code == v.OwnCode(KomaKAKU)) {
            bishop = &a;
            break;
        }
    }
    if (!bishop) return;
    for (int i = 0; i < e33.direct[v.o]; ++i) {
        const int kind = KomaNoOwner(p->koma[e33.attackers[v.o][i]].code);
        // Any other defender could retake on 33 in place of the knight, and the stored reply would
        // no longer be the expected one.
        if (kind != KomaHISHA && kind != KomaKEI) return;
    }
    if (v.At(2, 1) != v.OppCode(KomaKEI)) return;

    const int file2 = v.F(2);
    const KomaEntry* rook = nullptr;
    // RookSlot is not enough here: it returns the first slot, and that rook may stand on another
    // file.
    for (int i = KomaSlotTable.first[KomaHISHA]; i < KomaSlotTable.first[KomaHISHA] + KomaSlotTable.count[KomaHISHA];
         ++i) {
        const KomaEntry& r = p->koma[i];
        if (OnBoard(r.x, r.y) && r.x == file2 && IsKomaOf(r.code, v.s)) {
            rook = &r;
            break;
        }
    }
    if (!rook) return;
    int qy;
    if (v.At(2, 5) != v.OwnCode(KomaFU) || !v.FirstAhead(file2, rook->y, &qy) || qy != v.R(5)) return;
    if (v.At(2, 3) != v.OppCode(KomaFU) || v.At(2, 4) != 0) return;
    // The pawn on 23 and the piece on 33 both guard 24, which makes the expected 2. A third guard,
    // or a direct guard of the pawn on 23, rules the line out.
    if (v.Kiki(file2, v.R(4)).direct[v.o] != 2 || v.Kiki(file2, v.R(3)).direct[v.o] != 0) return;

    v.Play(View::Move(bishop->x, bishop->y, x33, y33, bishop->code, on33, 0),
           View::Move(v.F(2), v.R(1), x33, y33, v.OppCode(KomaKEI), bishop->code, 0),
           View::Move(file2, v.R(5), file2, v.R(4), v.OwnCode(KomaFU), 0, 0));
}

// The silver takes the pawn on 24 and attacks the bishop on 33; the bishop retreats and the silver
// promotes on 23. Up to four lines are stored, one for each of 22, 11, 42 and 51 that the bishop
// can reach.
void DetectSilverTakesPawnTesuji(Kyokumen* p, const SearchKey& key, int ply) {
    const View v(p, key, ply);
    if (v.At(3, 3) != v.OppCode(KomaKAKU) || v.At(2, 4) != v.OppCode(KomaFU) || v.At(2, 3) != 0) return;
    const int x24 = v.F(2), y24 = v.R(4);
    const EffectEntry& e = v.Kiki(x24, y24);
    const KomaEntry* silver = nullptr;
    for (int i = 0; i < e.direct[v.s]; ++i) {
        const KomaEntry& a = p->koma[e.attackers[v.s][i]];
        if (a.code == v.OwnCode(KomaGIN)) {
            silver = &a;
            break;
        }
    }
    if (!silver) return;
    const Sashite m1 = View::Move(silver->x, silver->y, x24, y24, silver->code, v.OppCode(KomaFU), 0);
    const Sashite m3 = View::Move(x24, y24, v.F(2), v.R(3), silver->code, 0, 1);
    auto retreat = [&](int f, int r) {
        v.Play(m1, View::Move(v.F(3), v.R(3), v.F(f), v.R(r), v.OppCode(KomaKAKU), 0, 0), m3);
    };
    if (v.At(2, 2) == 0) {
        retreat(2, 2);
        if (v.At(1, 1) == 0) retreat(1, 1);
    }
    // A piece on 42 also bars the way to 51, so both retreats on this side fall away.
    if (v.At(4, 2) != 0) return;
    retreat(4, 2);
    if (v.At(5, 1) == 0) retreat(5, 1);
}

// Gives up the silver beside the rook's file: a pawn is pushed or dropped on rank 4, the enemy
// pawn takes the silver, and the own pawn takes on rank 3 and promotes.
void DetectPawnPromoteTesuji(Kyokumen* p, const SearchKey& key, int ply) {
    const View v(p, key, ply);
    const int slot = v.RookSlot(v.s);
    if (slot < 0) return;
    const KomaEntry& rook = p->koma[slot];
    const int c = rook.x;
    const int y5 = v.R(5), y4 = v.R(4), y3 = v.R(3);
    const bool pawn_on5 = v.Code(c, y5) == v.OwnCode(KomaFU);
    if (!pawn_on5 && !(v.Code(c, y5) == 0 && v.CanDropPawn(c))) return;
    if (v.Code(c, y4) != 0 || v.Code(c, y3) != v.OppCode(KomaFU)) return;
    int t;
    // At the edge c + 1 is file 10 or c - 1 is file 0, where Code answers with the frame code.
    // With silvers on both sides the higher file is used.
    if (v.Code(c + 1, y5) == v.OwnCode(KomaGIN)) {
        t = c + 1;
    } else if (v.Code(c - 1, y5) == v.OwnCode(KomaGIN)) {
        t = c - 1;
    } else {
        return;
    }
    if (v.Code(t, y4) != v.OppCode(KomaFU)) return;
    if (v.s == 0 ? rook.y < 5 : rook.y > 5) return;

    const Sashite m1 =
        pawn_on5 ? View::Move(c, y5, c, y4, v.OwnCode(KomaFU), 0, 0) : View::Move(0, 0, c, y4, v.OwnCode(KomaFU), 0, 0);
    v.Play(m1, View::Move(t, y4, t, y5, v.OppCode(KomaFU), v.OwnCode(KomaGIN), 0),
           View::Move(c, y4, c, y3, v.OwnCode(KomaFU), v.OppCode(KomaFU), 1));
}

// Works on the enemy rook's file: an own pawn attacks the silver on a neighbouring file from rank
// 6, the enemy pawn takes on rank 7 and promotes, and the own pawn takes the silver.
void DetectPawnCounterTesuji(Kyokumen* p, const SearchKey& key, int ply) {
    const View v(p, key, ply);
    const int slot = v.RookSlot(v.o);
    if (slot < 0) return;
    const int c = p->koma[slot].x;
    const int y6 = v.R(6), y7 = v.R(7), y5 = v.R(5);
    if (v.Code(c, y6) != v.OppCode(KomaFU) || v.Code(c, y7) != v.OwnCode(KomaFU)) return;
    int g;
    if (v.Code(c + 1, y5) == v.OppCode(KomaGIN)) {
        g = c + 1;
    } else if (v.Code(c - 1, y5) == v.OppCode(KomaGIN)) {
        g = c - 1;
    } else {
        return;
    }
    if (v.Code(g, y6) != 0) return;
    const bool pawn_on7 = v.Code(g, y7) == v.OwnCode(KomaFU);
    if (!pawn_on7 && !v.CanDropPawn(g)) return;

    const Sashite m1 =
        pawn_on7 ? View::Move(g, y7, g, y6, v.OwnCode(KomaFU), 0, 0) : View::Move(0, 0, g, y6, v.OwnCode(KomaFU), 0, 0);
    v.Play(m1, View::Move(c, y6, c, y7, v.OppCode(KomaFU), v.OwnCode(KomaFU), 1),
           View::Move(g, y6, g, y5, v.OwnCode(KomaFU), v.OppCode(KomaGIN), 0));
}

// The bishop takes the pawn on 24 although the enemy bishop guards it, the enemy rook comes to
// file 2, and a pawn dropped on 25 backs the bishop. Only the first rook path found is stored,
// rank 2 before rank 1.
void DetectBishopSacTesuji(Kyokumen* p, const SearchKey& key, int ply) {
    const View v(p, key, ply);
    const int x2 = v.F(2);
    if (v.At(2, 4) != v.OppCode(KomaFU)) return;
    const EffectEntry& e = v.Kiki(x2, v.R(4));
    if (e.direct[v.s] != 2) return;
    const KomaEntry& bishop = p->koma[e.attackers[v.s][0]];
    const KomaEntry& rook = p->koma[e.attackers[v.s][1]];
    // Relies on the attacker list naming the bishop before the rook; the reverse order is
    // rejected.
    if (bishop.code != v.OwnCode(KomaKAKU) || rook.code != v.OwnCode(KomaHISHA)) return;
    if (e.direct[v.o] != 1) return;
    const int defender = e.attackers[v.o][0];
    if (KomaSlotTable.kind[defender] != KomaKAKU) return;
    if (v.At(2, 5) != 0 || v.Kiki(x2, v.R(2)).direct[v.s] != 0 || v.At(2, 2) != 0) return;
    if (!v.CanDropPawn(x2)) return;

    // The opponent's rook that will come along its rank to file 2.
    const int rook_code = v.OppCode(KomaHISHA);
    int from_f = 0, from_r = 0, to_r = 0;
    auto first_toward_higher = [&](int r) {
        // Stops at the first piece met: a rook on file 5 gives 5 when files 3 and 4 are empty,
        // while another piece in the way gives 0.
        for (int f = 3; f <= 9; ++f) {
            const int c = v.At(f, r);
            if (c != 0) return c == rook_code ? f : 0;
        }
        return 0;
    };
    if (int f = first_toward_higher(2)) {
        from_f = f, from_r = 2, to_r = 2;
    } else if (v.At(1, 2) == rook_code) {
        from_f = 1, from_r = 2, to_r = 2;
    } else if (v.At(2, 1) == 0 && (f = first_toward_higher(1)) != 0) {
        from_f = f, from_r = 1, to_r = 1;
    } else if (v.At(2, 1) == 0 && v.At(1, 1) == rook_code) {
        from_f = 1, from_r = 1, to_r = 1;
    } else {
        return;
    }
    v.Play(View::Move(bishop.x, bishop.y, x2, v.R(4), bishop.code, v.OppCode(KomaFU), 0),
           View::Move(v.F(from_f), v.R(from_r), x2, v.R(to_r), rook_code, 0, 0),
           View::Move(0, 0, x2, v.R(5), v.OwnCode(KomaFU), 0, 0));
}

void SetTesujiSequences(Kyokumen* pos, const SearchKey& key, int ply) {
    using Detector = void (*)(Kyokumen*, const SearchKey&, int);
    static constexpr Detector detectors[6] = {
        DetectRookPawnTesuji,    DetectBishopExchangeTesuji, DetectSilverTakesPawnTesuji,
        DetectPawnPromoteTesuji, DetectPawnCounterTesuji,    DetectBishopSacTesuji,
    };
    for (int i = 0; i < 6; ++i)
        if (ply <= TesujiDepthLimits[i]) detectors[i](pos, key, ply);
}
