#include "app/sound/voice_player.h"

#include <cstdio>
#include <cstring>
#include <mutex>
#include <new>
#include <vector>

#include "app/sound/wave_file.h"

namespace {

// Voice numbers.
constexpr int SecondsVoice[10] = {0, 2, 3, 4, 5, 6, 7, 8, 9, 10};  // 1..9 -> 2..10
constexpr int SideVoice = 61;                                      // 61 先手, 62 後手, 63 上手, 64 下手
constexpr int SameSquareVoice = 84;                                // 同
constexpr int FirstSquareVoice = 95;                               // file 1 rank 1
constexpr int FirstPhraseVoice = 176;
constexpr int PhraseCount = 15;

// Splits UTF-8 text into characters.
std::vector<std::string_view> Characters(std::string_view s) {
    std::vector<std::string_view> out;
    size_t i = 0;
    while (i < s.size()) {
        const unsigned char b = static_cast<unsigned char>(s[i]);
        if (b == 0) break;  // the notation ends at its terminator
        size_t n = b < 0x80 ? 1 : b < 0xe0 ? 2 : b < 0xf0 ? 3 : 4;
        if (i + n > s.size()) n = s.size() - i;
        out.push_back(s.substr(i, n));
        i += n;
    }
    return out;
}

int IndexOf(std::string_view c, std::initializer_list<const char*> list) {
    int i = 0;
    for (const char* e : list) {
        if (c == e) return i;
        ++i;
    }
    return -1;
}

}  // namespace

CVoicePlayer::CVoicePlayer(const std::string& install_folder, platform::WaveOut& device)
    : voice_folder_(install_folder + "wave/"), device_(device) {
    LoadVoices();
}

CVoicePlayer::~CVoicePlayer() {
    if (device_open_) {
        device_.Unprepare(header_);
        device_.Close();
    }
    pending_.Clear();
    playing_.Clear();
    FreePreloaded();
}

std::string CVoicePlayer::VoiceFile(int voice) const {
    char name[16];
    std::snprintf(name, sizeof name, "%05d.wav", voice);
    return voice_folder_ + name;
}

void CVoicePlayer::FreePreloaded() {
    for (uint8_t*& p : preloaded_) {
        delete[] p;
        p = nullptr;
    }
}

void CVoicePlayer::LoadVoices() {
    bool complete = true;
    load_error_.clear();
    for (int i = 0; i < VoiceCount; ++i) {
        const std::string file = VoiceFile(i);
        std::string why;
        uint32_t size = ReadWaveFormat(file, i == 0 ? &format_ : nullptr, &why);
        if (size > 0 && i < PreloadedCount) {
            preloaded_[i] = new (std::nothrow) uint8_t[size];
            if (!preloaded_[i]) {
                why = "out of memory";
                size = 0;
            } else if (ReadWaveData(file, preloaded_[i], size, &why) != size) {
                if (why.empty()) why = "the data changed while it was read";
                size = 0;
            }
        }
        if (size == 0) {
            // Named by the file, not the folder: "00005.wav: byte 0: ...".
            load_error_ = file.substr(voice_folder_.size()) + ": " + why;
            complete = false;
            break;
        }
        sizes_[i] = static_cast<int>(size);
    }
    if (!complete) {
        std::memset(sizes_, 0, sizeof sizes_);
        FreePreloaded();
    }
    playing_flag_.store(0);
    status_ = complete ? Ready : VoiceDataIncomplete;
}

int CVoicePlayer::VoiceSize(int voice) const { return voice >= 0 && voice < VoiceCount ? sizes_[voice] : 0; }

int CVoicePlayer::TestDevice() {
    const int result = device_.Open(format_, Handle());
    if (result == platform::WaveOk)
        device_.Close();
    else
        status_ = NoWaveDevice;
    return result;
}

int CVoicePlayer::Say(int voice) { return SaySequence({voice}); }

