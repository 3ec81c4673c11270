#include "window/EditorChatLink.h"

#include "editor/HighlightingTextView.h"
#include "editor/MarkdownEditorCoordinator.h"

EditorChatLink *EditorChatLink::of(MarkdownEditorCoordinator *coordinator)
{
    if (!coordinator)
        return nullptr;
    if (auto *link = coordinator->findChild<EditorChatLink *>(QString(), Qt::FindDirectChildrenOnly))
        return link;
    return new EditorChatLink(coordinator);
}

EditorChatLink::EditorChatLink(MarkdownEditorCoordinator *coordinator)
    : ChatEditor(coordinator)
    , m_coordinator(coordinator)
{
}

// Until the editor shows its text view, the note reads as empty and takes
// nothing in.

TextRange EditorChatLink::selectedRange() const
{
    return m_coordinator->textView() ? m_coordinator->selectedRange() : TextRange();
}

void EditorChatLink::setSelectedRange(TextRange range)
{
    if (m_coordinator->textView())
        m_coordinator->setSelectedRange(range);
}

QString EditorChatLink::textInRange(TextRange range) const
{
    return m_coordinator->textView() ? m_coordinator->textInRange(range) : QString();
}

QString EditorChatLink::documentText() const
{
    const HighlightingTextView *view = m_coordinator->textView();
    return view ? view->documentText() : QString();
}

void EditorChatLink::insertAnswer(const QString &text)
{
    m_coordinator->insertAIAnswer(text);
}

void EditorChatLink::beginAnswer()
{
    // Keys and clicks are dropped while the answer is typed in; the
    // coordinator makes the whole answer one undo step.
    if (HighlightingTextView *view = m_coordinator->textView())
        view->isStreamLocked = true;
    m_coordinator->isStreamingInsert = true;
    // The answer lands where it was asked for, whatever goes into the note
    // before its first piece comes.
    m_coordinator->takeAnswerPlace();
}

void EditorChatLink::typeAnswer(const QString &text)
{
    m_coordinator->streamInsertChunk(text);
}

void EditorChatLink::endAnswer(AnswerEnd end)
{
    switch (end) {
    case AnswerEnd::whole:
        m_coordinator->finishStreamInsert();
        break;
    case AnswerEnd::cutOff:
        m_coordinator->finishStreamInsert(AIInsertionKind::cutOffAnswer);
        break;
    case AnswerEnd::atLengthLimit:
        m_coordinator->finishStreamInsert(AIInsertionKind::answerAtLengthLimit);
        break;
    }
    if (HighlightingTextView *view = m_coordinator->textView())
        view->isStreamLocked = false;
}

void EditorChatLink::focus()
{
    if (HighlightingTextView *view = m_coordinator->textView())
        view->setFocus(Qt::OtherFocusReason);
}
