// The settings sheet of the program's main window, shown on the offscreen
// screen and driven through its real widgets: the controls are found by their
// object names (the resource numbers: "check1051", "list1058", "edit1166",
// "slider1059", "button1159", "text1167", "IDOK", "IDCANCEL", the tab widget
// "tabs"), clicked and typed into with synthetic mouse and key events, and the
// sheet is answered with OK or Cancel.
//
// By keyboard (what a script with xdotool sends): the sheet opens on the
// sound page; Ctrl+Tab goes to the next page ("デザイン" is the second), a
// page shown puts the focus on its first control, Tab walks on ("list1139"
// the piece set, then "list1058" the design), Up and Down choose the entry of
// the focused list, Enter presses OK.
#include <QCheckBox>
#include <QComboBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QMouseEvent>
#include <QPushButton>
#include <QSlider>
#include <QTabBar>
#include <QTabWidget>
#include <functional>
#include <map>

#include "app/commands.h"
#include "app/dialogs/option_pages.h"
#include "app/dialogs/option_sheet.h"
#include "app/main_frame.h"
#include "platform/text.h"
#include "records/usi.h"
#include "tests/app/game_start_test.h"
#include "tests/app/modal_helper.h"
#include "tests/app/picture_check.h"
#include "tests/app/view_input_util.h"

namespace {

namespace fs = std::filesystem;
using game_start_test::GameStartTest;

// ---- synthetic input ----

void SendClick(QWidget* w, QPoint p) {
    for (QEvent::Type type : {QEvent::MouseButtonPress, QEvent::MouseButtonRelease}) {
        const Qt::MouseButtons held = type == QEvent::MouseButtonPress ? Qt::LeftButton : Qt::NoButton;
        QMouseEvent e(type, QPointF(p), QPointF(w->mapToGlobal(p)), Qt::LeftButton, held, Qt::NoModifier);
        QApplication::sendEvent(w, &e);
    }
}

void SendKey(QWidget* w, int key, Qt::KeyboardModifiers modifiers = Qt::NoModifier, const QString& text = {}) {
    QKeyEvent press(QEvent::KeyPress, key, modifiers, text);
    QApplication::sendEvent(w, &press);
    QKeyEvent release(QEvent::KeyRelease, key, modifiers, text);
    QApplication::sendEvent(w, &release);
}

// The sheet as the user sees it: pages chosen by their tabs, controls by
// their names.
class Sheet {
public:
    explicit Sheet(COptionSheet& s) : s_(s) {}

    template <class T>
    T* Find(const char* name) const {
        T* w = s_.findChild<T*>(QString::fromUtf8(name));
        EXPECT_NE(w, nullptr) << name;
        return w;
    }
    QTabWidget& Tabs() const { return *s_.Tabs(); }
    COptionSheet& Dialog() const { return s_; }

