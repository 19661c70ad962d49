// Proof replay on similar positions and the futile-interposition test of
// the in-game mate search.  The model position is a light copy on top of
// NTsumeStack; its moves are made without effect records.
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "engine/board/oute.h"
#include "engine/tsume/ntsume_internal.h"

namespace {

// Returns null while no model is pushed, so callers that may run outside a simulation must test
// the result before using it.
Kyokumen* Top() { return NTsumeStackTop >= 0 ? &NTsumeStack[NTsumeStackTop] : nullptr; }

int Owner(int code) { return (code & KomaSENTE) ? 0 : 1; }

bool IsPawnDrop(const Sashite* m) { return m && m->from_x == 0 && KomaKind(m->my_koma) == KomaFU; }

// Only the key and the move pointer are set up and the board is not touched, so this works both
// before NTsumeDo, to probe the table cheaply, and after it. The child keeps the pointer itself
// and not a copy, so the move must outlive the work done below it.
void SetChild(NTsumeNode* node, Sashite* m) {
    NTsumeNode* child = node + 1;
    child->key = node->key;
    NTsumeKeyDoSashite(&child->key, m);
    child->move = m;
}

#ifdef NTSUME_CHECK_KEYS
// Compares the incrementally updated child key with one computed afresh from the real board, so it
// is meaningful only after both NTsumeDo and SetChild have run for m.
void CheckMade(NTsumeNode* node, const Sashite* m, int line) {
    HashKey real;
    NTsumeHashKey(&NTsumeKyokumen, &real);
    if (!(real == (node + 1)->key)) {
        std::fprintf(stderr, "line %d ply %d move %d,%d->%d,%d my %d koma %x his %d hk %x prom %d\n", line, node->ply,
                     m->from_x, m->from_y, m->to_x, m->to_y, m->my_number, m->my_koma, m->his_number, m->his_koma,
                     m->promote);
        std::abort();
    }
}
#define CHECK_MADE(node, m) CheckMade(node, m, __LINE__)
#else
#define CHECK_MADE(node, m) ((void)0)
#endif

bool IsSliderCode(int code) {
    const int c = code & 0x9f;
    return c == KomaHISHA || c == KomaRYU || c == KomaKAKU || c == KomaUMA || c == KomaKYOU;
}

// Reads the effect table, which NTsumePushKyokumen does not copy. It therefore suits the real
// position, while questions about a model go to NTsumePieceReaches.
bool DirectAttacker(const Kyokumen& k, int x, int y, int side, int piece) {
    const EffectEntry& e = k.kiki[KikiIndex(x, y)];
    for (int j = 0; j < e.direct[side]; ++j)
        if (e.attackers[side][j] == piece) return true;
    return false;
}

bool DropAllowed(const Kyokumen& k, int side, int kind, int x, int y) {
    if (k.BanAt(x, y) != NumberNASHI) return false;
    // Counts ranks from the side's own far edge, so one test serves both sides. For side 1 a
    // knight on y = 8 gives far = 2 and is refused, because it could never move again; on y = 7
    // far is 3 and the drop passes.
    const int far = side == 0 ? y : 10 - y;
    if (kind == KomaKEI && far <= 2) return false;
    if ((kind == KomaKYOU || kind == KomaFU) && far <= 1) return false;
    // Two unpromoted pawns of one side on a file are illegal in shogi, hence the test of the pawn
    // entry for this file.
    if (kind == KomaFU && k.fu_file[side][x] != 0) return false;
    return true;
}

bool HandPiece(const KomaEntry& e) { return e.x == KomaInHand; }

bool SameEntry(const KomaEntry& a, const KomaEntry& b) {
    // Two entries in hand count as equal whoever owns them. A difference between the hands thus
    // never enters the piece list; NTsumeMatchTableMove finds it by comparing the hand counts
    // instead.
    if (HandPiece(a) && HandPiece(b)) return true;
    return a.x == b.x && a.y == b.y && a.code == b.code;
}

int CopyList(const int* list, int count, int* out) {
    const int n = std::min(count, KomaCount);
    for (int i = 0; i < n; ++i) out[i] = list[i];
    return n;
}

// Stores a mated defender node reached in a simulation; 1 when it is a mate
// (not a pawn-drop mate).
int StoreMated(NTsumeNode* node) {
    const Sashite* mv = node->move;
    // A pushed pawn gets the same mark as a dropped one, because the same key can be reached
    // either way. Whoever reads the entry must look at the move that led there: mate by a dropped
    // pawn is illegal in shogi, so the drop returns 0 below while the push returns 1.
    const bool pawn = mv && mv->from_x != SashitePassX && KomaNoOwner(mv->my_koma) == KomaFU && !mv->promote;
    NTsumeHashStore(node->key, 1, pawn ? NTsumePawnMate : NTsumeInfinite, nullptr);
    if (IsPawnDrop(mv)) {
        NTsumeMarkPath(node->ply - 3);
        return 0;
    }
    return 1;
}

// Twins are included in count but are not worked through as separate moves, so a node is finished
// when only they remain: count 5 with twins 2 leaves 3 to handle.
int Active(const NTsumeNode* n) { return n->count - n->twins; }

void MoveHand(Kyokumen* k, int from, int to, int kind) { TsumeMoveHand(k, from, to, kind); }

}  // namespace

// Transfers one piece between the hands and leaves the sum for the kind unchanged, so the
// mochi_list slots, which are placed by that sum, stay valid. An empty source hand or a kind
// outside 1 to 7 changes nothing. No hash key is updated here; NTsumeMudaAiTest adjusts its key
// separately.
void TsumeMoveHand(Kyokumen* k, int from, int to, int kind) {
    if (kind < 1 || kind > 7 || k->mochigoma[from][kind] == 0) return;
    --k->mochigoma[from][kind];
    ++k->mochigoma[to][kind];
    if (kind != KomaFU) {
        --k->mochi_nonpawn[from];
        ++k->mochi_nonpawn[to];
    }
}

// Copies just what replaying moves needs: side to move, pieces, board, hands and hand list.
// Effects, pawn files and mochi_nonpawn are left out, so functions that rely on them must not be
// given a stack position. A full stack is skipped silently, after which the top would still be the
// outer model and a later pop would remove it; callers therefore test for a spare slot first.
void NTsumePushKyokumen() {
    if (NTsumeStackTop + 1 >= NTsumeStackSlots) return;
    Kyokumen* s = &NTsumeStack[++NTsumeStackTop];
    const Kyokumen& k = NTsumeKyokumen;
    s->teban = k.teban;
    std::memcpy(s->koma, k.koma, sizeof(KomaEntry) * KomaCount);
    std::memcpy(s->ban, k.ban, sizeof k.ban);
    std::memcpy(s->mochigoma, k.mochigoma, sizeof k.mochigoma);
    std::memcpy(s->mochi_list, k.mochi_list, sizeof k.mochi_list);
}

void NTsumePopKyokumen() {
    if (NTsumeStackTop >= 0) --NTsumeStackTop;
}

