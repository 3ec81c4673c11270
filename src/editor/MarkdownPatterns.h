#pragma once

#include <QString>
#include <QVector>

// The Markdown constructs the editor paints in a palette theme's colours:
// 21 patterns applied in order over the whole text (a later one wins where two
// apply), plus the nested attribute patterns of HTML tags and style values.
namespace MarkdownPatterns {

// Palette colours a pattern paints with.
enum class Role : quint8 { heading, bold, italic, code, link, listMarker, blockquote, keyword, string, comment, special };

// One painting: the colour of `role` over [start, start + length), with the
// bold editor font and/or a single strikethrough where asked.
struct PaintOp
{
    int start = 0;
    int length = 0;
    Role role = Role::heading;
    bool boldFont = false;
    bool strikethrough = false;

    bool operator==(const PaintOp &) const = default;
};

// Every painting of the patterns over `text`, in the order they apply.
QVector<PaintOp> paintOps(const QString &text);

} // namespace MarkdownPatterns
