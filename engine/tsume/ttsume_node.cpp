// The short-mate solver's attacker and defender nodes, their pruning, the
// futile-interposition test and the ordering helpers.
#include <cstdlib>

#include "engine/board/domove.h"
#include "engine/board/escape.h"
#include "engine/board/in_check.h"
#include "engine/board/oute.h"
#include "engine/tsume/ttsume_internal.h"

namespace {

TTsumeState& T = TTsumeData;

bool IsDrop(const Sashite* m) { return m->from_x == 0; }
int DropKind(const Sashite* m) { return KomaKind(m->my_koma); }

bool InZone(int side, int y) { return side == 0 ? y <= 3 : y >= 7; }

bool Neighbours(int x1, int y1, int x2, int y2) {
    const int dx = std::abs(x1 - x2), dy = std::abs(y1 - y2);
    return dx <= 1 && dy <= 1 && (dx | dy) != 0;
}

void DefenderKing(const Kyokumen& k, int* x, int* y) {
    if (!FindOu(k, TsumeSides.defender, x, y)) *x = *y = 0;
}

// A non-promoting rook, bishop or pawn move that could have promoted.
bool NeedlessNonPromotion(const Sashite* c) {
    if (IsDrop(c) || c->promote) return false;
    const int code = KomaNoOwner(c->my_koma);
    if (code != KomaHISHA && code != KomaKAKU && code != KomaFU) return false;
    return InZone(TsumeSides.attacker, c->from_y) || InZone(TsumeSides.attacker, c->to_y);
}

// A drop check far from the defender's king that the distance pruning skips.
bool DistantDrop(const Sashite* c, int kx, int ky) {
    if (!IsDrop(c) || kx == 0) return false;
    if (std::abs(c->to_x - kx) <= 3 && std::abs(c->to_y - ky) <= 3) return false;
    if (DropKind(c) == KomaKYOU) return true;
    const int a = TsumeSides.attacker;
    return !(InZone(a, c->to_y) && !InZone(a, ky));
}

int HandPieces(const Kyokumen& k, int side) {
    int n = 0;
    for (int kind = KomaHISHA; kind <= KomaFU; ++kind) n += k.mochigoma[side][kind];
    return n;
}

// The destination square of a refutation code.
void RefutationSquare(int code, int* x, int* y) {
    const int c = code & 0x7FFF;
    *x = c / 2560;
    *y = c % 2560 / 256;
}

Sashite* Unlink(Sashite* head, Sashite* m) { return UnlinkSashite(m, head); }

// Puts m in front of `before` (m not in the list); returns the new head.
Sashite* InsertBefore(Sashite* head, Sashite* before, Sashite* m) {
    m->next = before;
    m->prev = before->prev;
    if (before->prev) before->prev->next = m;
    before->prev = m;
    return before == head ? m : head;
}

Sashite* MoveToFront(Sashite* head, Sashite* m) {
    if (m == head) return head;
    head = Unlink(head, m);
    return InsertBefore(head, head, m);
}

// Where the next list is generated.
Sashite* BufferTop() { return &T.move_buffer[T.used]; }

}  // namespace

// ---------------------------------------------------------------------------
// Shared small parts

int TTsumeRefutationCode(const Sashite* v) {
    const int f = IsDrop(v) ? DropKind(v) : v->from_y + 2048 * (v->promote ? 1 : 0);
    return v->from_x + 2560 * v->to_x + 256 * v->to_y + 16 * f;
}

int TTsumeRemMochi(const Kyokumen& k) {
    return 5 * HandPieces(k, TsumeSides.attacker) - HandPieces(k, TsumeSides.defender) + 38;
}

Sashite* TTsumeGenAttackerMoves(const Kyokumen& k, int* count, Sashite* buf) {
    if (IsOute(k, k.teban)) return GenOuteEscapeOuteSashite(k, count, buf);
    return GenOuteSashite(k, count, buf);
}

bool TTsumeTimeUp() {
    if (!T.clock_due) return false;
    T.clock_due = false;
    const int limit = T.time_limit.load(std::memory_order_relaxed);
    if (limit == TTsumeNoTimeLimit) return false;
    // A limit already spent (0 or less) is a stop, not a huge unsigned one.
    if (limit <= 0) return true;
    return NTsumeElapsedMs(T.start_time) / 10 > static_cast<unsigned>(limit);
}

