#include "app/srs2_app.h"

#include "platform/shell.h"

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

int CSRS2App::SetupVoicePlayer(platform::WaveOut& device) {
    voice_player_ = std::make_unique<CVoicePlayer>(install_folder_, device);
    voice_load_error_ = voice_player_->LoadError();
    if (voice_player_->Status() == CVoicePlayer::Ready) voice_player_->TestDevice();
    const int status = voice_player_->Status();
    if (status != CVoicePlayer::Ready) voice_player_.reset();
    return status;
}
