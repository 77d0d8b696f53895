#include "engine/audio/SoundOutput.h"

#include <QAudioDevice>
#include <QAudioFormat>
#include <QAudioSink>
#include <QMediaDevices>

#include <span>
#include <string>

namespace vdn::audio {

namespace {

constexpr qint64 bytesPerFrame = 2 * sizeof(std::int16_t);
// What the device may ask for in one read: a tenth of a second.
constexpr qint64 readAhead = Mixer::outputRate / 10 * bytesPerFrame;

} // namespace

qint64 SoundOutput::PullDevice::readData(char* data, qint64 maxSize)
{
    const qint64 frames = std::min(maxSize, readAhead) / bytesPerFrame;
    m_mixer.mix(std::span<std::int16_t>(reinterpret_cast<std::int16_t*>(data), static_cast<std::size_t>(frames * 2)));
    return frames * bytesPerFrame;
}

qint64 SoundOutput::PullDevice::bytesAvailable() const { return readAhead + QIODevice::bytesAvailable(); }

SoundOutput::SoundOutput(Diagnostic diagnostic, QObject* parent)
    : QObject(parent)
    , m_diagnostic(std::move(diagnostic))
    , m_mixer([this](std::string_view message) {
        if (m_diagnostic)
            m_diagnostic(message);
    })
    , m_device(m_mixer)
{
    const QAudioDevice device = QMediaDevices::defaultAudioOutput();
    if (device.isNull()) {
        deviceFailed("there is no audio device");
        return;
    }
    QAudioFormat format;
    format.setSampleRate(static_cast<int>(Mixer::outputRate));
    format.setChannelCount(2);
    format.setSampleFormat(QAudioFormat::Int16);
    if (!device.isFormatSupported(format)) {
        deviceFailed("the audio device does not take 44.1 kHz 16-bit stereo");
        return;
    }
    m_device.open(QIODevice::ReadOnly);
    m_sink = std::make_unique<QAudioSink>(device, format);
    connect(m_sink.get(), &QAudioSink::stateChanged, this, [this](QAudio::State state) {
        if (state == QAudio::StoppedState && m_sink && m_sink->error() != QAudio::NoError)
            deviceFailed("the audio device failed");
    });
    m_sink->start(&m_device);
    if (m_sink && m_sink->error() != QAudio::NoError)
        deviceFailed("the audio device cannot be opened");
}

SoundOutput::~SoundOutput()
{
    if (m_sink)
        m_sink->stop();
}

void SoundOutput::deviceFailed(std::string_view why)
{
    if (m_sink) {
        m_sink->disconnect(this);
        m_sink->stop();
        // Deleting the sink inside its own signal is not safe.
        m_sink.release()->deleteLater();
    }
    if (m_diagnostic)
        m_diagnostic(std::string(why) + "; sounds are not heard");
}

void SoundOutput::frameElapsed(double milliseconds)
{
    if (!m_sink)
        m_mixer.advance(milliseconds);
}

} // namespace vdn::audio
