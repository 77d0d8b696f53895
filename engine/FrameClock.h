#pragma once

#include <QElapsedTimer>
#include <QObject>
#include <QTimer>

#include <cstdint>

namespace vdn {

// Beats at a movie's frame rate. Beat k is due at start + k / rate, counted
// from one start instant, so timer lateness never accumulates into drift.
// When the program falls behind by more than a beat, the missed beats are
// dropped rather than delivered in a burst, as a player drops frames.
class FrameClock : public QObject {
    Q_OBJECT
public:
    explicit FrameClock(QObject* parent = nullptr);

    void start(double framesPerSecond);
    void stop();
    [[nodiscard]] bool isRunning() const { return m_running; }

signals:
    void beat();

private:
    void scheduleNext();
    void onTimeout();

    QTimer m_timer;
    QElapsedTimer m_elapsed;
    double m_intervalNs = 0;
    std::int64_t m_nextBeat = 0;
    bool m_running = false;
};

} // namespace vdn
