// CSRS2Doc: the program's one document.  It holds no data of its own: the
// record and the position are the application's GameData, and every change of
// the record goes through AddMove, TakeBack, ConfirmClearKifu, a game start or
// a file load, each of which marks the document modified (loading and saving
// clear the mark).  The views it tells about changes get hint bits: 1 the
// record's text, 2 the board and clocks, 4 the mode.
//
// It gives the file commands their meaning for records (open, save, save the
// position alone, the recent files, the prompts before a record is lost) and
// runs the board-edit commands.  A record the user made is never dropped
// without asking: a prompt's "save" goes on only when the record was saved.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "app/commands.h"
#include "app/startup_messages.h"
#include "records/game_data.h"
#include "records/kifu_move.h"

class QWidget;
namespace platform {
class RecentFileList;
}

// The texts of the document's messages and prompts.
namespace doc_text {
inline constexpr const char* Untitled = "無題";
inline constexpr const char* MenuRefused = "現在のモードでは、メニューを開けません";
inline constexpr const char* OpenOnlyWhenViewing = startup_message::OpenOnlyWhenViewing;
inline constexpr const char* OpenRefused = startup_message::RecordFormatRefused;
inline constexpr const char* SaveRefused =
    "指定された拡張子で保存することはできません。\n必ず、kif/csa のどちらかの拡張子を指定してください。";
// "%1" is the path name, else the title.
inline constexpr const char* AskToSave = "%1 への変更を保存しますか?";
inline constexpr const char* ClearCaption = "盤面変更";
inline constexpr const char* ClearText = "盤面を変更する場合は、棋譜が消去されます。\nよろしいですか。";
inline constexpr const char* ClearButtons = "消去(&C)\nｷｬﾝｾﾙ";
inline constexpr const char* ClearOrSaveButtons = "消去(&C)\nｷｬﾝｾﾙ\n棋譜保存(&S)";
inline constexpr const char* SaveCaption = "棋譜保存";
inline constexpr const char* SaveText = "現在の棋譜は消去されます。\n消去前に保存しますか。";
inline constexpr const char* SaveButtons = "保存(&S)\n保存しない(&N)";
inline constexpr const char* OpenFilterKifFirst = "柿木形式(*.kif)|*.kif|ＣＳＡ形式(*.csa)|*.csa|";
inline constexpr const char* OpenFilterCsaFirst = "ＣＳＡ形式(*.csa)|*.csa|柿木形式(*.kif)|*.kif|";
inline constexpr const char* OpenFilterRest = "翠嶺将棋(Ver1)形式(*.srs)|*.srs|全ての棋譜形式(*.*)|*.*||";
}  // namespace doc_text

class CSRS2Doc {
public:
    // Hint bits of UpdateAllViews.
    static constexpr int HintRecord = 1, HintBoard = 2, HintMode = 4;
    static constexpr int HintAll = HintRecord | HintBoard | HintMode;

    // What the document reaches beyond the game block; each may be left
    // empty (then that part does nothing).
    struct Links {
        // The notice box: the pressed button's index, or -1.
        std::function<int(const std::string& caption, const std::string& text, const std::string& buttons)> notice;
        // The parent of message boxes and file dialogs.
        QWidget* dialog_parent = nullptr;
        // The last record format (0 KIF, 1 CSA, 2 QKR), kept in the profile.
        int* last_format = nullptr;
        // The recent-file list, kept in the profile.
        platform::RecentFileList* recent_files = nullptr;
        // Told when the recent files changed, and when the path name or title
        // changed.
        std::function<void()> recent_files_changed;
        std::function<void()> title_changed;
        // Shows the start menu when the first view has finished its set-up
        // (posts the view's start-menu message).
        std::function<void()> show_start_menu;
    };

    explicit CSRS2Doc(GameData& game);
    // The record folder starts as install_folder + "user/".
    CSRS2Doc(GameData& game, const std::string& install_folder);
    CSRS2Doc(const CSRS2Doc&) = delete;
    CSRS2Doc& operator=(const CSRS2Doc&) = delete;

    void SetLinks(Links links) { links_ = std::move(links); }

    GameData& Game() { return game_; }
    const GameData& Game() const { return game_; }

    // A listener per view; UpdateAllViews calls each with the hint bits.
    void AddView(std::function<void(int hint)> update) { views_.push_back(std::move(update)); }
    void UpdateAllViews(int hint);

    bool IsModified() const { return modified_; }
    void SetModifiedFlag(bool modified = true) { modified_ = modified; }

