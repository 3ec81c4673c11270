#pragma once

#include <QDateTime>
#include <QString>

#include <optional>

// The text of one dictation as it grows: what was handed to the editor
// (segments), what is still being heard, and when a pause hands the current
// utterance on. Plain bookkeeping, fed the recogniser's results with the time
// they arrived.
//
// Utterances are numbered: when a pause hands one on, the recogniser is told
// to begin the next number, and whatever still comes for an older number was
// already handed on and is dropped.
class DictationTranscript
{
public:
    // A pause hands the current utterance on when it is longer than this and
    // no new result came for `pauseSeconds`…
    static constexpr qsizetype pauseMinimumCharacters = 30;
    static constexpr double pauseSeconds = 3.0;
    // …and at once when it has grown this long, pause or not.
    static constexpr qsizetype longSegmentCharacters = 301;

    // Text still being recognised in utterance `generation`; replaces the one
    // before. False for a stale utterance.
    bool partial(qint64 generation, const QString &text, const QDateTime &now);
    // The end of utterance `generation`: the segment to post (one space and
    // the text), none for a stale utterance or an empty text.
    std::optional<QString> final(qint64 generation, const QString &text, const QDateTime &now);
    // The pause rule: the segment to post when the current utterance is handed
    // on; the utterance number then moves on.
    std::optional<QString> checkPause(const QDateTime &now);

    // Ends the dictation: one space and the trimmed text not handed on yet, or
    // none; everything is cleared.
    std::optional<QString> stop();

    // Clears everything for a new dictation, whose results begin at utterance 0.
    void reset(const QDateTime &now);

    qint64 generation() const { return m_generation; }
    // What was handed on, joined by single spaces, followed by the text still
    // being recognised.
    const QString &liveText() const { return m_liveText; }
    const QString &finalizedText() const { return m_finalizedText; }
    const QString &currentSegmentText() const { return m_currentSegment; }

private:
    std::optional<QString> handOn(const QString &text);

    QString m_liveText;
    QString m_finalizedText;
    QString m_currentSegment;
    qint64 m_generation = 0;
    QDateTime m_lastResultTime;
};
