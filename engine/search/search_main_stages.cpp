// The main node's search of one move's child, stage by stage.
#include "engine/search/search_main_stages.h"

#include <cstring>

#include "engine/search/exchange_key.h"
#include "engine/search/leaf_eval.h"
#include "engine/search/search_root_probes.h"
#include "engine/search/skipped_evasions.h"
#include "engine/search/stage_dispatch.h"
#include "engine/search/stage_list.h"

namespace {

constexpr int PassStageAlphaShift = 200;

bool IsPromotingMinor(const Sashite& m) {
    if (!m.promote) return false;
    const int kind = KomaNoOwner(m.my_koma);
    return kind == KomaGIN || kind == KomaKEI || kind == KomaKYOU;
}

// The child's value after a double pass: its static value, with the leaf
// correction and, at ply 2 after a quiet root move, the tempo bonus.
int DoublePassValue(const MainChild& c, const Kyokumen& pos) {
    const int s = pos.teban ^ 1;
    int v = c.static_value;
    // static_value may already hold the leaf correction, and adding it again would count it twice.
    if (!c.leaf_added) v += EvaluateLeaf(pos);
    if (c.ply == 2 && c.move->from_x == SashitePassX && IsQuietKomaMove(SearchLine[1]))
        v += TempoBonus[EvalStage] * sgn(s);
    return v;
}

}  // namespace

