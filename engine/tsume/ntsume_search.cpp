// Driver, budget and node operation of the in-game mate search.
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "engine/board/domove.h"
#include "engine/board/oute.h"
#include "engine/tsume/ntsume_internal.h"
#include "platform/clock.h"

// Searches for a forced mate in shogi with proof numbers: even plies belong to the attacker, odd
// plies to the defender, and a node's pn is its threshold on entry and its result on return.
// NTsumeSolve raises the root threshold step by step; NTsumeSearch settles a node by table,
// repetition, king capture or leaf rules, or hands it to AttackerNode or DefenderNode, which
// recurse through SearchChild. A mate is stored as pn 1 with dn NTsumeInfinite, a refutation as pn
// NTsumeInfinite. Board, node stack, move lists and budgets are shared state, so each NTsumeDo
// needs its NTsumeUndo in reverse order. NTsumeSolveMoves instead tries to carry the proof for one
// defender move over to the end of another line.
NTsumeState NTsumeData;

// Compared with a tenth of the elapsed clock value: a budget of 500 stops the search once the
// difference reaches 5010. It is loaded anew at each clock test, so a change made during a search
// takes effect.
std::atomic<int>& nMAX_TIME_PLY_TSUME = NTsumeData.time_budget;
// Limits the moves made by NTsumeDo over a whole solve, not the depth; undoing a move gives
// nothing back.
int& nMAX_NODE_PLY_TSUME = NTsumeData.move_budget;

