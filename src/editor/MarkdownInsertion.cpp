/*
 * Turns an insert item or a template body into a single replacement of the editor's selection.
 * Planning works on plain strings: the selection is clamped, the snippet fetched or the table of
 * contents built, and a block gets line feeds where its line holds other text. The functions that
 * take a coordinator check that the editor can be changed, plan from its current text and
 * selection, and hand the result to replaceText. Replacing the whole document skips planning.
 */
#include "editor/MarkdownInsertion.h"

#include "editor/HighlightingTextView.h"
#include "editor/MarkdownEditorCoordinator.h"
#include "editor/MarkdownSnippet.h"
#include "editor/TableOfContents.h"

#include <algorithm>

namespace {

// The editor's should-change check: a read-only editor takes no change.
HighlightingTextView *editableTextView(const MarkdownEditorCoordinator &coordinator)
{
    HighlightingTextView *view = coordinator.textView();
    return view && !view->isReadOnly() ? view : nullptr;
}

// Items that make blocks of their own (headings, lists, quotes, callouts,
// tables, rules, code and diagram blocks, the table of contents); the others
// sit inside a line.
bool isBlockItem(MarkdownInsertItem item)
{
    using I = MarkdownInsertItem;
    // An item without a case here counts as inline, so a new block item must be added or it is
    // glued to the text on the caret's line.
    switch (item) {
    case I::heading1: case I::heading2: case I::heading3: case I::heading4: case I::heading5: case I::heading6:
    case I::bulletList: case I::numberedList: case I::taskList:
    case I::codeBlock: case I::blockquote: case I::horizontalRule: case I::pageBreak: case I::table:
    case I::tableOfContents:
    case I::calloutNote: case I::calloutTip: case I::calloutInfo: case I::calloutWarning: case I::calloutDanger:
    case I::calloutSuccess: case I::calloutQuestion: case I::calloutExample: case I::calloutQuote: case I::calloutBug:
    case I::calloutAbstract:
    case I::mermaidFlowchart: case I::mermaidSequence: case I::mermaidClass: case I::mermaidState:
    case I::mermaidGantt: case I::mermaidPie: case I::mermaidER: case I::mermaidMindmap: case I::mermaidTimeline:
    case I::mermaidGitGraph: case I::mermaidXYChart: case I::mermaidC4: case I::mermaidSankey:
    case I::mermaidQuadrant: case I::mermaidKanban: case I::mermaidTreeMap:
        return true;
    default:
        return false;
    }
}

// White space does not count, so a caret on an indented but otherwise blank line needs no padding.
bool holdsText(QStringView text)
{
    return std::any_of(text.begin(), text.end(), [](QChar c) { return !c.isSpace(); });
}

qsizetype leadingLineFeeds(QStringView text)
{
    // The size check also ends the loop for a text made of nothing but line feeds.
    qsizetype count = 0;
    while (count < text.size() && text.at(count) == QLatin1Char('\n'))
        ++count;
    return count;
}

qsizetype trailingLineFeeds(QStringView text)
{
    qsizetype count = 0;
    while (count < text.size() && text.at(text.size() - 1 - count) == QLatin1Char('\n'))
        ++count;
    return count;
}

// A block put where the caret's line holds text would be glued to it
// ("---| Header 1 |", "MIT License# Title") and change what that text means:
// it gets a blank line between it and the text before the caret on that line,
// and between it and the text after, which thus keeps a line of its own.
InsertSnippet onLinesOfItsOwn(const QString &documentText, TextRange range, InsertSnippet snippet)
{
    const QStringView text(documentText);
    // With no line feed before the range lastIndexOf gives -1, and adding 1 yields 0, the start of
    // the text.
    const qsizetype lineStart = text.left(range.location).lastIndexOf(QLatin1Char('\n')) + 1;
    // The search starts at the end of the range, so a selection over several lines is judged by
    // the rest of its last line.
    qsizetype lineEnd = text.indexOf(QLatin1Char('\n'), range.end());
    if (lineEnd < 0)
        lineEnd = text.size();
    if (holdsText(text.mid(lineStart, range.location - lineStart))) {
        // Two line feeds make the gap: one ends the current line, the other leaves a blank one.
        // Those the snippet already has are counted, so a rule that starts with one gets one more
        // and a heading gets two.
        const QString before(int(std::max<qsizetype>(0, 2 - leadingLineFeeds(snippet.text))), QLatin1Char('\n'));
        snippet.text.prepend(before);
        // The caret offset counts from the start of the snippet and must move with it: offset 2 in
        // a table becomes 4 after two line feeds. Line feeds appended below lie behind the caret
        // and need no such shift.
        snippet.caretOffset += int(before.size());
    }
    if (holdsText(text.mid(range.end(), lineEnd - range.end())))
        snippet.text += QString(int(std::max<qsizetype>(0, 2 - trailingLineFeeds(snippet.text))), QLatin1Char('\n'));
    return snippet;
}

} // namespace

namespace MarkdownInsertion {

Plan plan(const QString &documentText, TextRange selection, MarkdownInsertItem item)
{
    const TextRange range = selection.clampedTo(int(documentText.size()));
    InsertSnippet snippet;
    // snippetForInsertItem sees just the selection and returns nothing for this item, so the
    // contents are built here.
    if (item == MarkdownInsertItem::tableOfContents) {
        const QString contents = buildTableOfContents(documentText);
        snippet = {contents, int(contents.size())};
    } else {
        snippet = snippetForInsertItem(documentText.mid(range.location, range.length), item);
    }
    if (isBlockItem(item))
        snippet = onLinesOfItsOwn(documentText, range, snippet);
    // The offset becomes a document position: a range at 10 and an offset of 4 put the caret at
    // 14.
    return {range, snippet.text, range.location + snippet.caretOffset};
}

Plan templatePlan(const QString &documentText, TextRange selection, const QString &body)
{
    const TextRange range = selection.clampedTo(int(documentText.size()));
    const InsertSnippet snippet = onLinesOfItsOwn(documentText, range, {body, int(body.size())});
    return {range, snippet.text, range.location + snippet.caretOffset};
}

void insertMarkdown(MarkdownEditorCoordinator &coordinator, MarkdownInsertItem item)
{
    HighlightingTextView *view = editableTextView(coordinator);
    if (!view)
        return;
    const Plan insertion = plan(view->documentText(), coordinator.selectedRange(), item);
    coordinator.replaceText(insertion.range, insertion.text, TextRange{insertion.caretPosition, 0});
}

void insertTemplateContent(MarkdownEditorCoordinator &coordinator, DocumentTemplate documentTemplate)
{
    HighlightingTextView *view = editableTextView(coordinator);
    if (!view)
        return;
    const Plan insertion =
        templatePlan(view->documentText(), coordinator.selectedRange(), DocumentTemplates::content(documentTemplate));
    coordinator.replaceText(insertion.range, insertion.text, TextRange{insertion.caretPosition, 0});
}

void replaceDocumentWithTemplate(MarkdownEditorCoordinator &coordinator, DocumentTemplate documentTemplate)
{
    HighlightingTextView *view = editableTextView(coordinator);
    if (!view)
        return;
    // The old text goes entirely, so there is nothing to keep the body apart from and no padding
    // is planned.
    coordinator.replaceText({0, int(view->documentText().size())}, DocumentTemplates::content(documentTemplate));
}

} // namespace MarkdownInsertion
