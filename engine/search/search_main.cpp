// The main search node: for each move of its list, what can be answered
// without a search (self-check, known mates, repetitions, threats that
// still mate, the root's mate probes), then the child's preparation
// (value, exchange key, futility flag, depth) and its stage search; the
// root's fail-high re-searches and the sibling marks.
#include "engine/board/debug.h"
#include "engine/search/eval_incr.h"
#include "engine/search/exchange_key.h"
#include "engine/search/leaf_eval.h"
#include "engine/search/search_hash.h"
#include "engine/search/search_main_stages.h"
#include "engine/search/search_node_steps.h"
#include "engine/search/search_root_probes.h"
#include "engine/search/stage_list.h"
#include "engine/search/tesuji.h"

namespace {

constexpr int FailHighWideStep = 300;

bool IsPawnDrop(const Sashite& m) { return m.from_x == 0 && KomaKind(m.my_koma) == KomaFU; }
bool IsPromotingMinor(const Sashite& m) {
    if (!m.promote) return false;
    const int kind = KomaNoOwner(m.my_koma);
    return kind == KomaGIN || kind == KomaKEI || kind == KomaKYOU;
}
// An entry that holds a best reply or a mate turns off the threat replay and the mate probes of
// the node; a tactical entry or none lets them run.
bool IsTacticalOrAbsent(const SearchHashEntry* h) { return !h || h->kind == SearchHashKindTesuji; }

// The exchange key of the child (step 13 of the node).
std::uint32_t ChildExchangeKey(const Kyokumen& pos, const Sashite& m, int ply, int gives_check) {
    if (gives_check && ply < 3) return 0;
    std::uint32_t key = 0;
    // The previous move's offer is tried first. If it gives no key and the previous ply was a
    // pass, the offer two plies further back is used; the ply >= 4 test keeps that index at 1 or
    // above.
    if (SearchLine[ply - 1].offer) key = CalcExchangeKeyAndLines(pos, SearchLine[ply - 1], m);
    if (key == 0 && IsSearchLinePass(ply - 1) && ply >= 4 && SearchLine[ply - 3].offer)
        key = CalcReplyExchangeKey(SearchLine[ply - 3], SearchLine[ply - 2], m);
    return key;
}

// Later entries after e that take e's value without a search.
void MarkLater(RootEntry* e, bool (*same)(const Sashite&, const Sashite&), const Sashite& m) {
    for (RootEntry* x = e->next; x; x = x->next) {
        if (x->done || !same(*x->move, m)) continue;
        // SearchMain skips entries marked done, so the copied value stands as their result.
        x->done = 1;
        x->value = e->value;
    }
}
bool IsDropOnSameSquare(const Sashite& x, const Sashite& m) {
    return x.from_x == 0 && x.to_x == m.to_x && x.to_y == m.to_y;
}
bool IsNonPromotingTwin(const Sashite& x, const Sashite& m) {
    return x.from_x == m.from_x && x.from_y == m.from_y && x.to_x == m.to_x && x.to_y == m.to_y && !x.promote;
}
bool IsNonCapture(const Sashite& x, const Sashite&) { return x.his_koma == KomaNASHI; }

}  // namespace

// Puts current first, then the first fail-high, the moves after current, those before it, and last
// the part from the mark on. For A B C D E with first fail-high B, current D and no mark, the
// order becomes D B E A C and the mark moves to A. If E fails high next, the result is E B D A C:
// the marked part stays at the back.
void ReorderFailHighMoves(RootEntry** head, RootEntry** mark, RootEntry* first_fail_high, RootEntry* current) {
    RootEntry* order[RootListCapacity];
    int n = 0;
    auto add = [&](RootEntry* e) {
        if (e && n < RootListCapacity) order[n++] = e;
    };
    // The list in three parts: before current, after it up to the mark, the
    // mark's part.
    RootEntry* before = nullptr;
    add(current);
    if (first_fail_high != current) add(first_fail_high);
    bool after_current = false, in_mark_part = false;
    RootEntry* part_a[RootListCapacity];
    RootEntry* part_c[RootListCapacity];
    int na = 0, nc = 0;
    for (RootEntry* e = *head; e; e = e->next) {
        // Tested before the skips below, because the mark may itself be current or the first
        // fail-high, and the entries after it still belong to its part.
        if (e == *mark) in_mark_part = true;
        if (e == current) {
            after_current = true;
            continue;
        }
        if (e == first_fail_high) continue;
        if (in_mark_part) {
            if (nc < RootListCapacity) part_c[nc++] = e;
        } else if (after_current) {
            add(e);
        } else if (na < RootListCapacity) {
            part_a[na++] = e;
        }
    }
    for (int i = 0; i < na; ++i) add(part_a[i]);
    for (int i = 0; i < nc; ++i) add(part_c[i]);
    if (na > 0) before = part_a[0];
    for (int i = 0; i < n; ++i) {
        order[i]->prev = i > 0 ? order[i - 1] : nullptr;
        order[i]->next = i + 1 < n ? order[i + 1] : nullptr;
    }
    *head = current;
    // With nothing collected in front of current, the old mark stays where it was.
    if (before) *mark = before;
}

