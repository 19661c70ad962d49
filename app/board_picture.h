// The board as the program shows it until the board view takes the frame's
// centre: the design's pictures composed for the game's current position at
// the widget's size, in the view's 8-bit colours.
#pragma once

#include <QWidget>
#include <array>
#include <cstdint>
#include <memory>
#include <string>

#include "app/dib.h"
#include "app/view_pictures.h"

class DesignSet;
class GameData;

// The board image bytes the picture reads (cell = rank * 16 + file).
constexpr int GuiBoardBytes = 176;

class CBoardPicture : public QWidget {
public:
    CBoardPicture(DesignSet& designs, std::string install_folder, GameData& game, QWidget* parent = nullptr);

    // Why the last paint showed no board (the pictures' message); empty when
    // it did.
    const std::string& LastMessage() const { return message_; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    // Composes the back buffer for the current size; false when the design
    // or its pictures are missing.
    bool Compose();
    // Whether the back buffer already shows this size, design and position.
    bool UpToDate() const;

    DesignSet& designs_;
    std::string install_folder_;
    GameData& game_;
    ViewPictures pictures_;
    CDib back_;
    int loaded_design_ = -1, loaded_set_ = -1, loaded_size_ = -1;
    // What the back buffer shows (width -1: nothing yet).
    int composed_width_ = -1, composed_height_ = 0;
    std::array<std::uint8_t, GuiBoardBytes> composed_board_{};
    std::string message_;
};
