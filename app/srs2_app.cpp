#include "app/srs2_app.h"

#include "app/dialogs/start_menu_dialog.h"

#include <QApplication>
#include <cstdio>
#include <new>

#include "app/commands.h"
#include "app/computer/comp_call.h"
#include "app/dialogs/about_dialog.h"
#include "app/dialogs/speed_dialog.h"
#include "app/main_frame.h"
#include "app/srs2_doc.h"
#include "app/startup_messages.h"
#include "app/view/srs2_view.h"
#include "platform/dialogs.h"

namespace {

// The web pages of the help menu; the profile may name others
// ("Settings" "PublisherWeb" and "DeveloperWeb").
constexpr const char* PublisherPage = "https://www.example.com/seiran/";
constexpr const char* DeveloperPage = "https://www.example.com/mizunagi/";

std::string Format2(const char* format, long long a, long long b) {
    char text[2048];
    std::snprintf(text, sizeof text, format, static_cast<int>(a), static_cast<int>(b));
    return text;
}

}  // namespace

static_assert(CSpeedDialog::WM_SPEEDMEASURED == WM_COMPUTER_SPEED);

bool ResourcesBelowMinimum(int64_t memory_mb, int64_t free_disk_mb) {
    // The message names 32 MB; the test has always been 30.
    return memory_mb < 30 || (free_disk_mb >= 0 && free_disk_mb < 50);
}

CSRS2App::CSRS2App() : doc_(std::make_unique<CSRS2Doc>(game_)) {}

CSRS2App::CSRS2App(std::string install_folder)
    : doc_(std::make_unique<CSRS2Doc>(game_)), install_folder_(std::move(install_folder)) {}

CSRS2App::~CSRS2App() { Shutdown(); }

void CSRS2App::Message(const std::string& text) {
    platform::Dialogs().MessageBox(frame_.get(), text, platform::AppTitle,
                                   platform::MB_OK | platform::MB_ICONEXCLAMATION);
}

bool CSRS2App::InitInstance(StartupOptions options) {
    options_ = std::move(options);

    // 1. One copy per user: a second one raises the first and ends silently.
    single_instance_ = std::make_unique<platform::SingleInstance>(options_.instance_name);
    if (!single_instance_->Acquire([this] { Activate(); })) {
        single_instance_.reset();
        return false;
    }
    // 2. Memory and disk.
    if (!CheckResources()) return false;
    // 3. The profile under "MZN" and the recent files.
    profile_ = std::make_unique<platform::Profile>();
    recent_files_.Load(*profile_);
    // 4. The install folder.
    if (!options_.install_folder.empty()) {
        install_folder_ = options_.install_folder;
        if (install_folder_.back() != '/') install_folder_ += '/';
    } else if (!GetExeFolder()) {
        Message(startup_message::NoInstallFolder);
        return false;
    }
    // 5, 6. The screen designs.
    show_start_menu = 1;
    if (!LoadDesignData()) {
        Message(startup_message::DesignDataFailed);
        return false;
    }
    // 7. The dojo table.
    if (!LoadTrainingTable()) {
        Message(startup_message::TrainingTableFailed);
        return false;
    }
    // 8. Settings.
    LoadSettings();
    // 9. The computer thread.
    if (!StartComputer()) {
        Message(startup_message::ComputerThreadFailed);
        StopComputer();
        return false;
    }
    // 10. The machine's speed, when none is stored; 11. the dojo entry for it.
    MeasureSpeedIfNeeded();
    training_.SelectBySpeed(game_.machine_speed);
    // 12. Voices (a failure only informs).
    StartVoicePlayer();
    // 13, 15. The window; 14. the command line.
    if (!CreateFrame()) return false;
    if (!ProcessCommandLine()) return false;
    if (options_.show_window) frame_->show();
    startup_completed_ = true;
    return true;
}

bool CSRS2App::CheckResources() {
    const int64_t memory = options_.physical_memory_mb();
    const int64_t disk = options_.free_disk_mb();
    if (!ResourcesBelowMinimum(memory, disk)) return true;
    const int answer = platform::Dialogs().MessageBox(
        nullptr, Format2(startup_message::LowResources, memory, disk), platform::AppTitle,
        platform::MB_YESNO | platform::MB_ICONEXCLAMATION | platform::MB_DEFBUTTON2);
    return answer == platform::IDYES;
}

