// The board view's drawing offscreen, with the generated designs and
// pictures: the size chosen for each window size, the pieces, stands, clock
// panels, coordinates and names where the layout puts them, checked pixel by
// pixel against a picture composed in the test from the unmerged files.
// Pictures of the checked views go to build/tests/artefacts/.
#include <gtest/gtest.h>
#include <unistd.h>

#include <QApplication>
#include <QFontDatabase>
#include <QFontMetrics>
#include <QImage>
#include <QRect>
#include <QStyle>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "app/design_data.h"
#include "app/main_frame.h"
#include "app/srs2_app.h"
#include "app/srs2_doc.h"
#include "app/view/srs2_view.h"
#include "platform/dialogs.h"
#include "platform/image.h"
#include "platform/profile.h"
#include "platform/qt_app.h"
#include "records/game_data.h"
#include "records/notation.h"
#include "tests/app/picture_check.h"

namespace {

using namespace picture_check;

const std::string BinDir = std::string(SR_BIN_DIR) + "/";
const fs::path ArtefactDir = fs::path(SR_BIN_DIR) / ".." / "tests" / "artefacts";

void SaveArtefact(const QImage& image, const std::string& name) {
    fs::create_directories(ArtefactDir);
    image.save(QString::fromStdString((ArtefactDir / (name + ".png")).string()));
}

// The picture the view should show, composed from the files as they are on
// disk: the tile from the corner, the layout picture at the centring offset,
// then cells of the piece and clock sheets with their key colours left out.
class Expected {
public:
    Expected(int w, int h, const CDib& tile, const CDib& board, int ox, int oy) : image_(w, h, QImage::Format_RGB32) {
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x) {
                RGBQUAD c{};
                if (!board.GetPixelColor(x - ox, y - oy, c)) tile.GetPixelColor(x % tile.Width(), y % tile.Height(), c);
                image_.setPixel(x, y, ToQRgb(c));
            }
    }
    // The part (sx, sy, w, h) of the sheet at (x, y), without its key colour.
    void Put(const CDib& sheet, int sx, int sy, int w, int h, int x, int y, RGBQUAD key) {
        for (int dy = 0; dy < h; ++dy)
            for (int dx = 0; dx < w; ++dx) {
                RGBQUAD c;
                if (!sheet.GetPixelColor(sx + dx, sy + dy, c) || c == key) continue;
                if (image_.rect().contains(x + dx, y + dy)) image_.setPixel(x + dx, y + dy, ToQRgb(c));
            }
    }
    // Pixels of the rectangle that differ in the shown picture.
    int Mismatches(const QImage& shown, const QRect& r) const {
        int wrong = 0;
        const QRect clipped = r.intersected(image_.rect());
        for (int y = clipped.top(); y <= clipped.bottom(); ++y)
            for (int x = clipped.left(); x <= clipped.right(); ++x) wrong += shown.pixel(x, y) != image_.pixel(x, y);
        return wrong;
    }
    const QImage& Image() const { return image_; }

private:
    QImage image_;
};

const RGBQUAD PieceKey = Rgb(136, 255, 8);
const RGBQUAD ClockKey = Rgb(192, 192, 192);

class ViewDraw : public testing::Test {
protected:
    void SetUp() override {
        if (!fs::exists(BinDir + "data/configV5.dat") || !fs::exists(BinDir + "bitmaps"))
            GTEST_SKIP() << "data folders not generated (SR_BUILD_DATA=OFF)";
        platform::EnsureApplication();
        dialogs_ = std::make_unique<platform::ScopedDialogs>(scripted_);
        app_ = std::make_unique<CSRS2App>(BinDir);
        ASSERT_TRUE(app_->LoadDesignData());
        app_->show_start_menu = 0;
        MakeView();
    }
    // Shown (offscreen), so that a picture taken of it is its paint alone
    // (a hidden widget is sent a resize before each).
    void MakeView() {
        view_ = std::make_unique<CSRS2View>(*app_, *app_->Document(), nullptr);
        view_->show();
    }
    void TearDown() override {
        view_.reset();
        app_.reset();
        dialogs_.reset();
    }

    GameData& Game() { return app_->Game(); }
    Banmen& Position() { return Game().position(); }

    // The view at this client size, as its window shows it.
    QImage Show(int w, int h) {
        view_->resize(w, h);
        return Grab();
    }
    // The view at the smallest client size of layout size n (design 0).
    QImage ShowSize(int n) {
        const DesignLayout& l = app_->Designs().Design(0)->layouts[n];
        const QImage shown = Show(l.Value(5), l.Value(6));
        EXPECT_EQ(view_->SizeIndex(), n);
        return shown;
    }
    QImage Grab() { return view_->grab().toImage().convertToFormat(QImage::Format_RGB32); }
    void Redraw() { app_->Document()->UpdateAllViews(CSRS2Doc::HintBoard); }

    const DesignLayout& L() const { return view_->Design()->current; }
    int G() const { return ViewPictures::PieceSize(view_->SizeIndex()); }

