// Shared helpers of the short-mate solver's tests: a fresh solver, a solve
// of an SFEN, and the independent check of a returned line.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/board/random.h"
#include "engine/board/sfen.h"
#include "engine/tsume/ttsume.h"
#include "engine/tsume/ttsume_internal.h"
#include "tests/tsume/ref_mate.h"
#include "tests/tsume/tsume_test_util.h"
#include "tools/refshogi/refshogi.h"

namespace ttsumetest {

// Program start: fixed keys, the solver's state as new, its diagnostic
// lines silent.
inline void FreshSolver() {
    SetRandomSeed(1);
    InitHashKeyTables();
    TTsumeResetAll();
    TTsumeData.iteration_log = nullptr;
}

struct Solved {
    int result = -1;
    std::vector<Sashite> line;
    std::vector<std::string> usi;
};

// Solves sfen with the given depth limit and time limit (1/100 s); the
// position is left as it was given.
inline Solved Solve(const std::string& sfen, int limitd = 29, int time_cs = 1000) {
    FreshSolver();
    TTsumeSetTimeLimit(time_cs);
    Kyokumen k = tsumetest::Position(sfen);
    const Kyokumen before = k;
    static Sashite line[TTsumeLineSize];
    int count = 0;
    Solved out;
    out.result = TTsumeSolve(&k, &count, line, limitd);
    EXPECT_EQ(KyokumenDifference(before, k), "") << sfen;
    if (out.result == TTsumeMate)
        for (int i = 0; i < count; ++i) {
            out.line.push_back(line[i]);
            out.usi.push_back(SashiteToUsi(line[i]));
        }
    return out;
}

// Solves with the single-evasion extension off (as the battle defender's
// solves run): the deepening then meets the shortest mate first.
inline Solved SolveWithoutExtension(const std::string& sfen, int limitd, int time_cs) {
    FreshSolver();
    TTsumeData.defender_mode = true;
    TTsumeSetTimeLimit(time_cs);
    Kyokumen k = tsumetest::Position(sfen);
    static Sashite line[TTsumeLineSize];
    int count = 0;
    Solved out;
    out.result = TTsumeSolve(&k, &count, line, limitd);
    for (int i = 0; out.result == TTsumeMate && i < count; ++i) {
        out.line.push_back(line[i]);
        out.usi.push_back(SashiteToUsi(line[i]));
    }
    TTsumeResetAll();
    return out;
}

// A fresh solver set up on *k (sente attacking) for a direct call of the
// attacker node at the root: its checks, their results cleared.
inline Sashite* RootChecks(Kyokumen* k) {
    FreshSolver();
    TsumeSides.attacker = 0;
    TsumeSides.defender = 1;
    TTsumeData.kyokumen = k;
    TTsumeHashKey(k, &TTsumeData.key);
    int n = 0;
    Sashite* checks = TTsumeGenAttackerMoves(*k, &n, TTsumeData.root_moves);
    for (Sashite* c = checks; c; c = c->next) c->flags = 0;
    return checks;
}

inline std::string Joined(const std::vector<std::string>& moves) {
    std::string s;
    for (const std::string& m : moves) {
        if (!s.empty()) s += ',';
        s += m;
    }
    return s;
}

// The brute-force checker with the rule on futile interpositions of mate
// problems: a drop interposition that the attacker takes with a check and
// still mates as soon (the drop and the capture add two plies, the last
// check may still be answered once) is no defence.
class FutileAwareChecker {
public:
    // Shortest mate of the side to move, -1 when none within max_plies.
    int MateLength(refshogi::Position* p, int max_plies) {
        for (int n = 1; n <= max_plies; n += 2)
            if (Attack(p, n)) return n;
        return -1;
    }
    bool MateWithin(refshogi::Position* p, int plies) { return Attack(p, plies); }

private:
    static constexpr int NestLimit = 3;

