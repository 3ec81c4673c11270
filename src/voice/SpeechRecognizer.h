#pragma once

#include <QLocale>
#include <QObject>
#include <QString>

#include <cstdint>

struct ps_decoder_s;

// One offline speech decoder with the English (US) model: 16 kHz mono 16-bit
// PCM in, lower-case words out. The text of the utterance still being heard
// comes as partial results; each utterance that the decoder's own silence
// detection ends comes as one final result.
//
// A decoder takes a second or two and about 100 MB to start and must not be
// shared between threads: make it on the thread that feeds it, one per
// dictation or transcription.
class SpeechRecognizer : public QObject
{
    Q_OBJECT

public:
    static constexpr int sampleRate = 16000;

    // The only model there is understands English (US).
    static inline const QString languageMessage =
        QStringLiteral("Speech recognition here understands English (US) only.");
    // True for en-US and for the C/POSIX locale, which the model serves too.
    static bool understands(const QLocale &locale);

    explicit SpeechRecognizer(QObject *parent = nullptr);
    ~SpeechRecognizer() override;

    // False when the model could not be loaded; such a recogniser hears nothing.
    bool isValid() const { return m_decoder != nullptr; }

    // Partial results cost a search of the utterance so far; a file
    // transcription goes without them.
    void setReportsPartialResults(bool reports) { m_reportsPartials = reports; }

    void process(const int16_t *samples, qsizetype count);
    // Ends the utterance being heard (its text comes as a final result); the
    // next samples begin a new one.
    void endUtterance();

signals:
    void partialResult(const QString &text);
    // Never empty.
    void finalResult(const QString &text);

private:
    QString hypothesis() const;

    ps_decoder_s *m_decoder = nullptr;
    bool m_reportsPartials = true;
    bool m_utteranceOpen = false;
    bool m_inSpeech = false;
    QString m_lastPartial;
};
