#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

// The image files one document's pastes and drops wrote in this editing
// session. A written image is linked from the text, but an undo or a
// "Don't Save" takes the link away and leaves the file behind; so when the
// document closes, a file its text on disk no longer names is removed. Only
// a file still exactly as written (same size, modification time and bytes)
// is ever removed: one the user replaced or edited since stays, and so does
// one the text names (when in doubt, it stays). An "images" folder that a
// paste or drop made goes too when it is left empty.
class WrittenImages
{
public:
    // Remembers the file at `path` as it is now, just written; with
    // `createdFolder`, the write also made the folder that holds it.
    void add(const QString &path, bool createdFolder = false);
    bool isEmpty() const { return m_files.isEmpty(); }

    // Whether `text` names the file called `fileName` (as written in a link:
    // plainly or percent-encoded).
    static bool isNamedIn(const QString &text, const QString &fileName);

    // Removes every remembered file `savedText` does not name and that is
    // still as written, then every folder a write made that is now empty;
    // forgets them all. The paths removed.
    QStringList removeUnnamed(const QString &savedText);

private:
    struct Written
    {
        QString path;
        qint64 size = 0;
        qint64 modifiedNanoseconds = 0;
        QByteArray digest;
    };
    static bool stillAsWritten(const Written &file);

    QList<Written> m_files;
    QStringList m_createdFolders;
};
