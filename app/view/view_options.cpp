// The settings sheet (command 32784, start-menu item 10): the settings are
// copied into the pages, the sheet runs, and OK copies them back; a new
// design or piece set reloads the pictures and redraws the board.
#include <string>
#include <vector>

#include "app/dialogs/option_pages.h"
#include "app/dialogs/option_sheet.h"
#include "app/srs2_app.h"
#include "app/view/srs2_view.h"
#include "platform/dialogs.h"
#include "platform/text.h"
#include "records/game_data.h"

namespace {

int ZeroOrOne(int value) { return value != 0 ? 1 : 0; }

}  // namespace

int CSRS2View::ReplaySpeedFor(int slider) { return slider == 0 ? 50 : slider * ReplaySpeedStep; }

void CSRS2View::OnOptions() {
    GameData& g = Game();
    const DesignSet& designs = App().Designs();
    std::vector<std::string> design_names;
    for (const DesignData* d = designs.Head(); d; d = d->next.get()) design_names.push_back(d->name);

    COptionSheet sheet("各種設定", this);
    auto* sound = new COptionPageSound(App().VoicePlayer() != nullptr);
    auto* design = new COptionPageDesign(designs.PieceSetNames(), design_names, g.board_design);
    auto* computer = new COptionPageComputer([this](platform::WindowHandle w) { App().RequestSpeedMeasurement(w); });
    auto* other = new COptionPageOther;
    auto* user = new COptionPageUser;
    sheet.AddPage(sound, "音声");
    sheet.AddPage(design, "デザイン");
    sheet.AddPage(computer, "コンピュータ");
    sheet.AddPage(other, "その他");
    sheet.AddPage(user, "ユーザーの情報");

    // Copy in.
    for (int i = 0; i < COptionPageSound::SwitchCount; ++i) sound->m_bSwitch[i] = g.sound[i];
    design->m_nPieceSet = g.piece_set >= 0 && g.piece_set < designs.PieceSetCount() ? g.piece_set : 0;
    design->m_nDesign = g.board_design;
    computer->m_bThinkAhead = g.think_ahead;
    computer->m_nBookSize = g.book_size;
    computer->m_nStrategy = g.preferred_strategy;
    computer->m_nSpeed = g.machine_speed;
    computer->m_nMemory = g.mate_memory;
    computer->m_nMemoryLimit = GameData::MateMemoryFor(App().PhysicalMemoryMb());
    other->m_nHintLevel = g.hint_level;
    other->m_nSlider = g.replay_speed / ReplaySpeedStep;
    other->m_bAnnounceCheck = g.announce_check;
    other->m_bShowMovable = g.show_movable;
    user->m_strName = g.user_name;

    const int result = sheet.DoModal();
    // A re-measured speed is kept even when the sheet is cancelled.
    g.machine_speed = computer->m_nSpeed;
    if (result != platform::IDOK) return;

    // Copy out.
    for (int i = 0; i < COptionPageSound::SwitchCount; ++i) g.sound[i] = ZeroOrOne(sound->m_bSwitch[i]);
    const bool pictures_changed = g.piece_set != design->m_nPieceSet || g.board_design != design->m_nDesign;
    g.piece_set = design->m_nPieceSet;
    g.board_design = design->m_nDesign;
    g.think_ahead = computer->m_bThinkAhead;
    g.book_size = computer->m_nBookSize;
    g.preferred_strategy = computer->m_nStrategy;
    g.mate_memory = computer->m_nMemory;
    g.hint_level = other->m_nHintLevel;
    g.announce_check = other->m_bAnnounceCheck;
    g.show_movable = other->m_bShowMovable;
    // The slider has steps of 200 ms: a speed between them (500 ms at the
    // start) is kept until the user moves the slider.
    if (other->SliderMoved()) g.replay_speed = ReplaySpeedFor(other->m_nSlider);
    g.user_name = platform::CutUtf8ToCp932Width(user->m_strName, NameLimit);

    if (pictures_changed && PrepareGraphics()) update();
}