// Replays a move on the model and keeps neither effects nor a key; the model's key is advanced
// separately in NTsumeSimKeys. A pass only flips the side to move. The move's my_number and
// his_number must be the model's own piece numbers, since they index its tables directly.
void NTsumeStackDoSashite(Kyokumen* k, const Sashite* s) {
    k->teban ^= 1;
    if (s->from_x == SashitePassX) return;
    const int side = Owner(s->my_koma);
    if (s->from_x == 0) {
        const int kind = KomaKind(s->my_koma);
        if (kind >= 1 && kind <= 7 && k->mochigoma[side][kind] > 0) --k->mochigoma[side][kind];
    } else {
        k->ban[BanCell(s->from_x, s->from_y)] = NumberNASHI;
        if (s->his_number != NumberNASHI && s->his_number < KomaCount) {
            const int kind = KomaKind(s->his_koma) & 7;
            KomaEntry& h = k->koma[s->his_number];
            h = KomaEntry{KomaInHand, 0, static_cast<KomaCode>(kind | KomaOwnerBit(side))};
            if (kind >= 1 && kind <= 7) {
                ++k->mochigoma[side][kind];
                const int n = k->mochigoma[0][kind] + k->mochigoma[1][kind];
                // Both hands share one run of slots per kind, filled up to their combined count.
                // If the capture raises that sum to 2, the piece number goes into slot first + 1.
                // A drop merely lowers the count, and the stale slot is overwritten when the sum
                // grows again.
                if (n <= KomaSlotTable.count[kind]) k->mochi_list[KomaSlotTable.first[kind] + n - 1] = s->his_number;
            }
        }
    }
    // my_koma is the code before the move, so promotion is added here, and undo can restore the
    // old code by writing my_koma back.
    k->koma[s->my_number] = KomaEntry{static_cast<std::uint8_t>(s->to_x), static_cast<std::uint8_t>(s->to_y),
                                      static_cast<KomaCode>(s->my_koma | (s->promote ? KomaNARI : 0))};
    k->ban[BanCell(s->to_x, s->to_y)] = s->my_number;
}

// Exact inverse of NTsumeStackDoSashite, provided moves are taken back in reverse order. Undoing a
// drop writes the piece number into its slot again, because captures made in between may have
// reused it. Undoing a capture needs only the lower count.
void NTsumeStackUndoSashite(Kyokumen* k, const Sashite* s) {
    k->teban ^= 1;
    if (s->from_x == SashitePassX) return;
    const int side = Owner(s->my_koma);
    if (s->from_x == 0) {
        const int kind = KomaKind(s->my_koma);
        k->ban[BanCell(s->to_x, s->to_y)] = NumberNASHI;
        k->koma[s->my_number] = KomaEntry{KomaInHand, 0, s->my_koma};
        if (kind >= 1 && kind <= 7) {
            ++k->mochigoma[side][kind];
            const int n = k->mochigoma[0][kind] + k->mochigoma[1][kind];
            if (n <= KomaSlotTable.count[kind]) k->mochi_list[KomaSlotTable.first[kind] + n - 1] = s->my_number;
        }
        return;
    }
    k->koma[s->my_number] =
        KomaEntry{static_cast<std::uint8_t>(s->from_x), static_cast<std::uint8_t>(s->from_y), s->my_koma};
    k->ban[BanCell(s->from_x, s->from_y)] = s->my_number;
    if (s->his_number != NumberNASHI && s->his_number < KomaCount) {
        const int kind = KomaKind(s->his_koma) & 7;
        if (kind >= 1 && kind <= 7 && k->mochigoma[side][kind] > 0) --k->mochigoma[side][kind];
        k->koma[s->his_number] =
            KomaEntry{static_cast<std::uint8_t>(s->to_x), static_cast<std::uint8_t>(s->to_y), s->his_koma};
        k->ban[BanCell(s->to_x, s->to_y)] = s->his_number;
    } else {
        k->ban[BanCell(s->to_x, s->to_y)] = NumberNASHI;
    }
}

// Call this after both moves are made, since it compares the two boards as they now stand. One
// pair of moves can change at most the two movers and the two captured pieces, so only those four
// numbers are rechecked. A number that occurs twice is harmless: the second pass finds the list
// already corrected.
int NTsumeUpdateDiffPieces(int* list, int count, const Sashite* model, const Sashite* real) {
    const Kyokumen* top = Top();
    if (!top) return count;
    int pieces[4];
    int n = 0;
    if (real->from_x != SashitePassX) pieces[n++] = real->my_number;
    if (model->from_x != SashitePassX) pieces[n++] = model->my_number;
    if (real->from_x != SashitePassX && real->his_number != NumberNASHI) pieces[n++] = real->his_number;
    if (model->from_x != SashitePassX && model->his_number != NumberNASHI) pieces[n++] = model->his_number;
    for (int j = 0; j < n; ++j) {
        const int i = pieces[j];
        if (i < 0 || i >= KomaCount) continue;
        int at = -1;
        for (int q = 0; q < count; ++q)
            if (list[q] == i) at = q;
        const bool differs = !SameEntry(NTsumeKyokumen.koma[i], top->koma[i]);
        if (differs && at < 0 && count < KomaCount)
            list[count++] = i;
        else if (!differs && at >= 0)
            list[at] = list[--count];
    }
    return count;
}

// Works out reach by walking the model board, as the model has no effect table. A piece in hand
// reaches nothing. The owner of a piece on the target is not examined, so callers must reject a
// square held by their own side.
int NTsumePieceReaches(int i, int x, int y) {
    const Kyokumen* top = Top();
    if (!top || i < 0 || i >= KomaCount) return 0;
    const KomaEntry& e = top->koma[i];
    if (e.x < 1 || e.x > 9) return 0;
    const int c = e.code & 0x1f;
    const int side = Owner(e.code);
    const KomaMove& mv = KomaMoveTable[c < 24 ? c : 0];
    for (int s = 0; s < mv.step_count; ++s) {
        int dx = mv.steps[s][0], dy = mv.steps[s][1];
        if (side == 1) {
            dx = -dx;
            dy = -dy;
        }
        if (e.x + dx == x && e.y + dy == y) return 1;
    }
    for (int s = 0; s < mv.slide_count; ++s) {
        int d = mv.slides[s];
        // Slides are turned round for side 1 just as the steps are negated above, so the movement
        // table needs to describe only one side.
        if (side == 1) d ^= 2;
        int tx = e.x + DirectionTable[d].dx, ty = e.y + DirectionTable[d].dy;
        while (tx >= 1 && tx <= 9 && ty >= 1 && ty <= 9) {
            // The target is compared before the blocker test, so an occupied target still counts
            // as reached while anything standing before it ends the line.
            if (tx == x && ty == y) return 1;
            if (top->ban[BanCell(tx, ty)] != NumberNASHI) break;
            tx += DirectionTable[d].dx;
            ty += DirectionTable[d].dy;
        }
    }
    return 0;
}

