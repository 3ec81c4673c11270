#pragma once

#include <QObject>
#include <QString>
#include <QStringList>
#include <QUrl>

#include <memory>

class QAudioDecoder;
class QTimer;
class SpeechJob;
class SpeechRecognizer;

// Reads one audio file into a recogniser: decoded to 16 kHz mono 16-bit as it
// comes, each utterance recognised on the way. Works on the thread it lives
// on, with that thread's event loop.
class FileTranscriber : public QObject
{
    Q_OBJECT

public:
    FileTranscriber(SpeechRecognizer &recognizer, QObject *parent = nullptr);
    ~FileTranscriber() override;

    // How long decoding may go without producing audio before the file
    // counts as undecodable: the decoder never says so of a file it cannot
    // read. A recording decodes its first audio within milliseconds.
    static constexpr int defaultStallLimitMs = 30000;
    void setStallLimit(int ms);

    void start(const QUrl &file);

signals:
    // The utterances joined by single spaces; empty when none was heard.
    void finished(const QString &transcript);
    // The file could not be read or decoded.
    void failed();

private:
    void readBuffer();
    void fail();

    SpeechRecognizer &m_recognizer;
    std::unique_ptr<QAudioDecoder> m_decoder;
    QTimer *m_stall;
    QStringList m_utterances;
    bool m_done = false;
};

// The transcription of a recording, on a worker thread of its own with a
// decoder of its own, both freed when it ends. Only English (US) is
// understood; another locale fails at once.
class FileTranscription : public QObject
{
    Q_OBJECT

public:
    explicit FileTranscription(QObject *parent = nullptr);
    ~FileTranscription() override;

    static inline const QString failedMessage =
        QStringLiteral("The recording was kept, but it could not be transcribed.");

    // Ends in exactly one of the signals below, unless cancelled.
    void transcribeFile(const QUrl &file, const QLocale &locale);
    // See FileTranscriber::setStallLimit (tests shorten it).
    void setStallLimit(int ms) { m_stallLimitMs = ms; }
    // Stops a running transcription; no signal follows.
    void cancel();
    bool isRunning() const;

signals:
    void transcribed(const QString &transcript);
    // `message` says why, for the user.
    void failed(const QString &message);

private:
    std::unique_ptr<SpeechJob> m_job;
    quint64 m_serial = 0;
    int m_stallLimitMs = FileTranscriber::defaultStallLimitMs;
};