namespace {

// Values of the checks already placed in the running sweep, per ply.
unsigned (&SweepValues)[NTsumePlies][NTsumeMoveLimit] = NTsumeData.sweep_values;
// Runs parallel to SweepValues: entry i of both rows describes the same check. Each ply has its
// own row because the child searches run sweeps of their own before this one is finished.
Sashite* (&SweepMoves)[NTsumePlies][NTsumeMoveLimit] = NTsumeData.sweep_moves;

unsigned SatSum(unsigned a, unsigned b) {
    const unsigned s = a + b;
    return s > NTsumeSumCap ? NTsumeSumCap : s;
}

bool IsPawnDrop(const Sashite* m) { return m && m->from_x == 0 && KomaKind(m->my_koma) == KomaFU; }
// A drop counts as well, since from_x excludes nothing but the pass. A promoting pawn does not.
bool IsPawnMove(const Sashite* m) {
    return m && m->from_x != SashitePassX && KomaNoOwner(m->my_koma) == KomaFU && !m->promote;
}

// Plain unlink keeping the node's segment heads.
void UnlinkPlain(NTsumeNode* n, Sashite* s) {
    // The links inside s stay as they were, and callers rely on that: they read s->next after the
    // unlink to go on walking. Any segment head that stood on s moves to its successor, which may
    // already belong to the next segment.
    Sashite* nx = s->next;
    if (s->prev) s->prev->next = s->next;
    if (s->next) s->next->prev = s->prev;
    if (n->head == s) n->head = nx;
    if (n->head_second == s) n->head_second = nx;
    if (n->head_twin == s) n->head_twin = nx;
    if (n->head_block == s) n->head_block = nx;
}

// Both moves of a promote/don't-promote pair carry the mark. The unpromoted one waits in the twin
// segment, outside the groups, until NTsumeCallBackTwin clears both marks.
bool IsHeldTwin(const Sashite* s) { return (s->flags & SashiteMarkTwin) && !s->promote; }
bool IsPromotingTwin(const Sashite* s) { return (s->flags & SashiteMarkTwin) && s->promote; }

void MoveHand(Kyokumen* k, int from, int to, int kind) { TsumeMoveHand(k, from, to, kind); }

// Stores a mated defender position: with the attacker's last capture given
// back when the mate holds without it.  Returns the dn stored.
unsigned StoreMatedLeaf(NTsumeNode* node) {
    // The caller has found the position mated. If the last check captured a piece, that piece is
    // tried in the defender's hand: when there is still no evasion, the entry is stored for an
    // attacker without it, which is the stronger statement. Otherwise the key gets the piece back.
    HashKey key = node->key;
    const Sashite* mv = node->move;
    int kind = 0;
    if (mv && mv->his_koma != KomaNASHI) {
        kind = KomaKind(mv->his_koma) & 7;
        if (kind >= 1 && kind <= 7 && NTsumeKyokumen.mochigoma[TsumeSides.attacker][kind] > 0) {
            MoveHand(&NTsumeKyokumen, TsumeSides.attacker, TsumeSides.defender, kind);
            NTsumeKeyRemoveMochi(&key, kind);
            if (TsumeHasEvasion(NTsumeKyokumen)) NTsumeKeyAddMochi(&key, kind);
        } else {
            kind = 0;
        }
    }
    // The same position can arise by a pawn drop, where mate is illegal, or by a pawn step, where
    // it is legal. The key cannot tell them apart, so NTsumePawnMate leaves the decision to
    // whoever reads the entry with the move at hand.
    const unsigned dn = IsPawnMove(mv) ? NTsumePawnMate : NTsumeInfinite;
    NTsumeHashStore(key, 1, dn, nullptr);
    // kind is still set even when the key was restored, so the hand returns to its old state in
    // both cases.
    if (kind) MoveHand(&NTsumeKyokumen, TsumeSides.defender, TsumeSides.attacker, kind);
    return dn;
}

// The check just made only undoes the last exchange.
bool UndoPrune(const NTsumeNode* node) {
    // Needs two plies above the node; NTsumeSearch asks from ply 3 on. A null move in one of the
    // three records, such as ply 1 under NTsumeSolveMoves, makes the test false.
    const int p = node->ply;
    return TsumeUndoesLastExchange(NTsumeNodes[p - 2].move, NTsumeNodes[p - 1].move, node->move);
}

// Derives the child's key from the parent's without touching the board, so table probes need no
// move made. The child's pn and dn keep their old contents.
void SetChild(NTsumeNode* node, Sashite* m) {
    NTsumeNode* child = node + 1;
    child->key = node->key;
    NTsumeKeyDoSashite(&child->key, m);
    child->move = m;
}

// Searches the child of node after m (already made) with threshold th.
int SearchChild(NTsumeNode* node, unsigned th) {
    NTsumeNode* child = node + 1;
    // pn carries the threshold in and the result out. If the budget stops the child at once, pn
    // still holds th afterwards.
    child->pn = th;
    NTsumePathPush(child);
    const int r = NTsumeSearch(child);
    NTsumePathPop(child);
    return r;
}

bool IsLineMover(const Sashite* s) {
    const int c = KomaNoOwner(s->my_koma);
    return c == KomaHISHA || c == KomaRYU || c == KomaKYOU;
}
bool IsDiagMover(const Sashite* s) {
    const int c = KomaNoOwner(s->my_koma);
    return c == KomaKAKU || c == KomaUMA;
}

// Places check cur (the first unplaced move) among the placed ones.
void PlaceCheck(NTsumeNode* node, Sashite* cur, unsigned v, int placed, unsigned r) {
    // The rows are kept in the order of the linked list. Sliding pieces follow a rule of their
    // own: checks by other pieces are passed while their value is not above v, but a check by the
    // same piece is passed only if it also lies on a shared line or diagonal with cur. The first
    // entry that fails stops the walk. For the remaining pieces r decides on ties: with values 1,
    // 2, 2 and v = 2, cur goes to place 3 when r <= 2 and to place 1 when r is higher.
    unsigned* vals = SweepValues[node->ply];
    Sashite** moves = SweepMoves[node->ply];
    int pos = 0;
    const bool line = IsLineMover(cur), diag = IsDiagMover(cur);
    if (line || diag) {
        while (pos < placed) {
            const Sashite* m = moves[pos];
            if (m->my_number != cur->my_number) {
                if (vals[pos] <= v) {
                    ++pos;
                    continue;
                }
                break;
            }
            const bool similar =
                line ? (m->to_x == cur->to_x || m->to_y == cur->to_y)
                     : (m->to_x + m->to_y == cur->to_x + cur->to_y || m->to_x - m->to_y == cur->to_x - cur->to_y);
            if (similar && vals[pos] <= v) {
                ++pos;
                continue;
            }
            break;
        }
    } else if (r <= 2) {
        while (pos < placed && vals[pos] <= v) ++pos;
    } else {
        while (pos < placed && vals[pos] < v) ++pos;
    }
    // Opens a gap in both rows, so after this moves[pos + 1] is the check that has to follow cur
    // in the list.
    for (int i = placed; i > pos; --i) {
        moves[i] = moves[i - 1];
        vals[i] = vals[i - 1];
    }
    moves[pos] = cur;
    vals[pos] = v;
    if (pos == placed) return;  // stays where it is: right behind the placed ones
    Sashite* before = moves[pos + 1];
    UnlinkPlain(node, cur);
    cur->prev = before->prev;
    cur->next = before;
    if (before->prev) before->prev->next = cur;
    before->prev = cur;
    if (node->head == before) node->head = cur;
}

// First distant drop among the searched checks, else the first twin.
void FixSecondHead(NTsumeNode* node) {
    // Sorting can carry a distant drop forward or unlink the move head_second stood on, so the
    // head is looked up afresh after a sweep. Held-back twins lie beyond groups and are not looked
    // at.
    Sashite* s = node->head;
    for (int i = 0; s && i < node->groups; ++i, s = s->next)
        if (NTsumeCategory(s) == NTsumeCategoryDrop) {
            node->head_second = s;
            return;
        }
    node->head_second = node->head_twin;
}

// Takes the smallest child pn and the capped sum of the child dns, as one working check is enough
// for the attacker. T is at least 1 here because NTsumeSearch sends threshold 0 to the leaf rules.
// The first proved child ends the search; refuted checks leave the list for good.
int AttackerNode(NTsumeNode* node, unsigned T, bool cheap_entry) {
    const int ply = node->ply;
    NTsumeNode* child = node + 1;
    // Step 1. The values of the sweep live in the state block (one row per ply).
    // Step 2. First sweep: at once the last when the table held a cheap entry.
    unsigned r0 = cheap_entry ? T : (T - 1 <= 1 ? T - 1 : 1);
    unsigned min_pn = NTsumeInfinite, sum_dn = 0;
    // Without a cheap entry T = 4 gives the sweeps r = 1, 2, 3, 4, and T = 1 gives 0 and 1; with
    // one there is just r = T. The earlier sweeps thin out and sort the list, so the higher
    // thresholds meet the most promising checks first, and the node's values come from the last
    // sweep alone.
    for (unsigned r = r0;; ++r) {
        const bool last = r >= T;
        int placed = 0, i = 0;
        min_pn = NTsumeInfinite;
        sum_dn = 0;
        // Step 3. One sweep over the checks that take part.
        Sashite* cur = node->head;
        while (cur && i < node->groups) {
            // Step 3.1. Child key and table values.
            SetChild(node, cur);
            unsigned cpn = 1, cdn = 1;
            int mark = 0;
            if (!NTsumeHashLookup(child->key, &cpn, &cdn, &mark)) cpn = cdn = 1;
            if (mark) NTsumeMarkPath(ply);
            // Step 3.2. Search the child below the sweep's threshold.
            const unsigned D = std::max(r, 2u);
            // A child whose table pn already reaches D keeps its table values unsearched; a
            // refuted one thus stays in the list but cannot lower min_pn. Proof-like dn values go
            // into the search whatever their pn, since NTsumeSearch decides what such an entry is
            // worth after this particular move.
            if (cpn < D || cpn == 0 || cdn >= NTsumeProofLike) {
                NTsumeDo(cur);
                const int res = SearchChild(node, D);
                NTsumeUndo(cur);
                cpn = child->pn;
                cdn = child->dn;
                if (res == NTsumeResultMate) {
                    node->pn = 1;
                    node->dn = NTsumeInfinite;
                    // NTsumeSolve reads the answer from ply 1's move, so the proving check must be
                    // what stands in the child record.
                    child->move = cur;
                    NTsumeHashStore(node->key, 1, NTsumeInfinite, cur);
                    return NTsumeResultMate;
                }
                if (res == NTsumeResultNoMate) {
                    // A held-back twin comes back right behind the check,
                    // so the next move is read after the unlink.
                    NTsumeUnlinkMove(node, cur);
                    // i is not advanced here: the unlink has lowered groups by one instead, or
                    // left it level when a twin came back.
                    cur = cur->next;
                    continue;
                }
                // A long-range check that stayed open: rate its similar
                // siblings at least as hard.
                const int kind = KomaKind(cur->my_koma);
                if (cpn >= 2 && cpn != NTsumeInfinite && cur->from_x > 0 &&
                    (kind == KomaHISHA || kind == KomaKAKU || kind == KomaKYOU))
                    NTsumeSimulateSimilarChecks(node, cur);
            }
            // Step 3.3. Last sweep: the node's values; step 3.4. other
            // sweeps: place the check by its child's pn.
            Sashite* next = cur->next;
            if (last) {
                min_pn = std::min(min_pn, cpn);
                sum_dn = SatSum(sum_dn, cdn);
            } else {
                PlaceCheck(node, cur, cpn, placed, r);
                ++placed;
            }
            // next was read before PlaceCheck, which may have moved cur towards the front;
            // following cur->next now would lead back over checks already placed.
            cur = next;
            ++i;
        }
        if (!last) FixSecondHead(node);
        if (last) break;
    }
    // Step 4. Every check refuted, or the node's values after the last sweep.
    if (min_pn == NTsumeInfinite) {
        // Also reached when the list ran empty, since min_pn then keeps its starting value.
        node->pn = NTsumeInfinite;
        node->dn = 1;
        NTsumeHashStore(node->key, NTsumeInfinite, 1, nullptr);
        return NTsumeResultNoMate;
    }
    // Keeps the thinned and sorted list; NTsumeBuildList asks this cache before it generates
    // moves.
    NTsumeStoreMateCache(node);
    node->pn = min_pn;
    node->dn = sum_dn;
    NTsumeHashStore(node->key, min_pn, sum_dn, nullptr);
    return NTsumeResultUndecided;
}

// count includes the held-back twins, which are not to be answered as long as their promoting
// partner stands for them.
int Active(const NTsumeNode* n) { return n->count - n->twins; }

bool PrevIsSameDistanceDrop(const Sashite* c) {
    return c->prev && NTsumeCategory(c->prev) == NTsumeCategoryDrop && NTsumeCategory(c) == NTsumeCategoryDrop &&
           SashiteMarkDistance(c->prev->flags) == SashiteMarkDistance(c->flags);
}

// Every evasion must be refuted by mate, so pn is a sum and dn a minimum. To keep the sum from
// swelling with near-identical replies, NTsumeNextMove shows each king move but just one capture
// and one interposition at a time. c is the evasion being worked on and t the category of the one
// before it; the loop ends with a mate, an escape or a pn that reaches T.
int DefenderNode(NTsumeNode* node, unsigned T, bool in_table) {
    NTsumeNode* child = node + 1;
    Sashite* c = node->head;
    int t = 0;
    while (c) {
        // Step 1. Pass over the evasions from c.
        unsigned sum = 0, min_dn = NTsumeInfinite, c_pn = 0;
        Sashite* m = c;
        while (m) {
            // Step 1.1. Child key and table probe.
            SetChild(node, m);
            unsigned cpn, cdn;
            int mark;
            const int hit = NTsumeHashLookup(child->key, &cpn, &cdn, &mark);
            // Step 1.2. Already mated: remove the evasion.
            if (hit && (cdn == NTsumeInfinite || cdn == NTsumeProofLike)) {
                NTsumeRemoveMove(node, m);
                // Works on the removed m because its links survive the unlink. For captures A, B
                // and a king move: once A is gone, head is B and A's child is mated in the table,
                // so the walk goes to B before the king move.
                Sashite* nx = NTsumeNextMove(node, m);
                if (m == c) c = nx;
                m = nx;
                if (Active(node) == 0) break;
                continue;
            }
            // Step 1.3. The evasion escapes.
            if (hit && cpn == NTsumeInfinite) {
                node->pn = NTsumeInfinite;
                // One escape refutes the whole node, so the sum gathered so far no longer matters.
                // The evasion is stored as the table move.
                node->dn = cdn;
                NTsumeHashStore(node->key, NTsumeInfinite, cdn, m);
                return NTsumeResultNoMate;
            }
            // Step 1.4. Miss: the one-ply test of the current evasion.
            if (!hit) {
                cpn = cdn = 1;
                // With at least T groups open, an unproved child adding 1 each would already reach
                // the threshold and c would never be searched. On the first visit c therefore gets
                // a cheap mate-in-one test, which may remove it and bring the sum down.
                if (m == c && !in_table && T <= static_cast<unsigned>(node->groups)) {
                    NTsumeDo(m);
                    SetChild(node, m);
                    child->pn = child->dn = 0;
                    const int proved = NTsumeExpandAttackerNode(child, NTsumeExpandBuild | NTsumeExpandMateInOne);
                    NTsumeUndo(m);
                    if (proved) {
                        NTsumeRemoveMove(node, m);
                        Sashite* nx = NTsumeNextMove(node, m);
                        if (m == c) c = nx;
                        m = nx;
                        if (Active(node) == 0) break;
                        continue;
                    }
                    SetChild(node, m);
                    // Leaves a visited entry with neutral values, so the next probe of this child
                    // is a hit and the test is not repeated.
                    NTsumeHashStore(child->key, 1, 1, nullptr);
                }
            }
            // Step 1.5. Sum, smallest dn, c's own pn.
            if (!(NTsumeCategory(m) == NTsumeCategoryDrop && !node->use_drops)) sum = SatSum(sum, cpn);
            min_dn = std::min(min_dn, cdn);
            if (m == c) c_pn = cpn;
            m = NTsumeNextMove(node, m);
        }
        // Step 2. No evasion left: proved.
        if (Active(node) == 0 || !c) {
            if (Active(node) == 0 || !node->head) {
                node->pn = 1;
                node->dn = NTsumeInfinite;
                NTsumeHashStore(node->key, 1, NTsumeInfinite, nullptr);
                return NTsumeResultMate;
            }
            // The walk ran off its end while evasions remain, so it starts over from the head of
            // the shortened list.
            c = node->head;
            continue;
        }
        // Step 3. Threshold reached.
        if (sum >= T) {
            node->pn = sum ? sum : c_pn;
            node->dn = min_dn;
            NTsumeHashStore(node->key, node->pn, node->dn, nullptr);
            NTsumeStoreMateCache(node);
            return NTsumeResultUndecided;
        }
        // Step 4. The rest of the sum and the child's threshold.
        const int cat = NTsumeCategory(c);
        // Tells whether c opens its group. A later capture, or a later interposition, replaces one
        // that was just mated.
        bool new_group = false;
        if (cat == NTsumeCategoryKingMove)
            new_group = true;
        else if (cat == NTsumeCategoryCapture)
            new_group = t != NTsumeCategoryCapture;
        else
            new_group = node->use_drops == 1 && t != NTsumeCategoryDrop && t != NTsumeCategoryBlock;
        const unsigned in_sum = (cat == NTsumeCategoryDrop && !node->use_drops) ? 0 : c_pn;
        // sum already contains c's own pn. It is taken out when c opens a group, because the
        // child's search is about to replace it; otherwise it stays in and leaves the child less
        // room.
        const unsigned rest = new_group ? (sum >= in_sum ? sum - in_sum : 0) : sum;
        node->rest = rest;
        // For T = 5, sum = 3 and c_pn = 1, a new group gives rest 2 and E = 3, so c is searched
        // with 2 and 3. A follower in the same group gets rest 3 and E = 2 and is searched with 2
        // alone.
        const unsigned E = T > rest ? T - rest : 0;
        // Step 5. A futile drop interposition is removed untried.
        bool handled = false;
        // The first drop of a run with equal distance stands for the run, so the test is made once
        // for it.
        if (cat == NTsumeCategoryDrop && !PrevIsSameDistanceDrop(c)) {
            const int before = node->count;
            // The answer counts as handled only if the list really became shorter; without that
            // condition the loop could return to the same drop with nothing changed.
            if (NTsumeMudaAiTest(node, c) == 1 && node->count < before) handled = true;
        }
        // Step 6. Search c with rising thresholds.
        if (!handled) {
            // Starts one above the known pn, since searching with c_pn itself could be answered
            // from the table at once.
            unsigned th = c_pn + 1;
            NTsumeDo(c);
            SetChild(node, c);
            for (;;) {
                // Step 6.1. Over the threshold: the node stays open.
                if (th > E) {
                    // th - 1 is at least E here, so the reported pn reaches T and the parent does
                    // not come straight back with the same threshold. In the example with rest 2
                    // and E = 3, th = 4 gives pn = 5.
                    unsigned pn = rest + (th - 1);
                    if (pn >= NTsumeInfinite)
                        pn = NTsumeInfinite;
                    else if (pn >= NTsumeSumCap)
                        pn = NTsumeSumCap;
                    node->pn = pn;
                    node->dn = min_dn;
                    NTsumeHashStore(node->key, pn, min_dn, c);
                    NTsumeStoreMateCache(node);
                    // Once interpositions are the only group left, a list of nothing but drops
                    // would sum to 0, so from here on the drops count.
                    if (node->groups == 1 && node->drop_counts[0] + node->block_counts[0] > 0) node->use_drops = 1;
                    NTsumeUndo(c);
                    return NTsumeResultUndecided;
                }
                // Step 6.2. Search the child; step 6.3. it escapes.
                const int res = SearchChild(node, th);
                if (res == NTsumeResultNoMate) {
                    node->pn = NTsumeInfinite;
                    node->dn = child->dn;
                    NTsumeHashStore(node->key, NTsumeInfinite, child->dn, c);
                    NTsumeUndo(c);
                    return NTsumeResultNoMate;
                }
                // Step 6.4. Not within the threshold: raise it.
                if (res == NTsumeResultUndecided) {
                    // Moves just above what the child reported. When the budget has run out the
                    // child returns its pn unchanged, so th climbs by one per round until it
                    // passes E and the loop ends.
                    th = child->pn + 1;
                    continue;
                }
                break;
            }
            // Step 6.5. Mated: the twin, then the siblings by simulation.
            NTsumeUndo(c);
            // Has to come before the removal: the called-back twin is linked right behind c, and
            // c->next is how it is found. NTsumeRemoveMove then sees the marks cleared and does
            // not call it back again.
            if (IsPromotingTwin(c)) {
                NTsumeCallBackTwin(node, c);
                if (c->next && NTsumeSameSquares(c, c->next)) NTsumeSimulateTwin(node, c);
            }
            NTsumeRemoveMove(node, c);
            if (cat == NTsumeCategoryCapture) {
                // The count passed is what is left after c's removal. King moves have no such step
                // and are searched one by one.
                NTsumeSimulateSiblings(node, c, node->captures());
            } else if (cat == NTsumeCategoryDrop || cat == NTsumeCategoryBlock) {
                const int d = SashiteMarkDistance(c->flags);
                NTsumeSimulateSiblings(node, c, node->drop_counts[d] + node->block_counts[d]);
            }
        }
        // Step 7. The next evasion to search.
        t = cat;
        // c's child is now mated in the table, which is what makes NTsumeNextMove offer the next
        // capture or interposition of the same group.
        c = NTsumeNextMove(node, c);
        if (!c && Active(node) > 0) c = node->head;  // moves left that the walk skipped
        if (!c) {
            node->pn = 1;
            node->dn = NTsumeInfinite;
            NTsumeHashStore(node->key, 1, NTsumeInfinite, nullptr);
            return NTsumeResultMate;
        }
    }
    node->pn = 1;
    node->dn = NTsumeInfinite;
    NTsumeHashStore(node->key, 1, NTsumeInfinite, nullptr);
    return NTsumeResultMate;
}

}  // namespace

