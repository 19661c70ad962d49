// Printing the record: the print job, its preview and the printer set-up.
//
// Each page has a header line, the diagram before its first move (left), the
// diagram after its last move (right), and its moves in four columns under
// them.  The job works on a copy of the game, so the screen stays as it was.
#include <QDir>
#include <QFileInfo>
#include <QFontMetrics>
#include <QPainter>
#include <QPen>
#include <QPrinter>
#include <algorithm>
#include <cstdio>
#include <ctime>

#include "app/srs2_doc.h"
#include "app/view/srs2_view.h"
#include "platform/dialogs.h"
#include "platform/print.h"
#include "platform/profile.h"
#include "records/game_data.h"
#include "records/notation.h"

namespace {

constexpr int PrintPointSize = 10;
// Rows of the page: the diagrams take 24 rows, the rules and the line
// "【図N】より…" the next three, and the moves start at row 27; a page
// shorter than 28 rows still gets one row of moves.
constexpr int DiagramRows = 26;
constexpr int PageFixedRows = 28;
// OnPrint relies on four: two columns in each half make half a page's moves an even number, so a
// pair of moves is not split between the halves.
constexpr int MovesPerRow = 4;
constexpr const char* DateFormat = "%Y/%m/%d(%a) %H:%M:%S";
constexpr const char* StartFailed = "印刷を開始できませんでした。";
constexpr const char* DefaultPdfStem = "kifu";

// Diagram names by piece code & 15: one character each, the king 王.
constexpr const char* DiagramPieceNames[16] = {"",   "歩", "香", "桂", "銀", "金", "角", "飛",
                                               "王", "と", "杏", "圭", "全", "",   "馬", "龍"};

// Without TextDontClip a text longer than its rectangle is cut at the edge, so a long name or move
// does not run into the next column.
constexpr int OneLine = Qt::TextSingleLine | Qt::AlignVCenter;
// For the diagrams, where a character may be a little larger than its cell and must still show
// whole.
constexpr int Centred = OneLine | Qt::AlignHCenter | Qt::TextDontClip;

QString Text(const std::string& utf8) { return QString::fromStdString(utf8); }

// A count in kanji: 十 for each full ten, then the units digit (18 十八).
std::string KanjiCount(int n) {
    std::string out;
    // The sign is repeated, so 20 becomes 十十 and not 二十. Zero gives an empty string, but HandText
    // asks for counts above one.
    for (int tens = n / 10; tens > 0; --tens) out += "十";
    if (n % 10 != 0) KanjiRank(out, n % 10);
    return out;
}

// A side's hand as the diagram writes it: "▲先手　飛角二...歩十八".
std::string HandText(const Banmen& position, int side) {
    std::string out = side == 0 ? "▲先手" : "△後手";
    out += "　";
    // From the rook (7) down to the pawn (1). A single piece stands without a count, and an empty
    // hand leaves just the side's name and the wide space.
    for (int kind = 7; kind >= 1; --kind) {
        const int count = position.hand(side, kind);
        if (count == 0) continue;
        out += DiagramPieceNames[kind];
        if (count > 1) out += KanjiCount(count);
    }
    return out;
}

std::string DateText(const std::tm& now) {
    char text[64] = {};
    std::strftime(text, sizeof text, DateFormat, &now);
    return text;
}

bool IsWritableFolder(const QString& folder) {
    const QFileInfo info(folder);
    return !folder.isEmpty() && info.isDir() && info.isWritable();
}

}  // namespace

// ---- geometry ----

CSRS2View::PrintGeometry CSRS2View::PrintGeometryFor(int cy, int width, int height, int moves) {
    PrintGeometry g;
    // A row height of at least 1 keeps the division below from dividing by zero.
    g.cy = std::max(1, cy);
    g.width = width;
    g.height = height;
    // With cy 100 and a height of 7000, (7000 - 2800) / 100 gives 42 rows, so 168 moves to a page.
    g.moves_per_page = MovesPerRow * std::max(1, (height - PageFixedRows * g.cy) / g.cy);
    g.moves = std::max(0, moves);
    // Rounded up, and at least one page: 200 moves at 168 a page give (200 + 167) / 168 = 2.
    g.pages = std::max(1, (g.moves + g.moves_per_page - 1) / g.moves_per_page);
    return g;
}

