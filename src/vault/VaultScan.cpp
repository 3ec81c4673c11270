#include "vault/VaultIndex.h"
#include "vault/VaultManager.h"

#include "platform/PathSafety.h"

#include <QCollator>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSet>
#include <QtConcurrent/QtConcurrentMap>

#include <algorithm>

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

const QSet<QString> &listedExtensions()
{
    static const QSet<QString> extensions{
        // text
        QStringLiteral("md"), QStringLiteral("markdown"), QStringLiteral("txt"), QStringLiteral("rtf"),
        // images
        QStringLiteral("png"), QStringLiteral("jpg"), QStringLiteral("jpeg"), QStringLiteral("gif"),
        QStringLiteral("webp"), QStringLiteral("svg"), QStringLiteral("bmp"), QStringLiteral("heic"),
        // audio
        QStringLiteral("mp3"), QStringLiteral("m4a"), QStringLiteral("wav"), QStringLiteral("aac"),
        QStringLiteral("ogg"), QStringLiteral("flac"),
        // video
        QStringLiteral("mp4"), QStringLiteral("mov"), QStringLiteral("m4v"), QStringLiteral("webm"),
        // data and documents
        QStringLiteral("csv"), QStringLiteral("tsv"), QStringLiteral("pdf")};
    return extensions;
}

bool isTextExtension(const QString &ext)
{
    return ext == QLatin1String("md") || ext == QLatin1String("markdown") || ext == QLatin1String("txt")
        || ext == QLatin1String("rtf");
}

bool isNoteExtension(const QString &ext)
{
    return ext == QLatin1String("md") || ext == QLatin1String("markdown");
}

VaultFileStamp stampOf(const struct stat &st)
{
    return {qint64(st.st_size), qint64(st.st_mtim.tv_sec) * 1'000'000'000 + st.st_mtim.tv_nsec, quint64(st.st_ino)};
}

// A Markdown note the walk found, and the path it may be read from: empty when
// it must never be opened (not a regular file, or a link that leaves the vault).
struct WalkedNote
{
    QString relativePath;
    QString readPath;
    VaultFileStamp stamp;
};

struct Entry
{
    QString name;
    bool isFolder = false;
    bool isLink = false;
    bool isRegular = false;
};

class FolderWalk
{
public:
    explicit FolderWalk(const QString &rootPath)
        : m_rootPath(rootPath)
    {
        m_collator.setCaseSensitivity(Qt::CaseInsensitive);
    }

    QList<VaultFile> files;
    QList<WalkedNote> notes;

    // Lists `folderPath` (whose path below the root is `relativeFolder`) into
    // `folder`, depth first over the sorted entries.
    void walk(const QString &folderPath, const QString &relativeFolder, VaultFolder &folder)
    {
        folder.name = QFileInfo(folderPath).fileName();
        folder.url = QUrl::fromLocalFile(folderPath);
        QList<Entry> entries;
        if (!list(folderPath, entries))
            return;
        std::stable_sort(entries.begin(), entries.end(), [this](const Entry &a, const Entry &b) {
            return m_collator.compare(a.name, b.name) < 0;
        });
        const QString folderPrefix = folderPath + QLatin1Char('/');
        const QString relativePrefix = relativeFolder.isEmpty() ? QString() : relativeFolder + QLatin1Char('/');
        for (const Entry &entry : std::as_const(entries)) {
            const QString path = folderPrefix + entry.name;
            if (entry.isFolder) {
                if (entry.name == QLatin1String("node_modules"))
                    continue;
                VaultFolder sub;
                walk(path, relativePrefix + entry.name, sub);
                if (!sub.files.isEmpty() || !sub.subfolders.isEmpty())
                    folder.subfolders.append(std::move(sub));
                continue;
            }
            const qsizetype dot = entry.name.lastIndexOf(QLatin1Char('.'));
            const QString ext = dot >= 0 ? entry.name.mid(dot + 1).toLower() : QString();
            if (!listedExtensions().contains(ext))
                continue;
            VaultFile file;
            file.url = QUrl::fromLocalFile(path);
            file.relativePath = relativePrefix + entry.name;
            file.name = isTextExtension(ext) ? entry.name.left(dot) : entry.name;
            file.folder = relativeFolder;
            file.ext = ext;
            if (isNoteExtension(ext))
                notes.append(walkedNote(path, file.relativePath, entry));
            folder.files.append(file);
            files.append(std::move(file));
        }
    }

private:
    // The visible entries of a folder with their own types: a symbolic link is
    // never taken for a folder, so the walk never leaves through one.
    static bool list(const QString &folderPath, QList<Entry> &entries)
    {
        DIR *dir = ::opendir(QFile::encodeName(folderPath).constData());
        if (!dir)
            return false;
        const int fd = ::dirfd(dir);
        while (const dirent *ent = ::readdir(dir)) {
            if (ent->d_name[0] == '.')
                continue; // hidden entries, "." and ".."
            unsigned char type = ent->d_type;
            if (type == DT_UNKNOWN) {
                struct stat st;
                if (::fstatat(fd, ent->d_name, &st, AT_SYMLINK_NOFOLLOW) != 0)
                    continue;
                type = S_ISDIR(st.st_mode) ? DT_DIR : S_ISLNK(st.st_mode) ? DT_LNK : S_ISREG(st.st_mode) ? DT_REG : DT_FIFO;
            }
            entries.append({QFile::decodeName(ent->d_name), type == DT_DIR, type == DT_LNK, type == DT_REG});
        }
        ::closedir(dir);
        return true;
    }

    WalkedNote walkedNote(const QString &path, const QString &relativePath, const Entry &entry) const
    {
        WalkedNote note{relativePath, {}, {}};
        struct stat st;
        if (entry.isRegular) {
            if (::lstat(QFile::encodeName(path).constData(), &st) == 0 && S_ISREG(st.st_mode)) {
                note.readPath = path;
                note.stamp = stampOf(st);
            }
        } else if (entry.isLink) {
            // A linked note is read only when its target is a regular file inside the vault.
            const QString target = canonicalInside(m_rootPath, path);
            if (!target.isEmpty() && ::stat(QFile::encodeName(target).constData(), &st) == 0 && S_ISREG(st.st_mode)) {
                note.readPath = target;
                note.stamp = stampOf(st);
            }
        }
        return note;
    }

    QString m_rootPath;
    QCollator m_collator;
};

// The whole content of a regular file; none for anything else. Opened without
// blocking and checked after opening, so a FIFO or device swapped in after the
// walk is never read from.
std::optional<QByteArray> readRegularFile(const QString &path, VaultFileStamp &stamp)
{
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOFOLLOW);
    if (fd < 0)
        return std::nullopt;
    struct stat st;
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        ::close(fd);
        return std::nullopt;
    }
    stamp = stampOf(st);
    QByteArray bytes;
    bytes.reserve(qsizetype(st.st_size));
    char buffer[65536];
    for (;;) {
        const ssize_t n = ::read(fd, buffer, sizeof buffer);
        if (n < 0) {
            if (errno == EINTR)
                continue;
            ::close(fd);
            return std::nullopt;
        }
        if (n == 0)
            break;
        bytes.append(buffer, n);
    }
    ::close(fd);
    return bytes;
}

} // namespace

