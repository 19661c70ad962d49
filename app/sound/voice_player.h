// The voice player: piece sounds, moves read aloud square by square, byoyomi
// counts, time announcements and greetings, from 197 recorded voices
// "wave/00000.wav" .. "wave/00196.wav" of one PCM format.  A spoken item is
// the voices' PCM data joined into one buffer; buffers wait in a queue and
// play one at a time, the device opened for each and closed after it.
// Everything runs on the user-interface thread; the player is a window so
// that it receives the device's done message and its own play-next message.
#pragma once

#include <atomic>
#include <cstdint>
#include <initializer_list>
#include <span>
#include <string>
#include <string_view>

#include "app/sound/sound_queue.h"
#include "platform/sync.h"
#include "platform/wave.h"
#include "platform/window.h"

class CVoicePlayer : public platform::Window {
public:
    static constexpr int VoiceCount = 197;
    static constexpr int PreloadedCount = 11;  // voices 0..10 stay in memory
    static constexpr uint32_t WM_PLAYNEXT = platform::WM_USER + 0x88;

    enum Status : int { VoiceDataIncomplete = 0, NoWaveDevice = 1, Ready = 2 };

    // Loads the voices from install_folder + "wave/" and sets the status.
    // The device is not owned and must outlive the player.
    CVoicePlayer(const std::string& install_folder, platform::WaveOut& device);
    ~CVoicePlayer() override;

    // Opens and closes the device once; on failure the status becomes
    // NoWaveDevice.  Returns the device's result.
    int TestDevice();
    int Status() const { return status_; }
    // Why the voices are incomplete: the first voice file that failed and
    // its reason ("00005.wav: byte 8: not a wave file (no \"WAVE\")");
    // empty when all were read.
    const std::string& LoadError() const { return load_error_; }

    int Say(int voice);
    int SaySequence(std::span<const int> voices);
    int SaySequence(std::initializer_list<int> voices) {
        return SaySequence(std::span<const int>(voices.begin(), voices.size()));
    }
    // Frees every pending buffer; the one playing goes on.
    void Clear();

    int PlayPieceSound(int flag);
    int SaySeconds(int seconds_left);
    int SayByoyomi(int elapsed, int byoyomi, int periods_left);
    int SayTime(int byoyomi, int periods);
    int SayRemaining(int periods_left, int periods, int side_word);
    int SayPhrase(int phrase);
    // text: the record's notation (UTF-8), e.g. "▲同　歩"; teaiwari: handicap code.
    int SayMove(std::string_view text, int teaiwari);

    // The voices SayMove would say for the notation (empty when nothing).
    static std::vector<int> MoveVoices(std::string_view text, int teaiwari);

    // Polled by the read-out waiting thread without a lock.
    int PendingCount() const { return pending_.Count(); }
    int Playing() const { return playing_flag_.load(); }
    // The count first: a buffer leaves the queue only after the playing flag is
    // set, so a buffer on its way to the device is never missed.
    bool Busy() const { return PendingCount() != 0 || Playing() != 0; }
    int VoiceSize(int voice) const;
    const platform::WaveFormat& Format() const { return format_; }

    void OnPlayNext();
    void OnWomDone();

protected:
    intptr_t OnMessage(uint32_t message, uintptr_t wparam, intptr_t lparam) override;

private:
    std::string VoiceFile(int voice) const;
    void LoadVoices();
    void FreePreloaded();

    SoundQueue pending_;
    SoundQueue playing_;
    std::string voice_folder_;
    int sizes_[VoiceCount] = {};
    uint8_t* preloaded_[PreloadedCount] = {};
    platform::WaveFormat format_{};
    int status_ = VoiceDataIncomplete;
    std::string load_error_;
    std::atomic<int> playing_flag_{0};
    platform::CriticalSection lock_;
    platform::WaveHeader header_;
    platform::WaveOut& device_;
    bool device_open_ = false;
};