    // Clicks the tab of the page that holds w.
    void ShowPageOf(QWidget* w) {
        for (int i = 0; i < Tabs().count(); ++i) {
            if (!Tabs().widget(i)->isAncestorOf(w)) continue;
            if (Tabs().currentIndex() != i) SendClick(Tabs().tabBar(), Tabs().tabBar()->tabRect(i).center());
            EXPECT_EQ(Tabs().currentIndex(), i);
            return;
        }
        ADD_FAILURE() << "no page holds " << w->objectName().toStdString();
    }
    // A check box is clicked on its box (a wide one has empty room beside
    // its text), anything else in its middle.
    void Click(const char* name) {
        QWidget* w = Find<QWidget>(name);
        ShowPageOf(w);
        const int h = w->height() / 2;
        SendClick(w, qobject_cast<QCheckBox*>(w) ? QPoint(h, h) : w->rect().center());
    }
    // The entry of a list, chosen with the keys: Home, then Down.
    void Choose(const char* name, int index) {
        auto* list = Find<QComboBox>(name);
        ShowPageOf(list);
        list->setFocus();
        SendKey(list, Qt::Key_Home);
        for (int i = 0; i < index; ++i) SendKey(list, Qt::Key_Down);
        EXPECT_EQ(list->currentIndex(), index) << name;
    }
    // Clears an edit with its keys and types text into it.
    void Type(const char* name, const QString& text) {
        auto* edit = Find<QLineEdit>(name);
        ShowPageOf(edit);
        SendClick(edit, edit->rect().center());
        SendKey(edit, Qt::Key_End);
        while (!edit->text().isEmpty()) SendKey(edit, Qt::Key_Backspace);
        for (const QChar c : text) SendKey(edit, Qt::Key_unknown, Qt::NoModifier, QString(c));
        EXPECT_EQ(edit->text(), text) << name;
    }
    void SliderKey(int key) {
        auto* slider = Find<QSlider>("slider1059");
        ShowPageOf(slider);
        SendKey(slider, key);
    }
    void Ok() { SendClick(Find<QPushButton>("IDOK"), Find<QPushButton>("IDOK")->rect().center()); }
    void Cancel() { SendClick(Find<QPushButton>("IDCANCEL"), Find<QPushButton>("IDCANCEL")->rect().center()); }
    bool Open() const { return s_.isVisible(); }

private:
    COptionSheet& s_;
};

// The settings the sheet edits, read from the game block (for the
// comparison of a whole set before and after).
std::map<std::string, std::string> Settings(const GameData& g) {
    std::map<std::string, std::string> s;
    for (int i = 0; i < 7; ++i) s["sound" + std::to_string(i)] = std::to_string(g.sound[i]);
    for (const auto& [name, value] : std::vector<std::pair<const char*, int>>{{"piece_set", g.piece_set},
                                                                              {"board_design", g.board_design},
                                                                              {"think_ahead", g.think_ahead},
                                                                              {"book_size", g.book_size},
                                                                              {"machine_speed", g.machine_speed},
                                                                              {"strategy", g.preferred_strategy},
                                                                              {"mate_memory", g.mate_memory},
                                                                              {"hint_level", g.hint_level},
                                                                              {"replay_speed", g.replay_speed},
                                                                              {"announce", g.announce_check},
                                                                              {"movable", g.show_movable}})
        s[name] = std::to_string(value);
    s["user_name"] = g.user_name;
    return s;
}

class OptionSheetTest : public GameStartTest {
protected:
    void SetUp() override {
        GameStartTest::SetUp();
        if (HasFatalFailure()) return;
        // The fixture's program runs without its window: this one with it.
        Stop();
        fs::create_directory_symlink(fs::path(SR_BIN_DIR) / "bitmaps", fs::path(install_) / "bitmaps");
        StartWindow();
    }

    // A run of the program with its main window; adjust changes the start-up
    // options first.
    void StartWindow(const std::function<void(StartupOptions&)>& adjust = {}) {
        app_ = std::make_unique<CSRS2App>();
        StartupOptions o = Options();
        o.show_window = true;
        if (adjust) adjust(o);
        ASSERT_TRUE(app_->InitInstance(std::move(o)));
        ASSERT_NE(app_->View(), nullptr);
        ASSERT_TRUE(platform::PumpUntil([&] { return Board().SizeIndex() >= 0 && Board().BackBuffer(); }, 10000));
        platform::PumpEvents();  // the first paint's maximising
        Game().user_name = "テスト太郎";
        scripted_.shown.clear();
    }
    void Restart(const std::function<void(StartupOptions&)>& adjust) {
        Stop();
        StartWindow(adjust);
    }

    CSRS2View& Board() { return *app_->View(); }
    CMainFrame& Frame() { return *app_->Frame(); }

    // Gives the settings command and lets act drive the open sheet; act must
    // end it (a sheet left open is cancelled, and the test fails).
    void RunSheet(const std::function<void(Sheet&)>& act, const std::function<void()>& command = {}) {
        bool ran = false;
        test_modal::WhenModal([&](QWidget* w) {
            auto* dialog = dynamic_cast<COptionSheet*>(w);
            ASSERT_NE(dialog, nullptr) << "another box is open: " << w->windowTitle().toStdString();
            ran = true;
            Sheet sheet(*dialog);
            act(sheet);
            if (sheet.Open()) {
                ADD_FAILURE() << "the sheet stayed open";
                dialog->reject();
            }
        });
        if (command)
            command();
        else
            Board().OnCommand(command::Options);
        EXPECT_TRUE(ran);
    }

