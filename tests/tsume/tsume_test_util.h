// Shared helpers of the mate-search tests.
#pragma once

#include <gtest/gtest.h>

#include <fstream>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "engine/board/domove.h"
#include "engine/board/random.h"
#include "engine/board/sfen.h"
#include "engine/tsume/ntsume_internal.h"
#include "tests/tsume/ref_mate.h"
#include "tools/refshogi/refshogi.h"

namespace tsumetest {

// What a new game and a think do before the quick solve.
inline void FreshSolver() {
    SetRandomSeed(1);
    InitHashKeyTables();
    NTsumeResetAll();
}

inline Kyokumen Position(const std::string& sfen) {
    Kyokumen k;
    std::string error;
    EXPECT_TRUE(KyokumenFromSfen(sfen.c_str(), &k, &error, SfenOpponentInCheck::Allow)) << sfen << ": " << error;
    return k;
}

struct Problem {
    std::string sfen;
    int length;
    std::string source;
};

inline std::vector<Problem> LoadProblems(const char* name) {
    std::ifstream in(std::string(SR_SOURCE_DIR) + "/tests/tsume/data/" + name);
    EXPECT_TRUE(in.good()) << name;
    std::vector<Problem> out;
    for (std::string line; std::getline(in, line);) {
        if (line.empty() || line[0] == '#') continue;
        std::istringstream fields(line);
        Problem p;
        std::string length;
        std::getline(fields, p.sfen, '\t');
        std::getline(fields, length, '\t');
        std::getline(fields, p.source);
        p.length = std::stoi(length);
        out.push_back(p);
    }
    return out;
}

inline refshogi::Position RefPosition(const std::string& sfen) {
    refshogi::Position p;
    std::string error;
    EXPECT_TRUE(p.SetSfen(sfen, &error)) << sfen << ": " << error;
    return p;
}

// The engine's first move starts a forced mate of at most max_plies.
inline ::testing::AssertionResult StartsMate(const std::string& sfen, const Sashite& first, int max_plies) {
    refshogi::Position p = RefPosition(sfen);
    refshogi::Move m;
    const std::string usi = SashiteToUsi(first);
    std::vector<refshogi::Move> legal;
    p.LegalMoves(&legal);
    bool is_legal = false;
    for (const auto& l : legal)
        if (refshogi::Position::Usi(l) == usi) {
            m = l;
            is_legal = true;
        }
    if (!is_legal) return ::testing::AssertionFailure() << usi << " is not a legal move of " << sfen;
    p.Make(m);
    if (!p.InCheck()) return ::testing::AssertionFailure() << usi << " does not check in " << sfen;
    // Shorter bounds first: the checker keeps what it learnt.
    refmate::Checker checker;
    for (int n = max_plies % 2 == 1 ? 0 : 1; n <= max_plies - 1; n += 2)
        if (checker.MatedWithin(&p, n)) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << usi << " starts no mate of " << max_plies << " plies in " << sfen;
}

// The defences after the attacker's move `first` of sfen; *p is left after
// the move.
inline std::vector<refshogi::Move> DefencesAfter(const std::string& sfen, const Sashite& first, refshogi::Position* p) {
    *p = RefPosition(sfen);
    refshogi::Move m;
    EXPECT_TRUE(refmate::FindMove(p, SashiteToUsi(first), &m)) << sfen;
    p->Make(m);
    std::vector<refshogi::Move> defences;
    p->LegalMoves(&defences);
    return defences;
}

// The replay tests' start: gote to move, and after its model move 9e9f a
// mate of 7 plies, proved on a fresh table by a solve.  The model move is
// written out; the table holds the proof.
inline Kyokumen StartWithItsModelProved(Sashite* model) {
    FreshSolver();
    Kyokumen start = Position("9/5k3/2+R6/9/p7p/9/9/9/5K3 w GSr2b3g3s4n4l16p 1");
    EXPECT_TRUE(UsiToSashite(start, "9e9f", model));
    Kyokumen after = start;
    DoSashite(&after, *model, 0);
    Sashite mate{};
    EXPECT_EQ(NTsumeSolve(&after, &mate), NTsumeResultMate);
    return start;
}

// Positions from seeded random games (captures preferred now and then),
// every few plies, both sides to move.
inline std::vector<std::string> RandomGamePositions(unsigned seed, int games, int plies, int every) {
    std::mt19937 rng(seed);
    std::vector<std::string> out;
    for (int g = 0; g < games; ++g) {
        refshogi::Position p;
        std::string error;
        p.SetSfen("startpos", &error);
        for (int ply = 0; ply < plies; ++ply) {
            std::vector<refshogi::Move> moves;
            p.LegalMoves(&moves);
            if (moves.empty()) break;
            if (ply % every == every - 1) out.push_back(p.Sfen());
            std::vector<refshogi::Move> caps;
            for (const auto& m : moves)
                if (m.captured) caps.push_back(m);
            const auto& pool = (!caps.empty() && rng() % 2 == 0) ? caps : moves;
            p.Make(pool[rng() % pool.size()]);
        }
    }
    return out;
}

}  // namespace tsumetest
