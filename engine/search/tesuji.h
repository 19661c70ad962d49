// Tactical pattern detectors: six three-move sequences of the opening and
// middle game (pawn exchanges on the rook's file, a bishop trade on the third
// rank, a silver taking an advanced pawn, pawn sacrifices that win a silver)
// whose worth shows only a few plies deeper than the search reaches.  Each
// one found stores the position at its end in the search hash with a depth
// extension of two plies.  The sequences are not played on the board: only
// the hands, the side to move and the search key are stepped through them.
//
// Squares in the detectors are written with sente to move; with gote to move
// they are turned round ((f, r) -> (10 - f, 10 - r)), except files taken from
// the position (the rook's file and its neighbours), whose ranks alone turn.
#pragma once

#include "engine/board/kyokumen.h"
#include "engine/board/sashite.h"
#include "engine/search/search_key.h"

// Largest node ply at which each detector runs, in call order.
extern const int TesujiDepthLimits[6];

// Runs the detectors allowed at ply; pos is unchanged afterwards.
void SetTesujiSequences(Kyokumen* pos, const SearchKey& key, int ply);

// Steps the count moves (hands, side and key), stores the end position
// (ply key ply + count, move key the last move's from_x, extension
// count - 1, kind 255) and steps back.
void PlayTesujiSequence(Kyokumen* pos, const SearchKey& key, int ply, const Sashite* moves, int count);
void TesujiDoMove(Kyokumen* pos, const Sashite& m);
void TesujiUndoMove(Kyokumen* pos, const Sashite& m);

// The detectors, in call order (exposed for tests).
void DetectRookPawnTesuji(Kyokumen* pos, const SearchKey& key, int ply);
void DetectBishopExchangeTesuji(Kyokumen* pos, const SearchKey& key, int ply);
void DetectSilverTakesPawnTesuji(Kyokumen* pos, const SearchKey& key, int ply);
void DetectPawnPromoteTesuji(Kyokumen* pos, const SearchKey& key, int ply);
void DetectPawnCounterTesuji(Kyokumen* pos, const SearchKey& key, int ply);
void DetectBishopSacTesuji(Kyokumen* pos, const SearchKey& key, int ply);
