// What the fuzz targets over search positions share: the game the input's
// bytes play, and the test of a generated move against the engine's own
// generators.
#pragma once

#include <cstdint>
#include <vector>

#include "engine/board/board.h"

namespace fuzz_positions {

// Makes the move that byte picks among the side to move's moves (among the
// checking moves when checks_first is set, the byte's top bit is set and
// there is one): the first from index byte on that takes no king and does
// not leave the mover's king attacked, recorded when record is 1.  False,
// with the position unchanged, when there is none.
inline bool PlayByte(Kyokumen* k, std::uint8_t byte, bool checks_first, int record, Sashite* played) {
    static Sashite buf[SashiteBufferSize];
    int n = 0;
    if (checks_first && (byte & 0x80)) GenOuteSashite(*k, &n, buf);
    if (n == 0) GenAllSashite(*k, &n, buf);
    const int side = k->teban;
    for (int j = 0; j < n; ++j) {
        Sashite m = buf[(byte + j) % n];
        if (m.his_koma && KomaKind(m.his_koma) == KomaOU) continue;
        m.prev = m.next = nullptr;
        DoSashite(k, m, record);
        if (!IsOute(*k, side)) {
            *played = m;
            return true;
        }
        UndoSashite(k, m, record);
    }
    return false;
}

// The engine's pseudo-legal moves of one position: every move of
// GenAllSashite and every piece move of GenKomaSashite, whose king may step
// onto an attacked square (the stages make no self-check test either: the
// search refuses such a move after making it).
class EngineMoves {
public:
    void Fill(const Kyokumen& k) {
        for (int key : keys_) index_[key] = 0;
        keys_.clear();
        int n = 0;
        GenAllSashite(k, &n, all_);
        for (int x = 1; x <= 9; ++x)
            for (int y = 1; y <= 9; ++y) n += GenKomaSashite(k, x, y, all_ + n);
        for (int j = 0; j < n; ++j) {
            const int key = Key(all_[j]);
            if (index_[key] == 0) {
                index_[key] = j + 1;
                keys_.push_back(key);
            }
        }
    }
    // m is one of them, with every field the same: the pieces' numbers and
    // codes are those the board shows.
    bool Has(const Sashite& m) const {
        if (m.to_x < 1 || m.to_x > 9 || m.to_y < 1 || m.to_y > 9) return false;
        if (m.from_x != 0 && (m.from_x < 1 || m.from_x > 9 || m.from_y < 1 || m.from_y > 9)) return false;
        if (m.from_x == 0 && (KomaKind(m.my_koma) < KomaHISHA || KomaKind(m.my_koma) > KomaFU)) return false;
        const int j = index_[Key(m)];
        return j > 0 && SameSashite(m, all_[j - 1]);
    }

private:
    static int Key(const Sashite& m) {
        const int from = m.from_x > 0 ? m.from_x * 10 + m.from_y : KomaKind(m.my_koma);
        return (from * 100 + m.to_x * 10 + m.to_y) * 2 + (m.promote ? 1 : 0);
    }
    Sashite all_[SashiteBufferSize + KomaCount * KomaSashiteBufferSize];
    int index_[100 * 100 * 2] = {};  // 1 + index into all_, 0 none
    std::vector<int> keys_;
};

}  // namespace fuzz_positions
