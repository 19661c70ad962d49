/*
 * Checks message boxes and file dialogs, the drawing of indexed pictures through Qt, wave output,
 * and a few system queries. The dialog tests first put a scripted object behind
 * platform::Dialogs() for the length of a scope, and later drive real Qt boxes with a timer armed
 * before the blocking call. The image tests share one picture builder whose colour table makes an
 * index recognisable by its colour. Posted messages and calls from other threads or instances
 * arrive only while events are pumped, so the tests that wait for them pump with a limit instead
 * of sleeping.
 */
#include <gtest/gtest.h>

#include <QImage>
#include <QPainter>
#include <atomic>
#include <thread>
#include <unistd.h>
#include <vector>

#include "platform/dialogs.h"
#include "platform/image.h"
#include "platform/qt_app.h"
#include "platform/shell.h"
#include "platform/wave.h"
#include "platform/window.h"

namespace {

TEST(Dialogs, ScriptedSeamRecordsAndAnswers) {
    platform::ScriptedDialogs script;
    // Answers are taken in order, one for each box. The third box below finds the list used up and
    // still gets IDOK.
    script.answers = {platform::IDNO, platform::IDYES};
    {
        platform::ScopedDialogs scope(script);
        EXPECT_EQ(
            platform::Dialogs().MessageBox(nullptr, "続けますか？", "t",
                                           platform::MB_YESNO | platform::MB_ICONEXCLAMATION | platform::MB_DEFBUTTON2),
            platform::IDNO);
        EXPECT_EQ(platform::Dialogs().MessageBox(nullptr, "b", "t", platform::MB_YESNO), platform::IDYES);
        EXPECT_EQ(platform::Dialogs().MessageBox(nullptr, "c", "t", platform::MB_OK), platform::IDOK);
        std::string path;
        // Filled while the scope is already installed: the scope has to work on this very object
        // for the answer to be seen. One answer serves the first request; the second finds none
        // and returns false.
        script.file_answers = {"/tmp/a.kif"};
        platform::FileDialogRequest req;
        req.save = true;
        EXPECT_TRUE(platform::Dialogs().AskFileName(nullptr, req, path));
        EXPECT_EQ(path, "/tmp/a.kif");
        EXPECT_FALSE(platform::Dialogs().AskFileName(nullptr, req, path));  // cancelled
    }
    // Asserted, not expected, because the lines below index into the list.
    ASSERT_EQ(script.shown.size(), 3u);
    EXPECT_EQ(script.shown[0].text, "続けますか？");
    // The mask keeps the icon and drops the button set and the default button. With the Windows
    // values, 0x4 | 0x30 | 0x100 is 0x134, and 0x134 & 0xf0 leaves 0x30.
    EXPECT_EQ(script.shown[0].flags & 0xf0, static_cast<unsigned>(platform::MB_ICONEXCLAMATION));
    // A request that ends in a cancel is recorded too.
    EXPECT_EQ(script.file_requests.size(), 2u);
    EXPECT_TRUE(script.file_requests[0].save);
    // The seam is restored: the scripted object is no longer asked.
    EXPECT_NE(&platform::Dialogs(), &script);
}

// A Windows filter is a run of label|patterns pairs closed by an extra bar. The pattern list of
// each pair, with spaces for semicolons, replaces the bracketed part of its label, and the pairs
// are joined by ";;".
TEST(Dialogs, WindowsFiltersBecomeQtFilters) {
    EXPECT_EQ(platform::QtFilterFromWindowsFilter("Image files (*.DIB, *.BMP)|*.DIB;*.BMP|All files (*.*)|*.*||"),
              "Image files (*.DIB *.BMP);;All files (*.*)");
    // A label without brackets gets its patterns appended in brackets.
    EXPECT_EQ(platform::QtFilterFromWindowsFilter("KIF|*.kif||"), "KIF (*.kif)");
    EXPECT_EQ(platform::QtFilterFromWindowsFilter(""), "");
}

// Owns the memory that Ref() points into, so a view is good only while the Picture lives and bits
// is not resized.
struct Picture {
    int w, h, stride;
    std::vector<uint8_t> bits;
    // 256 entries of four bytes, in the order blue, green, red and an unused byte.
    uint8_t colours[1024];
    platform::IndexedImageRef Ref() { return {w, h, stride, bits.data(), true, colours}; }
};

// Rows are padded to a multiple of four bytes: a width of 5 gives (5 + 3) & ~3 = 8, while 60 stays
// 60. All pixels start at index 0.
Picture MakePicture(int w, int h) {
    Picture p{w, h, (w + 3) & ~3, {}, {}};
    p.bits.assign(static_cast<size_t>(p.stride * h), 0);
    for (int i = 0; i < 256; ++i) {
        p.colours[4 * i] = static_cast<uint8_t>(i);            // blue
        p.colours[4 * i + 1] = static_cast<uint8_t>(255 - i);  // green
        p.colours[4 * i + 2] = 9;                              // red
        p.colours[4 * i + 3] = 0;
    }
    return p;
}

TEST(Image, IndexedPicturesBecomeQImagesTopRowFirst) {
    Picture p = MakePicture(5, 3);
    // The view is a temporary, but the write goes through its pointer into p.bits.
    p.Ref().Row(0)[1] = 7;  // top row
    p.Ref().Row(2)[4] = 200;
    const QImage img = platform::ToQImage(p.Ref());
    ASSERT_EQ(img.format(), QImage::Format_Indexed8);
    EXPECT_EQ(img.width(), 5);
    EXPECT_EQ(img.pixelIndex(1, 0), 7);
    // Index 7 has blue 7, green 255 - 7 = 248 and the fixed red 9.
    EXPECT_EQ(img.pixel(1, 0), qRgb(9, 248, 7));
    EXPECT_EQ(img.pixelIndex(4, 2), 200);
    // Of the 10 by 10 request only columns 3 to 4 and rows 1 to 2 exist. Pixel (1, 1) of the part
    // is therefore (4, 2) of the picture, the one set to 200.
    const QImage part = platform::ToQImage(p.Ref(), QRect(3, 1, 10, 10));  // clipped
    EXPECT_EQ(part.size(), QSize(2, 2));
    EXPECT_EQ(part.pixelIndex(1, 1), 200);
    EXPECT_TRUE(platform::ToQImage(p.Ref(), QRect(6, 0, 2, 2)).isNull());
}

TEST(Image, TextIsDrawnUnsmoothedInOneIndexInsideItsRectangle) {
    platform::EnsureApplication();
    Picture p = MakePicture(60, 30);
    // A background other than the ink's index 15, so that each pixel can be told as untouched or
    // inked.
    std::fill(p.bits.begin(), p.bits.end(), 3);
    platform::DrawTextIndexed(p.Ref(), QRect(5, 2, 40, 24), "先手", platform::JapaneseFontFamily(false), 20, false, 15,
                              platform::TextCenter | platform::TextVCenter);
    int inked = 0;
    for (int y = 0; y < 30; ++y)
        for (int x = 0; x < 60; ++x) {
            const uint8_t v = p.Ref().Row(y)[x];
            ASSERT_TRUE(v == 3 || v == 15) << "smoothed pixel " << int(v);  // two values only
            if (v == 15) {
                ++inked;
                EXPECT_TRUE(x >= 5 && x < 45 && y >= 2 && y < 26) << x << "," << y;
            }
        }
    // Without this the loop above would also pass when no text was drawn at all.
    EXPECT_GT(inked, 20);
    // Clipped at the picture's edge without writing outside it.
    platform::DrawTextIndexed(p.Ref(), QRect(50, 20, 40, 30), "後手", QString(), 20, true, 15, 0);
    SUCCEED();
}

TEST(Image, CanvasDrawsOnlyThePartOfThePictureThatExistsInPlace) {
    platform::EnsureApplication();
    Picture p = MakePicture(5, 3);
    // Gives the 15 pixels the values 1 to 15, each used once, so a shifted or swapped source pixel
    // shows up as a wrong colour.
    for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 5; ++x) p.Ref().Row(y)[x] = static_cast<uint8_t>(1 + x + 5 * y);
    const QRgb background = qRgb(1, 2, 3);
    auto draw = [&](int x, int y, int sx, int sy, int w, int h, int& lines) {
        QImage target(12, 12, QImage::Format_RGB32);
        target.fill(background);
        QPainter painter(&target);
        platform::Canvas canvas(painter);
        lines = canvas.DrawIndexed(x, y, p.Ref(), sx, sy, w, h);
        // Painting has to end before the image is handed out, since the painter still refers to
        // it.
        painter.end();
        return target;
    };
    // The colour of source pixel (x, y) as MakePicture's table shows it.
    auto colour = [](int x, int y) {
        const int i = 1 + x + 5 * y;
        return qRgb(9, 255 - i, i);
    };
    // Worked through for the third case: columns -2 to 1 and rows -1 to 1 are asked for at (4, 4).
    // Only columns 0 to 1 and rows 0 to 1 exist, so source pixel (0, 0) lands at (4 + 2, 4 + 1) =
    // (6, 5) and two lines are drawn.
    const struct {
        const char* what;
        int x, y, sx, sy, w, h;
        int lines;
        int first_x, first_y;  // where the drawn part's top-left source pixel lands
        int src_x, src_y, cols, rows;
    } cases[] = {
        {"whole", 2, 2, 0, 0, 5, 3, 3, 2, 2, 0, 0, 5, 3},
        {"inner part", 0, 0, 1, 1, 2, 2, 2, 0, 0, 1, 1, 2, 2},
        {"origin left of and above the picture", 4, 4, -2, -1, 4, 3, 2, 6, 5, 0, 0, 2, 2},
        {"part beyond the right and bottom", 1, 1, 3, 2, 10, 10, 1, 1, 1, 3, 2, 2, 1},
        {"empty part", 1, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0},
        {"zero width", 1, 1, 0, 0, 0, 3, 0, 0, 0, 0, 0, 0, 0},
        {"negative width", 6, 1, 4, 0, -3, 3, 0, 0, 0, 0, 0, 0, 0},
        {"negative height", 1, 6, 0, 2, 3, -2, 0, 0, 0, 0, 0, 0, 0},
        {"wholly outside", 1, 1, 5, 0, 3, 3, 0, 0, 0, 0, 0, 0, 0},
    };
    for (const auto& c : cases) {
        int lines = -1;
        const QImage t = draw(c.x, c.y, c.sx, c.sy, c.w, c.h, lines);
        EXPECT_EQ(lines, c.lines) << c.what;
        // The whole target is compared, not just the drawn part, so a stray pixel outside it fails
        // as well. With no columns or rows expected, all of it must still be background.
        for (int y = 0; y < 12; ++y)
            for (int x = 0; x < 12; ++x) {
                const int dx = x - c.first_x, dy = y - c.first_y;
                const bool drawn = dx >= 0 && dx < c.cols && dy >= 0 && dy < c.rows;
                const QRgb want = drawn ? colour(c.src_x + dx, c.src_y + dy) : background;
                ASSERT_EQ(t.pixel(x, y), want) << c.what << " at " << x << "," << y;
            }
    }
}

