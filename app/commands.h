// Command numbers of the menu and the toolbar, and the menu bar's layout with
// the program's menu texts.  A text's "\t" part names the shortcut key.
#pragma once

#include <span>

namespace command {

// File (the document's, and the framework's print commands).
inline constexpr int FileNew = 57600;  // start menu
inline constexpr int FileOpen = 57601;
inline constexpr int FileSave = 57603;
inline constexpr int FileSavePosition = 32847;
inline constexpr int FilePrint = 57607;
inline constexpr int FilePrintPreview = 57609;
inline constexpr int FilePrintSetup = 57606;
inline constexpr int FileMruFirst = 57616;  // the recent files, 57616 .. 57619
inline constexpr int AppExit = 57665;
// Game and view (the view's).
inline constexpr int GameNormal = 32771;
inline constexpr int GameDojo = 32773;
inline constexpr int GameSuspend = 32832;
inline constexpr int GameResume = 32833;
inline constexpr int GameMatta = 32790;
inline constexpr int GameResign = 32791;
inline constexpr int GameHint = 32792;
inline constexpr int KifuWindow = 32785;
inline constexpr int ReverseBoard = 32786;
inline constexpr int WindowArrange = 32831;
inline constexpr int Options = 32784;
inline constexpr int KifuFirst = 32793;
inline constexpr int KifuRewind = 32794;
inline constexpr int KifuPrev = 32795;
inline constexpr int KifuStop = 32796;
inline constexpr int KifuNext = 32797;
inline constexpr int KifuForward = 32798;
inline constexpr int KifuLast = 32799;
// Board editing and the mate solvers (the document's).
inline constexpr int EditHirate = 32809;
inline constexpr int EditKakuOchi = 32810;
inline constexpr int EditHishaOchi = 32811;
inline constexpr int EditHikyoOchi = 32812;
inline constexpr int EditNimaiOchi = 32813;
inline constexpr int EditYonmaiOchi = 32814;
inline constexpr int EditRokumaiOchi = 32815;
inline constexpr int EditKyoOchi = 32816;
inline constexpr int EditKatagyoku = 32817;
inline constexpr int EditTeban = 32827;
inline constexpr int EditSwapSides = 32828;
inline constexpr int EditBoardToSente = 32848;
inline constexpr int EditBoardToGote = 32849;
inline constexpr int EditSenteHandToGote = 32850;
inline constexpr int EditGoteHandToSente = 32851;
inline constexpr int TsumeShortSolver = 32844;
inline constexpr int TsumeLongSolver = 32845;
// Commands of the view without a menu item or button.
inline constexpr int EditEnd = 32789;  // board edit or mate problem ends: record viewing
inline constexpr int Unbound32776 = 32776;
inline constexpr int Unbound32782 = 32782;
inline constexpr int Unbound32787 = 32787;
inline constexpr int Unbound32788 = 32788;
inline constexpr int Unbound32843 = 32843;
// Help (the application's).
inline constexpr int HelpManual = 32852;
inline constexpr int PublisherWeb = 32853;
inline constexpr int DeveloperWeb = 32854;
inline constexpr int AppAbout = 57664;

}  // namespace command

// One entry of a menu: a command with its text, a separator (id 0), or the
// place of the recent-file list (id FileMruFirst).
struct MenuItem {
    int id;
    const char* text;
};

struct MenuDefinition {
    const char* title;
    std::span<const MenuItem> items;
};

// The menu bar, left to right.
std::span<const MenuDefinition> MenuBarLayout();
// The toolbar's buttons in order, 0 for a gap.
std::span<const int> ToolBarLayout();
// The menu text of a command ("" when it has none).
const char* CommandText(int id);