int CVoicePlayer::SaySequence(std::span<const int> voices) {
    size_t total = 0;
    for (int v : voices) total += static_cast<size_t>(VoiceSize(v));
    auto* buffer = new (std::nothrow) uint8_t[total ? total : 1];
    if (!buffer) return 0;  // not queued
    size_t at = 0;
    for (int v : voices) {
        const int size = VoiceSize(v);
        if (size <= 0) continue;  // numbers outside the table add nothing
        if (v < PreloadedCount && preloaded_[v]) {
            std::memcpy(buffer + at, preloaded_[v], static_cast<size_t>(size));
            at += static_cast<size_t>(size);
        } else {
            // Bounded by the size read at start-up; a file that changed since
            // then adds nothing.
            at += ReadWaveData(VoiceFile(v), buffer + at, static_cast<size_t>(size));
        }
    }
    if (!pending_.Push(static_cast<int>(at), buffer)) return 0;
    if (!playing_flag_.load()) return PostMessage(WM_PLAYNEXT) ? 1 : 0;
    return playing_flag_.load();
}

void CVoicePlayer::Clear() { pending_.Clear(); }

int CVoicePlayer::PlayPieceSound(int flag) {
    if (Busy()) return 1;
    return Say(flag ? 1 : 0);
}

int CVoicePlayer::SaySeconds(int s) {
    if (Busy()) return 1;
    if (s >= 1 && s <= 9) return Say(SecondsVoice[s]);
    switch (s) {
    case 10: return Say(14);
    case 20: return Say(17);
    case 30: return Say(20);
    case 40: return Say(21);
    case 50: return Say(22);
    case 60: return Say(36);
    default: return s;
    }
}

int CVoicePlayer::SayByoyomi(int e, int L, int p) {
    if (Busy()) return 1;
    if (L <= 9 || L > 60 || e <= 0 || e >= L) return L;
    if (p <= 0) {
        if (L - e < 10 && e > 4) return Say((e - 1) % 10 + 2);
        if (e == 10 && L <= 30) return Say(14);
        if (e == 20 && L <= 40) return Say(17);
        if (e == 30) return Say(20);
        if (e == 40) return Say(21);
        if (e == 50) return Say(22);
        return 0;
    }
    struct Mark {
        int e, L, voice;
    };
    static constexpr Mark Marks[] = {{5, 10, 12},   {8, 10, 13},  {10, 20, 14},  {15, 20, 15}, {18, 20, 16},
                                     {20, 30, 17},  {25, 30, 18}, {28, 30, 19},  {30, 40, 20}, {35, 40, 35},
                                     {38, 40, 191}, {40, 50, 21}, {45, 50, 193}, {48, 50, 194}};
    for (const Mark& m : Marks)
        if (m.e == e && m.L == L) return Say(m.voice);
    if (e == 50) return Say(22);
    if (e == 55) return Say(23);
    if (e == 58) return Say(24);
    return 0;
}

int CVoicePlayer::SayTime(int L, int n) {
    if (n < 0 || n > 10) return 0;
    int length_voice;
    switch (L) {
    case 10: length_voice = 46; break;
    case 20: length_voice = 47; break;
    case 30: length_voice = 48; break;
    case 40: length_voice = 192; break;
    case 50: length_voice = 195; break;
    case 60: length_voice = 49; break;
    default: return 0;
    }
    if (n > 0) return SaySequence({45, length_voice, 50, 50 + n});
    return SaySequence({45, length_voice});
}

int CVoicePlayer::SayRemaining(int a, int b, int c) {
    if (a < 0 || a > 9 || b < 1 || b > 10 || c < 0 || c > 3) return 0;
    if (a > 0) return SaySequence({SideVoice + c, b - a + 24, a + 35});
    return SaySequence({SideVoice + c, 34});
}

int CVoicePlayer::SayPhrase(int i) {
    if (i < 0 || i >= PhraseCount) return 0;
    return Say(FirstPhraseVoice + i);
}

