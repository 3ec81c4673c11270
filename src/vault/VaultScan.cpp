/*
 * Walks a vault folder with POSIX directory calls and turns what it finds into an index: a sorted
 * tree, a flat file list, note records and the link and tag lookups. A full build walks first,
 * then reads the notes whose stamps changed, and only then assembles the lookups, patching the
 * earlier ones when the file list is the same. Listings and records of an earlier index are reused
 * when their stamps match and were old enough to be trusted. A shorter path rereads given notes
 * without a walk and gives nothing when only a walk can tell what happened.
 */
#include "vault/VaultIndex.h"
#include "vault/VaultManager.h"
#include "vault/VaultNoteOrder.h"
#include "vault/VaultSearch.h"

#include "platform/PathSafety.h"

#include <QCollator>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSet>
#include <QStringDecoder>
#include <QtConcurrent/QtConcurrentMap>

#include <algorithm>

#include <cerrno>
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Built once on first use; C++ makes that initialisation thread-safe, which matters because
// parallel subwalks call this. The entries are lower-case, so callers must lower-case an extension
// before asking.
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

// Only a refusal counts. Other errors, such as a folder deleted since its parent was listed, do
// not mark a folder unreadable.
bool isDenied(int error)
{
    return error == EACCES || error == EPERM;
}