// Runs the child as O's node with the window turned round: O starts from beta and has refuted m
// once its best is no better for S than alpha. Early returns leave c.best as it stands, so
// stopped, pawn_mate and mated have to be read before best is used as a score.
void SearchChildStages(MainChild* cp) {
    MainChild& c = *cp;
    Kyokumen* pos = c.child->pos;
    const int o = pos->teban;
    const int s = o ^ 1;
    const int ply = c.ply;
    const Sashite& m = *c.move;

    // The worst outcome for O, so a reply worth just the same never replaces it; the
    // skipped-evasion test at the end relies on that.
    c.best = BestValue(s);
    c.best_stage = -1;
    c.appended = 0;
    c.stopped = 0;
    c.pawn_mate = 0;
    c.mated = 0;
    c.line_length = 0;
    c.refuted_pass = 0;
    int child_alpha = c.beta;

    // Per-child storage: the stage list, the generator buffer, the tried
    // list, the child's line, the threat line, a threat copy.
    RootEntry entries[StageListCapacity];
    Sashite buf[SashiteBufferSize];
    TriedList tried;
    PackedMove child_line[SearchLineSize];
    PackedMove threat_line[ThreatLineLength] = {};
    int threat_length = 0;

    StageChild sc{};
    sc.pos = pos;
    sc.move = &m;
    sc.ply = ply;
    sc.new_depth = c.new_depth;
    sc.in_check = c.gives_check;
    sc.futility = c.futility;
    sc.grand_futility = c.grand_futility;
    sc.hash = c.hash;
    sc.tried = tried.moves;
    sc.killers = c.killers;
    sc.killer_count = c.killer_count;
    sc.threat_line = threat_line;

    // The child's threats: O's from a refutation stored for this child (a
    // copy of the position is made only then), S's while m checks.
    Kyokumen threat_pos;
    Sashite threat_move;
    ThreatRecord child_threats[2] = {c.threats[o], {}};
    if (c.gives_check) child_threats[s] = c.threats[s];
    if (c.hash && HashRefutationReply(*pos, c.hash->value, &threat_move)) {
        // The searches below make moves on pos, so the threat needs its own copy; with ply stored,
        // a replay starts from the move at ply + 1.
        threat_pos = *pos;
        child_threats[o] = ThreatRecord{&threat_pos, &threat_move, ply};
    }

    // O's search of one reply list, a ply deeper.
    auto search_list = [&](RootEntry* head, int call_alpha, int* child_length) {
        SearchPly = ply + 1;
        int v;
        // The second test sends a node at the end of the line arrays to the inner search however
        // much depth remains. With NodeDepth 5, ply 3 still gets a main node and ply 4 an inner
        // one.
        if (ply + 1 >= NodeDepth(c.adjust, c.extend) || ply + 1 >= SearchLineSize - 1)
            v = SearchInner(*c.child, head, c.adjust, c.extend, call_alpha, c.alpha, child_length, child_line,
                            c.parent_futility, c.futility, child_threats, &sc.escape_futile);
        else
            v = SearchMain(*c.child, head, c.adjust, c.extend, call_alpha, c.alpha, child_length, child_line,
                           c.parent_futility, c.futility, child_threats);
        SearchPly = ply;
        return v;
    };

    // The list's value v for O: the stop, or a new best with its line.
    auto take_value = [&](int v, int list_code, int child_length) {
        ExchangeKey = c.exchange_key;
        if (v == NoValueMark) {
            c.stopped = 1;
            return false;
        }
        if (IsBetterFor(o, v, c.best)) {
            c.best = v;
            c.best_stage = list_code;
            c.line_length = child_length;
            std::memcpy(c.line, child_line, sizeof child_line);
            // child_alpha starts at beta, so best can improve without moving it. With S counting
            // upward, beta 500 and alpha 100, a reply worth 700 sets best only, 300 sets both, and
            // 80 then refutes m.
            if (IsBetterFor(o, v, child_alpha)) child_alpha = v;
            ReplyStageSlot[ply - 1] = list_code;
        }
        return true;
    };

    const int* seq = StageSequence(c.entry->stage);
    for (int i = 0; i < StageSequenceLength && seq[i] != StageEnd; ++i) {
        const int code = seq[i];
        // The lists behind sc's pointers grow in place, but their counts are copies and must be
        // refreshed before each build.
        sc.tried_count = tried.count;
        sc.threat_length = threat_length;
        StageList list = BuildStageList(code, &sc, entries, buf);
        int v;
        int child_length = 0;
        if (list.no_evasion) {
            if (m.from_x == 0 && KomaKind(m.my_koma) == KomaFU)
                c.pawn_mate = 1;
            else
                c.mated = 1;
            return;
        }
        if (list.double_pass) {
            v = DoublePassValue(c, *pos);
            child_length = ply + 1;
            child_line[ply] = PackedMovePass;
            ++c.appended;
        } else {
            if (!list.head) continue;
            c.appended += list.count;
            ReduceLateMoves(list.head, ply, c.new_depth, list.code);
            // Until a reply is found, the pass list may get a bound looser for O: with S counting
            // upward, 500 becomes 700. take_value still compares with the unshifted child_alpha.
            int call_alpha = child_alpha;
            if (EvalStage == 0 && code == StagePass && !sc.reply_found && child_alpha != WorstValue(s) &&
                child_alpha != BestValue(s))
                call_alpha = child_alpha + PassStageAlphaShift * sgn(s);
            // The node at ply + 1 reports its best stage in this slot; without the reset the
            // escape branch below could read the result of an earlier list.
            ReplyStageSlot[ply] = ReplyStageNone;
            v = search_list(list.head, call_alpha, &child_length);
        }

        if (code == StagePass) {
            threat_length = 0;
            // Index ply holds O's pass itself, so the copy starts one later, at S's answer; a
            // double pass therefore leaves no threat.
            for (int j = ply + 1; j < child_length && threat_length < ThreatLineLength; ++j)
                threat_line[threat_length++] = child_line[j];
        } else if (code == StageEscape) {
            const int slot = ReplyStageSlot[ply];
            if (slot == 0 || (slot == StageThreatReply && ply >= 3) || child_length == ply + 1) sc.reply_found = 1;
        } else if (code == StageThreatReply) {
            if (child_length == ply + 1) sc.reply_found = 1;
        }

        // The escape stage's pawn push counts as the attack stage here.
        if (!take_value(v, list.code, child_length)) return;
        if (!IsBetterFor(s, c.best, c.alpha)) {
            // m is refuted.
            if (m.from_x == SashitePassX) c.refuted_pass = 1;
            ReplyStageSlot[ply - 1] = list.code;
            return;
        }
        const bool more = i + 1 < StageSequenceLength && seq[i + 1] != StageEnd;
        if (!list.head || !more) continue;
        // The next build reuses entries and buf, so the moves are kept in packed form before they
        // are overwritten.
        for (const RootEntry* e = list.head; e; e = e->next) tried.Add(PackSashite(*e->move));
        const Sashite& first = *list.head->move;
        // When O's best line opens with this promotion and S's answer lands on the same square,
        // the piece is taken whether it promoted or not. The unpromoted twin then counts as tried,
        // so later stages can leave it out.
        if ((code == StageHash || code == StageCapture) && IsPromotingMinor(first) && c.line_length > ply + 1 &&
            c.line[ply] == PackSashite(first) && PackedToX(c.line[ply + 1]) == first.to_x &&
            PackedToY(c.line[ply + 1]) == first.to_y && child_length > ply + 1) {
            Sashite twin = first;
            twin.promote = 0;
            tried.Add(PackSashite(twin));
        }
    }
    // Every generated evasion lost: O is mated only if the skipped ones lose too.
    if (!c.gives_check || c.best != BestValue(s)) return;
    int skipped_count = 0;
    RootEntry* skipped = SkippedEvasionList(*pos, entries, buf, StageCapture, &skipped_count);
    if (!skipped) return;
    int child_length = 0;
    c.appended += skipped_count;
    const int v = search_list(skipped, child_alpha, &child_length);
    take_value(v, StageCapture, child_length);
}

// The margin leaves room for the leaf correction, which is computed only when it could change the
// answer. With margin 300, near 100 and far 500, an excess of 900 gives 1 at once and -250 gives
// -1 at once, while -100 needs the correction first.
int ChildFutilityFlag(const Kyokumen& pos, int s, int stage, int beta, int* child_static, int* leaf_added) {
    const int margin = FutilityMargin[EvalStage];
    const int near = FutilityNear[EvalStage];
    const int far = FutilityFar[EvalStage];
    auto excess = [&] { return (*child_static - beta) * sgn(s); };
    auto add_leaf = [&] {
        if (*leaf_added) return;
        *child_static += EvaluateLeaf(pos);
        *leaf_added = 1;
    };
    const int x = excess();
    if (x - margin > far) return stage != StageCapture ? 1 : 0;
    if (x - margin > near) {
        // A capture can only get 0 in this band, so the leaf evaluation is not spent on it.
        if (stage == StageCapture) return 0;
        add_leaf();
        return excess() > far ? 1 : 0;
    }
    if (x + margin > near) {
        add_leaf();
        const int y = excess();
        int f = -1;
        if (y > near) f = 0;
        if (stage != StageCapture && y > far) f = 1;
        return f;
    }
    return -1;
}
