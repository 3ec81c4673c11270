#pragma once

#include "platform/TextRange.h"

#include <QColor>
#include <QString>

// The whole text and selection before the latest AI insertion or stream: what
// the AI undo pill puts back.
struct AIInsertionSnapshot
{
    QString text;
    TextRange selectedRange;

    bool operator==(const AIInsertionSnapshot &) const = default;
};

// What went into the editor through insertAIText or a stream: the undo pill
// names it. A cut-off answer is one that was stopped or failed on the way; an
// answer at the length limit is one the model itself ended short.
enum class AIInsertionKind { aiText, voiceNote, transcript, dictation, cutOffAnswer, answerAtLengthLimit };

// Shared values of the coordinator's AI insertion and streaming (its
// operations live in AIStreamInsertion.cpp).
namespace AIStreamInsertion {

// How often at most a stream hands the note's text on (to the preview,
// which renders the whole note again, and the window's counts): every
// 300 ms, and in a long note, where each render costs more, once per
// 500 characters' worth of milliseconds, up to 3 s. The end of the stream
// hands it on at once.
int streamSyncIntervalMs(qsizetype noteCharacters);
// Scrolling up by more than this while an answer streams stops following the caret.
inline constexpr qreal autoScrollPauseDistance = 10;

// The tint of AI text: a faint pink that the highlighting pass never clears.
QColor tintColor();
// The text view's temporary-highlight kind that carries the tint.
QString highlightKind();

} // namespace AIStreamInsertion
