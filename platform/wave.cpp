/*
 * Implements wave output twice: one class only records the calls and the bytes, the other drives a
 * QAudioSink. Both expect Open, then Prepare before Write, and report a finished buffer by posting
 * MM_WOM_DONE to the window given to Open. CreateSystemWaveOut picks the Qt player, or NullWaveOut
 * when the system lists no audio output.
 */
#include "platform/wave.h"

#include <QAudioDevice>
#include <QAudioFormat>
#include <QAudioSink>
#include <QBuffer>
#include <QMediaDevices>

namespace platform {

int RecordingWaveOut::Open(const WaveFormat& format, WindowHandle notify) {
    // Logged before the checks, so refused calls appear in calls too.
    calls.push_back("open");
    if (open_result != WaveOk) return open_result;
    if (is_open) return WaveError;  // one buffer at a time, as the device allows
    last_format = format;
    notify_ = notify;
    is_open = true;
    return WaveOk;
}

int RecordingWaveOut::Prepare(WaveHeader& header) {
    calls.push_back("prepare");
    if (!is_open) return WaveBadDevice;
    if (prepare_result != WaveOk) return prepare_result;
    header.prepared = true;
    return WaveOk;
}

int RecordingWaveOut::Write(WaveHeader& header) {
    calls.push_back("write");
    if (!is_open || !header.prepared) return WaveBadDevice;
    if (write_result != WaveOk) return write_result;
    // Copies the samples, so played stays valid after the caller frees the buffer.
    played.emplace_back(header.data, header.data + header.length);
    pending_ = true;
    // With automatic_ set the buffer counts as played at once; otherwise it stays pending until
    // Finish reports it or Close drops it.
    if (automatic_) Finish();
    return WaveOk;
}

int RecordingWaveOut::Unprepare(WaveHeader& header) {
    calls.push_back("unprepare");
    header.prepared = false;
    return WaveOk;
}

int RecordingWaveOut::Close() {
    calls.push_back("close");
    if (!is_open) return WaveBadDevice;
    is_open = false;
    pending_ = false;
    return WaveOk;
}

bool RecordingWaveOut::Finish() {
    if (!pending_ || notify_ == NoWindow) return false;
    // Cleared before posting, so a second Finish without a new Write returns false.
    pending_ = false;
    return PostMessage(notify_, MM_WOM_DONE);
}

namespace {

class QtWaveOut : public WaveOut {
public:
    ~QtWaveOut() override { Close(); }

    int Open(const WaveFormat& format, WindowHandle notify) override {
        if (sink_) return WaveError;
        if (format.wFormatTag != WaveFormatPcm || format.nChannels == 0) return WaveBadFormat;
        QAudioFormat f;
        f.setSampleRate(static_cast<int>(format.nSamplesPerSec));
        f.setChannelCount(format.nChannels);
        // Only these sample sizes map to a Qt format; 24-bit, for example, gets WaveBadFormat.
        switch (format.wBitsPerSample) {
        case 8: f.setSampleFormat(QAudioFormat::UInt8); break;
        case 16: f.setSampleFormat(QAudioFormat::Int16); break;
        case 32: f.setSampleFormat(QAudioFormat::Int32); break;
        default: return WaveBadFormat;
        }
        const QAudioDevice device = QMediaDevices::defaultAudioOutput();
        if (device.isNull()) return WaveNoDriver;
        if (!device.isFormatSupported(f)) return WaveBadFormat;
        sink_ = new QAudioSink(device, f);
        notify_ = notify;
        // The sink is the context object, so the connection ends when Close deletes it.
        QObject::connect(sink_, &QAudioSink::stateChanged, sink_, [this](QAudio::State s) {
            // Idle: everything was played; stopped while playing: the
            // device failed.  Either way the buffer is done.
            if ((s == QAudio::IdleState || s == QAudio::StoppedState) && playing_) {
                playing_ = false;
                PostMessage(notify_, MM_WOM_DONE);
            }
        });
        return WaveOk;
    }

    int Prepare(WaveHeader& header) override {
        if (!sink_) return WaveBadDevice;
        header.prepared = true;
        return WaveOk;
    }

    int Write(WaveHeader& header) override {
        if (!sink_ || !header.prepared) return WaveBadDevice;
        // QBuffer refuses new data while open, so it is closed before setData.
        buffer_.close();
        buffer_.setData(reinterpret_cast<const char*>(header.data), static_cast<qsizetype>(header.length));
        buffer_.open(QIODevice::ReadOnly);
        // Set before start because the sink may change state during that call, and the handler
        // ignores changes while playing_ is false.
        playing_ = true;
        sink_->start(&buffer_);
        if (sink_->error() != QAudio::NoError) {
            playing_ = false;
            return WaveError;
        }
        return WaveOk;
    }

    int Unprepare(WaveHeader& header) override {
        header.prepared = false;
        return WaveOk;
    }

    int Close() override {
        if (!sink_) return WaveBadDevice;
        // Cleared before stop(), whose change to StoppedState would otherwise post MM_WOM_DONE for
        // a buffer cut short.
        playing_ = false;
        sink_->stop();
        delete sink_;
        sink_ = nullptr;
        buffer_.close();
        return WaveOk;
    }

private:
    QAudioSink* sink_ = nullptr;
    QBuffer buffer_;
    WindowHandle notify_ = NoWindow;
    bool playing_ = false;
};

}  // namespace

std::unique_ptr<WaveOut> CreateSystemWaveOut() {
    // This check runs once; Open looks up the default device again and can still return
    // WaveNoDriver.
    if (QMediaDevices::audioOutputs().isEmpty()) return std::make_unique<NullWaveOut>();
    return std::make_unique<QtWaveOut>();
}

}  // namespace platform
