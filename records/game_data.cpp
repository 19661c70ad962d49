// GameData: defaults, copy and navigation.
#include "records/game_data.h"

#include <unistd.h>

#include "records/cp932.h"

std::tm LocalNow() {
    std::time_t t = std::time(nullptr);
    std::tm tm{};
    localtime_r(&t, &tm);
    return tm;
}

int GameData::MateMemoryFor(long long physical_mb) { return physical_mb < 40 ? 8 : static_cast<int>(physical_mb - 32); }

GameData::GameData() : record_(std::make_unique<KifuList>()), position_(std::make_unique<Banmen>()) {
    node_ = record_->head();
    long pages = sysconf(_SC_PHYS_PAGES), page = sysconf(_SC_PAGESIZE);
    long long mb = (pages > 0 && page > 0) ? (static_cast<long long>(pages) * page) >> 20 : 0;
    mate_memory = MateMemoryFor(mb);
}

GameData::GameData(const GameData& o)
    : clock(o.clock),
      mode(o.mode),
      name{o.name[0], o.name[1]},
      show_movable(o.show_movable),
      announce_check(o.announce_check),
      think_ahead(o.think_ahead),
      max_level(o.max_level),
      piece_set(o.piece_set),
      board_design(o.board_design),
      hint_level(o.hint_level),
      replay_speed(o.replay_speed),
      machine_speed(o.machine_speed),
      user_name(o.user_name),
      book_size(o.book_size),
      preferred_strategy(o.preferred_strategy),
      mate_memory(o.mate_memory),
      dojo_rank{0, 0, 0},
      dojo_history{0, 0, 0},
      takeback_allowed(o.takeback_allowed),
      game_start(o.game_start),
      blind_fouls(o.blind_fouls),
      current_dojo(o.current_dojo),
      engine_strategy(0),
      mate_solving(o.mate_solving),
      file_name_(o.file_name_),
      has_file_name_(o.has_file_name_),
      record_(std::make_unique<KifuList>(*o.record_)),
      position_(std::make_unique<Banmen>(*o.position_)),
      index_(o.index_) {
    for (int s = 0; s < 2; ++s) {
        level[s] = o.level[s];
        player[s] = o.player[s];
        clocks[s] = o.clocks[s];
    }
    for (int i = 0; i < 7; ++i) sound[i] = o.sound[i];
    node_ = record_->GetNode(index_);
    if (!node_) {
        index_ = 0;
        node_ = record_->head();
    }
}

void GameData::SetFileName(const char* n) {
    has_file_name_ = n != nullptr;
    file_name_ = n ? n : "";
}

void GameData::SetName(int side, const std::string& n) { name[side & 1] = Utf8LimitCp932(n, NameLimit); }

void GameData::ReplaceGame(std::unique_ptr<KifuList> record, std::unique_ptr<Banmen> position) {
    record_ = std::move(record);
    position_ = std::move(position);
    index_ = record_->count() - 1;
    node_ = record_->tail();
}

Banmen GameData::StartPosition() const {
    Banmen start = *position_;
    UndoKifuMoves(start, node_, index_);
    return start;
}

int GameData::GoToStart() {
    const int r = UndoKifuMoves(*position_, node_, index_);
    index_ = 0;
    node_ = record_->head();
    return r;
}

int GameData::StepBack() {
    if (index_ <= 0) return 0;
    if (node_->move.type == NodeMove) position_->UndoMove(node_->move);
    --index_;
    node_ = node_->previous;
    return 1;
}

int GameData::StepForward() {
    if (index_ >= record_->count() - 1 || !node_->next) return 0;
    ++index_;
    node_ = node_->next;
    if (node_->move.type == NodeMove) position_->DoMove(node_->move, 1);
    return 1;
}

int GameData::GoTo(int n) {
    if (n < 0 || n >= record_->count() || n == index_) return 0;
    int r = 1;
    while (r == 1 && index_ < n) r = StepForward();
    while (r == 1 && index_ > n) r = StepBack();
    return r;
}

int GameData::GoToEnd() {
    const int r = RedoKifuMoves(*position_, node_, record_->count() - 1 - index_);
    index_ = record_->count() - 1;
    node_ = record_->tail();
    return r;
}
