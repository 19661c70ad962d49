// The main node's search of one move's child: the child's stages walked in
// the order of its sequence, each stage list searched by a main or inner
// node, until a reply refutes the move.
#pragma once

#include <cstdint>

#include "engine/search/convert.h"
#include "engine/search/search_hash.h"
#include "engine/search/search_shared.h"

// A list of packed moves that stops at its capacity (the tried list of a
// child, the killer list of a node).
template <int Capacity>
struct PackedMoveList {
    PackedMove moves[Capacity];
    int count = 0;
    // Appends p unless the list is full; false when it was not added.
    bool Add(PackedMove p) {
        if (count >= Capacity) return false;
        moves[count++] = p;
        return true;
    }
    bool Contains(PackedMove p) const {
        for (int i = 0; i < count; ++i)
            if (moves[i] == p) return true;
        return false;
    }
};
using TriedList = PackedMoveList<TriedListCapacity>;
using KillerList = PackedMoveList<KillerListCapacity>;

struct MainChild {
    // In: the move and the node around it.
    const SearchNode* child;  // the position after m, its incremental value and key
    int static_value;         // the child's static value (with the leaf correction when leaf_added)
    RootEntry* entry;         // e, the entry of m
    const Sashite* move;      // m
    int ply;                  // P
    int adjust;               // e.depth_adjust + the node's adjust
    int extend;               // the node's extend plus h's extension
    int new_depth;
    int alpha;  // the node's alpha and beta (S's view)
    int beta;
    int gives_check;     // O is in check after m
    int futility;        // F
    int grand_futility;  // G, the node's grandparent flag
    int parent_futility;
    int leaf_added;  // the child's static value includes EvaluateLeaf
    std::uint32_t exchange_key;
    const SearchHashEntry* hash;  // h
    const ThreatRecord* threats;  // the node's
    const PackedMove* killers;
    int killer_count;
    // Out.
    int best;         // the child's best value (for O); BestValue(S) when nothing improved it
    int best_stage;   // the stage code that found it, -1 none
    int appended;     // replies listed over all stages
    int stopped;      // a child search returned NoValueMark
    int pawn_mate;    // m is a pawn drop that mates: not allowed
    int mated;        // m mates (O has no evasion and m is no pawn drop)
    int line_length;  // the best child line
    PackedMove line[SearchLineSize];
    int refuted_pass;  // m is a pass and the line below holds the refutation
};

// The futility flag F of a child that m (no check) leads to, from how far
// its static value lies beyond beta for S: 1 far beyond (not for a move of
// the capture stage), 0 near, -1 otherwise; the leaf correction is added to
// *child_static on the way, at most once (*leaf_added).
int ChildFutilityFlag(const Kyokumen& pos, int s, int stage, int beta, int* child_static, int* leaf_added);

// Walks the child's stages (pos is the child position, O to move; ExchangeKey
// is the child's key on entry and after every stage search).  Writes
// ReplyStageSlot[P - 1] for the node's parent.
void SearchChildStages(MainChild* c);
