// Strategy (senkei) numbers, the strategy bit sets and the strategy choice
// at the start of every search.
//
// Strategy bit sets: bit k (0..17) stands for strategy k + 1 (SenkeiBit).
#pragma once

#include <cstdint>

#include "engine/board/kyokumen.h"

// The strategies, in the order of SenkeiNameTable.  The numbers are the
// values: the evaluation table file, the books and the requests store them.
enum Senkei : int {
    SenkeiMikettei = 0,           // "未決定" (not chosen yet)
    SenkeiIyagura = 1,            // "居矢倉"
    SenkeiKakugawari = 2,         // "角換わり"
    SenkeiShikenMino = 3,         // "四間美濃"
    SenkeiSemeMukaibisha = 4,     // "攻向飛車"
    SenkeiFunagakoiKyusen = 5,    // "舟囲い急戦"
    SenkeiAifuriKinmusou = 6,     // "相振金無双"
    SenkeiHidariMino = 7,         // "ひだり美濃"
    SenkeiIbiana = 8,             // "いびあな"
    SenkeiFuribishaAnaguma = 9,   // "振飛車穴熊"
    SenkeiNakazumai = 10,         // "中住まい"
    SenkeiSujichigaiKaku = 11,    // "筋違い角"
    SenkeiNimaiochiUwate = 12,    // "２枚落上手" (two-piece handicap, the giver)
    SenkeiNimaiochiShitate = 13,  // "２枚落下手" (two-piece handicap, the receiver)
    SenkeiHishaochiUwate = 14,    // "飛車落上手"
    SenkeiHishaochiShitate = 15,  // "飛車落下手"
    SenkeiKakuochiUwate = 16,     // "角落上手"
    SenkeiRikisenNakabisha = 17,  // "力戦中飛車"
    SenkeiMigigyoku = 18,         // "右玉"
    SenkeiCount = 19,
};
// The strategies a bit set can hold: SenkeiIyagura .. SenkeiMigigyoku.
constexpr int SenkeiFirstBit = SenkeiIyagura;
constexpr int SenkeiLastBit = SenkeiMigigyoku;
// The bit of strategy 1..18 in a strategy bit set.
constexpr int SenkeiBit(int senkei) { return 1 << (senkei - 1); }
constexpr int SenkeiAllBits = 0x3FFFF;
// The rough strategy settings of the user.
constexpr int SenkeiMaskIbisha = 0xFAD3;      // 1, 2, 5, 7, 8, 10, 12..16
constexpr int SenkeiMaskFuribisha = 0x1F92C;  // 3, 4, 6, 9, 12..17

// "未決定", "居矢倉", ... "右玉" (UTF-8), by number.
extern const char* const SenkeiNameTable[SenkeiCount];
// Name of a strategy number; "?" outside 0..18.
const char* SenkeiName(int senkei);

// Strategies the user allows (set at each new game).
extern int SenkeiMask;
// Strategy bits of the last book move chosen per side (0x3FFFF: none yet).
extern int JosekiSenkeiBits[2];
// Strategy of the current search per side (the side not to move gets 0); in
// the search's state block (search_shared.h).
extern int (&Gsenkei)[2];

// Sets SenkeiMask from a rough setting value and both JosekiSenkeiBits to
// 0x3FFFF, as a new game does.
void ResetSenkeiForNewGame(int mask);

// The strategy number 0..18 for the side to move.  book_bits is that side's
// JosekiSenkeiBits, current the strategy reported with the previous computer
// move, mask SenkeiMask.  Draws from NextRandom; changes nothing else.
int SelectSenkei(const Kyokumen& k, int book_bits, int current, int mask);

// Rook placement class of side (1 rook away from the king's side, 2 central,
// 0 home side or no rook on the board); exposed for tests.
int RookPlacementClass(const Kyokumen& k, int side);
