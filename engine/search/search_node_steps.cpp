// Steps that both search nodes take for a move: threat replays, mate
// probes and the path repetition outcome.
#include "engine/search/search_node_steps.h"

#include <algorithm>

#include "engine/search/search_hash.h"
#include "engine/search/search_key.h"
#include "engine/tsume/ntsume.h"

// Integer division: a limit below 300 gives 0, 1500 gives 5, and 3000 or more gives 10.
int MateProbeBudget() { return std::min(SearchTimeLimit.load() / 300, 10); }

int ProbeMate(const Kyokumen& pos, int budget, Sashite* mating) {
    if (budget <= 0) return 0;
    // The budget reaches the solver through a global that keeps its value after the call, so each
    // probe sets it anew.
    nMAX_TIME_PLY_TSUME = budget;
    return NTsumeSolve(&pos, mating) == NTsumeResultMate;
}

int ThreatStillMates(const ThreatRecord& threat, int ply, Sashite* mating) {
    if (!threat.pos || !threat.move) return 0;
    const int first = threat.ply + 1;
    // Replays the moves made since the threat was recorded: a threat from ply 3 tested at ply 5
    // uses SearchLine[4] and SearchLine[5].
    const int n = ply - threat.ply;
    if (n <= 0 || first < 0 || first + n > SearchLineSize) return 0;
    return NTsumeSolveMoves(threat.pos, threat.move, n, &SearchLine[first], mating) == NTsumeResultMate;
}

void StoreMated(const SearchKey& child_key, int ply, const Sashite& m, const Sashite& mating) {
    StoreSearchHash(child_key, ply, m.from_x, SearchHashMateMark, 0, int(PackSashite(mating)), SearchHashKindMate);
}

RepetitionStep ApplyPathRepetition(const Kyokumen& pos, const SearchKey& child_key, const Sashite& m, int gives_check,
                                   int in_check, bool fill_ply3, RootEntry* e, int* best, int* alpha, int beta,
                                   int* line_length, PackedMove* line) {
    const int ply = SearchPly;
    if (ply < 3 || ply >= 10) return RepetitionStep::GoOn;
    const int s = pos.teban ^ 1;  // the mover
    const PathEntry* r = FindPathKey(child_key);
    if (!r) {
        if (fill_ply3 && ply == 3) FillPathTablePly(pos, child_key, ply);
        return RepetitionStep::GoOn;
    }
    switch (PathRepetitionOutcome(*r, ply, gives_check, in_check)) {
    case PathRepetitionNone: return RepetitionStep::GoOn;
    // A loss cannot improve the node, so best, alpha and the line stay as they are.
    case PathRepetitionLost: e->value = WorstValue(s); return RepetitionStep::Next;
    case PathRepetitionWon:
        e->value = BestValue(s);
        *best = BestValue(s);
        SetLineEnd(line_length, line, ply, m);
        return RepetitionStep::Return;
    case PathRepetitionDrawn: break;
    }
    // The sign follows the root side, not the mover, so a draw has one score at every ply of the
    // search.
    e->value = DrawValue * sgn(RootSide);
    if (IsBetterFor(s, e->value, *best)) {
        SetLineEnd(line_length, line, ply, m);
        *best = e->value;
        // Reaching beta exactly is enough to cut off: with beta 300, a best of 300 already
        // returns, and alpha is left unraised.
        if (!IsBetterFor(s, beta, *best)) return RepetitionStep::Return;
        if (IsBetterFor(s, *best, *alpha)) *alpha = *best;
    }
    return RepetitionStep::Next;
}