// Looks for a defender piece, among those that differ, which can go to the real move's destination
// on the model board, and builds that move from the model's own numbers and codes. The first fit
// in list order wins, and model is written only when 1 is returned.
int NTsumeSubstituteDefence(const int* list, int count, Sashite* model, const Sashite* real) {
    const Kyokumen* top = Top();
    if (!top) return 0;
    const int d = TsumeSides.defender;
    for (int j = 0; j < count; ++j) {
        const int i = list[j];
        const KomaEntry& e = top->koma[i];
        if (e.x < 1 || e.x > 9 || Owner(e.code) != d) continue;
        if (!NTsumePieceReaches(i, real->to_x, real->to_y)) continue;
        Sashite s{};
        s.from_x = e.x;
        s.from_y = e.y;
        s.to_x = real->to_x;
        s.to_y = real->to_y;
        s.my_number = i;
        s.my_koma = e.code;
        s.his_number = top->ban[BanCell(s.to_x, s.to_y)];
        s.his_koma = top->koma[s.his_number].code;
        if (s.his_koma == KomaNASHI) s.his_number = NumberNASHI;
        if (IsKomaOf(s.his_koma, d)) continue;
        s.promote = static_cast<std::uint8_t>(NTsumeCanPromote(e.code, e.x, e.y, s.to_y, d));
        s.flags = SashiteMarkCapture;
        *model = s;
        return 1;
    }
    return 0;
}

// Moves the checks that capture the given piece to the front and returns how many there are, so
// the caller needs to scan only the first k moves. The twins at the tail are neither searched nor
// moved.
int NTsumeSelectRecaptures(NTsumeNode* node, int piece) {
    Sashite* found[NTsumeMoveLimit];
    int k = 0;
    for (Sashite* s = node->head; s && s != node->head_twin; s = s->next)
        if (s->his_number == piece && k < NTsumeMoveLimit) found[k++] = s;
    // Going backwards keeps the recaptures in their original order. In A B C with recaptures A and
    // C, C is moved first, giving C A B, and then A, giving A C B.
    for (int i = k - 1; i >= 0; --i) {
        Sashite* s = found[i];
        if (node->head == s) continue;
        // head_second has to step past the move before it is unlinked; otherwise it would follow
        // the move to the front and the first section would appear empty.
        if (node->head_second == s) node->head_second = s->next;
        if (s->prev) s->prev->next = s->next;
        if (s->next) s->next->prev = s->prev;
        s->prev = nullptr;
        s->next = node->head;
        if (node->head) node->head->prev = s;
        node->head = s;
    }
    // The recaptures are board moves: they all belong to the near checks.
    return k;
}

// Replaces the node's move list with the real moves that correspond to the model's check m. The
// same piece or the same kind of drop is preferred, and other ways to reach the square come in
// only if that yields nothing. Candidates are not tested for giving check, which the caller does
// after making them. A return of 0 leaves the node with an empty list.
int NTsumeMatchTableMove(NTsumeNode* node, const Sashite* m, const int* list, int count) {
    const Kyokumen& k = NTsumeKyokumen;
    const Kyokumen* top = Top();
    const int a = TsumeSides.attacker;
    Sashite* base = &NTsumeMoveBuffer[NTsumeMoveStart[node->ply]];
    Sashite cand[64];
    int nc = 0;
    auto listed = [&](int i) {
        for (int j = 0; j < count; ++j)
            if (list[j] == i) return true;
        return false;
    };
    node->count = node->groups = node->near = node->distance = node->twins = 0;
    node->head = node->head_second = node->head_twin = node->head_block = nullptr;
    if (!top || m->from_x == SashitePassX) return 0;
    const int tx = m->to_x, ty = m->to_y;
    const int occ = k.BanAt(tx, ty);
    if (IsKomaOf(k.koma[occ].code, a)) return 0;
    auto add_board = [&](int e) {
        if (nc >= 64) return;
        for (int j = 0; j < nc; ++j)
            if (cand[j].my_number == e && cand[j].from_x != 0) return;
        Sashite s = NTsumeBoardMove(k, e, tx, ty);
        s.flags = SashiteMarkDirect;
        cand[nc++] = s;
    };
    auto add_drop = [&](int kind) {
        if (nc >= 64 || k.mochigoma[a][kind] == 0 || !DropAllowed(k, a, kind, tx, ty)) return;
        for (int j = 0; j < nc; ++j)
            if (cand[j].from_x == 0 && KomaKind(cand[j].my_koma) == kind) return;
        Sashite s{};
        s.from_x = 0;
        s.to_x = tx;
        s.to_y = ty;
        s.my_number = MochiTop(k, kind);
        s.my_koma = static_cast<KomaCode>(kind | KomaOwnerBit(a));
        s.his_number = NumberNASHI;
        s.flags = SashiteMarkDirect;
        cand[nc++] = s;
    };
    if (m->from_x > 0) {
        const int e = m->my_number;
        if (e >= 0 && e < KomaCount) {
            const KomaEntry& pe = k.koma[e];
            if (pe.x == m->from_x && pe.y == m->from_y && pe.code == m->my_koma) {
                // A piece that steps still reaches the square from an unchanged place, but a
                // slider may be blocked by a piece the model lacks, so its effect on the square is
                // confirmed first.
                if (!IsSliderCode(pe.code) || (pe.code & 0x9f) == KomaNARIKYOU || DirectAttacker(k, tx, ty, a, e))
                    add_board(e);
            } else if (IsSliderCode(pe.code) && listed(e) && pe.x >= 1 && pe.x <= 9 &&
                       DirectAttacker(k, tx, ty, a, e)) {
                add_board(e);
            }
        }
    } else {
        const int kind = KomaKind(m->my_koma);
        add_drop(kind);
        // Also tries kinds of which the real attacker holds more than the model. With one piece of
        // kind 7 in the real hand and none in the model's, kind 7 is tried as well as the kind the
        // model dropped.
        for (int kd = 1; kd <= 7; ++kd)
            if (k.mochigoma[a][kd] > top->mochigoma[a][kd]) add_drop(kd);
    }
    // Nothing corresponded, so any attacker piece bearing on the square is accepted, along with
    // any legal drop if the square is empty. The duplicate tests in the two helpers keep each
    // choice single.
    if (nc == 0) {
        const EffectEntry& e = k.kiki[KikiIndex(tx, ty)];
        for (int j = 0; j < e.direct[a]; ++j) add_board(e.attackers[a][j]);
        if (occ == NumberNASHI)
            for (int kd = 1; kd <= 7; ++kd) add_drop(kd);
    }
    int out = 0, twins = 0;
    Sashite twin_list[64];
    for (int j = 0; j < nc; ++j) {
        Sashite s = cand[j];
        // Where promotion is optional, the promoted form goes into the main part and the plain
        // form is held back as its twin. Where the piece could not stay unpromoted, no twin is
        // made.
        if (s.from_x > 0 && NTsumeCanPromote(s.my_koma, s.from_x, s.from_y, s.to_y, a)) {
            s.promote = 1;
            if (NTsumeCanMoveWithoutPromotion(s.my_koma, s.to_y)) {
                s.flags |= SashiteMarkTwin;
                twin_list[twins] = s;
                twin_list[twins].promote = 0;
                twin_list[twins].flags = SashiteMarkTwin | SashiteMarkDirect;
                ++twins;
            }
        }
        base[out++] = s;
    }
    // Main moves come first and twins last, as the counts and heads below require. Two candidates,
    // one of which may promote, give three entries: main = 2, count = 3, twins = 1, with head_twin
    // at index 2. The replay loop walks near moves and so does not try the twin.
    const int main = out;
    for (int j = 0; j < twins; ++j) base[out++] = twin_list[j];
    for (int i = 0; i < out; ++i) {
        base[i].prev = i ? &base[i - 1] : nullptr;
        base[i].next = i + 1 < out ? &base[i + 1] : nullptr;
    }
    node->count = out;
    node->groups = node->near = main;
    node->twins = twins;
    node->head = out ? base : nullptr;
    node->head_twin = twins ? &base[main] : nullptr;
    node->head_second = node->head_twin;
    return out;
}

