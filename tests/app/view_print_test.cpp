// Printing the record: the jobs print to PDF files through the real printer
// path (the print dialog answered by a scripted seam, or Qt's own dialogs
// driven offscreen).  The PDF's text (pdftotext -layout), the places of its
// words (pdftotext -bbox) and its page count (pdfinfo) are checked; pictures
// of the pages (pdftoppm) go to build/tests/artefacts/.
#include <gtest/gtest.h>

#include <QApplication>
#include <QDialog>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPageLayout>
#include <QPageSize>
#include <QPixmap>
#include <QPrintPreviewWidget>
#include <QPrinter>
#include <QRadioButton>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <random>
#include <regex>
#include <string>
#include <vector>

#include "app/commands.h"
#include "platform/dialogs.h"
#include "platform/print.h"
#include "platform/window.h"
#include "records/game_data.h"
#include "records/usi.h"
#include "tests/app/modal_helper.h"
#include "tests/app/navigate_fixture.h"

namespace {

namespace fs = std::filesystem;
using nav_test::ViewWorld;

// SR_BIN_DIR must not end in a slash: parent_path() of "build/bin/" is "build/bin", which would
// put the pictures one folder too deep.
const fs::path ArtefactDir = fs::path(SR_BIN_DIR).parent_path() / "tests" / "artefacts";

// Asks the shell for pdftotext alone; pdfinfo and pdftoppm are taken to come with it. The exit
// status of "command -v" is 0 only when the name resolves.
bool HavePopplerTools() { return std::system("command -v pdftotext >/dev/null 2>&1") == 0; }

// Returns what the command wrote to standard output. The exit status is dropped, so a tool that
// fails shows up as empty or short text, which the callers' page counts and searches then reject.
std::string RunCommand(const std::string& command) {
    std::string out;
    if (FILE* pipe = popen(command.c_str(), "r")) {
        char buffer[4096];
        size_t n;
        while ((n = fread(buffer, 1, sizeof buffer, pipe)) > 0) out.append(buffer, n);
        pclose(pipe);
    }
    return out;
}

// Single quotes keep spaces and Japanese names whole in the shell. The path itself must hold no
// single quote, since nothing here escapes one.
std::string Quote(const fs::path& path) { return "'" + path.string() + "'"; }

// The text of the PDF as laid out, one string per page.
std::vector<std::string> PdfPages(const fs::path& pdf) {
    const std::string text = RunCommand("pdftotext -layout " + Quote(pdf) + " -");
    // pdftotext ends each page with a form feed, so "a\fb\f" splits into "a", "b" and an empty
    // rest, which is dropped after the loop. A blank page between others stays, and no output at
    // all gives an empty vector rather than one empty page.
    std::vector<std::string> pages(1);
    for (char c : text) {
        if (c == '\f') {
            pages.emplace_back();
        } else {
            pages.back().push_back(c);
        }
    }
    if (pages.back().empty()) pages.pop_back();
    return pages;
}

int PdfPageCount(const fs::path& pdf) {
    const std::string info = RunCommand("pdfinfo " + Quote(pdf));
    const size_t at = info.find("Pages:");
    // 6 is the length of "Pages:", and atoi skips the blanks after it. -1 means pdfinfo gave no
    // such line, for instance because the file is missing; it matches no expected count.
    return at == std::string::npos ? -1 : std::atoi(info.c_str() + at + 6);
}

// A word of the PDF and its box, in points from the page's top left.
struct Word {
    // y grows downwards, as in the drawing, so a smaller y0 is higher on the page.
    double x0, y0, x1, y1;
    std::string text;
    double cx() const { return (x0 + x1) / 2; }
    double cy() const { return (y0 + y1) / 2; }
};

std::vector<std::vector<Word>> PdfWords(const fs::path& pdf) {
    const std::string html = RunCommand("pdftotext -bbox " + Quote(pdf) + " -");
    std::vector<std::vector<Word>> pages;
    // One expression finds page starts and words in the order they occur, so a word belongs to the
    // last page opened. Only the second alternative fills the groups, which is how the loop tells
    // the two apart. A page without words still gets its own empty entry.
    const std::regex token(
        R"re(<page |<word xMin="([0-9.]+)" yMin="([0-9.]+)" xMax="([0-9.]+)" yMax="([0-9.]+)">([^<]*)</word>)re");
    for (std::sregex_iterator it(html.begin(), html.end(), token), end; it != end; ++it) {
        if ((*it)[1].matched) {
            // back() on an empty vector is undefined, so a word met before any page tag opens a
            // page first.
            if (pages.empty()) pages.emplace_back();
            pages.back().push_back(
                {std::stod((*it)[1]), std::stod((*it)[2]), std::stod((*it)[3]), std::stod((*it)[4]), (*it)[5]});
        } else {
            pages.emplace_back();
        }
    }
    return pages;
}

// The topmost word of the text (null when there is none).
const Word* FindWord(const std::vector<Word>& words, const std::string& text) {
    // The pointer leads into the caller's vector and is good only while that vector lives
    // unchanged. With the strict comparison, the first of two equally high words wins.
    const Word* found = nullptr;
    for (const Word& w : words)
        if (w.text == text && (!found || w.y0 < found->y0)) found = &w;
    return found;
}

void SavePictures(const fs::path& pdf, const std::string& stem) {
    fs::create_directories(ArtefactDir);
    // pdftoppm adds the page number and ".png" to the stem. The result is ignored on purpose: the
    // pictures are for people to look at, and no test depends on them.
    RunCommand("pdftoppm -r 60 -png " + Quote(pdf) + " " + Quote(ArtefactDir / stem));
}

// Removes ASCII spaces byte by byte. This cannot split a Japanese character, because no byte of a
// multi-byte UTF-8 character equals a space. Tests use it where the layout mode spreads single
// characters, such as the file numbers over a board.
std::string WithoutSpaces(const std::string& text) {
    std::string out;
    for (char c : text)
        if (c != ' ') out.push_back(c);
    return out;
}

// How often needle occurs in text.
int Occurrences(const std::string& text, const std::string& needle) {
    // Matches do not overlap, as each search resumes behind the last hit. The needle must not be
    // empty: the position would then never advance and the loop would not end.
    int n = 0;
    for (size_t at = text.find(needle); at != std::string::npos; at = text.find(needle, at + needle.size())) ++n;
    return n;
}

// Replaces the game's clock so that the header's date is known. tm_year counts from 1900 and
// tm_mon from 0, so 11 is December.
std::tm FixedTime() {
    std::tm t{};
    t.tm_year = 2026 - 1900;
    t.tm_mon = 11;
    t.tm_mday = 19;
    t.tm_hour = 20;
    t.tm_min = 15;
    t.tm_sec = 30;
    t.tm_isdst = -1;
    // mktime fills in the weekday, which the %a in the expected date needs; without it, tm_wday
    // would stay 0 and read as Sunday. The -1 above lets the library decide about summer time.
    std::mktime(&t);
    return t;
}

// Printer units to PDF points on the printer's page: the drawing starts at
// the top left of the page's paint rectangle.
struct PageMap {
    // Resolution is in dots per inch and a point is 1/72 inch: at 1200 dpi one unit is 0.06
    // points, so x = 600 lies 36 points right of the paint rectangle's edge. Both values are
    // copied here, so a map must be made again after the page set-up changes.
    explicit PageMap(QPrinter& printer)
        : origin(printer.pageLayout().paintRect(QPageLayout::Point).topLeft()), scale(72.0 / printer.resolution()) {}
    double X(double x) const { return origin.x() + x * scale; }
    double Y(double y) const { return origin.y() + y * scale; }
    QPointF origin;
    double scale;
};

// Installs Qt's own dialogs for the lifetime of the object.
class RealPrinting {
public:
    // A null seam selects Qt's dialogs. The seam that was installed before is kept and put back by
    // the destructor, which runs at the end of the test body and so before the fixture removes its
    // own scripted seam.
    RealPrinting() : previous_(platform::SetPrinting(nullptr)) {}
    ~RealPrinting() { platform::SetPrinting(previous_); }

private:
    platform::PrintSeam* previous_;
};

void PressKey(QWidget* dialog, int key) {
    // Keys go to the widget with the focus, as they would from a keyboard; what it does not use Qt
    // passes up to its parents, where the dialog handles Enter and Escape. A dialog without a
    // focus widget gets the event itself.
    QWidget* target = dialog->focusWidget() ? dialog->focusWidget() : dialog;
    QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier);
    // sendEvent delivers at once, so the dialog has already reacted to the press when the release
    // is built.
    QApplication::sendEvent(target, &press);
    QKeyEvent release(QEvent::KeyRelease, key, Qt::NoModifier);
    QApplication::sendEvent(target, &release);
}

