// Building the reply list of one stage for a child of the main node.
#include "engine/search/stage_dispatch.h"

#include "engine/board/escape.h"
#include "engine/board/square_rules.h"
#include "engine/search/search_evasion.h"
#include "engine/search/stage_capture.h"
#include "engine/search/stage_discovered.h"
#include "engine/search/stage_escape.h"
#include "engine/search/stage_list.h"
#include "engine/search/stage_opening.h"
#include "engine/search/stage_piece.h"
#include "engine/search/stage_support.h"
#include "engine/search/stage_yose.h"

// Taken afresh for each BuildStageList call, because ExchangeKey is a global and fields such as
// reply_found may change between two stages of the same child.
StageRunState StageRunStateOf(const StageChild& c) {
    StageRunState s{};
    s.in_check = c.in_check;
    s.exchange_key = ExchangeKey;
    s.futility = c.futility;
    s.grand_futility = c.grand_futility;
    // Entry 0 alone is tested, so a pass further down the tried list does not set the flag.
    s.tried_begins_with_pass = c.tried_count > 0 && c.tried[0] == PackedMovePass;
    s.hash_move_valid = 0;
    // A hash entry whose move is 0 carries no move. A stored move is unpacked against this
    // position and must still be valid there; the hash stage unpacks it again without repeating
    // the test, so it depends on this flag through StageRuns.
    if (c.hash && c.hash->move != 0) {
        Sashite h;
        UnpackSashite(*c.pos, PackedMove(c.hash->move), &h);
        s.hash_move_valid = IsSashiteStillValid(*c.pos, h);
    }
    s.killers_present = c.killer_count > 0;
    s.reply_found = c.reply_found;
    s.escape_futile = c.escape_futile;
    s.remaining = StageRemaining(c);
    s.ply = c.ply;
    return s;
}

// A count of 0 on return means no evasion exists, and BuildStageList reports that as no_evasion.
// Both generators write from the start of buf, so the second may run only when the first has left
// nothing in it.
Sashite* GenNodeEvasions(const Kyokumen& pos, int* count, Sashite* buf) {
    Sashite* head = GenSearchEscapeSashite(pos, count, buf);
    if (*count > 0 || !HasOuteEscape(pos)) return head;
    // The exchange filter left nothing, yet the king is not mated.
    return GenOuteEscapeSashite(pos, count, buf);
}

// Killers keep their order, and invalid ones are dropped without leaving a gap. The result may be
// 0 even when count is not, so callers link the buffer only for a nonzero result.
int UnpackValidKillers(const Kyokumen& pos, const PackedMove* killers, int count, Sashite* buf, int capacity) {
    int n = 0;
    for (int i = 0; i < count && n < capacity; ++i) {
        Sashite k;
        UnpackSashite(pos, killers[i], &k);
        if (IsSashiteStillValid(pos, k)) buf[n++] = k;
    }
    return n;
}

// ---------------------------------------------------------------------------
// Stage 8: replies to the threat line.