// Returns 1 when the real position at node is proved a mate by following the model's proof, else
// 0. On entry the real move is already made, the top of the stack holds the matching model
// position, NTsumeSimKeys[p - 1] is that model's key, and list names the pieces that differ. Even
// plies are the attacker's and odd ones the defender's. The replay steps both positions in
// parallel, and each exit must have taken back its moves on both.
int NTsumeSimulateProof(NTsumeNode* node, int* list, int count, const Sashite* expected) {
    const int p = node->ply;
#ifdef NTSUME_CHECK_KEYS
    NTsumeCheckNodeKey(node, "proof replay");
#endif
    NTsumeNode* child = node + 1;
    // Step 1. Table probe
    {
        unsigned pn, dn;
        int mark;
        if (NTsumeHashLookup(node->key, &pn, &dn, &mark)) {
            // The mate entry does not count when the last move was a pawn drop. For a pawn push
            // the probe gives no verdict, and the search continues until StoreMated decides.
            if (dn == NTsumePawnMate && IsPawnDrop(node->move)) {
                NTsumeMarkPath(p - 3);
                return 0;
            }
            if (dn == NTsumeInfinite) return 1;
            if (mark) NTsumeMarkPath(p - 1);
            if (pn == NTsumeInfinite) return 0;
        }
    }
    // Step 2. A king left en prise
    if (NTsumeCanCaptureKing(node)) return (p & 1) ? 0 : 1;
    // Step 3. Ply limit (and the budget)
    if (p >= NTsumePlyLimit) return 0;
    if (NTsumeBudgetStop()) return 0;
    Kyokumen* top = Top();
    if (!top) return 0;
    // Step 4. Attacker node: the model's check, matched in the real position
    if ((p & 1) == 0) {
        Sashite model;
        if (NTsumeHashMove(top, NTsumeSimKeys[p - 1], &model) && model.from_x != SashitePassX && model.my_number >= 0 &&
            model.my_number < KomaCount) {
            const int n = NTsumeMatchTableMove(node, &model, list, count);
            // Lists for deeper plies share one buffer, so the next one must begin after the n
            // moves just written here.
            NTsumeMoveStart[p + 1] = NTsumeMoveStart[p] + n;
            if (n > 0) {
                NTsumeSimKeys[p] = NTsumeSimKeys[p - 1];
                NTsumeKeyDoSashite(&NTsumeSimKeys[p], &model);
                NTsumeStackDoSashite(top, &model);
                Sashite* q = node->head;
                for (int i = 0; q && i < node->near; ++i, q = q->next) {
                    NTsumeDo(q);
                    SetChild(node, q);
                    // Matching ensured only that the move reaches the same square. With the king
                    // or the blockers placed differently it need not be a check, so that is tested
                    // on the real board.
                    if (IsOute(NTsumeKyokumen, TsumeSides.defender)) {
                        // Each branch works on its own copy of the list, because the next
                        // candidate must start from the differences as they were at this node.
                        int sub[KomaCount];
                        int sc = CopyList(list, count, sub);
                        sc = NTsumeUpdateDiffPieces(sub, sc, &model, q);
                        NTsumePathPush(child);
                        const int r = NTsumeSimulateProof(child, sub, sc, expected);
                        NTsumePathPop(child);
                        if (r) {
                            unsigned mpn, mdn;
                            int mark;
                            // The proof number is borrowed from the model's entry after its check,
                            // if that entry is a mate; otherwise 1 stands in, as the mate itself
                            // is already established.
                            unsigned pn = 1;
                            if (NTsumeHashLookup(NTsumeSimKeys[p], &mpn, &mdn, &mark) &&
                                (mdn == NTsumeInfinite || mdn == NTsumePawnMate))
                                pn = mpn;
                            NTsumeUndo(q);
                            NTsumeStackUndoSashite(top, &model);
                            node->pn = pn;
                            node->dn = NTsumeInfinite;
                            child->move = q;
                            NTsumeHashStore(node->key, pn, NTsumeInfinite, q);
                            return 1;
                        }
                    }
                    NTsumeUndo(q);
                }
                NTsumeStackUndoSashite(top, &model);
            }
        }
        // Reached when the model has no usable move, nothing matched or every match failed. The
        // node may still be proved by an ordinary expansion that ignores the model.
        return NTsumeExpandAttackerNode(node, NTsumeExpandAll) ? 1 : 0;
    }

    // Step 5. Defender node: every evasion answered like the model's
    NTsumeBuildList(node);
    // No evasion exists, so this is mate unless a pawn drop caused it, and StoreMated draws that
    // distinction.
    if (node->count == 0) return StoreMated(node);
    if (NTsumeMoveStart[p] + node->count >= NTsumeMoveLimit) return 0;
    Sashite* v = node->head;
    while (v && Active(node) > 0) {
        const int cat = NTsumeCategory(v);
        // The futility test covers the drops at one distance together, so it is run only when the
        // preceding move in the list is not another drop at the same distance.
        if (cat == NTsumeCategoryDrop && !(v->prev && NTsumeCategory(v->prev) == NTsumeCategoryDrop &&
                                           SashiteMarkDistance(v->prev->flags) == SashiteMarkDistance(v->flags))) {
            const int before = node->count;
            // The test also returns 1 when it had nothing to examine. The drop in count shows that
            // v was really removed; without that condition an unproved evasion could be skipped.
            if (NTsumeMudaAiTest(node, v) == 1 && node->count < before) {
                v = NTsumeNextMove(node, v);
                continue;
            }
        }
        Sashite cp{};
        bool have = false;
        if (v->from_x == 0) {
            const int kind = KomaKind(v->my_koma);
            // The same drop exists in the model only if its defender holds that kind and the
            // square is empty there. The number is taken from the model's hand, as the two boards
            // may number equal pieces differently.
            if (top->mochigoma[TsumeSides.defender][kind] > 0 && top->ban[BanCell(v->to_x, v->to_y)] == NumberNASHI) {
                cp = *v;
                cp.my_number = MochiTop(*top, kind);
                have = cp.my_number >= 0;
            }
        } else {
            const int at = top->ban[BanCell(v->from_x, v->from_y)];
            const int dest = top->ban[BanCell(v->to_x, v->to_y)];
            // The piece is matched by square and code rather than by number. The destination must
            // not hold a defender piece or the border code, and the captured piece is read from
            // the model because it may differ from the real one.
            if (at < KomaCount && top->koma[at].code == v->my_koma &&
                !IsKomaOf(top->koma[dest].code, TsumeSides.defender) && top->koma[dest].code != KomaWAKU) {
                cp = *v;
                cp.my_number = at;
                cp.his_number = top->koma[dest].code ? dest : NumberNASHI;
                cp.his_koma = top->koma[dest].code;
                have = true;
            }
        }
        const Sashite* exp_below = expected;
        // If the model cannot play v, and v takes the expected piece to the expected square,
        // another differing piece may stand in for it. Passing nullptr further down stops a second
        // substitution in the same line of recursion.
        if (!have && expected && expected->from_x != SashitePassX && expected->my_number == v->my_number &&
            expected->to_x == v->to_x && expected->to_y == v->to_y && NTsumeSubstituteDefence(list, count, &cp, v)) {
            have = true;
            exp_below = nullptr;
        }
        int r;
        if (have) {
            NTsumeSimKeys[p] = NTsumeSimKeys[p - 1];
            NTsumeKeyDoSashite(&NTsumeSimKeys[p], &cp);
            NTsumeStackDoSashite(top, &cp);
            NTsumeDo(v);
            SetChild(node, v);
            int sub[KomaCount];
            int sc = CopyList(list, count, sub);
            sc = NTsumeUpdateDiffPieces(sub, sc, &cp, v);
            NTsumePathPush(child);
            r = NTsumeSimulateProof(child, sub, sc, exp_below);
            NTsumePathPop(child);
            NTsumeUndo(v);
            NTsumeStackUndoSashite(top, &cp);
        } else {
            // Without a counterpart there is no proof to follow, so the reply must be settled at
            // once, by capturing the king or by expanding the attacker node.
            NTsumeDo(v);
            SetChild(node, v);
            r = NTsumeCanCaptureKing(child) || NTsumeExpandAttackerNode(child, NTsumeExpandAll);
            NTsumeUndo(v);
        }
        // Every evasion has to be proved, so a single failure ends the replay.
        if (!r) return 0;
        NTsumeRemoveMove(node, v);
        // A proof of v often carries over to moves like it: other captures, or other
        // interpositions at the same distance. The return value is ignored because proved siblings
        // have been removed from the list and the rest are handled by this loop in their turn.
        if (have) {
            if (cat == NTsumeCategoryCapture) {
                NTsumeSimulateSiblings(node, v, node->captures());
            } else if (cat == NTsumeCategoryDrop || cat == NTsumeCategoryBlock) {
                const int d = SashiteMarkDistance(v->flags);
                NTsumeSimulateSiblings(node, v, node->drop_counts[d] + node->block_counts[d]);
            }
        }
        Sashite* nx = NTsumeNextMove(node, v);
        // The pass can reach the end with moves still active, so it starts again at the head until
        // no active move is left or one fails.
        if (!nx && Active(node) > 0) nx = node->head;
        v = nx;
    }
    if (Active(node) > 0) return 0;
    unsigned pn = 1;
    {
        unsigned mpn, mdn;
        int mark;
        if (NTsumeHashLookup(NTsumeSimKeys[p - 1], &mpn, &mdn, &mark) && mdn == NTsumeInfinite) pn = mpn;
    }
    node->pn = pn;
    node->dn = NTsumeInfinite;
    NTsumeHashStore(node->key, pn, NTsumeInfinite, nullptr);
    return 1;
}

