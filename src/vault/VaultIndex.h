#pragma once

#include "vault/VaultFile.h"
#include "vault/VaultNoteFacts.h"

#include <QHash>
#include <QSet>
#include <QStringList>

#include <memory>
#include <optional>

// The link and tag index of a vault, as the sidebar sections read it.
struct VaultLinkIndex
{
    QHash<QString, QSet<QString>> forwardLinks;   // lower-cased note name → its link targets
    QHash<QString, QList<VaultFile>> backlinks;   // link target → the notes linking to it, in file order
    QHash<QString, QList<VaultFile>> tagIndex;    // tag → the notes carrying it, in file order
    QHash<QString, QSet<QString>> fileTags;       // note relativePath → its tags
    QStringList allTags;                          // the keys of tagIndex, sorted by character code

    bool operator==(const VaultLinkIndex &) const = default;
};

// What identifies a note's content between scans without reading it.
struct VaultFileStamp
{
    qint64 size = -1;
    qint64 modifiedNs = 0;
    quint64 inode = 0;

    bool operator==(const VaultFileStamp &) const = default;
};

// One visible entry of a vault folder as the last walk saw it; a listed file
// carries its record, so an unchanged folder is not listed again.
struct VaultFolderEntry
{
    QString name;
    QByteArray nameBytes; // as the file system has it
    bool isFolder = false;
    bool isLink = false;
    bool isRegular = false;
    bool isListed = false;
    VaultFile file; // when listed
};

// A folder's sorted entries and the folder's own stamp: entries come and go
// only with a new stamp.
struct VaultFolderListing
{
    VaultFileStamp stamp;
    bool trusted = false;
    QList<VaultFolderEntry> entries;
};

// One applied scan of a vault: never changed after it is built, so render
// threads may keep reading one while the next is applied.
struct VaultIndex
{
    QString rootPath;
    VaultFolder tree;
    QList<VaultFile> files;
    VaultLinkIndex links;

    // Case-folded name and relative path → indices into `files`, in file order;
    // wikilink resolution is a lookup instead of a pass over the vault.
    QHash<QString, QList<int>> filesByName;
    QHash<QString, QList<int>> filesByPath;

    // Per note and text file (by relativePath) what was read, so a rescan
    // reads only those whose stamp changed.
    struct NoteRecord
    {
        VaultFileStamp stamp;
        VaultNoteFacts facts;
        // The text as read (md, markdown and txt), for the sidebar's search;
        // none when it could not be read or is not UTF-8.
        std::optional<QString> text;
        bool trusted = false; // false when the stamp was too fresh to vouch for the content
    };
    QHash<QString, NoteRecord> notes;
    // Per folder (its path below the root) what the walk listed there.
    QHash<QString, VaultFolderListing> folders;
    // relativePath → index into `files`.
    QHash<QString, int> fileOrder;
    // The Markdown notes' paths in code point order (the chat's vault outline
    // lists them so), worked out with the index rather than on the main
    // thread when the outline is first asked for; none in an index made
    // otherwise than by a scan.
    std::optional<QStringList> markdownPathsInCodePointOrder;

    // Numbers of the build, for tests and benchmarks.
    int notesRead = 0;

    // The index this one was built from, when both have the same tree, file
    // list and link and tag index (only texts of notes differ): shown in its
    // place, this one changes nothing the vault's lists show.
    std::weak_ptr<const VaultIndex> sameListingAs;
};

namespace VaultIndexing {

// The empty root of no vault: no name, the folder "/", no files.
VaultFolder emptyRoot();

// Walks the vault at rootPath and builds its index; folders and notes whose
// stamp equals a trusted record of `previous` (same root) are not listed or
// read again, and when the file list is unchanged only the changed notes'
// entries of the index are redone. Something modified less than
// `trustWindowNs` before `nowNs` is looked at again next time, since a change
// within the file system's timestamp tick keeps its stamp.
std::shared_ptr<const VaultIndex> build(const QString &rootPath, const std::shared_ptr<const VaultIndex> &previous,
                                        qint64 nowNs, qint64 trustWindowNs = 2'000'000'000);

// `previous` with the notes at `relativePaths` (below its root) read again
// and their entries of the link and tag index redone, as a scan that found
// only them changed would make it; none when one of them is not a note or
// text file of `previous` read from a regular file, or is no longer one:
// then only a walk can tell what changed.
std::shared_ptr<const VaultIndex> withNotesReread(const std::shared_ptr<const VaultIndex> &previous,
                                                  const QStringList &relativePaths, qint64 nowNs,
                                                  qint64 trustWindowNs = 2'000'000'000);

// Builds the link index of a file list in its order from each note's facts.
VaultLinkIndex linkIndex(const QList<VaultFile> &files, const QHash<QString, VaultIndex::NoteRecord> &notes);

} // namespace VaultIndexing
