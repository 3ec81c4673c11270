#pragma once

#include "platform/TextRange.h"

#include <QString>
#include <QStringView>

// Where dictated words go: typed at the caret, as the user speaks into the
// sentence there, joined to the words around by single spaces. Only where
// typed words would become part of a quote, a list item or a code block
// that ends at the caret (at the end of its line, or on the empty line below
// it) do they start a paragraph of their own instead.
namespace DictationPlace {

// True when dictation at `selection` in `text` starts a paragraph of its own.
bool startsOwnParagraph(const QString &text, TextRange selection);

// `segment` (a space and the words) for the place between `before` and
// `after`: no space at a line's start or after a space, and one after it
// when a word follows at once.
QString fitted(const QString &segment, QStringView before, QStringView after);

} // namespace DictationPlace
