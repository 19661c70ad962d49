// The document's files: a game saved as KIF, CSA and QKR and opened again
// gives the same record (and tsshogi reads the KIF and CSA files alike);
// opening refused in a game and for a file that cannot be read, with nothing
// changed; the last format and the record folder; the file dialogs' requests;
// the recent files.
#include <cstdio>
#include <cstdlib>

#include "app/commands.h"
#include "tests/app/doc_test_util.h"

namespace {

using doctest::DocFixture;
using doctest::RecordSummary;

const char* const GameMoves = "7g7f 3c3d 8h2b+ 3a2b B*4e 8c8d 4e3d 2b3c 3d2c+ 8d8e 2c1b 8e8f 1b1a 8f8g+";

class DocFiles : public DocFixture {
protected:
    // The game of GameMoves with names and times, ended by a resignation
    // (the formats read a result back with 0 seconds).
    void PlayGame() {
        game_.SetName(0, "先手の人");
        game_.SetName(1, "後手の人");
        Play(GameMoves, 7);
        Resign(0);
    }
    // Everything opening a file may change.
    std::string DocState() const {
        std::string s = RecordSummary(game_);
        s += "path " + doc_->PathName() + " title " + doc_->Title() + " folder " + doc_->RecordFolder();
        s += " modified " + std::to_string(doc_->IsModified()) + " format " + std::to_string(last_format_);
        s += " mode " + std::to_string(game_.mode) + " file " + (game_.file_name() ? *game_.file_name() : "-");
        for (const std::string& f : recent_.Files()) s += " recent " + f;
        return s;
    }
};

// A peer's reading of a file by tests/records/js/peer.js: start, moves, end,
// special.
std::string PeerRead(const std::string& path) {
    const std::string js = std::string(SR_SOURCE_DIR) + "/tests/records/js";
    const std::string install = "'" + js + "/install.sh' >/dev/null 2>&1";
    EXPECT_EQ(std::system(install.c_str()), 0) << "the peer of tests/records/js did not install";
    std::string out;
    FILE* p = popen(("cd '" + js + "' && node peer.js read '" + path + "' 2>&1").c_str(), "r");
    if (!p) return out;
    char buf[4096];
    for (size_t n; (n = fread(buf, 1, sizeof buf, p)) > 0;) out.append(buf, n);
    EXPECT_EQ(pclose(p), 0) << out;
    return out;
}

std::string Board3(const Banmen& b) {
    const std::string s = ToSfen(b);
    return s.substr(0, s.rfind(' '));
}

// Every format keeps the whole record: each node's move, type and seconds;
// a QKR file keeps no names (its reader skips them).
TEST_F(DocFiles, AGameSavedInEachFormatOpensAsTheSameRecord) {
    PlayGame();
    const std::string played = RecordSummary(game_);
    const std::string unnamed = played.substr(0, played.rfind("names ")) + "names  / \n";
    const struct {
        const char* ext;
        int format;
        const std::string& read_back;
    } formats[] = {{"kif", FormatKif, played}, {"csa", FormatCsa, played}, {"qkr", FormatQkr, unnamed}};
    for (const auto& f : formats) {
        SCOPED_TRACE(f.ext);
        const std::string path = folder_ + "game." + f.ext;
        dialogs_.file_answers = {path};
        doc_->SetModifiedFlag(true);
        ASSERT_TRUE(doc_->OnFileSave());
        EXPECT_FALSE(doc_->IsModified());
        EXPECT_EQ(last_format_, f.format);
        EXPECT_EQ(doc_->PathName(), path);
        EXPECT_EQ(doc_->Title(), std::string("game.") + f.ext);

        GameData opened;
        CSRS2Doc reader(opened, install_);
        int format = -1;
        CSRS2Doc::Links links;
        links.last_format = &format;
        reader.SetLinks(std::move(links));
        ASSERT_TRUE(reader.OnOpenDocument(path));
        EXPECT_EQ(format, f.format);
        EXPECT_EQ(RecordSummary(opened), f.read_back);
        EXPECT_FALSE(reader.IsModified());
        EXPECT_EQ(reader.RecordFolder(), folder_);
    }
}

TEST_F(DocFiles, TsshogiReadsTheSavedKifAndCsaFiles) {
    PlayGame();
    for (const char* ext : {"kif", "csa"}) {
        SCOPED_TRACE(ext);
        const std::string path = folder_ + "peer." + ext;
        ASSERT_TRUE(doc_->OnSaveDocument(path));
        const std::string want = "start " + Board3(game_.StartPosition()) + "\nmoves " + GameMoves + "\nend " +
                                 Board3(game_.position()) + "\nspecial resign\n";
        EXPECT_EQ(PeerRead(path), want);
    }
}

TEST_F(DocFiles, OpeningDuringAGameIsRefusedWithNothingChanged) {
    Play("7g7f 3c3d");
    const std::string kif = folder_ + "other.kif";
    {
        GameData other;
        rt::Play(other, "2g2f");
        int format = -1;
        ASSERT_EQ(other.Save(kif.c_str(), 0, &format), 1);
    }
    // A running game (also while the computer thinks), and a mate problem
    // being solved, refuse; a suspended game (viewing with 0x40) does not.
    for (int mode : {+ModeGame, ModeGame | 0x10, ModeTsume | 0x10}) {
        SCOPED_TRACE(mode);
        game_.mode = mode;
        dialogs_.shown.clear();
        hints_.clear();
        const std::string before = DocState();
        EXPECT_FALSE(doc_->OpenRecord(kif));
        EXPECT_FALSE(doc_->OnOpenDocument(kif));
        EXPECT_EQ(Messages(), std::vector<std::string>(2, "棋譜を読み込めるのは、棋譜閲覧/盤面編集状態時のみです"));
        EXPECT_EQ(dialogs_.shown[0].flags, platform::MB_OK | platform::MB_ICONEXCLAMATION);
        EXPECT_EQ(DocState(), before);
        EXPECT_TRUE(hints_.empty());
        EXPECT_FALSE(doc_->IsCommandEnabled(command::FileOpen));
    }
    game_.mode = ModeViewing | 0x40;
    EXPECT_TRUE(doc_->IsCommandEnabled(command::FileOpen));
    dialogs_.answers = {platform::IDNO};  // the record played so far is not saved
    EXPECT_TRUE(doc_->OpenRecord(kif));
    EXPECT_EQ(game_.mode, ModeViewing);  // the suspended game is given up
    EXPECT_EQ(game_.record().count(), 2);
}

TEST_F(DocFiles, AnUnreadableFileIsRefusedWithNothingChanged) {
    Play("7g7f 3c3d");
    ASSERT_TRUE(doc_->OnSaveDocument(folder_ + "kept.csa"));
    Play("2g2f");
    const std::string bad_kif = WriteFile("bad.kif", "手合割：右香落ち\n");
    const std::string bad_csa = WriteFile(
        "bad.csa", "P1 *  *  *  *  *  *  *  *  * \nP5 *  *  *  * +OU *  *  *  * \nP9 *  *  *  * +OU *  *  *  * \n+\n");
    const std::string bad_ext = WriteFile("game.txt", "");
    for (const std::string& path : {bad_kif, bad_csa, bad_ext, folder_ + "missing.kif"}) {
        SCOPED_TRACE(path);
        dialogs_.shown.clear();
        hints_.clear();
        const int titles = title_changes_, recents = recent_changes_;
        const std::string before = DocState();
        EXPECT_FALSE(doc_->OnOpenDocument(path));
        EXPECT_EQ(Messages(),
                  std::vector<std::string>{"指定されたファイルの形式には対応していません。\n"
                                           "ファイルが壊れているか、拡張子が間違っている可能性があります。"});
        EXPECT_EQ(DocState(), before);
        EXPECT_TRUE(doc_->IsModified());
        EXPECT_TRUE(hints_.empty());
        EXPECT_EQ(title_changes_, titles);
        EXPECT_EQ(recent_changes_, recents);
    }
}

TEST_F(DocFiles, OpeningAModifiedRecordAsksToSaveItFirst) {
    const std::string kif = folder_ + "other.kif";
    {
        GameData other;
        rt::Play(other, "2g2f");
        int format = -1;
        ASSERT_EQ(other.Save(kif.c_str(), 0, &format), 1);
    }
    Play("7g7f 3c3d");
    const std::string before = DocState();
    dialogs_.answers = {platform::IDCANCEL};
    EXPECT_FALSE(doc_->OpenRecord(kif));
    EXPECT_EQ(DocState(), before);
    dialogs_.answers = {platform::IDYES};
    dialogs_.file_answers = {""};  // the save dialog cancelled: the record stays
    EXPECT_FALSE(doc_->OpenRecord(kif));
    EXPECT_EQ(DocState(), before);
    dialogs_.answers = {platform::IDYES};
    dialogs_.file_answers = {folder_ + "mine.kif"};
    EXPECT_TRUE(doc_->OpenRecord(kif));
    EXPECT_EQ(game_.record().count(), 2);
    EXPECT_EQ(doc_->PathName(), kif);
    GameData mine;
    int format = -1;
    EXPECT_EQ(mine.Load((folder_ + "mine.kif").c_str(), &format), 1);
    EXPECT_EQ(mine.record().count(), 3);
}

TEST_F(DocFiles, OpenSetsFormatFolderTitleRecentFilesAndViews) {
    const std::string sub = install_ + "records/";
    ASSERT_EQ(::mkdir(sub.c_str(), 0755), 0);
    GameData other;
    rt::Play(other, "2g2f 8c8d");
    int format = -1;
    ASSERT_EQ(other.Save((sub + "a.csa").c_str(), 0, &format), 1);
    doc_->SetModifiedFlag(false);

    ASSERT_TRUE(doc_->OnOpenDocument(sub + "a.csa"));
    EXPECT_EQ(last_format_, FormatCsa);
    EXPECT_EQ(doc_->RecordFolder(), sub);
    EXPECT_EQ(doc_->PathName(), sub + "a.csa");
    EXPECT_EQ(doc_->Title(), "a.csa");
    ASSERT_NE(game_.file_name(), nullptr);
    EXPECT_EQ(*game_.file_name(), sub + "a.csa");
    EXPECT_EQ(recent_.Files(), std::vector<std::string>{sub + "a.csa"});
    EXPECT_EQ(hints_, std::vector<int>{CSRS2Doc::HintAll});
    EXPECT_GE(title_changes_, 1);
    EXPECT_GE(recent_changes_, 1);

    // The next dialogs start there and list CSA first.
    doc_->OnCommand(command::FileOpen);  // cancelled
    dialogs_.file_answers = {""};
    doc_->OnCommand(command::FileSave);
    ASSERT_EQ(dialogs_.file_requests.size(), 2u);
    const platform::FileDialogRequest& open = dialogs_.file_requests[0];
    EXPECT_FALSE(open.save);
    EXPECT_EQ(open.initial_path, sub);
    EXPECT_EQ(
        open.filter,
        "ＣＳＡ形式(*.csa)|*.csa|柿木形式(*.kif)|*.kif|翠嶺将棋(Ver1)形式(*.srs)|*.srs|全ての棋譜形式(*.*)|*.*||");
    EXPECT_EQ(open.default_extension, "kif");
    EXPECT_TRUE(open.must_exist);
    const platform::FileDialogRequest& save = dialogs_.file_requests[1];
    EXPECT_TRUE(save.save);
    EXPECT_EQ(save.initial_path, sub);
    EXPECT_EQ(save.file_name, "a.csa");
    EXPECT_EQ(save.filter, "ＣＳＡ形式(*.csa)|*.csa|柿木形式(*.kif)|*.kif||");
    EXPECT_EQ(save.default_extension, "kif");
    EXPECT_TRUE(save.confirm_overwrite);
    EXPECT_TRUE(save.refuse_read_only);
}

// A first-version file of the even start position and no moves.
std::string Ver1EmptyFile() {
    const Banmen start;
    std::string f(32, 'H');
    f += std::string(14, '\0');  // players, levels, a word, the side (sente), a word
    f.append(reinterpret_cast<const char*>(start.board()), BoardBytes);
    f += std::string(16, '\0');  // records before the position, reserved, record count
    return f;
}

TEST_F(DocFiles, LastFormatFollowsKifCsaQkrButNotTheFirstVersion) {
    GameData other;
    rt::Play(other, "2g2f");
    int format = -1;
    for (const char* ext : {"kif", "csa", "qkr"}) ASSERT_EQ(other.Save((folder_ + "g." + ext).c_str(), 0, &format), 1);
    const std::string srs = WriteFile("g.srs", Ver1EmptyFile());
    const struct {
        std::string path;
        int last_format;
    } steps[] = {{folder_ + "g.csa", 1}, {srs, 1}, {folder_ + "g.kif", 0}, {folder_ + "g.qkr", 2}, {srs, 2}};
    for (const auto& step : steps) {
        SCOPED_TRACE(step.path);
        ASSERT_TRUE(doc_->OnOpenDocument(step.path));
        EXPECT_EQ(last_format_, step.last_format);
    }
    // Saving as CSA, then the position alone as KIF.
    dialogs_.file_answers = {folder_ + "s.csa", folder_ + "p.kif"};
    ASSERT_TRUE(doc_->OnFileSave());
    EXPECT_EQ(last_format_, FormatCsa);
    doc_->SetModifiedFlag(true);
    ASSERT_TRUE(doc_->OnFileSavePosition());
    EXPECT_EQ(last_format_, FormatKif);
    // The position save keeps the document's name and mark, and proposes no name.
    EXPECT_EQ(doc_->PathName(), folder_ + "s.csa");
    EXPECT_TRUE(doc_->IsModified());
    EXPECT_EQ(dialogs_.file_requests.back().file_name, "");
    GameData position;
    ASSERT_EQ(position.Load((folder_ + "p.kif").c_str(), &format), 1);
    EXPECT_EQ(position.record().count(), 1);
    EXPECT_EQ(ToSfen(position.position()), ToSfen(game_.position()));
}

TEST_F(DocFiles, ASaveThatFailsSaysSoAndKeepsEverything) {
    Play("7g7f");
    const std::string before = DocState();
    dialogs_.file_answers = {folder_ + "game.txt", folder_ + "pos.doc"};
    EXPECT_FALSE(doc_->OnFileSave());
    EXPECT_FALSE(doc_->OnFileSavePosition());
    EXPECT_EQ(Messages(), std::vector<std::string>(2,
                                                   "指定された拡張子で保存することはできません。\n"
                                                   "必ず、kif/csa のどちらかの拡張子を指定してください。"));
    EXPECT_EQ(DocState(), before);
}

TEST_F(DocFiles, RecentFilesListTheNewestFourAndOpenFromTheMenu) {
    GameData other;
    int format = -1;
    std::vector<std::string> paths;
    const char* const moves[] = {"2g2f", "8c8d", "2f2e", "8d8e", "2e2d"};
    for (int i = 0; i < 5; ++i) {
        rt::Play(other, moves[i]);  // records of 1..5 moves
        paths.push_back(folder_ + "r" + std::to_string(i) + ".kif");
        ASSERT_EQ(other.Save(paths.back().c_str(), 0, &format), 1);
        ASSERT_TRUE(doc_->OnOpenDocument(paths.back()));
    }
    EXPECT_EQ(recent_.Files(), (std::vector<std::string>{paths[4], paths[3], paths[2], paths[1]}));
    for (int i = 0; i < 4; ++i) EXPECT_TRUE(doc_->IsCommandEnabled(command::FileMruFirst + i));
    // The third entry (r2, three moves) opens and comes first.
    ASSERT_TRUE(doc_->HandlesCommand(command::FileMruFirst + 2));
    doc_->OnCommand(command::FileMruFirst + 2);
    EXPECT_EQ(doc_->PathName(), paths[2]);
    EXPECT_EQ(game_.record().count(), 4);
    EXPECT_EQ(recent_.Files(), (std::vector<std::string>{paths[2], paths[4], paths[3], paths[1]}));
    // An entry whose file has gone is refused and leaves the list.
    std::remove(paths[3].c_str());
    doc_->OnCommand(command::FileMruFirst + 2);
    EXPECT_EQ(Messages().back(), doc_text::OpenRefused);
    EXPECT_EQ(recent_.Files(), (std::vector<std::string>{paths[2], paths[4], paths[1]}));
    EXPECT_FALSE(doc_->IsCommandEnabled(command::FileMruFirst + 3));
    EXPECT_EQ(doc_->PathName(), paths[2]);
    // During a game an entry is refused and stays.
    game_.mode = ModeGame;
    doc_->OnCommand(command::FileMruFirst + 1);
    EXPECT_EQ(Messages().back(), doc_text::OpenOnlyWhenViewing);
    EXPECT_EQ(recent_.Files().size(), 3u);
}

TEST_F(DocFiles, FileNewShowsTheStartMenuOnlyOutsideAGame) {
    for (int mode : {+ModeViewing, +ModeEdit, +ModeTsume, ModeViewing | 0x40}) {
        SCOPED_TRACE(mode);
        game_.mode = mode;
        hints_.clear();
        const int menus = start_menus_;
        doc_->OnCommand(command::FileNew);
        EXPECT_EQ(hints_, std::vector<int>{CSRS2Doc::HintAll});
        EXPECT_EQ(start_menus_, menus + 1);
    }
    Play("7g7f");
    game_.mode = ModeGame;
    hints_.clear();
    doc_->OnCommand(command::FileNew);
    EXPECT_EQ(Messages(), std::vector<std::string>{"現在のモードでは、メニューを開けません"});
    EXPECT_EQ(start_menus_, 4);
    EXPECT_TRUE(hints_.empty());
    EXPECT_EQ(game_.record().count(), 2);  // the start menu's choices clear the record, not file new
}

}  // namespace
