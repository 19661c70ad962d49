// The dialogs of game start, driven offscreen: the normal-game dialog's level
// list and results, the dojo dialog's texts and record clearing, the
// first-rank dialog's mapping.  Each dialog's picture goes to the test
// artefacts.
#include <gtest/gtest.h>

#include <QComboBox>
#include <QCoreApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QTimer>
#include <filesystem>
#include <functional>

#include "app/dialogs/dojo_dialog.h"
#include "app/dialogs/dojo_first_rank_dialog.h"
#include "app/dialogs/normal_game_dialog.h"
#include "app/dojo_ranks.h"
#include "platform/dialogs.h"
#include "platform/profile.h"
#include "platform/qt_app.h"

namespace {

namespace fs = std::filesystem;

// Runs the dialog modally; action drives it once it is shown.
template <class D>
int RunModal(D& dialog, std::function<void(D&)> action) {
    QTimer::singleShot(0, &dialog, [&dialog, action] { action(dialog); });
    return dialog.DoModal();
}

void SavePicture(QWidget& w, const std::string& name) {
    const fs::path dir = fs::path(SR_BIN_DIR).parent_path() / "tests" / "artefacts";
    fs::create_directories(dir);
    w.grab().save(QString::fromStdString((dir / (name + ".png")).string()));
}

void PressEscape(QWidget& w) {
    QKeyEvent press(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
    QCoreApplication::sendEvent(&w, &press);
}

std::vector<std::string> Items(const QComboBox* list) {
    std::vector<std::string> out;
    for (int i = 0; i < list->count(); ++i) out.push_back(list->itemText(i).toStdString());
    return out;
}

TEST(NormalGameDialog, ListsTheLevelsUpToTheHighestUnlocked) {
    platform::EnsureApplication();
    const std::vector<std::string> all = {"レベル０(初心者用)", "レベル１(弱)", "レベル２",      "レベル３",
                                          "レベル４",           "レベル５(強)", "レベル６(最強)"};
    for (int highest : {4, 5, 6}) {
        SCOPED_TRACE(highest);
        CNormalGameDialog dialog(highest, 3);
        std::vector<std::string> listed;
        int preselected = -1;
        EXPECT_EQ(RunModal<CNormalGameDialog>(dialog,
                                              [&](CNormalGameDialog& d) {
                                                  listed = Items(d.LevelList());
                                                  preselected = d.LevelList()->currentIndex();
                                                  if (highest == 6) SavePicture(d, "normal_game_dialog");
                                                  d.SenteButton()->click();
                                              }),
                  CNormalGameDialog::SenteChosen);
        EXPECT_EQ(listed, std::vector<std::string>(all.begin(), all.begin() + highest + 1));
        EXPECT_EQ(preselected, 3);
        EXPECT_EQ(dialog.Level(), 3);
        EXPECT_EQ(dialog.windowTitle().toStdString(), "通常対局");
    }
}

TEST(NormalGameDialog, EndsWithTheSideAndTheChosenLevelOrCancel) {
    platform::EnsureApplication();
    {
        CNormalGameDialog dialog(5, 5);
        EXPECT_EQ(RunModal<CNormalGameDialog>(dialog,
                                              [](CNormalGameDialog& d) {
                                                  d.LevelList()->setCurrentIndex(1);
                                                  d.GoteButton()->click();
                                              }),
                  CNormalGameDialog::GoteChosen);
        EXPECT_EQ(dialog.Level(), 1);
        EXPECT_TRUE(dialog.SenteButton()->isDefault());
        EXPECT_EQ(dialog.SenteButton()->text().toStdString(), "先手番(&S)");
        EXPECT_EQ(dialog.GoteButton()->text().toStdString(), "後手番(&G)");
    }
    {
        CNormalGameDialog dialog(4, 0);
        EXPECT_EQ(RunModal<CNormalGameDialog>(dialog, [](CNormalGameDialog& d) { PressEscape(d); }),
                  platform::IDCANCEL);
        CNormalGameDialog closed(4, 0);
        EXPECT_EQ(RunModal<CNormalGameDialog>(closed, [](CNormalGameDialog& d) { d.close(); }), platform::IDCANCEL);
    }
}

class DojoDialogTest : public testing::Test {
protected:
    void SetUp() override { platform::EnsureApplication(); }
    const std::string names_[DojoCount] = {"甘口道場", "辛口道場", "激辛道場"};
    platform::ScriptedDialogs scripted_;
    platform::ScopedDialogs installed_{scripted_};
};

TEST_F(DojoDialogTest, ShowsEachDojosRankAndTwoNewestResults) {
    EXPECT_EQ(CDojoDialog::RankText(-1), "新規");
    EXPECT_EQ(CDojoDialog::RankText(14), "");
    EXPECT_EQ(CDojoDialog::RankText(-2), "");
    for (int r = 0; r < DojoRankCount; ++r) EXPECT_EQ(CDojoDialog::RankText(r), DojoRankNameTable[r]);
    EXPECT_EQ(DojoRankName(0), "７級");
    EXPECT_EQ(DojoRankName(7), "初段");
    EXPECT_EQ(DojoRankName(13), "七段");
    struct Case {
        int history;
        const char* text;
    };
    for (const Case& c : {Case{0b0110, "○●"}, Case{0b1001, "●○"}, Case{0b1111, "－－"}, Case{0b01, "○"}, Case{0, ""},
                          Case{0b111001, "●○"}})
        EXPECT_EQ(DojoRecentResultsText(c.history), c.text) << c.history;

    CDojoDialog dialog(names_);
    dialog.m_nRank[0] = -1;
    dialog.m_nRank[1] = 13;
    dialog.m_nRank[2] = 0;
    dialog.m_nHistory[1] = 0b0110;
    dialog.m_nHistory[2] = 0b1011;
    dialog.m_nDojo = 1;
    struct Shown {
        std::string rank, results;
    };
    std::vector<Shown> shown;
    std::vector<std::string> listed;
    EXPECT_EQ(
        RunModal<CDojoDialog>(
            dialog,
            [&](CDojoDialog& d) {
                listed = Items(d.DojoList());
                for (int i : {1, 2, 0}) {
                    d.DojoList()->setCurrentIndex(i);
                    shown.push_back({d.RankLabel()->text().toStdString(), d.ResultsLabel()->text().toStdString()});
                    if (i == 2) SavePicture(d, "dojo_dialog");
                }
                d.DojoList()->setCurrentIndex(2);
                d.StartButton()->click();
            }),
        platform::IDOK);
    EXPECT_EQ(listed, (std::vector<std::string>{"甘口道場", "辛口道場", "激辛道場"}));
    ASSERT_EQ(shown.size(), 3u);
    EXPECT_EQ(shown[0].rank, "七段");
    EXPECT_EQ(shown[0].results, "○●");
    EXPECT_EQ(shown[1].rank, "７級");
    EXPECT_EQ(shown[1].results, "●－");
    EXPECT_EQ(shown[2].rank, "新規");
    EXPECT_EQ(shown[2].results, "");
    EXPECT_EQ(dialog.m_nDojo, 2);
    EXPECT_EQ(dialog.windowTitle().toStdString(), "道場破り");
    EXPECT_TRUE(scripted_.shown.empty());
}

TEST_F(DojoDialogTest, ClearingARecordAsksFirstAndHoldsAfterCancel) {
    CDojoDialog dialog(names_);
    for (int d = 0; d < DojoCount; ++d) {
        dialog.m_nRank[d] = 5 + d;
        dialog.m_nHistory[d] = 0b0101;
    }
    dialog.m_nDojo = 0;
    scripted_.answers = {platform::IDNO, platform::IDYES};
    std::string after_no, after_yes;
    EXPECT_EQ(RunModal<CDojoDialog>(
                  dialog,
                  [&](CDojoDialog& d) {
                      d.DojoList()->setCurrentIndex(2);
                      d.ClearButton()->click();
                      after_no = d.RankLabel()->text().toStdString() + "/" + d.ResultsLabel()->text().toStdString();
                      d.ClearButton()->click();
                      after_yes = d.RankLabel()->text().toStdString() + "/" + d.ResultsLabel()->text().toStdString();
                      PressEscape(d);
                  }),
              platform::IDCANCEL);
    ASSERT_EQ(scripted_.shown.size(), 2u);
    EXPECT_EQ(scripted_.shown[0].text, "激辛道場での成績を消去してよろしいですか");
    EXPECT_EQ(scripted_.shown[0].flags, unsigned(platform::MB_YESNO | platform::MB_ICONQUESTION));
    EXPECT_EQ(after_no, "初段/○○");
    EXPECT_EQ(after_yes, "新規/");
    EXPECT_EQ(dialog.m_nRank[2], -1);
    EXPECT_EQ(dialog.m_nHistory[2], 0);
    EXPECT_EQ(dialog.m_nRank[0], 5) << "the other dojos keep theirs";
    EXPECT_EQ(dialog.m_nHistory[1], 0b0101);
}

TEST(DojoFirstRankDialog, MapsTheChoiceToTheStartingRank) {
    platform::EnsureApplication();
    EXPECT_EQ(CDojoFirstRankDialog::RankOfChoice(0), 3);
    EXPECT_EQ(CDojoFirstRankDialog::RankOfChoice(7), 10);
    EXPECT_EQ(CDojoFirstRankDialog::RankOfChoice(-1), 2);
    for (int choice = -1; choice < CDojoFirstRankDialog::ListedRanks; ++choice) {
        SCOPED_TRACE(choice);
        CDojoFirstRankDialog dialog;
        dialog.m_strDojoName = QString::fromUtf8("辛口道場");
        dialog.m_nRank = 4;
        std::vector<std::string> listed;
        std::string name, preselected;
        EXPECT_EQ(RunModal<CDojoFirstRankDialog>(dialog,
                                                 [&](CDojoFirstRankDialog& d) {
                                                     listed = Items(d.RankList());
                                                     name = d.DojoNameLabel()->text().toStdString();
                                                     preselected = d.RankList()->currentText().toStdString();
                                                     if (choice == 0) SavePicture(d, "dojo_first_rank_dialog");
                                                     d.RankList()->setCurrentIndex(choice);
                                                     d.OkButton()->click();
                                                 }),
                  platform::IDOK);
        EXPECT_EQ(listed, (std::vector<std::string>{"４級", "３級", "２級", "１級", "初段", "二段", "三段", "四段"}));
        EXPECT_EQ(name, "辛口道場");
        EXPECT_EQ(preselected, "初段");
        EXPECT_EQ(dialog.m_nRank, choice);
        if (choice >= 0) {
            EXPECT_EQ(DojoRankName(CDojoFirstRankDialog::RankOfChoice(choice)), listed[choice]);
        }
    }
    CDojoFirstRankDialog dialog;
    EXPECT_EQ(RunModal<CDojoFirstRankDialog>(dialog, [](CDojoFirstRankDialog& d) { PressEscape(d); }),
              platform::IDCANCEL);
    EXPECT_EQ(dialog.windowTitle().toStdString(), "あなたの段級位");
}

TEST(DojoHistory, KeepsOnlyTheThreeNewestGames) {
    int history = 0;
    const int results[] = {DojoWin, DojoLoss, DojoOther, DojoWin, DojoWin, DojoLoss, DojoLoss};
    for (int i = 0; i < 70; ++i) {
        history = AppendDojoResult(history, results[i % 7]);
        ASSERT_GE(history, 0) << i;
        ASSERT_LE(history, DojoHistoryMask) << i;
    }
    // The three newest, newest lowest: the 68th, 69th and 70th results.
    EXPECT_EQ(history, (results[67 % 7] << 4) | (results[68 % 7] << 2) | results[69 % 7]);
    // A damaged stored history loses what no game can have left.
    EXPECT_EQ(AppendDojoResult(-1, DojoWin), 0x3d);
    EXPECT_EQ(AppendDojoResult(0x7fffffff, DojoLoss), 0x3e);
}

}  // namespace