// The time is folded into nanoseconds: 2 s and 5 ns give 2'000'000'005. The inode number tells
// apart a file that was replaced by another of the same size and time.
VaultFileStamp stampOf(const struct stat &st)
{
    return {qint64(st.st_size), qint64(st.st_mtim.tv_sec) * 1'000'000'000 + st.st_mtim.tv_nsec, quint64(st.st_ino)};
}

// A note or text file the walk found, and the path it may be read from: empty when
// it must never be opened (not a regular file, or a link that leaves the vault).
struct WalkedNote
{
    QString relativePath;
    QString readPath;
    VaultFileStamp stamp;
    // Points into the earlier index, so that index must outlive this object.
    const VaultIndex::NoteRecord *known = nullptr; // the earlier scan's record, still good
    bool isMarkdown = false;
};

// What the walk of one subfolder gives.
struct Subwalk
{
    VaultFolder tree;
    QList<VaultFile> files;
    QList<WalkedNote> notes;
    QHash<QString, VaultFolderListing> folders;
};

// One walk's state. The public lists fill up in tree order and the caller moves them out
// afterwards. An object serves one thread only, as walking appends to these lists; each parallel
// subwalk therefore has its own. The earlier index is borrowed, not owned, and is only read, so
// subwalks can share it.
class FolderWalk
{
public:
    FolderWalk(const QString &rootPath, const VaultIndex *previous, qint64 trustedBefore)
        : m_rootPath(rootPath)
        , m_previous(previous)
        , m_trustedBefore(trustedBefore)
    {
        // This order decides the order of the tree and the file list, and through them that of the
        // backlink and tag lists.
        m_collator.setCaseSensitivity(Qt::CaseInsensitive);
    }

    QList<VaultFile> files;
    QList<WalkedNote> notes;
    QHash<QString, VaultFolderListing> folders;
    // Set for a full build's root walk only. Subwalks leave it false, so the work fans out at one
    // level and does not nest blocking maps at every depth.
    bool m_parallel = false;

    // Lists `folderPath` (whose path below the root is `relativeFolder`) into
    // `folder`, depth first over the sorted entries.
    void walk(const QString &folderPath, const QString &relativeFolder, VaultFolder &folder)
    {
        folder.name = QFileInfo(folderPath).fileName();
        folder.url = QUrl::fromLocalFile(folderPath);
        // O_DIRECTORY makes the open fail on anything but a folder. The descriptor stays open
        // until the entries are done, because the notes are looked up relative to it.
        const int fd = ::open(QFile::encodeName(folderPath).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        if (fd < 0) {
            folder.readable = !isDenied(errno);
            return;
        }
        struct stat st;
        if (::fstat(fd, &st) != 0) {
            ::close(fd);
            return;
        }
        // Taken before the entries are read: a change made during the listing then leaves an older
        // stamp here, and the next scan sees the difference.
        const VaultFileStamp stamp = stampOf(st);
        VaultFolderListing listing;
        const VaultFolderListing *known = nullptr;
        // A folder's modification time moves when entries are added, removed or renamed, not when
        // a file's content is edited. A match therefore saves reading the directory, but each
        // note's own stamp is still looked up below.
        if (m_previous) {
            const auto found = m_previous->folders.constFind(relativeFolder);
            if (found != m_previous->folders.constEnd() && found->trusted && found->stamp == stamp)
                known = &*found;
        }
        if (known) {
            listing = *known;
        } else if (!list(fd, folderPath, relativeFolder, listing.entries)) {
            // Read errno before the close below, which may overwrite it.
            folder.readable = !isDenied(errno);
            ::close(fd);
            return;
        }
        listing.stamp = stamp;
        // A folder changed very recently could change again without its time moving. With a scan
        // at 10 s and a window of 2 s, the limit is 8 s: a folder stamped 7.9 s may be reused next
        // time, one stamped 8 s or later is listed again.
        listing.trusted = stamp.modifiedNs < m_trustedBefore;

        const QString folderPrefix = folderPath + QLatin1Char('/');
        // The root adds no prefix, so its files are "a.md" and not "/a.md".
        const QString relativePrefix = relativeFolder.isEmpty() ? QString() : relativeFolder + QLatin1Char('/');
        // The root's subfolders are walked in parallel (most of a vault's time
        // goes to looking at each note's stamp), then joined in entry order.
        QList<const VaultFolderEntry *> subfolders;
        for (const VaultFolderEntry &entry : std::as_const(listing.entries)) {
            // This test must match the skipping in the loop below, which pairs subwalks with
            // folders by counting. The pointers stay valid because the listing is not changed or
            // moved until the end.
            if (entry.isFolder && entry.name != QLatin1String("node_modules"))
                subfolders.append(&entry);
        }
        QList<Subwalk> subwalks;
        if (m_parallel && subfolders.size() > 1) {
            // The results come back in the order of the input, whichever finishes first. The call
            // blocks until all are done, so capturing locals by reference is sound.
            subwalks = QtConcurrent::blockingMapped(subfolders, [&](const VaultFolderEntry *entry) {
                FolderWalk sub(m_rootPath, m_previous, m_trustedBefore);
                Subwalk result;
                sub.walk(folderPrefix + entry->name, relativePrefix + entry->name, result.tree);
                result.files = std::move(sub.files);
                result.notes = std::move(sub.notes);
                result.folders = std::move(sub.folders);
                return result;
            });
        }
        qsizetype nextSubwalk = 0;
        for (const VaultFolderEntry &entry : std::as_const(listing.entries)) {
            if (entry.isFolder) {
                if (entry.name == QLatin1String("node_modules"))
                    continue;
                VaultFolder sub;
                if (!subwalks.isEmpty()) {
                    Subwalk &done = subwalks[nextSubwalk++];
                    sub = std::move(done.tree);
                    // A subfolder with nothing in its tree has no files or notes to join either.
                    if (!sub.files.isEmpty() || !sub.subfolders.isEmpty()) {
                        files.append(std::move(done.files));
                        notes.append(std::move(done.notes));
                    }
                    // Recorded even for empty subfolders, so that the next scan can reuse their
                    // listings too.
                    folders.insert(done.folders);
                } else {
                    walk(folderPrefix + entry.name, relativePrefix + entry.name, sub);
                }
                // Folders without listed files are left out of the tree, except those that could
                // not be read for lack of permission.
                if (!sub.files.isEmpty() || !sub.subfolders.isEmpty() || !sub.readable)
                    folder.subfolders.append(std::move(sub));
                continue;
            }
            if (!entry.isListed)
                continue;
            // Text files are read too: the sidebar searches their text.
            if (VaultSearch::isContentSearchExtension(entry.file.ext))
                notes.append(walkedNote(fd, folderPrefix, entry));
            folder.files.append(entry.file);
            files.append(entry.file);
        }
        ::close(fd);
        // Last, because the loops above refer to the entries that are moved here. A folder that
        // failed to open or list never gets this far, so the next scan tries it anew.
        folders.insert(relativeFolder, std::move(listing));
    }

private:
    // The visible entries of a folder, sorted, with their own types: a symbolic
    // link is never taken for a folder, so the walk never leaves through one.
    bool list(int folderFd, const QString &folderPath, const QString &relativeFolder,
              QList<VaultFolderEntry> &entries)
    {
        // fdopendir takes over the descriptor it is given and closedir closes it. The duplicate
        // keeps the caller's descriptor usable for the lookups that follow.
        const int fd = ::dup(folderFd);
        DIR *dir = fd >= 0 ? ::fdopendir(fd) : nullptr;
        if (!dir) {
            if (fd >= 0)
                ::close(fd);
            return false;
        }
        while (const dirent *ent = ::readdir(dir)) {
            if (ent->d_name[0] == '.')
                continue; // hidden entries, "." and ".."
            unsigned char type = ent->d_type;
            // Some file systems do not report entry types, so the entry is examined itself,
            // without following a link. DT_FIFO stands here for anything that is not a folder,
            // link or regular file: it sets none of the three flags.
            if (type == DT_UNKNOWN) {
                struct stat st;
                if (::fstatat(folderFd, ent->d_name, &st, AT_SYMLINK_NOFOLLOW) != 0)
                    continue;
                type = S_ISDIR(st.st_mode) ? DT_DIR : S_ISLNK(st.st_mode) ? DT_LNK : S_ISREG(st.st_mode) ? DT_REG : DT_FIFO;
            }
            VaultFolderEntry entry;
            // The raw bytes are kept beside the decoded name, so that later system calls use
            // exactly the name the directory gave.
            entry.nameBytes = QByteArray(ent->d_name);
            entry.name = QFile::decodeName(entry.nameBytes);
            entry.isFolder = type == DT_DIR;
            entry.isLink = type == DT_LNK;
            entry.isRegular = type == DT_REG;
            entries.append(std::move(entry));
        }
        ::closedir(dir);
        // Names that differ only in case compare equal, and the stable sort leaves them in the
        // order the directory gave them.
        std::stable_sort(entries.begin(), entries.end(), [this](const VaultFolderEntry &a, const VaultFolderEntry &b) {
            return m_collator.compare(a.name, b.name) < 0;
        });

        const QString folderPrefix = folderPath + QLatin1Char('/');
        const QString relativePrefix = relativeFolder.isEmpty() ? QString() : relativeFolder + QLatin1Char('/');
        for (VaultFolderEntry &entry : entries) {
            if (entry.isFolder)
                continue;
            const qsizetype dot = entry.name.lastIndexOf(QLatin1Char('.'));
            // "Trip.v2.MD" gives "md". A name without a dot gives an empty extension, which is not
            // in the set, so the file is not listed.
            const QString ext = dot >= 0 ? entry.name.mid(dot + 1).toLower() : QString();
            if (!listedExtensions().contains(ext))
                continue;
            entry.isListed = true;
            entry.file.url = QUrl::fromLocalFile(folderPrefix + entry.name);
            entry.file.relativePath = relativePrefix + entry.name;
            // Text files lose their extension, which lets a wikilink match by bare name:
            // "Trip.v2.md" becomes "Trip.v2", while "photo.png" stays whole.
            entry.file.name = isTextExtension(ext) ? entry.name.left(dot) : entry.name;
            entry.file.folder = relativeFolder;
            entry.file.ext = ext;
        }
        return true;
    }

    // Decides whether a file's earlier record still stands, whether it is to be read, or neither.
    // An early return with an empty read path and no known record makes the build leave the note
    // without a record.
    WalkedNote walkedNote(int folderFd, const QString &folderPrefix, const VaultFolderEntry &entry) const
    {
        WalkedNote note{entry.file.relativePath, {}, {}};
        note.isMarkdown = isNoteExtension(entry.file.ext);
        struct stat st;
        if (entry.isRegular) {
            // The type is checked again, since the listing may come from an earlier scan or the
            // entry may have been replaced since it was read.
            if (::fstatat(folderFd, entry.nameBytes.constData(), &st, AT_SYMLINK_NOFOLLOW) != 0 || !S_ISREG(st.st_mode))
                return note;
            note.stamp = stampOf(st);
            if ((note.known = knownRecord(note)))
                return note;
            note.readPath = folderPrefix + entry.name;
        } else if (entry.isLink) {
            // A linked note is read only when its target is a regular file inside the vault.
            const QString target = canonicalInside(m_rootPath, folderPrefix + entry.name);
            if (target.isEmpty() || ::stat(QFile::encodeName(target).constData(), &st) != 0 || !S_ISREG(st.st_mode))
                return note;
            // The stamp is that of the target, not of the link, so editing the linked file makes
            // the record stale.
            note.stamp = stampOf(st);
            note.readPath = target;
            note.known = knownRecord(note);
        }
        return note;
    }

    // The earlier scan's record of a note when it may stand for the note now.
    const VaultIndex::NoteRecord *knownRecord(const WalkedNote &note) const
    {
        // A single-folder scan, a first build or a build for another root has no earlier index to
        // draw on.
        if (!m_previous)
            return nullptr;
        const auto old = m_previous->notes.constFind(note.relativePath);
        if (old == m_previous->notes.constEnd() || !old->trusted || old->stamp != note.stamp)
            return nullptr;
        return &*old;
    }

    QString m_rootPath;
    const VaultIndex *m_previous;
    qint64 m_trustedBefore;
    QCollator m_collator;
};

} // namespace

bool VaultManager::isListedExtension(const QString &ext)
{
    return listedExtensions().contains(ext);
}

// Lists one folder on its own, without an earlier index and without reading any note. Only the
// tree and files are kept; the note and listing data of the walk are dropped.
VaultManager::ScanResult VaultManager::scanFolder(const QUrl &folder, const QUrl &root)
{
    const QString rootPath = QDir::cleanPath(root.toLocalFile());
    const QString folderPath = QDir::cleanPath(folder.toLocalFile());
    // The folder's path below the root, the root's path stripped once.
    QString relativeFolder;
    // With root "/v" and folder "/v/a/b" this gives "a/b". The slash in the test keeps "/v2" from
    // passing as a folder below "/v". For the root itself the path stays empty.
    if (folderPath.startsWith(rootPath + QLatin1Char('/')))
        relativeFolder = folderPath.mid(rootPath.size() + 1);
    FolderWalk walk(rootPath, nullptr, 0);
    ScanResult result;
    walk.walk(folderPath, relativeFolder, result.tree);
    result.files = std::move(walk.files);
    return result;
}

namespace {

bool sameFiles(const QList<VaultFile> &a, const QList<VaultFile> &b)
{
    if (a.size() != b.size())
        return false;
    // Order counts as well as content, because the lookups taken over from the earlier index hold
    // positions in this list.
    for (qsizetype i = 0; i < a.size(); ++i) {
        if (a.at(i).relativePath != b.at(i).relativePath)
            return false;
    }
    return true;
}

// Moves `file` out of the lists of `removed` keys and into those of `added`
// keys, keeping each list in file order.
void patchLists(QHash<QString, QList<VaultFile>> &lists, const QSet<QString> &removed, const QSet<QString> &added,
                const VaultFile &file, const QHash<QString, int> &fileOrder)
{
    for (const QString &key : removed) {
        auto list = lists.find(key);
        if (list == lists.end())
            continue;
        list->removeIf([&file](const VaultFile &f) { return f.relativePath == file.relativePath; });
        if (list->isEmpty())
            lists.erase(list);
    }
    const int position = fileOrder.value(file.relativePath);
    for (const QString &key : added) {
        QList<VaultFile> &list = lists[key];
        // The lists are already in file order, as the binary search requires. For files at
        // positions 2 and 7, a file at position 5 goes between them.
        const auto at = std::lower_bound(list.begin(), list.end(), position, [&fileOrder](const VaultFile &f, int p) {
            return fileOrder.value(f.relativePath) < p;
        });
        list.insert(at, file);
    }
}

// The index of the previous scan with the entries of the notes read again
// redone: the file list is the same, so every other entry stands.
VaultLinkIndex patchedLinkIndex(const VaultIndex &previous, const VaultIndex &index, const QStringList &readPaths)
{
    VaultLinkIndex links = previous.links;
    bool tagsChanged = false;
    for (const QString &path : readPaths) {
        const VaultNoteFacts before = previous.notes.value(path).facts;
        // The lookup returns a copy; binding a reference to its member keeps that copy alive for
        // the whole pass.
        const VaultNoteFacts &after = index.notes.value(path).facts;
        if (before == after)
            continue;
        const VaultFile &file = index.files.at(index.fileOrder.value(path));
        // Only the differences are touched: links going from {a, b} to {b, c} take the file out of
        // a's list, add it to c's and leave b's alone.
        patchLists(links.backlinks, before.links - after.links, after.links - before.links, file, index.fileOrder);
        patchLists(links.tagIndex, before.tags - after.tags, after.tags - before.tags, file, index.fileOrder);
        tagsChanged = tagsChanged || before.tags != after.tags;
        if (after.tags.isEmpty())
            links.fileTags.remove(path);
        else
            links.fileTags.insert(path, after.tags);

        // The key belongs to the last note in file order with that name and links.
        const QString key = file.name.toLower();
        links.forwardLinks.remove(key);
        // The name lookup uses case folding while the forward links use lower case, and it also
        // holds files that are not notes. Hence the second test on each candidate. Going backwards
        // finds the same winner as a full build, where later notes overwrite earlier ones.
        const QList<int> sameName = index.filesByName.value(file.name.toCaseFolded());
        for (auto i = sameName.crbegin(); i != sameName.crend(); ++i) {
            const VaultFile &candidate = index.files.at(*i);
            if (!isNoteExtension(candidate.ext) || candidate.name.toLower() != key)
                continue;
            const VaultNoteFacts facts = index.notes.value(candidate.relativePath).facts;
            if (!facts.links.isEmpty()) {
                links.forwardLinks.insert(key, facts.links);
                break;
            }
        }
    }
    if (tagsChanged) {
        // The keys of a hash come in no fixed order, so they are sorted to keep the list
        // comparable between indexes.
        links.allTags = links.tagIndex.keys();
        std::sort(links.allTags.begin(), links.allTags.end());
    }
    return links;
}

// Runs on worker threads during a build and touches nothing but its arguments and its own record.
VaultIndex::NoteRecord readNote(const WalkedNote &note, qint64 trustedBefore)
{
    VaultIndex::NoteRecord record;
    record.stamp = note.stamp;
    struct stat opened;
    const std::optional<QByteArray> bytes = readRegularFile(note.readPath, false, &opened);
    if (!bytes)
        return record; // not trusted: tried again at the next scan
    // The stamp of the file as opened replaces the earlier one, as the note may have changed
    // between the lookup and the read.
    record.stamp = stampOf(opened);
    QStringDecoder decoder(QStringConverter::Utf8);
    QString text = decoder(*bytes);
    // Bytes that are not valid UTF-8 leave the text and facts empty, but the record can still be
    // trusted, so the file is not read again until its stamp changes.
    if (!decoder.hasError()) {
        // Only Markdown notes add links and tags.
        if (note.isMarkdown)
            record.facts = VaultNoteParser::parse(text);
        record.text = std::move(text);
    }
    record.trusted = record.stamp.modifiedNs < trustedBefore;
    return record;
}

// `index`, built from `previous` with the same files, takes over the
// previous tree and file list when they are equal, and is marked as showing
// what `previous` shows when its link and tag index is equal too.
void keepSameListing(VaultIndex &index, const std::shared_ptr<const VaultIndex> &previous)
{
    if (!(index.tree == previous->tree))
        return;
    // Qt containers share their storage when copied, so both indexes then hold one listing rather
    // than two equal ones.
    index.tree = previous->tree;
    index.files = previous->files;
    if (index.links == previous->links)
        index.sameListingAs = previous;
}

} // namespace

namespace VaultIndexing {

VaultFolder emptyRoot()
{
    VaultFolder root;
    root.url = QUrl::fromLocalFile(QStringLiteral("/"));
    return root;
}

// Builds the lookups from nothing. Going through the files in order leaves each backlink and tag
// list in file order, which later patching relies on. Notes of the same lower-cased name share one
// forward-link key, and the last one with links wins.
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
    // An index of another root is ignored entirely: its relative paths could match by chance.
    const bool samePlace = previous && previous->rootPath == rootPath;
    const qint64 trustedBefore = nowNs - trustWindowNs;
    FolderWalk walk(rootPath, samePlace ? previous.get() : nullptr, trustedBefore);
    walk.m_parallel = true;
    walk.walk(rootPath, QString(), index->tree);
    index->files = std::move(walk.files);
    index->folders = std::move(walk.folders);

    QList<WalkedNote> toRead;
    index->notes.reserve(walk.notes.size());
    for (const WalkedNote &note : std::as_const(walk.notes)) {
        // Known comes first, because a linked note can have both a known record and a read path.
        // Files with neither get no record.
        if (note.known)
            index->notes.insert(note.relativePath, *note.known);
        else if (!note.readPath.isEmpty())
            toRead.append(note);
    }

    // Notes are read and parsed in parallel; the index is then assembled in
    // file order, so its lists come out the same whatever finished first.
    const QList<VaultIndex::NoteRecord> read = QtConcurrent::blockingMapped(
        toRead, [trustedBefore](const WalkedNote &note) { return readNote(note, trustedBefore); });
    QStringList readPaths;
    for (qsizetype i = 0; i < toRead.size(); ++i) {
        index->notes.insert(toRead.at(i).relativePath, read.at(i));
        readPaths << toRead.at(i).relativePath;
    }
    index->notesRead = int(toRead.size());

    // With the same paths in the same order, positions into the file list still hold and the
    // lookups can be carried over. A differing number of note records, as when a link now leaves
    // the vault, leads to the full assembly below.
    if (samePlace && sameFiles(previous->files, index->files) && previous->notes.size() == index->notes.size()) {
        index->fileOrder = previous->fileOrder;
        index->filesByName = previous->filesByName;
        index->filesByPath = previous->filesByPath;
        // Needs the complete note records and the carried-over lookups above, since it reads both
        // from the new index.
        index->links = patchedLinkIndex(*previous, *index, readPaths);
        index->markdownPathsInCodePointOrder = previous->markdownPathsInCodePointOrder;
        if (!index->markdownPathsInCodePointOrder)
            index->markdownPathsInCodePointOrder = VaultNoteOrder::markdownPathsInCodePointOrder(index->files);
        keepSameListing(*index, previous);
        return index;
    }
    index->links = linkIndex(index->files, index->notes);
    index->markdownPathsInCodePointOrder = VaultNoteOrder::markdownPathsInCodePointOrder(index->files);
    for (int i = 0; i < index->files.size(); ++i) {
        const VaultFile &file = index->files.at(i);
        index->fileOrder.insert(file.relativePath, i);
        index->filesByName[file.name.toCaseFolded()].append(i);
        index->filesByPath[file.relativePath.toCaseFolded()].append(i);
    }
    return index;
}

// Copies the earlier index and replaces only the records of the given notes; the tree and file
// list are not checked against the disk. A null result means the change cannot be settled here,
// and nothing has been altered, as the earlier index is never written to.
std::shared_ptr<const VaultIndex> withNotesReread(const std::shared_ptr<const VaultIndex> &previous,
                                                  const QStringList &relativePaths, qint64 nowNs,
                                                  qint64 trustWindowNs)
{
    if (!previous || previous->rootPath.isEmpty())
        return nullptr;
    const qint64 trustedBefore = nowNs - trustWindowNs;
    auto index = std::make_shared<VaultIndex>(*previous);
    // The copy brought along a mark that belongs to the earlier index. It is set anew below only
    // if the links and tags prove equal.
    index->sameListingAs.reset();
    QStringList readPaths;
    for (const QString &relativePath : relativePaths) {
        const auto known = previous->notes.constFind(relativePath);
        const auto order = previous->fileOrder.constFind(relativePath);
        if (known == previous->notes.constEnd() || order == previous->fileOrder.constEnd())
            return nullptr;
        // Only a regular file is read here; a link, or a note that became
        // something else or went, is for a walk to judge.
        WalkedNote note{relativePath, previous->rootPath + QLatin1Char('/') + relativePath, {}};
        note.isMarkdown = isNoteExtension(previous->files.at(*order).ext);
        struct stat st;
        // lstat does not follow a link, so a note replaced by one is turned away here.
        if (::lstat(QFile::encodeName(note.readPath).constData(), &st) != 0 || !S_ISREG(st.st_mode))
            return nullptr;
        note.stamp = stampOf(st);
        index->notes.insert(relativePath, readNote(note, trustedBefore));
        readPaths << relativePath;
    }
    index->notesRead = int(readPaths.size());
    // After the loop, because finding the forward links of a shared name may look at the new
    // record of any reread note.
    index->links = patchedLinkIndex(*previous, *index, readPaths);
    if (index->links == previous->links)
        index->sameListingAs = previous;
    return index;
}

} // namespace VaultIndexing
