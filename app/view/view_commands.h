// The board view's commands: for each id the rule that enables it and the
// rule that checks it, over what the view knows of the game at that moment.
// The handlers are the view's (view_game.cpp); a command without a handler
// does nothing.
#pragma once

#include <span>

#include "app/commands.h"

// The mode word's flags the rules test.
namespace mode_flag {
inline constexpr int Thinking = 0x10;  // the computer thinks (or computes a hint)
inline constexpr int Solving = 0x20;
inline constexpr int Suspended = 0x40;
inline constexpr int NoSave = 0x80;
inline constexpr int HintPending = 0x100;
inline constexpr int RefuseTakeBack = 0xf00;  // any of these: no take-back
inline constexpr int WaitingReadOut = 0x800;
inline constexpr int LevelUpGame = 0x2000;
inline constexpr int Blindfold = 0x4000;
inline constexpr int DojoGame = 0x10000;
inline constexpr int MateBattle = 0x20000;
inline constexpr int StrengthTest = 0x40000;
}  // namespace mode_flag

// What the rules look at.
struct CommandState {
    int mode = 0;                // the GameMode word
    bool human_to_move = false;  // the side to move is of kind 0
    bool human_waiting = false;  // the side not to move is of kind 0
    int moves = 0;               // nodes in the record (the head not counted)
    bool takeback_allowed = false;
    bool kifu_window = false;  // the move-list window exists
    bool kifu_window_shown = false;
    bool reversed = false;  // the board is drawn reversed
};

struct ViewCommandRule {
    int id;
    bool (*enabled)(const CommandState&);
    bool (*checked)(const CommandState&);  // null: never checked
};

class GameData;

// What the rules look at in the game, with the view's own state.
CommandState CommandStateOf(const GameData& game, bool kifu_window, bool kifu_window_shown, bool reversed);

// Every command of the view, in the order of the menus.
std::span<const ViewCommandRule> ViewCommandRules();
// The rule of id, or null when the view has no such command.
const ViewCommandRule* FindViewCommandRule(int id);