// Fixture with a game, its view and a scripted print dialog that accepts and sends the job to the
// path in pdf. A test changes the dialog's answer through printing.choose and printing.setup, and
// may swap in Qt's dialogs with RealPrinting.
class ViewPrint : public testing::Test {
protected:
    ViewPrint() : scoped(printing) {
        game().clock = FixedTime;
        game().SetName(0, "先手太郎");
        game().SetName(1, "後手花子");
        // The lambda captures the fixture, not the path, so it reads pdf when the dialog is asked.
        // That lets Print name a new file for each job. Returning true stands for the user
        // accepting.
        printing.choose = [this](QPrinter& printer) {
            printer.setOutputFormat(QPrinter::PdfFormat);
            printer.setOutputFileName(QString::fromStdString(pdf.string()));
            return true;
        };
    }
    void SetUp() override {
        // A skip raised in SetUp also keeps the test body from running; without the tool the PDF
        // checks would all fail on empty text.
        if (!HavePopplerTools()) GTEST_SKIP() << "pdftotext is not installed";
    }
    GameData& game() { return world.game(); }
    CSRS2View& view() { return *world.view; }

    // Plays legal moves chosen by a seeded generator through the document
    // until the record has n moves.
    void PlayRandomTo(int n, unsigned seed = 7) {
        // The generator starts afresh on each call, so the same starting record and n give the
        // same game in every run. A call with a larger n continues the record; one with a smaller
        // n changes nothing.
        std::mt19937 rng(seed);
        // The record also counts the starting position, hence the -1: after 20 moves count() is
        // 21.
        while (game().record().count() - 1 < n) {
            // Moves are generated from the position the game shows, so it must stand at the end
            // before a move can be chosen and appended there.
            game().GoToEnd();
            KifuMove moves[MoveBufferSize];
            const int count = game().position().GenerateMoves(moves);
            std::vector<KifuMove> legal;
            // GenerateMoves may list moves that are not legal, so each one is tested before it can
            // be drawn.
            for (int m = 0; m < count; ++m)
                if (game().position().IsLegalMove(moves[m], 1)) legal.push_back(moves[m]);
            // The assertion leaves only this helper, not the test that called it. A caller that
            // relies on the exact number of moves has to check the count itself.
            ASSERT_FALSE(legal.empty()) << "no move after " << game().record().count() - 1;
            world.doc.AddMove(legal[rng() % legal.size()], 0, 0, 0);
        }
    }
    // The line of a move as the page writes it, and as pdftotext reads it
    // (a full-width space as a space).
    std::string MoveLine(int number) {
        std::string line = std::to_string(number) + "手：" + game().record().GetNode(number)->text;
        // The full-width space takes several bytes in UTF-8, so its size is measured rather than
        // taken as 1. The search starts over after each replacement and ends when none is left.
        for (size_t at; (at = line.find("　")) != std::string::npos;) line.replace(at, std::string("　").size(), " ");
        return line;
    }
    // Its first word, as pdftotext -bbox reads it.
    std::string MoveWord(int number) {
        const std::string line = MoveLine(number);
        // Without a space find gives npos and substr returns the whole line. The word begins with
        // the move number, so it differs from move to move.
        return line.substr(0, line.find(' '));
    }