    // A game between two users from the start, silent but for the piece sound.
    void StartTwoUserGame() {
        Game().ReplaceGame(std::make_unique<KifuList>(), std::make_unique<Banmen>());
        ASSERT_TRUE(FromSfen("lnsgkgsnl/1r5b1/ppppppppp/9/9/9/PPPPPPPPP/1B5R1/LNSGKGSNL b - 1", Game().position()));
        Game().player[0] = Game().player[1] = 0;
        for (ClockState& c : Game().clocks) c = ClockState{-1, 0, 0, 0, 0, 0, 0};
        for (int& s : Game().sound) s = 0;
        Game().sound[0] = Game().sound[5] = 1;
        Board().SetMode(ModeGame);
        SpokenItems();
    }
    void UserMove(const std::string& usi) {
        KifuMove m;
        ASSERT_TRUE(FromUsi(usi, Game().position(), m)) << usi;
        ASSERT_TRUE(Board().TrySetBusy());
        Board().ApplyMove(m, 0, 0);
        Board().ClearBusy();
    }
};

// ---- every page copies in and out ----

// A control and the setting it shows: the value copied in, what the user
// makes of it, the value stored on OK.
struct Setting {
    const char* control;
    std::function<int&(GameData&)> field;
    int in, out;
};

int& Sound(GameData& g, int i) { return g.sound[i]; }

const std::vector<Setting>& SettingTable() {
    static const std::vector<Setting> table = {
        // The sound page in an order the enabling rules allow: the wait
        // before its read-out switch, the voice switch last.
        {"check1062", [](GameData& g) -> int& { return Sound(g, 3); }, 1, 0},
        {"check1054", [](GameData& g) -> int& { return Sound(g, 4); }, 0, 1},
        {"check1040", [](GameData& g) -> int& { return Sound(g, 5); }, 1, 0},
        {"check1053", [](GameData& g) -> int& { return Sound(g, 6); }, 0, 1},
        {"check1055", [](GameData& g) -> int& { return Sound(g, 2); }, 0, 1},
        {"check1052", [](GameData& g) -> int& { return Sound(g, 1); }, 1, 0},
        {"check1051", [](GameData& g) -> int& { return Sound(g, 0); }, 1, 0},
        {"list1139", [](GameData& g) -> int& { return g.piece_set; }, 1, 0},
        {"list1058", [](GameData& g) -> int& { return g.board_design; }, 0, 1},
        {"check1140", [](GameData& g) -> int& { return g.think_ahead; }, 0, 1},
        {"list1164", [](GameData& g) -> int& { return g.book_size; }, 3, 1},
        {"list1165", [](GameData& g) -> int& { return g.preferred_strategy; }, 2, 1},
        {"list1083", [](GameData& g) -> int& { return g.hint_level; }, 0, 2},
        {"check1084", [](GameData& g) -> int& { return g.announce_check; }, 1, 0},
        {"check1122", [](GameData& g) -> int& { return g.show_movable; }, 0, 1},
    };
    return table;
}

void SetIn(GameData& g) {
    for (const Setting& s : SettingTable()) s.field(g) = s.in;
    g.machine_speed = 777;
    g.mate_memory = 100;
    g.replay_speed = 1000;
    g.user_name = "テスト太郎";
}

// Each control shows the value copied in.
void ExpectShown(Sheet& sheet) {
    for (const Setting& s : SettingTable()) {
        SCOPED_TRACE(s.control);
        if (s.control[0] == 'c')
            EXPECT_EQ(sheet.Find<QCheckBox>(s.control)->isChecked(), s.in != 0);
        else
            EXPECT_EQ(sheet.Find<QComboBox>(s.control)->currentIndex(), s.in);
    }
    EXPECT_EQ(sheet.Find<QLineEdit>("edit1162")->text(), "777");
    EXPECT_TRUE(sheet.Find<QLineEdit>("edit1162")->isReadOnly());
    EXPECT_EQ(sheet.Find<QLineEdit>("edit1166")->text(), "100");
    EXPECT_EQ(sheet.Find<QLabel>("text1167")->text(), QString::fromUtf8("( 8 ～ 992 MB)"));
    EXPECT_EQ(sheet.Find<QSlider>("slider1059")->value(), 5);
    EXPECT_EQ(sheet.Find<QLineEdit>("edit1060")->text(), QString::fromUtf8("テスト太郎"));
}

// The user changes every control.
void ChangeAll(Sheet& sheet) {
    for (const Setting& s : SettingTable()) {
        if (s.control[0] == 'c')
            sheet.Click(s.control);
        else
            sheet.Choose(s.control, s.out);
    }
    sheet.Type("edit1166", "64");
    sheet.SliderKey(Qt::Key_End);
    sheet.Type("edit1060", QString::fromUtf8("山田花子"));
}

TEST_F(OptionSheetTest, EveryPageCopiesInAndOKCopiesOut) {
    SetIn(Game());
    RunSheet([](Sheet& sheet) {
        EXPECT_EQ(sheet.Dialog().windowTitle(), QString::fromUtf8("各種設定"));
        QStringList tabs;
        for (int i = 0; i < sheet.Tabs().count(); ++i) tabs << sheet.Tabs().tabText(i);
        EXPECT_EQ(tabs, QStringList({"音声", "デザイン", "コンピュータ", "その他", "ユーザーの情報"}));
        EXPECT_EQ(sheet.Tabs().currentIndex(), 0);
        ExpectShown(sheet);
        ChangeAll(sheet);
        sheet.Ok();
    });
    for (const Setting& s : SettingTable()) EXPECT_EQ(s.field(Game()), s.out) << s.control;
    EXPECT_EQ(Game().mate_memory, 64);
    EXPECT_EQ(Game().replay_speed, 2000);
    EXPECT_EQ(Game().user_name, "山田花子");
    EXPECT_EQ(Game().machine_speed, 777);
    EXPECT_TRUE(scripted_.shown.empty());
}

TEST_F(OptionSheetTest, CancelStoresNothingButAReMeasuredSpeed) {
    for (const bool remeasure : {false, true}) {
        SCOPED_TRACE(remeasure ? "re-measured" : "not re-measured");
        SetIn(Game());
        const auto before = Settings(Game());
        RunSheet([&](Sheet& sheet) {
            ChangeAll(sheet);
            if (remeasure) {
                // The speed dialog runs inside the click; the fixture's
                // computer answers 1234.
                sheet.Click("button1159");
                EXPECT_EQ(sheet.Find<QLineEdit>("edit1162")->text(), "1234");
            }
            sheet.Cancel();
        });
        auto expected = before;
        if (remeasure) expected["machine_speed"] = "1234";
        EXPECT_EQ(Settings(Game()), expected);
    }
}

// ---- the replay-speed slider ----

// The slider's steps are 200 ms: a speed between them is kept while the
// slider is not moved; a moved slider stores its position x 200 (50 at 0).
TEST_F(OptionSheetTest, TheReplaySpeedChangesOnlyWhenTheSliderMoves) {
    struct Case {
        int speed;
        std::vector<int> keys;
        int shown, stored;
    };
    const std::vector<Case> cases = {
        {500, {}, 2, 500},
        {500, {Qt::Key_Home}, 2, 50},
        {500, {Qt::Key_End}, 2, 2000},
        {500, {Qt::Key_Right}, 2, 600},
        {500, {Qt::Key_Right, Qt::Key_Left}, 2, 400},
        {2000, {Qt::Key_PageDown}, 10, 1000},
        {50, {}, 0, 50},
        {130, {Qt::Key_Left}, 0, 130},  // a key at the end moves nothing
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.speed) + " and " + std::to_string(c.keys.size()) + " keys");
        Game().replay_speed = c.speed;
        RunSheet([&](Sheet& sheet) {
            EXPECT_EQ(sheet.Find<QSlider>("slider1059")->value(), c.shown);
            for (int key : c.keys) sheet.SliderKey(key);
            sheet.Ok();
        });
        EXPECT_EQ(Game().replay_speed, c.stored);
    }
}

