// GameData: the one game block of the application: record file name, mode,
// record, current position and place in the record, players, and the user's
// settings and progress kept with them.  The record formats load into it and
// save from it (records/record_files.cpp and the format files).
#pragma once

#include <ctime>
#include <functional>
#include <memory>
#include <string>

#include "records/banmen.h"
#include "records/kifu_list.h"
#include "records/kifu_stream.h"
#include "records/record_error.h"

// Seven ints of one side's clock.
struct ClockState {
    int main_time = 0;  // seconds
    int byoyomi = 0;    // seconds
    int periods = 0;    // sixty-second periods
    int used = 0;       // seconds used for the current move
    int mode = 0;       // 0 none, 2 main time, 3 byoyomi, 4 periods
    int counter = 0;
    int periods_left = 0;
};

// Low four bits of the GameMode word.
enum GameModeKind : int { ModeViewing = 0, ModeEdit = 1, ModeGame = 2, ModeTsume = 3 };

// Record file formats of Load and Save.
enum RecordFormat : int { FormatKif = 0, FormatCsa = 1, FormatQkr = 2, FormatVer1 = 3 };

// The writers' source of the present local time.
using RecordClock = std::function<std::tm()>;
std::tm LocalNow();

// One 16-byte move record of a first-version file; its seconds, or -1 at the
// end of the file.
int ReadVer1Move(KifuInStream& in, KifuMove& out);

// Names are kept to this many CP932 bytes.
inline constexpr int NameLimit = 63;

class GameData {
public:
    GameData();
    GameData(const GameData& other);
    GameData& operator=(const GameData&) = delete;
    ~GameData() = default;

    void SetFileName(const char* name);
    const std::string* file_name() const { return has_file_name_ ? &file_name_ : nullptr; }

    int GoToStart();
    int StepBack();
    int StepForward();
    int GoTo(int n);
    int GoToEnd();

    // Record files by extension.  Load: 1 read (format set), 0 refused with
    // the block unchanged and, when error is given, the reason in it.  Save:
    // 1 written; 0 with any old file intact.
    int Load(const char* path, int* format, RecordError* error = nullptr);
    int Save(const char* path, int position_only, int* format) const;

    // The formats on streams.  Readers: 1 read, 0 refused (block unchanged;
    // the line and the reason in error when it is given).  Writers: 1
    // written, 0 when the stream reported a failed write.
    int ReadKif(KifuInStream& in, RecordError* error = nullptr);
    int ReadCsa(KifuInStream& in, RecordError* error = nullptr);
    int ReadQkr(KifuInStream& in, RecordError* error = nullptr);
    int ReadVer1(KifuInStream& in, RecordError* error = nullptr);
    int WriteKif(KifuOutStream& out, int position_only) const;
    int WriteCsa(KifuOutStream& out, int position_only) const;
    int WriteQkr(KifuOutStream& out, int position_only) const;

    // The start position of the record: the current position with the nodes
    // up to the current index taken back.
    Banmen StartPosition() const;

    // Sets a name, cut to NameLimit CP932 bytes.
    void SetName(int side, const std::string& name);

    // Replaces record and position (and puts the current place at the end).
    void ReplaceGame(std::unique_ptr<KifuList> record, std::unique_ptr<Banmen> position);

    KifuList& record() { return *record_; }
    const KifuList& record() const { return *record_; }
    Banmen& position() { return *position_; }
    const Banmen& position() const { return *position_; }
    int index() const { return index_; }
    KifuNode* node() const { return node_; }

    // The clock the writers date their files with (local time by default).
    RecordClock clock = LocalNow;

    int mode = 0;
    int level[2] = {0, 0};
    int player[2] = {0, 0};  // 0 human, 1 computer
    std::string name[2];     // UTF-8
    int sound[7] = {1, 1, 0, 1, 1, 1, 1};
    int show_movable = 1;
    int announce_check = 1;
    int think_ahead = 1;
    int max_level = 4;
    int piece_set = 0;
    int board_design = 0;
    int hint_level = 1;
    int replay_speed = 500;
    int machine_speed = 0;
    std::string user_name;
    int book_size = 3;
    int preferred_strategy = 0;
    int mate_memory = 8;
    int dojo_rank[3] = {-1, -1, 0};
    int dojo_history[3] = {0, 0, 0};
    int square_table[2][2][81] = {};
    ClockState clocks[2];
    int takeback_allowed = 0;
    int game_start = 0;
    int blind_fouls = 0;
    int current_dojo = 0;
    int engine_strategy = 0;
    int mate_solving = 0;

    // Mate-search memory from the physical memory in MB.
    static int MateMemoryFor(long long physical_mb);

private:
    std::string file_name_;
    bool has_file_name_ = false;
    std::unique_ptr<KifuList> record_;
    std::unique_ptr<Banmen> position_;
    int index_ = 0;
    KifuNode* node_ = nullptr;
};