// Tells whether the piece could go straight back in one move. Drops and passes cannot, and pawns,
// lances and knights fall under the default because they move only forward.
bool TsumeReversible(const Sashite* d) {
    if (!d || d->from_x <= 0) return false;
    const int c = KomaNoOwner(d->my_koma);
    switch (c) {
    case KomaKIN:
    case KomaNARIGIN:
    case KomaNARIKEI:
    case KomaNARIKYOU:
    // Gold movers step diagonally forward but never diagonally back, so only moves along a file or
    // rank can be reversed.
    case KomaTOKIN: return d->from_x == d->to_x || d->from_y == d->to_y;
    // A silver goes back only by a diagonal; a straight step leaves from_x equal to to_x and has
    // no reverse.
    case KomaGIN: return d->from_x != d->to_x;
    case KomaHISHA:
    case KomaKAKU:
    case KomaOU:
    case KomaRYU:
    case KomaUMA: return true;
    default: return false;
    }
}

// Takes the attacker's move a, the reply d and the new check m. It is true when m leaves the
// attacker no further on and d can be taken back as well, so that the exchange could go round
// again. Missing moves and passes by the attacker give false.
bool TsumeUndoesLastExchange(const Sashite* a, const Sashite* d, const Sashite* m) {
    if (!m || !d || !a || m->from_x == SashitePassX || a->from_x == SashitePassX) return false;
    if (!TsumeReversible(d)) return false;
    if (a->from_x == 0) {
        // The dropped piece follows onto the square the defender has just left, and the defender
        // took nothing meanwhile.
        if (m->from_x == a->to_x && m->from_y == a->to_y && m->to_x == d->from_x && m->to_y == d->from_y &&
            d->his_koma == KomaNASHI)
            return true;
        // The defender took the dropped piece, and the attacker drops again on the square the
        // capturing piece came from.
        if (d->to_x == a->to_x && d->to_y == a->to_y && m->from_x == 0 && m->to_x == d->from_x && m->to_y == d->from_y)
            return true;
    } else {
        // The moved piece was taken and the same kind is dropped back on its starting square. If a
        // had captured something, the attacker would have gained by the exchange, so that case is
        // excluded.
        if (a->his_koma == KomaNASHI && d->to_x == a->to_x && d->to_y == a->to_y && m->from_x == 0 &&
            KomaNoOwner(m->my_koma) == KomaNoOwner(a->my_koma) && m->to_x == a->from_x && m->to_y == a->from_y)
            return true;
        // The piece steps straight back. A capture or promotion in any of the three moves changes
        // the position for good and rules the case out.
        if (m->from_x == a->to_x && m->from_y == a->to_y && m->to_x == a->from_x && m->to_y == a->from_y &&
            a->his_koma == KomaNASHI && m->his_koma == KomaNASHI && d->his_koma == KomaNASHI && !a->promote &&
            !m->promote && !d->promote)
            return true;
    }
    return false;
}