void TTsumeDo(Sashite* s) {
    // The clock is read by the next node after every 16th move.
    if ((++T.node_count & 15) == 0) T.clock_due = true;
    DoSashite(T.kyokumen, *s, 0);
}

void TTsumeUndo(Sashite* s) { UndoSashite(T.kyokumen, *s, 0); }

bool TTsumeMudaAiCandidate(const Sashite* drop) {
    if (!IsDrop(drop)) return false;
    const Kyokumen& k = *T.kyokumen;
    const EffectEntry& e = k.KikiAt(drop->to_x, drop->to_y);
    const int own = e.direct[TsumeSides.defender], theirs = e.direct[TsumeSides.attacker];
    if (own >= theirs) return false;
    if (own == 0) return true;
    int kx, ky;
    DefenderKing(k, &kx, &ky);
    return own == 1 && Neighbours(drop->to_x, drop->to_y, kx, ky);
}

// ---------------------------------------------------------------------------
// List helpers

Sashite* TTsumeRemoveSameSquareDrops(Sashite* head, Sashite* m, int* count) {
    for (Sashite* s = m->next; s;) {
        Sashite* next = s->next;
        if (IsDrop(s) && s->to_x == m->to_x && s->to_y == m->to_y) {
            head = Unlink(head, s);
            --*count;
        }
        s = next;
    }
    return head;
}

void TTsumeFlagTwin(Sashite* c) {
    for (Sashite* s = c->next; s; s = s->next)
        if (s->from_x == c->from_x && s->from_y == c->from_y && s->to_x == c->to_x && s->to_y == c->to_y)
            s->flags = TTsumeUndecided;
}

void TTsumeFlagDropsPawn(Sashite* d) {
    for (Sashite* s = d->next; s; s = s->next)
        if (IsDrop(s) && s->to_x == d->to_x && s->to_y == d->to_y && DropKind(s) != KomaKAKU && DropKind(s) != KomaKEI)
            s->flags = TTsumeUndecided;
}

void TTsumeFlagDropsLance(Sashite* d) {
    for (Sashite* s = d->next; s; s = s->next)
        if (IsDrop(s) && s->to_x == d->to_x && s->to_y == d->to_y && DropKind(s) == KomaHISHA)
            s->flags = TTsumeUndecided;
}

Sashite* TTsumePruneFrontierChecks(const Kyokumen& k, Sashite* checks, int* count) {
    const int a = TsumeSides.attacker, d = TsumeSides.defender;
    int kx, ky;
    if (!FindOu(k, d, &kx, &ky)) return checks;
    // The king's free flights: neighbours on the board without a defender
    // piece that the attacker does not attack directly.
    bool flight[3][3] = {};
    int flights = 0;
    for (int dx = -1; dx <= 1; ++dx)
        for (int dy = -1; dy <= 1; ++dy) {
            const int x = kx + dx, y = ky + dy;
            if ((dx | dy) == 0 || x < 1 || x > 9 || y < 1 || y > 9) continue;
            if (IsKomaOf(k.CodeAt(x, y), d) || k.KikiAt(x, y).direct[a] > 0) continue;
            flight[dx + 1][dy + 1] = true;
            ++flights;
        }
    for (Sashite* c = checks; c;) {
        Sashite* next = c->next;
        bool cut = false;
        const bool near = Neighbours(c->to_x, c->to_y, kx, ky);
        if (IsDrop(c)) {
            const int kind = DropKind(c);
            if (near && k.KikiAt(c->to_x, c->to_y).direct[a] == 0) {
                cut = true;
            } else if (kind == KomaKEI) {
                cut = flights > 0;
            } else if ((kind == KomaHISHA && !near) || kind == KomaKAKU || kind == KomaKYOU) {
                // Flights off the check's line (toward the checker and away).
                const int sx = (c->to_x > kx) - (c->to_x < kx), sy = (c->to_y > ky) - (c->to_y < ky);
                int off_line = flights;
                if (flight[sx + 1][sy + 1]) --off_line;
                if (flight[1 - sx][1 - sy]) --off_line;
                cut = off_line > 0;
            }
        } else if (near && k.KikiAt(c->to_x, c->to_y).total[a] == 1) {
            cut = true;
        }
        if (cut) {
            checks = Unlink(checks, c);
            --*count;
        }
        c = next;
    }
    return checks;
}