// Uses the position after e, already proved, as the model for up to n moves that follow it. Proved
// siblings are removed; a failure makes the result 0 but the others are still tried. The walk
// starts at e->next even though the replay above has already taken e out of the list.
int NTsumeSimulateSiblings(NTsumeNode* node, Sashite* e, int n) {
    if (n <= 0) return 1;
    if (NTsumeBudgetStop()) return 0;
    if (NTsumeStackTop + 1 >= NTsumeStackSlots) return 0;
    const int p = node->ply;
    NTsumeNode* child = node + 1;
    NTsumePushKyokumen();
    Kyokumen* top = Top();
    // The copy is taken before any sibling is made, so e is played from the node's own position.
    // It is played once for all siblings, which relies on each replay restoring the model.
    NTsumeStackDoSashite(top, e);
    int result = 1;
    Sashite* s = e->next;
    for (int i = 0; i < n && s; ++i) {
        Sashite* next = s->next;
        NTsumeDo(s);
        SetChild(node, s);
        // The child is at ply p + 1 and looks for the model key at index p, so the key after e is
        // put there. It is rebuilt for each sibling.
        NTsumeSimKeys[p] = node->key;
        NTsumeKeyDoSashite(&NTsumeSimKeys[p], e);
        // A direct expansion is tried first, and the replay runs only if that fails. The expansion
        // leaves its moves in the buffer, so the start for ply p + 2 is set behind them.
        bool proved = NTsumeExpandAttackerNode(child, NTsumeExpandAll) != 0;
        if (!proved) {
            NTsumeMoveStart[p + 2] = NTsumeMoveStart[p + 1] + child->count;
            int list[2] = {e->my_number, s->my_number};
            // Initially the boards differ in the pieces moved by e and s. If one piece makes both
            // moves it is entered once, since the list holds unique numbers.
            const int lc = e->my_number == s->my_number ? 1 : 2;
            NTsumePathPush(child);
            proved = NTsumeSimulateProof(child, list, lc, s) != 0;
            NTsumePathPop(child);
        }
        NTsumeUndo(s);
        if (proved) {
            NTsumeRemoveMove(node, s);
            ++NTsumeReplayProofs;
        } else
            result = 0;
        s = next;
    }
    NTsumeStackUndoSashite(top, e);
    NTsumePopKyokumen();
    return result;
}

// Applies the proof of e to the next move when it has the same squares, that is, the other choice
// of promotion. It returns 1 only when the twin is proved and removed; a missing twin, a spent
// budget or a full stack gives 0.
int NTsumeSimulateTwin(NTsumeNode* node, Sashite* e) {
    Sashite* t = e->next;
    if (!t || !NTsumeSameSquares(e, t)) return 0;
    if (NTsumeBudgetStop()) return 0;
    if (NTsumeStackTop + 1 >= NTsumeStackSlots) return 0;
    const int p = node->ply;
    NTsumeNode* child = node + 1;
    NTsumePushKyokumen();
    Kyokumen* top = Top();
    NTsumeDo(t);
    SetChild(node, t);
    int r = NTsumeExpandAttackerNode(child, NTsumeExpandAll);
    if (!r) {
        NTsumeMoveStart[p + 2] = NTsumeMoveStart[p + 1] + child->count;
        NTsumeStackDoSashite(top, e);
        NTsumeSimKeys[p] = node->key;
        NTsumeKeyDoSashite(&NTsumeSimKeys[p], e);
        int list[1] = {e->my_number};
        NTsumePathPush(child);
        r = NTsumeSimulateProof(child, list, 1, e);
        NTsumePathPop(child);
        NTsumeStackUndoSashite(top, e);
    }
    NTsumeUndo(t);
    if (r) NTsumeRemoveMove(node, t);
    NTsumePopKyokumen();
    return r ? 1 : 0;
}