std::int64_t NTsumeClockMs() { return platform::TickCount(); }

std::uint32_t NTsumeElapsedMs(std::int64_t start) { return static_cast<std::uint32_t>(NTsumeClockMs() - start); }

#ifdef NTSUME_CHECK_KEYS
// Keys are advanced move by move, apart from the board. This compares one with a key computed from
// the whole board and aborts at the first node where they part, before a wrong entry reaches the
// table.
void NTsumeCheckNodeKey(const NTsumeNode* node, const char* where) {
    HashKey real;
    NTsumeHashKey(&NTsumeKyokumen, &real);
    if (!(real == node->key)) {
        std::fprintf(stderr, "%s: key mismatch at ply %d\n", where, node->ply);
        std::abort();
    }
}
#endif

// Counts the node and tells whether time, moves or table room have run out. The clock is read at
// every 16th node only.
bool NTsumeBudgetStop() {
    ++TsumeNodeCount;
    if ((TsumeNodeCount & 15) == 0) {
        const unsigned elapsed = NTsumeElapsedMs(NTsumeStartTime) / 10;
        if (elapsed > static_cast<unsigned>(nMAX_TIME_PLY_TSUME.load(std::memory_order_relaxed))) {
            // Takes the count back so that the stop holds: at node 16 it returns to 15, the next
            // call reaches 16 again and repeats the clock test. Otherwise the search would run on
            // for 15 nodes.
            --TsumeNodeCount;
            return true;
        }
    }
    return NTsumeMadeMoves >= nMAX_NODE_PLY_TSUME || TsumeHashEntryCount >= NTsumeHashSize;
}

