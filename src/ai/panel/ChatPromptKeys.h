#pragma once

#include <Qt>

// What a key press in the chat prompt does, decided from plain values.
enum class PromptKeyAction {
    PassOn,        // the editor handles the key as usual
    Send,          // consumed, and the message goes
    Consume,       // consumed, nothing happens (Enter while blank or busy)
    RecallEarlier, // puts back an earlier message of the user
    RecallLater,   // puts back a later one, past the newest an empty prompt
    Stop,          // stops the running request
};

struct PromptKeyInput
{
    int key = 0;
    Qt::KeyboardModifiers modifiers;
    bool isAutoRepeat = false;
    bool isLoading = false;
    // The prompt trimmed of whitespace and newlines is empty.
    bool isBlank = true;
    // The prompt holds no text at all.
    bool isEmpty = true;
    bool caretOnFirstLine = true;
    bool caretOnLastLine = true;
    // The prompt shows a recalled message, unedited.
    bool showsRecall = false;
};

PromptKeyAction promptKeyAction(const PromptKeyInput &input);
