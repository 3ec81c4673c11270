// The coordinator's find highlight and the replacing of matches, for the
// window's find bar.
#include "editor/FindMatchHighlight.h"

#include "editor/EditorText.h"
#include "editor/HighlightingTextView.h"
#include "editor/MarkdownEditorCoordinator.h"

#include <QScrollBar>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextLayout>

#include <algorithm>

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

void MarkdownEditorCoordinator::highlightFindMatch(TextRange range, bool scrollIntoView)
{
    HighlightingTextView *view = m_textView;
    if (!view)
        return;
    view->setTemporaryHighlight(FindMatchHighlight::highlightKind(), {{range.location, range.length}}, editorHighlightColor());
    currentFindMatchRange = range;
    if (scrollIntoView)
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

QString MarkdownEditorCoordinator::textInRange(TextRange range) const
{
    const HighlightingTextView *view = m_textView;
    if (!view || range.location < 0 || range.length < 0)
        return {};
    const QTextDocument *document = view->document();
    if (range.end() > document->characterCount() - 1)
        return {};
    QString editorText(range.length, Qt::Uninitialized);
    for (int i = 0; i < range.length; ++i)
        editorText[i] = document->characterAt(range.location + i);
    return EditorText::fromEditor(editorText);
}

int MarkdownEditorCoordinator::replaceRanges(QList<TextRange> ranges, const QString &replacement)
{
    HighlightingTextView *view = m_textView;
    if (!view || view->isReadOnly() || ranges.isEmpty())
        return 0;
    // Last first, so each replacement leaves the ranges before it in place.
    std::sort(ranges.begin(), ranges.end(),
              [](const TextRange &a, const TextRange &b) { return a.location > b.location; });
    QTextDocument *document = view->document();
    const int length = document->characterCount() - 1;
    const QString inserted = EditorText::toEditor(replacement);
    QTextCursor cursor(document);
    cursor.setPosition(std::clamp(ranges.constLast().location, 0, length));
    // One edit block: one undo step, and the document reports one change at
    // its end, so the text is handed over once, not once per match.
    openEditStep(cursor);
    int replaced = 0;
    int firstLocation = -1;
    for (const TextRange &range : std::as_const(ranges)) {
        if (range.location < 0 || range.length < 0 || range.end() > length)
            continue;
        cursor.setPosition(range.location);
        cursor.setPosition(range.end(), QTextCursor::KeepAnchor);
        cursor.insertText(inserted);
        firstLocation = range.location;
        ++replaced;
    }
    closeEditStep(cursor);
    if (replaced > 0)
        setSelectedRange({firstLocation + int(inserted.size()), 0});
    return replaced;
}
