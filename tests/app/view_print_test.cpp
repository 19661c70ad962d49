// Printing the record: the jobs print to PDF files through the real printer
// path (the dialog answered by a scripted seam, or the real dialogs driven
// offscreen); the PDF's text (pdftotext) and page count (pdfinfo) are
// checked, and pictures of the pages (pdftoppm) go to build/tests/artefacts/.
#include <gtest/gtest.h>

#include <QApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPageSize>
#include <QPrintDialog>
#include <QPrintPreviewDialog>
#include <QPrintPreviewWidget>
#include <QPrinter>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "app/commands.h"
#include "platform/print.h"
#include "records/game_data.h"
#include "tests/app/modal_helper.h"
#include "tests/app/navigate_fixture.h"

namespace {

namespace fs = std::filesystem;
using nav_test::ViewWorld;

const fs::path ArtefactDir = fs::path(SR_BIN_DIR).parent_path() / "tests" / "artefacts";

bool HavePopplerTools() { return std::system("command -v pdftotext >/dev/null 2>&1") == 0; }

std::string Run(const std::string& command) {
    std::string out;
    if (FILE* pipe = popen(command.c_str(), "r")) {
        char buffer[4096];
        size_t n;
        while ((n = fread(buffer, 1, sizeof buffer, pipe)) > 0) out.append(buffer, n);
        pclose(pipe);
    }
    return out;
}

std::string Quote(const fs::path& path) { return "'" + path.string() + "'"; }

// The text of the PDF as laid out, pages split at the form feed.
std::vector<std::string> PdfPages(const fs::path& pdf) {
    const std::string text = Run("pdftotext -layout " + Quote(pdf) + " -");
    std::vector<std::string> pages;
    std::string page;
    for (char c : text) {
        if (c == '\f') {
            pages.push_back(page);
            page.clear();
        } else {
            page.push_back(c);
        }
    }
    if (!page.empty()) pages.push_back(page);
    return pages;
}

int PdfPageCount(const fs::path& pdf) {
    const std::string info = Run("pdfinfo " + Quote(pdf));
    const size_t at = info.find("Pages:");
    return at == std::string::npos ? -1 : std::atoi(info.c_str() + at + 6);
}

void SavePictures(const fs::path& pdf, const std::string& stem) {
    fs::create_directories(ArtefactDir);
    Run("pdftoppm -r 60 -png " + Quote(pdf) + " " + Quote(ArtefactDir / stem));
}

std::tm FixedTime() {
    std::tm t{};
    t.tm_year = 2026 - 1900;
    t.tm_mon = 11;
    t.tm_mday = 19;
    t.tm_hour = 20;
    t.tm_min = 15;
    t.tm_sec = 30;
    t.tm_isdst = -1;
    std::mktime(&t);
    return t;
}

class ViewPrint : public testing::Test {
protected:
    ViewPrint() : scoped(printing) {
        game().clock = FixedTime;
        game().SetName(0, "先手太郎");
        game().SetName(1, "後手花子");
        printing.choose = [this](QPrinter& printer) {
            printer.setOutputFormat(QPrinter::PdfFormat);
            printer.setOutputFileName(QString::fromStdString(pdf.string()));
            return true;
        };
    }
    void SetUp() override {
        if (!HavePopplerTools()) GTEST_SKIP() << "pdftotext is not installed";
    }
    GameData& game() { return world.game(); }
    CSRS2View& view() { return *world.view; }

    // Plays n legal moves chosen by a seeded generator through the document.
    void PlayRandom(int n, unsigned seed = 7) {
        std::mt19937 rng(seed);
        for (int i = 0; i < n; ++i) {
            game().GoToEnd();
            KifuMove moves[MoveBufferSize];
            const int count = game().position().GenerateMoves(moves);
            std::vector<KifuMove> legal;
            for (int m = 0; m < count; ++m)
                if (game().position().IsLegalMove(moves[m], 1)) legal.push_back(moves[m]);
            ASSERT_FALSE(legal.empty()) << "no move after " << i;
            world.doc.AddMove(legal[rng() % legal.size()], 0, 0, 0);
        }
    }

    ViewWorld world;
    platform::ScriptedPrinting printing;
    platform::ScopedPrinting scoped;
    fs::path pdf = fs::path(testing::TempDir()) / "record.pdf";
};

TEST_F(ViewPrint, PrintCommandWritesTheRecordWithHeaderMovesAndDiagrams) {
    PlayRandom(30);
    view().OnCommand(command::FilePrint);
    EXPECT_EQ(printing.asked, 1);
    const std::vector<std::string> pages = PdfPages(pdf);
    ASSERT_EQ(pages.size(), 1u);
    EXPECT_EQ(PdfPageCount(pdf), 1);
    const std::string& text = pages[0];
    EXPECT_NE(text.find("2026/12/19(Sat) 20:15:30"), std::string::npos) << text;
    EXPECT_NE(text.find("先手：先手太郎"), std::string::npos) << text;
    EXPECT_NE(text.find("後手：後手花子"), std::string::npos) << text;
    EXPECT_NE(text.find("1/1"), std::string::npos) << text;
    EXPECT_NE(text.find("【図1】より…"), std::string::npos) << text;
    for (int n = 1; n <= 30; ++n) {
        std::string line = std::to_string(n) + "手：" + game().record().GetNode(n)->text;
        if (n == 30) line += " 【図2】";
        EXPECT_NE(text.find(line), std::string::npos) << line;
    }
    SavePictures(pdf, "print_30_moves");
}

}  // namespace

namespace {

TEST(ViewPrintDialog, EnterInTheRealDialogPrintsToTheProposedPdf) {
    if (!HavePopplerTools()) GTEST_SKIP() << "pdftotext is not installed";
    ViewWorld world;
    const fs::path folder = fs::path(testing::TempDir()) / "records";
    fs::create_directories(folder);
    world.game().SetFileName((folder / "game.kif").string().c_str());
    std::string proposed, typed_into;
    test_modal::WhenModal([&](QWidget* dialog) {
        for (QLineEdit* edit : dialog->findChildren<QLineEdit*>())
            if (edit->text().endsWith(".pdf")) proposed = edit->text().toStdString();
        QWidget* target = dialog->focusWidget() ? dialog->focusWidget() : dialog;
        typed_into = target->metaObject()->className();
        QKeyEvent press(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
        QApplication::sendEvent(target, &press);
        QKeyEvent release(QEvent::KeyRelease, Qt::Key_Return, Qt::NoModifier);
        QApplication::sendEvent(target, &release);
    });
    world.view->OnCommand(command::FilePrint);
    std::printf("proposed %s typed into %s\n", proposed.c_str(), typed_into.c_str());
    EXPECT_EQ(proposed, (folder / "game.pdf").string());
    EXPECT_TRUE(fs::exists(folder / "game.pdf"));
    EXPECT_EQ(world.view->LastPrintedPages(), 1);
}

}  // namespace
