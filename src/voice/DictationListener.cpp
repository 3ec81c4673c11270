#include "voice/DictationListener.h"

#include "voice/SpeechRecognizer.h"

#include <QAudioFormat>
#include <QAudioSource>
#include <QIODevice>

#include <algorithm>

namespace {

constexpr qsizetype blockBytes = DictationListener::blockFrames * qsizetype(sizeof(qint16));
// Blocks read in one turn before the worker looks at its other events (a
// restart, a stop) again.
constexpr int blocksPerTurn = 8;

} // namespace

DictationListener::DictationListener(const QAudioDevice &microphone, DictationInput input)
    : m_microphone(microphone)
    , m_input(std::move(input))
{
}

DictationListener::~DictationListener()
{
    release();
}

void DictationListener::begin()
{
    auto recognizer = std::make_unique<SpeechRecognizer>();
    // A stop while the decoder started: the microphone is never opened.
    if (isCancelled())
        return;
    if (!recognizer->isValid()) {
        emit decoderFailed();
        return;
    }
    m_recognizer = std::move(recognizer);
    connect(m_recognizer.get(), &SpeechRecognizer::partialResult, this,
            [this](const QString &text) { emit partialResult(m_generation, text); });
    connect(m_recognizer.get(), &SpeechRecognizer::finalResult, this,
            [this](const QString &text) { emit finalResult(m_generation, text); });
    if (!openInput()) {
        emit microphoneFailed();
        return;
    }
    emit listening();
    // A device may hold data already and never say so.
    readInput();
}

bool DictationListener::openInput()
{
    if (m_input) {
        m_ownDevice = m_input();
        m_device = m_ownDevice.get();
    } else {
        QAudioFormat format;
        format.setSampleRate(SpeechRecognizer::sampleRate);
        format.setChannelCount(1);
        format.setSampleFormat(QAudioFormat::Int16);
        m_source = std::make_unique<QAudioSource>(m_microphone, format);
        m_source->setBufferSize(4 * blockBytes);
        m_device = m_source->start();
        if (m_source->error() != QAudio::NoError)
            m_device = nullptr;
        else
            connect(m_source.get(), &QAudioSource::stateChanged, this, [this](QAudio::State state) {
                // The source is released by the stop that follows, not inside
                // its own signal.
                if (state == QAudio::StoppedState && m_device && m_source->error() != QAudio::NoError) {
                    m_device = nullptr;
                    emit microphoneFailed();
                }
            });
    }
    if (!m_device || !m_device->isReadable())
        return false;
    connect(m_device, &QIODevice::readyRead, this, [this] {
        if (!m_readQueued)
            readInput();
    });
    return true;
}

void DictationListener::readInput()
{
    m_readQueued = false;
    if (!m_device || !m_recognizer)
        return;
    for (int turn = 0; turn < blocksPerTurn; ++turn) {
        const qsizetype carried = m_block.size();
        m_block.resize(blockBytes);
        const qint64 read = m_device->read(m_block.data() + carried, blockBytes - carried);
        m_block.resize(carried + std::max<qint64>(read, 0));
        if (read <= 0)
            return;
        // A sample split between two reads waits for its second byte.
        const qsizetype samples = m_block.size() / qsizetype(sizeof(qint16));
        m_recognizer->process(reinterpret_cast<const qint16 *>(m_block.constData()), samples);
        m_block.remove(0, samples * qsizetype(sizeof(qint16)));
        if (!m_device)
            return; // the input failed meanwhile
    }
    // More may be waiting: read on after the events that came meanwhile.
    m_readQueued = true;
    QMetaObject::invokeMethod(this, &DictationListener::readInput, Qt::QueuedConnection);
}

void DictationListener::restartUtterance(qint64 generation)
{
    if (m_recognizer)
        m_recognizer->endUtterance();
    m_generation = generation;
}

void DictationListener::release()
{
    if (m_source)
        m_source->stop();
    m_device = nullptr;
    m_source.reset();
    m_ownDevice.reset();
    m_recognizer.reset();
}