namespace {

// Whether side may drop kind on (x, y) by the rank and pawn-file rules.
bool MayDropHere(const Kyokumen& pos, int side, int kind, int x, int y) {
    if (!squares::OnBoard(x, y) || pos.BanAt(x, y) != NumberNASHI || pos.mochigoma[side][kind] == 0) return false;
    // FarRank counts from the far edge as side sees it. At far 2, for example, a pawn or lance may
    // be dropped but a knight may not; at far 1 all three are refused. A pawn also needs a file
    // without another pawn of that side.
    const int far = squares::FarRank(side, y);
    switch (kind) {
    case KomaFU: return far > 1 && pos.fu_file[side][x] == 0;
    case KomaKYOU: return far > 1;
    case KomaKEI: return far > 2;
    default: return true;
    }
}

// Collects the replies of several generators in one buffer. n is both the count and the next free
// slot; once it reaches capacity, further moves are dropped silently. Run adds whatever the
// generator returns, so a generator must return its own count and stay within the room it is
// given. Duplicates are not filtered here.
struct ReplyWriter {
    const Kyokumen& pos;
    Sashite* buf;
    int capacity;
    int n = 0;
    bool Full() const { return n >= capacity; }
    void Add(const Sashite& m) {
        if (!Full()) buf[n++] = m;
    }
    // A generator that writes from buf + n with the room left.
    template <class Gen>
    void Run(Gen gen) {
        if (!Full()) n += gen(buf + n, capacity - n);
    }
    // The drop of the first of the kinds that side holds and may drop.
    void FirstDrop(int side, const int* kinds, int count, int x, int y) {
        // At most one drop is written per square, so the order of kinds is a preference. If a pawn
        // is barred by another pawn on the file, the lance is tried next, and so on.
        for (int i = 0; i < count; ++i) {
            if (!MayDropHere(pos, side, kinds[i], x, y)) continue;
            Add(DropSashite(pos, side, kinds[i], x, y));
            return;
        }
    }
};

// Listed from the least valuable piece up. The callers pass the lengths as the literals 4 and 5,
// which must change together with these arrays.
constexpr int ThreatDropKinds[] = {KomaFU, KomaKYOU, KomaKEI, KomaGIN};
constexpr int BlockDropKinds[] = {KomaFU, KomaKYOU, KomaKEI, KomaGIN, KomaKIN};

// Step 4 of the threat replies: blocking the lines of S's long attackers of
// (x, y).
void BlockThreatLines(ReplyWriter* w, int x, int y) {
    const Kyokumen& pos = w->pos;
    const int o = pos.teban;
    const int s = o ^ 1;
    const EffectEntry& e = pos.KikiAt(x, y);
    for (int i = 0; i < e.direct[s]; ++i) {
        const KomaEntry& a = pos.koma[e.attackers[s][i]];
        const int kind = KomaNoOwner(a.code);
        const int dx = a.x - x, dy = a.y - y;
        const int adx = dx < 0 ? -dx : dx, ady = dy < 0 ? -dy : dy;
        // Exactly one offset is zero on a rook line; on a bishop line both have the same nonzero
        // size. Requiring dist >= 2 leaves a square to block and also rules out the one-step moves
        // of a dragon or horse, which cannot be blocked.
        const bool straight = (dx == 0) != (dy == 0);
        const bool diagonal = adx == ady && adx > 0;
        const int dist = adx > ady ? adx : ady;
        bool line = false;
        if (kind == KomaHISHA || kind == KomaRYU) line = straight && dist >= 2;
        if (kind == KomaKAKU || kind == KomaUMA) line = diagonal && dist >= 2;
        // S's lance attacks only from ahead of O's square. An adjacent lance passes this test, but
        // the walk below then starts on the lance itself and ends at once.
        if (kind == KomaKYOU) line = dx == 0 && dy * TebanForward[o] > 0;
        if (!line) continue;
        const int sx = (dx > 0) - (dx < 0), sy = (dy > 0) - (dy < 0);
        // Walks from the threatened square towards the attacker, both excluded. With a rook on (5,
        // 2) and the target on (5, 6), dy is -4 and sy is -1, so the squares visited are (5, 5),
        // (5, 4) and (5, 3).
        for (int ux = x + sx, uy = y + sy; ux != a.x || uy != a.y; ux += sx, uy += sy) {
            // A blocker is placed only where O already has a direct attacker, so that it can be
            // retaken if captured.
            if (pos.BanAt(ux, uy) != NumberNASHI || pos.KikiAt(ux, uy).direct[o] == 0) continue;
            const int by = uy - TebanForward[o];  // behind u, seen from O
            const KomaCode pawn = KomaCode(KomaFU | KomaOwnerBit(o));
            // The pawn itself is one of the direct attackers of the square ahead of it. Two are
            // needed so that one supporter remains after it has advanced.
            if (pos.KikiAt(ux, uy).direct[o] >= 2 && squares::OnBoard(ux, by) && pos.CodeAt(ux, by) == pawn)
                w->Add(BoardSashite(pos, ux, by, ux, uy, squares::InCamp(o, uy) ? 1 : 0));
            w->FirstDrop(o, BlockDropKinds, 5, ux, uy);
        }
    }
}

// Step 5 at P = 1: the dragon's moves back along its four lines to the
// first square free of O pieces that S does not attack directly.
void DragonRetreats(ReplyWriter* w, int x, int y) {
    const Kyokumen& pos = w->pos;
    const int o = pos.teban;
    const int s = o ^ 1;
    for (int d = 0; d < 4; ++d) {
        // The line table gives the first piece met in direction d, so the walk begins at the far
        // end and comes back towards the dragon: the longest acceptable retreat wins. If an own
        // piece stands four squares away, that square is skipped and the third is tried next. An S
        // piece at the end may be captured if S does not directly attack its square. With no
        // acceptable square, the walk stops at the dragon and writes nothing.
        const KomaEntry& first = pos.koma[pos.line[BanCell(x, y)][d]];
        int ux = first.x, uy = first.y;
        if (!squares::OnBoard(ux, uy)) {  // the frame: start on the last board square
            ux -= DirectionTable[d].dx;
            uy -= DirectionTable[d].dy;
        }
        for (; ux != x || uy != y; ux -= DirectionTable[d].dx, uy -= DirectionTable[d].dy) {
            if (IsKomaOf(pos.CodeAt(ux, uy), o) || pos.KikiAt(ux, uy).direct[s] > 0) continue;
            w->Add(BoardSashite(pos, x, y, ux, uy, 0));
            break;
        }
    }
}

// Where the piece t captured at P + 4 stands now: followed back through
// O's reply at P + 3.
bool CapturedPieceSquare(const StageChild& c, PackedMove t, int* x, int* y) {
    *x = PackedToX(t);
    *y = PackedToY(t);
    // If O's reply moved the piece onto the capture square, it still stands on the reply's origin
    // now. For a reply from (7, 7) to (6, 6) followed by a capture on (6, 6), the result is (7,
    // 7). A dropped piece has no origin, so the capture square is kept and the caller checks who
    // stands there.
    if (c.threat_length >= 2 && c.threat_line[1] != PackedMovePass) {
        const PackedMove r = c.threat_line[1];
        if (PackedFromX(r) != 0 && PackedToX(r) == *x && PackedToY(r) == *y) {
            *x = PackedFromX(r);
            *y = PackedFromY(r);
        }
    }
    return squares::OnBoard(*x, *y);
}

}  // namespace

