// GenAllSashite and GenKomaSashite: the plain pseudo-legal generators.
#include "engine/board/movegen.h"

#include <cassert>

#include "engine/board/square_rules.h"

namespace {

using squares::FarRank;
using squares::InCamp;

// Appends records to a caller's buffer. The links stay null here; GenAllSashite chains the records
// at the end, GenKomaSashite hands them out unchained.
struct Writer {
    Sashite* buf;
    int count;
    int capacity;

    void Add(int fx, int fy, int tx, int ty, int my_number, int my_koma, int his_number, int his_koma, int promote) {
        // A full buffer stops a debug build; with NDEBUG the move is dropped and count stays at
        // capacity, so nothing is written past the end.
        assert(count < capacity);
        if (count >= capacity) return;
        Sashite& s = buf[count++];
        s.from_x = fx;
        s.from_y = fy;
        s.to_x = tx;
        s.to_y = ty;
        s.my_number = my_number;
        s.his_number = his_number;
        s.prev = s.next = nullptr;
        s.flags = 0;
        s.offer = 0;
        s.my_koma = static_cast<KomaCode>(my_koma);
        s.his_koma = static_cast<KomaCode>(his_koma);
        s.promote = static_cast<std::uint8_t>(promote);
    }
};

// Emits the moves of one piece of the side to move, which must stand on the board. target
// classifies a square, slide and step walk the squares, and the emit lambda of each kind decides
// which promotion choices to add.
void GenPieceMoves(const Kyokumen& k, int number, bool king_safe_only, Writer* w) {
    const KomaEntry& e = k.koma[number];
    const int s = k.teban, o = s ^ 1;
    const int x = e.x, y = e.y;
    const int code = e.code;
    const int c = KomaNoOwner(code);
    const int f = TebanForward[s];

    // The range test comes before ban is read: a knight near the edge looks up to two ranks past
    // the board, beyond the frame. his is set only when the result is not 0. On an empty square it
    // is the empty entry, whose code 0 becomes his_koma.
    auto target = [&](int tx, int ty, int* his) -> int {
        // 0 blocked (own piece, frame or off the grid), 1 empty, 2 enemy piece.
        if (tx < 1 || tx > 9 || ty < 1 || ty > 9) return 0;
        const int n = k.ban[BanCell(tx, ty)];
        const int tc = k.koma[n].code;
        if (IsKomaOf(tc, s)) return 0;
        *his = n;
        return tc == 0 ? 1 : 2;
    };
    auto add = [&](int tx, int ty, int his, int promote) {
        w->Add(x, y, tx, ty, number, code, his, k.koma[his].code, promote);
    };
    auto slide = [&](int dx, int dy, auto emit) {
        int tx = x + dx, ty = y + dy, his;
        for (;;) {
            const int t = target(tx, ty, &his);
            if (t == 0) break;
            emit(tx, ty, his);
            if (t == 2) break;
            tx += dx;
            ty += dy;
        }
    };
    auto step = [&](int dx, int dy, auto emit) {
        int his;
        if (target(x + dx, y + dy, &his)) emit(x + dx, y + dy, his);
    };

    switch (c) {
    case KomaHISHA:
    case KomaRYU:
    case KomaKAKU:
    case KomaUMA: {
        const bool rook = KomaKind(c) == KomaHISHA;
        static const int RookDirs[4][2] = {{-1, 0}, {0, 1}, {1, 0}, {0, -1}};
        static const int BishopDirs[4][2] = {{-1, 1}, {1, 1}, {1, -1}, {-1, -1}};
        const int(*slides)[2] = rook ? RookDirs : BishopDirs;
        const int(*steps)[2] = rook ? BishopDirs : RookDirs;
        const bool promoted = IsKomaPromoted(c);
        for (int i = 0; i < 4; ++i)
            slide(slides[i][0], slides[i][1], [&](int tx, int ty, int his) {
                // Leaving the camp earns promotion as well as entering it. One record is written
                // per square, so an unpromoted rook or bishop in the zone gets no plain twin here.
                const bool zone = InCamp(s, y) || InCamp(s, ty);
                add(tx, ty, his, !promoted && zone ? 1 : 0);
            });
        if (promoted)
            for (int i = 0; i < 4; ++i)
                step(steps[i][0], steps[i][1], [&](int tx, int ty, int his) { add(tx, ty, his, 0); });
        break;
    }
    case KomaGIN: {
        const int st[5][2] = {{0, f}, {1, f}, {1, -f}, {-1, -f}, {-1, f}};
        for (const auto& d : st)
            step(d[0], d[1], [&](int tx, int ty, int his) {
                if (InCamp(s, y) || InCamp(s, ty)) add(tx, ty, his, 1);
                add(tx, ty, his, 0);
            });
        break;
    }
    case KomaKEI: {
        const int st[2][2] = {{-1, 2 * f}, {1, 2 * f}};
        for (const auto& d : st)
            step(d[0], d[1], [&](int tx, int ty, int his) {
                // The start square needs no test, since a knight in the camp moving forward lands
                // in it. In far ranks, 5 to 3 gives both records, 4 to 2 the promotion alone.
                if (InCamp(s, ty)) add(tx, ty, his, 1);
                if (FarRank(s, ty) > 2) add(tx, ty, his, 0);
            });
        break;
    }
    case KomaKYOU:
        // From far rank 5 on an open file: 4 plain, 3 and 2 both ways, 1 promoted only, six
        // records in all.
        slide(0, f, [&](int tx, int ty, int his) {
            if (InCamp(s, ty)) add(tx, ty, his, 1);
            if (FarRank(s, ty) > 1) add(tx, ty, his, 0);
        });
        break;
    // Far rank 1 lies in the camp, so the forced promotion also keeps a pawn from getting stuck
    // there.
    case KomaFU: step(0, f, [&](int tx, int ty, int his) { add(tx, ty, his, InCamp(s, ty) ? 1 : 0); }); break;
    case KomaOU: {
        static const int st[8][2] = {{0, 1}, {1, 1}, {1, 0}, {1, -1}, {0, -1}, {-1, -1}, {-1, 0}, {-1, 1}};
        for (const auto& d : st)
            step(d[0], d[1], [&](int tx, int ty, int his) {
                // Direct effects only: a square that an enemy slider reaches through this king is
                // an x-ray there, so stepping straight back along a checking line still passes.
                // IsLegalSashite rejects it after making the move.
                if (king_safe_only && k.kiki[KikiIndex(tx, ty)].direct[o] != 0) return;
                add(tx, ty, his, 0);
            });
        break;
    }
    case KomaKIN:
    case KomaNARIGIN:
    case KomaNARIKEI:
    case KomaNARIKYOU:
    case KomaTOKIN: {
        const int st[6][2] = {{0, f}, {1, f}, {1, 0}, {0, -f}, {-1, 0}, {-1, f}};
        for (const auto& d : st) step(d[0], d[1], [&](int tx, int ty, int his) { add(tx, ty, his, 0); });
        break;
    }
    default: break;
    }
}

}  // namespace

