// The coordinator's find highlight and replacing one match at a time, for the
// window's find bar.
#include "editor/FindMatchHighlight.h"

#include "editor/HighlightingTextView.h"
#include "editor/MarkdownEditorCoordinator.h"

#include <QScrollBar>
#include <QTextBlock>
#include <QTextLayout>

namespace FindMatchHighlight {

QString highlightKind()
{
    return QStringLiteral("find");
}

bool canReplace(TextRange match, int searchedTextLength, int editorTextLength)
{
    return match.location >= 0 && match.length >= 0 && match.end() <= searchedTextLength
           && match.end() <= editorTextLength;
}

} // namespace FindMatchHighlight

namespace {

// Scrolls so that `position` is on screen, without moving the caret or the
// selection (which setTextCursor would).
void scrollPositionIntoView(HighlightingTextView &view, int position)
{
    QTextCursor at(view.document());
    at.setPosition(std::clamp(position, 0, view.document()->characterCount() - 1));
    if (view.viewport()->rect().contains(view.cursorRect(at)))
        return;
    // The plain text view scrolls by visual lines.
    const QTextBlock block = at.block();
    int line = block.firstLineNumber();
    if (const QTextLayout *layout = block.layout(); layout && layout->lineCount() > 0)
        line += layout->lineForTextPosition(at.positionInBlock()).lineNumber();
    view.verticalScrollBar()->setValue(line);
}

} // namespace

void MarkdownEditorCoordinator::highlightFindMatch(TextRange range)
{
    HighlightingTextView *view = m_textView;
    if (!view)
        return;
    view->setTemporaryHighlight(FindMatchHighlight::highlightKind(), {{range.location, range.length}}, editorHighlightColor());
    currentFindMatchRange = range;
    scrollPositionIntoView(*view, range.location);
}

void MarkdownEditorCoordinator::clearFindMatch()
{
    if (m_textView)
        m_textView->clearTemporaryHighlight(FindMatchHighlight::highlightKind());
    currentFindMatchRange.reset();
}

void MarkdownEditorCoordinator::replaceRange(TextRange range, const QString &searchedText, const QString &replacement)
{
    HighlightingTextView *view = m_textView;
    if (!view || view->isReadOnly())
        return;
    if (!FindMatchHighlight::canReplace(range, int(searchedText.size()), view->document()->characterCount() - 1))
        return;
    replaceText(range, replacement);
}
