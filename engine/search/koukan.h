// Static exchange evaluation on the attack records, without making moves.
// Values are from the point of view of the side that captures first.
#pragma once

#include "engine/board/kyokumen.h"
#include "engine/board/sashite.h"

// Exchange value for side a of capturing on (x, y): victim is the kind on the
// square without owner bits (0 for an empty square), first the index in a's
// attacker list of the piece that captures first; *out (when not null)
// receives the value right after that first capture.  0 when a has no
// available capturer, and 0 when first is not a position in that list.
int CalcKoukanValue(const Kyokumen& k, int a, int victim, int x, int y, int first, int* out);
// Value for side d of dropping a piece of kind (1..7, in d's hand) on the
// empty square (x, y).
int CalcUchiValue(const Kyokumen& k, int d, int kind, int x, int y);
// 1 and the best capture of the side to move in *out when one has an
// exchange value above 0; else 0.  Only captures that leave the own king
// unattacked are considered.
int MaxKoukanGain(const Kyokumen& k, Sashite* out);