TEST_F(OptionSheetTest, TheSliderRunsFromFastToSlowInTenSteps) {
    RunSheet([](Sheet& sheet) {
        const QSlider* slider = sheet.Find<QSlider>("slider1059");
        EXPECT_EQ(slider->minimum(), 0);
        EXPECT_EQ(slider->maximum(), 10);
        EXPECT_EQ(slider->singleStep(), 1);
        EXPECT_EQ(slider->pageStep(), 5);
        EXPECT_EQ(slider->tickInterval(), 1);
        EXPECT_NE(slider->tickPosition(), QSlider::NoTicks);
        sheet.Cancel();
    });
}

// ---- the sound page ----

TEST_F(OptionSheetTest, UncheckingTheVoiceSwitchDisablesTheSixAndKeepsTheirMarks) {
    for (int& s : Game().sound) s = 1;
    Game().sound[2] = 0;
    const char* six[] = {"check1052", "check1055", "check1062", "check1054", "check1040", "check1053"};
    RunSheet([&](Sheet& sheet) {
        for (const char* name : six) EXPECT_TRUE(sheet.Find<QCheckBox>(name)->isEnabled()) << name;
        sheet.Click("check1051");
        for (const char* name : six) EXPECT_FALSE(sheet.Find<QCheckBox>(name)->isEnabled()) << name;
        // A click on a disabled box changes nothing.
        sheet.Click("check1040");
        EXPECT_TRUE(sheet.Find<QCheckBox>("check1040")->isChecked());
        // Back on: the wait follows the read-out switch.
        sheet.Click("check1051");
        EXPECT_TRUE(sheet.Find<QCheckBox>("check1055")->isEnabled());
        sheet.Click("check1052");
        EXPECT_FALSE(sheet.Find<QCheckBox>("check1055")->isEnabled());
        EXPECT_TRUE(sheet.Find<QCheckBox>("check1062")->isEnabled());
        sheet.Click("check1052");
        sheet.Click("check1051");
        sheet.Ok();
    });
    EXPECT_EQ(std::vector<int>(Game().sound, Game().sound + 7), std::vector<int>({0, 1, 0, 1, 1, 1, 1}));
}

