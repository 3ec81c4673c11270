#include "app/RecoveryCopies.h"

#include "document/MarkdownDocument.h"
#include "window/DocumentAutoSave.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLockFile>
#include <QStandardPaths>
#include <QUuid>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <sys/stat.h>

namespace {

const QString lockName = QStringLiteral("lock");
const QString copyPattern = QStringLiteral("*.md");

QString newName()
{
    return QUuid::createUuid().toString(QUuid::WithoutBraces) + QStringLiteral(".md");
}

// Makes `folder` (private to the user) and the parents it lacks; the error
// number of the first that could not be made, else 0.
int makeFolder(const QString &folder)
{
    const QByteArray path = QFile::encodeName(QDir::cleanPath(folder));
    for (qsizetype end = path.indexOf('/', 1); ; end = path.indexOf('/', end + 1)) {
        const bool last = end < 0;
        const QByteArray part = last ? path : path.left(end);
        if (::mkdir(part.constData(), last ? 0700 : 0777) != 0 && errno != EEXIST)
            return errno;
        if (last)
            return 0;
    }
}

bool isRegularFile(const QString &path)
{
    struct stat facts = {};
    return ::lstat(QFile::encodeName(path).constData(), &facts) == 0 && S_ISREG(facts.st_mode);
}

// The file a copy's text belongs to, as recorded beside it; empty for an
// untitled text's copy (or a record that is no file this program wrote).
QString recordedFileOf(const QString &copy)
{
    const QString record = DocumentAutoSave::fileRecordOf(copy);
    if (!isRegularFile(record))
        return {};
    QFile file(record);
    // A path, not a document: anything longer is no record of ours.
    constexpr qint64 longestRecord = 64 * 1024;
    if (!file.open(QIODevice::ReadOnly) || file.size() > longestRecord)
        return {};
    const QString path = QString::fromUtf8(file.readAll());
    return QFileInfo(path).isAbsolute() ? path : QString();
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

bool RecoveryCopies::ensureOwnFolder(QString *problem, QString *where)
{
    if (!m_folder.isEmpty())
        return true;
    const QString folder = m_root + QLatin1Char('/') + QUuid::createUuid().toString(QUuid::WithoutBraces);
    // The copies are the user's private text.
    if (const int error = makeFolder(folder)) {
        if (problem)
            *problem = QString::fromLocal8Bit(std::strerror(error));
        if (where)
            *where = m_root;
        return false;
    }
    QFile::setPermissions(folder, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    auto lock = std::make_unique<QLockFile>(folder + QLatin1Char('/') + lockName);
    // Held as long as this run lives, however long that is.
    lock->setStaleLockTime(0);
    if (!lock->tryLock(0)) {
        if (problem)
            *problem = QObject::tr("its lock cannot be taken");
        if (where)
            *where = folder;
        QDir(folder).removeRecursively();
        return false;
    }
    m_lock = std::move(lock);
    m_folder = folder;
    return true;
}

QString RecoveryCopies::newCopyPath(QString *problem, QString *where)
{
    if (!ensureOwnFolder(problem, where))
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
        for (const QFileInfo &copy :
             QDir(folder).entryInfoList({copyPattern}, QDir::Files | QDir::NoSymLinks, QDir::Time | QDir::Reversed)) {
            // A copy is a file this program wrote: anything else put in
            // its place (a link, a device, a pipe) is not read.
            if (!isRegularFile(copy.absoluteFilePath())) {
                keptAny = true;
                continue;
            }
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
            // The record moves with its copy: should this run end the same
            // way, the copy is still offered beside its file.
            const QString filePath = recordedFileOf(copy.absoluteFilePath());
            const QString record = DocumentAutoSave::fileRecordOf(copy.absoluteFilePath());
            if (!filePath.isEmpty() && !QFile::rename(record, DocumentAutoSave::fileRecordOf(adopted)))
                QFile::remove(record);
            recovered.append({adopted, document->content, copy.lastModified(), filePath});
        }
        lock.unlock();
        if (!keptAny)
            QDir(folder).removeRecursively();
    }
    std::stable_sort(recovered.begin(), recovered.end(),
                     [](const Recovered &a, const Recovered &b) { return a.savedAt < b.savedAt; });
    return recovered;
}
