#pragma once

#include "editor/ChangedStretch.h"

#include <QObject>
#include <QString>

#include <array>

class QTextDocument;

// The text of an editor's document as the program reads it (line ends as they
// were read, see EditorText), kept between reads: an edit only widens the
// range known to differ, and a read takes just that range from the document.
// Reading the whole document again costs milliseconds at a megabyte, and the
// text is read more than once per pause in typing (the preview, the colouring).
//
// A text handed out is usually still held when the next key comes (by the
// colouring pass that read it, the preview's render): changing it then would
// copy all of it. A few copies are kept instead, and a read brings up to date
// one that no one else holds any more, so typing in a long text seldom
// copies any of it.
class DocumentTextMirror : public QObject
{
    Q_OBJECT

public:
    // Follows `document` from now on; connect before anything that reads the
    // text on an edit.
    explicit DocumentTextMirror(QTextDocument *document);

    // Valid until the next read.
    const QString &text() const;

    // The document's characters in [from, to), as the document holds them.
    // Read without a cursor: a cursor placed in a line asks where it stands
    // among the line's wrapped lines, which lays the line out, and a line of
    // megabytes typed into waits to be laid out until something needs it.
    static QString range(const QTextDocument *document, int from, int to);

private:
    struct Copy
    {
        QString text;
        bool known = false; // false: read it all again
        // The range of the document (as it is now) that may differ from
        // `text`; none while it is empty.
        ChangedStretch changed;
    };

    void followEdit(int position, int charsRemoved, int charsAdded);
    void bringUpToDate(Copy &copy, int length) const;

    QTextDocument *m_document;
    mutable std::array<Copy, 3> m_copies;
    mutable int m_current = 0; // the copy the last read returned
    mutable int m_parked = 0; // the copy that last took a text still held
};
