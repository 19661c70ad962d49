// The positions of the mate solvers' fuzz targets, made from the input.
//
// Bytes 0-1 place the kings, byte 2 says who moves, bytes 3-9 fill the
// side to move's hand (the other side holds what is left), and every
// following pair places one piece: kind, side and promotion from the first
// byte, the square from the second.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "engine/board/kyokumen.h"
#include "engine/board/oute.h"
#include "engine/board/sashite.h"
#include "engine/board/sfen.h"
#include "tools/refshogi/refshogi.h"

namespace tsumefuzz {

inline const char Letters[] = "RBGSNLP";
inline const int Totals[7] = {2, 2, 4, 4, 4, 4, 18};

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

// The input's position for both rules: false when either refuses it, the
// side not to move is in check, or a piece could never move again.
inline bool ReadPosition(const uint8_t* data, size_t size, refshogi::Position* ref, Kyokumen* k) {
    const std::string sfen = MakeSfen(data, size);
    std::string error;
    if (sfen.empty() || !ref->SetSfen(sfen, &error) || !KyokumenFromSfen(sfen.c_str(), k, &error)) return false;
    return !IsOute(*k, k->teban ^ 1) && PiecesCanMove(*k);
}

// The move written usi among the reference position's legal moves.
inline bool FindLegalMove(refshogi::Position* p, const std::string& usi, refshogi::Move* out) {
    std::vector<refshogi::Move> legal;
    p->LegalMoves(&legal);
    for (const refshogi::Move& m : legal)
        if (refshogi::Position::Usi(m) == usi) {
            *out = m;
            return true;
        }
    return false;
}

// A mating line by the reference rules: of odd length, every attacker move a
// legal check, every defender move a legal evasion, and at the end the
// defender mated (not by a pawn drop) or left only interpositions, which
// the solvers cut as futile.
inline bool ValidMateLine(refshogi::Position p, const Sashite* line, int count) {
    if (count <= 0 || count % 2 == 0) return false;
    for (int i = 0; i < count; ++i) {
        refshogi::Move m;
        if (!FindLegalMove(&p, SashiteToUsi(line[i]), &m)) return false;
        p.Make(m);
        if (i % 2 == 0 && !p.InCheck()) return false;
    }
    std::vector<refshogi::Move> evasions;
    p.LegalMoves(&evasions);
    const Sashite& last = line[count - 1];
    if (evasions.empty()) return !(last.from_x == 0 && KomaNoOwner(last.my_koma) == KomaFU);
    for (const refshogi::Move& e : evasions)
        if (e.from >= 0) return false;
    return true;
}

}  // namespace tsumefuzz
