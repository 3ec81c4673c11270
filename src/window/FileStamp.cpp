#include "window/FileStamp.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>

FileStamp FileStamp::of(const QString &path)
{
    FileStamp stamp;
    const QFileInfo info(path);
    if (!info.exists())
        return stamp;
    stamp.exists = true;
    stamp.modified = info.lastModified();
    stamp.size = info.size();
    QFile file(path);
    if (file.open(QIODevice::ReadOnly)) {
        QCryptographicHash hash(QCryptographicHash::Sha256);
        hash.addData(&file);
        stamp.hash = hash.result();
    }
    return stamp;
}

void removeSaveLeftovers(const QString &path)
{
    const QFileInfo document(path);
    const QDir folder = document.absoluteDir();
    const QRegularExpression shape(QStringLiteral("^") + QRegularExpression::escape(document.fileName())
                                   + QStringLiteral("\\.[A-Za-z0-9]{6}$"));
    for (const QFileInfo &candidate :
         folder.entryInfoList({document.fileName() + QStringLiteral(".??????")}, QDir::Files | QDir::Hidden)) {
        // A dead save's file was written after the document last was, and its
        // six random letters and digits are hardly ever all lower-case: a
        // user's own "NAME.backup" or an older copy stays.
        const QString suffix = candidate.fileName().right(6);
        const bool looksRandom = suffix != suffix.toLower();
        const bool written = candidate.lastModified() >= document.lastModified();
        if (candidate.isFile() && !candidate.isSymLink() && looksRandom && written
            && shape.match(candidate.fileName()).hasMatch())
            QFile::remove(candidate.absoluteFilePath());
    }
}