    // Prints through the print command into the file, the pages' text.
    std::vector<std::string> Print(const fs::path& file) {
        // The path has to be set before the command runs, because the scripted dialog reads it
        // during the command. A job that writes no file yields no pages.
        pdf = file;
        view().OnCommand(command::FilePrint);
        return PdfPages(pdf);
    }

    // The hands of the page's first diagram as pdftotext places their
    // characters: sente's column read downwards, gote's turned column read
    // upwards, as gote reads it.
    std::pair<std::string, std::string> ReadHands(const std::vector<Word>& words) {
        // Zero moves will do here, since only the text height is used. The board's cells are two
        // text heights wide, and the hands stand half a cell in from the left edge and at 11.5
        // cells.
        const CSRS2View::PrintGeometry g = CSRS2View::PrintGeometryOn(view().Printer(), 0);
        const PageMap map(view().Printer());
        const double d = 2.0 * g.cy;
        auto column = [&](double x) {
            std::vector<Word> out;
            // A word belongs to a column when its centre is within half a cell of the column's
            // centre. The limit at 12 cells, which is 24 text heights, cuts off the lines of moves
            // further down; the lowest hand character is centred at 23.5.
            for (const Word& w : words)
                if (std::abs(w.cx() - map.X(x)) < d * map.scale / 2 && w.cy() < map.Y(12 * d)) out.push_back(w);
            std::sort(out.begin(), out.end(), [](const Word& a, const Word& b) { return a.cy() < b.cy(); });
            return out;
        };
        std::pair<std::string, std::string> hands;
        for (const Word& w : column(11.5 * d)) hands.first += w.text;
        const std::vector<Word> gote = column(g.cy);
        // Gote's text is turned by 180 degrees, so its first character is the lowest on the page
        // and the sorted words are joined from the end.
        for (auto it = gote.rbegin(); it != gote.rend(); ++it) hands.second += it->text;
        return hands;
    }

    // The order of the members matters: scoped refers to printing, so printing must be built
    // before it and destroyed after it.
    ViewWorld world;
    platform::ScriptedPrinting printing;
    platform::ScopedPrinting scoped;
    fs::path pdf = fs::path(testing::TempDir()) / "record.pdf";
};

// ---- page geometry ----

TEST(PrintGeometry, MovesPerPageAreFourPerRowBelowTheDiagramsAndAtLeastOneRow) {
    struct Case {
        int cy, height, moves, per_page, pages;
    };
    // 28 text rows are taken by the diagrams and rules, and each remaining row holds four moves.
    // On A4, 13699 / 180 gives 76 rows, 76 - 28 = 48, and 48 * 4 = 192; the 193rd move needs a
    // second page. With 2899 / 100 = 28 nothing is left, and the minimum of one row applies.
    const Case cases[] = {
        {180, 13699, 0, 192, 1},    // A4: 48 rows of moves; an empty record is one page
        {180, 13699, 192, 192, 1},  //
        {180, 13699, 193, 192, 2},  //
        {100, 5800, 121, 120, 2},   // 30 rows: 120 moves per page
        {100, 2900, 5, 4, 2},       // one row
        {100, 2899, 5, 4, 2},       // less than 28 rows and a bit: still one row
        {100, 2800, 9, 4, 3},       // exactly the fixed rows
        {100, 500, 9, 4, 3},        // a page shorter than the diagrams
        {100, 0, 1, 4, 1},          //
        {0, 20, 8, 4, 2},           // no font height: one unit
    };
    for (const Case& c : cases) {
        const CSRS2View::PrintGeometry g = CSRS2View::PrintGeometryFor(c.cy, 3000, c.height, c.moves);
        EXPECT_EQ(g.moves_per_page, c.per_page) << c.cy << " " << c.height;
        EXPECT_EQ(g.pages, c.pages) << c.cy << " " << c.height << " " << c.moves;
        // Pages count from 1 and moves from 0 here, so page 2 starts at the number of moves that
        // page 1 holds.
        EXPECT_EQ(g.StartOf(2), c.per_page);
    }
}

// ---- records and their pages ----