bool CSRS2App::GetExeFolder() {
    const std::string folder = platform::ExecutableFolder();
    if (folder.empty()) return false;
    install_folder_ = folder;
    return true;
}

bool CSRS2App::LoadDesignData() {
    designs_.Clear();
    return designs_.Load(install_folder_ + "data/configV5.dat");
}

bool CSRS2App::LoadTrainingTable() { return training_.Load(install_folder_ + "data/training.dat"); }

bool CSRS2App::StartComputer() {
    try {
        comp_call_ = options_.make_computer ? options_.make_computer() : std::make_unique<CompCall>();
    } catch (const std::bad_alloc&) {
        comp_call_.reset();
    }
    // A computer whose thread did not start would never answer.
    return comp_call_ != nullptr && comp_call_->Running();
}

void CSRS2App::RequestSpeedMeasurement(platform::WindowHandle reply_to) {
    if (options_.measure_speed) {
        options_.measure_speed(reply_to);
    } else if (comp_call_) {
        comp_call_->MeasureSpeed(reply_to, install_folder_);
    }
}

// Its destructor stops any think and the mate solvers and ends the thread,
// which ends the engine.
void CSRS2App::StopComputer() { comp_call_.reset(); }

void CSRS2App::MeasureSpeedIfNeeded() {
    if (game_.machine_speed > 0) return;
    CSpeedDialog dialog([this](platform::WindowHandle w) { RequestSpeedMeasurement(w); });
    // Cancelled, the speed stays 0 and is measured at the next start.
    if (dialog.DoModal() == 0) game_.machine_speed = dialog.MeasuredSpeed();
}

int CSRS2App::SetupVoicePlayer(platform::WaveOut& device) {
    voice_player_ = std::make_unique<CVoicePlayer>(install_folder_, device);
    voice_load_error_ = voice_player_->LoadError();
    if (voice_player_->Status() == CVoicePlayer::Ready) voice_player_->TestDevice();
    const int status = voice_player_->Status();
    if (status != CVoicePlayer::Ready) voice_player_.reset();
    return status;
}

void CSRS2App::StartVoicePlayer() {
    wave_out_ = options_.make_wave_out ? options_.make_wave_out() : nullptr;
    if (!wave_out_) wave_out_ = std::make_unique<platform::NullWaveOut>();
    switch (SetupVoicePlayer(*wave_out_)) {
    case CVoicePlayer::Ready: return;
    case CVoicePlayer::NoWaveDevice: Message(startup_message::NoSoundCard); break;
    default: Message(startup_message::VoiceMemoryFailed); break;
    }
    wave_out_.reset();
}

bool CSRS2App::CreateFrame() {
    CMainFrame::Hooks hooks;
    hooks.command = [this](int id) { OnCommand(id); };
    hooks.handles = [this](int id) { return HandlesCommand(id); };
    hooks.enabled = [this](int id) {
        if (doc_->GivesEnablingRule(id)) return doc_->IsCommandEnabled(id);
        return !view_ || !view_->HandlesCommand(id) || view_->IsCommandEnabled(id);
    };
    hooks.checked = [this](int id) {
        if (doc_->HandlesCommand(id)) return doc_->IsCommandChecked(id);
        return view_ && view_->HandlesCommand(id) && view_->IsCommandChecked(id);
    };
    hooks.drop = [this](const std::string& path) { OpenRecord(path); };
    hooks.open_recent = [this](int index) { doc_->OnCommand(command::FileMruFirst + index); };
    hooks.close = [this] { return doc_->SaveModified(); };
    // The frame makes its centre while it builds itself (parent is the frame).
    hooks.make_board = [this](QWidget* parent) -> QWidget* {
        view_ = new CSRS2View(*this, *doc_, dynamic_cast<CMainFrame*>(parent), parent);
        view_->SetStartMenuRunner(options_.run_start_menu ? options_.run_start_menu : RunStartMenuDialog);
        return view_;
    };
    frame_ = std::make_unique<CMainFrame>(*profile_, std::move(hooks));
    if (!frame_->OnCreate()) {
        view_ = nullptr;
        frame_.reset();
        return false;
    }
    LinkDocument();
    if (view_) {
        // The status bar names the mode and the side to move from the start.
        view_->SetMode(game_.mode);
        view_->ShowTebanStatus();
    }
    frame_->SetRecentFiles(recent_files_.Files());
    return true;
}