// Changes the board and the move budget but no key; keys come from SetChild.
void NTsumeDo(const Sashite* s) {
    DoSashite(&NTsumeKyokumen, *s, 0);
    ++NTsumeMadeMoves;
}

void NTsumeUndo(const Sashite* s) { UndoSashite(&NTsumeKyokumen, *s, 0); }

// Lists are stacked in one buffer by ply: with start 40 and 12 moves here, the next ply writes
// from 52. The next start is fixed before any move is removed, so shortening this list later does
// not disturb the lists below it.
void NTsumeBuildList(NTsumeNode* node) {
    node->head = &NTsumeMoveBuffer[NTsumeMoveStart[node->ply]];
    if (!NTsumeLookupMateCache(node)) NTsumeGenCandidates(node);
    if (node->count == 0) node->head = nullptr;
    NTsumeMoveStart[node->ply + 1] = NTsumeMoveStart[node->ply] + node->count;
}

// The side not to move has left its king attacked, which settles the node without a search. Moves
// that expose their own king are thus refuted one ply later. A side without a king on the board
// cannot be caught this way.
int NTsumeCanCaptureKing(NTsumeNode* node) {
    const Kyokumen& k = NTsumeKyokumen;
    const int s = k.teban, o = s ^ 1;
    int kx, ky;
    if (!FindOu(k, o, &kx, &ky)) return 0;
    const EffectEntry& e = k.kiki[KikiIndex(kx, ky)];
    if (e.direct[s] == 0) return 0;
    Sashite cap = NTsumeBoardMove(k, e.attackers[s][0], kx, ky);
    cap.promote = static_cast<std::uint8_t>(NTsumeCanPromote(cap.my_koma, cap.from_x, cap.from_y, ky, s));
    // On odd plies the defender could take the attacker's king, so the check was illegal and there
    // is no mate. On even plies the evasion was illegal, which counts as mate.
    if (node->ply & 1) {
        node->pn = NTsumeInfinite;
        node->dn = 1;
        NTsumeHashStore(node->key, NTsumeInfinite, 1, &cap);
    } else {
        node->pn = 1;
        node->dn = NTsumeInfinite;
        NTsumeHashStore(node->key, 1, NTsumeInfinite, &cap);
    }
    return 1;
}

// Steps through the defender's list by groups: captures from head, king moves from head_second,
// interpositions from head_block. A capture or interposition gives way to another of its group
// only once its own child is mated in the table. m may already be unlinked, but node->key must
// still be the key of its parent position.
Sashite* NTsumeNextMove(NTsumeNode* node, Sashite* m) {
    const int cat = NTsumeCategory(m);
    auto mated = [&]() {
        HashKey key = node->key;
        NTsumeKeyDoSashite(&key, m);
        unsigned p, d;
        int mark;
        return NTsumeHashLookup(key, &p, &d, &mark) && (d == NTsumeInfinite || d == NTsumeProofLike);
    };
    const bool inter = node->drop_counts[0] + node->block_counts[0] > 0;
    if (cat == NTsumeCategoryKingMove) {
        if (m->next && NTsumeCategory(m->next) == NTsumeCategoryKingMove && !IsHeldTwin(m->next)) return m->next;
        return inter ? node->head_block : nullptr;
    }
    if (cat == NTsumeCategoryCapture) {
        if (node->captures() > 0 && mated()) return node->head;
        if (node->king_moves() > 0) return node->head_second;
        return inter ? node->head_block : nullptr;
    }
    if (cat == NTsumeCategoryDrop || cat == NTsumeCategoryBlock) {
        if (inter && mated()) return node->head_block;
        return nullptr;
    }
    return nullptr;
}

// Puts the unpromoted move back into play right behind its promoting partner and clears both
// marks, so a second call for this pair changes nothing. If no held twin matches, the list stays
// as it is.
void NTsumeCallBackTwin(NTsumeNode* node, Sashite* partner) {
    Sashite* t = node->head_twin;
    for (; t; t = t->next)
        if (t != partner && NTsumeSameSquares(t, partner) && IsHeldTwin(t)) break;
    if (!t) return;
    UnlinkPlain(node, t);
    --node->twins;
    // Together with the later increment count stays level, as it included the held twin all along.
    // Only twins falls, which raises the number of active moves by one.
    --node->count;  // relinked below
    t->prev = partner;
    t->next = partner->next;
    if (partner->next) partner->next->prev = t;
    partner->next = t;
    ++node->count;
    // Each check is a group of its own for the attacker. For the defender the partner is normally
    // still linked and already holds the group open, so groups rises only when no capture is
    // counted.
    if (node->ply % 2 == 0) {
        if (NTsumeCategory(t) == NTsumeCategoryDrop)
            ++node->distance;
        else
            ++node->near;
        ++node->groups;
    } else {
        const int cat = NTsumeCategory(t);
        if (cat == NTsumeCategoryCapture) {
            if (node->captures() == 0) ++node->groups;
            ++node->captures();
        } else if (cat == NTsumeCategoryBlock) {
            ++node->block_counts[0];
            ++node->block_counts[SashiteMarkDistance(t->flags)];
        }
    }
    t->flags &= ~SashiteMarkTwin;
    partner->flags &= ~SashiteMarkTwin;
}

void NTsumeUnlinkMove(NTsumeNode* node, Sashite* check) {
    // Before the unlink, since the twin is placed relative to the check and takes over its
    // successor link.
    if (IsPromotingTwin(check)) NTsumeCallBackTwin(node, check);
    const bool twin = IsHeldTwin(check);
    UnlinkPlain(node, check);
    --node->count;
    if (twin) {
        --node->twins;
        return;
    }
    if (NTsumeCategory(check) == NTsumeCategoryDrop)
        --node->distance;
    else
        --node->near;
    --node->groups;
}

