// Steps that both search nodes take for a move m of S made at ply P: the
// made-move guard that unmakes on every path, the threat replay, the mate
// probes' budget, the path repetition outcome applied to the node's best
// value and line, and the best line's small writes.
#pragma once

#include "engine/board/domove.h"
#include "engine/board/kyokumen.h"
#include "engine/board/sashite.h"
#include "engine/search/convert.h"
#include "engine/search/search_shared.h"

// m made with recording for as long as the guard lives (or until Undo).
class MadeMove {
public:
    MadeMove(Kyokumen* pos, const Sashite& m) : pos_(pos), m_(m) { DoSashite(pos_, m_, 1); }
    ~MadeMove() { Undo(); }
    void Undo() {
        if (!made_) return;
        UndoSashite(pos_, m_, 1);
        made_ = false;
    }
    MadeMove(const MadeMove&) = delete;
    MadeMove& operator=(const MadeMove&) = delete;

private:
    Kyokumen* pos_;
    const Sashite& m_;
    bool made_ = true;
};

// 1 when side's king stands on the board and the opponent attacks it.
inline int KingAttacked(const Kyokumen& pos, int side) {
    const KomaEntry& k = pos.koma[side];
    if (k.x < 1 || k.x > 9 || k.y < 1 || k.y > 9) return 0;
    return pos.KikiAt(k.x, k.y).total[side ^ 1] > 0;
}

// The exchange-offer mark of m, before it is made: IsExchangeOffer for a
// move other than a pass or a king move onto a square O attacks directly.
inline int ExchangeOfferMark(const Kyokumen& pos, const Sashite& m) {
    if (m.from_x == SashitePassX || KomaKind(m.my_koma) == KomaOU) return 0;
    if (pos.KikiAt(m.to_x, m.to_y).direct[pos.teban ^ 1] == 0) return 0;
    return IsExchangeOffer(pos, m);
}

// The best line ends with m at ply P.
inline void SetLineEnd(int* line_length, PackedMove* line, int ply, const Sashite& m) {
    *line_length = ply;
    line[ply - 1] = PackSashite(m);
}
// A pass at ply P refuted by the reply at P + 1.
inline void SetPassLine(int* line_length, PackedMove* line, int ply, PackedMove reply) {
    *line_length = ply + 1;
    line[ply - 1] = PackedMovePass;
    line[ply] = reply;
}

// The budget of a mate probe inside the search: min(SearchTimeLimit / 300,
// 10) in 0.01 s, 0 or less meaning no probe.
int MateProbeBudget();
// NTsumeSolve on pos (the side to move attacks) with the budget; 1 and the
// mating move when it mates.
int ProbeMate(const Kyokumen& pos, int budget, Sashite* mating);

// The threat of S replayed after m (pos after m, the line up to SearchLine[P]
// written): 1 with the mating move when it still mates.
int ThreatStillMates(const ThreatRecord& threat, int ply, Sashite* mating);
// Stores the mate marker of the position after m with the mating move.
void StoreMated(const SearchKey& child_key, int ply, const Sashite& m, const Sashite& mating);

// What a node does with a move after the path repetition test.
enum class RepetitionStep : int {
    GoOn,    // not a repetition: search m
    Next,    // m valued (lost or drawn): next entry
    Return,  // the node returns *best (a win, or a draw at beta)
};
// Applies the path repetition rule to m made at P (3 <= P < 10; nothing
// otherwise) with the child key: e's value, the node's best, alpha and line.
// fill_ply3: the main node's table fill at ply 3 of a key not found.
RepetitionStep ApplyPathRepetition(const Kyokumen& pos, const SearchKey& child_key, const Sashite& m, int gives_check,
                                   int in_check, bool fill_ply3, RootEntry* e, int* best, int* alpha, int beta,
                                   int* line_length, PackedMove* line);