// A drop is futile if the attacker can capture it, hand the piece back and still have a proved
// mate. The model is therefore the position before the drop, with the defender to move in both. If
// one recapture works, m and the other drops at its distance are removed and 1 is returned. If
// there are no drops at that distance the result is also 1, with the list unchanged.
int NTsumeMudaAiTest(NTsumeNode* node, Sashite* m) {
    const int p = node->ply;
    // Step 1. Nothing to test at m's distance; limits; push the model
    const int d = SashiteMarkDistance(m->flags);
    if (node->drop_counts[d] == 0) return 1;
    if (p >= NTsumePlyLimit - 1) return 0;
    if (NTsumeBudgetStop()) return 0;
    if (NTsumeStackTop + 1 >= NTsumeStackSlots) return 0;
    NTsumeNode* child = node + 1;
    NTsumeNode* grand = node + 2;
    const int kind = KomaKind(m->my_koma);
    const int a = TsumeSides.attacker, df = TsumeSides.defender;
    NTsumePushKyokumen();
    // Step 2. Make the drop; the attacker's recaptures to the front
    NTsumeDo(m);
    SetChild(node, m);
    NTsumeBuildList(child);
    const int k = NTsumeSelectRecaptures(child, m->my_number);

    // The other drops at the same distance, right behind m.
    auto remove_all = [&](Sashite* x, unsigned pn) {
        ++NTsumeFutileDrops;
        NTsumeHashStore(child->key, pn, NTsumeInfinite, x);
        // m is one of the counted drops, so a count of 3 leaves two others to visit. The successor
        // must be read before any removal.
        int others = node->drop_counts[d] - 1;
        Sashite* o = m->next;
        NTsumeRemoveMove(node, m);
        for (; others > 0 && o; --others) {
            Sashite* nx = o->next;
            if (NTsumeCategory(o) == NTsumeCategoryDrop &&
                SashiteMarkDistance(o->flags) == SashiteMarkDistance(m->flags)) {
                HashKey ok = node->key;
                NTsumeKeyDoSashite(&ok, o);
                // The same recapture answers every drop at this distance; only the captured piece
                // differs. Its number and code are replaced so that the stored move fits the
                // position after that drop.
                Sashite xo = *x;
                xo.his_number = o->my_number;
                xo.his_koma = o->my_koma;
                NTsumeHashStore(ok, pn, NTsumeInfinite, &xo);
                NTsumeRemoveMove(node, o);
            }
            o = nx;
        }
    };

    // Step 3. Quick test: the position after the recapture, the piece given
    // back, is already proved.
    Sashite* x = child->head;
    for (int i = 0; i < k && x; ++i, x = x->next) {
        // Builds the key after the recapture with the captured piece taken out of the attacker's
        // hand again, so the table can answer without making the move.
        HashKey key = child->key;
        NTsumeKeyDoSashite(&key, x);
        NTsumeKeyRemoveMochi(&key, kind);
        unsigned pn, dn;
        int mark;
        if (NTsumeHashLookup(key, &pn, &dn, &mark) && dn == NTsumeInfinite) {
            // Works from a copy of the recapture, which is still needed for the table entries
            // after m has been taken back.
            Sashite xs = *x;
            NTsumeUndo(m);
            remove_all(&xs, pn);
            NTsumePopKyokumen();
            return 1;
        }
    }
    // Step 4. Simulation on the position without the drop.
    NTsumeMoveStart[p + 2] = NTsumeMoveStart[p + 1] + child->count;
    x = child->head;
    for (int i = 0; i < k && x; ++i, x = x->next) {
        NTsumeDo(x);
        // The real board itself is changed so that the defender holds the piece again, matching
        // the model's hands. It must be moved back before x is undone, because the undo expects
        // the hands as the capture left them.
        MoveHand(&NTsumeKyokumen, a, df, kind);
        grand->key = child->key;
        NTsumeKeyDoSashite(&grand->key, x);
        NTsumeKeyRemoveMochi(&grand->key, kind);
        grand->move = x;
        // The replay runs two plies down at p + 2 and reads index p + 1, so the key of the
        // position before the drop goes there. For p = 3 the node searched is ply 5 and the index
        // is 4.
        NTsumeSimKeys[p + 1] = node->key;
        // With the piece handed back, the capturing piece, now on the drop square, is the one
        // difference from the model.
        int list[1] = {x->my_number};
        NTsumePathPush(grand);
        const int r = NTsumeSimulateProof(grand, list, 1, nullptr);
        NTsumePathPop(grand);
        MoveHand(&NTsumeKyokumen, df, a, kind);
        NTsumeUndo(x);
        if (r) {
            unsigned pn = 1, dn;
            int mark;
            if (!NTsumeHashLookup(grand->key, &pn, &dn, &mark)) pn = 1;
            Sashite xs = *x;
            NTsumeUndo(m);
            remove_all(&xs, pn);
            NTsumePopKyokumen();
            return 1;
        }
    }
    // Step 5. Not futile
    NTsumeUndo(m);
    NTsumePopKyokumen();
    return 0;
}

// ---------------------------------------------------------------------------
// Disproof simulation: rating similar checks at least as hard as a model.