TEST_F(OptionSheetTest, WithoutAVoicePlayerEverySoundBoxIsDisabledAndKept) {
    Restart([](StartupOptions& o) {
        o.make_wave_out = [] {
            auto device = std::make_unique<platform::RecordingWaveOut>();
            device->open_result = platform::WaveError;
            return device;
        };
    });
    ASSERT_EQ(app_->VoicePlayer(), nullptr);
    const int sound[7] = {1, 0, 1, 0, 1, 0, 1};
    std::copy(sound, sound + 7, Game().sound);
    RunSheet([&](Sheet& sheet) {
        for (int id : COptionPageSound::SwitchIds) {
            const std::string name = "check" + std::to_string(id);
            QCheckBox* box = sheet.Find<QCheckBox>(name.c_str());
            EXPECT_FALSE(box->isEnabled()) << name;
            sheet.Click(name.c_str());
        }
        sheet.Ok();
    });
    EXPECT_EQ(std::vector<int>(Game().sound, Game().sound + 7), std::vector<int>(sound, sound + 7));
}

// The voice player reads the switches at each move: the piece sound turned
// off in the sheet is not heard on the next move.
TEST_F(OptionSheetTest, ThePieceSoundTurnedOffIsNotPlayedOnTheNextMove) {
    StartTwoUserGame();
    UserMove("7g7f");
    EXPECT_EQ(SpokenItems(), std::vector<std::vector<int>>({{0}}));
    RunSheet([](Sheet& sheet) {
        EXPECT_TRUE(sheet.Find<QCheckBox>("check1040")->isChecked());
        sheet.Click("check1040");
        sheet.Ok();
    });
    EXPECT_EQ(Game().sound[5], 0);
    UserMove("3c3d");
    EXPECT_EQ(Game().record().count(), 3);
    EXPECT_TRUE(SpokenItems().empty());
    // And on again.
    RunSheet([](Sheet& sheet) {
        sheet.Click("check1040");
        sheet.Ok();
    });
    UserMove("2g2f");
    EXPECT_EQ(SpokenItems(), std::vector<std::vector<int>>({{0}}));
}

// ---- the design page ----

// Pixels of the empty middle ranks where the back buffer differs from the
// design's layout picture at the layout's offset.
int MiddleMismatches(const CSRS2View& view, const CDib& board) {
    const DesignLayout& l = view.Design()->current;
    const CDib& back = *view.BackBuffer();
    int wrong = 0;
    for (int y = l.Value(10) + 3 * l.Value(8); y < l.Value(10) + 6 * l.Value(8); ++y)
        for (int x = l.Value(9); x < l.Value(9) + 9 * l.Value(7); ++x) {
            RGBQUAD shown{}, want{};
            back.GetPixelColor(x, y, shown);
            board.GetPixelColor(x - l.Value(5), y - l.Value(6), want);
            wrong += !(shown == want);
        }
    return wrong;
}