Sashite* TTsumeSortByResult(Sashite* list) {
    Sashite* sorted = nullptr;
    Sashite* tail = nullptr;
    for (Sashite* m = list; m;) {
        Sashite* next = m->next;
        // Behind the last one whose result is not larger (stable).
        Sashite* after = tail;
        while (after && after->flags > m->flags) after = after->prev;
        if (!after) {
            m->prev = nullptr;
            m->next = sorted;
            if (sorted) sorted->prev = m;
            sorted = m;
            if (!tail) tail = m;
        } else {
            m->prev = after;
            m->next = after->next;
            if (after->next) after->next->prev = m;
            after->next = m;
            if (after == tail) tail = m;
        }
        m = next;
    }
    return sorted;
}

Sashite* TTsumeHashMoveFirst(const Kyokumen& k, Sashite* evasions, int hint, int count) {
    (void)count;
    const int a = TsumeSides.attacker, d = TsumeSides.defender;
    int kx, ky;
    DefenderKing(k, &kx, &ky);
    Sashite* quiet = evasions;
    while (quiet && quiet->his_koma != KomaNASHI) quiet = quiet->next;
    if (quiet) {
        for (Sashite* m = quiet->next; m;) {
            Sashite* next = m->next;
            if (m->his_koma != KomaNASHI) {
                evasions = Unlink(evasions, m);
                evasions = InsertBefore(evasions, quiet, m);
            } else if (IsDrop(m)) {
                const EffectEntry& e = k.KikiAt(m->to_x, m->to_y);
                if ((e.direct[d] > 0 && e.direct[d] >= e.direct[a]) || !Neighbours(m->to_x, m->to_y, kx, ky)) {
                    evasions = Unlink(evasions, m);
                    evasions = InsertBefore(evasions, quiet, m);
                    break;
                }
            }
            m = next;
        }
    }
    if (hint != 0)
        for (Sashite* m = evasions; m; m = m->next)
            if (TTsumeRefutationCode(m) == hint) return MoveToFront(evasions, m);
    return evasions;
}

Sashite* TTsumeCapturesFirst(const Kyokumen& k, Sashite* checks) {
    if (!checks) return checks;
    const int a = TsumeSides.attacker, d = TsumeSides.defender;
    for (Sashite* m = checks->next; m;) {
        Sashite* next = m->next;
        if (m->his_koma != KomaNASHI) {
            const EffectEntry& e = k.KikiAt(m->to_x, m->to_y);
            if (e.direct[d] < e.direct[a] && (m->from_x != checks->from_x || m->from_y != checks->from_y))
                checks = MoveToFront(checks, m);
        }
        m = next;
    }
    return checks;
}

// ---------------------------------------------------------------------------
// The futile-interposition test

namespace {

// The attacker's move of piece `number` to (x, y), promoting where it may.
Sashite CaptureSubstitute(const Kyokumen& k, int number, int x, int y) {
    const KomaEntry& p = k.koma[number];
    const int code = KomaNoOwner(p.code);
    const bool promotes = !(p.code & KomaNARI) && code != KomaKIN && code != KomaOU &&
                          (InZone(TsumeSides.attacker, p.y) || InZone(TsumeSides.attacker, y));
    return BoardSashite(k, p.x, p.y, x, y, promotes ? 1 : 0);
}

// Whether an unpromoted piece may stand on rank y.
bool MayStayOn(int code, int side, int y) {
    const int last = side == 0 ? 1 : 9, second = side == 0 ? 2 : 8;
    switch (KomaNoOwner(code)) {
    case KomaFU:
    case KomaKYOU: return y != last;
    case KomaKEI: return y != last && y != second;
    default: return true;
    }
}

// 0 futile (mated), 30000 not, 30001 aborted: the attacker's move m to the
// drop square, searched from the defender's evasions when it checks.
int TrySubstitute(Sashite* m, int e) {
    Kyokumen& k = *T.kyokumen;
    const int a = TsumeSides.attacker, d = TsumeSides.defender;
    TTsumeKeyDoSashite(&T.key, m);
    TTsumeDo(m);
    int r = TTsumeNoMate;
    if (!IsOute(k, a) && IsOute(k, d)) {
        int q = 0;
        Sashite* evasions = GenOuteEscapeSashite(k, &q, BufferTop());
        if (q == 0 || T.ply > TTsumeMudaAiPlyLimit) {
            r = TTsumeMate;
        } else if (T.used + q > TTsumeMoveLimit || T.ply >= TTsumePlyLimit) {
            r = TTsumeAborted;
        } else {
            T.line[T.ply] = *m;
            T.used += q;
            ++T.ply;
            int t, rem, value;
            const int s = TTsumeAndNode(e, q, evasions, &t, &rem, &value);
            --T.ply;
            T.used -= q;
            if (s == TTsumeMate || s > TTsumeNoMate) r = s;
            if (s == TTsumePawnDropOnly) r = TTsumePawnDropOnly;
        }
    }
    TTsumeUndo(m);
    TTsumeKeyUndoSashite(&T.key, m);
    return r;
}

}  // namespace

