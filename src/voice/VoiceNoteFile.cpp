#include "voice/VoiceNoteFile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLocale>

namespace VoiceNoteFile {

namespace {
// Far more than two windows and a hurried hand make in one second; past it
// the folder is taken to refuse new files.
constexpr int maxSuffix = 1000;
} // namespace

QString baseName(const QDateTime &start)
{
    return QStringLiteral("Voice Note ")
        + QLocale().toString(start.toLocalTime(), QStringLiteral("yyyy-MM-dd 'at' HH.mm.ss"));
}

std::optional<QString> reserve(const QString &folder, const QString &baseName)
{
    const QDir dir(folder);
    for (int n = 1; n <= maxSuffix; ++n) {
        const QString name = n == 1 ? baseName + QStringLiteral(".m4a")
                                    : QStringLiteral("%1 %2.m4a").arg(baseName).arg(n);
        QFile file(dir.filePath(name));
        // Creating with NewOnly is the test and the claim in one step, so two
        // recorders can never both take a name.
        if (file.open(QIODevice::WriteOnly | QIODevice::NewOnly))
            return file.fileName();
        if (!file.exists())
            return std::nullopt; // not a taken name: the folder refuses
    }
    return std::nullopt;
}

QString noteText(const QString &relativePath)
{
    const QString name = QFileInfo(relativePath).completeBaseName();
    return QStringLiteral("**") + name + QStringLiteral("**\n![[") + relativePath + QStringLiteral("]]");
}

} // namespace VoiceNoteFile
