#pragma once

#include "editor/MarkdownInsertItem.h"

#include <QString>

// The text an insert item puts in place of the selection, and where the caret
// lands: an offset in UTF-16 code units from the start of that text.
struct InsertSnippet {
    QString text;
    int caretOffset = 0;

    bool operator==(const InsertSnippet &other) const = default;
};

// The snippet of an item for the selected text (empty when nothing is selected).
// The table of contents is built from the whole document instead
// (buildTableOfContents); asked here it gives an empty snippet.
InsertSnippet snippetForInsertItem(const QString &selection, MarkdownInsertItem item);
