// Everything of the engine board: position, moves, generators, checks,
// evasions, random keys, move check, debug text and SFEN.
#pragma once

#include "engine/board/debug.h"
#include "engine/board/domove.h"
#include "engine/board/escape.h"
#include "engine/board/in_check.h"
#include "engine/board/koma.h"
#include "engine/board/kyokumen.h"
#include "engine/board/move_check.h"
#include "engine/board/movegen.h"
#include "engine/board/oute.h"
#include "engine/board/perft.h"
#include "engine/board/random.h"
#include "engine/board/sashite.h"
#include "engine/board/sfen.h"