    // The files of the view's current design, size and piece set.
    struct Files {
        std::unique_ptr<CDib> sheet, board, tile, clock;
    };
    Files LoadFiles() {
        Files f;
        const DesignData& d = *view_->Design();
        char name[128];
        std::snprintf(name, sizeof name, "%s%02d.bmp", app_->Designs().PieceSetFile(Game().piece_set)->c_str(), G());
        f.sheet = Load(BinDir + "bitmaps/" + name);
        f.board = Load(BinDir + "bitmaps/" + d.current.layout_picture);
        f.tile = Load(BinDir + "bitmaps/" + d.background);
        f.clock = Load(BinDir + "bitmaps/" + d.current.clock_picture);
        EXPECT_TRUE(f.sheet && f.board && f.tile && f.clock);
        return f;
    }
    Expected Compose(const Files& f) {
        return Expected(view_->width(), view_->height(), *f.tile, *f.board, L().Value(5), L().Value(6));
    }

    // The squares as the rules place them: file 9, rank 1 at the board origin
    // in the normal orientation; the side at the bottom upright.
    void PutSquares(Expected& e, const Files& f, bool normal) {
        const int g = G(), w = L().Value(7), h = L().Value(8);
        for (int rank = 1; rank <= 9; ++rank)
            for (int file = 1; file <= 9; ++file) {
                int code = Position().square(file, rank);
                if (code == 0) continue;
                if (!normal) code ^= 0x10;
                const int x = L().Value(9) + w * (normal ? 9 - file : file - 1) + (w - g) / 2;
                const int y = L().Value(10) + h * (normal ? rank - 1 : 9 - rank) + (h - g) / 2;
                e.Put(*f.sheet, (code & 15) * g, (code >> 4) * g, g, g, x, y, PieceKey);
            }
    }
    QRect SquareRect(int file, int rank, bool normal) const {
        const int w = L().Value(7), h = L().Value(8);
        return QRect(L().Value(9) + w * (normal ? 9 - file : file - 1),
                     L().Value(10) + h * (normal ? rank - 1 : 9 - rank), w, h);
    }
    // Lefts of count pieces in a slot of left edge l and width s.
    static std::vector<int> StandLefts(int kind, int count, int l, int s, int g) {
        if (count == 1) return {l + s / 2 - g / 2};
        if (count == 2 && kind == 1) return {l + s / 2 - g, l + s / 2};
        std::vector<int> lefts;
        for (int k = 0; k < count; ++k) lefts.push_back(l + k * ((s - g) / (count - 1)));
        return lefts;
    }
    void PutStands(Expected& e, const Files& f, bool normal) {
        const StandRect* r = view_->StandRects();
        const int g = G();
        for (int side = 0; side < 2; ++side)
            for (int kind = 1; kind <= 7; ++kind) {
                const StandRect& slot = r[side * 8 + kind];
                const int row = (side == 0) == normal ? 0 : 1;
                for (int x : StandLefts(kind, Position().hand(side, kind), slot.left, slot.Width(), g))
                    e.Put(*f.sheet, kind * g, row * g, g, g, x, slot.top, PieceKey);
            }
    }
    // Pixels of the squares and stands that differ from the expected picture.
    int BoardMismatches(const QImage& shown, const Expected& e, bool normal) {
        int wrong = 0;
        for (int rank = 1; rank <= 9; ++rank)
            for (int file = 1; file <= 9; ++file) wrong += e.Mismatches(shown, SquareRect(file, rank, normal));
        for (int side = 0; side < 2; ++side) {
            const StandRect& s = view_->StandRects()[side * 8];
            wrong += e.Mismatches(shown, QRect(s.left, s.top, s.Width(), s.bottom - s.top));
        }
        return wrong;
    }

    platform::ScriptedDialogs scripted_;
    std::unique_ptr<platform::ScopedDialogs> dialogs_;
    std::unique_ptr<CSRS2App> app_;
    std::unique_ptr<CSRS2View> view_;
};

// The size the rules choose for a client size.
int ExpectedSize(const DesignData& d, int w, int h) {
    for (int n = DesignData::SizeCount - 1; n >= 0; --n)
        if (d.layouts[n].Value(5) <= w && d.layouts[n].Value(6) <= h) return n;
    return 0;
}

