// The start menu's dialog and panel on the built design data and pictures,
// driven offscreen with synthetic mouse events: its size and colours, the
// hover look, the press and choice of each item, the show-at-start toggle,
// missing pictures and picture names that leave the bitmaps folder.  The
// pictures of the menu go to the test artefacts.
#include <gtest/gtest.h>

#include <QKeyEvent>
#include <QTimer>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>

#include "app/dialogs/start_menu_dialog.h"
#include "app/dialogs/start_menu_wnd.h"
#include "app/view_pictures.h"
#include "platform/dialogs.h"
#include "platform/image.h"
#include "platform/qt_app.h"
#include "tests/app/start_menu_util.h"

namespace {

namespace fs = std::filesystem;
using namespace start_menu_test;

// Items whose click closes the menu with IDOK. Item 12, the option item, is in neither list, since
// a click on it toggles in place and leaves the dialog open.
constexpr int RespondingItems[] = {0, 2, 10, 11};
// Items that must ignore the mouse. WithSilentItems divides the panel's width by eight to give
// each of these its own strip, so a change in their number needs a change there too.
constexpr int SilentItems[] = {1, 3, 4, 5, 6, 7, 8, 9};

class StartMenuTest : public testing::Test {
protected:
    // The application object comes first because Qt widgets cannot be built without one. A failed
    // ASSERT here makes gtest skip the test body, so the tests may use menu_ and pictures_ without
    // checking them again.
    void SetUp() override {
        platform::EnsureApplication();
        ASSERT_TRUE(designs_.Load(BuiltInstallFolder() + "data/configV5.dat")) << designs_.LastError();
        // A copy, so that a test can change rectangles or the picture name without touching the
        // loaded design data.
        menu_ = designs_.Design(0)->menu;
        // The board view's colours, as the view hands them over.
        int setting = 0, size = 0, piece_set = 0;
        DesignData* design = ViewPictures::ChooseLayout(designs_, setting, 800, 600, size);
        ASSERT_NE(design, nullptr);
        std::string message;
        ASSERT_TRUE(pictures_.Load(BuiltInstallFolder(), designs_, *design, piece_set, size, message)) << message;
        CPalette palette;
        // The palette is dropped when SetUp returns. What can last of this call is its effect on
        // the colour table of pictures_, which Dialog hands to each menu.
        CreateIdentityPalette(palette, pictures_.ColorTable());
    }

    // Builds the dialog from menu_ as it stands at the call, so a test that changes the record
    // must do so first. The folder needs its closing "/", as BuiltInstallFolder has it.
    std::unique_ptr<CStartMenuDialog> Dialog(int option, const std::string& folder = BuiltInstallFolder()) {
        return std::make_unique<CStartMenuDialog>(menu_, folder, pictures_.ColorTable(), option);
    }

