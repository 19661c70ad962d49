// The board as the program shows it until the board view takes the frame's
// centre: the design's pictures composed for the game's current position at
// the widget's size, in the view's 8-bit colours.
#pragma once

#include <QWidget>
#include <memory>
#include <string>

#include "app/dib.h"
#include "app/view_pictures.h"

class DesignSet;
class GameData;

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

    DesignSet& designs_;
    std::string install_folder_;
    GameData& game_;
    ViewPictures pictures_;
    CDib back_;
    int loaded_design_ = -1, loaded_set_ = -1, loaded_size_ = -1;
    std::string message_;
};
