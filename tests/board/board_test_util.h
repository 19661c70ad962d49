// Helpers shared by the board tests.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "engine/board/board.h"
#include "tests/common/engine_test_util.h"

namespace boardtest {

using srtest::FromSfen;
using srtest::LegalMoves;
using srtest::Usi;

// The position's self-check as a text: empty when the position is whole,
// else its first fault (the effect records are checked against the attack
// rules alone, without the engine's effect code).
inline std::string PositionFault(const Kyokumen& k) {
    std::string why;
    return KyokumenIsOk(k, &why) ? std::string() : why;
}

}  // namespace boardtest
