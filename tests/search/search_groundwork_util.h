// Helpers of the search groundwork tests: positions from SFEN, random
// playouts, and legal moves by the reference generator.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "engine/board/board.h"
#include "engine/search/exchange_key.h"
#include "engine/search/joseki.h"
#include "engine/search/search.h"
#include "engine/search/search_key.h"
#include "tests/common/engine_test_util.h"
#include "tools/refshogi/refshogi.h"

namespace groundwork {

#ifdef SR_SANITIZED
constexpr int PlayoutCount = 6;
#else
constexpr int PlayoutCount = 40;
#endif
constexpr int PlayoutLength = 160;

using srtest::FromSfen;
using srtest::LegalMoves;
using srtest::Usi;

// Start positions of the playouts: the even start and a few with hands.
inline const std::vector<std::string>& StartSfens() {
    static const std::vector<std::string> v = {
        "startpos",
        "lnsgkgsnl/1r5b1/ppppppppp/9/9/9/PPPPPPPPP/1B5R1/LNSGKGSNL w - 1",
        "ln1g1g1nl/1r1s1k3/p1pppp1pp/6p2/1p7/2P6/PPSPPPP1P/7R1/LN1GKGSNL b BSPb 1",
        "4k4/9/4p4/9/9/9/9/9/4K4 b RBGSNLPrb3g3s3n3l16p 1",
        "l6nl/5+P1gk/2np1S3/p1p4Pp/3P2Sp1/1PPb2P1P/P5GS1/R8/LN4bKL w RGgsn5p 1",
    };
    return v;
}

// The generated moves that the book's legality check accepts.
inline std::vector<Sashite> BookLegalMoves(const Kyokumen& k) {
    static Sashite buf[SashiteBufferSize];
    int n = 0;
    GenAllSashite(k, &n, buf);
    std::vector<Sashite> legal;
    for (int i = 0; i < n; ++i)
        if (IsSashiteLegal(k, buf[i])) legal.push_back(buf[i]);
    return legal;
}

// A move record with the squares, codes and promotion only (no piece
// indexes, no links), as the search's line and the key tests need them.
inline Sashite MoveRecord(int fx, int fy, int tx, int ty, int my_koma, int his_koma = 0, int promote = 0) {
    Sashite m{};
    m.from_x = fx;
    m.from_y = fy;
    m.to_x = tx;
    m.to_y = ty;
    m.my_koma = KomaCode(my_koma);
    m.his_koma = KomaCode(his_koma);
    m.promote = std::uint8_t(promote);
    return m;
}

// A random one of the legal moves, a check one time in three when there is
// one (so that positions in check come often).
inline Sashite RandomMovePreferringChecks(const Kyokumen& k, const std::vector<Sashite>& legal, std::mt19937* rng) {
    std::vector<Sashite> checks;
    for (const Sashite& m : legal) {
        Kyokumen t = k;
        DoSashite(&t, m, 0);
        if (IsOute(t, t.teban)) checks.push_back(m);
    }
    const bool check = !checks.empty() && (*rng)() % 3 == 0;
    Sashite m = check ? checks[(*rng)() % checks.size()] : legal[(*rng)() % legal.size()];
    m.prev = m.next = nullptr;
    return m;
}

// A random legal playout of up to length moves from k; the moves made are
// appended to *moves (k ends at the last position).  Stops at a position
// without moves.
inline void Playout(Kyokumen* k, std::mt19937* rng, int length, std::vector<Sashite>* moves) {
    for (int i = 0; i < length; ++i) {
        std::vector<Sashite> legal = LegalMoves(k);
        if (legal.empty()) return;
        Sashite m = legal[(*rng)() % legal.size()];
        m.prev = m.next = nullptr;
        DoSashite(k, m, 0);
        moves->push_back(m);
    }
}

// Every legal move by the reference generator, as USI texts (pawn-drop
// mates included).
inline std::multiset<std::string> ReferenceLegalUsi(const Kyokumen& k) {
    refshogi::Position p;
    std::string error;
    EXPECT_TRUE(p.SetSfen(KyokumenToSfen(k), &error)) << error;
    std::vector<refshogi::Move> moves;
    p.LegalMoves(&moves, true);
    std::multiset<std::string> out;
    for (const auto& m : moves) out.insert(refshogi::Position::Usi(m));
    return out;
}

inline SearchKey KeyOf(const Kyokumen& k) {
    SearchKey key;
    MakeSearchKey(k, &key);
    return key;
}

inline std::multiset<std::string> UsiSet(const Sashite* head) {
    std::multiset<std::string> out;
    for (const Sashite* m = head; m; m = m->next) out.insert(SashiteToUsi(*m));
    return out;
}

// Makes the target-square list exactly these squares (in this order).
inline void SetTargets(const std::vector<std::pair<int, int>>& squares) {
    InitChangedSquareLists();
    ChangedSquarePly = 1;
    ChangedSquarePlyList& list = ChangedSquareList.ply[0];
    list.head = nullptr;
    list.count = 0;
    ChangedSquare* tail = nullptr;
    for (auto [x, y] : squares) {
        ChangedSquare* r = &ChangedSquareList.squares[0][KikiIndex(x, y)];
        r->prev = tail;
        r->next = nullptr;
        if (tail) {
            tail->next = r;
        } else {
            list.head = r;
        }
        tail = r;
        ++list.count;
    }
}

// Tests that set an exchange key or target squares leave neither behind.
class ExchangeStateTest : public ::testing::Test {
protected:
    void SetUp() override {
        SearchResetAll();
        InitChangedSquareLists();
    }
    void TearDown() override {
        SearchResetAll();
        InitChangedSquareLists();
    }
};

}  // namespace groundwork
