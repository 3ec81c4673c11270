#pragma once

#include "platform/TextRange.h"

#include <QString>
#include <QStringView>

// Where dictated words go: typed at the caret, as the user speaks into the
// sentence there, joined to the words around by single spaces. Where typed
// words would become part of a quote or a list item that ends at the caret
// (at the end of its line, or on the empty line below it), or of a block
// that takes its text as it stands (code, raw HTML, link definitions, as
// the preview's parser reads the note), they start a paragraph of their own
// instead, as an answer does.
namespace DictationPlace {

// True when dictation at `selection` in `text` starts a paragraph of its own.
bool startsOwnParagraph(const QString &text, TextRange selection);

// `segment` (a space and the words) for the place between `before` and
// `after`: no space at a line's start or after a space, and one after it
// when a word follows at once.
QString fitted(const QString &segment, QStringView before, QStringView after);

} // namespace DictationPlace