namespace {

// Does a piece of code `code` (with owner bit) standing on (x, y) attack
// (kx, ky) on the model board, the square (vx, vy) taken as empty?
bool ModelAttacks(const Kyokumen* m, int code, int x, int y, int kx, int ky, int vx, int vy) {
    const int c = code & 0x1f;
    const int side = Owner(code);
    const KomaMove& mv = KomaMoveTable[c < 24 ? c : 0];
    for (int s = 0; s < mv.step_count; ++s) {
        int dx = mv.steps[s][0], dy = mv.steps[s][1];
        if (side == 1) {
            dx = -dx;
            dy = -dy;
        }
        if (x + dx == kx && y + dy == ky) return true;
    }
    for (int s = 0; s < mv.slide_count; ++s) {
        int d = mv.slides[s];
        if (side == 1) d ^= 2;
        int tx = x + DirectionTable[d].dx, ty = y + DirectionTable[d].dy;
        while (tx >= 1 && tx <= 9 && ty >= 1 && ty <= 9) {
            if (tx == kx && ty == ky) return true;
            // The check is examined before it is made on the model, so the mover's old square must
            // not block the line. A rook that steps back from the king along a file still attacks
            // through the square it left. A drop has no such square on the board.
            if (!(tx == vx && ty == vy) && m->ban[BanCell(tx, ty)] != NumberNASHI) break;
            tx += DirectionTable[d].dx;
            ty += DirectionTable[d].dy;
        }
    }
    return false;
}

bool IsStepMover(int code) {
    const int c = code & 0x9f;
    return !(c == KomaHISHA || c == KomaKAKU || c == KomaKYOU || c == KomaRYU || c == KomaUMA);
}

// The model's counterpart of the real check s that checks there too.
bool MatchCheck(Sashite* out, const Sashite* s) {
    const Kyokumen* m = Top();
    if (!m || s->from_x == SashitePassX) return false;
    const int a = TsumeSides.attacker, d = TsumeSides.defender;
    // Piece number d serves as the defender's king, here and on the real board below. If it is off
    // the board there is nothing to check.
    const KomaEntry& mk = m->koma[d];
    if (mk.x < 1 || mk.x > 9) return false;
    const int dest = m->ban[BanCell(s->to_x, s->to_y)];
    if (dest != NumberNASHI && IsKomaOf(m->koma[dest].code, a)) return false;
    Sashite cm = *s;
    cm.prev = cm.next = nullptr;
    if (s->from_x == 0) {
        const int kind = KomaKind(s->my_koma);
        if (m->mochigoma[a][kind] == 0 || dest != NumberNASHI) return false;
        cm.my_number = MochiTop(*m, kind);
        if (cm.my_number < 0) return false;
    } else {
        const int at = m->ban[BanCell(s->from_x, s->from_y)];
        // The same code on the same square is the first choice. Failing that, the piece with the
        // real mover's number may come from another square if it reaches the destination, and its
        // promotion is then judged again from there.
        if (at < KomaCount && m->koma[at].code == s->my_koma) {
            cm.my_number = at;
        } else {
            const KomaEntry& e = m->koma[s->my_number];
            if (e.x < 1 || e.x > 9 || e.code != s->my_koma || !NTsumePieceReaches(s->my_number, s->to_x, s->to_y))
                return false;
            cm.from_x = e.x;
            cm.from_y = e.y;
            cm.my_number = s->my_number;
            cm.promote = static_cast<std::uint8_t>(s->promote && NTsumeCanPromote(e.code, e.x, e.y, s->to_y, a));
        }
        cm.his_number = dest;
        cm.his_koma = m->koma[dest].code;
        if (cm.his_koma == KomaNASHI) cm.his_number = NumberNASHI;
    }
    const int code = cm.my_koma | (cm.promote ? KomaNARI : 0);
    // A step check depends on the king's exact square, so it carries over only if both kings stand
    // on the same one. Sliding checks may match a king further along the line, and the attack test
    // below confirms them.
    if (IsStepMover(code)) {
        const KomaEntry& rk = NTsumeKyokumen.koma[d];
        if (rk.x != mk.x || rk.y != mk.y) return false;
    }
    if (!ModelAttacks(m, code, cm.to_x, cm.to_y, mk.x, mk.y, cm.from_x, cm.from_y)) return false;
    *out = cm;
    return true;
}

// The real counterpart of the model's defender move.
bool MatchDefence(Sashite* out, const Sashite* mm) {
    const Kyokumen& k = NTsumeKyokumen;
    const int d = TsumeSides.defender;
    if (mm->from_x == SashitePassX) return false;
    Sashite r = *mm;
    r.prev = r.next = nullptr;
    const int dest = k.BanAt(mm->to_x, mm->to_y);
    if (mm->from_x == 0) {
        const int kind = KomaKind(mm->my_koma);
        if (k.mochigoma[d][kind] == 0 || dest != NumberNASHI) return false;
        r.my_number = MochiTop(k, kind);
        if (r.my_number < 0) return false;
    } else {
        const int at = k.BanAt(mm->from_x, mm->from_y);
        // The defence carries over only if the same piece code stands on the same real square;
        // unlike MatchCheck, this does not look for the piece elsewhere.
        if (at >= KomaCount || k.koma[at].code != mm->my_koma) return false;
        if (dest != NumberNASHI && (IsKomaOf(k.koma[dest].code, d) || k.koma[dest].code == KomaWAKU)) return false;
        if (!IsStepMover(mm->my_koma)) {
            // A slider needs a free path on the real board.
            const int ux = (mm->to_x > mm->from_x) - (mm->to_x < mm->from_x);
            const int uy = (mm->to_y > mm->from_y) - (mm->to_y < mm->from_y);
            int x = mm->from_x + ux, y = mm->from_y + uy;
            // Only squares strictly between the ends are tested, since the destination may hold a
            // piece to capture. From (2,8) to (2,5) these are (2,7) and (2,6).
            while ((x != mm->to_x || y != mm->to_y) && x >= 1 && x <= 9 && y >= 1 && y <= 9) {
                if (k.BanAt(x, y) != NumberNASHI) return false;
                x += ux;
                y += uy;
            }
        }
        r.my_number = at;
        r.his_number = dest;
        r.his_koma = k.koma[dest].code;
        if (r.his_koma == KomaNASHI) r.his_number = NumberNASHI;
    }
    *out = r;
    return true;
}

// A pawn-mate entry counts as mate unless the move that led to it was a pawn drop.
bool IsMatedDn(unsigned dn, const Sashite* reached_by) {
    return dn == NTsumeInfinite || (dn == NTsumePawnMate && !IsPawnDrop(reached_by));
}

}  // namespace

