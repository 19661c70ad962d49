#include "platform/wave.h"

#include <QAudioDevice>
#include <QAudioFormat>
#include <QAudioSink>
#include <QBuffer>
#include <QMediaDevices>

#include "platform/window.h"

namespace platform {

int RecordingWaveOut::Open(const WaveFormat& format, Window* notify) {
    calls.push_back("open");
    if (open_result != kWaveOk) return open_result;
    if (is_open) return kWaveError;  // one buffer at a time, as the device allows
    last_format = format;
    notify_ = notify;
    is_open = true;
    return kWaveOk;
}

int RecordingWaveOut::Prepare(WaveHeader& header) {
    calls.push_back("prepare");
    if (!is_open) return kWaveBadDevice;
    if (prepare_result != kWaveOk) return prepare_result;
    header.prepared = true;
    return kWaveOk;
}

int RecordingWaveOut::Write(WaveHeader& header) {
    calls.push_back("write");
    if (!is_open || !header.prepared) return kWaveBadDevice;
    if (write_result != kWaveOk) return write_result;
    played.emplace_back(header.data, header.data + header.length);
    pending_ = true;
    if (automatic_) Finish();
    return kWaveOk;
}

int RecordingWaveOut::Unprepare(WaveHeader& header) {
    calls.push_back("unprepare");
    header.prepared = false;
    return kWaveOk;
}

int RecordingWaveOut::Close() {
    calls.push_back("close");
    if (!is_open) return kWaveBadDevice;
    is_open = false;
    pending_ = false;
    return kWaveOk;
}

bool RecordingWaveOut::Finish() {
    if (!pending_ || !notify_) return false;
    pending_ = false;
    return notify_->PostMessage(MM_WOM_DONE);
}

namespace {

class QtWaveOut : public WaveOut {
public:
    ~QtWaveOut() override { Close(); }

    int Open(const WaveFormat& format, Window* notify) override {
        if (sink_) return kWaveError;
        if (format.wFormatTag != kWaveFormatPcm || format.nChannels == 0) return kWaveBadFormat;
        QAudioFormat f;
        f.setSampleRate(static_cast<int>(format.nSamplesPerSec));
        f.setChannelCount(format.nChannels);
        switch (format.wBitsPerSample) {
        case 8: f.setSampleFormat(QAudioFormat::UInt8); break;
        case 16: f.setSampleFormat(QAudioFormat::Int16); break;
        case 32: f.setSampleFormat(QAudioFormat::Int32); break;
        default: return kWaveBadFormat;
        }
        const QAudioDevice device = QMediaDevices::defaultAudioOutput();
        if (device.isNull()) return kWaveNoDriver;
        if (!device.isFormatSupported(f)) return kWaveBadFormat;
        sink_ = new QAudioSink(device, f);
        notify_ = notify;
        QObject::connect(sink_, &QAudioSink::stateChanged, sink_, [this](QAudio::State s) {
            // Idle: everything was played; stopped while playing: the
            // device failed.  Either way the buffer is done.
            if ((s == QAudio::IdleState || s == QAudio::StoppedState) && playing_) {
                playing_ = false;
                if (notify_) notify_->PostMessage(MM_WOM_DONE);
            }
        });
        return kWaveOk;
    }

    int Prepare(WaveHeader& header) override {
        if (!sink_) return kWaveBadDevice;
        header.prepared = true;
        return kWaveOk;
    }

    int Write(WaveHeader& header) override {
        if (!sink_ || !header.prepared) return kWaveBadDevice;
        buffer_.close();
        buffer_.setData(reinterpret_cast<const char*>(header.data), static_cast<qsizetype>(header.length));
        buffer_.open(QIODevice::ReadOnly);
        playing_ = true;
        sink_->start(&buffer_);
        if (sink_->error() != QAudio::NoError) {
            playing_ = false;
            return kWaveError;
        }
        return kWaveOk;
    }

    int Unprepare(WaveHeader& header) override {
        header.prepared = false;
        return kWaveOk;
    }

    int Close() override {
        if (!sink_) return kWaveBadDevice;
        playing_ = false;
        sink_->stop();
        delete sink_;
        sink_ = nullptr;
        buffer_.close();
        return kWaveOk;
    }

private:
    QAudioSink* sink_ = nullptr;
    QBuffer buffer_;
    Window* notify_ = nullptr;
    bool playing_ = false;
};

}  // namespace

std::unique_ptr<WaveOut> CreateSystemWaveOut() {
    if (QMediaDevices::audioOutputs().isEmpty()) return std::make_unique<NullWaveOut>();
    return std::make_unique<QtWaveOut>();
}

}  // namespace platform
