// The dojo ranks and the user's recent results in a dojo.  A rank is
// 0 ("７級") .. 13 ("七段"), -1 before the first challenge.  The history
// keeps two bits per game, newest in the lowest bits: 1 a win, 2 a loss,
// 3 anything else, 0 no game.  Only the three newest games are ever read
// (three in a row promote or demote), so only those are kept.
#pragma once

#include <string>

inline constexpr int DojoCount = 3;
inline constexpr int DojoRankCount = 14;
inline constexpr int TopDojoRank = DojoRankCount - 1;
// The lowest rank counted in "段" (below it "級").
inline constexpr int FirstDanRank = 7;

inline constexpr const char* DojoRankNameTable[DojoRankCount] = {
    "７級", "６級", "５級", "４級", "３級", "２級", "１級", "初段", "二段", "三段", "四段", "五段", "六段", "七段"};

// Results of one game as the history stores them.
enum DojoResult : int { DojoWin = 1, DojoLoss = 2, DojoOther = 3 };

inline constexpr int DojoHistoryGames = 3;
inline constexpr int DojoHistoryMask = (1 << (2 * DojoHistoryGames)) - 1;
// The newest results as the history's low bits: two wins, two losses,
// three wins, three losses.
inline constexpr int TwoWins = 0x5, TwoLosses = 0xa, ThreeWins = 0x15, ThreeLosses = 0x2a;

// The history after one more game: the result in the lowest bits, the
// games older than the three newest dropped.
inline int AppendDojoResult(int history, int result) {
    return static_cast<int>(((static_cast<unsigned>(history) << 2) + static_cast<unsigned>(result & 3)) &
                            DojoHistoryMask);
}

// "七段" for 13; the empty text outside 0..13.
std::string DojoRankName(int rank);
// "級" or "段" for the rank.
const char* DojoRankClass(int rank);
// The two newest results, older first: "○" a win, "●" a loss, "－" anything
// else, nothing for no game.
std::string DojoRecentResultsText(int history);