// On odd plies a capture or interposition closes its group only when it is the last of it, while
// each king move is a group by itself. Calling the twin back first keeps the group counted: one
// capture with a held twin goes from 1 to 2 and back to 1, and groups does not change.
void NTsumeRemoveMove(NTsumeNode* node, Sashite* move) {
    if (node->ply % 2 == 0) {
        NTsumeUnlinkMove(node, move);
        return;
    }
    if (IsPromotingTwin(move)) NTsumeCallBackTwin(node, move);
    const bool twin = IsHeldTwin(move);
    UnlinkPlain(node, move);
    --node->count;
    if (twin) {
        --node->twins;
    } else {
        const int cat = NTsumeCategory(move);
        if (cat == NTsumeCategoryKingMove) {
            --node->king_moves();
            --node->groups;
        } else if (cat == NTsumeCategoryCapture) {
            --node->captures();
            if (node->captures() == 0) --node->groups;
        } else if (cat == NTsumeCategoryDrop || cat == NTsumeCategoryBlock) {
            const int d = SashiteMarkDistance(move->flags);
            int* counts = cat == NTsumeCategoryDrop ? node->drop_counts : node->block_counts;
            --counts[d];
            --counts[0];
            if (node->drop_counts[0] + node->block_counts[0] == 0) {
                node->use_drops = 0;
                --node->groups;
            }
        }
    }
    // An empty segment's head points to the start of the segment behind it. The order runs from
    // back to front so that each line copies a head already corrected; with no captures, king
    // moves or interpositions left, all of them end up at head_twin.
    if (node->drop_counts[0] + node->block_counts[0] == 0) node->head_block = node->head_twin;
    if (node->king_moves() == 0) node->head_second = node->head_block;
    if (node->captures() == 0) node->head = node->head_second;
}

// Walks the checks made at plies 0, 2, 4 up to p; p = 4 touches the records of plies 1, 3 and 5,
// and a negative p touches none. Each promoting check on the way gets its unpromoted twin back,
// because an unpromoted piece can leave the king an escape and so avoid an illegal pawn-drop mate.
// Positions reached by pawn moves are marked in the table, so later visits trigger the same step.
void NTsumeMarkPath(int p) {
    for (int q = 0; q <= p && q + 1 < NTsumePlies; q += 2) {
        NTsumeNode* n = &NTsumeNodes[q + 1];
        Sashite* m = n->move;
        if (!m) continue;
        if (IsPromotingTwin(m)) NTsumeCallBackTwin(&NTsumeNodes[q], m);
        if (IsPawnMove(m)) NTsumeHashMark(n->key);
    }
}

// Tries to prove an attacker node without a deep search, first from table entries and then by
// making each near check. It returns 1 for a proof and leaves the mating check in the child's
// move, where NTsumeSolveMoves picks it up. A result of 0 means unproved, not refuted.
int NTsumeExpandAttackerNode(NTsumeNode* node, int flags) {
    NTsumeNode* child = node + 1;
    if (flags & NTsumeExpandBuild) NTsumeBuildList(node);
    if (flags & NTsumeExpandLookup) {
        Sashite* s = node->head;
        for (int i = 0; s && i < node->groups; ++i, s = s->next) {
            SetChild(node, s);
            unsigned p, d;
            int mark;
            if (!NTsumeHashLookup(child->key, &p, &d, &mark)) continue;
            if (d == NTsumeInfinite) {
                node->pn = p;
                node->dn = NTsumeInfinite;
                NTsumeHashStore(node->key, p, NTsumeInfinite, s);
                child->move = s;
                return 1;
            }
            // A pawn-drop mate is no proof. It concerns the checks before this node, hence ply -
            // 2, and the walk goes on with the next check.
            if ((d == NTsumePawnMate && IsPawnDrop(s)) || mark) NTsumeMarkPath(node->ply - 2);
        }
    }
    if (flags & NTsumeExpandMateInOne) {
        Sashite* s = node->head;
        for (int i = 0; s && i < node->groups; ++i, s = s->next) {
            if (NTsumeCategory(s) == NTsumeCategoryDrop) continue;
            NTsumeDo(s);
            SetChild(node, s);
            if (!TsumeHasEvasion(NTsumeKyokumen)) {
                // Must run before the undo, because it tries the captured piece in the hands of
                // the position on the board.
                StoreMatedLeaf(child);
                NTsumeUndo(s);
                if (IsPawnDrop(s)) {
                    NTsumeMarkPath(node->ply - 2);
                    continue;
                }
                node->pn = 1;
                node->dn = NTsumeInfinite;
                NTsumeHashStore(node->key, 1, NTsumeInfinite, s);
                return 1;
            }
            NTsumeUndo(s);
        }
    }
    return 0;
}

// The counterpart for the defender, with the opposite meaning: 1 says that one evasion refutes the
// node, either by its table entry or because the attacker has no check after it.
int NTsumeExpandDefenderNode(NTsumeNode* node, int flags) {
    NTsumeNode* child = node + 1;
    if (flags & NTsumeExpandBuild) NTsumeBuildList(node);
    // Every evasion is looked at (a walk by groups would revisit a mated
    // capture, which this operation does not remove).
    if (flags & NTsumeExpandLookup) {
        for (Sashite* m = node->head; m && m != node->head_twin; m = m->next) {
            SetChild(node, m);
            unsigned p, d;
            int mark;
            if (NTsumeHashLookup(child->key, &p, &d, &mark) && p == NTsumeInfinite) {
                node->pn = NTsumeInfinite;
                node->dn = d;
                NTsumeHashStore(node->key, NTsumeInfinite, d, m);
                return 1;
            }
        }
    }
    if (flags & NTsumeExpandMateInOne) {
        for (Sashite* m = node->head; m && m != node->head_twin; m = m->next) {
            NTsumeDo(m);
            SetChild(node, m);
            if (!TsumeHasCheck(NTsumeKyokumen)) {
                NTsumeHashStore(child->key, NTsumeInfinite, 1, nullptr);
                NTsumeUndo(m);
                NTsumeHashStore(node->key, NTsumeInfinite, 1, m);
                node->pn = NTsumeInfinite;
                node->dn = 1;
                return 1;
            }
            NTsumeUndo(m);
        }
    }
    return 0;
}