bool VaultManager::isListedExtension(const QString &ext)
{
    return listedExtensions().contains(ext);
}

VaultManager::ScanResult VaultManager::scanFolder(const QUrl &folder, const QUrl &root)
{
    const QString rootPath = QDir::cleanPath(root.toLocalFile());
    const QString folderPath = QDir::cleanPath(folder.toLocalFile());
    // The folder's path below the root, the root's path stripped once.
    QString relativeFolder;
    if (folderPath.startsWith(rootPath + QLatin1Char('/')))
        relativeFolder = folderPath.mid(rootPath.size() + 1);
    FolderWalk walk(rootPath);
    ScanResult result;
    walk.walk(folderPath, relativeFolder, result.tree);
    result.files = std::move(walk.files);
    return result;
}

namespace VaultIndexing {

VaultFolder emptyRoot()
{
    VaultFolder root;
    root.url = QUrl::fromLocalFile(QStringLiteral("/"));
    return root;
}

VaultLinkIndex linkIndex(const QList<VaultFile> &files, const QHash<QString, VaultIndex::NoteRecord> &notes)
{
    VaultLinkIndex index;
    for (const VaultFile &file : files) {
        if (!isNoteExtension(file.ext))
            continue;
        const auto record = notes.constFind(file.relativePath);
        if (record == notes.constEnd())
            continue;
        const VaultNoteFacts &facts = record->facts;
        if (!facts.links.isEmpty()) {
            index.forwardLinks.insert(file.name.toLower(), facts.links);
            for (const QString &target : facts.links)
                index.backlinks[target].append(file);
        }
        if (!facts.tags.isEmpty()) {
            index.fileTags.insert(file.relativePath, facts.tags);
            for (const QString &tag : facts.tags)
                index.tagIndex[tag].append(file);
        }
    }
    index.allTags = index.tagIndex.keys();
    std::sort(index.allTags.begin(), index.allTags.end());
    return index;
}

std::shared_ptr<const VaultIndex> build(const QString &rootPath, const std::shared_ptr<const VaultIndex> &previous,
                                        qint64 nowNs, qint64 trustWindowNs)
{
    auto index = std::make_shared<VaultIndex>();
    index->rootPath = rootPath;
    FolderWalk walk(rootPath);
    walk.walk(rootPath, QString(), index->tree);
    index->files = std::move(walk.files);

    const bool samePlace = previous && previous->rootPath == rootPath;
    const qint64 trustedBefore = nowNs - trustWindowNs;
    QList<WalkedNote> toRead;
    for (const WalkedNote &note : std::as_const(walk.notes)) {
        if (note.readPath.isEmpty())
            continue;
        if (samePlace) {
            const auto old = previous->notes.constFind(note.relativePath);
            if (old != previous->notes.constEnd() && old->trusted && old->stamp == note.stamp) {
                index->notes.insert(note.relativePath, *old);
                continue;
            }
        }
        toRead.append(note);
    }

    // Notes are read and parsed in parallel; the index is then assembled in
    // file order, so its lists come out the same whatever finished first.
    const QList<VaultIndex::NoteRecord> read =
        QtConcurrent::blockingMapped(toRead, [trustedBefore](const WalkedNote &note) {
            VaultIndex::NoteRecord record;
            record.stamp = note.stamp;
            VaultFileStamp opened;
            const std::optional<QByteArray> bytes = readRegularFile(note.readPath, opened);
            if (!bytes)
                return record; // not trusted: tried again at the next scan
            record.stamp = opened;
            if (std::optional<VaultNoteFacts> facts = VaultNoteParser::parse(*bytes))
                record.facts = std::move(*facts);
            record.trusted = record.stamp.modifiedNs < trustedBefore;
            return record;
        });
    for (qsizetype i = 0; i < toRead.size(); ++i)
        index->notes.insert(toRead.at(i).relativePath, read.at(i));
    index->notesRead = int(toRead.size());

    index->links = linkIndex(index->files, index->notes);
    for (int i = 0; i < index->files.size(); ++i) {
        const VaultFile &file = index->files.at(i);
        index->filesByName[file.name.toCaseFolded()].append(i);
        index->filesByPath[file.relativePath.toCaseFolded()].append(i);
    }
    return index;
}

} // namespace VaultIndexing