TEST_F(OptionSheetTest, ADesignChosenByKeyboardRedrawsTheBoardInIt) {
    ASSERT_GE(app_->Designs().DesignCount(), 2);
    ASSERT_EQ(Game().board_design, 0);
    const std::string bitmaps = (fs::path(install_) / "bitmaps").string() + "/";
    const std::unique_ptr<CDib> old_board = picture_check::Load(bitmaps + Board().Design()->current.layout_picture);
    ASSERT_TRUE(old_board);
    ASSERT_EQ(MiddleMismatches(Board(), *old_board), 0);
    Board().grab().save(QString::fromStdString(view_input_test::Artefact("options_design_before.png")));

    RunSheet([](Sheet& sheet) {
        auto focused = [&] { return sheet.Dialog().focusWidget(); };
        SendKey(focused(), Qt::Key_Tab, Qt::ControlModifier);
        platform::PumpEvents();  // the page takes the focus once shown
        EXPECT_EQ(sheet.Tabs().currentIndex(), 1);
        EXPECT_EQ(focused(), sheet.Find<QComboBox>("list1139"));
        SendKey(focused(), Qt::Key_Tab);
        EXPECT_EQ(focused(), sheet.Find<QComboBox>("list1058"));
        SendKey(focused(), Qt::Key_Down);
        EXPECT_EQ(sheet.Find<QComboBox>("list1058")->currentIndex(), 1);
        EXPECT_EQ(sheet.Find<QComboBox>("list1058")->currentText().toStdString(), "藍染");
        SendKey(focused(), Qt::Key_Return);
        EXPECT_FALSE(sheet.Open());
    });
    EXPECT_EQ(Game().board_design, 1);
    ASSERT_EQ(Board().Design(), app_->Designs().Design(1));
    EXPECT_EQ(Board().LastDrawMessage(), "");
    const std::unique_ptr<CDib> new_board = picture_check::Load(bitmaps + Board().Design()->current.layout_picture);
    ASSERT_TRUE(new_board);
    EXPECT_EQ(MiddleMismatches(Board(), *new_board), 0);
    EXPECT_GT(MiddleMismatches(Board(), *old_board), 0);
    const QImage after = Board().grab().toImage().convertToFormat(QImage::Format_RGB32);
    after.save(QString::fromStdString(view_input_test::Artefact("options_design_after.png")));
    // The window shows the new back buffer.
    EXPECT_EQ(after, view_input_test::BackBufferPicture(*Board().BackBuffer()));
}

// Pixels of the piece on a square where the back buffer differs from the
// piece's cell in the sheet (its key colour left out).
int PieceMismatches(const CSRS2View& view, const CDib& sheet, int file, int rank, int code) {
    const DesignLayout& l = view.Design()->current;
    const int g = ViewPictures::PieceSize(view.SizeIndex()), w = l.Value(7), h = l.Value(8);
    const int x0 = l.Value(9) + w * (9 - file) + (w - g) / 2, y0 = l.Value(10) + h * (rank - 1) + (h - g) / 2;
    const RGBQUAD key = picture_check::Rgb(136, 255, 8);
    int wrong = 0;
    for (int dy = 0; dy < g; ++dy)
        for (int dx = 0; dx < g; ++dx) {
            RGBQUAD want{}, shown{};
            if (!sheet.GetPixelColor((code & 15) * g + dx, (code >> 4) * g + dy, want) || want == key) continue;
            view.BackBuffer()->GetPixelColor(x0 + dx, y0 + dy, shown);
            wrong += !(shown == want);
        }
    return wrong;
}

TEST_F(OptionSheetTest, APieceSetChosenInTheSheetRedrawsThePieces) {
    ASSERT_GE(app_->Designs().PieceSetCount(), 2);
    auto sheet_of = [&](int set) {
        char name[64];
        std::snprintf(name, sizeof name, "%s%02d.bmp", app_->Designs().PieceSetFile(set)->c_str(),
                      ViewPictures::PieceSize(Board().SizeIndex()));
        return picture_check::Load((fs::path(install_) / "bitmaps" / name).string());
    };
    const std::unique_ptr<CDib> first = sheet_of(0), second = sheet_of(1);
    ASSERT_TRUE(first && second);
    // Sente's king on 5i and gote's rook on 8b.
    EXPECT_EQ(PieceMismatches(Board(), *first, 5, 9, 0x08), 0);
    EXPECT_EQ(PieceMismatches(Board(), *first, 8, 2, 0x17), 0);
    RunSheet([](Sheet& sheet) {
        sheet.Choose("list1139", 1);
        sheet.Ok();
    });
    EXPECT_EQ(Game().piece_set, 1);
    EXPECT_EQ(Game().board_design, 0);
    EXPECT_EQ(PieceMismatches(Board(), *second, 5, 9, 0x08), 0);
    EXPECT_EQ(PieceMismatches(Board(), *second, 8, 2, 0x17), 0);
    EXPECT_GT(PieceMismatches(Board(), *first, 5, 9, 0x08), 0);
    Board().grab().save(QString::fromStdString(view_input_test::Artefact("options_piece_set_after.png")));
}