// From its corners the first rectangle has width 10 - 40 + 1 = -29 and height 5 - 20 + 1 = -14.
// The second is negative in width only.
TEST(Image, TextInAnUpsideDownRectangleDrawsNothing) {
    platform::EnsureApplication();
    Picture p = MakePicture(60, 30);
    std::fill(p.bits.begin(), p.bits.end(), 3);
    // Right above left and bottom above top: no area to write in.
    platform::DrawTextIndexed(p.Ref(), QRect(QPoint(40, 20), QPoint(10, 5)), "先手", QString(), 12, false, 15, 0);
    platform::DrawTextIndexed(p.Ref(), QRect(10, 10, -20, 8), "後手", QString(), 12, false, 15, 0);
    for (uint8_t v : p.bits) ASSERT_EQ(v, 3);
}

class Notified : public platform::Window {
public:
    int done = 0;

protected:
    intptr_t OnMessage(uint32_t m, uintptr_t, intptr_t) override {
        if (m == platform::MM_WOM_DONE) ++done;
        return 0;
    }
};

TEST(Wave, RecordingDevicePostsDoneAndKeepsTheBuffers) {
    platform::EnsureApplication();
    Notified win;
    platform::RecordingWaveOut dev(false);
    // The fields follow WAVEFORMATEX: PCM, one channel, 8000 samples a second of two bytes each,
    // hence 16000 bytes a second.
    platform::WaveFormat fmt{1, 1, 8000, 16000, 2, 16, 0};
    ASSERT_EQ(dev.Open(fmt, &win), platform::WaveOk);
    EXPECT_EQ(dev.Open(fmt, &win), platform::WaveError);  // one open at a time
    // The header only points at these bytes, so they have to outlive the playing.
    const uint8_t data[] = {1, 2, 3, 4};
    platform::WaveHeader h;
    h.data = data;
    h.length = 4;
    EXPECT_EQ(dev.Write(h), platform::WaveBadDevice);  // not prepared
    ASSERT_EQ(dev.Prepare(h), platform::WaveOk);
    ASSERT_EQ(dev.Write(h), platform::WaveOk);
    // Pumped first, so that a done message posted too early would have been counted by now. This
    // device holds the buffer until Finish() is called.
    platform::PumpEvents();
    EXPECT_EQ(win.done, 0);
    // Finish() completes the one waiting buffer; the second call has nothing left and says so.
    EXPECT_TRUE(dev.Finish());
    EXPECT_FALSE(dev.Finish());
    ASSERT_TRUE(platform::PumpUntil([&] { return win.done == 1; }, 2000));
    EXPECT_EQ(dev.played.at(0), std::vector<uint8_t>(data, data + 4));
    EXPECT_EQ(dev.Close(), platform::WaveOk);
    EXPECT_EQ(dev.last_format.nSamplesPerSec, 8000u);
}

