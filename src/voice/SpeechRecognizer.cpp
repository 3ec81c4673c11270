/*
 * Feeds raw samples to a pocketsphinx decoder and turns its silence detection into text signals.
 * process() opens an utterance when none is open, hands the samples over in blocks and calls
 * endUtterance() once speech gives way to silence. The open utterance and its flags outlast a
 * call, so one utterance may span many. Text still open at the end of the input needs an explicit
 * endUtterance(), as the destructor emits nothing.
 */
#include "voice/SpeechRecognizer.h"

#include <pocketsphinx.h>
#include <sphinxbase/err.h>

#include <QDir>

#include <algorithm>
#include <utility>
#include <mutex>

namespace {

// The decoder's silence detection is read after every block: an utterance
// that ends and a next one that begins inside one block would merge.
constexpr qsizetype detectionBlock = 2048;

QByteArray modelPath(const char *relative)
{
    return QDir(QStringLiteral(TP_SPEECH_MODEL_DIR)).filePath(QString::fromLatin1(relative)).toLocal8Bit();
}

} // namespace

bool SpeechRecognizer::understands(const QLocale &locale)
{
    if (locale.language() == QLocale::C)
        return true;
    return locale.language() == QLocale::English && locale.territory() == QLocale::UnitedStates;
}

SpeechRecognizer::SpeechRecognizer(QObject *parent)
    : QObject(parent)
{
    // The library writes its configuration and progress to stderr unless told
    // not to; the setting is process-wide.
    static std::once_flag quiet;
    std::call_once(quiet, [] { err_set_logfp(nullptr); });

    const QByteArray acoustic = modelPath("en-us/en-us");
    const QByteArray language = modelPath("en-us/en-us.lm.bin");
    const QByteArray dictionary = modelPath("en-us/cmudict-en-us.dict");
    cmd_ln_t *config = cmd_ln_init(nullptr, ps_args(), TRUE, "-hmm", acoustic.constData(), "-lm",
                                   language.constData(), "-dict", dictionary.constData(), "-samprate", "16000",
                                   "-logfn", "/dev/null", nullptr);
    // On failure m_decoder stays null, which turns process() and endUtterance() into no-ops.
    if (!config)
        return;
    m_decoder = ps_init(config);
    cmd_ln_free_r(config); // the decoder keeps its own reference
}

SpeechRecognizer::~SpeechRecognizer()
{
    if (m_decoder) {
        if (m_utteranceOpen)
            ps_end_utt(m_decoder);
        ps_free(m_decoder);
    }
}

QString SpeechRecognizer::hypothesis() const
{
    // Needs a decoder, which both callers check for; null text becomes an empty string.
    const char *text = ps_get_hyp(m_decoder, nullptr);
    return text ? QString::fromUtf8(text).trimmed() : QString();
}

void SpeechRecognizer::process(const int16_t *samples, qsizetype count)
{
    if (!m_decoder)
        return;
    for (qsizetype done = 0; done < count;) {
        if (!m_utteranceOpen) {
            if (ps_start_utt(m_decoder) < 0)
                return;
            m_utteranceOpen = true;
            m_inSpeech = false;
            m_lastPartial.clear();
        }
        // With 5000 samples the blocks are 2048, 2048 and 904.
        const qsizetype block = std::min(detectionBlock, count - done);
        ps_process_raw(m_decoder, samples + done, size_t(block), FALSE, FALSE);
        done += block;
        const bool inSpeech = ps_get_in_speech(m_decoder) != 0;
        // Silence ends an utterance only after speech was heard in it; leading silence leaves it
        // open.
        if (inSpeech)
            m_inSpeech = true;
        else if (m_inSpeech)
            endUtterance();
    }
    // Asked once per call, after all blocks, because each hypothesis costs a search; unchanged
    // text is not repeated.
    if (m_reportsPartials && m_inSpeech) {
        const QString text = hypothesis();
        if (!text.isEmpty() && text != m_lastPartial) {
            m_lastPartial = text;
            emit partialResult(text);
        }
    }
}

void SpeechRecognizer::endUtterance()
{
    if (!m_decoder || !m_utteranceOpen)
        return;
    ps_end_utt(m_decoder);
    m_utteranceOpen = false;
    // The flags are reset before the signal goes out, so a slot that calls back in finds no
    // utterance open.
    const bool heardSpeech = std::exchange(m_inSpeech, false);
    m_lastPartial.clear();
    const QString text = heardSpeech ? hypothesis() : QString();
    if (!text.isEmpty())
        emit finalResult(text);
}
