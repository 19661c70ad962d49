// CSRS2Doc: the program's one document.  It holds no data of its own: the
// record and the position are the application's GameData, and every change of
// the record goes through AddMove, TakeBack, ConfirmClearKifu, a game start or
// a file load, each of which marks the document modified (loading and saving
// clear the mark).  The views it tells about changes get hint bits: 1 the
// record's text, 2 the board and clocks, 4 the mode.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "records/game_data.h"
#include "records/kifu_move.h"

class CSRS2Doc {
public:
    // Hint bits of UpdateAllViews.
    static constexpr int HintRecord = 1, HintBoard = 2, HintMode = 4;

    explicit CSRS2Doc(GameData& game);
    CSRS2Doc(const CSRS2Doc&) = delete;
    CSRS2Doc& operator=(const CSRS2Doc&) = delete;

    GameData& Game() { return game_; }
    const GameData& Game() const { return game_; }

    // A listener per view; UpdateAllViews calls each with the hint bits.
    void AddView(std::function<void(int hint)> update) { views_.push_back(std::move(update)); }
    void UpdateAllViews(int hint);

    bool IsModified() const { return modified_; }
    void SetModifiedFlag(bool modified = true) { modified_ = modified; }

    // False when 0x10 or 0x20 is set in the mode word; else whether bit n of
    // mask is set for the current mode n (0..3).
    bool IsModeAllowed(int mask) const;
    // 1 free placement (mode 1, and mode 3 without 0x10 and 0x20); 2 moves
    // (mode 2, human to move, none of 0xf10); 0 otherwise.
    int GetInputMode() const;

    // Appends a result node, or a move the strict rules accept (played on the
    // position), at the end of the record; see the .cpp for the hints.
    void AddMove(const KifuMove& move, int seconds, int strategy, int predicted);
    // Removes the last node (the record must hold one) and undoes it; returns
    // its seconds.
    int TakeBack(bool update_views = true);

private:
    GameData& game_;
    std::vector<std::function<void(int)>> views_;
    bool modified_ = false;
};
