// The application object: it owns, for the whole run, the game block, the
// computer, the voice player, the screen designs with the piece-set lists,
// the dojo training table, the install folder and the main frame.
// InitInstance brings the program up step by step and refuses to start when
// something it cannot do without is missing; Shutdown saves the settings and
// lets everything go in order.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "app/design_data.h"
#include "app/sound/voice_player.h"
#include "app/training_table.h"
#include "platform/frame_profile.h"
#include "platform/profile.h"
#include "platform/shell.h"
#include "platform/wave.h"
#include "platform/window.h"
#include "records/game_data.h"

class CMainFrame;
class CompCall;
class CSRS2Doc;
class CSRS2View;

// What start-up takes from its surroundings; a test replaces any of it.
struct StartupOptions {
    // The single-instance name (the program file's base name).
    std::string instance_name = "suirei";
    // Empty: the program file's folder.
    std::string install_folder;
    // The command line after the program's name.
    std::vector<std::string> arguments;
    std::function<int64_t()> physical_memory_mb = platform::PhysicalMemoryMb;
    std::function<int64_t()> free_disk_mb = [] { return platform::FreeDiskMb("/"); };
    std::function<std::unique_ptr<platform::WaveOut>()> make_wave_out = platform::CreateSystemWaveOut;
    // Makes the computer (its thread starts the engine); null when it cannot
    // be made.  Empty: the computer on the engine.
    std::function<std::unique_ptr<CompCall>()> make_computer;
    // Asks for the speed measurement answering to the window; empty: the
    // computer measures.
    std::function<void(platform::WindowHandle)> measure_speed;
    // Opens a page or file in the desktop's application.
    std::function<bool(const std::string&)> open_with_desktop = platform::OpenWithDesktop;
    // Runs the start menu for the view with the show-at-start option (which
    // it may change) and returns the chosen item 0..12 or -1; empty: the
    // start-menu dialog.
    std::function<int(CSRS2View& view, int& show_start_menu)> run_start_menu;
    bool show_window = true;
};

// The resource check of start-up: memory below 30 MB, or a known free disk
// space below 50 MB (-1: unknown).
bool ResourcesBelowMinimum(int64_t memory_mb, int64_t free_disk_mb);

class CSRS2App {
public:
    // Ranges of the stored settings.
    static constexpr int LowestMaxLevel = 4, HighestLevel = 6;
    static constexpr int HintLevels = 3, BookSizes = 4, PreferredStrategies = 3;
    static constexpr int LowestDojoRank = -1, HighestDojoRank = 13;
    static constexpr int StoredRecordFormats = 3;  // KIF, CSA, QKR

    CSRS2App();
    explicit CSRS2App(std::string install_folder);
    ~CSRS2App();
    CSRS2App(const CSRS2App&) = delete;
    CSRS2App& operator=(const CSRS2App&) = delete;

    // Start-up in its steps; false to end the program (the reason has been
    // shown, except for a second instance, which only raised the first).
    bool InitInstance(StartupOptions options = {});
    // Settings saved (when start-up completed), designs freed, computer
    // stopped, voice player closed.  Runs once; the destructor calls it.
    void Shutdown();

    // The running program's folder (with a trailing "/"); false when unknown.
    bool GetExeFolder();
    const std::string& InstallFolder() const { return install_folder_; }
    void SetInstallFolder(std::string folder) { install_folder_ = std::move(folder); }

    // Frees the designs it had and reads install folder + "data/configV5.dat";
    // false on any failure, with nothing of the new list kept.
    bool LoadDesignData();
    // install folder + "data/training.dat".
    bool LoadTrainingTable();

    // The settings in the profile.  A list is taken only when all its
    // numbers are read; an index outside its range keeps its default.
    bool LoadSettings();
    bool SaveSettings();

    // Creates the voice player on the device and tests it; keeps it only when
    // it is ready.  Returns the player's status.
    int SetupVoicePlayer(platform::WaveOut& device);

    // The machine's physical memory in MB, as start-up reads it.
    int64_t PhysicalMemoryMb() const { return options_.physical_memory_mb ? options_.physical_memory_mb() : 0; }
    // Asks the computer (or the start-up options' stand-in) to measure the
    // speed, answering to the window (the speed dialog's request).
    void RequestSpeedMeasurement(platform::WindowHandle reply_to);

    // Opens a record file (command line, recent files, a dropped file);
    // false, with the reason shown, when it cannot.
    bool OpenRecord(const std::string& path);

    // Commands of the menu, toolbar and keys; false for one not handled.
    bool OnCommand(int id);
    bool HandlesCommand(int id) const;
    void OnAppAbout();
    void OnHelpManual();
    void OnPublisherWeb();
    void OnDeveloperWeb();

    DesignSet& Designs() { return designs_; }
    const DesignSet& Designs() const { return designs_; }
    TrainingTable& Training() { return training_; }
    const TrainingTable& Training() const { return training_; }
    GameData& Game() { return game_; }
    const GameData& Game() const { return game_; }
    CVoicePlayer* VoicePlayer() { return voice_player_.get(); }
    // Why the voices of the last set-up were incomplete (the player's
    // LoadError(), kept after the player is gone); empty when all were read.
    const std::string& VoiceLoadError() const { return voice_load_error_; }
    CMainFrame* Frame() { return frame_.get(); }
    // The one document, on the game block (made with the application), and
    // the board view in the frame's centre (null without a frame).
    CSRS2Doc* Document() { return doc_.get(); }
    CSRS2View* View() { return view_; }
    platform::Profile* UserProfile() { return profile_.get(); }
    const platform::RecentFileList& RecentFiles() const { return recent_files_; }
    CompCall* Computer() { return comp_call_.get(); }

    int show_start_menu = 1;
    int last_record_format = 0;
    bool StartupCompleted() const { return startup_completed_; }
    // How often another copy asked this one to come to the front.
    int ActivationRequests() const { return activation_requests_; }

private:
    void Activate();
    bool CheckResources();
    // The computer thread's steps: start it (false when it cannot be made),
    // stop it.
    bool StartComputer();
    void StopComputer();
    void MeasureSpeedIfNeeded();
    void StartVoicePlayer();
    bool ProcessCommandLine();
    bool CreateFrame();
    // Joins the document to the frame, the view and the profile's lists.
    void LinkDocument();
    void Message(const std::string& text);

    StartupOptions options_;
    std::unique_ptr<platform::SingleInstance> single_instance_;
    std::unique_ptr<platform::Profile> profile_;
    platform::RecentFileList recent_files_;
    std::unique_ptr<CompCall> comp_call_;
    GameData game_;
    std::unique_ptr<CSRS2Doc> doc_;
    std::string install_folder_;
    std::unique_ptr<platform::WaveOut> wave_out_;
    std::unique_ptr<CVoicePlayer> voice_player_;
    std::string voice_load_error_;
    DesignSet designs_;
    TrainingTable training_;
    std::unique_ptr<CMainFrame> frame_;
    CSRS2View* view_ = nullptr;  // owned by the frame
    bool startup_completed_ = false;
    bool shut_down_ = false;
    int activation_requests_ = 0;
};
