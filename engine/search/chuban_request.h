// A think request read into the engine's own records: the position of the
// board image, the newest two moves of the history (checked on the
// positions before them) and the strategies of the game for the stage
// measure; and the game's positions counted for repetition.
//
// Everything is checked before anything is written: a board image or a
// history record that does not fit leaves every engine table as it was.
#pragma once

#include "engine/board/kyokumen.h"
#include "engine/board/sashite.h"
#include "engine/search/convert.h"

struct ChubanPosition {
    Kyokumen pos;       // the position to think on
    Sashite newest[2];  // [0] the opponent's last move, [1] the move before it
    int newest_count;   // valid entries of newest, 0..2
    int strategy[2];    // by side, for GetShinkoudo
};

// 0, or -1 when the board image does not convert (SetKyokumenFromGui), the
// history cannot be walked back from it (a record within kifu_count that is
// not valid or does not fit the position it leads to), or one of the newest
// two moves fails CheckSashite on the position before it.
int ReadChubanRequest(const EngineRequest& r, ChubanPosition* out);

// The game's strategies as GetShinkoudo reads them: the side to move's is the
// strategy the computer reported with its previous move (the request's
// senkei, 0 outside 0..18); the other side's is 0.
void ChubanStrategies(const EngineRequest& r, int strategy[2]);

// Clears the game-history table and counts the position and every position
// the first kifu_count records lead back to; returns how often the position
// to think on is counted.  Only for a request ReadChubanRequest accepted.
int CountGamePositions(const EngineRequest& r, const Kyokumen& pos);

// The opponent's last move linked to the move before it (prev), as the
// think takes them; null without a last move.  Points into c.
const Sashite* LinkNewestMoves(ChubanPosition* c);