    // The record file's path ("" for none) and the title: its file name, or
    // "無題".
    const std::string& PathName() const { return path_name_; }
    const std::string& Title() const { return title_; }
    // The folder the file dialogs start in (with its trailing "/").
    const std::string& RecordFolder() const { return record_folder_; }
    void SetRecordFolder(std::string folder) { record_folder_ = std::move(folder); }

    // False when 0x10 or 0x20 is set in the mode word; else whether bit n of
    // mask is set for the current mode n (0..3).
    bool IsModeAllowed(int mask) const;
    // 1 free placement (mode 1, and mode 3 without 0x10 and 0x20); 2 moves
    // (mode 2, human to move, none of 0xf10); 0 otherwise.
    int GetInputMode() const;

    // Appends a result node, or a move the strict rules accept (played on the
    // position), at the end of the record; see the .cpp for the hints.
    void AddMove(const KifuMove& move, int seconds, int strategy, int predicted);
    // Removes the last node (the record must hold one) and undoes it; returns
    // its seconds.
    int TakeBack(bool update_views = true);

    // ==== Commands ====
    // The document's commands: the file commands, the recent files, board
    // editing and the mate-solver choice.
    bool HandlesCommand(int id) const;
    // Enabled now: the document's commands and the view commands whose rule
    // the document gives (new games, editing's end, take-back, the record
    // navigation); false for any other.
    bool IsCommandEnabled(int id);
    // Whether IsCommandEnabled gives id's rule: the document's commands and
    // the view's new games, editing's end, take-back and record navigation.
    bool GivesEnablingRule(int id) const;
    bool IsCommandChecked(int id);
    void OnCommand(int id);

    // ==== Files ====
    void OnFileNew();
    // Modes 0, 1 and 3: the views updated and the start menu asked for.
    bool OnNewDocument();
    void OnFileOpen();
    // Opens a record from anywhere (the open dialog, the command line, the
    // recent files, a dropped file): refused outside record viewing and
    // editing, asks to save a modified record first, then OnOpenDocument.
    bool OpenRecord(const std::string& path);
    // Reads the record; refused with its message (and nothing changed) in a
    // running game or for a file that cannot be read.
    bool OnOpenDocument(const std::string& path);
    // The save dialog, then OnSaveDocument: true only when the record was
    // written.
    bool OnFileSave();
    bool OnSaveDocument(const std::string& path);
    // Saves the position alone; path, title and modified mark stay.
    bool OnFileSavePosition();
    // Before the record is replaced or the program ends: true to go on (not
    // modified, saved, or the user chose not to save).
    bool SaveModified();
    // Before a board change erases the record: true when it may go on (the
    // record is then cleared).
    bool ConfirmClearKifu();
    // Before a new game erases the record: true when it may go on (the
    // record was saved or the user chose not to save); the file name and
    // title are then dropped and the caller clears the record.
    bool ConfirmSaveKifu();

    // ==== Board editing ====
    // Each asks ConfirmClearKifu first; on agreement it changes the position
    // and updates the views with every hint.  SetupHandicap takes a Teaiwari
    // code (TsumeShogi: gote's king alone, every other piece in gote's hand).
    void SetupHandicap(int code);
    // hand_to_hand: the other side's hand into side's; else every board
    // piece but the kings into side's hand.
    void MovePieces(bool hand_to_hand, int side);
    void OnEditTeban();
    void OnEditSwapSides();

private:
    enum class OpenResult { Opened, RefusedByMode, Kept, Unreadable };
    // OpenRecord's steps; OpenDocument is OnOpenDocument's.
    OpenResult AskAndOpen(const std::string& path);
    OpenResult OpenDocument(const std::string& path);
    bool OpenAllowed() const;
    void Message(const std::string& text);
    void SetPathName(const std::string& path);
    void ForgetPathName();
    void ClearRecord();
    void KeepFormat(int format);
    void OpenRecent(int index);
    // A board-edit command: ConfirmClearKifu, then change, then every hint.
    void EditPosition(const std::function<void(Banmen&)>& change);
    // The KIF and CSA filters in the order the last format asks for.
    std::string RecordFilters() const;
    // The save dialog in the record folder with the proposed name.
    bool AskSavePath(const char* title, const std::string& proposed, std::string& path);

    GameData& game_;
    std::vector<std::function<void(int)>> views_;
    bool modified_ = false;
    Links links_;
    std::string record_folder_;
    std::string path_name_;
    std::string title_ = doc_text::Untitled;
};