TEST_F(ViewPrint, RecordsOfNoneOneAPageAndAPagePlusOneMovesPrintTheirPages) {
    // Moves per page depend on the page and the font, not on the record, so they can be asked for
    // before any move is played.
    const int per_page = CSRS2View::PrintGeometryOn(view().Printer(), 0).moves_per_page;
    ASSERT_GE(per_page, 100) << "an A4 or letter page holds many rows";
    char date[64];
    const std::tm now = FixedTime();
    // The weekday's name depends on the locale, so the expected date is formatted here in the same
    // way. The literal checks further down leave the weekday out and pin the digits, so that a
    // mistake shared by both sides would still show.
    std::strftime(date, sizeof date, "%Y/%m/%d(%a) %H:%M:%S", &now);

    struct Case {
        int moves, pages;
    };
    // The cases must rise, because all of them extend one record and PlayRandomTo cannot shorten
    // it.
    const Case cases[] = {{0, 1}, {1, 1}, {per_page, 1}, {per_page + 1, 2}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.moves);
        PlayRandomTo(c.moves);
        ASSERT_EQ(game().record().count() - 1, c.moves);
        const std::string stem = "print_" + std::to_string(c.moves) + "_moves";
        const std::vector<std::string> pages = Print(fs::path(testing::TempDir()) / (stem + ".pdf"));
        EXPECT_EQ(view().LastPrintedPages(), c.pages);
        EXPECT_EQ(PdfPageCount(pdf), c.pages);
        ASSERT_EQ(static_cast<int>(pages.size()), c.pages);
        SavePictures(pdf, stem);

        for (int p = 1; p <= c.pages; ++p) {
            SCOPED_TRACE(p);
            const std::string& text = pages[p - 1];
            const std::string header = text.substr(0, text.find('\n'));
            EXPECT_NE(header.find(date), std::string::npos) << header;
            EXPECT_NE(header.find("2026/12/19("), std::string::npos) << header;
            EXPECT_NE(header.find(") 20:15:30"), std::string::npos) << header;
            EXPECT_NE(header.find("先手：先手太郎"), std::string::npos) << header;
            EXPECT_NE(header.find("後手：後手花子"), std::string::npos) << header;
            EXPECT_NE(header.find(std::to_string(p) + "/" + std::to_string(c.pages)), std::string::npos) << header;

            // With 192 moves per page and 193 moves, page 2 gets first = 193 and last = min(193,
            // 384) = 193, a single move.
            const int first = (p - 1) * per_page + 1, last = std::min(c.moves, p * per_page);
            // Without moves there is no position after a last move to draw, so only the starting
            // diagram is printed.
            const int diagrams = c.moves == 0 ? 1 : 2;
            EXPECT_EQ(Occurrences(WithoutSpaces(text), "９８７６５４３２１"), diagrams) << text;
            // Each page has two diagrams, so page p shows figures 2p - 1 and 2p: 1 and 2, then 3
            // and 4. The first figure's number appears in its title and, when there are moves,
            // again in the line that introduces them.
            EXPECT_EQ(Occurrences(text, "【図" + std::to_string(2 * p - 1) + "】"), c.moves == 0 ? 1 : 2) << text;
            if (c.moves == 0) {
                EXPECT_FALSE(std::regex_search(text, std::regex("[0-9]+手："))) << text;
                EXPECT_EQ(text.find("より"), std::string::npos) << text;
                EXPECT_EQ(text.find("【図2】"), std::string::npos) << text;
                continue;
            }
            EXPECT_NE(text.find("【図" + std::to_string(2 * p - 1) + "】より…"), std::string::npos) << text;
            // The diagram after the page's last move: its title and the note
            // on that move.
            const std::string after = "【図" + std::to_string(2 * p) + "】";
            EXPECT_EQ(Occurrences(text, after), 2) << text;
            EXPECT_NE(text.find(MoveLine(last) + " " + after), std::string::npos) << text;
            for (int n = first; n < last; ++n) {
                EXPECT_NE(text.find(MoveLine(n)), std::string::npos) << n;
                // Only the page's last move may carry a reference to a diagram.
                EXPECT_EQ(text.find(MoveLine(n) + " 【"), std::string::npos) << n;
            }
            const std::regex numbered("[0-9]+手：");
            // Searching for a move's text is not enough, since "1手：" is also found inside "11手：".
            // Counting the numbered lines shows that no move is missing, repeated or taken from
            // another page.
            EXPECT_EQ(std::distance(std::sregex_iterator(text.begin(), text.end(), numbered), std::sregex_iterator()),
                      last - first + 1);
        }
    }
    // One question for each of the four jobs: a job of two pages must not ask twice.
    EXPECT_EQ(printing.asked, 4);
    EXPECT_NE(pdf.string().find("print_"), std::string::npos);
}

TEST_F(ViewPrint, MovesFillTheLeftHalfThenTheRightInPairsOfColumns) {
    const int per_page = CSRS2View::PrintGeometryOn(view().Printer(), 0).moves_per_page;
    PlayRandomTo(per_page + 1);
    Print(fs::path(testing::TempDir()) / "columns.pdf");
    const std::vector<std::vector<Word>> pages = PdfWords(pdf);
    ASSERT_EQ(pages.size(), 2u);
    const CSRS2View::PrintGeometry g = CSRS2View::PrintGeometryOn(view().Printer(), per_page + 1);
    const PageMap map(view().Printer());
    const double cy = g.cy, w = g.width, half = per_page / 2;
    // In points. 0.3 of a text height allows for the glyphs' own boxes, yet stays well below the
    // full height that separates two rows.
    const double tolerance = 0.3 * cy * map.scale;
    // k is the move's place on its page, counted from 0. With 192 per page, half is 96: k = 3 is
    // row 1, second column on the left, and k = 97 is row 0, second column on the right, because
    // (97 - 96) / 2 is cut to 0.
    auto expect_slot = [&](const std::vector<Word>& words, int number, int k) {
        SCOPED_TRACE(number);
        const Word* word = FindWord(words, MoveWord(number));
        ASSERT_NE(word, nullptr);
        const bool right = k >= half;
        const int row = right ? (k - half) / 2 : k / 2;
        const bool second = k % 2 != 0;
        // The first column of each half is set in by half a text height, while the second starts
        // exactly on the quarter of the width.
        const double left = right ? (second ? 3 * w / 4 : w / 2 + cy / 2) : (second ? w / 4 : cy / 2);
        // The left edge is compared, not the centre, because moves differ in length. Vertically
        // the centre of the first row is at 27.5 text heights.
        EXPECT_NEAR(word->x0, map.X(left), tolerance);
        EXPECT_NEAR(word->cy(), map.Y((27.5 + row) * cy), tolerance);
    };
    // Two full rows at the start, the change from left to right, and the last row: the places
    // where a wrong division or an off-by-one would show.
    for (int k : {0, 1, 2, 3, static_cast<int>(half) - 1, static_cast<int>(half), static_cast<int>(half) + 1,
                  per_page - 2, per_page - 1})
        expect_slot(pages[0], k + 1, k);
    expect_slot(pages[1], per_page + 1, 0);

    // The line under the rules and the titles of both diagrams.
    const Word* from = FindWord(pages[1], "【図3】より…");
    ASSERT_NE(from, nullptr);
    EXPECT_NEAR(from->x0, map.X(cy / 2), tolerance);
    EXPECT_NEAR(from->cy(), map.Y(26.5 * cy), tolerance);
    // Words are compared whole, so this does not find "【図3】より…". Figure 4 is named twice, in its
    // title and behind the last move, and FindWord picks the title because it is higher.
    const Word* title3 = FindWord(pages[1], "【図3】");
    const Word* title4 = FindWord(pages[1], "【図4】");
    ASSERT_TRUE(title3 && title4);
    // File 5, the middle of the board, is centred at 5.5 cells of two text heights, which makes
    // 11. The second diagram is the same drawing moved right by half the width.
    EXPECT_NEAR(title3->cx(), map.X(11 * cy), tolerance);
    EXPECT_NEAR(title4->cx(), map.X(w / 2 + 11 * cy), tolerance);
    EXPECT_NEAR(title4->cy(), map.Y(3 * cy), tolerance);
}

