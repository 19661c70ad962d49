// Kyokumen: the engine's position.  One fixed-size plain record without
// pointers, so searches copy it by value.  Only the set-up operations here,
// DoSashite/UndoSashite (domove.h) and the request conversion write it.
#pragma once

#include <cstdint>
#include <string>

#include "engine/board/koma.h"
#include "engine/board/sashite.h"

// Board cell number of (x, y), x and y 0..10 (frame included).
constexpr int BanCell(int x, int y) { return x * 16 + y; }
constexpr int BanCellCount = 11 * 16;
// Square number of (x, y), x and y 1..9.
constexpr int KikiIndex(int x, int y) { return (x - 1) * 9 + (y - 1); }

// Most attackers one side can have on one square (direct plus x-ray): eight
// neighbours, two knight squares and the eight sliders lined up behind.
constexpr int MaxAttackers = 18;

struct EffectEntry {
    int direct[2];                   // per side, direct attackers
    int total[2];                    // per side, direct + x-ray attackers
    int attackers[2][MaxAttackers];  // [0, direct) direct, [direct, total) x-ray,
                                     // each part ascending by AttackerSortKey
};

struct KomaEntry {
    std::uint8_t x;  // 1..9 on the board, 0 in a hand, 0xFF not in play
    std::uint8_t y;
    KomaCode code;
};

struct Kyokumen {
    std::uint8_t teban;              // side to move, 0 sente, 1 gote
    KomaEntry koma[KomaEntryCount];  // 0..39 pieces, 40 empty, 41..80 frame
    int ban[BanCellCount];           // BanCell(x, y) -> piece/frame index, 40 empty
    EffectEntry kiki[81];            // KikiIndex(x, y)
    int line[BanCellCount][8];       // first piece or frame cell beyond the cell
    std::uint8_t mochigoma[2][8];    // hand counts by side and kind 1..7
    std::uint8_t fu_file[2][10];     // rank of side's unpromoted pawn on file 1..9, 0 none
    int mochi_list[KomaCount];       // per kind, the stack of its pieces in hand
    std::uint8_t mochi_nonpawn[2];   // per side, pieces of kinds 1..6 in hand

    // Convenience reads.
    int BanAt(int x, int y) const { return ban[BanCell(x, y)]; }
    KomaCode CodeAt(int x, int y) const { return koma[ban[BanCell(x, y)]].code; }
    const EffectEntry& KikiAt(int x, int y) const { return kiki[KikiIndex(x, y)]; }
};

// Top of kind k's hand stack (the piece the next drop of kind k uses);
// -1 when neither hand holds kind k.
int MochiTop(const Kyokumen& k, int kind);

// The board move of the piece on (fx, fy) to (tx, ty), pieces and codes as
// the board shows them (links and marks clear).
Sashite BoardSashite(const Kyokumen& k, int fx, int fy, int tx, int ty, int promote);
// Side's drop of kind (1..7) on (tx, ty): from_x and from_y 0, the top of the
// kind's hand stack.
Sashite DropSashite(const Kyokumen& k, int side, int kind, int tx, int ty);

// The start position, sente to move, empty hands, effects built.
void InitKyokumen(Kyokumen* k);
// Rebuilds fu_file from the board.
void InitFuFiles(Kyokumen* k);
// Rebuilds mochi_list and mochi_nonpawn from mochigoma and the slots off the
// board; surplus slots become not in play.
void InitMochiList(Kyokumen* k);
// Rebuilds line from ban and the codes.
void InitLineTable(Kyokumen* k);
// InitLineTable, then rebuilds every EffectEntry.
void InitEffects(Kyokumen* k);

// The position's self-check: whether every record that make and unmake keep
// agrees with the board and the hands.  Checks that ban and the koma entries
// name each other (frame and empty entries included), that each kind's hand
// stack holds exactly the pieces of that kind in hand, each once, and that
// mochi_nonpawn, fu_file, line and every effect record (counts and attacker
// order) are what the board gives by the attack rules, computed without the
// incremental effect code.  On a mismatch returns false with the first fault
// in *why (when not null).  The sanitizer build runs it after every make and
// unmake (kyokumen_check.cpp).
bool KyokumenIsOk(const Kyokumen& k, std::string* why);

// Canonical comparison of two positions: every field except the codes of
// pieces in hand (a drop and its undo may change them) and the unused parts
// of the attacker lists.  Returns an empty string when equal, else a short
// description of the first difference.
std::string KyokumenDifference(const Kyokumen& a, const Kyokumen& b);
