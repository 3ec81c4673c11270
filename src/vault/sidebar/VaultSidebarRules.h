#pragma once

#include "vault/VaultFile.h"

#include <QColor>
#include <QString>
#include <QStringList>
#include <QUrl>

#include <functional>

// The sidebar's decisions as plain functions of plain values, so they can be
// read and tested without a widget.
namespace VaultSidebarRules {

// The extensions a vault file row opens as a document of this program; every
// other file goes to the desktop's default application.
const QStringList &textDocumentExtensions();
bool opensAsDocument(const QString &ext);
bool isImageExtension(const QString &ext);
bool isNoteExtension(const QString &ext);

// The symbol a file row shows and its colour, by the first rule that holds:
// a content snippet, the active file, a note, an image, anything else.
struct RowSymbol
{
    QString name;
    QColor color;

    bool operator==(const RowSymbol &) const = default;
};
RowSymbol fileRowSymbol(const VaultFile &file, bool isActive, bool hasSnippet);

// A file or folder name as a one-line row shows it: each line break as "↵"
// and other control characters as "�", so a name never spills over a second
// line squeezed into the row.
QString shownName(const QString &name);
// Whether a name came from bytes that are not UTF-8 (their characters read
// as "�"), which the row then explains in its tooltip.
bool hasUndecodableBytes(const QString &name);

// What a row's drag and "Copy Wikilink" carry: "[[name]]" for a note,
// "![[relative/path]]" for any other file.
QString wikilinkText(const VaultFile &file);

// The key a folder's expansion is stored under: its path below the vault
// with a leading "/" ("/projects/2024"). Only the vault's own prefix is taken
// off, so a folder path that repeats the vault's path further down keeps it
// ("/v/x/v/y" in the vault "/v" is "/x/v/y"). Without a vault, the folder's name.
QString folderCollapseKey(const QString &folderPath, const QString &folderName, const QString &vaultRoot);

// Whether the window's document lies in the open vault, by whole path
// components: "/home/me/Notes Archive/a.md" is not in "/home/me/Notes".
bool isActiveFileInVault(const QUrl &activeFile, const QUrl &vaultURL);

// The status line: "Scanning..." during a scan, else "N files".
QString statusLineText(bool isScanning, qsizetype fileCount);

// The recent documents a sidebar lists: the first `limit` entries, then
// those that still exist, in order (so a gone entry leaves a gap).
QStringList recentFilesToShow(const QStringList &recentPaths, const std::function<bool(const QString &)> &exists,
                              int limit = 8);

// The last path component without its extension ("Plan" for ".../Plan.md").
QString baseNameOf(const QUrl &file);

// How the open sections (recents, tags, graph, backlinks) share the height
// left for them and the file tree: the tree keeps at least `treeShare` of it;
// sections that need little keep all they need and the larger ones are cut
// to one common height (they scroll, the graph draws smaller), never below
// their own minimum. Returns each section's body height, in order.
struct SectionNeed
{
    int natural = 0; // the body's whole height
    int minimum = 0; // the least it is given (at most `natural`)
};
QList<int> sectionBodyHeights(const QList<SectionNeed> &sections, int available, double treeShare = 1.0 / 3);

} // namespace VaultSidebarRules
