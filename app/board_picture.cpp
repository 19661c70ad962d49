#include "app/board_picture.h"

#include <QPaintEvent>
#include <QPainter>
#include <algorithm>

#include "app/design_data.h"
#include "platform/image.h"
#include "records/game_data.h"

CBoardPicture::CBoardPicture(DesignSet& designs, std::string install_folder, GameData& game, QWidget* parent)
    : QWidget(parent), designs_(designs), install_folder_(std::move(install_folder)), game_(game) {
    setObjectName(QStringLiteral("BoardPicture"));
    setAttribute(Qt::WA_OpaquePaintEvent);
}

bool CBoardPicture::Compose() {
    composed_width_ = -1;
    const int w = width(), h = height();
    if (w <= 0 || h <= 0) return false;
    int size_index = 0;
    DesignData* design = ViewPictures::ChooseLayout(designs_, game_.board_design, w, h, size_index);
    if (!design) {
        message_ = "no screen design";
        return false;
    }
    if (loaded_design_ != game_.board_design || loaded_set_ != game_.piece_set || loaded_size_ != size_index) {
        loaded_design_ = loaded_set_ = loaded_size_ = -1;
        if (!pictures_.Load(install_folder_, designs_, *design, game_.piece_set, size_index, message_)) return false;
        loaded_design_ = game_.board_design;
        loaded_set_ = game_.piece_set;
        loaded_size_ = size_index;
    }
    if (back_.Create(w, h) != 1) {
        message_ = "no memory for the board picture";
        return false;
    }
    const std::uint8_t* board = game_.position().board();
    ComposeBoard(back_, pictures_, design->current, size_index, board, true);
    std::copy(board, board + GuiBoardBytes, composed_board_.begin());
    composed_width_ = w;
    composed_height_ = h;
    message_.clear();
    return true;
}

bool CBoardPicture::UpToDate() const {
    const std::uint8_t* board = game_.position().board();
    return composed_width_ == width() && composed_height_ == height() && loaded_design_ == game_.board_design &&
           loaded_set_ == game_.piece_set && std::equal(board, board + GuiBoardBytes, composed_board_.begin());
}

void CBoardPicture::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    if (!UpToDate() && !Compose()) {
        painter.fillRect(rect(), palette().window());
        return;
    }
    platform::Canvas canvas(painter);
    back_.Draw(canvas, 0, 0);
}