TEST_F(OptionSheetTest, TheDesignListsOfferTheDesignsAndPieceSets) {
    Game().piece_set = 7;  // outside the list: the first is shown
    RunSheet([&](Sheet& sheet) {
        auto* sets = sheet.Find<QComboBox>("list1139");
        auto* designs = sheet.Find<QComboBox>("list1058");
        ASSERT_EQ(sets->count(), app_->Designs().PieceSetCount());
        for (int i = 0; i < sets->count(); ++i)
            EXPECT_EQ(sets->itemText(i).toStdString(), *app_->Designs().PieceSetName(i));
        ASSERT_EQ(designs->count(), app_->Designs().DesignCount());
        for (int i = 0; i < designs->count(); ++i)
            EXPECT_EQ(designs->itemText(i).toStdString(), app_->Designs().Design(i)->name);
        EXPECT_EQ(sets->currentIndex(), 0);
        EXPECT_EQ(designs->currentIndex(), 0);
        sheet.Ok();
    });
    EXPECT_EQ(Game().piece_set, 0);
}

// The page's design, else the game's, else the first; a piece set outside
// the list shows the first.
TEST(OptionPageDesign, TheListsSelectThePagesValueOrTheFallback) {
    platform::EnsureApplication();
    struct Case {
        int page_set, page_design, game_design;
        int set_shown, design_shown;
    };
    for (const Case& c :
         std::vector<Case>{{1, 2, 0, 1, 2}, {0, -1, 1, 0, 1}, {-1, 3, 2, 0, 2}, {2, 9, 7, 0, 0}, {1, -1, -1, 1, 0}}) {
        SCOPED_TRACE(std::to_string(c.page_set) + " " + std::to_string(c.page_design) + " " +
                     std::to_string(c.game_design));
        COptionPageDesign page({"一字駒", "二字駒"}, {"本榧", "藍染", "三"}, c.game_design);
        page.m_nPieceSet = c.page_set;
        page.m_nDesign = c.page_design;
        page.OnInitDialog();
        EXPECT_EQ(page.PieceSetList()->currentIndex(), c.set_shown);
        EXPECT_EQ(page.DesignList()->currentIndex(), c.design_shown);
        ASSERT_TRUE(page.SaveData());
        EXPECT_EQ(page.m_nPieceSet, c.set_shown);
        EXPECT_EQ(page.m_nDesign, c.design_shown);
    }
}

TEST(OptionPages, MembersStartEmptyOrOutsideTheirLists) {
    platform::EnsureApplication();
    const COptionPageSound sound(true);
    for (int v : sound.m_bSwitch) EXPECT_EQ(v, 0);
    const COptionPageDesign design({}, {}, 0);
    EXPECT_EQ(design.m_nPieceSet, -1);
    EXPECT_EQ(design.m_nDesign, -1);
    const COptionPageComputer computer({});
    EXPECT_EQ(std::vector<int>({computer.m_bThinkAhead, computer.m_nBookSize, computer.m_nSpeed, computer.m_nStrategy,
                                computer.m_nMemory, computer.m_nMemoryLimit}),
              std::vector<int>({0, -1, 0, -1, 0, 1024}));
    const COptionPageOther other;
    EXPECT_EQ(std::vector<int>({other.m_nHintLevel, other.m_nSlider, other.m_bAnnounceCheck, other.m_bShowMovable}),
              std::vector<int>({-1, 0, 0, 0}));
    EXPECT_EQ(COptionPageUser().m_strName, "");
}

// ---- the computer page ----

TEST_F(OptionSheetTest, AMemoryOutsideItsRangeKeepsTheSheetOpen) {
    Game().mate_memory = 100;
    RunSheet([&](Sheet& sheet) {
        for (const char* typed : {"7", "993", "abc", ""}) {
            SCOPED_TRACE(typed);
            scripted_.shown.clear();
            sheet.Type("edit1166", typed);
            sheet.Choose("list1083", 2);  // the other page is current when OK is pressed
            sheet.Ok();
            EXPECT_TRUE(sheet.Open());
            ASSERT_EQ(scripted_.shown.size(), 1u);
            EXPECT_EQ(scripted_.shown[0].text, "8 から 992 までの整数を入力してください。");
            EXPECT_EQ(sheet.Tabs().currentIndex(), 2);
            EXPECT_EQ(sheet.Dialog().focusWidget(), sheet.Find<QLineEdit>("edit1166"));
        }
        sheet.Type("edit1166", "992");
        sheet.Ok();
    });
    EXPECT_EQ(Game().mate_memory, 992);
    EXPECT_EQ(Game().hint_level, 2);
}