    bool Attack(refshogi::Position* p, int n) {
        if (n <= 0) return false;
        for (const refshogi::Move& m : refmate::Checker::Checks(p)) {
            p->Make(m);
            const bool mated = Defend(p, n - 1);
            p->Unmake(m);
            if (mated) return true;
        }
        return false;
    }
    bool Defend(refshogi::Position* p, int n) {
        std::vector<refshogi::Move> moves;
        p->LegalMoves(&moves);
        for (const refshogi::Move& m : moves) {
            if (m.from < 0 && FutileDrop(p, m, n)) continue;
            if (n <= 0) return false;
            p->Make(m);
            const bool mated = Attack(p, n - 1);
            p->Unmake(m);
            if (!mated) return false;
        }
        return true;
    }
    bool FutileDrop(refshogi::Position* p, const refshogi::Move& drop, int n) {
        if (nest_ >= NestLimit) return false;
        ++nest_;
        p->Make(drop);
        bool futile = false;
        for (const refshogi::Move& m : refmate::Checker::Checks(p)) {
            if (m.to != drop.to) continue;
            p->Make(m);
            futile = Defend(p, n > 2 ? n : 2);
            p->Unmake(m);
            if (futile) break;
        }
        p->Unmake(drop);
        --nest_;
        return futile;
    }
    int nest_ = 0;
};

// The line is a mate: each attacker move a legal check, each defender move a
// legal evasion, the end mated (not by a pawn drop), or left with drop
// interpositions only, each mated again within three more attacker moves.
inline ::testing::AssertionResult ValidMateLine(const std::string& sfen, const std::vector<std::string>& usi) {
    if (usi.empty() || usi.size() % 2 == 0)
        return ::testing::AssertionFailure() << "a mating line has an odd length, not " << usi.size();
    refshogi::Position p = tsumetest::RefPosition(sfen);
    for (size_t i = 0; i < usi.size(); ++i) {
        refshogi::Move m;
        if (!refmate::FindMove(&p, usi[i], &m))
            return ::testing::AssertionFailure()
                   << "ply " << i + 1 << ": " << usi[i] << " is not legal in " << p.Sfen();
        std::vector<refshogi::Move> legal;
        p.LegalMoves(&legal);
        bool found = false;
        for (const auto& l : legal) found |= refshogi::Position::Usi(l) == usi[i];
        if (!found) return ::testing::AssertionFailure() << "ply " << i + 1 << ": " << usi[i] << " is a pawn-drop mate";
        p.Make(m);
        if (i % 2 == 0 && !p.InCheck())
            return ::testing::AssertionFailure() << "ply " << i + 1 << ": " << usi[i] << " does not check";
    }
    std::vector<refshogi::Move> evasions;
    p.LegalMoves(&evasions);
    for (const auto& v : evasions) {
        if (v.from >= 0) return ::testing::AssertionFailure() << "not mated at the end: " << refshogi::Position::Usi(v);
        FutileAwareChecker checker;
        p.Make(v);
        const bool mated = checker.MateWithin(&p, 5);
        p.Unmake(v);
        if (!mated)
            return ::testing::AssertionFailure()
                   << "the interposition " << refshogi::Position::Usi(v) << " at the end is not futile";
    }
    return ::testing::AssertionSuccess();
}

// Every defender move of the line holds out at least as long as each other
// evasion that is not a futile interposition: after each the checker finds
// a mate within the plies the line has left.
inline ::testing::AssertionResult LongestDefence(const std::string& sfen, const std::vector<std::string>& usi) {
    refshogi::Position p = tsumetest::RefPosition(sfen);
    for (size_t i = 0; i < usi.size(); ++i) {
        refshogi::Move m;
        if (!refmate::FindMove(&p, usi[i], &m)) return ::testing::AssertionFailure() << usi[i] << " not legal";
        if (i % 2 == 1) {
            const int left = static_cast<int>(usi.size() - i - 1);
            std::vector<refshogi::Move> evasions;
            p.LegalMoves(&evasions);
            for (const auto& v : evasions) {
                if (refshogi::Position::Usi(v) == usi[i]) continue;
                FutileAwareChecker checker;
                p.Make(v);
                // A drop may be futile: two more plies (it is taken).
                const bool mated = checker.MateWithin(&p, v.from < 0 ? left + 2 : left);
                p.Unmake(v);
                if (!mated)
                    return ::testing::AssertionFailure()
                           << "ply " << i + 1 << ": " << refshogi::Position::Usi(v) << " holds out longer than "
                           << usi[i] << " (" << left << " plies left)";
            }
        }
        p.Make(m);
    }
    return ::testing::AssertionSuccess();
}

}  // namespace ttsumetest
