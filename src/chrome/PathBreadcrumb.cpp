/*
 * Turns a document's path into a trail of components, root first, by climbing from the document
 * towards the vault, the home folder or "/" and prepending each folder passed on the way. Indexes
 * are given last, when the trail is complete, so they count along the full trail and still hold
 * after it is cut to its last components. The climb compares folders as plain strings.
 */
#include "chrome/PathBreadcrumb.h"

#include "platform/PathSafety.h"
#include "style/StyleKit.h"
#include "vault/VaultManager.h"

#include <QDir>
#include <QFileInfo>

namespace {

const QString Root = QStringLiteral("/");

QString withoutTrailingSlash(QString path)
{
    // The size test spares "/" itself: "/a//" becomes "/a", but "//" becomes "/".
    while (path.size() > 1 && path.endsWith(QLatin1Char('/')))
        path.chop(1);
    return path;
}

QString parentOf(const QString &path)
{
    const qsizetype slash = path.lastIndexOf(QLatin1Char('/'));
    // No slash, or one at position 0, gives "/", so repeated calls always end there: "/a/b", "/a",
    // "/".
    return slash <= 0 ? Root : path.left(slash);
}

QString lastComponent(const QString &path)
{
    return path.mid(path.lastIndexOf(QLatin1Char('/')) + 1);
}

PathComponent folder(const QString &path, bool isHome = false)
{
    return {0, lastComponent(path), path, false, isHome};
}

} // namespace

namespace PathBreadcrumb {

QList<PathComponent> build(const QString &documentPath, bool documentIsFolder, const QString &vaultPath,
                           const QString &homePath)
{
    const QString document = withoutTrailingSlash(documentPath);
    const QString vault = withoutTrailingSlash(vaultPath);
    const QString home = withoutTrailingSlash(homePath);

    QString name = lastComponent(document);
    if (name.endsWith(QStringLiteral(".md")))
        name.chop(3);
    QList<PathComponent> trail{{0, name, document, !documentIsFolder, false}};

    // Inside the vault means below it by whole components: a sibling folder whose
    // name merely starts with the vault's name gets the home or root trail.
    if (!vault.isEmpty() && isSameOrBelow(vault, document)) {
        if (document == vault) {
            // folder() keeps the name whole, so a vault called "x.md" does not lose its ending
            // here.
            trail = {folder(vault, true)};
        } else {
            for (QString dir = parentOf(document); dir != vault && dir != Root; dir = parentOf(dir))
                trail.prepend(folder(dir));
            trail.prepend(folder(vault, true));
        }
    } else {
        QString dir = parentOf(document);
        // With home "/home/u", "/home/u/a/b.md" climbs through "/home/u/a" and stops, giving "~",
        // "a", "b".
        for (; dir != Root && dir != home; dir = parentOf(dir))
            trail.prepend(folder(dir));
        if (dir == home)
            trail.prepend({0, QStringLiteral("~"), home, false, true});
    }

    for (int i = 0; i < trail.size(); ++i)
        trail[i].index = i;
    return trail;
}

QList<PathComponent> build(const QString &documentPath)
{
    const QUrl vaultURL = VaultManager::shared().vaultURL();
    // A vault URL that is not a local file counts as no vault.
    const QString vault = vaultURL.isLocalFile() ? vaultURL.toLocalFile() : QString();
    return build(documentPath, QFileInfo(documentPath).isDir(), vault, QDir::homePath());
}

QList<PathComponent> visible(const QList<PathComponent> &components, int maxSegments)
{
    if (components.size() <= maxSegments)
        return components;
    return components.mid(components.size() - maxSegments);
}

Icon icon(const PathComponent &component)
{
    if (component.isHome)
        return {QStringLiteral("house"), StyleKit::styleAccent()};
    if (component.isFile)
        return {QStringLiteral("doc.text"), StyleKit::styleAccentSecondary()};
    QColor folderColor = StyleKit::styleAccent();
    folderColor.setAlphaF(0.7f);
    return {QStringLiteral("folder"), folderColor};
}

} // namespace PathBreadcrumb
