// What the game's two files (view_game.cpp, view_game_commands.cpp) share.
#pragma once

namespace view_game {

// The view's timer commands the game gives (CSRS2View::ControlTimer).
inline constexpr int TimerStartClock = 0;
inline constexpr int TimerResumeClock = 1;
inline constexpr int TimerStopClock = 2;
inline constexpr int TimerStopReplay = 5;

// The sound switches of GameData::sound.
inline constexpr int SoundVoices = 0;
inline constexpr int SoundReadMoves = 1;
inline constexpr int SoundWaitReadOut = 2;
inline constexpr int SoundReplayReadOut = 3;
inline constexpr int SoundByoyomi = 4;
inline constexpr int SoundPieces = 5;
inline constexpr int SoundGreetings = 6;

// Pane 3 while the computer thinks.
inline constexpr const char* ThinkingText = "思考中...";

}  // namespace view_game
