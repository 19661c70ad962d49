#include <QFont>
#include <QFontMetrics>
#include <QPaintEvent>
#include <QPainter>
#include <QResizeEvent>
#include <algorithm>
#include <cstring>
#include <map>
#include <tuple>

#include "app/view/view_commands.h"
#include "app/design_data.h"
#include "app/main_frame.h"
#include "app/srs2_app.h"
#include "app/srs2_doc.h"
#include "app/view/srs2_view.h"
#include "platform/dialogs.h"
#include "platform/image.h"
#include "records/game_data.h"
#include "records/notation.h"

namespace {

const char TemporaryImageMessage[] = "メモリが確保できません";

// Palette slots of the board's coordinates: light edge, dark edge, face.
constexpr uint8_t LabelLightSlot = 13, LabelDarkSlot = 10, LabelSlot = 12;
// The darker shade of the board face that marks the last move.
constexpr uint8_t HighlightSlot = 11;
constexpr uint8_t BlackSlot = 15;

constexpr unsigned CentredLine = platform::TextCenter | platform::TextVCenter | platform::TextSingleLine;

}  // namespace

// ---- fonts ----

QString CSRS2View::FontFamilyFor(const std::string& face) {
    return platform::JapaneseFontFamily(face == ProportionalFace);
}

int CSRS2View::PixelSizeForCellHeight(const QString& family, int cell_height, bool bold) {
    if (cell_height <= 0) return 0;
    static std::map<std::tuple<QString, int, bool>, int> known;
    const auto key = std::make_tuple(family, cell_height, bold);
    if (auto it = known.find(key); it != known.end()) return it->second;
    auto cell_of = [&](int pixel_size) {
        QFont font(family);
        font.setPixelSize(pixel_size);
        font.setBold(bold);
        const QFontMetrics metrics(font);
        return metrics.ascent() + metrics.descent();
    };
    // Start from the proportion at the height itself, then step to the
    // largest size whose cell still fits.
    const int cell = cell_of(cell_height);
    int size = cell > 0 ? std::max(1, (cell_height * cell_height + cell / 2) / cell) : cell_height;
    while (size > 1 && cell_of(size) > cell_height) --size;
    while (cell_of(size + 1) <= cell_height && size < 4 * cell_height) ++size;
    known.emplace(key, size);
    return size;
}

void CSRS2View::DrawScaledText(const std::string& text, const QRect& rect, bool bold, unsigned flags, uint8_t index) {
    if (!m_pBackBuffer || m_nSizeIndex < 0) return;
    const QString family = FontFamilyFor(FixedFace);
    const int size = PixelSizeForCellHeight(family, 4 * m_nSizeIndex + 12, bold);
    platform::DrawTextIndexed(DibImageRef(*m_pBackBuffer), rect, text, family, size, bold, index, flags);
}

void CSRS2View::DrawFittedText(const QRect& rect, bool bold, const std::string& text, unsigned flags, uint8_t index) {
    if (!m_pBackBuffer) return;
    const int lines = 1 + static_cast<int>(std::count(text.begin(), text.end(), '\n'));
    const QString family = FontFamilyFor(ProportionalFace);
    const int size = PixelSizeForCellHeight(family, rect.height() / lines, bold);
    platform::DrawTextIndexed(DibImageRef(*m_pBackBuffer), rect, text, family, size, bold, index, flags);
}

// ---- paint, size, set-up ----

void CSRS2View::ShowDrawMessage(const std::string& text, unsigned flags) {
    m_strDrawMessage = text;
    platform::Dialogs().MessageBox(this, text, platform::AppTitle, flags);
}

void CSRS2View::paintEvent(QPaintEvent* event) {
    if (!m_bSetupDone) {
        // The first paint: the pictures when no size has built them yet.
        if (!m_pBackBuffer) PrepareGraphics();
        InitialSetup();
    }
    QPainter painter(this);
    if (!m_pBackBuffer) {
        painter.fillRect(rect(), Qt::black);
        return;
    }
    painter.setClipRegion(event->region());
    platform::Canvas canvas(painter);
    m_pBackBuffer->Draw(canvas, 0, 0);
}

void CSRS2View::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    // A minimised window keeps its picture.
    if (width() <= 0 || height() <= 0) return;
    const int old_size = m_nSizeIndex;
    ChooseLayout();
    if (!m_pDesign) return;
    if (m_nSizeIndex != old_size) LoadBitmaps();
    if (CreateBackBuffer()) PlaceKifuWindow();
}

