#pragma once

#include <QString>

#include <optional>

class AIChatViewModel;
class QClipboard;

// The actions under the latest answer.
namespace ChatAnswerActions {

// What Insert into Editor inserts: the window's last response, else the
// conversation's last answer; nothing when both are absent or empty.
std::optional<QString> insertionText(const std::optional<QString> &lastResponse,
                                     const std::optional<QString> &lastAssistantContent);
// What Copy copies: the window's last response, else the answer's own text.
QString copyText(const std::optional<QString> &lastResponse, const QString &content);

// Replaces the editor's selection (or inserts at the caret) as one undo step;
// does nothing without an editor or a text. True when it inserted.
bool insertIntoEditor(AIChatViewModel &chat);
// Puts the text on the clipboard as plain text.
void copyResponse(const AIChatViewModel &chat, const QString &content, QClipboard &clipboard);

} // namespace ChatAnswerActions
