#include "editor/MarkdownInsertion.h"

#include "editor/HighlightingTextView.h"
#include "editor/MarkdownEditorCoordinator.h"
#include "editor/MarkdownSnippet.h"
#include "editor/TableOfContents.h"

namespace {

// The editor's should-change check: a read-only editor takes no change.
HighlightingTextView *editableTextView(const MarkdownEditorCoordinator &coordinator)
{
    HighlightingTextView *view = coordinator.textView();
    return view && !view->isReadOnly() ? view : nullptr;
}

} // namespace

namespace MarkdownInsertion {

Plan plan(const QString &documentText, TextRange selection, MarkdownInsertItem item)
{
    const TextRange range = selection.clampedTo(int(documentText.size()));
    InsertSnippet snippet;
    if (item == MarkdownInsertItem::tableOfContents) {
        const QString contents = buildTableOfContents(documentText);
        snippet = {contents, int(contents.size())};
    } else {
        snippet = snippetForInsertItem(documentText.mid(range.location, range.length), item);
    }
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
    if (!editableTextView(coordinator))
        return;
    coordinator.replaceText(coordinator.selectedRange(), DocumentTemplates::content(documentTemplate));
}

void replaceDocumentWithTemplate(MarkdownEditorCoordinator &coordinator, DocumentTemplate documentTemplate)
{
    HighlightingTextView *view = editableTextView(coordinator);
    if (!view)
        return;
    coordinator.replaceText({0, int(view->documentText().size())}, DocumentTemplates::content(documentTemplate));
}

} // namespace MarkdownInsertion
