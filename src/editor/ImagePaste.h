#pragma once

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

// Whether a text is a wikilink or an embed: "[[…]]" or "![[…]]".
bool isWikilinkText(const QString &text);

// The alert for an image file in a format that cannot be read.
Alert unreadableImageAlert(const QString &fileName);

} // namespace ImagePaste
