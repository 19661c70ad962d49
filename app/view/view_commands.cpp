#include "app/view/view_commands.h"

#include "app/commands.h"
#include "records/game_data.h"

namespace {

using namespace command;
using namespace mode_flag;

int Low(const CommandState& s) { return s.mode & 0xf; }

// Modes given as a bit mask of the low four bits, neither thinking nor
// solving.
bool InModes(const CommandState& s, int mask) {
    return (s.mode & (Thinking | Solving)) == 0 && Low(s) <= 3 && (mask >> Low(s) & 1) != 0;
}
constexpr int Viewing = 1 << 0, Editing = 1 << 1, Tsume = 1 << 3;

bool NewGame(const CommandState& s) { return InModes(s, Viewing | Editing | Tsume); }
bool EditEndRule(const CommandState& s) { return InModes(s, Editing | Tsume); }
bool ViewingOrEditing(const CommandState& s) { return InModes(s, Viewing | Editing); }
bool SavableViewingOrEditing(const CommandState& s) { return (s.mode & NoSave) == 0 && ViewingOrEditing(s); }
bool ExactlyTsume(const CommandState& s) { return s.mode == 3; }

// The user's turn in a running game, with none of the flags given.
bool UsersTurnWithout(const CommandState& s, int flags) {
    return Low(s) == 2 && (s.mode & flags) == 0 && s.human_to_move;
}

bool Suspend(const CommandState& s) {
    return UsersTurnWithout(s, 0x70d50) || (Low(s) == 3 && (s.mode & Thinking) != 0);
}
bool Resume(const CommandState& s) { return (s.mode & Suspended) != 0; }
bool Matta(const CommandState& s) {
    if (Low(s) != 2 || (s.mode & 0xf00) != 0 || !s.takeback_allowed) return false;
    return s.human_to_move ? s.moves >= 2 : s.human_waiting && s.moves >= 1;
}
bool Resign(const CommandState& s) { return UsersTurnWithout(s, 0xd10); }
bool Hint(const CommandState& s) { return UsersTurnWithout(s, 0x70d50); }
bool Always(const CommandState&) { return true; }
bool KifuWindowShown(const CommandState& s) { return s.kifu_window_shown; }
bool Reversed(const CommandState& s) { return s.reversed; }
bool KifuWindowExists(const CommandState& s) { return s.kifu_window; }
bool Navigate(const CommandState& s) {
    return s.moves >= 1 && (Low(s) == 0 || Low(s) == 1 || (Low(s) == 3 && (s.mode & Thinking) == 0));
}

constexpr ViewCommandRule Rules[] = {
    {GameNormal, NewGame, nullptr},
    {GameDojo, NewGame, nullptr},
    {GameSuspend, Suspend, nullptr},
    {GameResume, Resume, nullptr},
    {GameMatta, Matta, nullptr},
    {GameResign, Resign, nullptr},
    {GameHint, Hint, nullptr},
    {KifuFirst, Navigate, nullptr},
    {KifuRewind, Navigate, nullptr},
    {KifuPrev, Navigate, nullptr},
    {KifuStop, Navigate, nullptr},
    {KifuNext, Navigate, nullptr},
    {KifuForward, Navigate, nullptr},
    {KifuLast, Navigate, nullptr},
    {KifuWindow, Always, KifuWindowShown},
    {ReverseBoard, Always, Reversed},
    {WindowArrange, KifuWindowExists, nullptr},
    {EditEnd, EditEndRule, nullptr},
    {Options, Always, nullptr},
    {FilePrint, Always, nullptr},
    {FilePrintPreview, Always, nullptr},
    {FilePrintSetup, Always, nullptr},
    {Unbound32776, NewGame, nullptr},
    {Unbound32782, NewGame, nullptr},
    {Unbound32787, ExactlyTsume, nullptr},
    {Unbound32788, ViewingOrEditing, nullptr},
    {Unbound32843, SavableViewingOrEditing, nullptr},
};

}  // namespace

std::span<const ViewCommandRule> ViewCommandRules() { return Rules; }

const ViewCommandRule* FindViewCommandRule(int id) {
    for (const ViewCommandRule& r : Rules)
        if (r.id == id) return &r;
    return nullptr;
}

CommandState CommandStateOf(const GameData& game, bool kifu_window, bool kifu_window_shown, bool reversed) {
    CommandState s;
    const int side = game.position().side() & 1;
    s.mode = game.mode;
    s.human_to_move = game.player[side] == 0;
    s.human_waiting = game.player[1 - side] == 0;
    s.moves = game.record().count() - 1;
    s.takeback_allowed = game.takeback_allowed != 0;
    s.kifu_window = kifu_window;
    s.kifu_window_shown = kifu_window_shown;
    s.reversed = reversed;
    return s;
}
