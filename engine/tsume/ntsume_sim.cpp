// Proof replay on similar positions and the futile-interposition test of
// the in-game mate search.  The model position is a light copy on top of
// NTsumeStack; its moves are made without effect records.
#include <algorithm>
#include <cstring>

#include "engine/board/oute.h"
#include "engine/tsume/ntsume.h"

namespace {

Kyokumen* Top() { return NTsumeStackTop >= 0 ? &NTsumeStack[NTsumeStackTop] : nullptr; }

int Owner(int code) { return (code & KomaSENTE) ? 0 : 1; }

bool IsPawnDrop(const Sashite* m) { return m && m->from_x == 0 && KomaKind(m->my_koma) == KomaFU; }

void SetChild(NTsumeNode* node, Sashite* m) {
    NTsumeNode* child = node + 1;
    child->key = node->key;
    NTsumeKeyDoSashite(&child->key, m);
    child->move = m;
}

bool IsSliderCode(int code) {
    const int c = code & 0x9f;
    return c == KomaHISHA || c == KomaRYU || c == KomaKAKU || c == KomaUMA || c == KomaKYOU;
}

bool DirectAttacker(const Kyokumen& k, int x, int y, int side, int piece) {
    const EffectEntry& e = k.kiki[KikiIndex(x, y)];
    for (int j = 0; j < e.direct[side]; ++j)
        if (e.attackers[side][j] == piece) return true;
    return false;
}

bool DropAllowed(const Kyokumen& k, int side, int kind, int x, int y) {
    if (k.BanAt(x, y) != NumberNASHI) return false;
    const int far = side == 0 ? y : 10 - y;
    if (kind == KomaKEI && far <= 2) return false;
    if ((kind == KomaKYOU || kind == KomaFU) && far <= 1) return false;
    if (kind == KomaFU && k.fu_file[side][x] != 0) return false;
    return true;
}

bool HandPiece(const KomaEntry& e) { return e.x == KomaInHand; }

bool SameEntry(const KomaEntry& a, const KomaEntry& b) {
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
    const bool pawn = mv && mv->from_x != SashitePassX && KomaNoOwner(mv->my_koma) == KomaFU && !mv->promote;
    NTsumeHashStore(node->key, 1, pawn ? NTsumePawnMate : NTsumeInfinite, nullptr);
    if (IsPawnDrop(mv)) {
        NTsumeMarkPath(node->ply - 3);
        return 0;
    }
    return 1;
}

int Active(const NTsumeNode* n) { return n->count - n->twins; }

void MoveHand(Kyokumen* k, int from, int to, int kind) {
    if (kind < 1 || kind > 7 || k->mochigoma[from][kind] == 0) return;
    --k->mochigoma[from][kind];
    ++k->mochigoma[to][kind];
    if (kind != KomaFU) {
        --k->mochi_nonpawn[from];
        ++k->mochi_nonpawn[to];
    }
}

}  // namespace