void CSRS2App::LinkDocument() {
    doc_->SetRecordFolder(install_folder_ + "user/");
    CSRS2Doc::Links links;
    links.notice = [this](const std::string& caption, const std::string& text, const std::string& buttons) {
        return view_ ? view_->ShowNoticeCentred(caption, text, buttons) : -1;
    };
    links.dialog_parent = frame_.get();
    links.last_format = &last_record_format;
    links.recent_files = &recent_files_;
    links.recent_files_changed = [this] {
        if (frame_) frame_->SetRecentFiles(recent_files_.Files());
    };
    links.title_changed = [this] {
        if (frame_) frame_->SetDocumentTitle(doc_->PathName());
    };
    links.show_start_menu = [this] {
        if (view_) view_->PostMessage(CSRS2View::WM_SHOW_START_MENU);
    };
    doc_->SetLinks(std::move(links));
}

bool CSRS2App::ProcessCommandLine() {
    for (const std::string& arg : options_.arguments) {
        if (arg.empty() || arg[0] == '-') continue;
        return OpenRecord(arg);
    }
    return true;
}

bool CSRS2App::OpenRecord(const std::string& path) { return doc_->OpenRecord(path); }

bool CSRS2App::HandlesCommand(int id) const {
    switch (id) {
    case command::AppExit:
    case command::AppAbout:
    case command::HelpManual:
    case command::PublisherWeb:
    case command::DeveloperWeb: return true;
    default: return doc_->HandlesCommand(id) || (view_ && view_->HandlesCommand(id));
    }
}

bool CSRS2App::OnCommand(int id) {
    switch (id) {
    case command::AppExit:
        if (frame_) frame_->close();
        return true;
    case command::AppAbout: OnAppAbout(); return true;
    case command::HelpManual: OnHelpManual(); return true;
    case command::PublisherWeb: OnPublisherWeb(); return true;
    case command::DeveloperWeb: OnDeveloperWeb(); return true;
    default:
        // The record's commands are the document's, the game's and the
        // board's the view's.
        if (doc_->HandlesCommand(id)) {
            doc_->OnCommand(id);
            return true;
        }
        if (!view_ || !view_->HandlesCommand(id)) return false;
        view_->OnCommand(id);
        return true;
    }
}

void CSRS2App::OnAppAbout() {
    CAboutDlg dialog(platform::OsVersionText(), AboutMemoryText(platform::ReadMemoryFigures()), frame_.get());
    dialog.exec();
}

void CSRS2App::OnHelpManual() { options_.open_with_desktop(install_folder_ + "html/sr2QHelp.html"); }

void CSRS2App::OnPublisherWeb() {
    options_.open_with_desktop(profile_ ? profile_->GetString("Settings", "PublisherWeb", PublisherPage)
                                        : PublisherPage);
}

void CSRS2App::OnDeveloperWeb() {
    options_.open_with_desktop(profile_ ? profile_->GetString("Settings", "DeveloperWeb", DeveloperPage)
                                        : DeveloperPage);
}

void CSRS2App::Activate() {
    ++activation_requests_;
    if (frame_) {
        frame_->Activate();
    } else if (QWidget* dialog = QApplication::activeModalWidget()) {
        // Still starting: the speed dialog or a message is up.
        dialog->raise();
        dialog->activateWindow();
    }
}

void CSRS2App::Shutdown() {
    if (shut_down_) return;
    shut_down_ = true;
    // The frame goes first with the view (it saved its placement when it
    // was closed); the document stays with the game block.
    view_ = nullptr;
    frame_.reset();
    // 1. Settings, only after a complete start-up.
    if (startup_completed_ && profile_) {
        SaveSettings();
        recent_files_.Save(*profile_);
        profile_->Sync();
    }
    // 2, 3. The piece-set lists and the designs.
    designs_.Clear();
    // 4. The computer (it ends the engine).
    StopComputer();
    // 5. The voice player, then its device.
    voice_player_.reset();
    wave_out_.reset();
    // The single-instance lock goes with the process.
    single_instance_.reset();
}
