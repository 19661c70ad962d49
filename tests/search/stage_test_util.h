// Helpers of the stage generator tests: positions from a list of pieces,
// a generator's output as USI text (buffer or linked list), the field check of
// its records, and the rotated twin of a move or of a USI text.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "engine/board/board.h"
#include "tests/common/engine_test_util.h"

namespace stagetest {

// One piece: its SFEN letter ("G", "+r", "k" ...) and square.
struct Piece {
    const char* letter;
    int x;
    int y;
};

// The SFEN of the pieces, side "b" or "w" to move, hands as SFEN ("-" none).
inline std::string Sfen(const std::vector<Piece>& pieces, const char* side, const char* hands = "-") {
    std::string cell[10][10];
    for (const Piece& p : pieces) cell[p.x][p.y] = p.letter;
    std::string s;
    for (int y = 1; y <= 9; ++y) {
        int empty = 0;
        for (int x = 9; x >= 1; --x) {
            if (cell[x][y].empty()) {
                ++empty;
                continue;
            }
            if (empty) s += std::to_string(empty);
            empty = 0;
            s += cell[x][y];
        }
        if (empty) s += std::to_string(empty);
        if (y < 9) s += '/';
    }
    return s + " " + side + " " + hands + " 1";
}

inline Kyokumen Position(const std::vector<Piece>& pieces, const char* side, const char* hands = "-") {
    return srtest::FromSfen(Sfen(pieces, side, hands));
}

// The records as USI moves separated by spaces.
inline std::string UsiList(const Sashite* moves, int n) {
    std::string s;
    for (int i = 0; i < n; ++i) s += (i ? " " : "") + SashiteToUsi(moves[i]);
    return s;
}

// Whether every record's pieces and numbers are what the board shows.
inline void ExpectFieldsMatch(const Kyokumen& k, const Sashite* moves, int n) {
    for (int i = 0; i < n; ++i) {
        const Sashite& m = moves[i];
        SCOPED_TRACE(SashiteToUsi(m));
        ASSERT_GE(m.to_x, 1);
        ASSERT_LE(m.to_x, 9);
        ASSERT_GE(m.to_y, 1);
        ASSERT_LE(m.to_y, 9);
        EXPECT_EQ(m.his_number, k.BanAt(m.to_x, m.to_y));
        EXPECT_EQ(m.his_koma, m.his_number == NumberNASHI ? 0 : k.CodeAt(m.to_x, m.to_y));
        EXPECT_EQ(m.flags, 0);
        EXPECT_EQ(m.my_koma & KomaOwnerBit(k.teban), KomaOwnerBit(k.teban));
        if (m.from_x == 0) {
            EXPECT_EQ(m.my_number, MochiTop(k, KomaKind(m.my_koma)));
            EXPECT_EQ(m.promote, 0);
        } else {
            EXPECT_EQ(m.my_number, k.BanAt(m.from_x, m.from_y));
            EXPECT_EQ(m.my_koma, k.CodeAt(m.from_x, m.from_y));
        }
    }
}

// A move record turned by 180 degrees, the owner bits exchanged.
inline Sashite Turned(const Sashite& m) {
    Sashite t = m;
    if (m.from_x > 0) {
        t.from_x = 10 - m.from_x;
        t.from_y = 10 - m.from_y;
    }
    t.to_x = 10 - m.to_x;
    t.to_y = 10 - m.to_y;
    auto swap = [](KomaCode c) {
        return c == 0 ? c : KomaCode((c & ~(KomaSENTE | KomaGOTE)) | (c & KomaSENTE ? KomaGOTE : KomaSENTE));
    };
    t.my_koma = swap(m.my_koma);
    t.his_koma = swap(m.his_koma);
    return t;
}

// The USI text of the move turned by 180 degrees.
inline std::string RotatedUsi(const Sashite& m) { return SashiteToUsi(Turned(m)); }

// The records' USI texts, sorted, turned by 180 degrees when rotate is set.
inline std::vector<std::string> SortedUsi(const Sashite* moves, int n, bool rotate) {
    std::vector<std::string> v;
    for (int i = 0; i < n; ++i) v.push_back(rotate ? RotatedUsi(moves[i]) : SashiteToUsi(moves[i]));
    std::sort(v.begin(), v.end());
    return v;
}

inline std::string Joined(const std::vector<std::string>& v) {
    std::string out;
    for (const std::string& s : v) out += (out.empty() ? "" : " ") + s;
    return out;
}

// A linked list's moves in link order; its links and count must agree.
inline std::vector<std::string> LinkedMoves(const Sashite* head, int n) {
    std::vector<std::string> out;
    const Sashite* prev = nullptr;
    for (const Sashite* m = head; m; m = m->next) {
        EXPECT_EQ(m->prev, prev);
        prev = m;
        out.push_back(SashiteToUsi(*m));
    }
    EXPECT_EQ(int(out.size()), n);
    return out;
}

inline std::string UsisLinked(const Sashite* head, int n) { return Joined(LinkedMoves(head, n)); }

// The USI text of a move turned by 180 degrees.
inline std::string RotatedUsi(const std::string& usi) {
    std::string r = usi;
    auto turn = [&](std::size_t i) {
        r[i] = char('0' + 10 - (usi[i] - '0'));
        r[i + 1] = char('a' + 'i' - usi[i + 1]);
    };
    if (usi[1] != '*') turn(0);
    turn(2);
    return r;
}

}  // namespace stagetest
