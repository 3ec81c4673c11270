#include "voice/HeldAudioDrain.h"

#include <QAudioDevice>
#include <QAudioSource>
#include <QEventLoop>
#include <QTimer>

#include <algorithm>
#include <climits>

namespace {

// Takes what the input writes and keeps only its count.
class Discard : public QIODevice
{
public:
    explicit Discard(qint64 &bytes)
        : m_bytes(bytes)
    {
        open(QIODevice::WriteOnly | QIODevice::Unbuffered);
    }

protected:
    qint64 readData(char *, qint64) override { return -1; }
    qint64 writeData(const char *, qint64 length) override
    {
        m_bytes += length;
        return length;
    }

private:
    qint64 &m_bytes;
};

// Small blocks, so that audio heard comes in small steps and a burst of held
// audio stands out from it.
constexpr int blockMs = 20;
// The span over which the pace is judged.
constexpr int windowMs = 100;

} // namespace

HeldAudioDrain::HeldAudioDrain(const QAudioDevice &device)
{
    if (device.isNull())
        return;
    m_format = device.preferredFormat();
    if (!m_format.isValid())
        return;
    m_source = std::make_unique<QAudioSource>(device, m_format);
    m_source->setBufferSize(m_format.bytesForDuration(blockMs * 1000));
    m_sink = std::make_unique<Discard>(m_bytes);
    m_source->start(m_sink.get());
    if (m_source->error() != QAudio::NoError) {
        m_source.reset();
        return;
    }
    m_clock.start();
}

HeldAudioDrain::~HeldAudioDrain()
{
    if (m_source)
        m_source->stop();
}

bool HeldAudioDrain::comesAsHeard(double receivedSeconds, double elapsedSeconds)
{
    return receivedSeconds <= elapsedSeconds * 1.25 + blockMs / 1000.0;
}

void HeldAudioDrain::finish(int quietLimitMs, int limitMs)
{
    if (!m_source)
        return;
    // Judged on a window that moves on each step: a burst of held audio
    // comes within the first moments; after it, the input keeps the pace of
    // the clock.
    qint64 windowStartMs = -1;
    qint64 windowStartBytes = 0;
    QEventLoop loop;
    QTimer step;
    step.setInterval(blockMs);
    QObject::connect(&step, &QTimer::timeout, &loop, [&] {
        const qint64 now = m_clock.elapsed();
        if (m_bytes == 0) {
            if (now >= quietLimitMs)
                loop.quit();
            return;
        }
        if (now >= limitMs) {
            loop.quit();
            return;
        }
        // The first audio opens the first window, held audio and all.
        if (windowStartMs < 0)
            windowStartMs = now;
        const qint64 spanMs = now - windowStartMs;
        if (spanMs < windowMs)
            return;
        const double received = m_format.durationForBytes(int(std::min<qint64>(m_bytes - windowStartBytes, INT_MAX))) / 1e6;
        if (comesAsHeard(received, spanMs / 1000.0)) {
            loop.quit();
            return;
        }
        windowStartMs = now;
        windowStartBytes = m_bytes;
    });
    step.start();
    loop.exec(QEventLoop::ExcludeUserInputEvents);
    m_source->stop();
    m_source.reset();
}