std::vector<int> CVoicePlayer::MoveVoices(std::string_view text, int teaiwari) {
    const std::vector<std::string_view> ch = Characters(text);
    std::vector<int> v;
    const bool handicap = teaiwari != 0 && teaiwari != 1024;
    size_t i = 0;
    // 1. the side
    if (i >= ch.size()) return {};
    if (ch[i] == "▲")
        v.push_back(handicap ? 64 : 61);
    else if (ch[i] == "△")
        v.push_back(handicap ? 63 : 62);
    else
        return {};
    ++i;
    // 2, 3. the square, or 同 and the space after it
    if (i >= ch.size()) return {};
    const int file = IndexOf(ch[i], {"１", "２", "３", "４", "５", "６", "７", "８", "９"});
    if (ch[i] == "同") {
        v.push_back(SameSquareVoice);
        i += 2;
    } else if (file >= 0) {
        ++i;
        if (i >= ch.size()) return {};
        const int rank = IndexOf(ch[i], {"一", "二", "三", "四", "五", "六", "七", "八", "九"});
        if (rank < 0) return {};
        v.push_back(FirstSquareVoice + 9 * file + rank);
        ++i;
    } else {
        return {};
    }
    // 4. the piece
    if (i >= ch.size()) return {};
    static constexpr struct {
        const char* name;
        int voice;
    } PieceVoices[] = {{"玉", 66}, {"飛", 67}, {"角", 69}, {"金", 70}, {"銀", 71}, {"桂", 72}, {"香", 74}, {"歩", 76},
                       {"竜", 77}, {"龍", 77}, {"馬", 78}, {"全", 79}, {"圭", 80}, {"杏", 81}, {"と", 83}};
    int piece = -1;
    if (ch[i] == "成" && i + 1 < ch.size()) {
        const int k = IndexOf(ch[i + 1], {"銀", "桂", "香"});
        if (k >= 0) {
            piece = 79 + k;
            i += 2;
        }
    }
    if (piece < 0) {
        for (const auto& p : PieceVoices)
            if (ch[i] == p.name) piece = p.voice;
        if (piece < 0) return {};
        ++i;
    }
    v.push_back(piece);
    // 5. the words after it
    for (; i < ch.size(); ++i) {
        const std::string_view c = ch[i];
        if (c == "成")
            v.push_back(86);
        else if (c == "不") {
            v.push_back(87);
            if (i + 1 < ch.size() && ch[i + 1] == "成") ++i;
        } else if (c == "打")
            v.push_back(88);
        else if (c == "右")
            v.push_back(89);
        else if (c == "左")
            v.push_back(90);
        else if (c == "上")
            v.push_back(91);
        else if (c == "引")
            v.push_back(92);
        else if (c == "寄")
            v.push_back(93);
        else if (c == "直")
            v.push_back(94);
        else if (c == "行")
            v.push_back(196);
    }
    return v;
}

int CVoicePlayer::SayMove(std::string_view text, int teaiwari) {
    const std::vector<int> voices = MoveVoices(text, teaiwari);
    if (voices.empty()) return 0;
    return SaySequence(voices);
}

void CVoicePlayer::OnPlayNext() {
    if (playing_flag_.load() || pending_.Count() == 0) return;
    {
        std::lock_guard<platform::CriticalSection> g(lock_);
        if (playing_flag_.load()) return;
        playing_flag_.store(1);
    }
    while (SoundNode* node = pending_.Pop()) {
        if (node->size == 0) {
            // Nothing to play: free it here, so the playing queue only ever
            // holds the buffer in the device.
            SoundQueue::FreeNode(node);
            continue;
        }
        playing_.PushNode(node);
        if (device_.Open(format_, Handle()) != platform::WaveOk) {
            pending_.Clear();
            SoundQueue::FreeNode(playing_.Pop());
            playing_flag_.store(0);
            PostMessage(WM_PLAYNEXT);
            return;
        }
        device_open_ = true;
        header_ = platform::WaveHeader{};
        header_.data = node->buffer;
        header_.length = static_cast<uint32_t>(node->size);
        if (device_.Prepare(header_) != platform::WaveOk || device_.Write(header_) != platform::WaveOk)
            PostMessage(platform::MM_WOM_DONE);
        return;
    }
    playing_flag_.store(0);
    PostMessage(WM_PLAYNEXT);
}

void CVoicePlayer::OnWomDone() {
    if (!playing_flag_.load()) return;
    device_.Unprepare(header_);
    device_.Close();
    device_open_ = false;
    playing_flag_.store(0);
    SoundQueue::FreeNode(playing_.Pop());
    PostMessage(WM_PLAYNEXT);
}

intptr_t CVoicePlayer::OnMessage(uint32_t message, uintptr_t, intptr_t) {
    if (message == WM_PLAYNEXT)
        OnPlayNext();
    else if (message == platform::MM_WOM_DONE)
        OnWomDone();
    return 0;
}