// Expects key, move and threshold (in pn) set by the caller and the move already made on the
// board. The order of the tests matters: the cheap ones come first, and a repetition is tested
// before a list is built. A budget stop or an undone exchange returns without setting pn and dn;
// AttackerNode drops a refuted check without using them.
int NTsumeSearch(NTsumeNode* node) {
#ifdef NTSUME_CHECK_KEYS
    NTsumeCheckNodeKey(node, "search");
#endif
    // Step 1. Budget test
    if (NTsumeBudgetStop()) return NTsumeResultUndecided;
    const int ply = node->ply;
    const bool defender = (ply & 1) != 0;
    const unsigned T = node->pn;
    // Step 2. Undo pruning
    if (defender && ply >= 3 && UndoPrune(node)) return NTsumeResultNoMate;

    // Step 3. Table probe
    unsigned hp = 0, hd = 0;
    int mark = 0;
    const int hit = NTsumeHashLookup(node->key, &hp, &hd, &mark);
    if (hit) {
        if (hp == NTsumeInfinite) {
            node->pn = NTsumeInfinite;
            node->dn = hd;
            return NTsumeResultNoMate;
        }
        bool skip = false;
        // A mate by pawn was stored here. If a drop led to the position the check was illegal and
        // fails; after any other move the stored values are passed over and the leaf rules judge
        // the position anew.
        if (hd == NTsumePawnMate) {
            if (IsPawnDrop(node->move)) {
                NTsumeMarkPath(ply - 1);
                node->pn = NTsumeInfinite;
                node->dn = 1;
                return NTsumeResultNoMate;
            }
            skip = true;
        }
        if (!skip) {
            if (hd == NTsumeInfinite) {
                node->pn = hp;
                node->dn = NTsumeInfinite;
                return NTsumeResultMate;
            }
            if (mark) NTsumeMarkPath(ply - 1);
        }
        // The position already stands on the current line, so the attacker is making no progress.
        // Nothing is stored, because this verdict depends on the path and not on the position.
        if (hit == NTsumeHitExact && NTsumePathFind(node->key)) {
            NTsumeMarkPath(defender ? ply - 1 : ply - 2);
            node->pn = NTsumeInfinite;
            node->dn = hd;
            return NTsumeResultNoMate;
        }
        // The table already reaches the threshold, so searching would tell the parent nothing new.
        if (!skip && hp >= T) {
            node->pn = hp;
            node->dn = hd;
            return NTsumeResultUndecided;
        }
    }
    // Step 4. A king left en prise
    if (NTsumeCanCaptureKing(node)) return defender ? NTsumeResultNoMate : NTsumeResultMate;

    // Step 5. Threshold 0 goes to the leaf rules
    bool leaf = T == 0;
    if (!leaf) {
        // Step 6. Build the list
        NTsumeBuildList(node);
        if (node->count == 0) {
            leaf = true;
        } else {
            // Step 7. Limits
            if (ply >= NTsumePlyLimit || NTsumeMoveStart[ply] + node->count >= NTsumeMoveLimit) {
                // The depth or the move buffer is exhausted. The node counts as refuted for this
                // line but is not stored, since a shorter way to the same position might still
                // find a mate.
                node->pn = NTsumeInfinite;
                node->dn = 1;
                return NTsumeResultNoMate;
            }
            // Step 8. Visited; the node algorithm of the side to move
            NTsumeHashStore(node->key, 1, 1, nullptr);
            if (defender) return DefenderNode(node, T, hit != 0);
            // hit and hp date from the probe before the visited entry was written, so a first
            // visit still reads as a miss. A pn of 0 or 1 goes straight to the sweep with T.
            return AttackerNode(node, T, hit != 0 && hp < 2);
        }
    }
    // Step 9. Leaf rules
    if (defender) {
        // With T above 0 the node came here because its list is empty, which already means mate.
        // With threshold 0 no list was built, so the evasion test has to be made.
        if (T > 0 || !TsumeHasEvasion(NTsumeKyokumen)) {
            StoreMatedLeaf(node);
            if (IsPawnDrop(node->move)) {
                // Stops at ply - 3 to leave out the pawn drop itself: at ply 5 the drop was made
                // at ply 4, and the checks of plies 0 and 2 are visited.
                NTsumeMarkPath(ply - 3);
                node->pn = NTsumeInfinite;
                node->dn = 1;
                return NTsumeResultNoMate;
            }
            node->pn = 1;
            node->dn = NTsumeInfinite;
            return NTsumeResultMate;
        }
        return NTsumeResultUndecided;
    }
    // No list was built at threshold 0, so the node stays open if a check exists. Past this line
    // the attacker has none and the refutation can be stored.
    if (T == 0 && TsumeHasCheck(NTsumeKyokumen)) return NTsumeResultUndecided;
    NTsumeHashStore(node->key, NTsumeInfinite, 1, nullptr);
    node->pn = NTsumeInfinite;
    node->dn = 1;
    return NTsumeResultNoMate;
}

// Numbers the nodes, which decides whose turn each one is, clears the entry for "no piece" in each
// stacked position and marks the stack as empty with -1.
void NTsumeInitStack() {
    for (int i = 0; i < NTsumePlies; ++i) NTsumeNodes[i].ply = i;
    NTsumeMoveStart[0] = 0;
    for (int i = 0; i < NTsumeStackSlots; ++i) NTsumeStack[i].koma[NumberNASHI] = KomaEntry{0, 0, 0};
    NTsumeStackTop = -1;
}

// Empties the hash table and the list cache as well. NTsumeSolve does not, so its results stay
// available to later solves until this is called.
void NTsumeResetAll() {
    NTsumeInitStack();
    NTsumeHashClear();
    NTsumeClearMateCache();
    std::memset(NTsumeData.path_heads, 0, sizeof NTsumeData.path_heads);
    TsumeNodeCount = 0;
    NTsumeMadeMoves = 0;
    NTsumeStartTime = 0;
    nMAX_TIME_PLY_TSUME = NTsumeDefaultTime;
    nMAX_NODE_PLY_TSUME = NTsumeDefaultMoves;
}

namespace {

void ResetNodes() {
    for (int i = 0; i < NTsumePlies; ++i) {
        NTsumeNode& n = NTsumeNodes[i];
        const int ply = i;
        // Wipes the ply along with the rest, so it has to be written back.
        std::memset(static_cast<void*>(&n), 0, sizeof n);
        n.ply = ply;
    }
}

bool PositionUsable(const Kyokumen* k, int defender) {
    const KomaEntry& e = k->koma[defender];
    return e.x >= 1 && e.x <= 9 && e.y >= 1 && e.y <= 9 && KomaKind(e.code) == KomaOU;
}

}  // namespace

// Gives up when the threshold has risen far on little work. With 150 moves made it stops at
// threshold 10; with 1500 it goes on at 12 and stops at 13. Above 2000 moves this rule no longer
// applies.
int NTsumeGiveUp(int made, unsigned t) {
    return (made <= 200 && t >= 10) || (made <= 500 && t >= 11) || (made <= 1000 && t >= 12) ||
                   (made <= 2000 && t >= 13)
               ? 1
               : 0;
}

// Solves for the side to move in k. mating_move is written only when the result is a mate. The
// counters run on over all iterations, so time and move budgets hold for the whole solve.
int NTsumeSolve(const Kyokumen* k, Sashite* mating_move) {
    // Step 1. Counters, start time, no recorded first move
    TsumeNodeCount = 0;
    NTsumeMadeMoves = 0;
    NTsumeStartTime = NTsumeClockMs();
    ResetNodes();
    NTsumeNodes[1].move = nullptr;
    // Step 2. Sides, working position, root key
    TsumeSides.attacker = k->teban;
    TsumeSides.defender = k->teban ^ 1;
    // The path list and the generators need the defender's king on the board.
    if (!PositionUsable(k, TsumeSides.defender)) return NTsumeResultNoMate;
    NTsumeKyokumen = *k;
    NTsumeMoveStart[0] = 0;
    NTsumeNode* root = &NTsumeNodes[0];
    NTsumeHashKey(&NTsumeKyokumen, &root->key);
    // Step 3. The root at threshold 2
    unsigned threshold = 2;
    root->dn = 1;
    root->move = nullptr;
    // Step 4. Iterations with a rising threshold, until the give-up rule
    int previous = -1;
    for (;;) {
        root->pn = threshold;
        // Cleared for each iteration, so that a proof read directly from the root's table entry
        // leaves it null and is told apart from one found by searching.
        NTsumeNodes[1].move = nullptr;
        NTsumePathPush(root);
        const int r = NTsumeSearch(root);
        NTsumePathPop(root);
        if (r == NTsumeResultMate) break;
        if (r == NTsumeResultNoMate) return NTsumeResultNoMate;
        ++threshold;
        // An iteration that made no move cannot get further. This also ends the loop after a
        // budget stop: the next root search returns at once and the count stays level. previous
        // starts at -1 so that the first iteration cannot match.
        if (NTsumeMadeMoves == previous) return NTsumeResultUndecided;
        previous = NTsumeMadeMoves;
        if (NTsumeGiveUp(NTsumeMadeMoves, threshold)) return NTsumeResultUndecided;
    }
    // Step 5. The recorded first move, else the table's
    if (NTsumeNodes[1].move) {
        *mating_move = *NTsumeNodes[1].move;
    } else {
        Sashite s;
        if (!NTsumeHashMove(&NTsumeKyokumen, root->key, &s)) return NTsumeResultUndecided;
        *mating_move = s;
    }
    // The copy still carries links into the search's own list, which the caller must not follow.
    mating_move->prev = mating_move->next = nullptr;
    return NTsumeResultMate;
}