TEST_F(ViewDraw, EachSizeIsChosenForTheWindowsItFitsAndShowsTheStartPosition) {
    for (int design = 0; design < app_->Designs().DesignCount(); ++design) {
        Game().board_design = design;
        const DesignData& d = *app_->Designs().Design(design);
        for (int n = 0; n < DesignData::SizeCount; ++n) {
            SCOPED_TRACE("design " + std::to_string(design) + " size " + std::to_string(n));
            const int W = d.layouts[n].Value(5), H = d.layouts[n].Value(6);
            // One pixel narrower or lower takes a smaller size (or 0).
            for (const QSize& s : {QSize(W - 1, H), QSize(W, H - 1)}) {
                Show(s.width(), s.height());
                EXPECT_EQ(view_->SizeIndex(), ExpectedSize(d, s.width(), s.height()));
                EXPECT_LT(view_->SizeIndex(), n == 0 ? 1 : n);
            }
            const QImage shown = Show(W + 7, H + 3);
            ASSERT_EQ(view_->SizeIndex(), n);
            ASSERT_EQ(view_->Design(), &d);
            EXPECT_EQ(L().Value(5), (W + 7 - d.layouts[n].Value(3)) / 2);
            ASSERT_EQ(shown.size(), QSize(W + 7, H + 3));
            const Files f = LoadFiles();
            Expected e = Compose(f);
            PutSquares(e, f, true);
            PutStands(e, f, true);
            EXPECT_EQ(BoardMismatches(shown, e, true), 0);
            // The rim outside the layout picture shows the tile.
            EXPECT_EQ(e.Mismatches(shown, QRect(0, 0, W + 7, L().Value(6))), 0);
            if (design == 0) SaveArtefact(shown, "view_size_" + std::to_string(n));
        }
    }
    EXPECT_TRUE(scripted_.shown.empty());
    // A window smaller than the smallest layout: size 0, cut at the edges.
    Game().board_design = 0;
    const QImage tiny = Show(200, 150);
    EXPECT_EQ(view_->SizeIndex(), 0);
    EXPECT_LT(L().Value(5), 0);
    EXPECT_EQ(tiny.size(), QSize(200, 150));
}

TEST_F(ViewDraw, SettingsOutsideTheirListsFallBackToTheFirstEntry) {
    for (const auto& [design, set] : std::vector<std::pair<int, int>>{{-1, 0}, {99, 0}, {0, -5}, {0, 7}, {-3, 1000}}) {
        SCOPED_TRACE(std::to_string(design) + " / " + std::to_string(set));
        Game().board_design = design;
        Game().piece_set = set;
        MakeView();
        const QImage shown = Show(700, 600);
        ASSERT_EQ(Game().board_design, 0);
        ASSERT_EQ(Game().piece_set, 0);
        EXPECT_EQ(view_->Design(), app_->Designs().Design(0));
        EXPECT_EQ(view_->LastDrawMessage(), "");
        const Files f = LoadFiles();
        Expected e = Compose(f);
        PutSquares(e, f, true);
        PutStands(e, f, true);
        EXPECT_EQ(BoardMismatches(shown, e, true), 0);
    }
    EXPECT_TRUE(scripted_.shown.empty());
}

TEST_F(ViewDraw, PiecesInHandAreSpreadOverTheirSlots) {
    struct Case {
        const char* name;
        int sente[8], gote[8];  // counts by kind 1..7 (index 0 unused)
    } cases[] = {
        {"one_pawn", {0, 1}, {0, 0, 1}},
        {"two_pawns_two_lances", {0, 2, 2}, {0, 2, 2}},
        {"ten_pawns_three_lances", {0, 10, 3, 1, 1, 1, 1, 1}, {0, 0, 4, 4, 4, 4, 1, 1}},
        {"eighteen_pawns", {0, 18, 4, 0, 2, 0, 2}, {0, 0, 0, 4, 2, 4, 0, 2}},
    };
    for (const bool normal : {true, false}) {
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(c.name) + (normal ? "" : " reversed"));
            for (int kind = 1; kind <= 7; ++kind) {
                Position().hand(0, kind) = static_cast<uint8_t>(c.sente[kind]);
                Position().hand(1, kind) = static_cast<uint8_t>(c.gote[kind]);
            }
            Redraw();
            for (const int n : {0, 2}) {
                const QImage shown = ShowSize(n);
                ASSERT_EQ(view_->NormalOrientation(), normal);
                const Files f = LoadFiles();
                Expected e = Compose(f);
                PutSquares(e, f, normal);
                PutStands(e, f, normal);
                EXPECT_EQ(BoardMismatches(shown, e, normal), 0) << "size " << n;
                if (n == 2) SaveArtefact(shown, std::string("view_hands_") + c.name + (normal ? "" : "_reversed"));
            }
        }
        // The first stand is the bottom side's: sente's in the normal view.
        const StandRect& sente = view_->StandRects()[0];
        EXPECT_EQ(sente.left, L().Value(normal ? 11 : 13));
        EXPECT_EQ(sente.top, L().Value(normal ? 12 : 14));
        view_->OnReverseBoard();
    }
    // The last of many pieces ends at the slot's right edge (within the
    // rounding of the step).
    Position().hand(0, 1) = 18;
    const StandRect& pawns = view_->StandRects()[1];
    const std::vector<int> lefts = StandLefts(1, 18, pawns.left, pawns.Width(), G());
    EXPECT_LE(lefts.back() + G(), pawns.right);
    EXPECT_GT(lefts.back() + G(), pawns.right - 17);
}