TEST(Wave, NullDeviceRefusesToOpen) {
    platform::NullWaveOut none;
    platform::WaveFormat fmt{1, 1, 8000, 16000, 2, 16, 0};
    EXPECT_EQ(none.Open(fmt, nullptr), platform::WaveNoDriver);
}

// A machine may or may not have sound, so the test asks only for an object and for the refusal of
// a format, without naming the error code.
TEST(Wave, SystemDeviceIsUsableOrNull) {
    platform::EnsureApplication();
    auto dev = platform::CreateSystemWaveOut();
    ASSERT_NE(dev, nullptr);
    platform::WaveFormat bad{3, 1, 8000, 32000, 4, 32, 0};  // not PCM
    EXPECT_NE(dev->Open(bad, nullptr), platform::WaveOk);
}

TEST(Shell, MemoryDiskAndFolders) {
    EXPECT_GT(platform::PhysicalMemoryMb(), 0);
    EXPECT_GE(platform::FreeDiskMb("/"), 0);
    // A failed query gives -1, which keeps it apart from a full disk with 0.
    EXPECT_EQ(platform::FreeDiskMb("/nonexistent/folder"), -1);
    const auto m = platform::ReadMemoryFigures();
    EXPECT_GE(m.total_mb, m.avail_mb);
    EXPECT_FALSE(platform::OsVersionText().empty());
    const std::string exe = platform::ExecutableFolder();
    // back() on an empty string is undefined, so the test must stop here if there is none.
    ASSERT_FALSE(exe.empty());
    EXPECT_EQ(exe.back(), '/');
}