// A handicap position with many pieces in hand.
TEST_F(ViewPrint, HandicapDiagramHasItsCoordinatesPiecesAndHandsWhereTheyBelong) {
    auto position = std::make_unique<Banmen>();
    position->Init(RokumaiOchi);
    // Takes the pawns of both sides off the board, since the mask ignores the bits above the low
    // four. The 18 pawns then go to sente's hand, together with the rook, bishop and two lances
    // that the handicap removes from gote.
    for (int f = 1; f <= 9; ++f)
        for (int r = 1; r <= 9; ++r)
            if ((position->square(f, r) & 15) == Fu) position->square(f, r) = 0;
    position->hand(0, Fu) = 18;
    position->hand(0, Hi) = 1;
    position->hand(0, Ka) = 1;
    position->hand(0, Ky) = 2;
    position->square(3, 9) = 0;  // sente's silver goes to gote's hand
    position->hand(1, Gi) = 1;
    position->FillKomaBox();
    ASSERT_TRUE(position->IsPlausible()) << position->Dump();
    // The game takes over both objects, so position is null from here on. The new record has no
    // moves, which makes it one page with one diagram.
    game().ReplaceGame(std::make_unique<KifuList>(), std::move(position));

    const std::vector<std::string> pages = Print(fs::path(testing::TempDir()) / "hands.pdf");
    ASSERT_EQ(pages.size(), 1u);
    SavePictures(pdf, "print_handicap_hands");
    const std::string& text = pages[0];
    EXPECT_EQ(Occurrences(WithoutSpaces(text), "９８７６５４３２１"), 1) << text;
    // Only a first look: 二 and 八 also occur in sente's hand as counts. The places of the ranks are
    // checked below.
    for (const char* rank : {"一", "二", "三", "四", "五", "六", "七", "八", "九"})
        EXPECT_NE(text.find(rank), std::string::npos) << rank;

    const std::vector<std::vector<Word>> words = PdfWords(pdf);
    ASSERT_EQ(words.size(), 1u);
    const CSRS2View::PrintGeometry g = CSRS2View::PrintGeometryOn(view().Printer(), 0);
    const PageMap map(view().Printer());
    const double cy = g.cy, d = 2 * cy, tolerance = 0.3 * cy * map.scale;
    // The words whose centre is in the column of width d centred at x.
    auto column = [&](double x) {
        std::vector<Word> out;
        for (const Word& w : words[0])
            if (std::abs(w.cx() - map.X(x)) < d * map.scale / 2) out.push_back(w);
        std::sort(out.begin(), out.end(), [](const Word& a, const Word& b) { return a.cy() < b.cy(); });
        return out;
    };

    // Sente's hand at the right of the board, its last character on the
    // bottom row; the full-width space after 先手 is an empty cell.
    const std::vector<std::string> sente = {"▲", "先", "手", "", "飛", "角", "香", "二", "歩", "十", "八"};
    const std::vector<Word> right = column(11.5 * d);
    EXPECT_EQ(ReadHands(words[0]).first, "▲先手飛角香二歩十八");
    // i counts cells and found counts printed words; the blank cell moves only i, so the words
    // after it still have to leave the gap.
    for (size_t i = 0, found = 0; i < sente.size(); ++i) {
        if (sente[i].empty()) continue;
        ASSERT_LT(found, right.size());
        EXPECT_EQ(right[found].text, sente[i]);
        // The cells are one text height apart and end at 23.5. Of the 11 cells, the last (i = 10)
        // is at 23.5 and ▲ (i = 0) at 13.5.
        EXPECT_NEAR(right[found].cy(), map.Y((23.5 - static_cast<double>(sente.size() - 1 - i)) * cy), tolerance)
            << sente[i];
        ++found;
    }
    // Gote's hand turned, at the left of the board from its top row down:
    // the text reads upwards.
    const std::vector<Word> left = column(cy);
    EXPECT_EQ(ReadHands(words[0]).second, "△後手銀");
    ASSERT_EQ(left.size(), 4u);
    EXPECT_NEAR(left.front().cy(), map.Y(6.5 * cy), tolerance);  // 銀, on the board's top row
    // Five cells with the blank one: 銀 at 6.5, nothing at 7.5, then 手, 後 and △ at 10.5.
    EXPECT_NEAR(left.back().cy(), map.Y(10.5 * cy), tolerance);  // △, four cells lower

    // Coordinates: file 1 above the rightmost column, rank 1 at the top.
    for (int i = 1; i <= 9; ++i) {
        static const char* const files[] = {"", "１", "２", "３", "４", "５", "６", "７", "８", "９"};
        static const char* const ranks[] = {"", "一", "二", "三", "四", "五", "六", "七", "八", "九"};
        const Word* file = FindWord(words[0], files[i]);
        ASSERT_NE(file, nullptr) << i;
        // Files run from right to left: file 1 is centred at 9.5 cells and file 9 at 1.5.
        EXPECT_NEAR(file->cx(), map.X((10 - i + 0.5) * d), tolerance) << i;
        EXPECT_NEAR(file->cy(), map.Y(2.5 * d), tolerance) << i;
        bool placed = false;
        // Searched by text and place together, because the same kanji may stand in the hand as a
        // count.
        for (const Word& w : words[0])
            placed = placed || (w.text == ranks[i] && std::abs(w.cx() - map.X(10.5 * d)) < tolerance &&
                                std::abs(w.cy() - map.Y((2.5 + i) * d)) < tolerance);
        EXPECT_TRUE(placed) << ranks[i];
    }
    // Pieces: sente's rook on 2八 upright, gote's king on 5一 turned; both
    // centred in their squares.
    auto piece_at = [&](const std::string& name, int f, int r) {
        for (const Word& w : words[0])
            if (w.text == name && std::abs(w.cx() - map.X((10 - f + 0.5) * d)) < tolerance &&
                std::abs(w.cy() - map.Y((2.5 + r) * d)) < tolerance)
                return true;
        return false;
    };
    EXPECT_TRUE(piece_at("飛", 2, 8));
    EXPECT_TRUE(piece_at("王", 5, 1));
    EXPECT_TRUE(piece_at("王", 5, 9));
    EXPECT_TRUE(piece_at("金", 4, 1));
    EXPECT_FALSE(piece_at("銀", 3, 9));
    EXPECT_EQ(Occurrences(text, "歩"), 1);  // the hand's: no pawn is on the board
}