// Values keep one sign for both sides, so each comparison goes through IsBetterFor or sgn(s).
// SearchPly must hold this node's ply, and SearchLine must be filled for the plies before it. The
// entries of the list receive their values as a side effect, which the root's caller can use along
// with the returned best.
int SearchMain(const SearchNode& node, RootEntry* list, int adjust, int extend, int alpha, int beta, int* line_length,
               PackedMove* line, int grand_futility, int parent_futility, const ThreatRecord* threats) {
    ++SearchNodeCount;
    if (SearchStop) return NoValueMark;
    Kyokumen* pos = node.pos;
    const int s = pos->teban;
    const int o = s ^ 1;
    const int ply = SearchPly;
    int best = WorstValue(s);
    const int in_check = KingAttacked(*pos, s);
    if (!list) return best;

    RootEntry* head = list;
    // At the root every return puts the caller's first entry back in front.
    auto restore_head = [&] {
        if (ply == 1) head = MoveEntryToFront(list, head);
    };
    KillerList killers;
    RootEntry* first_fail_high = nullptr;
    RootEntry* mark = nullptr;
    int researches = 0;

    for (RootEntry* e = head; e;) {
        // Read before the move is searched. The re-search at the root ignores it and starts again
        // from the reordered head.
        RootEntry* const next_entry = e->next;
        if (e->done) {
            e = next_entry;
            continue;
        }
        const Sashite& m = *e->move;
        // 1-2: the offer mark, the move, the child key.
        ExchangeKey = 0;
        const int offer = ExchangeOfferMark(*pos, m);
        MadeMove made(pos, m);
        SearchKey child_key;
        NextSearchKey(*pos, node.key, m, &child_key);
        // 3: self-check (whatever produced the move).
        if (KingAttacked(*pos, s)) {
            e->value = WorstValue(s);
            e = next_entry;
            continue;
        }
        const int gives_check = KingAttacked(*pos, o);
        // 4: a position known to be mated.
        SearchHashEntry* h = FindSearchHash(child_key, ply, m.from_x);
        // The lookup matches ply and origin file as well as the key, so a mate stored for the same
        // position at another ply is not found here. The mark counts against s, who has just
        // moved, and h->move is shown as O's answer to a pass.
        if (h && h->value == SearchHashMateMark) {
            e->value = WorstValue(s);
            if (m.from_x == SashitePassX) SetPassLine(line_length, line, ply, PackedMove(h->move));
            e = next_entry;
            continue;
        }
        // 5: the game history at the root.
        if (ply == 1 && FindHistoryKey(child_key, o)) {
            if (gives_check) {
                // Repeating a game position by giving check costs half the worst value: bad, but
                // still preferred to a move that loses outright.
                e->value = WorstValue(s) / 2;
                if (IsBetterFor(s, e->value, best)) {
                    SetLineEnd(line_length, line, 1, m);
                    best = e->value;
                }
                e = next_entry;
                continue;
            }
            made.Undo();
            if (in_check) {
                // The reverse case: s was in check and comes back to a game position by a move
                // that gives none, so this counts as a win and ends the root.
                e->value = BestValue(s);
                SetLineEnd(line_length, line, 1, m);
                restore_head();
                return BestValue(s);
            }
            e->value = DrawValue * sgn(s);
            if (IsBetterFor(s, e->value, best)) {
                SetLineEnd(line_length, line, 1, m);
                best = e->value;
                if (!IsBetterFor(s, beta, best)) {
                    restore_head();
                    return best;
                }
                if (IsBetterFor(s, best, alpha)) alpha = best;
            }
            e = next_entry;
            continue;
        }
        // 6: the path repetitions.
        const RepetitionStep rep = ApplyPathRepetition(*pos, child_key, m, gives_check, in_check, true, e, &best,
                                                       &alpha, beta, line_length, line);
        if (rep == RepetitionStep::Return) return best;
        if (rep == RepetitionStep::Next) {
            e = next_entry;
            continue;
        }
        // 7: the line.
        SetSearchLine(ply, m, in_check, offer);
        // 8: the threat replay, and at the root a fresh probe.
        Sashite mating{};
        if (IsTacticalOrAbsent(h) && !gives_check && threats[s].pos) {
            int mates = ThreatStillMates(threats[s], ply, &mating);
            // Reached only with a threat recorded against s. The known mate is replayed first, and
            // the root looks for another one with twice the usual budget if that fails.
            if (!mates && ply == 1) mates = ProbeMate(*pos, 2 * MateProbeBudget(), &mating);
            if (mates) {
                e->value = WorstValue(s);
                StoreMated(child_key, ply, m, mating);
                if (m.from_x == SashitePassX) SetPassLine(line_length, line, ply, PackSashite(mating));
                e = next_entry;
                continue;
            }
        }
        // 9-10: the root's probes, and the probe of a forced evasion at ply 3.
        if (ply == 1 && IsTacticalOrAbsent(h) && RootMateProbes(pos, m, child_key, gives_check, &h, &mating)) {
            e->value = WorstValue(s);
            e = next_entry;
            continue;
        }
        if (ply == 3 && PassMateThreat && in_check && IsTacticalOrAbsent(h) &&
            (m.his_koma != KomaNASHI || KomaKind(m.my_koma) == KomaOU) && ProbeMate(*pos, MateProbeBudget(), &mating)) {
            // Stored so that the next lookup with the same position, ply and origin file ends at
            // step 4 without a probe.
            StoreSearchHash(child_key, 3, m.from_x, SearchHashMateMark, 0, int(PackSashite(mating)),
                            SearchHashKindMate);
            e = next_entry;
            continue;
        }
        // 11: tactical sequences.
        if (ply <= 6 && EvalStage <= 1 && IsTacticalOrAbsent(h)) SetTesujiSequences(pos, child_key, ply);
        // 12-15: the child.
        const SearchNode child{pos, EvaluateAfterMove(m, *pos, node.value), child_key};
        // A copy that ChildFutilityFlag may change, with leaf_added as its record. The value in
        // child has to stay the incremental one, since the next ply's values are built on it.
        int child_static = child.value;
        int leaf_added = 0;
        const std::uint32_t key = ChildExchangeKey(*pos, m, ply, gives_check);
        ExchangeKey = key;
        // A checking move gets -1, which also keeps step 18 from ending the node over it unless an
        // exchange key is set.
        const int futility = gives_check ? -1 : ChildFutilityFlag(*pos, s, e->stage, beta, &child_static, &leaf_added);
        // The hash entry's extension joins extend and so is handed on below this move, unlike the
        // entry's own depth_adjust, which new_depth leaves out.
        const int extend2 = extend + (h ? h->extension : 0);
        const int new_depth = NodeDepth(adjust, extend2);
        // 16: the stages.
        MainChild c{};
        // The fields filled here are the input of the stages. They answer in the same struct
        // through best, best_stage, line, appended and the flags tested below.
        c.child = &child;
        c.static_value = child_static;
        c.entry = e;
        c.move = &m;
        c.ply = ply;
        c.adjust = e->depth_adjust + adjust;
        c.extend = extend2;
        c.new_depth = new_depth;
        c.alpha = alpha;
        c.beta = beta;
        c.gives_check = gives_check;
        c.futility = futility;
        c.grand_futility = grand_futility;
        c.parent_futility = parent_futility;
        c.leaf_added = leaf_added;
        c.exchange_key = key;
        c.hash = h;
        c.threats = threats;
        // Replies that worked against earlier moves of this list are offered to the stages for
        // this one.
        c.killers = killers.moves;
        c.killer_count = killers.count;
        SearchChildStages(&c);
        // The position is back to the node's own from here on; the steps below work from c and
        // SearchLine.
        made.Undo();
        if (c.stopped) {
            e->value = NoValueMark;
            // Deeper nodes hand the stop mark upwards. The root instead returns the best of its
            // finished moves and marks this move and the later ones as having no value.
            if (ply > 1) return NoValueMark;
            for (RootEntry* x = e->next; x; x = x->next) x->value = NoValueMark;
            restore_head();
            return best;
        }
        // 17: mates below.
        if (c.pawn_mate) {
            // Mate by a dropped pawn is illegal in shogi, so the move counts as lost. This has to
            // come before the mated test, which would score it as a win.
            e->value = WorstValue(s);
            e = next_entry;
            continue;
        }
        if (c.mated) {
            e->value = BestValue(s);
            SetLineEnd(line_length, line, ply, m);
            restore_head();
            return BestValue(s);
        }
        if (c.refuted_pass) SetPassLine(line_length, line, ply, c.line_length > ply ? c.line[ply] : PackedMovePass);
        // 18: no reply at all.
        if (c.appended == 0 && (key != 0 || futility != -1)) {
            SetLineEnd(line_length, line, ply, m);
            // With an exchange key set, the lack of a reply counts as a win for s; otherwise the
            // static value stands for the move.
            e->value = key != 0 ? BestValue(s) : child_static;
            restore_head();
            return e->value;
        }
        // 19: the value, the best reply and the killers.
        int child_best = c.best;
        e->value = child_best;
        // Lines are indexed by ply, so a length above ply means that O's answer to m is at
        // c.line[ply]; for a root move that is c.line[1].
        const bool reply = c.line_length > ply;
        if (reply) {
            // The zeros leave a stored value and extension as they are, while the reply and its
            // stage are overwritten.
            StoreSearchHash(child_key, ply, m.from_x, 0, 0, int(c.line[ply]), c.best_stage);
            if (!gives_check && (c.best_stage == StageAttack || c.best_stage == StageThreatReply) &&
                !killers.Contains(c.line[ply]))
                killers.Add(c.line[ply]);
        }
        // 20: the tempo of a double pass after a quiet root move.
        if (ply == 3 && IsSearchLinePass(2) && child_best != BestValue(s) && child_best != WorstValue(s) &&
            IsQuietKomaMove(SearchLine[1]))
            child_best -= TempoBonus[EvalStage] * sgn(s);
        // 21: a new best.
        if (IsBetterFor(s, child_best, best)) {
            // At ply 3 this may include the tempo correction, while e->value was set before it and
            // keeps the uncorrected value.
            best = child_best;
            SetLineEnd(line_length, line, ply, m);
            if (child_best != BestValue(s) && reply) {
                // Copied from index ply on, behind m, and not for a winning mate, whose line ends
                // with m.
                for (int p = ply; p < c.line_length && p < SearchLineSize; ++p) line[p] = c.line[p];
                *line_length = c.line_length;
            }
            if (ply == 1 && IterationDepth > 2) RunningBest = child_best;
            if (!IsBetterFor(s, beta, child_best)) {
                // Below the root a cutoff ends the node. The root goes on, because it still has to
                // find out which move is best.
                if (ply > 1) return child_best;
                // Repeated here from step 22, because both fail-high paths below continue the loop
                // before they reach it.
                if (IsPromotingMinor(m) && reply && PackedToX(c.line[1]) == m.to_x && PackedToY(c.line[1]) == m.to_y)
                    MarkLater(e, IsNonPromotingTwin, m);
                if (child_best == BestValue(s)) {
                    restore_head();
                    return child_best;
                }
                alpha = child_best;
                // The first fail-high is not searched again. The window closes to one point above
                // it and the remaining moves only have to show whether they beat it: with sgn(s) 1
                // and child_best 120 it becomes 120 to 121.
                if (!first_fail_high) {
                    beta = child_best + sgn(s);
                    first_fail_high = e;
                    DebugPrint("high失敗１回目=><%d,%d>\n", alpha, beta);
                    e = next_entry;
                    continue;
                }
                ++researches;
                // Each further fail-high restarts the list with this move in front and a wider
                // window. With sgn(s) 1 and child_best 150, beta is 151 the first time, 450 the
                // second and the best value after that.
                beta = researches == 1   ? child_best + sgn(s)
                       : researches == 2 ? child_best + FailHighWideStep * sgn(s)
                                         : BestValue(s);
                DebugPrint("high失敗２回目 => <%d,%d>\n", alpha, beta);
                ReorderFailHighMoves(&head, &mark, first_fail_high, e);
                e = head;
                continue;
            }
            // With fewer than three plies left, an escape or interposition is accepted unless it
            // falls too far below the static value. With sgn(s) 1, margin 150, static value 400
            // and child_best 300, the sum is 50 and the move returns.
            if ((e->stage == StageEscape || e->stage == StageInterpose) && new_depth - ply < 3 &&
                (child_best - child_static + EscapeReturnMargin[EvalStage] * sgn(s)) * sgn(s) > 0)
                return child_best;
            if (IsBetterFor(s, child_best, alpha)) alpha = child_best;
        }
        // 22: siblings that the reply answers the same way.
        if (reply && m.from_x != SashitePassX) {
            const PackedMove r = c.line[ply];
            const bool to_m = PackedToX(r) == m.to_x && PackedToY(r) == m.to_y && r != PackedMovePass;
            if (IsPawnDrop(m) && to_m) {
                // O's best reply goes to the square of the dropped pawn, so later drops there, of
                // whatever kind, take over this value unsearched.
                MarkLater(e, IsDropOnSameSquare, m);
            } else if (IsPromotingMinor(m) && to_m) {
                MarkLater(e, IsNonPromotingTwin, m);
            } else if (m.from_x > 0 && in_check && ply > 1 && m.to_x == SearchLine[ply - 1].to_x &&
                       m.to_y == SearchLine[ply - 1].to_y && r == PackedMovePass) {
                // A board move onto the last move's square answered the check, and O had nothing
                // better than a pass. Later evasions that capture nothing are given the same
                // value.
                MarkLater(e, IsNonCapture, m);
            }
        }
        e = next_entry;
    }
    restore_head();
    return best;
}