TEST_F(ViewDraw, TheReversedBoardTurnsPiecesStandsPanelsAndNames) {
    Position().hand(0, 7) = 1;  // a rook in sente's hand
    Game().SetName(0, "先手太郎");
    Game().SetName(1, "後手花子");
    Show(900, 700);
    const QRect sente_panel = view_->ClockPanelRect(0), gote_panel = view_->ClockPanelRect(1);
    EXPECT_EQ(sente_panel.topLeft(), QPoint(L().Value(17), L().Value(18)));
    EXPECT_EQ(sente_panel.width(), L().Value(21) + 4);
    view_->OnReverseBoard();
    EXPECT_FALSE(view_->NormalOrientation());
    const QImage turned = Grab();
    EXPECT_EQ(view_->ClockPanelRect(0), gote_panel);
    EXPECT_EQ(view_->ClockPanelRect(1), sente_panel);
    const Files f = LoadFiles();
    Expected e = Compose(f);
    PutSquares(e, f, false);
    PutStands(e, f, false);
    EXPECT_EQ(BoardMismatches(turned, e, false), 0);
    // Sente's king stands at the top, turned; the rook is on the second stand.
    EXPECT_EQ(PieceMismatches(turned, SquareRect(5, 9, false).x() + (L().Value(7) - G()) / 2,
                              SquareRect(5, 9, false).y() + (L().Value(8) - G()) / 2, G(), *f.sheet, 8, 1, *f.board,
                              L().Value(5), L().Value(6)),
              0);
    EXPECT_EQ(view_->StandRects()[0].left, L().Value(13));
    SaveArtefact(turned, "view_reversed");
    view_->OnReverseBoard();
    EXPECT_EQ(BoardMismatches(
                  Grab(),
                  [&] {
                      Expected n = Compose(f);
                      PutSquares(n, f, true);
                      PutStands(n, f, true);
                      return n;
                  }(),
                  true),
              0);
}

// ---- coordinates and names ----

// The pixels of the box that hold the index in an 8-bit picture.
std::vector<bool> Mask(const CDib& d, const QRect& box, uint8_t index) {
    std::vector<bool> m;
    for (int y = box.top(); y <= box.bottom(); ++y)
        for (int x = box.left(); x <= box.right(); ++x) {
            uint8_t v = 0;
            m.push_back(d.GetPixel(x, y, v) && v == index);
        }
    return m;
}

// The text as DrawTextIndexed alone draws it in a box of its own.
std::vector<bool> TextMask(const QRect& box, const std::string& text, const QString& family, int size, bool bold) {
    CDib scratch;
    EXPECT_EQ(scratch.Create(box.width(), box.height()), 1);
    platform::DrawTextIndexed(DibImageRef(scratch), QRect(0, 0, box.width(), box.height()), text, family, size, bold, 1,
                              platform::TextCenter | platform::TextVCenter | platform::TextSingleLine);
    return Mask(scratch, QRect(0, 0, box.width(), box.height()), 1);
}

int Count(const std::vector<bool>& m) { return static_cast<int>(std::count(m.begin(), m.end(), true)); }

TEST_F(ViewDraw, CoordinatesStandBesideTheBoardInTheFittedFace) {
    const QString family = CSRS2View::FontFamilyFor(CSRS2View::ProportionalFace);
    for (const int n : {0, 3}) {  // label boxes without and with the inset
        for (const bool normal : {true, false}) {
            ShowSize(n);
            if (view_->NormalOrientation() != normal) view_->OnReverseBoard();
            const CDib& back = *view_->BackBuffer();
            const int g = G(), v = g == 24 ? 0 : 2, t = g / 2 - 2 * v;
            const int X = L().Value(9), Y = L().Value(10), sw = L().Value(7), sh = L().Value(8);
            const int size = CSRS2View::PixelSizeForCellHeight(family, t, true);
            int inside = 0;
            for (int n = 1; n <= 9; ++n) {
                SCOPED_TRACE(std::to_string(n) + (normal ? "" : " reversed") + " size " +
                             std::to_string(view_->SizeIndex()));
                std::string file, rank;
                ZenkakuFile(file, n);
                KanjiRank(rank, n);
                const int cx = X + sw * (normal ? 9 - n : n - 1) + sw / 2;
                const QRect file_box(cx - g / 4 + v, normal ? Y - g / 2 + v : Y + 9 * sh + v, t, t);
                const int cy = Y + sh * (normal ? n - 1 : 9 - n) + sh / 2;
                const QRect rank_box(normal ? X + 9 * sw + v : X - g / 2 + v, cy - g / 4 + v, t, t);
                for (const auto& [box, text] : {std::pair{file_box, file}, std::pair{rank_box, rank}}) {
                    const std::vector<bool> face = Mask(back, box, 12);
                    EXPECT_GT(Count(face), 3);
                    EXPECT_EQ(face, TextMask(box, text, family, size, true));
                    // The light and dark edges a pixel off each way.
                    EXPECT_GT(Count(Mask(back, box.translated(1, 1), 13)), 0);
                    EXPECT_GT(Count(Mask(back, box.translated(-1, -1), 10)), 0);
                    inside += Count(face);
                }
            }
            // Nothing else in the picture has the face's slot.
            EXPECT_EQ(Count(Mask(back, QRect(0, 0, back.Width(), back.Height()), 12)), inside);
        }
    }
    SaveArtefact(Grab(), "view_coordinates");
}