TEST_F(ViewPrint, HandCountsAreWrittenInKanjiAfterTheirKind) {
    struct Case {
        int sente_pawns, gote_pawns, gote_golds;
        const char *sente, *gote;
    };
    // One piece shows no count, ten is 十 alone and seventeen is 十七; an empty hand leaves just the
    // side's name. In the last case the 18 pawns are neither on the board nor in a hand, and the
    // position must still be plausible.
    const Case cases[] = {
        {18, 0, 0, "▲先手歩十八", "△後手"},
        {10, 8, 0, "▲先手歩十", "△後手歩八"},
        {1, 17, 2, "▲先手歩", "△後手金二歩十七"},
        {0, 0, 1, "▲先手", "△後手金"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.sente);
        auto position = std::make_unique<Banmen>();
        for (int f = 1; f <= 9; ++f)
            for (int r = 1; r <= 9; ++r)
                if ((position->square(f, r) & 15) == Fu) position->square(f, r) = 0;
        position->hand(0, Fu) = static_cast<uint8_t>(c.sente_pawns);
        position->hand(1, Fu) = static_cast<uint8_t>(c.gote_pawns);
        // Works for at most two golds: a third step would reach 8九, where a knight stands.
        for (int i = 0; i < c.gote_golds; ++i) position->square(4 + 2 * i, 9) = 0;  // 4九 and 6九
        position->hand(1, Ki) = static_cast<uint8_t>(c.gote_golds);
        position->FillKomaBox();
        ASSERT_TRUE(position->IsPlausible()) << position->Dump();
        game().ReplaceGame(std::make_unique<KifuList>(), std::move(position));
        Print(fs::path(testing::TempDir()) / "counts.pdf");
        const std::vector<std::vector<Word>> words = PdfWords(pdf);
        ASSERT_EQ(words.size(), 1u);
        const std::pair<std::string, std::string> hands = ReadHands(words[0]);
        EXPECT_EQ(hands.first, c.sente);
        EXPECT_EQ(hands.second, c.gote);
    }
}

// ---- the mend: a page too short for the moves ----

TEST_F(ViewPrint, ATinyPageGetsOneRowOfMovesAndTheJobEnds) {
    // The dialog's answer acts on the printer the view keeps, so the geometry read below and the
    // job itself both see the tiny page.
    printing.setup = [](QPrinter& printer) {
        printer.setPageSize(QPageSize(QSizeF(100, 30), QPageSize::Millimeter, "tiny"));
        printer.setPageMargins(QMarginsF(2, 2, 2, 2), QPageLayout::Millimeter);
        return true;
    };
    view().OnCommand(command::FilePrintSetup);
    EXPECT_EQ(printing.setups, 1);
    PlayRandomTo(9);
    const CSRS2View::PrintGeometry g = CSRS2View::PrintGeometryOn(view().Printer(), 9);
    ASSERT_LT(g.height, 28 * g.cy) << "the page must be shorter than the diagrams and their rules";
    ASSERT_EQ(g.moves_per_page, 4);  // a job with fewer would never end
    const std::vector<std::string> pages = Print(fs::path(testing::TempDir()) / "tiny.pdf");
    // Nine moves at four to a page: 4, 4 and 1.
    EXPECT_EQ(view().LastPrintedPages(), 3);
    EXPECT_EQ(PdfPageCount(pdf), 3);
    ASSERT_EQ(pages.size(), 3u);
    for (int p = 1; p <= 3; ++p) EXPECT_NE(pages[p - 1].find(std::to_string(p) + "/3"), std::string::npos);
    SavePictures(pdf, "print_tiny_page");
}

TEST_F(ViewPrint, APageRangeChosenInTheDialogPrintsThosePages) {
    const int per_page = CSRS2View::PrintGeometryOn(view().Printer(), 0).moves_per_page;
    PlayRandomTo(per_page + 1);
    // Replaces the fixture's answer. No format is set, because Qt chooses PDF by itself for a file
    // name that ends in ".pdf".
    printing.choose = [this](QPrinter& printer) {
        printer.setOutputFileName(QString::fromStdString(pdf.string()));
        printer.setPrintRange(QPrinter::PageRange);
        printer.setFromTo(2, 2);
        return true;
    };
    const std::vector<std::string> pages = Print(fs::path(testing::TempDir()) / "range.pdf");
    // Counts the pages this job printed, not those of the record. The header still says 2/2, and
    // the figures keep the numbers they have in a full print.
    EXPECT_EQ(view().LastPrintedPages(), 1);
    ASSERT_EQ(pages.size(), 1u);
    EXPECT_NE(pages[0].find("2/2"), std::string::npos);
    EXPECT_NE(pages[0].find("【図3】より…"), std::string::npos);
    EXPECT_NE(pages[0].find(MoveLine(per_page + 1) + " 【図4】"), std::string::npos);
}

