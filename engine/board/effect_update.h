// Inner effect-record operations of make/unmake and set-up.  Other code
// should not need them; tests use them.
#pragma once

#include "engine/board/kyokumen.h"

constexpr int LineNone = -1;

enum SliderState : int { SliderNone = 0, SliderDirect = 1, SliderXray = 2, SliderOneMore = 3 };

// Occupant marks used when a slider line starts at the slider's own cell.
constexpr int SliderAbsent = -1;
constexpr int SliderPresent = -2;

struct SliderLine {
    int x, y;          // slider's square
    int code;          // slider's code
    int number;        // slider's piece index
    int dir;           // board direction (already reversed for gote)
    int start;         // start cell (BanCell), 0 = the slider's own cell
    int old_occupant;  // code at start before, or SliderAbsent/SliderPresent
    int new_occupant;  // code at start after, or SliderAbsent/SliderPresent
    int arriving;      // SliderDirect or SliderXray
};

// Adds (+1) or removes (-1) every effect of piece number standing on (x, y)
// with its current code, leaving out line left_out (a direction and its
// reverse; LineNone for none).
void UpdateKomaEffect(Kyokumen* k, int x, int y, int number, int left_out, int sign, int record);
void UpdateSliderEffect(Kyokumen* k, const SliderLine& line, int record);
// Sliders whose line passes through (x, y) and goes on; returns the count
// written to out (room for 2 * MaxAttackers).
int FindSlidersThrough(const Kyokumen& k, int x, int y, int excluded, SliderLine* out);
void InsertAttacker(Kyokumen* k, int x, int y, int side, int number, bool direct, int record);
void RemoveAttacker(Kyokumen* k, int x, int y, int side, int number, bool direct, int record);
void UpdateLineTable(Kyokumen* k, int x, int y, int entry, int dir, int distance);
void RecordChangedSquare(int x, int y, int side, int number, int delta);
