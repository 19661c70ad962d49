/*
 * Turns an offered exchange and its reply into a packed key, 0 meaning no exchange, and tests
 * whether a later move bears on that exchange. The key functions return the key without storing
 * it; the hit tests read the shared ExchangeKey, which must be set before they run. The position
 * variant also extends the target list of the ply before ChangedSquarePly, the same list the hit
 * tests read. A hit is landing on a target, attacking one that counts, or, when flag is set,
 * matching a part of the key.
 */
#include "engine/search/exchange_key.h"

#include "engine/board/domove.h"

namespace {

bool OnBoard(int x, int y) { return x >= 1 && x <= 9 && y >= 1 && y <= 9; }
bool IsPass(const Sashite& m) { return m.from_x == SashitePassX; }
bool IsPawnMove(const Sashite& m) { return m.from_x > 0 && KomaNoOwner(m.my_koma) == KomaFU; }

// The key's answer part from r.
std::uint32_t AnswerPart(const Sashite& r) {
    // A drop has no origin square, so it is stored as origin 0,0, which no board square can match
    // later.
    const int fx = r.from_x > 0 ? r.from_x : 0;
    const int fy = r.from_x > 0 ? r.from_y : 0;
    return ExchangeKeyAnswer(fx, fy, r.to_x, r.to_y);
}

// The key for an offer that captured; false when the capture offers no
// exchange (it was not made by a more valuable piece).
bool CaptureKey(const Sashite& offer, std::uint32_t k, std::uint32_t* out) {
    // Kinds run from rook 1 down to pawn 7, so a smaller number is the more valuable piece. A
    // bishop (2) taking a silver (4) passes and adds the part for 4; a silver taking a bishop
    // fails because 4 >= 2. A promoted pawn taken has kind 7 but is not a plain pawn, so it goes
    // through the comparison yet adds no captured part.
    const int captured = KomaKind(offer.his_koma);
    const bool pawn_taken = KomaNoOwner(offer.his_koma) == KomaFU;
    if (IsPawnMove(offer) || !pawn_taken) {
        // Only a capture by a more valuable piece offers an exchange.
        if (KomaKind(offer.my_koma) >= captured) return false;
        *out = captured != KomaFU ? k + ExchangeKeyCapturedPart(captured) : k;
        return true;
    }
    *out = k;
    // A plain pawn taken by anything but a pawn is accepted whatever the capturer's value, the
    // king included.
    return true;
}

std::uint32_t ExchangeKeyOf(const Kyokumen* pos, const Sashite& offer, const Sashite& r) {
    if (IsPass(offer) || IsPass(r)) return 0;
    // The reply must land on the square the offer moved to; otherwise nothing was exchanged there.
    if (r.to_x != offer.to_x || r.to_y != offer.to_y) return 0;
    const std::uint32_t k = AnswerPart(r);
    if (offer.from_x == 0) return k;
    if (KomaNoOwner(offer.his_koma) == 0) {
        // The origin was vacated by the offer, so lines through it become targets. A dropped offer
        // returned earlier because it vacates nothing.
        if (pos) RecordLineTargetSquares(*pos, offer.from_x, offer.from_y);
        return IsPawnMove(offer) ? k + ExchangeKeyPawnFilePart(offer.to_x) : k;
    }
    std::uint32_t key;
    // Leaving before the recording keeps the ply list unchanged when the capture is no exchange.
    if (!CaptureKey(offer, k, &key)) return 0;
    if (pos) RecordLineTargetSquares(*pos, offer.from_x, offer.from_y);
    return key;
}

// Index of the list in use, one ply before ChangedSquarePly, or -1 when that falls outside the
// array. Callers treat -1 as an empty list.
int TargetPly() {
    const int p = ChangedSquarePly - 1;
    return (p >= 0 && p < ChangedSquarePlies) ? p : -1;
}

}  // namespace

std::uint32_t CalcExchangeKeyAndLines(const Kyokumen& pos, const Sashite& offer, const Sashite& r) {
    return ExchangeKeyOf(&pos, offer, r);
}