TEST_F(ViewDraw, NamesAreDrawnInTheFixedFaceInTheirSidesBoxes) {
    Game().SetName(0, "先手太郎");
    Game().SetName(1, "後手の名前はここまで長い");
    const QString fixed = CSRS2View::FontFamilyFor(CSRS2View::FixedFace);
    for (const int n : {0, 5}) {
        for (const bool normal : {true, false}) {
            ShowSize(n);
            if (view_->NormalOrientation() != normal) view_->OnReverseBoard();
            const CDib& back = *view_->BackBuffer();
            const int size = CSRS2View::PixelSizeForCellHeight(fixed, 4 * view_->SizeIndex() + 12, false);
            for (int box = 0; box < 2; ++box) {
                const int side = normal ? box : 1 - box;
                SCOPED_TRACE("box " + std::to_string(box) + " size " + std::to_string(view_->SizeIndex()));
                const QRect r(L().Value(23 + 2 * box), L().Value(24 + 2 * box), L().Value(27), L().Value(28));
                const std::vector<bool> text = Mask(back, r, 15);
                EXPECT_GT(Count(text), 10);
                EXPECT_EQ(text, TextMask(r, Game().name[side], fixed, size, false));
            }
            if (n == 5 && !normal) SaveArtefact(Grab(), "view_names_reversed");
        }
    }
}

TEST_F(ViewDraw, TheGothicFacesMapToTheFixedAndProportionalIpaFaces) {
    const QStringList families = QFontDatabase::families();
    const QString fixed = CSRS2View::FontFamilyFor(CSRS2View::FixedFace);
    const QString proportional = CSRS2View::FontFamilyFor(CSRS2View::ProportionalFace);
    if (families.contains("IPAGothic") && families.contains("IPAPGothic")) {
        EXPECT_EQ(fixed, "IPAGothic");
        EXPECT_EQ(proportional, "IPAPGothic");
    }
    EXPECT_FALSE(fixed.isEmpty());
    EXPECT_FALSE(proportional.isEmpty());
    EXPECT_EQ(CSRS2View::FontFamilyFor("Arial"), fixed);
    // A height is the character cell's: the largest pixel size whose ascent
    // plus descent fits.
    for (const QString& family : {fixed, proportional})
        for (int h = 6; h <= 40; ++h) {
            for (bool bold : {false, true}) {
                const int size = CSRS2View::PixelSizeForCellHeight(family, h, bold);
                auto cell = [&](int s) {
                    QFont font(family);
                    font.setPixelSize(s);
                    font.setBold(bold);
                    QFontMetrics m(font);
                    return m.ascent() + m.descent();
                };
                EXPECT_LE(cell(size), h) << family.toStdString() << " " << h;
                EXPECT_GT(cell(size + 1), h) << family.toStdString() << " " << h;
            }
        }
    EXPECT_EQ(CSRS2View::PixelSizeForCellHeight(fixed, 0, false), 0);
}

// ---- clock panels ----

struct ClockCase {
    const char* name;
    ClockState clock;
    // Expected rows, top first: "label|time" with the time as the panel
    // shows it ("59:59" in large digits, "1:00:00" in small ones), or for the
    // byoyomi rows "3|12-30" and "4|07" with marks given by periods_left.
    std::vector<std::string> rows;
    int marker_row;  // -1: none
};

ClockState Clock(int mode, int counter, int used = 0, int byoyomi = 0, int periods_left = 0) {
    ClockState c;
    c.mode = mode;
    c.counter = counter;
    c.used = used;
    c.byoyomi = byoyomi;
    c.periods_left = periods_left;
    return c;
}

const ClockCase ClockCases[] = {
    {"no_clock", Clock(0, 754, 65), {"0|01:05", "1|12:34"}, -1},
    {"no_clock_hours", Clock(0, 3600, 3599), {"0|59:59", "1|1:00:00"}, -1},
    {"counter_only", Clock(1, 36000), {"1|10:00:00"}, -1},
    {"main_time", Clock(2, 3599, 0, 30), {"2|59:59", "3|00-30", "4|00"}, 0},
    {"main_time_hour", Clock(2, 3600, 0, 30), {"2|1:00:00", "3|00-30", "4|00"}, 0},
    {"byoyomi", Clock(3, 12, 0, 30), {"2|00:00", "3|12-30", "4|00"}, 1},
    {"periods", Clock(4, 7, 0, 60, 3), {"2|00:00", "3|60-60", "4|07"}, 2},
    {"mode_above_four", Clock(5, 100, 10, 30, 2), {}, -1},
    // Values past what the cells can show are clamped or cut.
    {"past_99_hours", Clock(1, 400000), {"1|99:59:59"}, -1},
    {"negative_time", Clock(0, -5, -70), {"0|00:00", "1|00:00"}, -1},
    {"long_byoyomi", Clock(3, 120, 0, 150), {"2|00:00", "3|99-99", "4|00"}, 1},
    {"period_count_modulo", Clock(4, 150, 0, -4, 1), {"2|00:00", "3|00-00", "4|50"}, 2},
};

