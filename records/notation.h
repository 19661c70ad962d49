// Japanese move notation: file digits, rank numerals, piece names, and the
// texts of moves and result nodes.  All texts are UTF-8; each appender returns
// the number of characters it wrote (0 for a number or kind with no name).
#pragma once

#include <string>

int KanjiRank(std::string& out, int n);    // 一..九 (0 〇)
int ZenkakuFile(std::string& out, int n);  // １..９ (0 ０)
int KomaName(std::string& out, int kind);  // 歩 .. 龍 by kind & 0xf
// "▲" for sente's piece byte, "△" for gote's.
const char* SideMark(int piece);
