// The inner search node below the horizon: quiet moves cut by futility
// before they are made, replies from the two tactical generators only (or
// the evasions of a check, a ply deeper), and near the end the static value
// plus the best capture of the side to move.  Each call first runs the
// search's clock check.
#include "engine/board/oute.h"
#include "engine/search/eval_incr.h"
#include "engine/search/exchange_key.h"
#include "engine/search/leaf_eval.h"
#include "engine/search/mate_in_one.h"
#include "engine/search/search_node_steps.h"
#include "engine/search/skipped_evasions.h"
#include "engine/search/stage_capture.h"
#include "engine/search/stage_dispatch.h"
#include "engine/search/stage_list.h"

// Plies past the nominal depth, by EvalStage, from which a move without check is valued by the
// capture estimate. With new_depth 5 and stage 0 that is from ply 7 on.
const int InnerLeafPlies[3] = {2, 2, 1};

namespace {

bool GoesTo(const Sashite& m, const Sashite& to) { return m.to_x == to.to_x && m.to_y == to.to_y; }

// The child's moves as a list sorted by exchange value.
RootEntry* ChildList(const Kyokumen& pos, RootEntry* entries, Sashite* moves, int count, int stage) {
    // The cut keeps the list inside the caller's fixed entries array; generated moves past the
    // capacity are not searched.
    if (count > StageListCapacity) count = StageListCapacity;
    RootEntry* list = MakeRootListFromArray(entries, moves, count, stage);
    if (count > 1) {
        SetRootExchangeValues(pos, list);
        list = SortRootListSente(list);
    }
    return list;
}

bool IsEscapeList(int stage) { return stage == StageEscape || stage == StageInterpose; }

}  // namespace

// Gives O the choice between the searched value r and the static value v, so the result is the one
// worse for s. The margin tests settle clear cases without the leaf correction: with sg 1, margin
// 200, r 100 and v 400, r returns at once. Otherwise the correction is added to the caller's v,
// and leaf records it so that it is never added twice.
int InnerStandPat(const Kyokumen& pos, int s, int r, int* v, int* leaf) {
    const int margin = FutilityMargin[EvalStage];
    const int sg = sgn(s);
    if (!*leaf) {
        if ((*v - r) * sg - margin > 0) return r;  // standing pat is worse for O by more than the margin
        if ((r - *v) * sg - margin > 0) return *v;
        *v += EvaluateLeaf(pos);
        *leaf = 1;
    }
    return IsBetterFor(s, *v, r) ? r : *v;
}