void CSRS2View::InitialSetup() {
    if (!m_pKifuWindow) OnKifuWindow();  // makes the move-list window and shows it
    if (m_pKifuWindow) {
        RefillKifuWindow();
        if (frame_) frame_->activateWindow();
        PlaceKifuWindow();
    }
    m_bSetupDone = 1;
    if (frame_ && frame_->MaximiseAfterShow()) PostMessage(WM_MAXIMIZE_FRAME);
    if (App().show_start_menu) PostMessage(WM_SHOW_START_MENU);
}

int CSRS2View::ChooseLayout() {
    m_pDesign = ViewPictures::ChooseLayout(App().Designs(), Game().board_design, width(), height(), m_nSizeIndex);
    if (m_pDesign)
        LayoutStands(m_pDesign->current, ViewPictures::PieceSize(m_nSizeIndex), m_bNormalOrientation != 0, m_rcStand);
    return 0;
}

int CSRS2View::LoadBitmaps() {
    ChooseLayout();
    if (!m_pDesign) return 0;
    std::string message;
    if (!m_pictures.Load(App().InstallFolder(), App().Designs(), *m_pDesign, Game().piece_set, m_nSizeIndex, message)) {
        ShowDrawMessage(message, platform::MB_OK | platform::MB_ICONEXCLAMATION);
        return 0;
    }
    // On the displays here the palette cannot fail: it fixes the standard
    // colours in the shared table.
    CreateIdentityPalette(m_palette, m_pictures.ColorTable());
    m_strDrawMessage.clear();
    if (m_pKifuWindow) PlaceKifuWindow();
    return 1;
}

int CSRS2View::PrepareGraphics() { return LoadBitmaps() && CreateBackBuffer() ? 1 : 0; }

int CSRS2View::CreateBackBuffer() {
    const int w = width(), h = height();
    if (w <= 0 || h <= 0) return 0;
    auto back = std::make_unique<CDib>();
    if (back->Create(w, h) != 1) {
        ShowDrawMessage(TemporaryImageMessage, platform::MB_OK | platform::MB_ICONEXCLAMATION);
        return 0;
    }
    CreateIdentityPalette(m_palette, m_pictures.ColorTable());
    m_pBackBuffer = std::move(back);
    if (m_pDesign) ComposeBackground(*m_pBackBuffer, m_pictures, m_pDesign->current);
    DrawBoard();
    DrawPieces();
    DrawClocks(2);
    DrawPlayerNames();
    std::memcpy(m_pBackBuffer->Colors(), m_pictures.ColorTable(), 256 * sizeof(RGBQUAD));
    return 1;
}

// ---- the board ----

void CSRS2View::DrawBoard() {
    const CDib* board = m_pictures.Board();
    if (!m_pDesign || !m_pBackBuffer || !board) return;
    const DesignLayout& l = m_pDesign->current;
    const int g = ViewPictures::PieceSize(m_nSizeIndex);
    const int w = l.Value(7), h = l.Value(8), X = l.Value(9), Y = l.Value(10);
    CDib& back = *m_pBackBuffer;
    RestoreArea(back, *board, l, X, Y - g, 9 * w, g);
    RestoreArea(back, *board, l, X - g, Y, g, 9 * h);
    RestoreArea(back, *board, l, X, Y + 9 * h, 9 * w, g);
    RestoreArea(back, *board, l, X + 9 * w, Y, g, 9 * h);

    const bool normal = m_bNormalOrientation != 0;
    const int v = g == 24 ? 0 : 2, t = g / 2 - 2 * v;
    auto label = [&](const std::string& text, int x, int y) {
        const QRect box(x, y, t, t);
        DrawFittedText(box.translated(1, 1), true, text, CentredLine, LabelLightSlot);
        DrawFittedText(box.translated(-1, -1), true, text, CentredLine, LabelDarkSlot);
        DrawFittedText(box, true, text, CentredLine, LabelSlot);
    };
    for (int n = 1; n <= 9; ++n) {
        std::string text;
        ZenkakuFile(text, n);
        const int centre = X + w * (normal ? 9 - n : n - 1) + w / 2;
        label(text, centre - g / 4 + v, normal ? Y - g / 2 + v : Y + 9 * h + v);
        text.clear();
        KanjiRank(text, n);
        const int middle = Y + h * (normal ? n - 1 : 9 - n) + h / 2;
        label(text, normal ? X + 9 * w + v : X - g / 2 + v, middle - g / 4 + v);
    }
}

void CSRS2View::DrawPieces() {
    if (!m_pDesign || !m_pBackBuffer || !m_pictures.Pieces()) return;
    const int blind = (Game().mode & mode_flag::Blindfold) ? m_nBlindLevel : -1;
    DrawPosition(*m_pBackBuffer, m_pictures, m_pDesign->current, m_nSizeIndex, Game().position().board(),
                 m_bNormalOrientation != 0, blind);
}