std::uint32_t CalcExchangeKey(const Sashite& offer, const Sashite& r) { return ExchangeKeyOf(nullptr, offer, r); }

// Key for a reply that needs a preparing move: r must start where between landed and end on the
// offer's square. A between that captures on the board gives 0, as does a drop after a pawn offer.
// No lines are recorded, since there is no position to read.
std::uint32_t CalcReplyExchangeKey(const Sashite& offer, const Sashite& between, const Sashite& r) {
    if (IsPass(offer) || IsPass(between) || IsPass(r)) return 0;
    if (between.from_x > 0 && KomaNoOwner(between.his_koma) != 0) return 0;
    if (between.from_x == 0 && IsPawnMove(offer)) return 0;
    if (r.from_x != between.to_x || r.from_y != between.to_y) return 0;
    if (r.to_x != offer.to_x || r.to_y != offer.to_y) return 0;
    const std::uint32_t k = AnswerPart(r);
    if (offer.from_x == 0) return k;
    if (KomaNoOwner(offer.his_koma) == 0) return IsPawnMove(offer) ? k + ExchangeKeyPawnFilePart(offer.to_x) : k;
    std::uint32_t key;
    return CaptureKey(offer, k, &key) ? key : 0;
}

// ---------------------------------------------------------------------------
int IsSquareInPlyList(int x, int y) {
    const int p = TargetPly();
    if (p < 0) return 0;
    for (const ChangedSquare* r = ChangedSquareList.ply[p].head; r; r = r->next)
        if (r->x == x && r->y == y) return 1;
    return 0;
}

// Extends each line attack of the side to move on (x, y) onward in the same direction, adding
// squares to the ply list. The walk starts on (x, y) itself, stops before an own piece and
// includes the first enemy piece.
void RecordLineTargetSquares(const Kyokumen& pos, int x, int y) {
    const int p = TargetPly();
    if (p < 0 || !OnBoard(x, y)) return;
    ChangedSquarePlyList& list = ChangedSquareList.ply[p];
    const int s = pos.teban;
    const EffectEntry& e = pos.KikiAt(x, y);
    for (int i = 0; i < e.direct[s]; ++i) {
        const KomaEntry& a = pos.koma[e.attackers[s][i]];
        const int kind = KomaNoOwner(a.code);
        // A dragon's diagonal and a horse's orthogonal attacks are single steps, so they do not
        // continue past the square.
        const bool orth = a.x == x || a.y == y;
        if (!(kind == KomaHISHA || kind == KomaKAKU || kind == KomaKYOU || (kind == KomaRYU && orth) ||
              (kind == KomaUMA && !orth)))
            continue;
        const int d = DirectionFromTo(a.x, a.y, x, y);
        if (d < 0) continue;
        const int dx = DirectionTable[d].dx;
        const int dy = DirectionTable[d].dy;
        for (int vx = x, vy = y; OnBoard(vx, vy); vx += dx, vy += dy) {
            const int code = pos.CodeAt(vx, vy);
            if (code != 0 && IsKomaOf(code, s)) break;
            // Each square has one fixed node per ply, so comparing pointers detects duplicates;
            // linking a node twice would corrupt the list. Only the links are written here, so the
            // node's x and y must already be set.
            ChangedSquare* rec = &ChangedSquareList.squares[p][KikiIndex(vx, vy)];
            ChangedSquare* tail = nullptr;
            bool present = false;
            for (ChangedSquare* q = list.head; q; q = q->next) {
                if (q == rec) present = true;
                tail = q;
            }
            if (!present) {
                rec->next = nullptr;
                rec->prev = tail;
                if (tail) {
                    tail->next = rec;
                } else {
                    list.head = rec;
                }
                ++list.count;
            }
            if (code != 0) break;
        }
    }
}

// ---------------------------------------------------------------------------
namespace {

// Snapshot of the target squares and key origin for testing one move by side s. Squares recorded
// after construction are not seen. With no valid ply the target set is empty, though the key
// origin can still be hit.
struct HitTest {
    const Kyokumen& pos;
    int s;
    int o;
    int fwd;
    int depth;
    bool by_code;
    int number;    // the moving piece (board test), else -1
    int origin_x;  // the key's stored origin
    int origin_y;
    bool target[81];