TEST(Shell, SecondInstanceActivatesTheFirst) {
    platform::EnsureApplication();
    // The process id keeps test runs at the same time from meeting under one name.
    const std::string name = "suirei-test-" + std::to_string(getpid());
    // Declared before first, whose callback refers to it, so that it is destroyed later.
    int activated = 0;
    platform::SingleInstance first(name);
    ASSERT_TRUE(first.Acquire([&] { ++activated; }));
    {
        platform::SingleInstance second(name);
        EXPECT_FALSE(second.Acquire([] {}));
    }
    // The second instance's failed Acquire() is what triggers the callback, which reaches the
    // first one through the event loop.
    ASSERT_TRUE(platform::PumpUntil([&] { return activated == 1; }, 3000));
}

}  // namespace

namespace {

TEST(Dialogs, ScriptedSeamAnswersWorkerThreads) {
    platform::ScriptedDialogs script;
    // The scripted answer comes back as it is, even though the box below offers only OK.
    script.answers = {platform::IDYES};
    platform::ScopedDialogs scope(script);
    int answer = 0;
    std::thread t([&] {
        answer = platform::Dialogs().MessageBox(nullptr, "メモリ不足で定跡ファイルが読み込めません", "t",
                                                platform::MB_OK | platform::MB_ICONEXCLAMATION);
    });
    // The join orders the worker's writes before the reads below, so answer needs no atomic.
    t.join();
    EXPECT_EQ(answer, platform::IDYES);
    ASSERT_EQ(script.shown.size(), 1u);
}

}  // namespace

