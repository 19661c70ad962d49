// srtool usi: the game the interface last set up (`position`), and the
// request a think on it gets, built as the computer thread builds it.
#pragma once

#include <string>
#include <vector>

#include "engine/board/kyokumen.h"
#include "engine/board/sashite.h"
#include "engine/search/convert.h"

// A `position` command: the start position and the moves played from it.
struct UsiGame {
    Kyokumen start{};
    int start_move_number = 1;   // the SFEN's move number (1 for startpos)
    std::vector<Sashite> moves;  // played from start, in order
    std::vector<std::string> usi_moves;
    Kyokumen now{};  // start with every move played
};

// Reads the words after "position" ("startpos" or "sfen" with 4 fields,
// then optionally "moves" and USI moves, each checked by the reference
// rules).  False with the reason; *game is then left as it was.
bool ParseUsiPosition(const std::vector<std::string>& words, UsiGame* game, std::string* error);

// The clock fields of a request, in 1/100 s as the program's own clocks
// give them.
struct UsiClock {
    int mochi = 0;
    int byou = 0;
    int periods = 0;
};

// A think request on the game's current position, filled as the computer
// thread fills it: the board image and side to move, the history of the
// game's moves newest first ended by a record with valid 0 (*history holds
// it and must outlive the request), the clocks, the move count (the record's
// node count: moves so far, the head included), the level, the strategy the
// computer reported with its previous move, and the think-ahead flag.
void BuildUsiThinkRequest(const UsiGame& game, const UsiClock& clock, int level, int senkei, bool think_ahead,
                          std::vector<GuiMove>* history, EngineRequest* r);

// The strategy a request hands back: the one the computer reported with its
// previous move (played at ply, 0-based, as move) when that move is the
// game's move before the last one, else 0.
int UsiPreviousSenkei(const UsiGame& game, int ply, const std::string& move, int senkei);

// The move count of the game's current position as the request carries it.
int UsiMoveCount(const UsiGame& game);

// The reply move of a request as a USI move; empty when the bytes are not a
// move (a cleared reply).
std::string UsiFromReply(const std::uint8_t* reply);
// A predicted reply (the request's yosoku out) as a USI move; empty for 0.
std::string UsiFromYosoku(int yosoku);