    HitTest(const Kyokumen& k, int d, bool code_test, int n)
        : pos(k),
          s(k.teban),
          o(k.teban ^ 1),
          fwd(k.teban == 0 ? -1 : 1),
          depth(d),
          by_code(code_test),
          number(n),
          origin_x(ExchangeKeyFromX(ExchangeKey)),
          origin_y(ExchangeKeyFromY(ExchangeKey)),
          target{} {
        const int p = TargetPly();
        if (p < 0) return;
        for (const ChangedSquare* r = ChangedSquareList.ply[p].head; r; r = r->next)
            if (OnBoard(r->x, r->y)) target[KikiIndex(r->x, r->y)] = true;
    }

    bool IsTarget(int x, int y) const { return target[KikiIndex(x, y)]; }

    bool EnemyPawnAhead(int x, int y) const {
        const int ay = y + fwd;
        return OnBoard(x, ay) && pos.CodeAt(x, ay) == (KomaFU | KomaOwnerBit(o));
    }

    // How a target square counts: own piece no, enemy piece yes, empty by
    // rule A (depth > 3 and no enemy pawn ahead) or rule B (depth > 3, or no
    // enemy pawn ahead).  The by-code test never counts empty squares.
    bool Counts(int x, int y, bool rule_b) const {
        // With an enemy pawn ahead of an empty square, depth 5 counts under rule B but not under
        // A. At depth 2 rule A counts no empty square, while B still counts those without such a
        // pawn.
        const int code = pos.CodeAt(x, y);
        if (code != 0) return !IsKomaOf(code, s);
        if (by_code) return false;
        if (rule_b) return depth > 3 || !EnemyPawnAhead(x, y);
        return depth > 3 && !EnemyPawnAhead(x, y);
    }

    // True when the moving piece attacks the square from where it stands now, so the move adds no
    // new attack. Drops and the by-code test have no such piece.
    bool AlreadyAttacks(int x, int y) const {
        if (by_code || number < 0) return false;
        const EffectEntry& e = pos.KikiAt(x, y);
        for (int i = 0; i < e.direct[s]; ++i)
            if (e.attackers[s][i] == number) return true;
        return false;
    }

    bool IsKeyOrigin(int x, int y) const {
        if (x != origin_x || y != origin_y) return false;
        // The board test ignores an origin on the edge of the board; the by-code test accepts any.
        return by_code || (x != 1 && x != 9 && y != 1 && y != 9);
    }

    // Steps of the kind's movement row.
    bool Steps(int kind, int x, int y, bool skip_attacked, bool rule_b) const {
        const KomaMove& mv = KomaMoveTable[kind];
        // Movement rows are in sente's view, so both offsets are negated for gote.
        const int m = s == 0 ? 1 : -1;
        for (int i = 0; i < mv.step_count; ++i) {
            const int vx = x + m * mv.steps[i][0];
            const int vy = y + m * mv.steps[i][1];
            if (!OnBoard(vx, vy)) continue;
            if (skip_attacked && AlreadyAttacks(vx, vy)) continue;
            if (IsTarget(vx, vy) && Counts(vx, vy, rule_b)) return true;
        }
        return false;
    }

    // Directions 0 to 3 are orthogonal and 4 to 7 diagonal. Reaching the key's origin is a hit
    // even if that square is not in the target list.
    bool Lines(bool orthogonal, int x, int y, bool rule_b) const {
        const int first = orthogonal ? 0 : 4;
        for (int d = first; d < first + 4; ++d) {
            const int dx = DirectionTable[d].dx;
            const int dy = DirectionTable[d].dy;
            for (int vx = x + dx, vy = y + dy; OnBoard(vx, vy); vx += dx, vy += dy) {
                if (AlreadyAttacks(vx, vy)) continue;
                if (IsKeyOrigin(vx, vy)) return true;
                if (IsTarget(vx, vy) && Counts(vx, vy, rule_b)) return true;
                if (pos.CodeAt(vx, vy) != 0) break;
            }
        }
        return false;
    }

