#pragma once

#include "platform/TextRange.h"

#include <QString>
#include <QStringView>

#include <optional>

// The code fences of a text that arrives in pieces: whether the text so far
// ends inside an open fence, and the line that closes it.
class CodeFenceTracker
{
public:
    void feed(QStringView piece);
    // The closing fence for the text so far (its last line counted even
    // without its line feed), none when no fence is open.
    std::optional<QString> closingFence() const;

private:
    struct Fence
    {
        QChar marker;
        int length = 0;
        int indent = 0;
    };
    static std::optional<Fence> fenceOf(QStringView line);
    static std::optional<Fence> afterLine(std::optional<Fence> open, QStringView line);

    std::optional<Fence> m_open;
    // The start of the line being received: enough to tell a fence line.
    QString m_line;
    bool m_lineTooLong = false;
};

// How an AI answer lands in the note, whether it streams in or is inserted
// whole. At a caret it starts and ends on lines of its own, a blank line
// from any text around it, and never inside the front matter (it goes just
// after it); its own leading white space is dropped and its trailing line
// feeds are held back until more text follows, so the blank lines stay
// exactly one. In place of a selection it goes in as it comes. An answer
// that ends inside an open code fence gets the fence closed, so the rest of
// the note is not read as code. Pure text decisions; the editor makes the
// edits.
class AIAnswerLanding
{
public:
    AIAnswerLanding(const QString &documentText, TextRange selection);

    // What the first typed text replaces: the selection, or the empty range
    // where the answer goes.
    TextRange target() const { return m_target; }
    // Put around the first typed text at the target.
    QString before() const { return m_before; }
    QString after() const { return m_after; }

    // The text to type now for the next piece of the answer.
    QString take(QStringView piece);
    // The text to type at the end: the held line feeds, a closing fence.
    QString finish();

private:
    TextRange m_target;
    QString m_before;
    QString m_after;
    bool m_atCaret = false;
    bool m_textFollows = false;
    bool m_typedAny = false;
    bool m_lastTypedIsLineFeed = false;
    QString m_held;
    CodeFenceTracker m_fences;
};
