/*
 * Decides what a key press does from its input alone; it keeps no state and changes nothing
 * itself.
 */
#include "ai/panel/ChatPromptKeys.h"

PromptKeyAction promptKeyAction(const PromptKeyInput &input)
{
    // Keypad keys, and the arrow keys on macOS, carry this bit, which would otherwise fail the
    // tests for no modifier below.
    const Qt::KeyboardModifiers modifiers = input.modifiers & ~Qt::KeypadModifier;
    switch (input.key) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
        // Shift+Enter is a line break; a held key repeats as the editor does.
        if (modifiers & Qt::ShiftModifier || input.isAutoRepeat)
            return PromptKeyAction::PassOn;
        return input.isLoading || input.isBlank ? PromptKeyAction::Consume : PromptKeyAction::Send;
    case Qt::Key_Up:
        if (modifiers != Qt::NoModifier)
            return PromptKeyAction::PassOn;
        // Text the user typed is left alone: recall starts only from an empty prompt and goes on
        // only from an unedited message.
        if (input.isEmpty || (input.showsRecall && input.caretOnFirstLine))
            return PromptKeyAction::RecallEarlier;
        return PromptKeyAction::PassOn;
    case Qt::Key_Down:
        if (modifiers == Qt::NoModifier && input.showsRecall && input.caretOnLastLine)
            return PromptKeyAction::RecallLater;
        return PromptKeyAction::PassOn;
    case Qt::Key_Escape:
        return input.isLoading ? PromptKeyAction::Stop : PromptKeyAction::PassOn;
    default:
        return PromptKeyAction::PassOn;
    }
}