TEST_F(ViewDraw, ClockPanelsShowEachModeWithItsDigits) {
    for (const int n : {0, 5}) {
        ShowSize(n);
        const Files f = LoadFiles();
        const int R = L().Value(39), Lw = L().Value(38), D = L().Value(36), S = L().Value(35), P = L().Value(34),
                  M = L().Value(37);
        for (const ClockCase& c : ClockCases) {
            for (int side = 0; side < 2; ++side) {
                SCOPED_TRACE(std::string(c.name) + " side " + std::to_string(side) + " size " +
                             std::to_string(view_->SizeIndex()));
                Game().clocks[side] = c.clock;
                Game().clocks[1 - side] = Clock(5, 0);  // an empty panel
                view_->DrawClocks(2);
                const QImage shown = Grab();
                const QRect panel = view_->ClockPanelRect(side);
                const int left = panel.x(), top = panel.y(), right = left + L().Value(21);
                Expected e = Compose(f);
                auto cell = [&](int row, int index, int x, int y, int width) {
                    const int cw = row == 0 ? Lw : row == 1 ? D : S;
                    e.Put(*f.clock, index * cw, row * R, width, R, x, y, ClockKey);
                };
                const int rows = static_cast<int>(c.rows.size());
                const int y0 = top + (L().Value(22) - rows * R) / 2;
                for (int r = 0; r < rows; ++r) {
                    const std::string& text = c.rows[static_cast<size_t>(r)];
                    const int y = y0 + r * R;
                    cell(0, text[0] - '0', left, y, Lw);
                    const std::string value = text.substr(2);
                    if (value.find(':') == std::string::npos) {
                        // Two-digit fields from the right: "12-30" or "07".
                        int x = right;
                        for (auto it = value.rbegin(); it != value.rend(); ++it) {
                            x -= D;
                            cell(1, *it == '-' ? 10 : *it - '0', x, y, D);
                        }
                        if (text[0] == '4')
                            for (int k = 0; k < c.clock.periods_left; ++k)
                                cell(1, 12, right - 2 * D - (3 + k) * P, y, P);
                    } else if (std::count(value.begin(), value.end(), ':') == 1) {
                        const int xs[5] = {right - 4 * D - D / 2, right - 3 * D - D / 2, right - 2 * D - D / 2,
                                           right - 2 * D, right - D};
                        for (int k = 0; k < 5; ++k)
                            cell(1, k == 2 ? 11 : value[static_cast<size_t>(k)] - '0', xs[k], y, k == 2 ? D / 2 : D);
                    } else {
                        const int start = right - 7 * S;
                        const int xs[8] = {start,
                                           start + S,
                                           start + 2 * S,
                                           start + 2 * S + S / 2,
                                           start + 3 * S + S / 2,
                                           start + 4 * S + S / 2,
                                           right - 2 * S,
                                           right - S};
                        const std::string full = value.size() == 7 ? " " + value : value;
                        for (int k = 0; k < 8; ++k) {
                            const char ch = full[static_cast<size_t>(k)];
                            if (ch == ' ') continue;  // no tens of hours under ten hours
                            cell(2, ch == ':' ? 11 : ch - '0', xs[k], y, ch == ':' ? S / 2 : S);
                        }
                    }
                }
                if (c.marker_row >= 0) cell(1, 13, left + Lw, y0 + c.marker_row * R, M);
                EXPECT_EQ(e.Mismatches(shown, panel), 0);
                // The other panel was restored and left empty.
                Expected empty = Compose(f);
                EXPECT_EQ(empty.Mismatches(shown, view_->ClockPanelRect(1 - side)), 0);
                if (side == 0 && n == 5) {
                    SaveArtefact(shown.copy(panel.adjusted(-4, -4, 4, 4)), std::string("clock_") + c.name);
                }
            }
        }
    }
}

TEST_F(ViewDraw, OneSidesClockRedrawLeavesTheOtherPanel) {
    Show(900, 700);
    Game().clocks[0] = Clock(2, 600, 0, 30);
    Game().clocks[1] = Clock(2, 600, 0, 30);
    view_->DrawClocks(2);
    const QImage before = Grab();
    Game().clocks[0].counter = 599;
    Game().clocks[1].counter = 1;
    view_->DrawClocks(0);  // sente only
    const QImage after = Grab();
    const QRect sente = view_->ClockPanelRect(0), gote = view_->ClockPanelRect(1);
    int changed_sente = 0, changed_gote = 0, changed_elsewhere = 0;
    for (int y = 0; y < after.height(); ++y)
        for (int x = 0; x < after.width(); ++x) {
            if (after.pixel(x, y) == before.pixel(x, y)) continue;
            if (sente.contains(x, y)) {
                ++changed_sente;
            } else if (gote.contains(x, y)) {
                ++changed_gote;
            } else {
                ++changed_elsewhere;
            }
        }
    EXPECT_GT(changed_sente, 0);
    EXPECT_EQ(changed_gote, 0);
    EXPECT_EQ(changed_elsewhere, 0);
    view_->DrawClocks(3);  // not a mask: nothing
    EXPECT_EQ(Grab(), after);
}