int TTsumeIsMudaAi(Sashite* drop, int e) {
    Kyokumen& k = *T.kyokumen;
    const int a = TsumeSides.attacker, d = TsumeSides.defender;
    const int x = drop->to_x, y = drop->to_y;
    int kx, ky;
    DefenderKing(k, &kx, &ky);
    // The attacker moves instead, as though the square were empty.
    const int saved_teban = k.teban;
    k.teban = static_cast<std::uint8_t>(a);
    T.key.w2 ^= 1u << 21;
    int attackers[MaxAttackers];
    int n = 0;
    {
        const EffectEntry& ee = k.KikiAt(x, y);
        for (int i = ee.direct[a] - 1; i >= 0; --i) {
            const int number = ee.attackers[a][i];
            if (KomaKind(k.koma[number].code) != KomaOU) attackers[n++] = number;
        }
    }
    int answer = TTsumeNoMate;
    if (Neighbours(x, y, kx, ky)) {
        for (int i = 0; i < n && answer == TTsumeNoMate; ++i) {
            Sashite m = CaptureSubstitute(k, attackers[i], x, y);
            TTsumeDo(&m);
            if (!IsOute(k, a) && IsOute(k, d) && !HasOuteEscape(k)) answer = TTsumeMate;
            TTsumeUndo(&m);
        }
    }
    for (int i = 0; i < n && answer == TTsumeNoMate; ++i) {
        Sashite m = CaptureSubstitute(k, attackers[i], x, y);
        int r = TrySubstitute(&m, e);
        if (r == TTsumeNoMate || r == TTsumePawnDropOnly) {
            const int code = KomaNoOwner(m.my_koma);
            const bool twin = m.promote && code != KomaFU && code != KomaKEI &&
                              (r == TTsumePawnDropOnly || (code != KomaHISHA && code != KomaKAKU)) &&
                              MayStayOn(m.my_koma, a, y);
            if (twin) {
                m.promote = 0;
                r = TrySubstitute(&m, e);
            }
        }
        if (r == TTsumeMate || r > TTsumeNoMate) answer = r;
    }
    T.key.w2 ^= 1u << 21;
    k.teban = static_cast<std::uint8_t>(saved_teban);
    return answer;
}

// ---------------------------------------------------------------------------
// The attacker node

namespace {

// Marks what a refuted check makes pointless: the defender took the
// checking piece on its square.
void FlagAfterRefutation(Sashite* c, int refutation) {
    if (refutation == 0) return;
    int rx, ry;
    RefutationSquare(refutation, &rx, &ry);
    if (rx != c->to_x || ry != c->to_y) return;
    if (c->promote)
        TTsumeFlagTwin(c);
    else if (IsDrop(c) && DropKind(c) == KomaKYOU)
        TTsumeFlagDropsLance(c);
    else if (IsDrop(c) && DropKind(c) == KomaFU)
        TTsumeFlagDropsPawn(c);
}

// At the frontier: drops the futile interpositions at the head of the
// evasions.  0 when none is left (the check mates), 30001 aborted, else 1
// with *q the evasions left.
int DropFutileHeads(Sashite** evasions, int* q, int e) {
    while (*evasions && TTsumeMudaAiCandidate(*evasions)) {
        const int muda = TTsumeIsMudaAi(*evasions, e);
        if (muda > TTsumeNoMate) return muda;
        if (muda != TTsumeMate) break;
        Sashite* drop = *evasions;
        *evasions = TTsumeRemoveSameSquareDrops(*evasions, drop, q);
        *evasions = Unlink(*evasions, drop);
        --*q;
    }
    return *evasions ? 1 : 0;
}

}  // namespace