QFont CSRS2View::PrintFontFor(QPaintDevice& device) {
    QFont font(FontFamilyFor(FixedFace));
    font.setPointSize(PrintPointSize);
    font.setWeight(QFont::Normal);
    font.setStyleStrategy(QFont::PreferQuality);
    // Bound to the device, the point size counts at the printer's resolution instead of the
    // screen's.
    return QFont(font, &device);
}

// For use outside a job, when m_pPrintFont does not exist. The height of one full-width character
// is the row unit cy here as in JobGeometry, so both divide a page of the same size alike.
CSRS2View::PrintGeometry CSRS2View::PrintGeometryOn(QPrinter& printer, int moves) {
    const QFontMetrics metrics(PrintFontFor(printer), &printer);
    return PrintGeometryFor(metrics.size(Qt::TextSingleLine, Text("あ")).height(), printer.width(), printer.height(),
                            moves);
}

// Needs the font and the game copy, so it works between OnBeginPrinting and OnEndPrinting. The
// record also counts the node before the first move, hence the - 1.
CSRS2View::PrintGeometry CSRS2View::JobGeometry(QPainter& dc, const PrintInfo& info) const {
    const QFontMetrics metrics(*m_pPrintFont, dc.device());
    return PrintGeometryFor(metrics.size(Qt::TextSingleLine, Text("あ")).height(), info.draw_rect.width(),
                            info.draw_rect.height(), m_pPrintGame->record().count() - 1);
}

// ---- the printer and the commands ----

void CSRS2View::PrintDelete::operator()(GameData* p) const { delete p; }
void CSRS2View::PrintDelete::operator()(QFont* p) const { delete p; }
void CSRS2View::PrintDelete::operator()(QPen* p) const { delete p; }
void CSRS2View::PrintDelete::operator()(QPrinter* p) const { delete p; }

QPrinter& CSRS2View::Printer() {
    // Made at first use and then kept, so the settings and the last PDF name are still there for
    // the next print.
    if (!m_pPrinter) m_pPrinter.reset(new QPrinter(QPrinter::HighResolution));
    return *m_pPrinter;
}

std::string CSRS2View::ProposedPdfPath() {
    const std::string* record = Game().file_name();
    const QFileInfo record_file(record ? Text(*record) : QString());
    QString stem = record ? record_file.completeBaseName() : QString();
    // No record file, or one such as ".kif" whose base name is empty, falls back to the default
    // stem.
    if (stem.isEmpty()) stem = QString::fromLatin1(DefaultPdfStem);

    QString folder;
    // Folders are tried in turn: that of the last PDF, the record's own, the document's record
    // folder, and at last the home folder, which is taken untested.
    if (m_pPrinter && !m_pPrinter->outputFileName().isEmpty())
        folder = QFileInfo(m_pPrinter->outputFileName()).absolutePath();
    // Without a record, record_file is empty and its absolutePath would be the current directory,
    // so this step is skipped.
    if (!IsWritableFolder(folder) && record) folder = record_file.absolutePath();
    if (!IsWritableFolder(folder)) folder = Text(doc_.RecordFolder());
    if (!IsWritableFolder(folder)) folder = QDir::homePath();

    const QDir dir(folder);
    QString path = dir.absoluteFilePath(stem + ".pdf");
    // The numbering starts at 2: kifu.pdf, kifu-2.pdf, kifu-3.pdf, until a name is free.
    for (int n = 2; QFileInfo::exists(path); ++n) path = dir.absoluteFilePath(QString("%1-%2.pdf").arg(stem).arg(n));
    return path.toStdString();
}

void CSRS2View::ProposePdfFile(QPrinter& printer) {
    // Without a printer the dialogs write a PDF file: propose a name that
    // does not exist yet, so that their Print button writes it at once.
    if (printer.outputFormat() != QPrinter::PdfFormat) return;
    const QString proposed = Text(ProposedPdfPath());
    printer.setOutputFileName(proposed);
    printer.setDocName(QFileInfo(proposed).completeBaseName());
}

void CSRS2View::OnFilePrint() {
    PrintInfo info;
    QPrinter& printer = Printer();
    // Must come before OnPreparePrinting, so that the print dialog opens with the proposed name.
    ProposePdfFile(printer);
    if (!OnPreparePrinting(info)) return;
    // A chosen range replaces the pages set in info. An end before the start prints one page: from
    // 3 to 0 becomes 3 to 3.
    if (printer.printRange() == QPrinter::PageRange && printer.fromPage() > 0) {
        info.from_page = printer.fromPage();
        info.to_page = std::max(printer.fromPage(), printer.toPage());
    }
    m_nPrintedPages = RunPrintJob(printer, info);
}

