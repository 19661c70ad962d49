// Building the reply list of one stage for a child of the main node: each
// stage code's generator call with its run condition (stage_list.h), the
// hash move and the killers unpacked and tested for validity, the captures
// or evasions of stage 2, the escape stage's pawn-push stand-in, and stage
// 8's replies to the threat line that the pass stage found.
//
// Notation: S has just made m at ply P; O is to move in the child (pos), and
// the list's moves are made at ply P + 1.
#pragma once

#include "engine/board/kyokumen.h"
#include "engine/board/sashite.h"
#include "engine/search/convert.h"
#include "engine/search/search_hash.h"
#include "engine/search/search_shared.h"
#include "engine/search/stage_list.h"

// The saved threat line: S's moves at plies P + 2 and P + 4 with O's reply
// at P + 3 between them (entries 0, 1, 2), as far as the line reached.
constexpr int ThreatLineLength = 3;

// What a stage asks of the child it builds a list for.
struct StageChild {
    Kyokumen* pos;                // the child position, O to move (unchanged by the build)
    const Sashite* move;          // m
    int ply;                      // P
    int new_depth;                // the node's new depth
    int in_check;                 // O's king is attacked after m
    int futility;                 // F, the node's futility flag for m
    int grand_futility;           // G, the flag the node received
    const SearchHashEntry* hash;  // h, the child's hash entry, or null
    const PackedMove* tried;      // moves already listed for this child
    int tried_count;
    const PackedMove* killers;  // the node's killer list
    int killer_count;
    const PackedMove* threat_line;  // ThreatLineLength entries
    int threat_length;              // how many of them are valid
    int reply_found;
    int escape_futile;
    int exchange_x;  // the exchange square, 0 for none (updated by stages 1 and 2)
    int exchange_y;
};

struct StageList {
    RootEntry* head;  // null when the stage is skipped or yields nothing
    int count;
    int code;         // the code the list is searched with (the escape stage's pawn push: 5)
    int double_pass;  // m and the stage's move are both passes: the child is valued without a search
    int no_evasion;   // O is in check and has no evasion at all (mate, or pawn-drop mate)
};

// Remaining depth of the child's stages: new depth - P - 1.
inline int StageRemaining(const StageChild& c) { return c.new_depth - c.ply - 1; }

// The run state of the stage conditions for the child.
StageRunState StageRunStateOf(const StageChild& c);

// Builds the list of stage code for the child into entries (at most
// StageListCapacity) with the moves in buf (SashiteBufferSize records,
// overwritten by each call).  Lists of more than one entry are valued by
// SetRootExchangeValues and sorted, except the recaptures of stage 2.
StageList BuildStageList(int code, StageChild* c, RootEntry* entries, Sashite* buf);

// The evasions of the side to move, which is in check: the search's own
// evasions, or, when their exchange filter left none while the king can
// still escape, every evasion of the engine's generator.  Empty only when
// the position has no evasion at all.  buf holds SashiteBufferSize records.
Sashite* GenNodeEvasions(const Kyokumen& pos, int* count, Sashite* buf);

// Stage 8 alone: O's replies to the saved threat line, written into buf (at
// most capacity records, unlinked); returns the count.
int GenThreatReplies(const StageChild& c, Sashite* buf, int capacity);

// The killers that are still valid in pos, unpacked into buf (unlinked, at
// most capacity); returns the count.
int UnpackValidKillers(const Kyokumen& pos, const PackedMove* killers, int count, Sashite* buf, int capacity);
