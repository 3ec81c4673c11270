#pragma once

#include "platform/TextRange.h"

#include <QObject>
#include <QString>

// The note of the chat's window, as far as the chat uses it: its selection and
// text for the context of a question, the caret moved past a selection that an
// answer follows, and answers put in. The window hands the chat one over its
// editor, so the chat holds no widget; it goes when that editor goes. Before
// the editor shows its text, the note reads as empty and takes nothing in.
class ChatEditor : public QObject
{
    Q_OBJECT

public:
    using QObject::QObject;

    virtual TextRange selectedRange() const = 0;
    virtual void setSelectedRange(TextRange range) = 0;
    virtual QString textInRange(TextRange range) const = 0;
    virtual QString documentText() const = 0;

    // A finished answer, put in at the selection as one undo step.
    virtual void insertAnswer(const QString &text) = 0;
    // How a streamed answer ended: whole, cut off (stopped or failed on the
    // way), or ended by the model at its length limit.
    enum class AnswerEnd { whole, cutOff, atLengthLimit };

    // A streamed answer: begun once, typed in pieces, ended once. In between,
    // keys and clicks do not reach the note, and the whole answer is one undo
    // step.
    virtual void beginAnswer() = 0;
    virtual void typeAnswer(const QString &text) = 0;
    virtual void endAnswer(AnswerEnd end) = 0;

    // Gives the keyboard focus back to the note.
    virtual void focus() = 0;
};