// ---- the screen and the printer the view keeps ----

TEST_F(ViewPrint, PrintingInTheMiddleOfAReplayLeavesTheScreenAsItWas) {
    PlayRandomTo(20);
    game().GoTo(8);
    ASSERT_EQ(view().ControlTimer(3), 0);  // the forward replay runs
    // A copy, since the game's own position may be moved while pages are drawn. The node is
    // compared by address, so the record must be the same object afterwards, not an equal one.
    const Banmen before = game().position();
    const KifuNode* node = game().node();

    const std::vector<std::string> pages = Print(fs::path(testing::TempDir()) / "replay.pdf");
    ASSERT_EQ(pages.size(), 1u);
    // The job covers the whole record up to move 20, although the screen stands at move 8.
    EXPECT_NE(pages[0].find(MoveLine(20) + " 【図2】"), std::string::npos);
    EXPECT_EQ(game().index(), 8);
    EXPECT_EQ(game().node(), node);
    EXPECT_TRUE(game().position() == before);
    EXPECT_EQ(game().record().count(), 21);
    EXPECT_EQ(view().RunningTimer(), CSRS2View::ReplayTimer);
    EXPECT_EQ(view().ReplayDirection(), 1);
}

TEST_F(ViewPrint, PageSetUpIsKeptForTheNextJobsAndACancelledDialogPrintsNothing) {
    printing.setup = [](QPrinter& printer) {
        printer.setPageOrientation(QPageLayout::Landscape);
        return true;
    };
    view().OnCommand(command::FilePrintSetup);
    Print(fs::path(testing::TempDir()) / "landscape1.pdf");
    Print(fs::path(testing::TempDir()) / "landscape2.pdf");
    for (const char* name : {"landscape1.pdf", "landscape2.pdf"}) {
        const std::string info = RunCommand("pdfinfo " + Quote(fs::path(testing::TempDir()) / name));
        // The matches are iterators into info, so info has to outlive m. When nothing is found m
        // is empty, and the size check stops the test before stod would throw.
        const std::smatch m = [&] {
            std::smatch out;
            std::regex_search(info, out, std::regex(R"re(Page size:\s+([0-9.]+) x ([0-9.]+))re"));
            return out;
        }();
        ASSERT_EQ(m.size(), 3u) << info;
        EXPECT_GT(std::stod(m[1]), std::stod(m[2])) << name;
    }

    printing.choose = nullptr;  // the user cancels the dialog
    view().OnCommand(command::FilePrint);
    // Two finished jobs and the cancelled one: the question counts even when the answer is no.
    EXPECT_EQ(printing.asked, 3);
    EXPECT_EQ(view().LastPrintedPages(), 1);  // from the last job
}

TEST_F(ViewPrint, AJobThatCannotStartSaysSoAndPrintsNoPage) {
    platform::ScriptedDialogs dialogs;
    platform::ScopedDialogs scoped_dialogs(dialogs);
    PlayRandomTo(2);
    Print(fs::path(testing::TempDir()) / "no-such-folder" / "x.pdf");
    // A job that fails to start sets the count to 0, whereas a cancelled dialog leaves the last
    // job's count alone.
    EXPECT_EQ(view().LastPrintedPages(), 0);
    EXPECT_FALSE(fs::exists(pdf));
    ASSERT_EQ(dialogs.shown.size(), 1u);
    EXPECT_EQ(dialogs.shown[0].flags, platform::MB_OK | platform::MB_ICONEXCLAMATION);
    EXPECT_NE(dialogs.shown[0].text.find("印刷"), std::string::npos) << dialogs.shown[0].text;

    // The next job prints as usual.
    Print(fs::path(testing::TempDir()) / "after.pdf");
    EXPECT_EQ(view().LastPrintedPages(), 1);
    // Still the one message from the failed job: success is silent.
    EXPECT_EQ(dialogs.shown.size(), 1u);
}

// ---- the proposed file ----

TEST_F(ViewPrint, AFileNameIsProposedNextToTheRecordThatDoesNotExistYet) {
    const fs::path folder = fs::path(testing::TempDir()) / "proposed";
    fs::create_directories(folder);
    game().SetFileName((folder / "対局.kif").string().c_str());
    // With the dialog cancelled each command only makes its proposal, so no job creates a file
    // that would alter the next one.
    printing.choose = nullptr;
    view().OnCommand(command::FilePrint);
    EXPECT_EQ(printing.proposed_file, (folder / "対局.pdf").string());
    EXPECT_EQ(view().Printer().docName().toStdString(), "対局");
    // The temporary stream closes at the end of the statement, so the file exists before the next
    // command. With the plain name and -2 taken, the next free number is 3.
    std::ofstream(folder / "対局.pdf") << "x";
    std::ofstream(folder / "対局-2.pdf") << "x";
    view().OnCommand(command::FilePrint);
    EXPECT_EQ(printing.proposed_file, (folder / "対局-3.pdf").string());

    // Without a record file: the last file's folder, then the record folder
    // or the home folder, under "kifu".
    game().SetFileName(nullptr);
    view().OnCommand(command::FilePrint);
    EXPECT_EQ(printing.proposed_file, (folder / "kifu.pdf").string());
    const fs::path home = fs::path(testing::TempDir()) / "home";
    fs::create_directories(home);
    const std::string old_home = std::getenv("HOME") ? std::getenv("HOME") : "";
    // Only EXPECT checks stand between here and the line that restores HOME: an ASSERT would leave
    // the test early and pass the changed folder on to later tests.
    setenv("HOME", home.c_str(), 1);
    // A new world has no last file, so the record folder is asked first. A folder that does not
    // exist is passed over for the home folder.
    ViewWorld fresh;
    fresh.doc.SetRecordFolder((folder / "missing/").string());
    EXPECT_EQ(fresh.view->ProposedPdfPath(), (home / "kifu.pdf").string());
    fresh.doc.SetRecordFolder(folder.string() + "/");
    EXPECT_EQ(fresh.view->ProposedPdfPath(), (folder / "kifu.pdf").string());
    setenv("HOME", old_home.c_str(), 1);
}

