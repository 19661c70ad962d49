// The settings in the profile ("Settings" and "Battle" sections).  Every
// value is a string; a list of numbers is taken only when all of it is read,
// and a number that indexes something is taken only when it lies within
// what it indexes, so a damaged profile never reaches a table out of range.
#include <array>
#include <string>

#include "app/srs2_app.h"
#include "platform/text.h"

namespace {

constexpr const char* Settings = "Settings";
constexpr const char* Battle = "Battle";
constexpr int User1Count = 13, SoundCount = 7, TrainingCount = 6;

// Stores value in *field when lowest <= value <= highest.
void TakeInRange(int value, int lowest, int highest, int* field) {
    if (value >= lowest && value <= highest) *field = value;
}

}  // namespace

bool CSRS2App::LoadSettings() {
    platform::Profile& p = *profile_;
    GameData& g = game_;
    const int most_mate_memory = GameData::MateMemoryFor(options_.physical_memory_mb());
    g.mate_memory = most_mate_memory;

    std::array<int, User1Count> u{};
    if (p.ReadIntList(Settings, "User1", ':', 0, u)) {
        TakeInRange(u[0], LowestMaxLevel, HighestLevel, &g.max_level);
        TakeInRange(u[1], 0, designs_.PieceSetCount() - 1, &g.piece_set);
        TakeInRange(u[2], 0, designs_.DesignCount() - 1, &g.board_design);
        TakeInRange(u[3], 0, HintLevels - 1, &g.hint_level);
        g.show_movable = u[4];
        g.announce_check = u[5];
        g.think_ahead = u[6];
        g.replay_speed = u[7];
        show_start_menu = u[8];
        g.machine_speed = u[9];
        TakeInRange(u[10], 0, BookSizes - 1, &g.book_size);
        TakeInRange(u[11], 0, PreferredStrategies - 1, &g.preferred_strategy);
        TakeInRange(u[12], 8, most_mate_memory, &g.mate_memory);
    }

    last_record_format = 0;
    int format = 0;
    if (p.ReadIntList(Settings, "User2", ':', 0, std::span<int>(&format, 1)))
        TakeInRange(format, 0, StoredRecordFormats - 1, &last_record_format);

    std::array<int, SoundCount> sound{};
    if (p.ReadIntList(Settings, "Sound", ':', 0, sound)) std::copy(sound.begin(), sound.end(), g.sound);

    const std::string name = p.GetString(Settings, "UserName");
    if (!name.empty()) g.user_name = platform::CutUtf8ToCp932Width(name, NameLimit);

    for (int d = 0; d < 3; ++d) {
        g.dojo_rank[d] = -1;
        g.dojo_history[d] = 0;
    }
    std::array<int, TrainingCount> t{};
    if (p.ReadIntList(Battle, "TrainingCenter", ' ', 10, t)) {
        for (int d = 0; d < 3; ++d) {
            // A rank out of range leaves that dojo unchallenged.
            if (t[2 * d] < LowestDojoRank || t[2 * d] > HighestDojoRank) continue;
            g.dojo_rank[d] = t[2 * d];
            g.dojo_history[d] = t[2 * d + 1];
        }
    }
    return true;
}

bool CSRS2App::SaveSettings() {
    platform::Profile& p = *profile_;
    const GameData& g = game_;
    const std::array<int, User1Count> u = {g.max_level,     g.piece_set,      g.board_design, g.hint_level,
                                           g.show_movable,  g.announce_check, g.think_ahead,  g.replay_speed,
                                           show_start_menu, g.machine_speed,  g.book_size,    g.preferred_strategy,
                                           g.mate_memory};
    p.WriteString(Settings, "User1", platform::JoinInts(u, ":"));
    p.WriteString(Settings, "User2", std::to_string(last_record_format));
    p.WriteString(Settings, "Sound", platform::JoinInts(std::span<const int>(g.sound, SoundCount), ":"));
    p.WriteString(Settings, "UserName", g.user_name);
    std::string training;
    for (int d = 0; d < 3; ++d) {
        if (d > 0) training += "  ";
        training += std::to_string(g.dojo_rank[d]) + " " + std::to_string(g.dojo_history[d]);
    }
    p.WriteString(Battle, "TrainingCenter", training);
    return true;
}
