#pragma once

#include <QColor>
#include <QList>
#include <QString>

// One element of the status bar's path trail: the document itself, a folder
// on the way, or the trail's root (the vault folder or the home folder).
struct PathComponent
{
    int index = 0;   // position in the full trail, 0 at the root end
    QString name;    // shown verbatim
    QString path;    // the file or folder it stands for
    bool isFile = false;
    bool isHome = false;

    bool operator==(const PathComponent &) const = default;
};

namespace PathBreadcrumb {

// The trail of `documentPath`, root first. It starts at the vault folder when
// the document lies inside it, else at the home folder ("~") when it lies below
// home, else at the first folder below "/". ".md" (exactly, case-sensitive) is
// dropped from the document's name. Empty `vaultPath` means no vault is open.
QList<PathComponent> build(const QString &documentPath, bool documentIsFolder, const QString &vaultPath,
                           const QString &homePath);

// The trail of a file as the program sees it now: the shared vault's folder,
// the user's home folder and the file system's folder flag.
QList<PathComponent> build(const QString &documentPath);

// The last `maxSegments` components (all of them when there are no more).
QList<PathComponent> visible(const QList<PathComponent> &components, int maxSegments);

struct Icon
{
    QString symbol;
    QColor color;
};
// "house" for the root of a vault or home trail, "doc.text" for the document
// file, "folder" otherwise.
Icon icon(const PathComponent &component);

} // namespace PathBreadcrumb
