#include "app/dojo_ranks.h"

std::string DojoRankName(int rank) {
    if (rank < 0 || rank > TopDojoRank) return {};
    return DojoRankNameTable[rank];
}

const char* DojoRankClass(int rank) { return rank < FirstDanRank ? "級" : "段"; }

std::string DojoRecentResultsText(int history) {
    static constexpr const char* Marks[4] = {"", "○", "●", "－"};
    return std::string(Marks[(history >> 2) & 3]) + Marks[history & 3];
}
