#pragma once

#include "platform/TextRange.h"

#include <QString>

// Shared values of the coordinator's find highlight and match replacement
// (its operations live in FindMatchHighlight.cpp).
namespace FindMatchHighlight {

// The text view's temporary-highlight kind that marks the current match; it
// lies over the colouring and never enters the document or its undo history.
QString highlightKind();

// Whether a match found in `searchedText` can be replaced in an editor text of
// `editorTextLength` code units: it lies inside the searched text and ends
// within the editor's text.
bool canReplace(TextRange match, int searchedTextLength, int editorTextLength);

} // namespace FindMatchHighlight