int GenThreatReplies(const StageChild& c, Sashite* buf, int capacity) {
    const Kyokumen& pos = *c.pos;
    const int o = pos.teban;
    const int remaining = StageRemaining(c);
    ReplyWriter w{pos, buf, capacity};
    // Steps by two to visit S's moves, entries 0 and 2; entry 1 is O's own reply. Each threat is
    // answered in the present position, although it would be played later, so what stands on its
    // squares must be looked up again.
    for (int i = 0; i < c.threat_length && i < ThreatLineLength; i += 2) {
        const PackedMove t = c.threat_line[i];
        if (t == PackedMovePass || t == 0) continue;
        const int tx = PackedToX(t), ty = PackedToY(t);
        const int fx = PackedFromX(t), fy = PackedFromY(t);
        if (!squares::OnBoard(tx, ty)) continue;
        if (fx != 0) {
            // The promotion bit is stripped, so a horse's diagonal move also counts as a bishop's.
            // The line generator is used only when O's unpromoted bishop stands on the target;
            // other board moves go to GenKomaNigeSashite.
            const int kind = KomaNoOwner(PackedMyKoma(t)) & ~KomaNARI;
            const int adx = tx > fx ? tx - fx : fx - tx, ady = ty > fy ? ty - fy : fy - ty;
            const KomaCode bishop = KomaCode(KomaKAKU | KomaOwnerBit(o));
            if (kind == KomaKAKU && adx == ady && pos.CodeAt(tx, ty) == bishop)
                w.Run(
                    [&](Sashite* b, int cap) { return GenKakuLineSashite(pos, tx, ty, fx, fy, remaining, 0, b, cap); });
            else
                w.Run([&](Sashite* b, int cap) { return GenKomaNigeSashite(pos, tx, ty, remaining, 0, 0, 0, b, cap); });
        } else if (pos.BanAt(tx, ty) == NumberNASHI) {
            // S threatens to drop here, so O occupies the square first, provided it is still
            // empty.
            w.FirstDrop(o, ThreatDropKinds, 4, tx, ty);
        }
        w.Run([&](Sashite* b, int cap) { return GenSemeSashite(pos, tx, ty, remaining, 7, 0, b, cap); });
        if (c.ply < 4) w.Run([&](Sashite* b, int cap) { return GenLineSlideSashite(pos, tx, ty, b, cap); });
        if (c.ply <= 3) BlockThreatLines(&w, tx, ty);
        const int captured = KomaNoOwner(PackedHisKoma(t)) & ~KomaNARI;
        int px, py;
        // Only the second threat is traced back to the piece it captures. With the promotion bit
        // gone, promoted pawns and lances are left out like plain ones. The order of the tests
        // matters: px and py have no value until CapturedPieceSquare has run.
        if (i == 2 && captured != KomaNASHI && captured != KomaFU && captured != KomaKYOU &&
            CapturedPieceSquare(c, t, &px, &py) && IsKomaOf(pos.CodeAt(px, py), o)) {
            w.Run([&](Sashite* b, int cap) { return GenAttackedKomaSashite(pos, px, py, b, cap); });
            if (c.ply == 1 && KomaNoOwner(pos.CodeAt(px, py)) == KomaRYU) DragonRetreats(&w, px, py);
        }
    }
    return w.n;
}