int NTsumeFutileDrops = 0;
int NTsumeReplayProofs = 0;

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
                if (n <= KomaSlotTable.count[kind]) k->mochi_list[KomaSlotTable.first[kind] + n - 1] = s->his_number;
            }
        }
    }
    k->koma[s->my_number] = KomaEntry{static_cast<std::uint8_t>(s->to_x), static_cast<std::uint8_t>(s->to_y),
                                      static_cast<KomaCode>(s->my_koma | (s->promote ? KomaNARI : 0))};
    k->ban[BanCell(s->to_x, s->to_y)] = s->my_number;
}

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
    k->koma[s->my_number] = KomaEntry{static_cast<std::uint8_t>(s->from_x), static_cast<std::uint8_t>(s->from_y),
                                      s->my_koma};
    k->ban[BanCell(s->from_x, s->from_y)] = s->my_number;
    if (s->his_number != NumberNASHI && s->his_number < KomaCount) {
        const int kind = KomaKind(s->his_koma) & 7;
        if (kind >= 1 && kind <= 7 && k->mochigoma[side][kind] > 0) --k->mochigoma[side][kind];
        k->koma[s->his_number] = KomaEntry{static_cast<std::uint8_t>(s->to_x), static_cast<std::uint8_t>(s->to_y),
                                           s->his_koma};
        k->ban[BanCell(s->to_x, s->to_y)] = s->his_number;
    } else {
        k->ban[BanCell(s->to_x, s->to_y)] = NumberNASHI;
    }
}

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
        if (differs && at < 0 && count < KomaCount) list[count++] = i;
        else if (!differs && at >= 0) list[at] = list[--count];
    }
    return count;
}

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
        if (side == 1) d ^= 2;
        int tx = e.x + DirectionTable[d].dx, ty = e.y + DirectionTable[d].dy;
        while (tx >= 1 && tx <= 9 && ty >= 1 && ty <= 9) {
            if (tx == x && ty == y) return 1;
            if (top->ban[BanCell(tx, ty)] != NumberNASHI) break;
            tx += DirectionTable[d].dx;
            ty += DirectionTable[d].dy;
        }
    }
    return 0;
}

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
        s.flags = 2;
        *model = s;
        return 1;
    }
    return 0;
}

