// The document under test: a game block, the document with every link
// recorded (notices answered from a script, the recent files, the last
// format, the views' hints), scripted message boxes and file dialogs, and a
// fresh record folder.
#pragma once

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <deque>
#include <memory>
#include <string>
#include <vector>

#include "app/srs2_doc.h"
#include "platform/dialogs.h"
#include "platform/frame_profile.h"
#include "records/usi.h"
#include "tests/records/record_test_util.h"

namespace doctest {

struct Notice {
    std::string caption, text, buttons;
};

class DocFixture : public ::testing::Test {
protected:
    void SetUp() override {
        // A table test runs TearDown and SetUp again for each case: start afresh.
        game_.ReplaceGame(std::make_unique<KifuList>(), std::make_unique<Banmen>());
        game_.SetFileName(nullptr);
        game_.mode = ModeViewing;
        dialogs_.shown.clear();
        dialogs_.answers.clear();
        dialogs_.file_requests.clear();
        dialogs_.file_answers.clear();
        recent_ = platform::RecentFileList();
        last_format_ = 0;
        notice_answers_.clear();
        notices_.clear();
        hints_.clear();
        recent_changes_ = title_changes_ = start_menus_ = 0;
        install_ = rt::TempDir() + "/";
        folder_ = install_ + "user/";
        ::mkdir(folder_.c_str(), 0755);
        doc_ = std::make_unique<CSRS2Doc>(game_, install_);
        CSRS2Doc::Links links;
        links.notice = [this](const std::string& caption, const std::string& text, const std::string& buttons) {
            notices_.push_back({caption, text, buttons});
            if (notice_answers_.empty()) return -1;
            const int answer = notice_answers_.front();
            notice_answers_.pop_front();
            return answer;
        };
        links.last_format = &last_format_;
        links.recent_files = &recent_;
        links.recent_files_changed = [this] { ++recent_changes_; };
        links.title_changed = [this] { ++title_changes_; };
        links.show_start_menu = [this] { ++start_menus_; };
        doc_->SetLinks(std::move(links));
        doc_->AddView([this](int hint) { hints_.push_back(hint); });
    }
    void TearDown() override { std::system(("rm -rf '" + install_ + "'").c_str()); }

    // Plays the moves through the document, each taking `seconds`.
    void Play(const std::string& moves, int seconds = 3) {
        for (const std::string& u : rt::Split(moves)) {
            const size_t before = game_.record().count();
            doc_->AddMove(rt::Usi(game_.position(), u), seconds, 0, 0);
            ASSERT_EQ(game_.record().count(), before + 1) << u;
        }
    }
    // The side to move resigns.
    void Resign(int seconds = 5) {
        KifuMove resign;
        resign.Set(0, 0, 0, 0, game_.position().side() * 16 + 8, 0, 0, NodeToryo);
        doc_->AddMove(resign, seconds, 0, 0);
    }
    // Writes bytes to a file in the record folder; returns its path.
    std::string WriteFile(const std::string& name, const std::string& bytes) {
        const std::string path = folder_ + name;
        FILE* f = std::fopen(path.c_str(), "wb");
        EXPECT_NE(f, nullptr) << path;
        if (f) {
            std::fwrite(bytes.data(), 1, bytes.size(), f);
            std::fclose(f);
        }
        return path;
    }
    bool Exists(const std::string& path) const {
        struct stat st;
        return ::stat(path.c_str(), &st) == 0;
    }
    std::vector<std::string> Messages() const {
        std::vector<std::string> out;
        for (const auto& shown : dialogs_.shown) out.push_back(shown.text);
        return out;
    }

    GameData game_;
    std::unique_ptr<CSRS2Doc> doc_;
    platform::ScriptedDialogs dialogs_;
    platform::ScopedDialogs scope_{dialogs_};
    platform::RecentFileList recent_;
    int last_format_ = 0;
    std::deque<int> notice_answers_;
    std::vector<Notice> notices_;
    std::vector<int> hints_;
    int recent_changes_ = 0, title_changes_ = 0, start_menus_ = 0;
    std::string install_, folder_;
};

// A record as text for comparing: the start, each node (move in USI or its
// type, with its seconds), the current position and the names.
inline std::string RecordSummary(const GameData& game) {
    std::string s = "start " + ToSfen(game.StartPosition()) + "\n";
    for (const KifuNode* p = game.record().head()->next; p; p = p->next) {
        s += p->move.type == NodeMove ? ToUsi(p->move) : "type " + std::to_string(p->move.type);
        s += " " + std::to_string(p->seconds) + "\n";
    }
    s += "now " + ToSfen(game.position()) + " index " + std::to_string(game.index()) + "\n";
    s += "names " + game.name[0] + " / " + game.name[1] + "\n";
    return s;
}

}  // namespace doctest