// Returns 1 when the real position is rated at least as hard to prove as the model, else 0. With a
// model, the stack top and NTsumeSimKeys[p - 1] must match this node, and the model's stored proof
// number is the threshold. Without one, the caller must have put the threshold in node->pn. As in
// the proof replay, moves are made on both boards and must be undone on both.
int NTsumeSimulateDisproof(NTsumeNode* node, int with_model) {
    const int p = node->ply;
#ifdef NTSUME_CHECK_KEYS
    NTsumeCheckNodeKey(node, "disproof replay");
#endif
    NTsumeNode* child = node + 1;
    Kyokumen* top = Top();
    if (with_model && !top) return 0;
    // Step 1. The values to transfer and the threshold
    unsigned mpn = 1, mdn = 1, T;
    if (with_model) {
        int mark;
        if (!NTsumeHashLookup(NTsumeSimKeys[p - 1], &mpn, &mdn, &mark)) mpn = mdn = 1;
        T = mpn;
    } else {
        T = node->pn;
        mpn = T;
        mdn = 1;
    }
    // Step 2. Table probe
    {
        unsigned pn, dn;
        int mark;
        const int hit = NTsumeHashLookup(node->key, &pn, &dn, &mark);
        if (hit) {
            if (dn == NTsumePawnMate && IsPawnDrop(node->move)) {
                NTsumeMarkPath(p - 3);
                return 1;
            }
            // A known mate cannot be rated as hard as the model, so it fails, while a known
            // disproof below always qualifies.
            if (dn == NTsumeInfinite) return 0;
            if (mark) NTsumeMarkPath(p - 1);
            if (pn == NTsumeInfinite) return 1;
        }
        // A model that is itself practically settled has no useful numbers to pass on. The real
        // entry was consulted first because a decisive result there stands without the model.
        if (with_model && (mdn >= NTsumeProofLike || mpn == NTsumeInfinite)) return 0;
        if (hit && pn >= T) return 1;
    }
    // Step 3. A king left en prise (after the budget test)
    if (NTsumeBudgetStop()) return 0;
    // The opposite of the result in NTsumeSimulateProof, because success here means that the
    // attacker is not winning.
    if (NTsumeCanCaptureKing(node)) return (p & 1) ? 1 : 0;
    // Step 4. Ply limit, full table
    if (p >= NTsumePlyLimit) return 1;
    if (NTsumeHashFull()) return 0;

    // Step 5. Defender node: the model's defence, else the evasions
    if (p & 1) {
        Sashite model;
        if (with_model && NTsumeHashMove(top, NTsumeSimKeys[p - 1], &model) && model.from_x != SashitePassX &&
            model.my_number >= 0 && model.my_number < KomaCount) {
            Sashite real;
            // No list is built at this ply: the lists below start here.
            NTsumeMoveStart[p + 1] = NTsumeMoveStart[p];
            if (MatchDefence(&real, &model)) {
                NTsumeSimKeys[p] = NTsumeSimKeys[p - 1];
                NTsumeKeyDoSashite(&NTsumeSimKeys[p], &model);
                NTsumeStackDoSashite(top, &model);
                NTsumeDo(&real);
                SetChild(node, &real);
                CHECK_MADE(node, &real);
                int r = 0;
                // A defence copied from the model may leave the real king in check. It is then no
                // evasion, so r stays 0 and the node is expanded normally.
                if (!IsOute(NTsumeKyokumen, TsumeSides.defender)) {
                    NTsumePathPush(child);
                    r = NTsumeSimulateDisproof(child, 1);
                    NTsumePathPop(child);
                }
                NTsumeUndo(&real);
                NTsumeStackUndoSashite(top, &model);
                // One defence that holds is enough for a defender node, so the remaining evasions
                // are not looked at and the model's numbers are stored.
                if (r == 1) {
                    NTsumeHashStore(node->key, mpn, mdn, &real);
                    return 1;
                }
            }
            return NTsumeExpandDefenderNode(node, NTsumeExpandAll);
        }
        NTsumeBuildList(node);
        if (node->count == 0) {
            StoreMated(node);
            const Sashite* check = node->move;
            // A mate here also proves the parent, with the check as its winning move. This is
            // withheld for a pawn drop, which would be an illegal mate.
            if (check && !IsPawnDrop(check) && p >= 1) NTsumeHashStore((node - 1)->key, 1, NTsumeInfinite, check);
            return 0;
        }
        if (NTsumeMoveStart[p] + node->count >= NTsumeMoveLimit) return 1;
        // The number of evasion groups is compared with the threshold. Evasions that already lose
        // would inflate it, so they are removed first until one is found that is not a mate, and
        // the comparison is then repeated.
        if (static_cast<unsigned>(node->groups) >= T) {
            Sashite* m = node->head;
            while (m && Active(node) > 0) {
                SetChild(node, m);
                unsigned pn, dn;
                int mark;
                bool mated = false;
                if (NTsumeHashLookup(child->key, &pn, &dn, &mark)) {
                    if (!IsMatedDn(dn, m)) break;
                    mated = true;
                } else {
                    NTsumeDo(m);
                    SetChild(node, m);
                    mated = NTsumeExpandAttackerNode(child, NTsumeExpandAll) != 0;
                    NTsumeUndo(m);
                    if (!mated) {
                        SetChild(node, m);
                        // Records a neutral entry for the unproved reply, so that a later probe
                        // finds it instead of expanding it again.
                        NTsumeHashStore(child->key, 1, 1, nullptr);
                        break;
                    }
                }
                NTsumeRemoveMove(node, m);
                Sashite* nx = NTsumeNextMove(node, m);
                if (!nx && Active(node) > 0) nx = node->head;
                m = nx;
            }
            if (Active(node) == 0) {
                NTsumeHashStore(node->key, 1, NTsumeInfinite, nullptr);
                return 0;
            }
            if (static_cast<unsigned>(node->groups) >= T) {
                const unsigned g = static_cast<unsigned>(node->groups);
                if (!with_model) {
                    NTsumeHashStore(node->key, g, 1, nullptr);
                    return 1;
                }
                if (mdn >= NTsumeProofLike)
                    NTsumeHashStore(node->key, g, 1, nullptr);
                else
                    NTsumeHashStore(node->key, mpn, mdn, nullptr);
                return 0;
            }
        }
        return NTsumeExpandDefenderNode(node, NTsumeExpandAll);
    }

    // Step 6. Attacker node: every check at least as hard as the model's
    NTsumeBuildList(node);
    // Without a check the attacker has no continuation, so this is a disproof and does not depend
    // on the model.
    if (node->count == 0) {
        NTsumeHashStore(node->key, NTsumeInfinite, 1, nullptr);
        return 1;
    }
    if (NTsumeMoveStart[p] + node->count >= NTsumeMoveLimit) return 1;
    int r = 1;
    Sashite* s = node->head;
    // Every check before the twins must reach the threshold, since the attacker would choose the
    // easiest; the loop ends at the first that falls short.
    for (; s && s != node->head_twin && r; s = s->next) {
        Sashite cm;
        if (with_model && MatchCheck(&cm, s)) {
            NTsumeSimKeys[p] = NTsumeSimKeys[p - 1];
            NTsumeKeyDoSashite(&NTsumeSimKeys[p], &cm);
            NTsumeStackDoSashite(top, &cm);
            NTsumeDo(s);
            SetChild(node, s);
            CHECK_MADE(node, s);
            NTsumePathPush(child);
            if (!NTsumeSimulateDisproof(child, 1)) r = 0;
            NTsumePathPop(child);
            NTsumeUndo(s);
            NTsumeStackUndoSashite(top, &cm);
            continue;
        }
        SetChild(node, s);
        unsigned pn, dn;
        int mark;
        if (NTsumeHashLookup(child->key, &pn, &dn, &mark)) {
            if (pn < T) r = 0;
            continue;
        }
        NTsumeDo(s);
        SetChild(node, s);
        CHECK_MADE(node, s);
        // The call without a model reads its threshold from the child's pn, so it has to be set
        // before the call.
        child->pn = T;
        NTsumePathPush(child);
        if (!NTsumeSimulateDisproof(child, 0)) r = 0;
        NTsumePathPop(child);
        NTsumeUndo(s);
    }
    // The model's numbers are transferred only after all checks have passed; a partial result
    // leaves no entry.
    if (r) NTsumeHashStore(node->key, mpn, mdn, nullptr);
    return r;
}

// Takes the position after check c, whose numbers must already be in the table, as the model for
// later checks that resemble it. Those that pass get entries through NTsumeSimulateDisproof. A
// failure turns the result to 0 but does not stop the loop.
int NTsumeSimulateSimilarChecks(NTsumeNode* node, Sashite* c) {
    const int p = node->ply;
    NTsumeNode* child = node + 1;
    NTsumeSimKeys[p] = node->key;
    NTsumeKeyDoSashite(&NTsumeSimKeys[p], c);
    unsigned mpn, mdn;
    int mark;
    if (!NTsumeHashLookup(NTsumeSimKeys[p], &mpn, &mdn, &mark)) return 0;
    if (NTsumeBudgetStop()) return 0;
    if (NTsumeStackTop + 1 >= NTsumeStackSlots) return 0;
    NTsumePushKyokumen();
    Kyokumen* top = Top();
    NTsumeStackDoSashite(top, c);
    const int cc = KomaNoOwner(c->my_koma);
    const bool diag = cc == KomaKAKU || cc == KomaUMA;
    int result = 1;
    for (Sashite* s = c->next; s && s != node->head_twin; s = s->next) {
        bool similar = false;
        if (s->my_number == c->my_number && s->from_x == c->from_x && s->from_y == c->from_y) {
            // For one piece from one origin, destinations are alike if they share a line: a
            // diagonal for the bishop kinds, else a file or rank. Bishop moves to (5,5) and (4,6)
            // both have the sum 10 and match.
            similar = diag ? (s->to_x + s->to_y == c->to_x + c->to_y || s->to_x - s->to_y == c->to_x - c->to_y)
                           : (s->to_x == c->to_x || s->to_y == c->to_y);
        }
        // Different pieces arriving on one square are also alike, but a drop is not paired with a
        // board move. The next test leaves out moves with the same squares as c.
        if (s->to_x == c->to_x && s->to_y == c->to_y && (s->from_x == 0) == (c->from_x == 0)) similar = true;
        if (!similar || NTsumeSameSquares(s, c)) continue;
        SetChild(node, s);
        unsigned pn, dn;
        // An entry that already meets the model's proof number makes the simulation unnecessary.
        if (NTsumeHashLookup(child->key, &pn, &dn, &mark) && pn >= mpn) continue;
        NTsumeDo(s);
        SetChild(node, s);
        NTsumePathPush(child);
        if (!NTsumeSimulateDisproof(child, 1)) result = 0;
        NTsumePathPop(child);
        NTsumeUndo(s);
    }
    NTsumeStackUndoSashite(top, c);
    NTsumePopKyokumen();
    return result;
}