void CSRS2View::DrawStandSlot(int side, int kind) {
    const CDib* board = m_pictures.Board();
    const CDib* sheet = m_pictures.Pieces();
    if (!board || !sheet) return;
    const StandRect& r = m_rcStand[side * 8 + kind];
    RestoreArea(*m_pBackBuffer, *board, m_pDesign->current, r.left, r.top, r.Width(), r.bottom - r.top);
    const int blind = (Game().mode & mode_flag::Blindfold) ? m_nBlindLevel : -1;
    int column, count;
    ShownHand(kind, Game().position().hand(side, kind), blind, column, count);
    const int row = (side == 0) == (m_bNormalOrientation != 0) ? 0 : 1;
    DrawStandPieces(*m_pBackBuffer, *sheet, r, ViewPictures::PieceSize(m_nSizeIndex), kind, column, row, count);
}

void CSRS2View::DrawSquare(int file, int rank, bool flush, bool highlight) {
    const CDib* board = m_pictures.Board();
    const CDib* sheet = m_pictures.Pieces();
    if (!m_pDesign || !m_pBackBuffer || !board || !sheet) return;
    const DesignLayout& l = m_pDesign->current;
    const int g = ViewPictures::PieceSize(m_nSizeIndex);
    const bool normal = m_bNormalOrientation != 0;
    if (file >= 1 && file <= 9 && rank >= 1 && rank <= 9) {
        int x, y;
        SquareTopLeft(l, file, rank, normal, x, y);
        const int w = l.Value(7), h = l.Value(8);
        if (highlight) {
            m_pBackBuffer->FillRect(x, y, w - 1, h - 1, HighlightSlot);
        } else {
            RestoreArea(*m_pBackBuffer, *board, l, x, y, w, h);
        }
        const int blind = (Game().mode & mode_flag::Blindfold) ? m_nBlindLevel : -1;
        DrawSquarePiece(*m_pBackBuffer, *sheet, l, g, x, y,
                        ShownBoardCode(Game().position().square(file, rank), normal, blind));
        if (flush) repaint(QRect(x + (w - g) / 2, y + (h - g) / 2, g, g));
    } else if ((file == 11 || file == 12) && rank >= 1 && rank <= 7) {
        const int side = file - 11;
        DrawStandSlot(side, rank);
        const StandRect& r = m_rcStand[side * 8 + rank];
        if (flush) repaint(QRect(r.left, r.top, r.Width(), r.bottom - r.top));
    }
}

void CSRS2View::FlushBackBuffer() { repaint(); }

void CSRS2View::DrawPlayerNames() {
    if (!m_pDesign || !m_pBackBuffer) return;
    const DesignLayout& l = m_pDesign->current;
    const int w = l.Value(27), h = l.Value(28);
    for (int box = 0; box < 2; ++box) {
        const int x = l.Value(23 + 2 * box), y = l.Value(24 + 2 * box);
        if (const CDib* board = m_pictures.Board()) RestoreArea(*m_pBackBuffer, *board, l, x, y, w, h);
        const int side = m_bNormalOrientation ? box : 1 - box;
        DrawScaledText(Game().name[side], QRect(x, y, w, h), false, CentredLine, BlackSlot);
    }
}

void CSRS2View::ShowTebanStatus() {
    const Banmen& position = Game().position();
    const bool even = position.code() == Hirate || position.code() == TsumeShogi;
    const bool sente = (position.side() & 1) == 0;
    SetPaneText(CMainFrame::TurnPane, even ? (sente ? "先手番" : "後手番") : (sente ? "下手番" : "上手番"));
}

// ---- the document's hints and the commands ----

void CSRS2View::OnUpdate(int hint) {
    if ((hint & CSRS2Doc::HintRecord) && m_pKifuWindow) RefillKifuWindow();
    if (hint & CSRS2Doc::HintBoard) {
        DrawBoard();
        DrawPieces();
        DrawClocks(2);
        ShowTebanStatus();
        DrawPlayerNames();
    }
    if (hint & CSRS2Doc::HintMode) SetMode(Game().mode);
    update();
}

void CSRS2View::OnReverseBoard() {
    m_bNormalOrientation = !m_bNormalOrientation;
    if (m_pDesign)
        LayoutStands(m_pDesign->current, ViewPictures::PieceSize(m_nSizeIndex), m_bNormalOrientation != 0, m_rcStand);
    DrawBoard();
    DrawPieces();
    DrawClocks(2);
    DrawPlayerNames();
    update();
}

void CSRS2View::OnWindowArrange() {
    if (frame_) frame_->DockToolBar();
    PlaceKifuWindow();
}