void CSRS2View::OnFilePrintPreview() {
    PrintInfo info;
    info.preview = true;
    if (!OnPreparePrinting(info)) return;
    ProposePdfFile(Printer());  // for the preview's own print button
    platform::Printing().ShowPreview(this, Printer(), [this, info](QPrinter& target) {
        // RunPrintJob writes to the info it gets (rectangle, current page, continue flag), so each
        // run for the preview starts from a fresh copy.
        PrintInfo job = info;
        m_nPrintedPages = RunPrintJob(target, job);
    });
}

void CSRS2View::OnFilePrintSetup() { platform::Printing().PageSetup(this, Printer()); }

// ---- the print loop and its overrides ----

int CSRS2View::RunPrintJob(QPrinter& printer, PrintInfo& info) {
    QPainter dc;
    // On failure OnBeginPrinting has not run, so there is nothing for OnEndPrinting to release;
    // the result 0 means that no page was printed.
    if (!dc.begin(&printer)) {
        platform::Dialogs().MessageBox(this, StartFailed, platform::AppTitle,
                                       platform::MB_OK | platform::MB_ICONEXCLAMATION);
        return 0;
    }
    info.draw_rect = QRect(0, 0, printer.width(), printer.height());
    OnBeginPrinting(dc, info);
    int printed = 0;
    // to_page may lie beyond the last page: the loop then ends when OnPrepareDC clears
    // continue_printing.
    for (info.current_page = info.from_page; info.current_page <= info.to_page; ++info.current_page) {
        OnPrepareDC(dc, &info);
        if (!info.continue_printing) break;
        // Comes after OnPrepareDC has confirmed the page, and not before the first one; otherwise
        // a blank sheet would come out at the end or the start.
        if (printed > 0) printer.newPage();
        OnPrint(dc, info);
        ++printed;
    }
    OnEndPrinting(dc, info);
    dc.end();
    return printed;
}

bool CSRS2View::OnPreparePrinting(PrintInfo& info) {
    // Whatever is left of an earlier job is dropped first. A false result makes the calling
    // command return without running a job.
    m_pPrintGame.reset();
    m_pPrintFont.reset();
    m_pPrintFontRotated.reset();
    m_pPrintPen.reset();
    m_pPrintPenDash.reset();
    // The preview prints on the printer as it stands; a print asks first.
    return info.preview || platform::Printing().AskPrinter(this, Printer());
}

void CSRS2View::OnBeginPrinting(QPainter& dc, PrintInfo&) {
    // OnPrint moves this copy along the record with GoTo and StepForward. The painter must already
    // be active, as the font is built for its device.
    m_pPrintGame.reset(new GameData(Game()));
    m_pPrintFont.reset(new QFont(PrintFontFor(*dc.device())));
    // The same face; the drawing turns it by 180 degrees (DrawRotatedText).
    m_pPrintFontRotated.reset(new QFont(*m_pPrintFont));
    m_pPrintPen.reset(new QPen(QBrush(Qt::black), 1, Qt::SolidLine));
    m_pPrintPenDash.reset(new QPen(QBrush(Qt::black), 1, Qt::DashLine));
}

void CSRS2View::OnPrepareDC(QPainter& dc, PrintInfo* info) {
    if (!info || !m_pPrintGame) return;
    dc.setFont(*m_pPrintFont);
    const PrintGeometry g = JobGeometry(dc, *info);
    const int start = g.StartOf(info->current_page);
    // Start 0 passes even without moves, so an empty record still gets one page; a later page
    // needs a move to begin with.
    info->continue_printing = start == 0 || start < g.moves;
}

