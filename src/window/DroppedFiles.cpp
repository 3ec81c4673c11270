/*
 * Filters a drop down to the file paths worth opening. Each URL passes through one test, cheapest
 * checks first: its form, then the file on disk, then the extension against a fixed list. Nothing
 * is kept between calls except that list, built on first use.
 */
#include "window/DroppedFiles.h"

#include <QFileInfo>

const QStringList &DroppedFiles::acceptedExtensions()
{
    static const QStringList extensions = {
        QStringLiteral("md"),   QStringLiteral("markdown"), QStringLiteral("mdown"), QStringLiteral("txt"),
        QStringLiteral("text"), QStringLiteral("html"),     QStringLiteral("htm"),   QStringLiteral("swift"),
        QStringLiteral("py"),   QStringLiteral("js"),       QStringLiteral("ts"),    QStringLiteral("json"),
        QStringLiteral("xml"),  QStringLiteral("yaml"),     QStringLiteral("yml"),   QStringLiteral("css"),
        QStringLiteral("sh"),   QStringLiteral("c"),        QStringLiteral("cpp"),   QStringLiteral("h"),
        QStringLiteral("hpp"),  QStringLiteral("java"),     QStringLiteral("rb"),    QStringLiteral("go"),
        QStringLiteral("rs"),   QStringLiteral("php"),      QStringLiteral("sql"),   QStringLiteral("r"),
        QStringLiteral("log"),
    };
    return extensions;
}

bool DroppedFiles::isAccepted(const QUrl &url)
{
    // Only what the user can see in a file manager opens: a remote address or
    // a folder would otherwise pass for a file "without an extension".
    if (!url.isValid() || !url.isLocalFile())
        return false;
    const QFileInfo info(url.toLocalFile());
    if (!info.exists() || !info.isFile())
        return false;
    // Only the part after the last dot counts, so "notes.old.MD" gives "md". Entries in the list
    // must be lower case to match.
    const QString extension = info.suffix().toLower();
    // "Makefile" has no suffix and passes; ".bashrc" has the suffix "bashrc" and does not.
    return extension.isEmpty() || acceptedExtensions().contains(extension);
}

QStringList DroppedFiles::accepted(const QList<QUrl> &urls)
{
    QStringList paths;
    for (const QUrl &url : urls) {
        if (!isAccepted(url))
            continue;
        const QString path = QFileInfo(url.toLocalFile()).absoluteFilePath();
        // Duplicates are found by comparing path text, so a link and its target count as two
        // files.
        if (!paths.contains(path))
            paths.append(path);
    }
    return paths;
}
