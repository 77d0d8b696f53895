#pragma once

#include "engine/audio/Mixer.h"

#include <QIODevice>
#include <QObject>

#include <functional>
#include <memory>
#include <string_view>

class QAudioSink;

namespace vdn::audio {

// The audio device a player's sounds go to: the mixer, pulled by Qt
// Multimedia's sink in its own time. Where there is no device, or it fails,
// the player stays silent and says so once on the diagnostic output; the
// mixer then moves on with the movie's frames so sounds still end on time.
class SoundOutput : public QObject {
public:
    using Diagnostic = std::function<void(std::string_view message)>;

    explicit SoundOutput(Diagnostic diagnostic, QObject* parent = nullptr);
    ~SoundOutput() override;

    [[nodiscard]] Mixer& mixer() { return m_mixer; }
    [[nodiscard]] bool hasDevice() const { return m_sink != nullptr; }
    // A frame of the movie's clock went by.
    void frameElapsed(double milliseconds);

private:
    // Qt's sink reads from here; writes are not taken.
    class PullDevice : public QIODevice {
    public:
        explicit PullDevice(Mixer& mixer) : m_mixer(mixer) {}
        qint64 readData(char* data, qint64 maxSize) override;
        qint64 writeData(const char*, qint64) override { return -1; }
        [[nodiscard]] bool isSequential() const override { return true; }
        [[nodiscard]] qint64 bytesAvailable() const override;

    private:
        Mixer& m_mixer;
    };

    void deviceFailed(std::string_view why);

    Diagnostic m_diagnostic;
    Mixer m_mixer;
    PullDevice m_device;
    std::unique_ptr<QAudioSink> m_sink;
};

} // namespace vdn::audio