// Returns the value of the best move for the side to move, or NoValueMark when the search was
// stopped, which must not be compared as a value. SearchPly has to hold this node's ply, at least
// 1, because the previous move is read from SearchLine[ply - 1].
int SearchInner(const SearchNode& node, RootEntry* list, int adjust, int extend, int alpha, int beta, int* line_length,
                PackedMove* line, int, int, const ThreatRecord* threats, int* escape_futile) {
    const int new_depth = NodeDepth(adjust, extend);
    CheckSearchClock();
    ++SearchNodeCount;
    if (SearchStop) return NoValueMark;
    Kyokumen* pos = node.pos;
    const int s = pos->teban;
    const int o = s ^ 1;
    const int ply = SearchPly;
    const int in_check = KingAttacked(*pos, s);
    // Stays the worst value when the list is empty or every move loses. The parent relies on this
    // to recognise a mate after a check.
    int best = WorstValue(s);
    if (!list) return best;
    const int margin = FutilityMargin[EvalStage];
    const int escape_margin = EscapeReturnMargin[EvalStage];
    const int sg = sgn(s);
    const Sashite& last = SearchLine[ply - 1];
    // Set only while s is in check. From then on quiet moves and further recaptures on the last
    // move's square are skipped, which leaves captures elsewhere.
    int captures_only = 0;
    // An escape list ends at its first futile move, and says so.
    auto futile_escape = [&] {
        if (escape_futile) *escape_futile = 1;
        return best;
    };

    // Both arrays are reused for each move of the list and for the skipped evasions, so a child's
    // list must be finished with before the next one is built.
    RootEntry entries[StageListCapacity];
    Sashite buf[SashiteBufferSize];
    PackedMove child_line[SearchLineSize];

    for (RootEntry* e = list; e; e = e->next) {
        const Sashite& m = *e->move;
        const bool pass = m.from_x == SashitePassX;
        // 1: only captures once a futile move showed that nothing else helps.
        if (captures_only && (m.his_koma == KomaNASHI || GoesTo(m, last))) continue;
        // 2-3: the offer mark, the exchange key, futility before the move.
        ExchangeKey = 0;
        const int offer = ExchangeOfferMark(*pos, m);
        int v = 0;
        bool have_v = false;
        // Moves that attack the square of koma[o] bypass this early cut. Their value is worked out
        // after the move is made, so have_v stays false.
        if (pass || !SashiteAttacksSquare(*pos, m, pos->koma[o].x, pos->koma[o].y)) {
            if (last.offer) ExchangeKey = CalcExchangeKey(last, m);
            if (ExchangeKey == 0) {
                v = EvaluateBeforeMove(*pos, m, node.value);
                have_v = true;
                // With sg 1, margin 300, alpha 500 and v 150, the shortfall of 350 exceeds the
                // margin by 50 and the move is dropped without being made.
                if ((alpha - v) * sg - margin > 0) {
                    // The first futile value replaces the worst value, so a node whose moves were
                    // merely futile does not look like a mate to the parent.
                    if (best == WorstValue(s)) best = v;
                    if (in_check && GoesTo(m, last)) captures_only = 1;
                    if (e->stage == StageEscape) return futile_escape();
                    continue;
                }
            }
        }
        // Copied to a local because the child's search resets the global ExchangeKey for its own
        // moves.
        const std::uint32_t key = ExchangeKey;
        // 4: the move.
        MadeMove made(pos, m);
        SearchKey child_key;
        NextSearchKey(*pos, node.key, m, &child_key);
        // The move leaves its own king attacked. Neither best nor the line is touched, so a list
        // made only of such moves still returns the worst value.
        if (KingAttacked(*pos, s)) {
            e->value = WorstValue(s);
            continue;
        }
        const int gives_check = KingAttacked(*pos, o);
        // 5: path repetitions.
        const RepetitionStep rep = ApplyPathRepetition(*pos, child_key, m, gives_check, in_check, false, e, &best,
                                                       &alpha, beta, line_length, line);
        if (rep == RepetitionStep::Return) return best;
        if (rep == RepetitionStep::Next) continue;
        // 6-7: the line, the threat replay.
        SetSearchLine(ply, m, in_check, offer);
        Sashite mating{};
        // A mate threatened against s that still works refutes the move. Checking moves are
        // exempt, since O's reply would come after s has forced it to answer the check.
        if (!gives_check && threats[s].pos && ThreatStillMates(threats[s], ply, &mating)) {
            e->value = WorstValue(s);
            StoreMated(child_key, ply, m, mating);
            if (pass) SetPassLine(line_length, line, ply, PackSashite(mating));
            continue;
        }
        // 8: the child's value.
        if (!have_v) v = EvaluateAfterMove(m, *pos, node.value);
        const SearchNode child{pos, v, child_key};  // its value stays the incremental one
        int leaf = 0;
        auto add_leaf = [&] {
            if (!leaf) v += EvaluateLeaf(*pos);
            leaf = 1;
        };
        // The line tables end at the last ply: a move made there is a leaf.
        const bool last_ply = ply >= SearchLineSize - 1;
        RootEntry* child_list = nullptr;
        int child_adjust = adjust;
        if (gives_check) {
            // 9: the evasions, a ply deeper.
            int n = 0;
            GenNodeEvasions(*pos, &n, buf);
            if (n == 0) {
                if (m.from_x == 0 && KomaKind(m.my_koma) == KomaFU) {
                    e->value = WorstValue(s);  // a pawn-drop mate is not allowed
                    continue;
                }
                e->value = BestValue(s);
                SetLineEnd(line_length, line, ply, m);
                return BestValue(s);
            }
            // On the last ply the evasions are not searched: child_list stays null and the move
            // falls through to the capture estimate.
            if (!last_ply) {
                child_list = ChildList(*pos, entries, buf, n, StageCapture);
                child_adjust = adjust + 1;
            }
        } else {
            // 10: a mate in one for O, the leaf correction's futility.
            if (IsMateInOne(pos)) continue;
            // Reads the leaf correction only when v is at most the margin above alpha. With sg 1,
            // alpha 100, margin 50 and v 140 it is added; if that brings v to 90, the move is cut.
            // The correction belongs to the position after the move, so it comes before the undo.
            if (key == 0 && (v - alpha) * sg - margin <= 0) {
                add_leaf();
                if (!IsBetterFor(s, v, alpha)) {
                    made.Undo();
                    if (best == WorstValue(s)) best = v;
                    if (in_check && GoesTo(m, last)) captures_only = 1;
                    if (e->stage == StageEscape) return futile_escape();
                    continue;
                }
            }
            if (key != 0 && last.from_x > 0) RecordLineTargetSquares(*pos, last.from_x, last.from_y);
        }
        if (!child_list && (last_ply || (!gives_check && ply >= new_depth + InnerLeafPlies[EvalStage]))) {
            // 11: the capture estimate.
            int g = key != 0 ? MaxCaptureGainPly(*pos) : MaxCaptureGainBoard(*pos);
            // A negative gain counts as a win for s only while an exchange key is set. Without one
            // it is raised to 0 below, so the estimate never moves away from O.
            if (key != 0 && g < 0) {
                e->value = BestValue(s);
                SetLineEnd(line_length, line, ply, m);
                return BestValue(s);
            }
            if (g < 0) g = 0;
            // The gain is O's, so it shifts the value towards O: with sgn(o) -1, v 300 and g 120,
            // w is 180.
            int w = v + g * sgn(o);
            // When w lies beyond beta or short of best by more than the margin, the move is
            // settled without the leaf correction.
            if (!leaf) {
                if ((w - beta) * sg - margin > 0) {
                    SetLineEnd(line_length, line, ply, m);
                    return w;
                }
                if ((best - w) * sg - margin > 0) {
                    if (in_check && g <= 0) captures_only = 1;
                    continue;
                }
                w += EvaluateLeaf(*pos);
            }
            if (IsBetterFor(s, w, best)) {
                SetLineEnd(line_length, line, ply, m);
                best = w;
                // A value equal to beta is enough for the cutoff, since beta is then no longer
                // better for s.
                if (!IsBetterFor(s, beta, w)) return w;
                if (IsBetterFor(s, w, alpha)) alpha = w;
            }
            if (in_check && g <= 0) captures_only = 1;
            continue;
        }
        if (!child_list) {
            // 12: the child's tactical moves.
            int n = 0;
            // Plies past the nominal depth, never negative: ply 7 with new_depth 5 gives 2, ply 4
            // gives 0.
            const int beyond = ply - new_depth > 0 ? ply - new_depth : 0;
            if (key != 0)
                GenSquareListSashite(*pos, &n, beyond, buf);
            else
                GenInnerTacticsSashite(*pos, &n, beyond, buf);
            if (n == 0) {
                if (key != 0) {
                    e->value = BestValue(s);
                    SetLineEnd(line_length, line, ply, m);
                    return BestValue(s);
                }
                if (in_check) captures_only = 1;
                int w = v;
                // The correction is read only if w lies inside the window from best to beta
                // widened by the margin. With sg 1, margin 50, best 100 and beta 300, that is w
                // from 51 to 349.
                if (!leaf && (best - w) * -sg + margin > 0 && (beta - w) * sg + margin > 0) w += EvaluateLeaf(*pos);
                made.Undo();
                e->value = w;
                if (IsBetterFor(s, w, best)) {
                    SetLineEnd(line_length, line, ply, m);
                    best = w;
                    if (!IsBetterFor(s, beta, w)) return w;
                    // An escape, an interposition or a board move against a threat ends the node
                    // as soon as it improves best; the rest of the list is not tried.
                    if (IsEscapeList(e->stage) || (e->stage == StageThreatReply && m.from_x > 0)) return w;
                    if (IsBetterFor(s, w, alpha)) alpha = w;
                }
                continue;
            }
            child_list = ChildList(*pos, entries, buf, n, StageInnerMove);
        }
        // 13-14: the child's search.
        ThreatRecord child_threats[2] = {};
        // The threat against O goes down unchanged. The one against s goes down only after a
        // check, because after any other move it has just been replayed and did not mate.
        child_threats[o] = threats[o];
        if (gives_check) child_threats[s] = threats[s];
        int child_length = 0;
        int unused = 0;
        SearchPly = ply + 1;
        // Alpha and beta change places instead of being negated, because values keep the same sign
        // for both sides.
        int r = SearchInner(child, child_list, child_adjust, extend, beta, alpha, &child_length, child_line, -1, -1,
                            child_threats, &unused);
        // Every generated evasion lost: O is mated only if the skipped ones lose too.
        if (gives_check && r == BestValue(s)) {
            ExchangeKey = key;  // as the evasions were generated
            int skipped_count = 0;
            if (RootEntry* skipped = SkippedEvasionList(*pos, entries, buf, StageCapture, &skipped_count)) {
                child_length = 0;
                r = SearchInner(child, skipped, child_adjust, extend, beta, alpha, &child_length, child_line, -1, -1,
                                child_threats, &unused);
            }
        }
        // Restored before the stop test, so that a stopped search also leaves the caller's ply in
        // place.
        SearchPly = ply;
        if (r == NoValueMark) return NoValueMark;
        // 15: O may stand pat.
        const bool searched_as_is = gives_check || key != 0;
        // Standing pat is open to O only when it is not in check and no exchange key is set;
        // otherwise the searched value is final.
        if (!searched_as_is) r = InnerStandPat(*pos, s, r, &v, &leaf);
        // 16: the value.
        e->value = r;
        if (IsBetterFor(s, r, best)) {
            SetLineEnd(line_length, line, ply, m);
            // The child's line is copied only if the value came from its search. When O stood pat,
            // v is not better for s than r, and the line ends with m.
            if ((searched_as_is || IsBetterFor(s, v, r)) && r != BestValue(s) && child_length > ply) {
                for (int p = ply; p < child_length && p < SearchLineSize; ++p) line[p] = child_line[p];
                *line_length = child_length;
            }
            best = r;
            if (!IsBetterFor(s, beta, r)) return r;
            if (IsEscapeList(e->stage) || (e->stage == StageThreatReply && m.from_x > 0)) {
                // Returns early when r is not too far below v. With sg 1, escape margin 200, v 500
                // and r 350, the sum is 50 and r returns. Before the leaf correction the test is
                // stricter: margin 80 leaves 120 and a sum of -30, so the correction is added and
                // the full escape margin tried.
                if (leaf) {
                    if ((escape_margin * sg - v + r) * sg > 0) return r;
                } else if (((escape_margin - margin) * sg - v + r) * sg > 0) {
                    return r;
                } else if (!gives_check) {
                    add_leaf();
                    if ((escape_margin * sg - v + r) * sg > 0) return r;
                }
            }
            if (IsBetterFor(s, r, alpha)) alpha = r;
        } else if (pass) {
            // 17: the pass refuted by the reply below.
            SetPassLine(line_length, line, ply, child_length > ply ? child_line[ply] : PackedMovePass);
        }
    }
    return best;
}