    // Rook lines and horse steps use the looser rule B; the other step and line tests use rule A.
    // Only dragon and horse steps skip squares already attacked.
    bool Attacks(int kind, int x, int y) const {
        switch (kind) {
        case KomaKIN:
        case KomaNARIGIN:
        case KomaNARIKEI:
        case KomaNARIKYOU:
        case KomaTOKIN:
        case KomaGIN:
        case KomaKEI: return Steps(kind, x, y, false, false);
        case KomaFU: {
            const int vy = y + fwd;
            if (!OnBoard(x, vy) || !IsTarget(x, vy)) return false;
            // Deep in the board test a pawn hits the target ahead whatever stands there; otherwise
            // an enemy piece must be on it.
            if (!by_code && depth > 3) return true;
            const int code = pos.CodeAt(x, vy);
            return code != 0 && IsKomaOf(code, o);
        }
        case KomaKYOU:
            for (int vy = y + fwd; OnBoard(x, vy); vy += fwd) {
                if (IsTarget(x, vy) && Counts(x, vy, false)) return true;
                if (pos.CodeAt(x, vy) != 0) break;
            }
            return false;
        case KomaHISHA: return Lines(true, x, y, true);
        case KomaKAKU: return Lines(false, x, y, false);
        case KomaRYU: return Steps(KomaRYU, x, y, true, false) || Lines(true, x, y, true);
        case KomaUMA: return Steps(KomaUMA, x, y, true, true) || Lines(false, x, y, false);
        // A king hits only by landing on a target, which the callers test first.
        default: return false;
        }
    }
};

// The tests of a drop or board move on the exchange itself.
bool ExchangeTests(const Kyokumen& pos, int code, int x, bool with_origin, int y) {
    const std::uint32_t key = ExchangeKey;
    if (KomaNoOwner(code) == KomaFU && x == ExchangeKeyPawnFile(key)) return true;
    if (KomaNoOwner(code) == ExchangeKeyCapturedKind(key)) return true;
    if (with_origin && x == ExchangeKeyFromX(key) && y == ExchangeKeyFromY(key)) {
        const int ex = ExchangeKeyToX(key);
        const int ey = ExchangeKeyToY(key);
        if (OnBoard(ex, ey)) {
            const int there = KomaNoOwner(pos.CodeAt(ex, ey));
            if (there == KomaFU || there == KomaKYOU || there == KomaKEI) return true;
        }
    }
    return false;
}

}  // namespace

int MoveHitsTargetSquares(const Kyokumen& pos, int number, int promote, int flag, int x, int y, int depth) {
    if (!OnBoard(x, y) || number < 0 || number >= KomaCount) return 0;
    int code = pos.koma[number].code;
    // A piece in hand keeps the code it had on the board (perhaps the
    // opponent's, perhaps promoted); a drop is the plain kind of the side.
    if (flag) code = KomaKind(code) | KomaOwnerBit(pos.teban);
    if (flag && ExchangeTests(pos, code, x, true, y)) return 1;
    HitTest t(pos, depth, false, flag ? -1 : number);
    if (t.IsTarget(x, y)) return 1;
    // OR-ing the promotion bit leaves an already promoted piece unchanged. The board is read as it
    // stands in pos, with the moving piece still on its old square.
    const int kind = KomaNoOwner(code) | (promote ? KomaNARI : 0);
    return t.Attacks(kind, x, y) ? 1 : 0;
}

int MoveHitsTargetSquaresByCode(const Kyokumen& pos, int code, int promote, int flag, int x, int y) {
    if (!OnBoard(x, y)) return 0;
    if (flag && ExchangeTests(pos, code, x, false, y)) return 1;
    // Depth 0 has no effect here, because the by-code test never counts empty squares. The code is
    // used as passed, so a drop must come as the unpromoted kind to match the key.
    HitTest t(pos, 0, true, -1);
    if (t.IsTarget(x, y)) return 1;
    const int kind = KomaNoOwner(code) | (promote ? KomaNARI : 0);
    return t.Attacks(kind, x, y) ? 1 : 0;
}
