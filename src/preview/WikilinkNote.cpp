#include "preview/WikilinkNote.h"

#include "document/HtmlSanitizer.h"

#include "platform/PathSafety.h"
#include "platform/TextTrim.h"
#include "vault/VaultWriter.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace WikilinkNote {

QString noteName(const QString &target)
{
    // The page writes a target that would read as a web address or an
    // absolute path with "./" in front; it names the note written without.
    QString name = target;
    if (name.startsWith(QLatin1String("./"))) {
        const QString written = name.mid(2);
        if (HtmlSanitizer::relativeReference(written) != written)
            name = written;
    }
    return name.remove(QLatin1String(".md"));
}

QString newNoteName(const QString &target)
{
    QString name = noteName(target);
    const qsizetype hash = name.indexOf(QLatin1Char('#'));
    if (hash >= 0)
        name.truncate(hash);
    return trimSpacesAndTabs(name);
}

QString newNotePath(const QString &vaultRoot, const QString &name)
{
    if (name.isEmpty() || vaultRoot.isEmpty())
        return {};
    // Link text decides nothing about where a file lands beyond naming a
    // subfolder of the vault: no absolute path, no way up.
    if (name.startsWith(QLatin1Char('/')))
        return {};
    const QStringList segments = name.split(QLatin1Char('/'));
    for (const QString &segment : segments) {
        if (!isSafePathComponent(segment))
            return {};
    }
    QString folder = vaultRoot;
    for (qsizetype i = 0; i + 1 < segments.size(); ++i)
        folder += QLatin1Char('/') + segments.at(i);
    const QString canonicalFolder = canonicalInside(vaultRoot, folder);
    if (canonicalFolder.isEmpty() || !QFileInfo(canonicalFolder).isDir())
        return {};
    return canonicalFolder + QLatin1Char('/') + segments.last() + QLatin1String(".md");
}

QString refusedNameMessage(const QString &name)
{
    return QCoreApplication::translate("WikilinkNote", "\"%1\" cannot be created in your vault.").arg(name);
}

QString newNoteContent(const QString &name)
{
    return VaultWriter::newNoteText(name);
}

Creation create(const QString &vaultRoot, const QString &name)
{
    const QString path = newNotePath(vaultRoot, name);
    if (path.isEmpty())
        return {{}, refusedNameMessage(name)};
    QFile file(path);
    // NewOnly: an existing note (or one made since the lookup) is never replaced.
    if (!file.open(QIODevice::WriteOnly | QIODevice::NewOnly)) {
        return {{}, QCoreApplication::translate("WikilinkNote", "The note \"%1\" could not be created: %2")
                        .arg(name, file.errorString())};
    }
    const QByteArray content = newNoteContent(name).toUtf8();
    if (file.write(content) != content.size() || !file.flush()) {
        const QString reason = file.errorString();
        file.close();
        file.remove();
        return {{}, QCoreApplication::translate("WikilinkNote", "The note \"%1\" could not be created: %2")
                        .arg(name, reason)};
    }
    file.close();
    return {path, {}};
}

} // namespace WikilinkNote