// start has the defender to move and is treated as ply 1. model is one defender move from it, and
// moves is another line of n plies. If the position after moves is not mated quickly, the proof
// stored for the position after model is replayed there.
int NTsumeSolveMoves(const Kyokumen* start, const Sashite* model, int n, const Sashite* moves, Sashite* mating_move) {
    // Step 1. No recorded move; a full table shows nothing
    NTsumeNodes[1].move = nullptr;
    if (NTsumeHashFull()) return NTsumeResultUndecided;
    // n must be odd for the attacker to be on move at the end: n = 3 puts the end node at ply 4.
    // The limit keeps a few plies free behind it.
    if (n < 1 || n % 2 == 0 || n + 3 >= NTsumePlyLimit || !model) return NTsumeResultUndecided;
    TsumeNodeCount = 0;
    NTsumeMadeMoves = 0;
    NTsumeStartTime = NTsumeClockMs();
    ResetNodes();
    // Step 2. Counters, sides, the start position as ply 1
    TsumeSides.defender = start->teban;
    TsumeSides.attacker = start->teban ^ 1;
    if (!PositionUsable(start, TsumeSides.defender)) return NTsumeResultUndecided;
    NTsumeKyokumen = *start;
    NTsumeHashKey(&NTsumeKyokumen, &NTsumeNodes[1].key);
    NTsumeMoveStart[1] = 0;
    // Step 3. The start position becomes the model position
    NTsumePushKyokumen();
    Sashite* path = NTsumeData.solve_path;
    // Step 4. Make the n moves, each node keyed by its move
    for (int i = 0; i < n; ++i) {
        // The nodes keep pointers to these moves during the replay, so they are copied to the
        // state block instead of pointing into the caller's array.
        path[i] = moves[i];
        path[i].prev = path[i].next = nullptr;
        NTsumeNode* node = &NTsumeNodes[i + 2];
        node->key = NTsumeNodes[i + 1].key;
        NTsumeKeyDoSashite(&node->key, &path[i]);
        node->move = &path[i];
        NTsumeDo(&path[i]);
    }
    // Restores the board in reverse order and drops the model position; each way out after the
    // moves are made must go through this.
    auto unmake = [&]() {
        for (int i = n - 1; i >= 0; --i) NTsumeUndo(&path[i]);
        NTsumePopKyokumen();
    };
    // Step 5. The end node: mate in one or a child proved in the table
    NTsumeNode* end = &NTsumeNodes[n + 1];
    // The line's moves lie in solve_path and not in the list buffer, so the end node's list can
    // start at 0.
    NTsumeMoveStart[n + 1] = 0;
    if (NTsumeExpandAttackerNode(end, NTsumeExpandAll)) {
        unmake();
    } else {
        // Step 6. Room for the next ply
        NTsumeMoveStart[n + 2] = NTsumeMoveStart[n + 1] + end->count;
        if (NTsumeHashFull()) {
            unmake();
            return NTsumeResultUndecided;
        }
        // Step 7. The model move on the model position; the pieces that differ
        Kyokumen* top = &NTsumeStack[NTsumeStackTop];
        Sashite mm = *model;
        NTsumeSimKeys[1] = NTsumeNodes[1].key;
        NTsumeKeyDoSashite(&NTsumeSimKeys[1], &mm);
        NTsumeStackDoSashite(top, &mm);
        // Pieces whose place or code differs between the two positions.
        int list[64];
        int count = 0;
        // Both positions come from the same start, so only pieces touched by the model move or by
        // the line can differ. One that moved away and back is left out by the comparison, and
        // each number is entered once.
        auto consider = [&](int i) {
            if (i < 0 || i >= KomaCount) return;
            for (int j = 0; j < count; ++j)
                if (list[j] == i) return;
            const KomaEntry& a = top->koma[i];
            const KomaEntry& b = NTsumeKyokumen.koma[i];
            if (a.x != b.x || a.y != b.y || a.code != b.code) list[count++] = i;
        };
        if (mm.from_x != SashitePassX) {
            consider(mm.my_number);
            if (mm.his_number != NumberNASHI) consider(mm.his_number);
        }
        for (int i = 0; i < n; ++i) {
            if (path[i].from_x == SashitePassX) continue;
            consider(path[i].my_number);
            if (path[i].his_number != NumberNASHI) consider(path[i].his_number);
        }
        // The model position after the model move stands at ply 2 of the
        // simulation, which compares it with the end node's position.
        NTsumeSimKeys[n] = NTsumeSimKeys[1];
        // The expansion above left its last check in the child record; a
        // replay that finds the end position proved in the table at once
        // records no move, and the table's best move is the answer then.
        NTsumeNodes[n + 2].move = nullptr;
        // Step 8. Replay the model's proof on the end node
        NTsumePathPush(end);
        const int proved = NTsumeSimulateProof(end, list, count, nullptr);
        NTsumePathPop(end);
        NTsumeStackUndoSashite(top, &mm);
        Sashite from_table;
        // Read before unmake, because the lookup needs the end position on the board along with
        // its key.
        const bool have_table_move =
            proved && !NTsumeNodes[n + 2].move && NTsumeHashMove(&NTsumeKyokumen, end->key, &from_table) != 0;
        unmake();
        if (!proved) return NTsumeResultUndecided;
        if (!NTsumeNodes[n + 2].move) {
            if (!have_table_move) return NTsumeResultUndecided;
            *mating_move = from_table;
            mating_move->prev = mating_move->next = nullptr;
            return NTsumeResultMate;
        }
    }
    // Step 9. The mating move recorded at the end node
    if (!NTsumeNodes[n + 2].move) return NTsumeResultUndecided;
    *mating_move = *NTsumeNodes[n + 2].move;
    mating_move->prev = mating_move->next = nullptr;
    return NTsumeResultMate;
}
