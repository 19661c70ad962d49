// Record list, the two walkers, repetition and the listing for the move list.
#include "records/kifu_list.h"

#include <cstdio>

#include "engine/search/joseki_key_table.h"

// Keeps a game's moves and result markers as a chain hanging from a head node embedded in the
// list, so the tail pointer is never null and appending needs no empty case. The list owns its
// nodes until RemoveLast hands one over for the caller to delete. The walkers drive a board along
// the chain, and the repetition test steps a copy of the board backwards, comparing position keys.
// Linking a node also builds its text, so the board must still stand before the move.
void KifuNode::SetNext(const Banmen& position, KifuNode* node) {
    next = node;
    node->previous = this;
    node->next = nullptr;
    node->number = number + 1;
    position.MoveText(node->move, node->text, &move);
}

KifuList::KifuList() : tail_(&head_) { head_.move.Set(0, 0, 0, 0, 8, 0, 0, NodeHead); }

// Clones node by node, since a copied tail pointer would still refer to the other list; numbers
// and texts carry over, links are set afresh.
KifuList::KifuList(const KifuList& other) : KifuList() {
    for (const KifuNode* n = other.head_.next; n; n = n->next) {
        KifuNode* copy = new KifuNode(*n);
        copy->previous = tail_;
        tail_->next = copy;
        tail_ = copy;
        ++count_;
    }
}

KifuList::~KifuList() { Clear(); }

void KifuList::Clear() {
    while (tail_ != &head_) {
        KifuNode* prev = tail_->previous;
        delete tail_;
        tail_ = prev;
    }
    head_.next = nullptr;
    count_ = 1;
}

KifuNode* KifuList::Append(const KifuMove& move, const Banmen& position, int seconds) {
    KifuNode* node = new KifuNode(move, seconds);
    tail_->SetNext(position, node);
    tail_ = node;
    ++count_;
    return node;
}

KifuNode* KifuList::RemoveLast() {
    if (tail_ == &head_) return nullptr;
    KifuNode* last = tail_;
    tail_ = last->previous;
    tail_->next = nullptr;
    last->previous = nullptr;
    --count_;
    return last;
}

// Walks from the nearer end: with count 10, node 7 is two steps back from the tail (index 9), node
// 3 three steps on from the head.
KifuNode* KifuList::GetNode(int n) {
    if (n < 0 || n >= count_) return nullptr;
    KifuNode* p;
    if (2 * n >= count_) {
        p = tail_;
        for (int i = count_ - 1 - n; i > 0; --i) p = p->previous;
    } else {
        p = &head_;
        for (int i = n; i > 0; --i) p = p->next;
    }
    return p;
}

int UndoKifuMoves(Banmen& position, KifuNode* from, int n) {
    for (KifuNode* p = from; p && n > 0; p = p->previous, --n) {
        // Marker nodes leave the board alone but still use up one of the n steps.
        if (p->move.type != NodeMove) continue;
        position.set_side(1 - OwnerOf(p->move.piece));
        if (!position.UndoMove(p->move)) return 0;
    }
    return 1;
}

int RedoKifuMoves(Banmen& position, KifuNode* after, int n) {
    if (!after) return 1;
    for (KifuNode* p = after->next; p && n > 0; p = p->next, --n) {
        if (p->move.type != NodeMove) continue;
        if (!position.DoMove(p->move, 1)) return 0;
    }
    return 1;
}

int KifuList::CheckSennichite(const Banmen& current) const {
    Banmen copy = current;
    std::uint32_t key[2];
    copy.PositionKey(key);
    const int side_now = copy.side() & 1;
    int occurrences = 1;
    // flag[s] is 1 while side s was in check at each of its turns seen so far, 0 for good after
    // one turn without check, -1 before its first.
    int flag[2];
    flag[side_now] = copy.IsInCheck(side_now) ? 1 : 0;
    flag[1 - side_now] = -1;
    if (count_ <= 1) return 0;
    for (const KifuNode* p = tail_; p && p != &head_; p = p->previous) {
        // Only a move changes the position; a marker node would count the
        // same position twice.
        if (p->move.type != NodeMove || !copy.UndoMove(p->move)) continue;
        const int s = copy.side() & 1;
        if (flag[s] != 0) flag[s] = copy.IsInCheck(s) ? 1 : 0;
        std::uint32_t k[2];
        copy.PositionKey(k);
        // The same position means the same side to move as well.
        if (k[0] == key[0] && k[1] == key[1] && s == side_now) {
            if (++occurrences == 4) {
                // Side 0 in check at each of its turns since the earliest of the four positions
                // means gote kept checking, hence gote's code.
                if (flag[0] == 1) return NodeGoteOute;
                if (flag[1] == 1) return NodeSenteOute;
                return NodeSennichite;
            }
        }
    }
    return 0;
}

// XORs one table entry per piece on the board and one per non-empty hand count; the side to move
// is left out, so callers must compare it themselves.
void Banmen::PositionKey(std::uint32_t out[2]) const {
    // Slot order pawn .. dragon (0..13) by GuiKoma kind.
    static constexpr int KeySlot[16] = {-1, 0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, -1, 12, 13};
    static constexpr int HandKeyBase[2][8] = {
        {0, 2288, 2284, 2280, 2276, 2272, 2270, 2268},
        {0, 2326, 2322, 2318, 2314, 2310, 2308, 2306},
    };
    out[0] = out[1] = 0;
    for (int r = 1; r <= 9; ++r)
        for (int f = 1; f <= 9; ++f) {
            const int c = square(f, r);
            if (!IsPieceCode(c)) continue;
            // Index 81*slot + 9*r + f runs one past the class's 81 squares for
            // (9, 9); keep it inside the table by counting from (1, 1).
            const int idx = 81 * (KeySlot[c & 0xf] + (OwnerOf(c) ? 14 : 0)) + 9 * (r - 1) + (f - 1);
            out[0] ^= JosekiKeyTable[idx][0];
            out[1] ^= JosekiKeyTable[idx][1];
        }
    for (int side = 0; side < 2; ++side)
        for (int k = 1; k <= 7; ++k) {
            const int c = hand(side, k);
            if (c <= 0) continue;
            // Board entries end at 81 * 27 + 80 = 2267, hands start at 2268. One entry stands for
            // the whole count: three sente pawns use 2288 + 3 - 1 = 2290.
            const int idx = HandKeyBase[side][k] + c - 1;
            if (idx >= JosekiKeyPairCount) continue;
            out[0] ^= JosekiKeyTable[idx][0];
            out[1] ^= JosekiKeyTable[idx][1];
        }
}

void KifuList::WriteText(KifuListSink& sink) const {
    sink.ClearLines();
    sink.AddLine("=== 棋譜 ===");
    int i = 1;
    for (const KifuNode* p = head_.next; p; p = p->next, ++i) {
        char buf[1024];
        std::snprintf(buf, sizeof buf, "%d手：%s", i, p->text.c_str());
        sink.AddLine(buf);
    }
}