// ---- single squares ----

TEST_F(ViewDraw, ASquareRedrawsAloneAndTheLastMoveIsMarked) {
    Show(900, 700);
    const QImage start = Grab();
    Position().square(7, 7) = 0;
    Position().square(7, 6) = 1;
    view_->DrawSquare(7, 7, true, false);
    view_->DrawSquare(7, 6, true, true);
    const CDib& back = *view_->BackBuffer();
    const QRect to = SquareRect(7, 6, true);
    // The marked square: the darker face but for its last column and row,
    // which keep the grid, and the pawn on it.
    const Files f = LoadFiles();
    const int g = G();
    const int px = to.x() + (to.width() - g) / 2, py = to.y() + (to.height() - g) / 2;
    int marked = 0, unmarked = 0;
    for (int y = to.top(); y <= to.bottom(); ++y)
        for (int x = to.left(); x <= to.right(); ++x) {
            uint8_t v = 0;
            ASSERT_TRUE(back.GetPixel(x, y, v));
            const bool edge = x == to.right() || y == to.bottom();
            const bool piece = x >= px && x < px + g && y >= py && y < py + g;
            if (edge) {
                unmarked += v == 11;
            } else if (!piece) {
                marked += v != 11;
            }
        }
    EXPECT_EQ(marked, 0);
    EXPECT_EQ(unmarked, 0);
    const QImage moved = Grab();
    Expected e = Compose(f);
    PutSquares(e, f, true);
    EXPECT_EQ(e.Mismatches(moved, SquareRect(7, 7, true)), 0);  // emptied
    // Round the pawn the mark shows through, not the board.
    EXPECT_GT(PieceMismatches(moved, px, py, g, *f.sheet, 1, 0, *f.board, L().Value(5), L().Value(6)), 0);
    // Nothing changed outside the two squares.
    for (int y = 0; y < moved.height(); ++y)
        for (int x = 0; x < moved.width(); ++x)
            if (!to.contains(x, y) && !SquareRect(7, 7, true).contains(x, y)) {
                ASSERT_EQ(moved.pixel(x, y), start.pixel(x, y)) << x << "," << y;
            }
    SaveArtefact(moved, "view_last_move_marked");

    // A stand slot: one gold to sente's hand.
    Position().hand(0, 5) = 1;
    view_->DrawSquare(11, 5, true, false);
    const StandRect& slot = view_->StandRects()[5];
    Expected with_gold = Compose(f);
    with_gold.Put(*f.sheet, 5 * g, 0, g, g, slot.left + slot.Width() / 2 - g / 2, slot.top, PieceKey);
    EXPECT_EQ(with_gold.Mismatches(Grab(), QRect(slot.left, slot.top, slot.Width(), slot.bottom - slot.top)), 0);
    // Arguments outside the board and the stands do nothing.
    const QImage before = Grab();
    for (const auto& [file, rank] :
         std::vector<std::pair<int, int>>{{0, 1}, {10, 3}, {11, 0}, {12, 8}, {13, 1}, {5, 10}})
        view_->DrawSquare(file, rank, true, true);
    EXPECT_EQ(Grab(), before);
}

TEST_F(ViewDraw, TheTurnPaneNamesTheSideToMove) {
    const fs::path ini = fs::path(testing::TempDir()) / ("view_draw_" + std::to_string(getpid()) + ".ini");
    platform::Profile profile(ini.string());
    CMainFrame::Hooks hooks;
    hooks.command = [](int) {};
    hooks.handles = [](int) { return false; };
    CSRS2View* view = nullptr;
    hooks.make_board = [&](QWidget* parent) {
        view = new CSRS2View(*app_, *app_->Document(), dynamic_cast<CMainFrame*>(parent), parent);
        return view;
    };
    CMainFrame frame(profile, hooks);
    ASSERT_TRUE(frame.OnCreate());
    ASSERT_NE(view, nullptr);
    struct Case {
        int code, side;
        const char* text;
    } cases[] = {{Hirate, 0, "先手番"},   {Hirate, 1, "後手番"},    {TsumeShogi, 0, "先手番"},
                 {KakuOchi, 0, "下手番"}, {HishaOchi, 1, "上手番"}, {OtherPosition, 1, "上手番"}};
    for (const Case& c : cases) {
        Position().set_code(c.code);
        Position().set_side(c.side);
        view->ShowTebanStatus();
        EXPECT_EQ(frame.PaneText(CMainFrame::TurnPane).toStdString(), c.text) << c.code << " " << c.side;
    }
    // The document's board hint shows it too.
    Position().set_code(Hirate);
    Position().set_side(0);
    app_->Document()->UpdateAllViews(CSRS2Doc::HintBoard);
    EXPECT_EQ(frame.PaneText(CMainFrame::TurnPane).toStdString(), "先手番");
    fs::remove(ini);
}