void CSRS2View::OnPrint(QPainter& dc, PrintInfo& info) {
    dc.save();
    dc.setFont(*m_pPrintFont);
    dc.setPen(QPen(Qt::black));
    const PrintGeometry g = JobGeometry(dc, info);
    const int cy = g.cy, w = g.width, h = g.height;
    const int page = info.current_page;
    GameData& game = *m_pPrintGame;

    // Header: date, both names, page of pages.
    dc.drawText(QRect(0, 0, 3 * w / 10, cy), OneLine | Qt::AlignLeft, Text(DateText(game.clock())));
    // The header fields end at 3/10, 6/10, 9/10 and the full width: for a width of 5000 at 1500,
    // 3000, 4500 and 5000.
    dc.drawText(QRect(QPoint(3 * w / 10, 0), QPoint(6 * w / 10, cy)), OneLine | Qt::AlignLeft,
                Text("先手：" + game.name[0]));
    dc.drawText(QRect(QPoint(6 * w / 10, 0), QPoint(9 * w / 10, cy)), OneLine | Qt::AlignLeft,
                Text("後手：" + game.name[1]));
    dc.drawText(QRect(QPoint(9 * w / 10, 0), QPoint(w, cy)), OneLine | Qt::AlignRight,
                QString("%1/%2").arg(page).arg(g.pages));

    const int start = g.StartOf(page);
    if (start < g.moves) {
        // The order matters: the left diagram needs the position before the page's first move, the
        // loop then steps the copy forward, and the right diagram shows where it stands
        // afterwards. The numbers run on, so page 2 has diagrams 3 and 4.
        game.GoTo(start);
        PrintBoardDiagram(dc, 2 * page - 1, cy, 0, 0);

        dc.setPen(*m_pPrintPen);
        // Two rules close together, at rows 25.5 and 25.25, in the gap between the diagrams, which
        // end at row 24, and the caption at row 26.
        dc.drawLine(0, DiagramRows * cy - cy / 2, w, DiagramRows * cy - cy / 2);
        dc.drawLine(0, DiagramRows * cy - 3 * cy / 4, w, DiagramRows * cy - 3 * cy / 4);
        dc.setPen(*m_pPrintPenDash);
        dc.drawLine(w / 2, DiagramRows * cy, w / 2, h);

        dc.setFont(*m_pPrintFont);
        dc.setPen(QPen(Qt::black));
        dc.drawText(QRect(QPoint(cy / 2, DiagramRows * cy), QPoint(w / 2 - cy / 2, (DiagramRows + 1) * cy)),
                    OneLine | Qt::AlignLeft, QString("【図%1】より…").arg(2 * page - 1));

        const int per_page = g.moves_per_page, half = per_page / 2;
        const int top = (DiagramRows + 1) * cy;
        for (int k = 0; k < per_page && start + k < g.moves; ++k) {
            const int number = start + k + 1;
            game.StepForward();  // to the move's own node
            const KifuNode* node = game.node();
            QString text = QString("%1手：").arg(number) + Text(node ? node->text : std::string());
            // The last move on the page, whether the page is full or the record ends, points to
            // the right-hand diagram.
            if (k == per_page - 1 || number == g.moves) text += QString(" 【図%1】").arg(2 * page);

            // The left half fills before the right. With 168 moves to a page half is 84, so k = 87
            // falls in the right half, row (87 - 84) / 2 = 1, second column, starting at 3w/4.
            const bool right = k >= half;
            const int row = right ? (k - half) / 2 : k / 2;
            const bool second = k % 2 != 0;
            int left = 0, end = 0;
            // The columns meet at the quarter lines; half a row stays free at the page edges and
            // beside the dashed line.
            if (!right) {
                left = second ? w / 4 : cy / 2;
                end = second ? w / 2 - cy / 2 : w / 4;
            } else {
                left = second ? 3 * w / 4 : w / 2 + cy / 2;
                end = second ? w - cy / 2 : 3 * w / 4;
            }
            dc.drawText(QRect(QPoint(left, top + row * cy), QPoint(end, top + (row + 1) * cy)), OneLine | Qt::AlignLeft,
                        text);
        }
        PrintBoardDiagram(dc, 2 * page, cy, w / 2, 0);
    } else {
        // Reached when the record has no moves: one diagram of the position the copy holds,
        // without rules or move list.
        PrintBoardDiagram(dc, 2 * page - 1, cy, 0, 0);
    }
    dc.restore();
}

