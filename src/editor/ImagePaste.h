#pragma once

#include "platform/TextRange.h"

#include <QImage>
#include <QList>
#include <QString>

class QMimeData;

// Images pasted or dropped into the editor. The images are read here; storing
// them is the window's `onSaveImage` callback, which gives the Markdown link to
// insert (the coordinator's operations live in ImagePaste.cpp).
namespace ImagePaste {

// A message shown after the paste or drop, with one button "OK".
struct Alert
{
    QString message;
    QString informativeText;

    bool operator==(const Alert &) const = default;
};

// The images a clipboard or a drop offers, in the order they are tried.
struct Candidates
{
    // A drop's readable image file: placed as a file (linked or copied as it
    // is), never re-encoded.
    QString imageFile;
    QList<QImage> images;
    // An image file that was offered but is in a format that cannot be read;
    // empty when there was none.
    QString unreadableImageFile;
};

enum class Source { paste, drop };

// A paste offers, in this order: the first image file among the file URLs,
// the TIFF or else PNG data, and, when there are no file URLs, the clipboard's
// image. A drop offers only the first image file, and nothing when its text is
// a wikilink or an embed (that text lands at the drop point as text does).
Candidates candidates(const QMimeData &data, Source source);

// Whether the file's contents are an image (by content type, not readability).
bool isImageFile(const QString &path);

// Where a dropped image's Markdown goes: on a line of its own at the line
// under the drop point. An empty line takes it; dropped at the start of a
// line it goes above that line, anywhere else below it (a heading or a
// sentence is never cut).
struct LineInsertion
{
    TextRange replaced;
    QString text;
    int caret = 0; // after the inserted Markdown
};
LineInsertion ownLineInsertion(const QString &documentText, int dropPosition, const QString &markdown);

// Whether a text is a wikilink or an embed: "[[…]]" or "![[…]]".
bool isWikilinkText(const QString &text);

// The alert for an image file in a format that cannot be read.
Alert unreadableImageAlert(const QString &fileName);

} // namespace ImagePaste
