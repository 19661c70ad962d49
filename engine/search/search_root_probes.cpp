// The main node's extra work at the root's moves: how a root move changed
// the squares around both kings, and the mate probes it asks for: a mate
// of the opponent after the move, and a mate of the root side after the
// opponent's natural answer (recapture, best capture or pass), stored as a
// refutation of the move.  Also the small move tests the node shares.
#include "engine/board/square_rules.h"
#include "engine/search/koukan.h"
#include "engine/search/search_hash.h"
#include "engine/search/search_node_steps.h"
#include "engine/search/search_root_probes.h"

namespace {

bool InBlock(int x, int y, int kx, int ky) {
    return squares::OnBoard(kx, ky) && x - kx <= 1 && kx - x <= 1 && y - ky <= 1 && ky - y <= 1;
}

int EmptyBlockCells(const Kyokumen& pos, int kx, int ky) {
    int n = 0;
    for (int x = kx - 1; x <= kx + 1; ++x)
        for (int y = ky - 1; y <= ky + 1; ++y)
            if (squares::OnBoard(x, y) && pos.BanAt(x, y) == NumberNASHI) ++n;
    return n;
}

// Whether the reply's promotion: an unpromoted piece other than a gold or
// king whose origin or destination lies in its side's zone.
int ReplyPromotes(int code, int side, int fy, int ty) {
    return squares::MayPromote(code) && (squares::InCamp(side, fy) || squares::InCamp(side, ty)) ? 1 : 0;
}

}  // namespace

int KingAreaChange(const Kyokumen& pos, const Sashite& m) {
    const int o = pos.teban;
    const int s = o ^ 1;
    const int captured = KomaKind(m.his_koma);
    if (m.from_x > 0 && captured != KomaNASHI && captured != KomaFU) return 1;
    const KomaEntry& ok = pos.koma[o];
    const KomaEntry& sk = pos.koma[s];
    int k = 0;
    const int p = ChangedSquarePly - 1;
    if (p >= 0 && p < ChangedSquarePlies) {
        for (const ChangedSquare* r = ChangedSquareList.ply[p].head; r; r = r->next) {
            if (InBlock(r->x, r->y, ok.x, ok.y) && (r->count_change[s] > 0 || r->count_change[o] < 0)) k |= 2;
            if (InBlock(r->x, r->y, sk.x, sk.y) && (r->count_change[s] < 0 || r->count_change[o] > 0)) k |= 4;
        }
    }
    if (m.from_x == 0 && InBlock(m.to_x, m.to_y, sk.x, sk.y) && EmptyBlockCells(pos, sk.x, sk.y) < 3) k |= 4;
    return k;
}

int IsQuietKomaMove(const Sashite& m) {
    if (m.from_x == SashitePassX || m.his_koma != KomaNASHI || m.promote) return 0;
    switch (KomaNoOwner(m.my_koma)) {
    case KomaHISHA:
    case KomaKIN:
    case KomaGIN:
    case KomaOU:
    case KomaRYU: return 1;
    default: return 0;
    }
}

bool HashRefutationReply(const Kyokumen& pos, int value, Sashite* reply) {
    // The mark bit first: the mate marker has all low bits set too.
    if ((value & RefutationMark) == 0 || (value & RefutationPassBits) == 0) return false;
    int fx = 0, fy = 0, tx = 0, ty = 0;
    if (DecodeRefutation(value, &fx, &fy, &tx, &ty)) {
        *reply = MakePassSashite(pos.teban);
        return true;
    }
    if (!squares::OnBoard(fx, fy) || !squares::OnBoard(tx, ty) || !IsKomaOf(pos.CodeAt(fx, fy), pos.teban))
        return false;
    *reply = BoardSashite(pos, fx, fy, tx, ty, ReplyPromotes(pos.CodeAt(fx, fy), pos.teban, fy, ty));
    return true;
}

// ---------------------------------------------------------------------------
namespace {

// O's answer r tried on pos (O to move): when it is legal and S mates after
// it, both positions are stored and the refutation entry of the child is
// returned.  r is unmade again.
SearchHashEntry* TryRefutation(Kyokumen* pos, const SearchKey& child_key, const Sashite& m, const Sashite& r,
                               bool* legal) {
    const int o = pos->teban;
    DoSashite(pos, r, 0);
    *legal = !KingAttacked(*pos, o);
    SearchHashEntry* h = nullptr;
    Sashite mating{};
    if (*legal && ProbeMate(*pos, MateProbeBudget(), &mating)) {
        SearchKey after;
        NextSearchKey(*pos, child_key, r, &after);
        StoreSearchHash(after, 2, r.from_x, SearchHashMateMark, 0, int(PackSashite(mating)), SearchHashKindMate);
        h = StoreSearchHash(child_key, 1, m.from_x, RefutationCode(r), 0, 0, 0);
    }
    UndoSashite(pos, r, 0);
    return h;
}

}  // namespace

int RootMateProbes(Kyokumen* pos, const Sashite& m, const SearchKey& child_key, int gives_check, SearchHashEntry** h,
                   Sashite* mating) {
    const int o = pos->teban;
    const int k = KingAreaChange(*pos, m);
    if (PassMateThreat == 0 && (k & 4) && EvasionsAllLose == 0 && ProbeMate(*pos, MateProbeBudget(), mating)) {
        StoreMated(child_key, 1, m, *mating);
        return 1;
    }
    if ((k & 3) == 0) return 0;
    // O's first legal capture on m's destination, in attacker order.
    const EffectEntry& e = pos->KikiAt(m.to_x, m.to_y);
    for (int i = 0; i < e.direct[o]; ++i) {
        const KomaEntry& a = pos->koma[e.attackers[o][i]];
        const Sashite r = BoardSashite(*pos, a.x, a.y, m.to_x, m.to_y, ReplyPromotes(a.code, o, a.y, m.to_y));
        bool legal = false;
        SearchHashEntry* found = TryRefutation(pos, child_key, m, r, &legal);
        if (!legal) continue;
        if (found) *h = found;
        return 0;
    }
    if (gives_check) return 0;
    // No recapture: O's best capture (when it is legal), else a pass.
    Sashite r{};
    if (MaxKoukanGain(*pos, &r)) {
        r.prev = r.next = nullptr;
        r.flags = r.offer = 0;
        bool legal = false;
        SearchHashEntry* found = TryRefutation(pos, child_key, m, r, &legal);
        if (legal) {
            if (found) *h = found;
            return 0;
        }
    }
    bool legal = false;
    SearchHashEntry* found = TryRefutation(pos, child_key, m, MakePassSashite(o), &legal);
    if (found) *h = found;
    return 0;
}
