/*
 * Turns a recording into text in two layers. FileTranscription, on the caller's side, gives a
 * SpeechJob a worker, which builds a recogniser and a FileTranscriber. There, decoded buffers go
 * through readBuffer into the recogniser, and its final results are collected until the decoder
 * finishes. The outcome returns as a signal, which counts only while its serial is the current
 * one.
 */
#include "voice/FileTranscription.h"

#include "voice/SpeechJob.h"
#include "voice/SpeechRecognizer.h"

#include <QAudioBuffer>
#include <QAudioDecoder>
#include <QFileInfo>
#include <QLocale>
#include <QTimer>

#include <utility>

// The recogniser is borrowed and has to outlive this object; its partial results are switched off.
FileTranscriber::FileTranscriber(SpeechRecognizer &recognizer, QObject *parent)
    : QObject(parent)
    , m_recognizer(recognizer)
    , m_stall(new QTimer(this))
{
    m_stall->setSingleShot(true);
    m_stall->setInterval(defaultStallLimitMs);
    connect(m_stall, &QTimer::timeout, this, &FileTranscriber::fail);
    m_recognizer.setReportsPartialResults(false);
    connect(&m_recognizer, &SpeechRecognizer::finalResult, this,
            [this](const QString &text) { m_utterances << text; });
}

FileTranscriber::~FileTranscriber() = default;

void FileTranscriber::setStallLimit(int ms)
{
    m_stall->setInterval(ms);
}

// Meant for one file per object: neither m_done nor the collected utterances are cleared again.
void FileTranscriber::start(const QUrl &file)
{
    // Told after the call returns, as every other outcome is.
    const QFileInfo info(file.toLocalFile());
    if (!file.isLocalFile() || !info.isFile() || !info.isReadable() || info.size() == 0) {
        QMetaObject::invokeMethod(this, &FileTranscriber::fail, Qt::QueuedConnection);
        return;
    }

    QAudioFormat format;
    format.setSampleRate(SpeechRecognizer::sampleRate);
    format.setChannelCount(1);
    format.setSampleFormat(QAudioFormat::Int16);

    m_decoder = std::make_unique<QAudioDecoder>();
    m_decoder->setAudioFormat(format);
    connect(m_decoder.get(), &QAudioDecoder::bufferReady, this, &FileTranscriber::readBuffer);
    connect(m_decoder.get(), &QAudioDecoder::finished, this, [this] {
        // The first outcome sets the flag and goes on; a later finish, error or timeout finds it
        // set and does nothing.
        if (std::exchange(m_done, true))
            return;
        m_stall->stop();
        // Comes before the join, so that last words with no pause after them can still arrive
        // through finalResult. "one two" and "three" then give "one two three".
        m_recognizer.endUtterance();
        emit finished(m_utterances.join(QLatin1Char(' ')));
    });
    connect(m_decoder.get(), qOverload<QAudioDecoder::Error>(&QAudioDecoder::error), this, &FileTranscriber::fail);
    m_decoder->setSource(file);
    // Runs before the decoder starts, so a decoder that never reports anything is covered too.
    m_stall->start();
    m_decoder->start();
}

void FileTranscriber::fail()
{
    // Set before the decoder is stopped, so a signal caused by the stop cannot report a second
    // outcome. The decoder is null when start refused the file.
    if (std::exchange(m_done, true))
        return;
    m_stall->stop();
    if (m_decoder)
        m_decoder->stop();
    emit failed();
}

void FileTranscriber::readBuffer()
{
    const QAudioBuffer buffer = m_decoder->read();
    if (m_done || !buffer.isValid())
        return;
    // Each valid buffer starts the wait afresh: the limit bounds the gap between buffers, not the
    // length of the recording.
    m_stall->start();
    const QAudioFormat format = buffer.format();
    // The decoder converts to what was asked; a backend that would not is
    // better reported than misheard.
    if (format.sampleRate() != SpeechRecognizer::sampleRate || format.channelCount() != 1
        || format.sampleFormat() != QAudioFormat::Int16) {
        fail();
        return;
    }
    // With one channel a frame is one sample, so the frame count serves as the sample count.
    m_recognizer.process(buffer.constData<qint16>(), buffer.frameCount());
}

namespace {

class TranscriptionWorker : public SpeechWorker
{
    Q_OBJECT

public:
    TranscriptionWorker(const QUrl &file, int stallLimitMs)
        : m_file(file)
        , m_stallLimitMs(stallLimitMs)
    {
    }

    // The recogniser and transcriber are made here, not in the constructor, which runs on the
    // caller's thread. A cancel during the recogniser's start ends this without a signal.
    void begin() override
    {
        auto recognizer = std::make_unique<SpeechRecognizer>();
        if (isCancelled())
            return;
        if (!recognizer->isValid()) {
            emit failed();
            finish();
            return;
        }
        m_recognizer = std::move(recognizer);
        m_transcriber = std::make_unique<FileTranscriber>(*m_recognizer);
        m_transcriber->setStallLimit(m_stallLimitMs);
        connect(m_transcriber.get(), &FileTranscriber::finished, this, [this](const QString &transcript) {
            emit transcribed(transcript);
            finish();
        });
        connect(m_transcriber.get(), &FileTranscriber::failed, this, [this] {
            emit failed();
            finish();
        });
        m_transcriber->start(m_file);
    }

signals:
    void transcribed(const QString &transcript);
    void failed();

protected:
    void release() override
    {
        // The transcriber goes first because it holds a reference to the recogniser.
        m_transcriber.reset();
        m_recognizer.reset();
    }

private:
    QUrl m_file;
    int m_stallLimitMs;
    std::unique_ptr<SpeechRecognizer> m_recognizer;
    std::unique_ptr<FileTranscriber> m_transcriber;
};

} // namespace

FileTranscription::FileTranscription(QObject *parent)
    : QObject(parent)
{
}

FileTranscription::~FileTranscription() = default;

void FileTranscription::transcribeFile(const QUrl &file, const QLocale &locale)
{
    cancel();
    // cancel has already raised the serial once. The first job gets 2; a second call raises it to
    // 3 and then 4, so results still queued from job 2 no longer match.
    const quint64 serial = ++m_serial;
    if (!SpeechRecognizer::understands(locale)) {
        // Told after the call returns, as every other outcome is.
        QMetaObject::invokeMethod(
            this,
            [this, serial] {
                if (serial == m_serial)
                    emit failed(SpeechRecognizer::languageMessage);
            },
            Qt::QueuedConnection);
        return;
    }
    auto *worker = new TranscriptionWorker(file, m_stallLimitMs);
    // Results of a job cancelled meanwhile may still be queued: only the
    // running job's count.
    connect(worker, &TranscriptionWorker::transcribed, this, [this, serial](const QString &transcript) {
        if (serial != m_serial)
            return;
        // The job is dropped before the signal, so a receiver sees isRunning as false and may
        // start the next file at once without having its new job reset here.
        m_job.reset();
        emit transcribed(transcript);
    });
    connect(worker, &TranscriptionWorker::failed, this, [this, serial] {
        if (serial != m_serial)
            return;
        m_job.reset();
        emit failed(failedMessage);
    });
    // Created last, when both outcomes are connected, so that none can be missed.
    m_job = std::make_unique<SpeechJob>(worker);
}

void FileTranscription::cancel()
{
    // Raising the serial also silences a language failure that is still queued and has no job.
    ++m_serial;
    m_job.reset();
}

bool FileTranscription::isRunning() const
{
    return m_job && m_job->isRunning();
}

#include "FileTranscription.moc"
