// Speech recognition over the book sentences packaged with the decoder
// (about 25 s of recorded speech). The figures that matter are the
// real-time factors (seconds of work per second of speech): a recording's
// transcription (decoding the file plus recognition) and live dictation's
// blocks with their partial results. The decoder's start is measured apart.
#include "BenchSupport.h"

#include "voice/FileTranscription.h"
#include "voice/SpeechRecognizer.h"

#include <QAudioBuffer>
#include <QAudioDecoder>
#include <QDir>
#include <QUrl>

#include <benchmark/benchmark.h>

namespace {

QStringList bookSentences()
{
    const QDir dir(QStringLiteral(TP_SPEECH_TEST_DATA "/librivox"));
    QStringList files;
    for (const QString &name : dir.entryList({QStringLiteral("*.wav")}, QDir::Files, QDir::Name))
        files << dir.filePath(name);
    return files;
}

// The samples of a file as the decoder hands them to the recogniser.
QByteArray samplesOf(const QString &path)
{
    QAudioFormat format;
    format.setSampleRate(SpeechRecognizer::sampleRate);
    format.setChannelCount(1);
    format.setSampleFormat(QAudioFormat::Int16);
    QAudioDecoder decoder;
    decoder.setAudioFormat(format);
    decoder.setSource(QUrl::fromLocalFile(path));
    QByteArray samples;
    bool done = false;
    QObject::connect(&decoder, &QAudioDecoder::bufferReady, [&] {
        const QAudioBuffer buffer = decoder.read();
        samples.append(buffer.constData<char>(), buffer.byteCount());
    });
    QObject::connect(&decoder, &QAudioDecoder::finished, [&] { done = true; });
    decoder.start();
    waitFor([&] { return done; });
    return samples;
}

double speechSeconds()
{
    double seconds = 0;
    for (const QString &file : bookSentences())
        seconds += samplesOf(file).size() / 2.0 / SpeechRecognizer::sampleRate;
    return seconds;
}

void BM_DecoderStart(benchmark::State &state)
{
    for (auto _ : state) {
        SpeechRecognizer recognizer;
        if (!recognizer.isValid())
            state.SkipWithError("no speech model");
    }
}
BENCHMARK(BM_DecoderStart)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

// Decoding each file to 16 kHz mono and recognising it, one file after the
// other on one thread, as a transcription's worker does.
void BM_TranscribeBookSentences(benchmark::State &state)
{
    const QStringList files = bookSentences();
    SpeechRecognizer recognizer;
    if (!recognizer.isValid() || files.isEmpty()) {
        state.SkipWithError("no speech model or no book sentences");
        return;
    }
    QStringList transcripts;
    for (auto _ : state) {
        transcripts.clear();
        for (const QString &path : files) {
            FileTranscriber transcriber(recognizer);
            bool done = false;
            QObject::connect(&transcriber, &FileTranscriber::finished, [&](const QString &text) {
                transcripts << text;
                done = true;
            });
            QObject::connect(&transcriber, &FileTranscriber::failed, [&] { done = true; });
            transcriber.start(QUrl::fromLocalFile(path));
            waitFor([&] { return done; });
        }
    }
    if (transcripts.size() != files.size())
        state.SkipWithError("a file was not transcribed");
    state.counters["realTimeFactor"] =
        benchmark::Counter(speechSeconds() * double(state.iterations()),
                           benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_TranscribeBookSentences)->Unit(benchmark::kSecond)->UseRealTime()->Iterations(3);

// Dictation's share: blocks of 4096 frames, each followed by a partial result.
void BM_DictationBlocks(benchmark::State &state)
{
    QByteArray speech;
    for (const QString &file : bookSentences())
        speech += samplesOf(file);
    SpeechRecognizer recognizer;
    if (!recognizer.isValid() || speech.isEmpty()) {
        state.SkipWithError("no speech model or no book sentences");
        return;
    }
    recognizer.setReportsPartialResults(true);
    const auto *samples = reinterpret_cast<const qint16 *>(speech.constData());
    const qsizetype count = speech.size() / 2;
    for (auto _ : state) {
        for (qsizetype at = 0; at < count; at += 4096)
            recognizer.process(samples + at, std::min<qsizetype>(4096, count - at));
        recognizer.endUtterance();
    }
    state.counters["realTimeFactor"] =
        benchmark::Counter(count / double(SpeechRecognizer::sampleRate) * double(state.iterations()),
                           benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_DictationBlocks)->Unit(benchmark::kSecond)->UseRealTime()->Iterations(3);

} // namespace
