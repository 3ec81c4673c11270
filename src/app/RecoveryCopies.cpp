#include "app/RecoveryCopies.h"

#include "document/MarkdownDocument.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLockFile>
#include <QStandardPaths>
#include <QUuid>

#include <algorithm>

namespace {

const QString lockName = QStringLiteral("lock");
const QString copyPattern = QStringLiteral("*.md");

QString newName()
{
    return QUuid::createUuid().toString(QUuid::WithoutBraces) + QStringLiteral(".md");
}

} // namespace

RecoveryCopies::RecoveryCopies(const QString &root)
    : m_root(root)
{
}

RecoveryCopies::~RecoveryCopies()
{
    if (m_folder.isEmpty())
        return;
    QDir folder(m_folder);
    if (!folder.entryList({copyPattern}, QDir::Files).isEmpty())
        return;
    m_lock.reset();
    // Only what this run made: its lock and, at most, marked leftovers of
    // an interrupted write.
    folder.removeRecursively();
}

QString RecoveryCopies::defaultRoot()
{
    return QStandardPaths::writableLocation(QStandardPaths::AppDataLocation) + QStringLiteral("/Recovery");
}

bool RecoveryCopies::ensureOwnFolder()
{
    if (!m_folder.isEmpty())
        return true;
    const QString folder = m_root + QLatin1Char('/') + QUuid::createUuid().toString(QUuid::WithoutBraces);
    // The copies are the user's private text.
    if (!QDir().mkpath(folder))
        return false;
    QFile::setPermissions(folder, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    auto lock = std::make_unique<QLockFile>(folder + QLatin1Char('/') + lockName);
    // Held as long as this run lives, however long that is.
    lock->setStaleLockTime(0);
    if (!lock->tryLock(0))
        return false;
    m_lock = std::move(lock);
    m_folder = folder;
    return true;
}

QString RecoveryCopies::newCopyPath()
{
    if (!ensureOwnFolder())
        return {};
    return m_folder + QLatin1Char('/') + newName();
}

QList<RecoveryCopies::Recovered> RecoveryCopies::adoptLeftBehind()
{
    QList<Recovered> recovered;
    const QDir root(m_root);
    for (const QFileInfo &entry : root.entryInfoList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        const QString folder = entry.absoluteFilePath();
        if (folder == m_folder || entry.isSymLink())
            continue;
        // A run that still lives holds its lock; a dead one's lock is stale.
        QLockFile lock(folder + QLatin1Char('/') + lockName);
        lock.setStaleLockTime(0);
        if (!lock.tryLock(0))
            continue;
        bool keptAny = false;
        for (const QFileInfo &copy : QDir(folder).entryInfoList({copyPattern}, QDir::Files, QDir::Time | QDir::Reversed)) {
            auto read = MarkdownDocument::read(copy.absoluteFilePath());
            const auto *document = std::get_if<MarkdownDocument>(&read);
            if (!document) {
                keptAny = true;
                continue;
            }
            if (document->content.isEmpty()) {
                QFile::remove(copy.absoluteFilePath());
                continue;
            }
            const QString adopted = newCopyPath();
            if (adopted.isEmpty() || !QFile::rename(copy.absoluteFilePath(), adopted)) {
                keptAny = true;
                continue;
            }
            recovered.append({adopted, document->content, copy.lastModified()});
        }
        lock.unlock();
        if (!keptAny)
            QDir(folder).removeRecursively();
    }
    std::stable_sort(recovered.begin(), recovered.end(),
                     [](const Recovered &a, const Recovered &b) { return a.savedAt < b.savedAt; });
    return recovered;
}
