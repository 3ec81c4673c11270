#pragma once

#include "editor/ChangedStretch.h"

#include <QObject>
#include <QString>

class QTextDocument;

// The text of an editor's document as the program reads it (line ends as they
// were read, see EditorText), kept between reads: an edit only widens the
// range known to differ, and a read takes just that range from the document.
// Reading the whole document again costs milliseconds at a megabyte, and the
// text is read more than once per pause in typing (the preview, the colouring).
class DocumentTextMirror : public QObject
{
    Q_OBJECT

public:
    // Follows `document` from now on; connect before anything that reads the
    // text on an edit.
    explicit DocumentTextMirror(QTextDocument *document);

    const QString &text() const;

    // The document's characters in [from, to), as the document holds them.
    // Read without a cursor: a cursor placed in a line asks where it stands
    // among the line's wrapped lines, which lays the line out, and a line of
    // megabytes typed into waits to be laid out until something needs it.
    static QString range(const QTextDocument *document, int from, int to);

private:
    void followEdit(int position, int charsRemoved, int charsAdded);

    QTextDocument *m_document;
    mutable QString m_text;
    mutable bool m_known = false; // false: read it all again
    // The range of the document (as it is now) that may differ from m_text;
    // none while it is empty.
    mutable ChangedStretch m_changed;
};