int TTsumeOrNode(int e, Sashite* checks, int* tekazu, int* remmochi) {
    if (TTsumeTimeUp()) return TTsumeAborted;
    Kyokumen& k = *T.kyokumen;
    const int p = T.ply;
    if (p >= TTsumePlyLimit) return TTsumeAborted;
    const int depth = T.max_depth + e - p;
    const bool inside = p < e + T.max_depth;
    int kx, ky;
    DefenderKing(k, &kx, &ky);
    int r = TTsumeNoMate;
    for (Sashite* c = checks; c; c = c->next) {
        if (c->flags == TTsumeUndecided) continue;
        if (p >= 2 && TsumeUndoesLastExchange(&T.line[p - 2], &T.line[p - 1], c)) continue;
        if (r != TTsumePawnDropOnly && NeedlessNonPromotion(c)) {
            c->flags = TTsumeUndecided;
            continue;
        }
        if (T.previous_result != TTsumeDistancePruned && DistantDrop(c, kx, ky)) {
            if (r == TTsumeNoMate) r = TTsumeDistancePruned;
            continue;
        }
        TTsumeKeyDoSashite(&T.key, c);
        int value = 0, known = -1;
        TTsumeHashLookup(T.key, depth, &value, &known);
        if (known == TTsumeMate) {
            *tekazu = value & 0xFF;
            *remmochi = value >> 8 & 0xFF;
            T.line[p] = *c;
            T.line[p + 1].from_x = TTsumeLineBreak;
            TTsumeKeyUndoSashite(&T.key, c);
            return TTsumeMate;
        }
        if (known >= 0 && !(known == TTsumeDistancePruned && known == T.previous_result)) {
            if (known < r) r = known;
            TTsumeKeyUndoSashite(&T.key, c);
            continue;
        }
        TTsumeDo(c);
        int q = 0;
        Sashite* evasions = GenOuteEscapeSashite(k, &q, BufferTop());
        const int generated = q;
        int s = TTsumeNoMate;  // what c came to
        int refutation = 0;
        if (q == 0) {
            // A pawn drop that mates is no mate.
            s = IsDrop(c) && DropKind(c) == KomaFU ? TTsumePawnDropOnly : TTsumeMate;
        } else if (inside) {
            const bool single = T.extend && !T.defender_mode && q == 1 && e + T.max_depth < TTsumeExtensionEnd;
            T.line[p] = *c;
            if (q >= 2) evasions = TTsumeHashMoveFirst(k, evasions, value, q);
            T.used += generated;
            ++T.ply;
            if (T.used > TTsumeMoveLimit)
                s = TTsumeAborted;
            else
                s = TTsumeAndNode(single ? e + 2 : e, q, evasions, tekazu, remmochi, &refutation);
            --T.ply;
            T.used -= generated;
            if (s <= TTsumeNoMate) {
                if (TTsumeHashNeedsCollection()) TTsumeHashGC();
                TTsumeHashStore(T.key, depth, refutation, s);
                c->flags = static_cast<std::uint16_t>(s);
            }
            if (s == TTsumeMate) {
                // The defender node has set the length and the line.
                T.line[p] = *c;
                TTsumeUndo(c);
                TTsumeKeyUndoSashite(&T.key, c);
                return s;
            }
        } else {
            T.used += generated;
            ++T.ply;
            const int left = DropFutileHeads(&evasions, &q, e);
            --T.ply;
            T.used -= generated;
            s = left == 0 ? TTsumeMate : left > TTsumeNoMate ? left : 3 * q;
        }
        if (s == TTsumeMate) {
            *tekazu = p + 1;
            *remmochi = TTsumeRemMochi(k);
            T.line[p] = *c;
        }
        TTsumeUndo(c);
        TTsumeKeyUndoSashite(&T.key, c);
        if (s == TTsumeMate || s > TTsumeNoMate) return s;
        if (s < r) r = s;
        if (inside && r != TTsumePawnDropOnly) FlagAfterRefutation(c, refutation);
    }
    return r;
}