// ---------------------------------------------------------------------------
// The stage lists.

namespace {

// The default end of a stage: append, then value and sort lists of more
// than one entry.
StageList Appended(const StageChild& c, int code, const Sashite* moves, RootEntry* entries, bool sort = true,
                   bool use_tried = true) {
    // Starts as an empty result with a null head, which is returned unchanged if every move is
    // filtered out as already tried.
    StageList r{nullptr, 0, code, 0, 0};
    const int ply = c.ply;
    const Sashite& b = SearchLine[ply - 1 >= 0 ? ply - 1 : 0];
    r.count = AppendStageMoves(entries, moves, code, use_tried ? c.tried : nullptr, use_tried ? c.tried_count : 0,
                               *c.move, b);
    if (r.count == 0) return r;
    r.head = entries;
    if (sort && r.count > 1) {
        // Values must be set before sorting. Sorting may put another entry first, so the list is
        // to be followed from r.head, not from entries. A single entry is left unvalued here.
        SetRootExchangeValues(*c.pos, r.head);
        r.head = SortRootListSente(r.head);
    }
    return r;
}

}  // namespace

// The child's exchange square is the only state carried from one stage to the next: the hash and
// capture stages set it and the escape stage reads it, so those two must be built first.
StageList BuildStageList(int code, StageChild* cp, RootEntry* entries, Sashite* buf) {
    StageChild& c = *cp;
    const StageList none{nullptr, 0, code, 0, 0};
    if (!StageRuns(code, StageRunStateOf(c))) return none;
    const Kyokumen& pos = *c.pos;
    const Sashite& m = *c.move;
    const int ply = c.ply;
    const int remaining = StageRemaining(c);
    int n = 0;
    switch (code) {
    case StagePass: {
        if (m.from_x == SashitePassX) return StageList{nullptr, 0, code, 1, 0};
        buf[0] = MakePassSashite(pos.teban);
        return Appended(c, code, LinkSashiteBuffer(buf, 1), entries);
    }
    case StageHash: {
        UnpackSashite(pos, PackedMove(c.hash->move), &buf[0]);
        if (buf[0].from_x == SashitePassX && m.from_x == SashitePassX) return StageList{nullptr, 0, code, 1, 0};
        // A hash move landing on the square m has just moved to is a recapture, so it records the
        // exchange square as the capture stage does.
        if (ply == 2 && !c.in_check && buf[0].to_x == m.to_x && buf[0].to_y == m.to_y) {
            c.exchange_x = m.to_x;
            c.exchange_y = m.to_y;
        }
        StageList r{nullptr, 0, code, 0, 0};
        // The hash move is appended under the kind stored with it, not under the stage code, and
        // without the tried filter.
        r.count =
            AppendStageMoves(entries, LinkSashiteBuffer(buf, 1), c.hash->kind, nullptr, 0, m, SearchLine[ply - 1]);
        r.head = r.count ? entries : nullptr;
        return r;
    }
    case StageCapture: {
        if (c.in_check) {
            const Sashite* head = GenNodeEvasions(pos, &n, buf);
            // Only a generator that finds nothing sets no_evasion. If evasions exist but have all
            // been tried, Appended returns an empty list with the flag at 0, which must not be
            // read as mate.
            if (n == 0) return StageList{nullptr, 0, code, 0, 1};
            return Appended(c, code, head, entries);
        }
        if (m.from_x == SashitePassX || pos.KikiAt(m.to_x, m.to_y).direct[pos.teban] == 0) return none;
        const Sashite* head = GenCaptureOnSquareSashite(pos, &n, m.to_x, m.to_y, buf);
        // Left unsorted to keep the generator's order, cheapest attacker first.
        StageList r = Appended(c, code, head, entries, false);
        // When no recapture is listed, an exchange square recorded earlier stays in force.
        if (r.count > 0) {
            c.exchange_x = m.to_x;
            c.exchange_y = m.to_y;
        }
        return r;
    }
    case StageEscape: {
        const Sashite* head = GenNigeSashite(pos, &n, remaining, c.exchange_x, c.exchange_y, buf, StageListCapacity);
        StageList r = Appended(c, code, head, entries);
        const bool hash_move = c.hash && c.hash->move != 0;
        // The pawn push is tried only when the escape list is empty, so reusing entries and buf
        // loses nothing. It also needs a child without a hash move, P above 1 and a real move, not
        // a pass, before m.
        if (r.count > 0 || hash_move || ply <= 1 || IsSearchLinePass(ply - 1)) return r;
        if (!GenPawnPushCapture(pos, SearchLine[ply - 1], &buf[0])) return r;
        return Appended(c, StageAttack, LinkSashiteBuffer(buf, 1), entries);
    }
    case StageKiller: {
        n = UnpackValidKillers(pos, c.killers, c.killer_count, buf, StageListCapacity);
        return Appended(c, code, n ? LinkSashiteBuffer(buf, n) : nullptr, entries);
    }
    case StageAttack: {
        const Sashite* head = GenYoseSashite(pos, m, &n, AttackStageDepth(remaining, c.futility), buf);
        return Appended(c, code, head, entries);
    }
    case StageDiscovered: {
        const Sashite* head = GenDiscoveredSashite(pos, &n, remaining, buf);
        return Appended(c, code, head, entries);
    }
    case StageInterpose: {
        const Sashite* head = GenAigomaUchiSashite(pos, &n, remaining, buf, StageListCapacity);
        return Appended(c, code, head, entries);
    }
    case StageThreatReply: {
        n = GenThreatReplies(c, buf, StageListCapacity);
        return Appended(c, code, n ? LinkSashiteBuffer(buf, n) : nullptr, entries);
    }
    case StageOpening: {
        const Sashite* head = GenOpeningTacticsSashite(pos, SearchLine[ply - 1], m, ply, &n, buf);
        return Appended(c, code, head, entries);
    }
    default: return none;
    }
}