    // Runs the dialog modally; act drives it once it is shown (a dialog still
    // open ten seconds later is closed and the test fails).
    static int RunModal(CStartMenuDialog& d, std::function<void(CStartMenuDialog&)> act) {
        // Queued before DoModal, so it fires once the modal event loop runs. An ASSERT failing
        // inside act returns from the lambda only and skips its closing Escape or click; the
        // dialog then stays open until the timer below closes it.
        QTimer::singleShot(0, &d, [&d, act] { act(d); });
        // With the dialog as context object, this timer dies with it and cannot fire into a later
        // test. The -5 differs from both IDOK and IDCANCEL, so the callers' checks on the result
        // fail as well.
        QTimer::singleShot(10000, &d, [&d] {
            ADD_FAILURE() << "the start menu was still open";
            d.done(-5);
        });
        return d.DoModal();
    }
    // Sends the key straight to the dialog, whatever has the focus. sendEvent delivers before it
    // returns, so the event can live on the stack.
    static void Escape(CStartMenuDialog& d) {
        QKeyEvent press(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
        QApplication::sendEvent(&d, &press);
    }
    // A point of the panel in no item's rectangle.
    static QPoint FreePoint(const CStartMenuWnd& panel) {
        // Searches from the bottom row upwards, as WithSilentItems fills the top of the panel with
        // strips. If the items cover everything the result is (-1, -1), a point outside the panel.
        for (int y = panel.height() - 1; y >= 0; --y)
            for (int x = 0; x < panel.width(); ++x)
                if (panel.ItemAt(x, y, false) == CStartMenuWnd::NoItem) return QPoint(x, y);
        return QPoint(-1, -1);
    }
    // The record with the items that do not respond given rectangles of
    // their own: strips side by side above item 0.
    StartMenuRecord WithSilentItems() const {
        StartMenuRecord m = menu_;
        // Integer division can leave up to seven columns free at the right: a width of 645 gives
        // strips of 80 that end at 640. Right and bottom edges are exclusive, so the strips
        // neither overlap each other nor reach into item 0's top row.
        const int top = m.items[0].top, w = m.width / 8;
        // With at least eight rows the centre of a strip, at top / 2, lies well inside it.
        EXPECT_GE(top, 8) << "no room above item 0";
        int i = 0;
        for (int item : SilentItems) {
            m.items[item] = DesignRect{i * w, 0, (i + 1) * w, top};
            ++i;
        }
        return m;
    }

    DesignSet designs_;
    StartMenuRecord menu_;
    ViewPictures pictures_;
};

TEST_F(StartMenuTest, ShowsTheNormalPictureAtItsSizeInItsOwnColours) {
    // Both start values are run because the option item is drawn lit whenever the option is on,
    // even with no mouse over the panel.
    for (int option : {0, 1}) {
        auto d = Dialog(option);
        const int result = RunModal(*d, [&](CStartMenuDialog& dlg) {
            CStartMenuWnd& panel = dlg.Panel();
            EXPECT_EQ(dlg.windowTitle().toStdString(), "翠嶺将棋２Olva①段位戦記");
            EXPECT_EQ(dlg.size(), QSize(menu_.width, menu_.height));
            EXPECT_EQ(panel.geometry(), QRect(0, 0, menu_.width, menu_.height));
            ASSERT_NE(panel.NormalPicture(), nullptr) << panel.LoadError();
            ASSERT_NE(panel.HighlightedPicture(), nullptr);
            // Only the entries below FirstSlot are compared with the board view's table; nothing
            // is asked here of the later ones.
            for (int i = 0; i < CStartMenuWnd::FirstSlot; ++i)
                EXPECT_EQ(panel.ColorTable()[i], pictures_.ColorTable()[i]) << "slot " << i;
            // grab paints the dialog at once, so the surface is examined after at least one paint.
            const QPixmap shown = dlg.grab();
            ASSERT_NE(panel.Surface(), nullptr);
            EXPECT_TRUE(ShowsOnlyLit(panel, option ? CStartMenuWnd::OptionItem : -1));
            // The merged picture shows the file's own colours.
            if (!option) {
                // Compared as RGB32 and not by index, because the file read here has its own
                // colour table, while the panel's pictures use the panel's. With the option on,
                // the option rectangle comes from the highlighted picture, so this holds only for
                // option 0.
                CDib file;
                ASSERT_EQ(file.Open(BuiltInstallFolder() + "bitmaps/" + menu_.picture + "0.bmp"), 1);
                const QImage shown_colours = panel.ShownImage().convertToFormat(QImage::Format_RGB32);
                EXPECT_EQ(shown_colours, platform::ToQImage(DibImageRef(file)).convertToFormat(QImage::Format_RGB32));
                // And the window shows them.
                EXPECT_EQ(shown.toImage().convertToFormat(QImage::Format_RGB32), shown_colours);
            }
            shown.save(QString::fromStdString(
                ArtefactPath(option ? "start_menu_option_on.png" : "start_menu_normal.png").string()));
            Escape(dlg);
        });
        EXPECT_EQ(result, platform::IDCANCEL);
        // The dialog is owned outside RunModal, so its panel can still be asked after the modal
        // loop has ended.
        EXPECT_EQ(d->Panel().ChosenItem(), -1);
        EXPECT_EQ(d->Panel().Option(), option);
    }
}

TEST_F(StartMenuTest, HoverLightsOnlyTheRespondingItemsAndRestoresTheLastOne) {
    // Must precede Dialog, which takes its rectangles from menu_.
    menu_ = WithSilentItems();
    auto d = Dialog(0);
    const int result = RunModal(*d, [&](CStartMenuDialog& dlg) {
        CStartMenuWnd& panel = dlg.Panel();
        // Paints once before the first comparison, since ShowsOnlyLit returns false while there is
        // no surface.
        dlg.grab();
        for (int item : SilentItems) {
            MoveTo(dlg, Centre(menu_.items[item]));
            EXPECT_EQ(panel.HoverItem(), -1) << item;
            EXPECT_TRUE(ShowsOnlyLit(panel, -1)) << item;
            // Nor does a click there do anything.
            Click(dlg, Centre(menu_.items[item]));
            EXPECT_EQ(panel.ChosenItem(), -1) << item;
            EXPECT_TRUE(dlg.isVisible());
        }
        MoveTo(dlg, Centre(menu_.items[2]));
        EXPECT_EQ(panel.HoverItem(), 2);
        EXPECT_TRUE(ShowsOnlyLit(panel, 2));
        dlg.grab().save(QString::fromStdString(ArtefactPath("start_menu_hover.png").string()));
        // Moves directly from item 2 to item 10 with no free point between, so the panel must
        // restore the old item and light the new one on a single move.
        MoveTo(dlg, Centre(menu_.items[10]));
        EXPECT_EQ(panel.HoverItem(), 10);
        EXPECT_TRUE(ShowsOnlyLit(panel, 10)) << "item 2 restored, item 10 lit";
        // The option item is hovered but only its state is drawn.
        MoveTo(dlg, Centre(menu_.items[12]));
        EXPECT_EQ(panel.HoverItem(), 12);
        EXPECT_TRUE(ShowsOnlyLit(panel, -1));
        MoveTo(dlg, Centre(menu_.items[0]));
        EXPECT_TRUE(ShowsOnlyLit(panel, 0));
        MoveTo(dlg, FreePoint(panel));
        EXPECT_EQ(panel.HoverItem(), -1);
        EXPECT_TRUE(ShowsOnlyLit(panel, -1));
        Escape(dlg);
    });
    EXPECT_EQ(result, platform::IDCANCEL);
}

TEST_F(StartMenuTest, EachRespondingItemIsChosenByItsClick) {
    // A choice ends the modal loop, so each item gets a fresh dialog. Option 1 shows that choosing
    // an item leaves the option as it was.
    for (int item : RespondingItems) {
        auto d = Dialog(1);
        // -2 is neither an item nor the -1 for none, so a press that was never read cannot pass
        // for a result.
        int pressed = -2;
        const int result = RunModal(*d, [&](CStartMenuDialog& dlg) {
            const QPoint p = Centre(menu_.items[item]);
            MoveTo(dlg, p);
            SendMouse(dlg, QEvent::MouseButtonPress, p);
            // Read between press and release, while the button is still down; the release makes
            // the choice and closes the dialog.
            pressed = dlg.Panel().PressedItem();
            SendMouse(dlg, QEvent::MouseButtonRelease, p);
        });
        EXPECT_EQ(pressed, item);
        EXPECT_EQ(result, platform::IDOK) << item;
        EXPECT_EQ(d->Panel().ChosenItem(), item);
        EXPECT_EQ(d->Panel().Option(), 1);
    }
}

TEST_F(StartMenuTest, PressOnOneItemAndReleaseOnAnotherChoosesNothing) {
    auto d = Dialog(0);
    const int result = RunModal(*d, [&](CStartMenuDialog& dlg) {
        CStartMenuWnd& panel = dlg.Panel();
        const QPoint from = Centre(menu_.items[0]), to = Centre(menu_.items[2]);
        MoveTo(dlg, from);
        SendMouse(dlg, QEvent::MouseButtonPress, from);
        EXPECT_EQ(panel.PressedItem(), 0);
        // The held button must be passed explicitly, because SendMouse reports no button down on a
        // plain move and the panel would see no drag.
        SendMouse(dlg, QEvent::MouseMove, to, Qt::LeftButton);
        EXPECT_EQ(panel.HoverItem(), 0) << "the look stays while the button is down";
        EXPECT_TRUE(ShowsOnlyLit(panel, 0));
        SendMouse(dlg, QEvent::MouseButtonRelease, to);
        EXPECT_EQ(panel.ChosenItem(), -1);
        EXPECT_EQ(panel.PressedItem(), -1);
        EXPECT_TRUE(dlg.isVisible());
        // No further move is sent: the release itself carries the new position, and the hover must
        // change from 0 to 2 on that event alone.
        EXPECT_EQ(panel.HoverItem(), 2) << "the look follows the mouse after the release";
        EXPECT_TRUE(ShowsOnlyLit(panel, 2));
        Escape(dlg);
    });
    EXPECT_EQ(result, platform::IDCANCEL);
    EXPECT_EQ(d->Panel().ChosenItem(), -1);
}

TEST_F(StartMenuTest, TheOptionItemTogglesInPlaceAndEscapeKeepsTheToggle) {
    for (int option : {0, 1}) {
        // Up to three clicks take the option there, back and there again. From option 1, three
        // clicks give 0, 1, 0, which matches (1 + 3) % 2 = 0 at the end.
        for (int clicks : {1, 2, 3}) {
            auto d = Dialog(option);
            const int result = RunModal(*d, [&](CStartMenuDialog& dlg) {
                CStartMenuWnd& panel = dlg.Panel();
                dlg.grab();
                for (int i = 1; i <= clicks; ++i) {
                    Click(dlg, Centre(menu_.items[12]));
                    const int now = (option + i) % 2;
                    EXPECT_EQ(panel.Option(), now);
                    // The mouse still rests on item 12 after the click, so the look must follow
                    // the option's state and not the hover.
                    EXPECT_TRUE(ShowsOnlyLit(panel, now ? 12 : -1));
                    EXPECT_TRUE(dlg.isVisible());
                    EXPECT_EQ(panel.ChosenItem(), -1);
                }
                Escape(dlg);
            });
            EXPECT_EQ(result, platform::IDCANCEL);
            EXPECT_EQ(d->Panel().Option(), (option + clicks) % 2) << option << " " << clicks;
        }
    }
}

// An install folder of the test with the named files of the built bitmaps
// folder copied to the given paths under it.
class StartMenuFolderTest : public StartMenuTest {
protected:
    // The base SetUp runs first to fill menu_ and pictures_. The folder is named after the running
    // test, so tests of this fixture do not share one, and leftovers of an earlier run are removed
    // before use.
    void SetUp() override {
        StartMenuTest::SetUp();
        folder_ = fs::path(testing::TempDir()) /
                  ("start_menu_" + std::string(testing::UnitTest::GetInstance()->current_test_info()->name()));
        fs::remove_all(folder_);
        fs::create_directories(folder_ / "bitmaps");
        // From here on message boxes go to scripted_, which records them in shown; without this a
        // missing picture would bring up a box in the middle of the test.
        dialogs_ = std::make_unique<platform::ScopedDialogs>(scripted_);
    }
    void TearDown() override {
        // Ends the redirection while scripted_ still exists. The member order below, with dialogs_
        // after scripted_, gives the same order on destruction.
        dialogs_.reset();
        fs::remove_all(folder_);
    }
    // Takes a path relative to folder_; an absolute one would replace folder_ in the join.
    // Existing files are overwritten because tests copy to the same place more than once.
    void Copy(const std::string& built, const fs::path& to) {
        fs::create_directories((folder_ / to).parent_path());
        fs::copy_file(fs::path(BuiltInstallFolder()) / "bitmaps" / built, folder_ / to,
                      fs::copy_options::overwrite_existing);
    }
    std::string Folder() const { return folder_.string() + "/"; }

