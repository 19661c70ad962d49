#include "app/srs2_doc.h"

#include <memory>

CSRS2Doc::CSRS2Doc(GameData& game) : game_(game) {}

void CSRS2Doc::UpdateAllViews(int hint) {
    for (auto& view : views_) view(hint);
}

bool CSRS2Doc::IsModeAllowed(int mask) const {
    const int mode = game_.mode;
    if (mode & 0x30) return false;
    const int low = mode & 0xf;
    return low <= 3 && (mask >> low & 1) != 0;
}

int CSRS2Doc::GetInputMode() const {
    const int mode = game_.mode;
    const int low = mode & 0xf;
    if (low == ModeEdit) return 1;
    if (low == ModeTsume) return (mode & 0x30) ? 0 : 1;
    if (low == ModeGame) {
        const int side = game_.position().side() & 1;
        if (game_.player[side] == 0 && (mode & 0xf10) == 0) return 2;
    }
    return 0;
}

void CSRS2Doc::AddMove(const KifuMove& move, int seconds, int strategy, int predicted) {
    game_.GoToEnd();
    KifuList& record = game_.record();
    const bool result = move.type != 0;
    if (result || game_.position().IsLegalMove(move, 1)) {
        KifuNode* node = record.Append(move, game_.position(), seconds);
        node->strategy = result ? 0 : strategy;
        node->predicted = result ? 0 : predicted;
        game_.StepForward();  // plays a move on the position
    }
    modified_ = true;
    UpdateAllViews(result ? HintRecord : HintRecord | HintBoard);
}

int CSRS2Doc::TakeBack(bool update_views) {
    game_.GoToEnd();
    int seconds = 0;
    if (game_.StepBack()) {  // undoes a move on the position
        std::unique_ptr<KifuNode> removed(game_.record().RemoveLast());
        if (removed) seconds = removed->seconds;
    }
    modified_ = true;
    if (update_views) UpdateAllViews(HintRecord | HintBoard);
    return seconds;
}