class OptionSheetMemory : public OptionSheetTest, public testing::WithParamInterface<std::pair<int, int>> {};

// The limit is the physical memory less 32 MB, or 8 MB below 40 MB.
TEST_P(OptionSheetMemory, TheLimitComesFromThePhysicalMemory) {
    const auto [physical, limit] = GetParam();
    Restart([physical](StartupOptions& o) { o.physical_memory_mb = [physical] { return int64_t{physical}; }; });
    RunSheet([&](Sheet& sheet) {
        EXPECT_EQ(sheet.Find<QLabel>("text1167")->text().toStdString(), "( 8 ～ " + std::to_string(limit) + " MB)");
        sheet.Type("edit1166", QString::number(limit + 1));
        sheet.Ok();
        EXPECT_TRUE(sheet.Open());
        ASSERT_EQ(scripted_.shown.size(), 1u);
        EXPECT_EQ(scripted_.shown[0].text, "8 から " + std::to_string(limit) + " までの整数を入力してください。");
        sheet.Type("edit1166", QString::number(limit));
        sheet.Ok();
    });
    EXPECT_EQ(Game().mate_memory, limit);
}

INSTANTIATE_TEST_SUITE_P(Limits, OptionSheetMemory,
                         testing::Values(std::pair{32, 8}, std::pair{39, 8}, std::pair{40, 8}, std::pair{128, 96}));

TEST_F(OptionSheetTest, TheComputerPageOffersItsLists) {
    RunSheet([](Sheet& sheet) {
        auto texts = [&](const char* name) {
            QStringList out;
            const QComboBox* list = sheet.Find<QComboBox>(name);
            for (int i = 0; i < list->count(); ++i) out << list->itemText(i);
            return out;
        };
        EXPECT_EQ(texts("list1164"), QStringList({"使用しない", "定跡（小）", "定跡（中）", "定跡（大）"}));
        EXPECT_EQ(texts("list1165"), QStringList({"おまかせ", "居飛車", "振り飛車"}));
        EXPECT_EQ(texts("list1083"), QStringList({"短慮", "普通", "熟慮"}));
        EXPECT_EQ(sheet.Find<QPushButton>("button1159")->text(), QString::fromUtf8("再測定"));
        sheet.Cancel();
    });
}

// ---- the user page ----

// The name is kept to 63 CP932 bytes, cut between whole characters.
TEST_F(OptionSheetTest, TheUserNameIsCutToWholeCharactersIn63Bytes) {
    const std::string two = "太";  // two bytes in CP932
    const std::string half = "ｱ";  // one byte in CP932, three in UTF-8
    std::string fits = "a" + half;
    for (int i = 0; i < 30; ++i) fits += two;
    fits += "b";
    ASSERT_EQ(platform::Utf8ToCp932(fits).size(), 63u);
    struct Case {
        std::string typed, stored;
    };
    const std::vector<Case> cases = {
        {std::string(62, 'x') + two, std::string(62, 'x')},  // the 63rd byte would be the first half
        {fits, fits},
        {fits + "c", fits},
        {std::string(63, 'y') + two, std::string(63, 'y')},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        RunSheet([&](Sheet& sheet) {
            sheet.Type("edit1060", QString::fromStdString(c.typed));
            sheet.Ok();
        });
        EXPECT_EQ(Game().user_name, c.stored);
        EXPECT_LE(platform::Utf8ToCp932(Game().user_name).size(), 63u);
    }
}

// ---- through the main window's menu (its view menu) ----

TEST_F(OptionSheetTest, TheMenuItemOpensTheSheet) {
    QAction* action = Frame().Action(command::Options);
    ASSERT_NE(action, nullptr);
    EXPECT_EQ(action->text(), QString::fromUtf8("各種設定(&O) ..."));
    // The item of the menu bar's menu that holds it.
    QMenu* menu = nullptr;
    for (QAction* top : Frame().menuBar()->actions())
        if (top->menu() && top->menu()->actions().contains(action)) menu = top->menu();
    ASSERT_NE(menu, nullptr);
    ASSERT_TRUE(platform::PumpUntil([&] { return action->isEnabled(); }, 5000));
    Game().hint_level = 1;
    RunSheet(
        [](Sheet& sheet) {
            sheet.Choose("list1083", 0);
            sheet.Ok();
        },
        [&] { action->trigger(); });
    EXPECT_EQ(Game().hint_level, 0);
}

}  // namespace
