#include "app/commands.h"

#include <array>
#include <string_view>

namespace {

using namespace command;

constexpr MenuItem FileMenu[] = {
    {FileNew, "スタートメニュー(&N)\tCtrl+N"},
    {FileOpen, "棋譜を開く(&O)...\tCtrl+O"},
    {FileSave, "棋譜の保存(&S)...\tCtrl+S"},
    {FileSavePosition, "局面保存(&K)..."},
    {0, ""},
    {FilePrint, "棋譜印刷(&P)..."},
    {FilePrintPreview, "印刷ﾌﾟﾚﾋﾞｭｰ(&V)"},
    {FilePrintSetup, "ﾌﾟﾘﾝﾀの設定(&R)..."},
    {0, ""},
    {FileMruFirst, ""},
    {AppExit, "終了(&X)"},
};

constexpr MenuItem GameMenu[] = {
    {GameNormal, "通常対局(&N) ..."}, {GameDojo, "道場破り(&D) ..."}, {0, ""},
    {GameSuspend, "中断(&S)"},        {GameResume, "再開(&P)"},       {0, ""},
    {GameMatta, "待った(&M)"},        {GameResign, "投了(&T)"},       {GameHint, "ヒント(&H)"},
};

constexpr MenuItem KifuMenu[] = {
    {KifuFirst, "棋譜先頭(&I)"}, {KifuRewind, "巻き戻し(&B)"}, {KifuPrev, "前(&P)"},       {KifuStop, "停止(&S)"},
    {KifuNext, "次(&N)"},        {KifuForward, "早送り(&F)"},  {KifuLast, "棋譜最後(&L)"},
};

constexpr MenuItem ViewMenu[] = {
    {KifuWindow, "棋譜ウィンドウ(&K)"},      {ReverseBoard, "盤面を逆向きにする(&R)"},
    {WindowArrange, "ウィンドウ再配置(&A)"}, {0, ""},
    {Options, "各種設定(&O) ..."},
};

constexpr MenuItem HelpMenu[] = {
    {HelpManual, "オンラインマニュアル(&H)..."},      {PublisherWeb, "青嵐出版WEBページ(&M)..."},
    {DeveloperWeb, "ミズナギWEBページ(&R)..."},       {0, ""},
    {AppAbout, "翠嶺将棋２Olvaのﾊﾞｰｼﾞｮﾝ情報(&V)..."},
};

constexpr MenuDefinition MenuBar[] = {
    {"ファイル(&F)", FileMenu}, {"対局(&G)", GameMenu},   {"棋譜(&K)", KifuMenu},
    {"表示(&V)", ViewMenu},     {"ヘルプ(&H)", HelpMenu},
};

constexpr int ToolBar[] = {FileNew,   0,          GameSuspend, GameResume, GameResign, GameMatta,   GameHint, 0,
                           KifuFirst, KifuRewind, KifuPrev,    KifuStop,   KifuNext,   KifuForward, KifuLast};

}  // namespace

std::span<const MenuDefinition> MenuBarLayout() { return MenuBar; }

std::span<const int> ToolBarLayout() { return ToolBar; }

const char* CommandText(int id) {
    if (id == 0) return "";
    for (const MenuDefinition& menu : MenuBar)
        for (const MenuItem& item : menu.items)
            if (item.id == id) return item.text;
    return "";
}