// ---- Qt's own dialogs, offscreen ----

TEST_F(ViewPrint, EnterInTheRealPrintDialogPrintsToTheProposedPdf) {
    RealPrinting real;
    const fs::path folder = fs::path(testing::TempDir()) / "records";
    fs::create_directories(folder);
    game().SetFileName((folder / "game.kif").string().c_str());
    PlayRandomTo(3);
    // Each job proposes a file that does not exist yet, so Enter writes it
    // without a question; Escape cancels.
    struct Case {
        int key;
        const char* file;
        bool written;
    };
    // The order counts: each file written makes the next proposal move on by one number, and the
    // last one is proposed but never created.
    const Case cases[] = {{Qt::Key_Return, "game.pdf", true},
                          {Qt::Key_Return, "game-2.pdf", true},
                          {Qt::Key_Escape, "game-3.pdf", false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        std::string shown;
        // Registered before the command, because the command does not return until the dialog is
        // closed. The file field is recognised by its ".pdf" text, and the name is read before the
        // key closes the dialog.
        test_modal::WhenModal([&](QWidget* dialog) {
            for (QLineEdit* edit : dialog->findChildren<QLineEdit*>())
                if (edit->text().endsWith(".pdf")) shown = edit->text().toStdString();
            PressKey(dialog, c.key);
        });
        const int jobs_before = view().LastPrintedPages();
        view().OnCommand(command::FilePrint);
        EXPECT_EQ(shown, (folder / c.file).string());
        ASSERT_EQ(fs::exists(folder / c.file), c.written);
        if (!c.written) {
            // Cancelling must leave the page count of the job before it.
            EXPECT_EQ(view().LastPrintedPages(), jobs_before);
            continue;
        }
        EXPECT_EQ(view().LastPrintedPages(), 1);
        const std::vector<std::string> pages = PdfPages(folder / c.file);
        ASSERT_EQ(pages.size(), 1u);
        EXPECT_NE(pages[0].find(MoveLine(3) + " 【図2】"), std::string::npos) << pages[0];
    }
}

TEST_F(ViewPrint, ThePreviewShowsThePagesAndTurnsThemWithoutTouchingTheGame) {
    RealPrinting real;
    const int per_page = CSRS2View::PrintGeometryOn(view().Printer(), 0).moves_per_page;
    PlayRandomTo(per_page + 1);
    game().GoTo(5);
    const Banmen before = game().position();
    int pages = 0, shown_page = 0;
    test_modal::WhenModal([&](QWidget* dialog) {
        QPrintPreviewWidget* preview = dialog->findChild<QPrintPreviewWidget*>();
        // Without a preview the dialog is closed, so the test fails on pages == 0 instead of
        // waiting for good.
        if (!preview) {
            dialog->close();
            return;
        }
        // The preview has no pages until it has drawn them, so events are processed until the
        // count rises; the time limit keeps a broken preview from blocking the run.
        platform::PumpUntil([&] { return preview->pageCount() > 0; }, 10000);
        pages = preview->pageCount();
        preview->setCurrentPage(2);
        shown_page = preview->currentPage();
        fs::create_directories(ArtefactDir);
        dialog->resize(900, 700);
        dialog->grab().save(QString::fromStdString((ArtefactDir / "print_preview.png").string()));
        // Ends the dialog so that the command returns. The cast relies on the modal widget being a
        // QDialog.
        static_cast<QDialog*>(dialog)->reject();
    });
    view().OnCommand(command::FilePrintPreview);
    EXPECT_EQ(pages, 2);
    EXPECT_EQ(shown_page, 2);
    // Pages drawn for the preview are counted like those of a job.
    EXPECT_EQ(view().LastPrintedPages(), 2);
    EXPECT_EQ(game().index(), 5);
    EXPECT_TRUE(game().position() == before);
    EXPECT_FALSE(fs::exists(pdf)) << "the preview writes no file";
}

TEST_F(ViewPrint, TheRealPageSetUpDialogSetsUpThePrinterTheViewKeeps) {
    RealPrinting real;
    // Kept to show that the dialog changes the view's printer in place instead of replacing it.
    QPrinter* before = &view().Printer();
    // The final check proves something only if the page does not start out in landscape.
    ASSERT_EQ(before->pageLayout().orientation(), QPageLayout::Portrait);
    bool turned = false;
    test_modal::WhenModal([&](QWidget* dialog) {
        // Found by the object name that Qt's page set-up dialog gives the button. click() behaves
        // as a user's click and emits clicked(), so the dialog takes the change over.
        if (QRadioButton* landscape = dialog->findChild<QRadioButton*>("landscape")) {
            landscape->click();
            turned = true;
        }
        // Accepted even when the button was not found, so that the command returns; turned then
        // reports the failure.
        static_cast<QDialog*>(dialog)->accept();
    });
    view().OnCommand(command::FilePrintSetup);
    ASSERT_TRUE(turned);
    EXPECT_EQ(&view().Printer(), before);
    EXPECT_EQ(view().Printer().pageLayout().orientation(), QPageLayout::Landscape);
}

}  // namespace
