// Stage lists of the main search node.  After a move m of S the node walks a
// short sequence of stages for O's replies; each stage asks one generator for
// one kind of reply, and its moves go through AppendStageMoves into a list of
// RootEntry that the node searches before the next stage is built.  This file
// holds the stage codes and sequences, the stages' run conditions, the
// append filter with its back-and-forth rules and stamp table, the late-move
// reductions and the pawn-push capture that stands in for an empty escape
// stage.
//
// Notation: S has just made m at ply P (SearchPly); O is to move in the
// child, whose replies are made at ply P + 1.
#pragma once

#include <cstdint>

#include "engine/board/kyokumen.h"
#include "engine/board/sashite.h"
#include "engine/search/convert.h"
#include "engine/search/search_shared.h"

// Stage codes.  A RootEntry's stage is the code of the stage that produced
// it; the code of m decides the sequence walked below m.
enum StageCode : int {
    StagePass = 0,
    StageHash = 1,
    StageCapture = 2,  // captures on m's destination; evasions in check
    StageEscape = 3,
    StageKiller = 4,
    StageAttack = 5,
    StageDiscovered = 6,
    StageInterpose = 7,
    StageThreatReply = 8,
    StageOpening = 9,
    StageInnerMove = 10,  // the inner node's other moves (never walked)
    StageEnd = 12,
};
static_assert(RootStageCode == StageAttack, "root entries carry the attack stage's code");
static_assert(ReplyStageNone == StageEnd, "an untouched reply slot holds the end code");

constexpr int StageSequenceRows = 10;
constexpr int StageSequenceLength = 11;
// The stage codes walked for a child, by the stage of the move that led to
// it; StageEnd ends each row.
extern const int StageSequenceTable[StageSequenceRows][StageSequenceLength];

// The sequence below a move of stage code; an unknown code walks the row of
// the root's code.
const int* StageSequence(int code);

// What the run conditions of the stages ask of the node.
struct StageRunState {
    int in_check;                // O's king is attacked after m
    std::uint32_t exchange_key;  // ExchangeKey
    int futility;                // F, the node's futility flag for m (-1, 0, 1)
    int grand_futility;          // G, the futility flag the node received
    int tried_begins_with_pass;  // the tried list's first move is a pass
    int hash_move_valid;         // h exists, its move is not 0 and still valid
    int killers_present;
    int reply_found;
    int escape_futile;
    int remaining;  // new depth - P - 1
    int ply;        // P
};

// 1 when stage code runs for the child, else 0 (the stage is skipped).
int StageRuns(int code, const StageRunState& s);

// Depth handed to the attack stage's generator.
int AttackStageDepth(int remaining, int futility);

// LateMoveTable[r - 1]: the entry indexes at which the lists searched with r
// = new depth - P plies above them lose one more ply (r 5 and more share the
// last row).  593 is never reached.
constexpr int LateMoveRows = 5;
extern const int LateMoveTable[LateMoveRows][4];
// The row for r (below 1 counts as 1).
const int* LateMoveThresholds(int r);

// The back-and-forth rules: 1 when O's reply q only goes back and forth
// with a (m, S's last move) and b (O's move before it), else 0.  Both a and b
// must exist (from_x not -1).  reverse_rule switches on the rule that q is b
// reversed (the stage lists: at P >= 2).  A pass q is never rejected.
int IsBackAndForthMove(const Sashite& q, const Sashite& a, const Sashite& b, bool reverse_rule);

// Slot of a move in AppendStageMoves's stamp table: from_x + from_y for a
// board move, 0 for a drop (whose from_y is not written), 29 for a pass.
constexpr int StageStampSlots = 31;
int StageStampSlot(const Sashite& m);
int StageStampSlot(PackedMove p);

// Byte hash of a move for the stage generators' 256-slot stamp tables
// (0..255): drops 17 my_koma + 33 to_y - 125 to_x, board moves 17 from_x +
// 11 from_y - 119 to_x + 33 to_y + my_koma + promote, passes 0; reduced
// modulo 256 to the non-negative residue.
constexpr int StageByteStampSlots = 256;
int StageByteStampSlot(const Sashite& m);

// Appends the generated moves (a linked list) as entries {q, 0, 0, code, 0}
// linked in order, skipping the back-and-forth replies to a and b (at ply
// SearchPly) and the moves already in the tried list; stops at
// StageListCapacity entries.  Returns the number appended; the first entry's
// prev and the last's next are null.
int AppendStageMoves(RootEntry* entries, const Sashite* moves, int code, const PackedMove* tried, int tried_count,
                     const Sashite& a, const Sashite& b);

// Late-move reductions of a stage list searched at ply P + 1 below a node of
// new depth: each entry loses a ply at each threshold of its row it has
// reached; capture-stage lists while P <= new depth / 2 and escape-stage
// lists while P <= 4 give every entry one ply back.
void ReduceLateMoves(RootEntry* list, int ply, int new_depth, int code);

// O's pawn that made b, still unpromoted on b's destination, capturing the
// S piece in front of it (promoting in O's camp): written to *out, returns
// 1; else 0.
int GenPawnPushCapture(const Kyokumen& pos, const Sashite& b, Sashite* out);
