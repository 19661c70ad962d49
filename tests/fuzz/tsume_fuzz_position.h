// The positions of the mate-solver fuzz targets, made from the input.
//
// Bytes 0-1 place the kings, byte 2 says who moves, bytes 3-9 fill the
// side to move's hand (the other side holds what is left), and every
// following pair places one piece: kind, side and promotion from the first
// byte, the square from the second.
#pragma once

#include <cstdint>
#include <string>

#include "engine/board/in_check.h"
#include "engine/board/kyokumen.h"
#include "engine/board/sfen.h"
#include "tools/refshogi/refshogi.h"

namespace tsumefuzz {

inline constexpr char Letters[] = "RBGSNLP";
inline constexpr int Totals[7] = {2, 2, 4, 4, 4, 4, 18};

inline std::string MakeSfen(const uint8_t* data, size_t size) {
    char board[10][10] = {};
    bool promoted[10][10] = {};
    int used[7] = {};
    auto at = [&](size_t i) { return i < size ? data[i] : static_cast<uint8_t>(0); };
    const int k1 = at(0) % 81, k2 = at(1) % 81;
    if (k1 == k2) return "";
    board[k1 / 9 + 1][k1 % 9 + 1] = 'K';
    board[k2 / 9 + 1][k2 % 9 + 1] = 'k';
    const bool gote = at(2) & 1;
    int hand[7] = {};
    for (int kind = 0; kind < 7; ++kind) {
        hand[kind] = at(3 + kind) % (Totals[kind] + 1) / (kind == 6 ? 3 : 1);
        used[kind] += hand[kind];
    }
    for (size_t i = 10; i + 1 < size && i < 10 + 2 * 24; i += 2) {
        const int kind = data[i] % 7;
        const bool white = (data[i] >> 3) & 1;
        const bool prom = ((data[i] >> 4) & 3) == 0 && kind != 2;
        const int sq = data[i + 1] % 81;
        const int x = sq / 9 + 1, y = sq % 9 + 1;
        if (board[x][y] || used[kind] >= Totals[kind]) continue;
        board[x][y] = white ? static_cast<char>(Letters[kind] + 32) : Letters[kind];
        promoted[x][y] = prom;
        ++used[kind];
    }
    std::string s;
    for (int y = 1; y <= 9; ++y) {
        int empty = 0;
        for (int x = 9; x >= 1; --x) {
            if (!board[x][y]) {
                ++empty;
                continue;
            }
            if (empty) s += std::to_string(empty);
            empty = 0;
            if (promoted[x][y]) s += '+';
            s += board[x][y];
        }
        if (empty) s += std::to_string(empty);
        if (y < 9) s += '/';
    }
    s += gote ? " w " : " b ";
    std::string h;
    for (int kind = 0; kind < 7; ++kind) {
        if (!hand[kind]) continue;
        if (hand[kind] > 1) h += std::to_string(hand[kind]);
        h += gote ? static_cast<char>(Letters[kind] + 32) : Letters[kind];
    }
    for (int kind = 0; kind < 7; ++kind) {
        const int rest = Totals[kind] - used[kind];
        if (rest <= 0) continue;
        if (rest > 1) h += std::to_string(rest);
        h += gote ? Letters[kind] : static_cast<char>(Letters[kind] + 32);
    }
    return s + " " + (h.empty() ? "-" : h) + " 1";
}

// Every piece can move again (the rules forbid the rest).
inline bool PiecesCanMove(const Kyokumen& k) {
    for (int i = 0; i < KomaCount; ++i) {
        const KomaEntry& e = k.koma[i];
        if (e.x < 1 || e.x > 9 || (e.code & KomaNARI)) continue;
        const int far = (e.code & KomaSENTE) ? e.y : 10 - e.y;
        const int kind = KomaKind(e.code);
        if ((kind == KomaKEI && far <= 2) || ((kind == KomaKYOU || kind == KomaFU) && far <= 1)) return false;
    }
    return true;
}

// The input's position for both the engine and the reference rules; false
// when the rules refuse it (a piece that could never move, two pawns on a
// file, the side not to move in check).
inline bool ReadPosition(const uint8_t* data, size_t size, refshogi::Position* ref, Kyokumen* k) {
    const std::string sfen = MakeSfen(data, size);
    std::string error;
    if (sfen.empty() || !ref->SetSfen(sfen, &error) || !KyokumenFromSfen(sfen.c_str(), k, &error)) return false;
    return !IsOute(*k, k->teban ^ 1) && PiecesCanMove(*k);
}

}  // namespace tsumefuzz
