/*
 * Chooses the text of an answer and passes it to the chat's editor or to a clipboard.
 * insertionText() and copyText() work on plain values, while the other two functions read those
 * values from the chat model and act on them. Both choices prefer the last response; insertion
 * gives up on an absent or empty text, whereas copying passes on what it gets.
 */
#include "ai/panel/ChatAnswerActions.h"

#include "ai/engine/AIChatViewModel.h"
#include "ai/engine/ChatEditor.h"

#include <QClipboard>

namespace ChatAnswerActions {

std::optional<QString> insertionText(const std::optional<QString> &lastResponse,
                                     const std::optional<QString> &lastAssistantContent)
{
    const std::optional<QString> text = lastResponse ? lastResponse : lastAssistantContent;
    if (!text || text->isEmpty())
        return std::nullopt;
    return text;
}

QString copyText(const std::optional<QString> &lastResponse, const QString &content)
{
    return lastResponse.value_or(content);
}

bool insertIntoEditor(AIChatViewModel &chat)
{
    ChatEditor *editor = chat.editor();
    if (!editor)
        return false;
    const std::optional<QString> text = insertionText(chat.lastResponse(), chat.lastAssistantContent());
    if (!text)
        return false;
    editor->insertAnswer(*text);
    return true;
}

void copyResponse(const AIChatViewModel &chat, const QString &content, QClipboard &clipboard)
{
    clipboard.clear();
    clipboard.setText(copyText(chat.lastResponse(), content));
}

} // namespace ChatAnswerActions
