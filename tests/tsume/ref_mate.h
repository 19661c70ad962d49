// An independent brute-force mate checker for the tests: a plain recursive
// search over every check and every evasion, with the rules of the
// reference move generator (a pawn drop that mates is not a legal move).
#pragma once

#include <algorithm>
#include <string>
#include <unordered_map>
#include <vector>

#include "tools/refshogi/refshogi.h"

namespace refmate {

class Checker {
public:
    explicit Checker(long node_limit = 20000000) : node_limit_(node_limit) {}

    // True when the side to move mates within `plies` (odd) by checks.
    bool MateWithin(refshogi::Position* p, int plies) { return Attack(p, plies); }

    // True when the side to move (in check) is mated within `plies` (even,
    // 0 meaning it is mated now) whatever it plays.
    bool MatedWithin(refshogi::Position* p, int plies) { return Defend(p, plies); }

    // Shortest mate length up to max_plies, -1 when none.
    int MateLength(refshogi::Position* p, int max_plies) {
        for (int n = 1; n <= max_plies; n += 2)
            if (Attack(p, n)) return n;
        return -1;
    }

    // The checks of the side to move.
    static std::vector<refshogi::Move> Checks(refshogi::Position* p) {
        std::vector<refshogi::Move> all, out;
        p->LegalMoves(&all);
        for (const refshogi::Move& m : all) {
            p->Make(m);
            if (p->InCheck()) out.push_back(m);
            p->Unmake(m);
        }
        return out;
    }

    long nodes() const { return nodes_; }
    bool exhausted() const { return nodes_ > node_limit_; }

private:
    // Per position: the smallest depth known to succeed and the largest
    // known to fail.
    struct Known {
        int proved = 1 << 30;
        int failed = -1;
    };

    bool Attack(refshogi::Position* p, int n) {
        if (n <= 0) return false;
        ++nodes_;
        std::string key;
        if (n >= 3) {
            key = "A" + p->Sfen();
            auto it = memo_.find(key);
            if (it != memo_.end()) {
                if (n >= it->second.proved) return true;
                if (n <= it->second.failed) return false;
            }
        }
        bool result = false;
        for (const refshogi::Move& m : Checks(p)) {
            p->Make(m);
            const bool mated = Defend(p, n - 1);
            p->Unmake(m);
            if (mated) {
                result = true;
                break;
            }
        }
        if (n >= 3) Remember(key, n, result);
        return result;
    }

    bool Defend(refshogi::Position* p, int n) {
        ++nodes_;
        std::vector<refshogi::Move> moves;
        p->LegalMoves(&moves);
        if (moves.empty()) return true;
        if (n <= 0) return false;
        std::string key;
        if (n >= 2) {
            key = "D" + p->Sfen();
            auto it = memo_.find(key);
            if (it != memo_.end()) {
                if (n >= it->second.proved) return true;
                if (n <= it->second.failed) return false;
            }
        }
        bool result = true;
        for (const refshogi::Move& m : moves) {
            p->Make(m);
            const bool mated = Attack(p, n - 1);
            p->Unmake(m);
            if (!mated) {
                result = false;
                break;
            }
        }
        if (n >= 2) Remember(key, n, result);
        return result;
    }

    void Remember(const std::string& key, int n, bool result) {
        Known& k = memo_[key];
        if (result)
            k.proved = std::min(k.proved, n);
        else
            k.failed = std::max(k.failed, n);
    }

    long node_limit_;
    long nodes_ = 0;
    std::unordered_map<std::string, Known> memo_;
};

// The reference move with the given USI text, false when there is none.
inline bool FindMove(refshogi::Position* p, const std::string& usi, refshogi::Move* out) {
    std::vector<refshogi::Move> moves;
    p->LegalMoves(&moves, true);
    for (const refshogi::Move& m : moves)
        if (refshogi::Position::Usi(m) == usi) {
            *out = m;
            return true;
        }
    return false;
}

}  // namespace refmate
