// Helpers shared by the engine test suites (board, search): positions from
// SFEN, moves from USI, legal moves by the engine's own generator, and the colour-flipped
// position.
#pragma once

#include <gtest/gtest.h>

#include <cctype>
#include <cstddef>
#include <string>
#include <vector>

#include "engine/board/board.h"
#include "tests/common/legal_moves.h"

namespace srtest {

// The position of an SFEN text; a text the reader refuses fails the test.  A
// king left in check is allowed: tests set up king captures on purpose.
inline Kyokumen FromSfen(const std::string& sfen) {
    Kyokumen k;
    std::string error;
    EXPECT_TRUE(KyokumenFromSfen(sfen.c_str(), &k, &error, SfenOpponentInCheck::Allow)) << sfen << ": " << error;
    return k;
}

// The move of a USI text in k; a text the position refuses fails the test.
inline Sashite Usi(const Kyokumen& k, const char* usi) {
    Sashite s{};
    EXPECT_TRUE(UsiToSashite(k, usi, &s)) << usi;
    return s;
}

// The position turned by 180 degrees with the colours and the side exchanged,
// as SFEN (move number 1).
inline std::string Mirror(const Kyokumen& k) {
    const std::string sfen = KyokumenToSfen(k);
    const std::size_t sp = sfen.find(' ');
    const std::string board = sfen.substr(0, sp);
    std::vector<std::string> ranks;
    std::size_t start = 0;
    while (true) {
        const std::size_t slash = board.find('/', start);
        ranks.push_back(board.substr(start, slash == std::string::npos ? std::string::npos : slash - start));
        if (slash == std::string::npos) break;
        start = slash + 1;
    }
    auto swap_case = [](std::string t) {
        for (char& c : t) c = std::isupper(static_cast<unsigned char>(c)) ? std::tolower(c) : std::toupper(c);
        return t;
    };
    std::string out;
    for (std::size_t r = ranks.size(); r-- > 0;) {
        // Tokens: an optional '+' with its letter, a letter, or a digit.
        std::vector<std::string> tokens;
        const std::string& s = ranks[r];
        for (std::size_t i = 0; i < s.size(); ++i) {
            if (s[i] == '+') {
                tokens.push_back(s.substr(i, 2));
                ++i;
            } else {
                tokens.push_back(s.substr(i, 1));
            }
        }
        for (std::size_t t = tokens.size(); t-- > 0;) out += swap_case(tokens[t]);
        if (r > 0) out += "/";
    }
    const std::string rest = sfen.substr(sp + 1);
    std::string hands = rest.substr(2, rest.find(' ', 2) - 2);
    if (hands != "-") hands = swap_case(hands);
    return out + " " + (rest[0] == 'b' ? "w" : "b") + " " + hands + " 1";
}

}  // namespace srtest