// ---- missing pictures ----

TEST_F(ViewDraw, AMissingPictureIsToldOnceWithItsMessage) {
    const std::string layout_message =
        "必要なビットマップファイルが読み込めません。\nbitmaps\\ 以下のファイルが壊れている可能性があります。";
    const std::string sheet_message =
        "必要なビットマップファイルが読み込めません。\nbitmaps フォルダ以下が壊れている可能性があります。";
    const DesignData& d = *app_->Designs().Design(0);
    const DesignLayout& l = d.layouts[0];
    const struct {
        std::string file, message;
    } cases[] = {
        {l.layout_picture, layout_message},
        {d.background, layout_message},
        {*app_->Designs().PieceSetFile(0) + "24.bmp", sheet_message},
        {l.clock_picture, sheet_message},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.file);
        // An install folder whose pictures are links to the generated ones,
        // but for the one left out.
        const fs::path install = fs::path(testing::TempDir()) / ("view_missing_" + std::to_string(getpid()));
        fs::remove_all(install);
        fs::create_directories(install / "data");
        fs::create_directories(install / "bitmaps");
        fs::copy_file(BinDir + "data/configV5.dat", install / "data" / "configV5.dat");
        for (const auto& entry : fs::directory_iterator(BinDir + "bitmaps"))
            if (entry.path().filename() != c.file)
                fs::create_symlink(entry.path(), install / "bitmaps" / entry.path().filename());
        CSRS2App app(install.string() + "/");
        ASSERT_TRUE(app.LoadDesignData());
        app.show_start_menu = 0;
        scripted_.shown.clear();
        {
            CSRS2View view(app, *app.Document(), nullptr);
            view.show();
            view.resize(l.Value(5), l.Value(6));
            const QImage shown = view.grab().toImage();
            ASSERT_EQ(scripted_.shown.size(), 1u);
            EXPECT_EQ(scripted_.shown[0].text, c.message);
            EXPECT_EQ(scripted_.shown[0].caption, platform::AppTitle);
            EXPECT_EQ(scripted_.shown[0].flags, unsigned(platform::MB_OK | platform::MB_ICONEXCLAMATION));
            EXPECT_EQ(view.LastDrawMessage(), c.message);
            EXPECT_EQ(shown.size(), QSize(l.Value(5), l.Value(6)));
            // The same size again loads nothing and says nothing more.
            view.resize(l.Value(5) + 1, l.Value(6));
            view.grab();
            EXPECT_EQ(scripted_.shown.size(), 1u);
        }
        fs::remove_all(install);
    }
}

// ---- the move-list window's place ----

TEST(ViewDesign, TheMoveListWindowHoldsTheLongestLineAndAScrollBar) {
    if (!fs::exists(BinDir + "data/configV5.dat")) GTEST_SKIP() << "data folders not generated";
    platform::EnsureApplication();
    DesignSet designs;
    ASSERT_TRUE(designs.Load(BinDir + "data/configV5.dat"));
    // The widest lines a record gives: the move number and the longest move
    // texts (a disambiguated non-promotion, a promoted piece moving).
    const std::vector<QString> lines = {QStringLiteral("123手：△同　角成"), QStringLiteral("999手：▲１二銀右引不成"),
                                        QStringLiteral("999手：△同　成銀左上"), QStringLiteral("=== 棋譜 ===")};
    QFont proportional(platform::JapaneseFontFamily(true));
    proportional.setPixelSize(12);
    int widest = 0;
    for (const QFont& font : {QApplication::font(), proportional}) {
        const QFontMetrics m(font);
        for (const QString& line : lines) widest = std::max(widest, m.horizontalAdvance(line));
    }
    // A vertical scroll bar, the list's frame and the items' margins.
    const QStyle* style = QApplication::style();
    const int needed = widest + style->pixelMetric(QStyle::PM_ScrollBarExtent) +
                       2 * style->pixelMetric(QStyle::PM_DefaultFrameWidth) + 2 * 4;
    for (int i = 0; i < designs.DesignCount(); ++i)
        for (int n = 0; n < DesignData::SizeCount; ++n) {
            const DesignLayout& l = designs.Design(i)->layouts[n];
            EXPECT_GE(l.Value(31), needed) << "design " << i << " size " << n << " widest line " << widest;
            // The window stays inside the layout picture.
            EXPECT_LE(l.Value(29) + l.Value(31), l.Value(3)) << "design " << i << " size " << n;
        }
}

}  // namespace