void CSRS2View::PrintBoardDiagram(QPainter& dc, int number, int cy, int x0, int y0) {
    // A square is two rows high. An empty line, the caption, the file numbers and nine ranks make
    // twelve squares, the 24 rows of a diagram.
    const int d = 2 * cy;
    dc.save();
    dc.setPen(*m_pPrintPen);
    for (int i = 0; i <= 9; ++i) {
        dc.drawLine(x0 + d + i * d, y0 + 3 * d, x0 + d + i * d, y0 + 12 * d);
        dc.drawLine(x0 + d, y0 + 3 * d + i * d, x0 + 10 * d, y0 + 3 * d + i * d);
    }

    dc.setFont(*m_pPrintFont);
    dc.setPen(QPen(Qt::black));
    dc.drawText(QRect(QPoint(x0 + d, y0 + d), QPoint(x0 + 10 * d, y0 + 2 * d)), Centred,
                QString("【図%1】").arg(number));
    for (int i = 1; i <= 9; ++i) {
        std::string file, rank;
        ZenkakuFile(file, i);
        KanjiRank(rank, i);
        // Files count from the right: file 1 stands at x0 + 9d, file 9 at x0 + d.
        const int column = x0 + d + (9 - i) * d;
        dc.drawText(QRect(column, y0 + 2 * d, d, d), Centred, Text(file));
        dc.drawText(QRect(x0 + 10 * d, y0 + 3 * d + (i - 1) * d, d, d), Centred, Text(rank));
    }

    const Banmen& position = m_pPrintGame->position();
    for (int f = 1; f <= 9; ++f) {
        for (int r = 1; r <= 9; ++r) {
            const int code = position.square(f, r);
            const char* name = DiagramPieceNames[code & 15];
            // The low four bits pick the name; 0 and 13 have an empty one and draw nothing.
            if (code == 0 || !*name) continue;
            const QRect cell(x0 + d + (9 - f) * d, y0 + 3 * d + (r - 1) * d, d, d);
            // Bit 0x10 marks gote's pieces, which face the other way: 0x16 is a turned 角, 6 an
            // upright one.
            if ((code & 0x10) == 0) {
                dc.setFont(*m_pPrintFont);
                dc.drawText(cell, Centred, Text(name));
            } else {
                dc.setFont(*m_pPrintFontRotated);
                // The shift by half a square makes up for the turn. With cy 40 and a cell from 0
                // to 80, the shifted cell is 40 to 120 and a text 40 wide starts at 60; turned, it
                // covers 20 to 60, the middle of the cell.
                DrawRotatedText(dc, cell.translated(cy, cy), Centred, Text(name));
            }
        }
    }

    // The hands, one character per cell from the last one: sente's upwards
    // from the board's bottom row at its right, gote's downwards from the top
    // row at its left, turned.
    const QString sente = Text(HandText(position, 0));
    dc.setFont(*m_pPrintFont);
    for (int i = static_cast<int>(sente.size()) - 1, y = y0 + 23 * cy; i >= 0; --i, y -= cy)
        dc.drawText(QRect(x0 + 11 * d, y, d, cy), Centred, sente.mid(i, 1));
    const QString gote = Text(HandText(position, 1));
    dc.setFont(*m_pPrintFontRotated);
    // The rectangle starts at row 7, but a turned character lies above its starting point and so
    // fills row 6, beside the top rank.
    for (int i = static_cast<int>(gote.size()) - 1, y = y0 + 7 * cy; i >= 0; --i, y += cy)
        DrawRotatedText(dc, QRect(x0 + cy, y, d, cy), Centred, gote.mid(i, 1));
    dc.restore();
}

void CSRS2View::DrawRotatedText(QPainter& dc, const QRect& rect, int flags, const QString& text) {
    // Where the unturned text would start in the rectangle, then the text
    // turned about that point (it lies up and to the left of it).
    const QFontMetrics metrics(dc.font(), dc.device());
    const QSize size = metrics.size(Qt::TextSingleLine, text);
    int x = rect.left(), y = rect.top();
    if (flags & Qt::AlignHCenter) x = rect.left() + (rect.width() - size.width()) / 2;
    // QRect's right() is left + width - 1, hence the + 1.
    if (flags & Qt::AlignRight) x = rect.right() + 1 - size.width();
    if (flags & Qt::AlignVCenter) y = rect.top() + (rect.height() - size.height()) / 2;
    dc.save();
    // Translate first, then rotate: the other way round the shift itself would be turned and the
    // text would land on the far side of the origin.
    dc.translate(x, y);
    dc.rotate(180);
    dc.drawText(QRect(QPoint(0, 0), size), Qt::TextSingleLine | Qt::AlignLeft | Qt::AlignTop | Qt::TextDontClip, text);
    dc.restore();
}

void CSRS2View::OnEndPrinting(QPainter&, PrintInfo&) {
    m_pPrintPen.reset();
    m_pPrintPenDash.reset();
    m_pPrintFontRotated.reset();
    m_pPrintFont.reset();
    m_pPrintGame.reset();
}