    fs::path folder_;
    platform::ScriptedDialogs scripted_;
    std::unique_ptr<platform::ScopedDialogs> dialogs_;
};

TEST_F(StartMenuFolderTest, MissingPicturesGiveTheMessageAndABlackPanelWhoseItemsStillRespond) {
    const std::string normal = menu_.picture + "0.bmp", lit = menu_.picture + "3.bmp";
    // Neither picture, only the normal one, only the highlighted one.
    for (const std::vector<std::string>& present :
         {std::vector<std::string>{}, std::vector<std::string>{normal}, std::vector<std::string>{lit}}) {
        // Removes the folder itself, and Copy makes it again when needed, so in the first round
        // there is no bitmaps folder at all.
        fs::remove_all(folder_ / "bitmaps");
        for (const auto& f : present) Copy(f, fs::path("bitmaps") / f);
        for (int item : RespondingItems) {
            // Cleared for each dialog, so the count of one below means one message per dialog
            // built.
            scripted_.shown.clear();
            auto d = Dialog(1, Folder());
            const int result = RunModal(*d, [&](CStartMenuDialog& dlg) {
                CStartMenuWnd& panel = dlg.Panel();
                // Both must be null even when one of the files is there: the pictures count as a
                // pair, and half of it is not used.
                EXPECT_EQ(panel.NormalPicture(), nullptr);
                EXPECT_EQ(panel.HighlightedPicture(), nullptr);
                const QPixmap shown = dlg.grab();
                ASSERT_NE(panel.Surface(), nullptr);
                const QImage image = panel.ShownImage();
                ASSERT_EQ(image.size(), QSize(menu_.width, menu_.height));
                // The option is on in this test, so black everywhere also shows that no option
                // state is drawn without the pictures.
                bool black = true;
                for (int y = 0; y < image.height(); ++y)
                    for (int x = 0; x < image.width(); ++x) black = black && image.pixel(x, y) == qRgb(0, 0, 0);
                EXPECT_TRUE(black);
                EXPECT_EQ(dlg.size(), QSize(menu_.width, menu_.height));
                if (item == 0 && present.empty())
                    shown.save(QString::fromStdString(ArtefactPath("start_menu_missing.png").string()));
                Click(dlg, Centre(menu_.items[item]));
            });
            EXPECT_EQ(result, platform::IDOK);
            EXPECT_EQ(d->Panel().ChosenItem(), item);
            ASSERT_EQ(scripted_.shown.size(), 1u);
            EXPECT_EQ(scripted_.shown[0].text,
                      "背景画像を読み込めません。bitmaps フォルダ以下か、設定ファイルが壊れている可能性があります。");
            EXPECT_EQ(scripted_.shown[0].flags, platform::MB_OK | platform::MB_ICONEXCLAMATION);
        }
    }
}

// Names that would reach a file outside the bitmaps folder (or in a folder
// below it) are refused as missing pictures are, though the files are there.
TEST_F(StartMenuFolderTest, PictureNamesWithSeparatorsOrDotDotAreRefused) {
    const std::string base = menu_.picture;
    // Each name is paired with the place where it would really find its files, so a refusal cannot
    // be mistaken for a missing file. "../" + base, for instance, leads from bitmaps back to the
    // install folder. The last name ends up in bitmaps itself, which shows that the form of the
    // name decides and not where it leads.
    struct Case {
        std::string name;  // the design file's base name
        fs::path where;    // where its files lie under the install folder
    } cases[] = {
        {"../" + base, base},
        {"sub/" + base, fs::path("bitmaps") / "sub" / base},
        {"sub\\" + base, fs::path("bitmaps") / ("sub\\" + base)},
        {"./../bitmaps/" + base, fs::path("bitmaps") / base},
    };
    for (const Case& c : cases) {
        for (const char* n : {"0.bmp", "3.bmp"}) Copy(base + n, c.where.string() + n);
        menu_.picture = c.name;
        scripted_.shown.clear();
        auto d = Dialog(0, Folder());
        RunModal(*d, [&](CStartMenuDialog& dlg) {
            EXPECT_EQ(dlg.Panel().NormalPicture(), nullptr) << c.name;
            Escape(dlg);
        });
        ASSERT_EQ(scripted_.shown.size(), 1u) << c.name;
        EXPECT_EQ(scripted_.shown[0].text, CStartMenuWnd::MissingPictureMessage);
        // The user sees the same message as for missing pictures; only LoadError tells the two
        // apart.
        EXPECT_NE(d->Panel().LoadError().find("not a plain file name"), std::string::npos) << d->Panel().LoadError();
    }
    // The plain name in the same folder loads.
    menu_.picture = base;
    // The last case above already put these files here, so this copy relies on Copy overwriting.
    Copy(base + "0.bmp", fs::path("bitmaps") / (base + "0.bmp"));
    Copy(base + "3.bmp", fs::path("bitmaps") / (base + "3.bmp"));
    scripted_.shown.clear();
    auto d = Dialog(0, Folder());
    RunModal(*d, [&](CStartMenuDialog& dlg) {
        EXPECT_NE(dlg.Panel().NormalPicture(), nullptr);
        Escape(dlg);
    });
    EXPECT_TRUE(scripted_.shown.empty());
}

}  // namespace