Sashite* GenAllSashite(const Kyokumen& k, int* count, Sashite* buf) {
    Writer w{buf, 0, SashiteBufferSize};
    const int s = k.teban;
    const int owner = KomaOwnerBit(s);
    for (int kind = 1; kind <= 7; ++kind) {
        if (k.mochigoma[s][kind] == 0) continue;
        // Pieces of a kind in hand are interchangeable, so the top one stands for them all.
        const int top = MochiTop(k, kind);
        for (int x = 1; x <= 9; ++x) {
            if (kind == KomaFU && k.fu_file[s][x] != 0) continue;
            for (int y = 1; y <= 9; ++y) {
                if (k.koma[k.ban[BanCell(x, y)]].code != 0) continue;
                const int far = FarRank(s, y);
                if (kind == KomaKEI && far <= 2) continue;
                if ((kind == KomaKYOU || kind == KomaFU) && far <= 1) continue;
                w.Add(0, 0, x, y, top, kind | owner, NumberNASHI, 0, 0);
            }
        }
    }
    for (int i = 0; i < KomaCount; ++i) {
        const KomaEntry& e = k.koma[i];
        if (e.x < 1 || e.x > 9 || !IsKomaOf(e.code, s)) continue;
        GenPieceMoves(k, i, true, &w);
    }
    *count = w.count;
    return LinkSashiteBuffer(buf, w.count);
}

int GenKomaSashite(const Kyokumen& k, int x, int y, Sashite* out) {
    if (x < 1 || x > 9 || y < 1 || y > 9) return 0;
    const int n = k.ban[BanCell(x, y)];
    // The empty entry and the frame entries are numbered from KomaCount up, so this test covers
    // both.
    if (n >= KomaCount || !IsKomaOf(k.koma[n].code, k.teban)) return 0;
    Writer w{out, 0, KomaSashiteBufferSize};
    GenPieceMoves(k, n, false, &w);
    return w.count;
}
