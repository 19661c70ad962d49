// The application object, as far as start-up has grown: the install folder,
// the screen designs with the piece-set lists, the dojo training table and
// the voice player.  The rest of start-up extends this class.
#pragma once

#include <memory>
#include <string>

#include "app/design_data.h"
#include "app/sound/voice_player.h"
#include "app/training_table.h"
#include "platform/wave.h"

class CSRS2App {
public:
    CSRS2App() = default;
    explicit CSRS2App(std::string install_folder) : install_folder_(std::move(install_folder)) {}

    // The running program's folder (with a trailing "/"); false when unknown.
    bool GetExeFolder();
    const std::string& InstallFolder() const { return install_folder_; }
    void SetInstallFolder(std::string folder) { install_folder_ = std::move(folder); }

    // Frees the designs it had and reads install folder + "data/configV5.dat";
    // false on any failure, with nothing of the new list kept.
    bool LoadDesignData();
    // install folder + "data/training.dat".
    bool LoadTrainingTable();

    DesignSet& Designs() { return designs_; }
    const DesignSet& Designs() const { return designs_; }
    TrainingTable& Training() { return training_; }
    const TrainingTable& Training() const { return training_; }

    // Creates the voice player on the device and tests it; keeps it only when
    // it is ready.  Returns the player's status.
    int SetupVoicePlayer(platform::WaveOut& device);
    CVoicePlayer* VoicePlayer() { return voice_player_.get(); }
    // Why the voices of the last set-up were incomplete (the player's
    // LoadError(), kept after the player is gone); empty when all were read.
    const std::string& VoiceLoadError() const { return voice_load_error_; }

private:
    std::string install_folder_;
    DesignSet designs_;
    TrainingTable training_;
    std::unique_ptr<CVoicePlayer> voice_player_;
    std::string voice_load_error_;
};