int NTsumeSelectRecaptures(NTsumeNode* node, int piece) {
    Sashite* found[NTsumeMoveLimit];
    int k = 0;
    for (Sashite* s = node->head; s && s != node->head_twin; s = s->next)
        if (s->his_number == piece && k < NTsumeMoveLimit) found[k++] = s;
    for (int i = k - 1; i >= 0; --i) {
        Sashite* s = found[i];
        if (node->head == s) continue;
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
        Sashite s{};
        s.from_x = k.koma[e].x;
        s.from_y = k.koma[e].y;
        s.to_x = tx;
        s.to_y = ty;
        s.my_number = e;
        s.my_koma = k.koma[e].code;
        s.his_number = occ;
        s.his_koma = k.koma[occ].code;
        if (s.his_koma == KomaNASHI) s.his_number = NumberNASHI;
        s.flags = 1;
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
        s.flags = 1;
        cand[nc++] = s;
    };
    if (m->from_x > 0) {
        const int e = m->my_number;
        if (e >= 0 && e < KomaCount) {
            const KomaEntry& pe = k.koma[e];
            if (pe.x == m->from_x && pe.y == m->from_y && pe.code == m->my_koma) {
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
        for (int kd = 1; kd <= 7; ++kd)
            if (k.mochigoma[a][kd] > top->mochigoma[a][kd]) add_drop(kd);
    }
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
        if (s.from_x > 0 && NTsumeCanPromote(s.my_koma, s.from_x, s.from_y, s.to_y, a)) {
            s.promote = 1;
            if (NTsumeCanMoveWithoutPromotion(s.my_koma, s.to_y)) {
                s.flags |= 0x20;
                twin_list[twins] = s;
                twin_list[twins].promote = 0;
                twin_list[twins].flags = 0x21;
                ++twins;
            }
        }
        base[out++] = s;
    }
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

int NTsumeSimulateProof(NTsumeNode* node, int* list, int count, const Sashite* expected) {
    const int p = node->ply;
    NTsumeNode* child = node + 1;
    {
        unsigned pn, dn;
        int mark;
        if (NTsumeHashLookup(node->key, &pn, &dn, &mark)) {
            if (dn == NTsumePawnMate && IsPawnDrop(node->move)) {
                NTsumeMarkPath(p - 3);
                return 0;
            }
            if (dn == NTsumeInfinite) return 1;
            if (mark) NTsumeMarkPath(p - 1);
            if (pn == NTsumeInfinite) return 0;
        }
    }
    if (NTsumeCanCaptureKing(node)) return (p & 1) ? 0 : 1;
    if (p >= NTsumePlyLimit) return 0;
    if (NTsumeBudgetStop()) return 0;
    Kyokumen* top = Top();
    if (!top) return 0;
    if ((p & 1) == 0) {
        Sashite model;
        if (NTsumeHashMove(top, NTsumeSimKeys[p - 1], &model) && model.from_x != SashitePassX &&
            model.my_number >= 0 && model.my_number < KomaCount) {
            const int n = NTsumeMatchTableMove(node, &model, list, count);
            NTsumeMoveStart[p + 1] = NTsumeMoveStart[p] + n;
            if (n > 0) {
                NTsumeSimKeys[p] = NTsumeSimKeys[p - 1];
                NTsumeKeyDoSashite(&NTsumeSimKeys[p], &model);
                NTsumeStackDoSashite(top, &model);
                Sashite* q = node->head;
                for (int i = 0; q && i < node->near; ++i, q = q->next) {
                    NTsumeDo(q);
                    SetChild(node, q);
                    if (IsOute(NTsumeKyokumen, TsumeSides.defender)) {
                        int sub[KomaCount];
                        int sc = CopyList(list, count, sub);
                        sc = NTsumeUpdateDiffPieces(sub, sc, &model, q);
                        NTsumePathPush(child);
                        const int r = NTsumeSimulateProof(child, sub, sc, expected);
                        NTsumePathPop(child);
                        if (r) {
                            unsigned mpn, mdn;
                            int mark;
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
        return NTsumeExpandAttackerNode(node, 1 | 2 | 4) ? 1 : 0;
    }

    NTsumeBuildList(node);
    if (node->count == 0) return StoreMated(node);
    if (NTsumeMoveStart[p] + node->count >= NTsumeMoveLimit) return 0;
    Sashite* v = node->head;
    while (v && Active(node) > 0) {
        const int cat = NTsumeCategory(v);
        if (cat == 8 && !(v->prev && NTsumeCategory(v->prev) == 8 && (v->prev->flags & 7) == (v->flags & 7))) {
            const int before = node->count;
            if (NTsumeMudaAiTest(node, v) == 1 && node->count < before) {
                v = NTsumeNextMove(node, v);
                continue;
            }
        }
        Sashite cp{};
        bool have = false;
        if (v->from_x == 0) {
            const int kind = KomaKind(v->my_koma);
            if (top->mochigoma[TsumeSides.defender][kind] > 0 && top->ban[BanCell(v->to_x, v->to_y)] == NumberNASHI) {
                cp = *v;
                cp.my_number = MochiTop(*top, kind);
                have = cp.my_number >= 0;
            }
        } else {
            const int at = top->ban[BanCell(v->from_x, v->from_y)];
            const int dest = top->ban[BanCell(v->to_x, v->to_y)];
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
        if (!have && expected && expected->from_x != SashitePassX && expected->my_number == v->my_number &&
            expected->to_x == v->to_x && expected->to_y == v->to_y &&
            NTsumeSubstituteDefence(list, count, &cp, v)) {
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
            NTsumeDo(v);
            SetChild(node, v);
            r = NTsumeCanCaptureKing(child) || NTsumeExpandAttackerNode(child, 1 | 2 | 4);
            NTsumeUndo(v);
        }
        if (!r) return 0;
        NTsumeRemoveMove(node, v);
        if (have) {
            if (cat == 2) {
                NTsumeSimulateSiblings(node, v, node->captures());
            } else if (cat == 8 || cat == 16) {
                const int d = (v->flags & 7) + 1;
                NTsumeSimulateSiblings(node, v, node->drop_counts[d] + node->block_counts[d]);
            }
        }
        Sashite* nx = NTsumeNextMove(node, v);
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

int NTsumeSimulateSiblings(NTsumeNode* node, Sashite* e, int n) {
    if (n <= 0) return 1;
    if (NTsumeBudgetStop()) return 0;
    if (NTsumeStackTop + 1 >= NTsumeStackSlots) return 0;
    const int p = node->ply;
    NTsumeNode* child = node + 1;
    NTsumePushKyokumen();
    Kyokumen* top = Top();
    NTsumeStackDoSashite(top, e);
    int result = 1;
    Sashite* s = e->next;
    for (int i = 0; i < n && s; ++i) {
        Sashite* next = s->next;
        NTsumeDo(s);
        SetChild(node, s);
        NTsumeSimKeys[p] = node->key;
        NTsumeKeyDoSashite(&NTsumeSimKeys[p], e);
        bool proved = NTsumeExpandAttackerNode(child, 1 | 2 | 4) != 0;
        if (!proved) {
            NTsumeMoveStart[p + 2] = NTsumeMoveStart[p + 1] + child->count;
            int list[2] = {e->my_number, s->my_number};
            const int lc = e->my_number == s->my_number ? 1 : 2;
            NTsumePathPush(child);
            proved = NTsumeSimulateProof(child, list, lc, s) != 0;
            NTsumePathPop(child);
        }
        NTsumeUndo(s);
        if (proved) {
            NTsumeRemoveMove(node, s);
            ++NTsumeReplayProofs;
        }
        else result = 0;
        s = next;
    }
    NTsumeStackUndoSashite(top, e);
    NTsumePopKyokumen();
    return result;
}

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
    int r = NTsumeExpandAttackerNode(child, 1 | 2 | 4);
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

int NTsumeMudaAiTest(NTsumeNode* node, Sashite* m) {
    const int p = node->ply;
    const int d = (m->flags & 7) + 1;
    if (node->drop_counts[d] == 0) return 1;
    if (p >= NTsumePlyLimit - 1) return 0;
    if (NTsumeBudgetStop()) return 0;
    if (NTsumeStackTop + 1 >= NTsumeStackSlots) return 0;
    NTsumeNode* child = node + 1;
    NTsumeNode* grand = node + 2;
    const int kind = KomaKind(m->my_koma);
    const int a = TsumeSides.attacker, df = TsumeSides.defender;
    NTsumePushKyokumen();
    NTsumeDo(m);
    SetChild(node, m);
    NTsumeBuildList(child);
    const int k = NTsumeSelectRecaptures(child, m->my_number);

    // The other drops at the same distance, right behind m.
    auto remove_all = [&](Sashite* x, unsigned pn) {
        ++NTsumeFutileDrops;
        NTsumeHashStore(child->key, pn, NTsumeInfinite, x);
        int others = node->drop_counts[d] - 1;
        Sashite* o = m->next;
        NTsumeRemoveMove(node, m);
        for (; others > 0 && o; --others) {
            Sashite* nx = o->next;
            if (NTsumeCategory(o) == 8 && (o->flags & 7) == (m->flags & 7)) {
                HashKey ok = node->key;
                NTsumeKeyDoSashite(&ok, o);
                Sashite xo = *x;
                xo.his_number = o->my_number;
                xo.his_koma = o->my_koma;
                NTsumeHashStore(ok, pn, NTsumeInfinite, &xo);
                NTsumeRemoveMove(node, o);
            }
            o = nx;
        }
    };

    // Quick test: the position after the recapture, the piece given back,
    // is already proved.
    Sashite* x = child->head;
    for (int i = 0; i < k && x; ++i, x = x->next) {
        HashKey key = child->key;
        NTsumeKeyDoSashite(&key, x);
        NTsumeKeyRemoveMochi(&key, kind);
        unsigned pn, dn;
        int mark;
        if (NTsumeHashLookup(key, &pn, &dn, &mark) && dn == NTsumeInfinite) {
            Sashite xs = *x;
            NTsumeUndo(m);
            remove_all(&xs, pn);
            NTsumePopKyokumen();
            return 1;
        }
    }
    // Simulation on the position without the drop.
    NTsumeMoveStart[p + 2] = NTsumeMoveStart[p + 1] + child->count;
    x = child->head;
    for (int i = 0; i < k && x; ++i, x = x->next) {
        NTsumeDo(x);
        MoveHand(&NTsumeKyokumen, a, df, kind);
        grand->key = child->key;
        NTsumeKeyDoSashite(&grand->key, x);
        NTsumeKeyRemoveMochi(&grand->key, kind);
        grand->move = x;
        NTsumeSimKeys[p + 1] = node->key;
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
    NTsumeUndo(m);
    NTsumePopKyokumen();
    return 0;
}
