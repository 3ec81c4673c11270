/*
 * Keeps the live text equal to the finalized text plus the segment still being heard. Recogniser
 * results enter through partial and final, and handOn moves a segment into the finalized text for
 * both final and checkPause. No timer runs here: the owner has to call checkPause with the current
 * time.
 */
#include "voice/DictationTranscript.h"

#include "platform/Graphemes.h"

void DictationTranscript::reset(const QDateTime &now)
{
    m_liveText.clear();
    m_finalizedText.clear();
    m_currentSegment.clear();
    m_generation = 0;
    m_lastResultTime = now;
}

bool DictationTranscript::partial(qint64 generation, const QString &text, const QDateTime &now)
{
    if (generation != m_generation)
        return false;
    m_currentSegment = text;
    m_lastResultTime = now;
    m_liveText = m_finalizedText.isEmpty() ? text : m_finalizedText + QLatin1Char(' ') + text;
    return true;
}

std::optional<QString> DictationTranscript::final(qint64 generation, const QString &text, const QDateTime &now)
{
    // A stale result leaves the pause clock alone too. An accepted one keeps the number, which
    // only checkPause raises.
    if (generation != m_generation)
        return std::nullopt;
    m_lastResultTime = now;
    return handOn(text);
}

std::optional<QString> DictationTranscript::checkPause(const QDateTime &now)
{
    const qsizetype length = Graphemes::count(m_currentSegment);
    // With 31 characters and a last result at 10:00:00, the pause is reached at 10:00:03 exactly;
    // 30 characters wait on.
    const bool paused = length > pauseMinimumCharacters && m_lastResultTime.msecsTo(now) >= pauseSeconds * 1000;
    if (!paused && length < longSegmentCharacters)
        return std::nullopt;
    const std::optional<QString> segment = handOn(m_currentSegment);
    // Moves on even if the segment was only whitespace and nothing is returned.
    ++m_generation;
    return segment;
}

std::optional<QString> DictationTranscript::handOn(const QString &text)
{
    const QString trimmed = text.trimmed();
    m_currentSegment.clear();
    if (trimmed.isEmpty()) {
        // Nothing to hand on; the live line loses the words that were dropped.
        m_liveText = m_finalizedText;
        return std::nullopt;
    }
    if (!m_finalizedText.isEmpty())
        m_finalizedText += QLatin1Char(' ');
    m_finalizedText += trimmed;
    m_liveText = m_finalizedText;
    // Every segment begins with a space, the first too: it follows whatever
    // the editor holds before the cursor.
    return QLatin1Char(' ') + trimmed;
}

std::optional<QString> DictationTranscript::stop()
{
    const qsizetype handedOn = Graphemes::count(m_finalizedText);
    QString remainder;
    // The count is in characters but sliced needs a string offset, which the prefix's size gives.
    // With "one two" handed on and "one two three" live, 7 characters are skipped and "three"
    // remains.
    if (Graphemes::count(m_liveText) > handedOn)
        remainder = m_liveText.sliced(Graphemes::prefix(m_liveText, handedOn).size()).trimmed();
    m_liveText.clear();
    m_finalizedText.clear();
    m_currentSegment.clear();
    if (remainder.isEmpty())
        return std::nullopt;
    return QLatin1Char(' ') + remainder;
}