#include <QAbstractButton>
#include <QPushButton>
#include <QApplication>
#include <QMessageBox>
#include <QTimer>

namespace {

// Presses the default button of the message box once it is shown and
// remembers what it showed.
struct BoxWatcher {
    QString text, title;
    QMessageBox::Icon icon = QMessageBox::NoIcon;
    int buttons = 0;
    // Must be called before the box opens, because MessageBox blocks until it is answered; the
    // timer then fires inside the box's own event loop. The timer refers to this object, which
    // therefore has to outlive it.
    void Arm() {
        QTimer::singleShot(10, [this] {
            auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            if (!box) {
                Arm();  // not shown yet
                return;
            }
            // Everything is copied before the click, since the box may be gone once it is
            // answered.
            text = box->text();
            title = box->windowTitle();
            icon = box->icon();
            buttons = static_cast<int>(box->buttons().size());
            if (box->defaultButton())
                box->defaultButton()->click();
            else
                box->reject();
        });
    }
};

TEST(Dialogs, QtMessageBoxesMapButtonsIconsAndDefaults) {
    platform::EnsureApplication();
    // Without MB_DEFBUTTON2 the first button is the default, so Yes/No answers IDYES; with it the
    // same pair answers IDNO.
    const struct {
        unsigned flags;
        int buttons;
        int answer;
        QMessageBox::Icon icon;
    } cases[] = {
        {platform::MB_OK | platform::MB_ICONEXCLAMATION, 1, platform::IDOK, QMessageBox::Warning},
        {platform::MB_YESNO | platform::MB_ICONEXCLAMATION | platform::MB_DEFBUTTON2, 2, platform::IDNO,
         QMessageBox::Warning},
        {platform::MB_YESNO | platform::MB_ICONQUESTION, 2, platform::IDYES, QMessageBox::Question},
        {platform::MB_YESNOCANCEL, 3, platform::IDYES, QMessageBox::NoIcon},
        {platform::MB_OKCANCEL | platform::MB_DEFBUTTON2 | platform::MB_ICONHAND, 2, platform::IDCANCEL,
         QMessageBox::Critical},
    };
    for (const auto& c : cases) {
        BoxWatcher w;
        w.Arm();
        EXPECT_EQ(platform::Dialogs().MessageBox(nullptr, "本文", "題", c.flags), c.answer) << c.flags;
        EXPECT_EQ(w.text, QString::fromUtf8("本文"));
        EXPECT_EQ(w.title, QString::fromUtf8("題"));
        EXPECT_EQ(w.icon, c.icon) << c.flags;
        EXPECT_EQ(w.buttons, c.buttons) << c.flags;
    }
}

TEST(Dialogs, QtMessageBoxFromAWorkerThreadIsShownOnTheUiThread) {
    platform::EnsureApplication();
    BoxWatcher w;
    w.Arm();
    // Written by the worker while this thread polls it. 0 means no answer yet, as the expected
    // IDNO is not 0.
    std::atomic<int> answer{0};
    std::thread t([&] {
        answer = platform::Dialogs().MessageBox(nullptr, "from the thread", "t",
                                                platform::MB_YESNO | platform::MB_DEFBUTTON2);
    });
    // This thread has to keep handling events, because the box is shown on it. Joining first would
    // leave both threads waiting for each other.
    EXPECT_TRUE(platform::PumpUntil([&] { return answer.load() != 0; }, 5000));
    t.join();
    EXPECT_EQ(answer.load(), platform::IDNO);
    EXPECT_EQ(w.text, QString::fromUtf8("from the thread"));
}

}  // namespace