// ---------------------------------------------------------------------------
// The defender node

int TTsumeAndNode(int e, int n, Sashite* evasions, int* tekazu, int* remmochi, int* value) {
    *tekazu = 0;
    *remmochi = 1000;
    *value = 0;
    if (TTsumeTimeUp()) return TTsumeAborted;
    Kyokumen& k = *T.kyokumen;
    const int p = T.ply;
    if (p >= TTsumePlyLimit) return TTsumeAborted;
    int r = TTsumeMate;
    bool searched = false;
    int saved_length = 0;  // entries of the best sub-line kept (from ply p)
    bool saved_break = false;
    Sashite* saved = T.best_lines[p];
    for (Sashite* v = evasions; v; v = v->next) {
        --n;
        if (r != TTsumePawnDropOnly && TTsumeMudaAiCandidate(v)) {
            const int muda = TTsumeIsMudaAi(v, e);
            if (muda > TTsumeNoMate) return muda;
            if (muda == TTsumeMate) {
                evasions = TTsumeRemoveSameSquareDrops(evasions, v, &n);
                continue;
            }
        }
        searched = true;
        TTsumeKeyDoSashite(&T.key, v);
        TTsumeDo(v);
        int q = 0;
        Sashite* checks = TTsumeGenAttackerMoves(k, &q, BufferTop());
        const int generated = q;
        bool pruned = false;
        int s = TTsumeNoMate;
        int t = 0, m = 0;
        if (q > 0 && p + 1 >= T.max_depth + e) {
            checks = TTsumePruneFrontierChecks(k, checks, &q);
            pruned = q != generated;
            if (q == 0) s = -1;  // nothing can mate at once
        } else if (q > 1) {
            checks = TTsumeCapturesFirst(k, checks);
        }
        if (q > 0) {
            for (Sashite* c = checks; c; c = c->next) c->flags = 0;
            T.line[p] = *v;
            T.used += generated;
            ++T.ply;
            s = T.used > TTsumeMoveLimit ? TTsumeAborted : TTsumeOrNode(e, checks, &t, &m);
            --T.ply;
            T.used -= generated;
        }
        TTsumeUndo(v);
        TTsumeKeyUndoSashite(&T.key, v);
        if (s > TTsumeNoMate) return s;
        if (generated == 0 || s < 0) {
            *value = TTsumeRefutationCode(v);
            return generated == 0 ? TTsumeNoMate : r + 3 * n + 3;
        }
        if (s > TTsumePawnDropOnly) {
            // v escapes within this depth.
            if (s >= TTsumeUndecided)
                r = s == TTsumeNoMate && pruned ? TTsumeUndecided : s;
            else
                r = r + s + 3 * n;
            *value = TTsumeRefutationCode(v);
            return r;
        }
        if (s > r) r = s;
        if (s == TTsumeMate && (t > *tekazu || (t == *tekazu && m < *remmochi))) {
            *tekazu = t;
            *remmochi = m;
            *value = t + 256 * m;
            saved_length = 0;
            saved_break = false;
            for (int i = p; i < t && i < TTsumeLineSize; ++i) {
                saved[saved_length++] = T.line[i];
                if (T.line[i].from_x == TTsumeLineBreak) {
                    saved_break = true;
                    break;
                }
            }
        }
    }
    if (r != TTsumeMate) return r;
    if (!searched) {
        // Every evasion was a futile interposition.
        *tekazu = p;
        *remmochi = TTsumeRemMochi(k);
        *value = p + 256 * *remmochi;
    }
    if (*tekazu > p) {
        for (int i = 0; i < saved_length; ++i) T.line[p + i] = saved[i];
        if (saved_break) T.line[p + saved_length - 1].from_x = TTsumeLineBreak;
    }
    return TTsumeMate;
}
