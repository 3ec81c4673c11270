#pragma once

#include "document/templates/DocumentTemplate.h"
#include "editor/MarkdownInsertItem.h"
#include "platform/TextRange.h"

#include <QString>

class MarkdownEditorCoordinator;

// Changes the editor makes on behalf of menus and the slash palette. Each goes
// through the coordinator's replaceText: one undo step that reaches the
// document. A read-only editor refuses them and nothing changes.
namespace MarkdownInsertion {

struct Plan {
    TextRange range;  // what is replaced
    QString text;     // by what
    int caretPosition; // an empty selection here afterwards

    bool operator==(const Plan &) const = default;
};

// Inserting the item at the selection of a text: the selection is replaced by
// the item's snippet (the table of contents is built from the whole text). A
// block item keeps a blank line from text before it and after it on the
// caret's line; inline items go in as they are.
Plan plan(const QString &documentText, TextRange selection, MarkdownInsertItem item);

// A template's body in place of the selection, as a block; the caret after it.
Plan templatePlan(const QString &documentText, TextRange selection, const QString &body);

// Applies the item at the editor's current selection.
void insertMarkdown(MarkdownEditorCoordinator &coordinator, MarkdownInsertItem item);

// The template's body in place of the selection; the caret after it.
void insertTemplateContent(MarkdownEditorCoordinator &coordinator, DocumentTemplate documentTemplate);

// The template's body in place of the whole text, undoable like any other edit.
void replaceDocumentWithTemplate(MarkdownEditorCoordinator &coordinator, DocumentTemplate documentTemplate);

} // namespace MarkdownInsertion
