#pragma once

#include <QList>
#include <QString>
#include <QUuid>

#include <optional>

// One ready-made instruction to the language model, run on the document's
// text from the quick-actions card. The catalogue below is the only maker of
// these records; identities are fresh each launch and never stored.
struct AIQuickAction
{
    QUuid id;
    QString icon;
    QString title;
    QString subtitle;
    // The instruction, ending in an empty line; empty for an action that only
    // opens its sub-actions.
    QString prompt;
    std::optional<QString> badge;
    std::optional<QList<AIQuickAction>> subActions;
    // The answer follows the source text (the editor selection collapses to
    // its end first), rather than replacing it.
    bool appendsAfter = false;

    bool hasSubActions() const { return subActions && !subActions->isEmpty(); }

    // The six catalogue actions in display order, made once, the same list on
    // every call.
    static const QList<AIQuickAction> &builtInActions();
};

// The message for a catalogue action: its prompt, then the source text.
QString composeQuickActionMessage(const AIQuickAction &action, const QString &sourceText);

// The message for a typed instruction: the text as typed, an empty line, the
// source text; nothing when the instruction is blank.
std::optional<QString> composeCustomInstructionMessage(const QString &typed, const QString &sourceText);
