/*
 * Carries out the record commands on a game block that it holds by reference: opening, saving and
 * clearing records, setting up and editing positions, and adding or taking back moves. Commands
 * arrive through OnCommand; the enabling and checked rules are read from the game's mode, whose
 * low four bits name the mode and whose higher bits are flags. Opening goes through the mode
 * check, then the question about unsaved changes, then the load. Board edits go through
 * EditPosition, which has a longer record cleared before the position changes. Changes to the
 * record or board set modified_ and tell the registered views by hint, while the application is
 * reached through the callbacks in links_, several of which are tested before use.
 */
#include "app/view/view_commands.h"
#include "app/srs2_doc.h"

#include <memory>

#include "app/commands.h"
#include "platform/dialogs.h"
#include "platform/frame_profile.h"
#include "platform/profile.h"

namespace {

// View commands whose enabling rule the document gives (the view's rule
// table's, on the game alone).
bool GivesViewRule(int id) {
    // The whole kifu range counts, so a command added between KifuFirst and KifuLast is taken in
    // here too and needs a rule in the view's table.
    if (id >= command::KifuFirst && id <= command::KifuLast) return true;
    switch (id) {
    case command::GameNormal:
    case command::GameDojo:
    case command::Unbound32776:
    case command::Unbound32782:
    case command::EditEnd:
    case command::Unbound32788:
    case command::Unbound32843:
    case command::Unbound32787:
    case command::GameMatta: return true;
    default: return false;
    }
}

constexpr int RecentFiles = 4;  // FileMruFirst .. FileMruFirst + 3

// Keeps the trailing slash: "/a/b.kif" gives "/a/". A path without a slash gives an empty folder.
std::string FolderOf(const std::string& path) {
    const size_t slash = path.rfind('/');
    return slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
}

// The counterpart of FolderOf: "/a/b.kif" gives "b.kif", and a path without a slash comes back
// whole.
std::string FileNameOf(const std::string& path) {
    const size_t slash = path.rfind('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

// A handicap set-up command's Teaiwari code, or -1.
int HandicapOfCommand(int id) {
    switch (id) {
    case command::EditHirate: return Hirate;
    case command::EditKyoOchi: return KyoOchi;
    case command::EditKakuOchi: return KakuOchi;
    case command::EditHishaOchi: return HishaOchi;
    case command::EditHikyoOchi: return HikyoOchi;
    case command::EditNimaiOchi: return NimaiOchi;
    case command::EditYonmaiOchi: return YonmaiOchi;
    case command::EditRokumaiOchi: return RokumaiOchi;
    // This set-up shares its code with the mate problems; SetupHandicap treats that code specially
    // after Init.
    case command::EditKatagyoku: return TsumeShogi;
    default: return -1;
    }
}

}  // namespace

// The record folder stays empty here until SetRecordFolder gives one.
CSRS2Doc::CSRS2Doc(GameData& game) : game_(game) {}

CSRS2Doc::CSRS2Doc(GameData& game, const std::string& install_folder)
    : game_(game), record_folder_(install_folder + "user/") {}

void CSRS2Doc::UpdateAllViews(int hint) {
    for (auto& view : views_) view(hint);
}

// Bit n of mask allows the mode whose low bits are n, for 0 to 3. Mask 5 (bits 0 and 2) accepts
// low modes 0 and 2. Either flag in 0x30 refuses whatever the mask says, and the test on low keeps
// larger modes from matching a higher mask bit.
bool CSRS2Doc::IsModeAllowed(int mask) const {
    const int mode = game_.mode;
    if (mode & 0x30) return false;
    const int low = mode & 0xf;
    return low <= 3 && (mask >> low & 1) != 0;
}

// Gives 1 when the board may be edited, 2 when the side to move may enter a move in a game, and 0
// for no input. Edit mode ignores the flags, while a mate problem loses its editing as soon as a
// flag in 0x30 is set.
int CSRS2Doc::GetInputMode() const {
    const int mode = game_.mode;
    const int low = mode & 0xf;
    if (low == ModeEdit) return 1;
    if (low == ModeTsume) return (mode & 0x30) ? 0 : 1;
    if (low == ModeGame) {
        const int side = game_.position().side() & 1;
        // A game takes input only when the player entry of the side to move is 0 and none of the
        // bits in 0xf10 is set.
        if (game_.player[side] == 0 && (mode & 0xf10) == 0) return 2;
    }
    return 0;
}

// Adds at the end of the record, wherever the game was being shown. A nonzero type is a game
// result: it skips the legality test and stores neither strategy nor prediction. An illegal move
// is not appended, yet the document is still marked modified and the views are told.
void CSRS2Doc::AddMove(const KifuMove& move, int seconds, int strategy, int predicted) {
    game_.GoToEnd();
    KifuList& record = game_.record();
    const bool result = move.type != 0;
    if (result || game_.position().IsLegalMove(move, 1)) {
        // Append is given the position before the move, so it must come ahead of StepForward,
        // which plays the move on that same position.
        KifuNode* node = record.Append(move, game_.position(), seconds);
        node->strategy = result ? 0 : strategy;
        node->predicted = result ? 0 : predicted;
        game_.StepForward();  // plays a move on the position
    }
    modified_ = true;
    // A result leaves the pieces where they are, so only the record needs redrawing.
    UpdateAllViews(result ? HintRecord : HintRecord | HintBoard);
}

// Returns the seconds stored with the removed move so that the caller can use them, or 0 when
// there was nothing to step back over. With update_views false the caller has to refresh the views
// itself.
int CSRS2Doc::TakeBack(bool update_views) {
    game_.GoToEnd();
    int seconds = 0;
    if (game_.StepBack()) {  // undoes a move on the position
        // The step back comes first because it needs the node that is removed here. RemoveLast
        // hands over ownership, and the unique_ptr frees the node once its seconds are read.
        std::unique_ptr<KifuNode> removed(game_.record().RemoveLast());
        if (removed) seconds = removed->seconds;
    }
    modified_ = true;
    if (update_views) UpdateAllViews(HintRecord | HintBoard);
    return seconds;
}

// ---- Commands ----

bool CSRS2Doc::HandlesCommand(int id) const {
    // All four recent-file ids are handled even when the list is shorter; IsCommandEnabled greys
    // the surplus ones.
    if (id >= command::FileMruFirst && id < command::FileMruFirst + RecentFiles) return true;
    if (HandicapOfCommand(id) >= 0) return true;
    switch (id) {
    case command::FileNew:
    case command::FileOpen:
    case command::FileSave:
    case command::FileSavePosition:
    case command::EditTeban:
    case command::EditSwapSides:
    case command::EditBoardToSente:
    case command::EditBoardToGote:
    case command::EditSenteHandToGote:
    case command::EditGoteHandToSente:
    case command::TsumeShortSolver:
    case command::TsumeLongSolver: return true;
    default: return false;
    }
}

// Wider than HandlesCommand: for the view's commands listed above the document decides only
// whether they are enabled, and the view still carries them out.
bool CSRS2Doc::GivesEnablingRule(int id) const { return HandlesCommand(id) || GivesViewRule(id); }

bool CSRS2Doc::IsCommandEnabled(int id) {
    const int mode = game_.mode;
    const int low = mode & 0xf;
    // With two files listed, FileMruFirst and FileMruFirst + 1 are enabled and the other two are
    // not.
    if (id >= command::FileMruFirst && id < command::FileMruFirst + RecentFiles)
        return links_.recent_files &&
               id - command::FileMruFirst < static_cast<int>(links_.recent_files->Files().size());
    if (HandicapOfCommand(id) >= 0) return GetInputMode() == 1;
    switch (id) {
    case command::FileNew: return low == ModeViewing || low == ModeEdit || low == ModeTsume;
    case command::FileOpen: return OpenAllowed();
    case command::FileSave:
    case command::FileSavePosition: return (mode & mode_flag::NoSave) == 0;
    case command::EditTeban:
    case command::EditSwapSides:
    case command::EditBoardToSente:
    case command::EditBoardToGote:
    case command::EditSenteHandToGote:
    case command::EditGoteHandToSente: return GetInputMode() == 1;
    case command::TsumeShortSolver:
    case command::TsumeLongSolver: return low == ModeTsume;
    default:
        // The rule is dereferenced at once, so each id accepted by GivesViewRule must have an
        // entry in the view's table.
        if (GivesViewRule(id)) return FindViewCommandRule(id)->enabled(CommandStateOf(game_, false, false, false));
        return false;
    }
}

bool CSRS2Doc::IsCommandChecked(int id) {
    if (id == command::TsumeShortSolver) return game_.mate_solving == 1;
    if (id == command::TsumeLongSolver) return game_.mate_solving == 0;
    return false;
}

// The enabling rules are not consulted here. Opening and the new document check the mode again
// themselves, but the editing and solver commands run as asked, so callers must respect
// IsCommandEnabled.
void CSRS2Doc::OnCommand(int id) {
    if (id >= command::FileMruFirst && id < command::FileMruFirst + RecentFiles) {
        OpenRecent(id - command::FileMruFirst);
        return;
    }
    if (const int code = HandicapOfCommand(id); code >= 0) {
        SetupHandicap(code);
        return;
    }
    switch (id) {
    case command::FileNew: OnFileNew(); break;
    case command::FileOpen: OnFileOpen(); break;
    case command::FileSave: OnFileSave(); break;
    case command::FileSavePosition: OnFileSavePosition(); break;
    case command::EditTeban: OnEditTeban(); break;
    case command::EditSwapSides: OnEditSwapSides(); break;
    case command::EditBoardToSente: MovePieces(false, 0); break;
    case command::EditBoardToGote: MovePieces(false, 1); break;
    case command::EditSenteHandToGote: MovePieces(true, 1); break;
    case command::EditGoteHandToSente: MovePieces(true, 0); break;
    case command::TsumeShortSolver: game_.mate_solving = 1; break;
    case command::TsumeLongSolver: game_.mate_solving = 0; break;
    default: break;
    }
}

// ---- Files ----

void CSRS2Doc::Message(const std::string& text) {
    platform::Dialogs().MessageBox(links_.dialog_parent, text, platform::AppTitle,
                                   platform::MB_OK | platform::MB_ICONEXCLAMATION);
}

bool CSRS2Doc::OpenAllowed() const {
    const int low = game_.mode & 0xf;
    // A mate problem is compared with the whole mode, so any flag set on it refuses opening;
    // viewing and editing are accepted with flags, which lets a suspended game be replaced.
    return low == ModeViewing || low == ModeEdit || game_.mode == ModeTsume;
}

void CSRS2Doc::KeepFormat(int format) {
    // A format still at -1, or one outside KIF to QKR, leaves the remembered one as it was.
    if (links_.last_format && format >= FormatKif && format <= FormatQkr) *links_.last_format = format;
}

// Title and path are set before the callbacks run, because the title callback reads the path back
// from the document.
void CSRS2Doc::SetPathName(const std::string& path) {
    path_name_ = path;
    title_ = FileNameOf(path);
    if (links_.recent_files) {
        links_.recent_files->Add(path);
        if (links_.recent_files_changed) links_.recent_files_changed();
    }
    if (links_.title_changed) links_.title_changed();
}

void CSRS2Doc::ForgetPathName() {
    game_.SetFileName(nullptr);
    path_name_.clear();
    title_ = doc_text::Untitled;
    if (links_.title_changed) links_.title_changed();
}

void CSRS2Doc::ClearRecord() {
    // An empty record at the current position: index 0, the head current.
    // The record and position objects stay the same, so a caller that holds
    // them keeps them.
    const Banmen current = game_.position();
    // The position was copied first because rewinding and clearing work on the game's own objects;
    // the copy is then assigned back as the start of the empty record.
    game_.GoToStart();
    game_.record().Clear();
    game_.position() = current;
}

void CSRS2Doc::OnFileNew() {
    if (!OnNewDocument()) Message(doc_text::MenuRefused);
}

// Clears nothing itself: it refreshes the views and asks for the start menu. False means that the
// mode refused it, which OnFileNew turns into a message.
bool CSRS2Doc::OnNewDocument() {
    const int low = game_.mode & 0xf;
    if (low != ModeViewing && low != ModeEdit && low != ModeTsume) return false;
    UpdateAllViews(HintAll);
    if (links_.show_start_menu) links_.show_start_menu();
    return true;
}

void CSRS2Doc::OnFileOpen() {
    // Checked before the dialog so that nobody picks a file only to be refused; AskAndOpen checks
    // once more for the paths that come without a dialog.
    if (!OpenAllowed()) {
        Message(doc_text::OpenOnlyWhenViewing);
        return;
    }
    platform::FileDialogRequest request;
    request.title = "棋譜を開く";
    request.filter = RecordFilters() + doc_text::OpenFilterRest;
    request.initial_path = record_folder_;
    request.default_extension = "kif";
    request.must_exist = true;
    std::string path;
    if (platform::Dialogs().AskFileName(links_.dialog_parent, request, path)) OpenRecord(path);
}

bool CSRS2Doc::OpenRecord(const std::string& path) { return AskAndOpen(path) == OpenResult::Opened; }

CSRS2Doc::OpenResult CSRS2Doc::AskAndOpen(const std::string& path) {
    if (!OpenAllowed()) {
        Message(doc_text::OpenOnlyWhenViewing);
        return OpenResult::RefusedByMode;
    }
    // Kept covers both a cancelled question and a save that was not completed; in either case the
    // present record stays.
    if (!SaveModified()) return OpenResult::Kept;
    return OpenDocument(path);
}

void CSRS2Doc::OpenRecent(int index) {
    if (!links_.recent_files) return;
    const auto& files = links_.recent_files->Files();
    if (index < 0 || index >= static_cast<int>(files.size())) return;
    const std::string path = files[static_cast<size_t>(index)];  // a save may reorder the list
    // Only an unreadable file is dropped from the list. A refusal by mode or a cancelled save says
    // nothing about the file, so its entry remains.
    if (AskAndOpen(path) != OpenResult::Unreadable) return;
    // A file that can no longer be read leaves the list.
    const auto& now = links_.recent_files->Files();
    // The entry is looked up again by path, since saving the old record may have moved it from
    // index. The loop ends right after the removal because the list it walks has changed.
    for (size_t i = 0; i < now.size(); ++i) {
        if (now[i] != path) continue;
        links_.recent_files->Remove(static_cast<int>(i));
        if (links_.recent_files_changed) links_.recent_files_changed();
        return;
    }
}

bool CSRS2Doc::OnOpenDocument(const std::string& path) { return OpenDocument(path) == OpenResult::Opened; }

// Does not ask about unsaved changes; AskAndOpen does that first. When loading fails, the folder,
// file name and modified mark are left untouched.
CSRS2Doc::OpenResult CSRS2Doc::OpenDocument(const std::string& path) {
    if (!OpenAllowed()) {
        Message(doc_text::OpenOnlyWhenViewing);
        return OpenResult::RefusedByMode;
    }
    int format = -1;
    if (!game_.Load(path.c_str(), &format)) {
        Message(doc_text::OpenRefused);
        return OpenResult::Unreadable;
    }
    KeepFormat(format);
    record_folder_ = FolderOf(path);
    game_.mode &= ~mode_flag::Suspended;  // a suspended game is given up
    modified_ = false;
    game_.SetFileName(path.c_str());
    SetPathName(path);
    UpdateAllViews(HintAll);
    return OpenResult::Opened;
}

std::string CSRS2Doc::RecordFilters() const {
    // CSA first once a CSA or QKR file was read or written.
    return links_.last_format && *links_.last_format != FormatKif ? doc_text::OpenFilterCsaFirst
                                                                  : doc_text::OpenFilterKifFirst;
}

bool CSRS2Doc::AskSavePath(const char* title, const std::string& proposed, std::string& path) {
    platform::FileDialogRequest request;
    request.save = true;
    request.title = title;
    request.filter = RecordFilters() + "|";
    request.initial_path = record_folder_;
    request.file_name = proposed;
    request.default_extension = "kif";
    request.confirm_overwrite = true;
    request.refuse_read_only = true;
    return platform::Dialogs().AskFileName(links_.dialog_parent, request, path);
}

// Asks for a path each time, with the known file name only as the proposal. False stands for a
// cancelled dialog as well as a failed write, and the callers that save before discarding a record
// rely on it.
bool CSRS2Doc::OnFileSave() {
    const std::string* name = game_.file_name();
    std::string path;
    return AskSavePath("棋譜の保存", name ? FileNameOf(*name) : std::string(), path) && OnSaveDocument(path);
}

bool CSRS2Doc::OnSaveDocument(const std::string& path) {
    int format = -1;
    // The second argument selects what is written: 0 here for the record, 1 in OnFileSavePosition
    // for the position alone.
    if (!game_.Save(path.c_str(), 0, &format)) {
        Message(doc_text::SaveRefused);
        return false;
    }
    KeepFormat(format);
    record_folder_ = FolderOf(path);
    modified_ = false;
    game_.SetFileName(path.c_str());
    SetPathName(path);
    return true;
}

bool CSRS2Doc::OnFileSavePosition() {
    std::string path;
    if (!AskSavePath("局面保存", "", path)) return false;
    int format = -1;
    if (!game_.Save(path.c_str(), 1, &format)) {
        Message(doc_text::SaveRefused);
        return false;
    }
    // Only the format is remembered. The record itself was not written, so modified_, the path
    // name and the record folder stay as they were.
    KeepFormat(format);
    return true;
}

// True means that the caller may go on and drop the record: nothing was modified, it was saved, or
// the user chose not to save.
bool CSRS2Doc::SaveModified() {
    if (!modified_) return true;
    std::string prompt = doc_text::AskToSave;
    const std::string& name = !path_name_.empty() ? path_name_ : title_;
    // The prompt text must contain "%1"; without it find gives npos and replace throws
    // std::out_of_range. The full path is preferred, then the title, then the untitled text.
    prompt.replace(prompt.find("%1"), 2, name.empty() ? doc_text::Untitled : name);
    switch (platform::Dialogs().MessageBox(links_.dialog_parent, prompt, platform::AppTitle,
                                           platform::MB_YESNOCANCEL | platform::MB_ICONQUESTION)) {
    case platform::IDYES: return OnFileSave();  // kept unless it was written
    case platform::IDNO: return true;
    default: return false;
    }
}

bool CSRS2Doc::ConfirmClearKifu() {
    // A count of 1 or less leaves no moves to lose, so it passes without a question and without
    // touching the name or the modified mark.
    if (game_.record().count() <= 1) return true;
    if (!links_.notice) return false;
    const int button = links_.notice(doc_text::ClearCaption, doc_text::ClearText,
                                     modified_ ? doc_text::ClearOrSaveButtons : doc_text::ClearButtons);
    // Button 2 saves and then clears, button 0 clears at once, and any other answer, including the
    // -1 given without a view, keeps the record.
    if (button == 2) {
        if (!OnFileSave()) return false;  // not saved: the record stays
    } else if (button != 0) {
        return false;
    }
    ClearRecord();
    modified_ = true;
    // The edited board no longer belongs to the file, so its name is dropped, even when that file
    // was saved a moment ago.
    ForgetPathName();
    UpdateAllViews(HintRecord);
    return true;
}

// Leaves the moves in place and only detaches the record from its file. The buttons are numbered
// differently from ConfirmClearKifu: 0 saves, 1 goes on without saving, and anything else, such as
// -1 without a notice callback, stops.
bool CSRS2Doc::ConfirmSaveKifu() {
    if (modified_ && game_.record().count() > 1) {
        const int button =
            links_.notice ? links_.notice(doc_text::SaveCaption, doc_text::SaveText, doc_text::SaveButtons) : -1;
        if (button == 0) {
            if (!OnFileSave()) return false;  // not saved: the record stays
        } else if (button != 1) {
            return false;
        }
    }
    ForgetPathName();
    return true;
}

// ---- Board editing ----

void CSRS2Doc::EditPosition(const std::function<void(Banmen&)>& change) {
    // Clearing must come before the change: earlier moves would not fit the edited board, and
    // ClearRecord keeps the current position for the change to work on.
    if (!ConfirmClearKifu()) return;
    change(game_.position());
    modified_ = true;
    UpdateAllViews(HintAll);
}

void CSRS2Doc::SetupHandicap(int code) {
    EditPosition([code](Banmen& position) {
        position.Init(code);
        // For this code the pieces set up by Init are then moved by the same call as the
        // board-to-gote command, with side 1 receiving them.
        if (code == TsumeShogi) position.BoardToHand(1);
    });
}

// In both cases side is the receiver: the command from sente's hand to gote passes 1, the one from
// gote's hand to sente passes 0.
void CSRS2Doc::MovePieces(bool hand_to_hand, int side) {
    EditPosition([hand_to_hand, side](Banmen& position) {
        if (hand_to_hand) {
            position.HandToHand(side);
        } else {
            position.BoardToHand(side);
        }
    });
}

void CSRS2Doc::OnEditTeban() {
    // The exclusive or turns side 0 into 1 and 1 into 0; the pieces stay where they are.
    EditPosition([](Banmen& position) { position.set_side(position.side() ^ 1); });
}

void CSRS2Doc::OnEditSwapSides() {
    EditPosition([](Banmen& position) { position.SwapSides(); });
}
