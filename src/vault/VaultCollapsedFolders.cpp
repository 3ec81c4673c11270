/*
 * Remembers which folders are collapsed, in one set shared by the whole process. The set is read
 * from the user defaults on first use, and each change writes it back whole. A folder not in the
 * set counts as expanded.
 */
#include "vault/VaultManager.h"

#include "platform/UserDefaults.h"

#include <QSet>

namespace {

// The process-wide collapsed-folder set and whether it was read yet.
struct CollapsedFolders
{
    QSet<QString> paths;
    bool loaded = false;
};

CollapsedFolders &collapsed()
{
    static CollapsedFolders store;
    return store;
}

void storeCollapsedFolders()
{
    const QSet<QString> &paths = collapsed().paths;
    QStringList list(paths.begin(), paths.end());
    // A QSet has no fixed order; sorting makes equal sets store equal lists.
    list.sort();
    UserDefaults::standard().setValue(VaultManager::collapsedFolderPathsKey, list);
}

} // namespace

void VaultManager::loadCollapsedFolderPaths()
{
    CollapsedFolders &store = collapsed();
    if (store.loaded)
        return;
    // Set before the key is looked up, so a missing key also counts as loaded.
    store.loaded = true;
    UserDefaults &defaults = UserDefaults::standard();
    if (!defaults.contains(collapsedFolderPathsKey))
        return;
    const QStringList stored = defaults.stringListValue(collapsedFolderPathsKey);
    store.paths = QSet<QString>(stored.begin(), stored.end());
}

bool VaultManager::isFolderExpanded(const QString &key)
{
    loadCollapsedFolderPaths();
    return !collapsed().paths.contains(key);
}

void VaultManager::toggleFolderExpanded(const QString &key)
{
    // Without this load, the store below would replace the saved list with this one key.
    loadCollapsedFolderPaths();
    QSet<QString> &paths = collapsed().paths;
    // remove() returns false for a key that was not there, which then gets collapsed.
    if (!paths.remove(key))
        paths.insert(key);
    storeCollapsedFolders();
}

void VaultManager::collapseExampleFolders()
{
    loadCollapsedFolderPaths();
    collapsed().paths.unite({QStringLiteral("/audio"), QStringLiteral("/embeds"), QStringLiteral("/images")});
    storeCollapsedFolders();
}
