#include "vault/VaultWriter.h"

#include "platform/AtomicFileWrite.h"
#include "platform/PathSafety.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <functional>

namespace {

// Enough names for any folder a person keeps; past this something is wrong
// (a folder we may not write to that reports every name as taken).
constexpr int maxNameAttempts = 100000;

std::function<void(const QString &)> &beforeCreateHook()
{
    static std::function<void(const QString &)> hook;
    return hook;
}

bool isTaken(const QString &path)
{
    const QFileInfo info(path);
    // A dangling link is taken too: creating through it would write elsewhere.
    return info.exists() || info.isSymLink();
}

// Writes a new file in `folder` under the first free name of nameFor(0),
// nameFor(1), …, with the bytes contentFor gives for that name; the path
// written, none on failure.
std::optional<QString> writeNewFile(const QString &folder, const std::function<QString(int)> &nameFor,
                                    const std::function<QByteArray(const QString &)> &contentFor,
                                    int *errorNumber = nullptr)
{
    for (int n = 0; n < maxNameAttempts; ++n) {
        const QString name = nameFor(n);
        if (!isSafePathComponent(name))
            return std::nullopt;
        const QString path = folder + QLatin1Char('/') + name;
        if (isTaken(path))
            continue;
        if (beforeCreateHook())
            beforeCreateHook()(path);
        // Written whole under a marked temporary name and only then linked
        // into place, so a kill half-way never leaves an empty or cut note.
        const int error = AtomicFileWrite::write(path, contentFor(name),
                                                 {.placement = AtomicFileWrite::Placement::createOnly});
        if (error == EEXIST)
            continue; // made between the check and the write
        if (error != 0) {
            if (errorNumber)
                *errorNumber = error;
            return std::nullopt;
        }
        return path;
    }
    return std::nullopt;
}

// The canonical vault folder, empty when it is not an existing folder.
QString canonicalFolder(const QString &folder)
{
    const QString canonical = canonicalInside(folder, folder);
    return !canonical.isEmpty() && QFileInfo(canonical).isDir() ? canonical : QString();
}

} // namespace

namespace VaultWriter {

QString newNoteText(const QString &name)
{
    return QLatin1String("# ") + name + QLatin1String("\n\n");
}

QString welcomeText()
{
    return QStringLiteral("# Welcome to your vault\n\nThis is your new writing vault. Create notes, link them with "
                          "[[wikilinks]], and organize with #tags.\n");
}

std::optional<QString> createNewNote(const QString &vaultRoot)
{
    const QString folder = canonicalFolder(vaultRoot);
    if (folder.isEmpty())
        return std::nullopt;
    return writeNewFile(
        folder,
        [](int n) {
            return (n == 0 ? QStringLiteral("Untitled") : QStringLiteral("Untitled %1").arg(n)) + QLatin1String(".md");
        },
        [](const QString &fileName) { return newNoteText(fileName.chopped(3)).toUtf8(); });
}

bool prepareNewVault(const QString &folder)
{
    if (folder.isEmpty() || !QDir().mkpath(folder))
        return false;
    const QString root = canonicalFolder(folder);
    if (root.isEmpty())
        return false;
    if (isTaken(root + QLatin1Char('/') + welcomeFileName))
        return true; // the user's own Welcome.md is kept
    // Only one name is tried: a Welcome.md made meanwhile is the user's and stays.
    const std::optional<QString> written = writeNewFile(
        root, [](int n) { return n == 0 ? welcomeFileName : QString(); },
        [](const QString &) { return welcomeText().toUtf8(); });
    return written.has_value() || isTaken(root + QLatin1Char('/') + welcomeFileName);
}

CopyResult copyIntoFolder(const QString &vaultRoot, const QString &source, const std::optional<QByteArray> &content)
{
    const QString folder = canonicalFolder(vaultRoot);
    if (folder.isEmpty())
        return {CopyResult::noVault, {}};
    if (!canonicalInside(folder, source).isEmpty())
        return {CopyResult::alreadyInVault, {}};
    const std::optional<QByteArray> bytes = content ? content : readRegularFile(source);
    if (!bytes)
        return {CopyResult::failed, {}};

    const QString fileName = QFileInfo(source).fileName();
    // "Notes.tar.gz" numbers as "Notes.tar 2.gz"; a name starting with its
    // only dot (".profile") has no extension.
    const qsizetype dot = fileName.lastIndexOf(QLatin1Char('.'));
    const QString base = dot > 0 ? fileName.left(dot) : fileName;
    const QString ext = dot > 0 ? fileName.mid(dot + 1) : QString();
    // Without an extension no dot is added: "README 2", not "README 2.".
    const auto nameFor = [&](int n) {
        if (n == 0)
            return fileName;
        const QString numbered = base + QLatin1Char(' ') + QString::number(n + 1);
        return ext.isEmpty() ? numbered : numbered + QLatin1Char('.') + ext;
    };
    int error = 0;
    const std::optional<QString> written =
        writeNewFile(folder, nameFor, [&bytes](const QString &) { return *bytes; }, &error);
    if (!written)
        return {CopyResult::failed, {}, error, fileName};
    return {CopyResult::copied, *written};
}

void setBeforeCreateHookForTests(std::function<void(const QString &path)> hook)
{
    beforeCreateHook() = std::move(hook);
}

} // namespace VaultWriter
