/*
 * Holds the sidebar's decisions as free functions without widgets: which symbol and colour a file
 * gets, how links and collapse keys are spelled, which recent files appear and how height is
 * shared out. The functions keep no state between calls beyond constant tables, and file existence
 * is asked through a callback. Most are short lookups; sectionBodyHeights is the one with a real
 * algorithm.
 */
#include "vault/sidebar/VaultSidebarRules.h"

#include "platform/OneLineText.h"
#include "platform/PathSafety.h"
#include "vault/VaultDocumentTypes.h"

#include <QDir>
#include <QFileInfo>
#include <QSet>

#include <cmath>
#include <numeric>

namespace VaultSidebarRules {

const QStringList &textDocumentExtensions()
{
    return VaultDocumentTypes::textDocumentExtensions();
}

bool opensAsDocument(const QString &ext)
{
    return VaultDocumentTypes::opensAsDocument(ext);
}

bool isImageExtension(const QString &ext)
{
    static const QSet<QString> images = {QStringLiteral("png"), QStringLiteral("jpg"),  QStringLiteral("jpeg"),
                                         QStringLiteral("gif"), QStringLiteral("webp"), QStringLiteral("svg"),
                                         QStringLiteral("bmp"), QStringLiteral("heic")};
    // Entries are lower case without a dot, so "PNG" matches and ".png" does not.
    return images.contains(ext.toLower());
}

bool isNoteExtension(const QString &ext)
{
    return ext == QLatin1String("md") || ext == QLatin1String("markdown");
}

RowSymbol fileRowSymbol(const VaultFile &file, bool isActive, bool hasSnippet)
{
    static const QColor accent(0xa9, 0xc7, 0xff);
    static const QColor secondary(0xc4, 0xc6, 0xd0);
    static const QColor pink(0xff, 0xaa, 0xf7);
    auto faded = [](QColor color, qreal opacity) {
        color.setAlphaF(opacity);
        return color;
    };
    // The order sets the priority: an excerpt beats the active state, which beats the file type.
    // An active note is therefore accent-coloured, not pink.
    if (hasSnippet)
        return {QStringLiteral("text.magnifyingglass"), faded(secondary, 0.6)};
    if (isActive)
        return {file.iconName(), accent};
    if (isNoteExtension(file.ext))
        return {file.iconName(), pink};
    if (isImageExtension(file.ext))
        return {file.iconName(), faded(accent, 0.5)};
    return {file.iconName(), secondary};
}

QString shownName(const QString &name)
{
    return shownOnOneLine(name);
}

bool hasUndecodableBytes(const QString &name)
{
    // Qt's decoders put U+FFFD where bytes were invalid. A name that really contains that
    // character counts as well.
    return name.contains(QChar::ReplacementCharacter);
}

QString wikilinkText(const VaultFile &file)
{
    if (isNoteExtension(file.ext))
        return QStringLiteral("[[") + file.name + QStringLiteral("]]");
    // Files other than notes are embedded by path: "img/a.png" becomes "![[img/a.png]]", while a
    // note named Plan gives "[[Plan]]".
    return QStringLiteral("![[") + file.relativePath + QStringLiteral("]]");
}

QString folderCollapseKey(const QString &folderPath, const QString &folderName, const QString &vaultRoot)
{
    if (vaultRoot.isEmpty())
        return folderName;
    // Cleaning drops a trailing slash, so the comparison and the cut by root.size() work on the
    // same form.
    const QString root = QDir::cleanPath(vaultRoot);
    const QString path = QDir::cleanPath(folderPath);
    if (path == root)
        return QString();
    if (isSameOrBelow(root, path))
        return root == QLatin1String("/") ? path : path.mid(root.size());
    return path;
}

bool isActiveFileInVault(const QUrl &activeFile, const QUrl &vaultURL)
{
    if (activeFile.isEmpty() || vaultURL.isEmpty())
        return false;
    return isSameOrBelow(vaultURL.toLocalFile(), activeFile.toLocalFile());
}

QString statusLineText(bool isScanning, qsizetype fileCount)
{
    if (isScanning)
        return QStringLiteral("Scanning...");
    return QString::number(fileCount) + QStringLiteral(" files");
}

QStringList recentFilesToShow(const QStringList &recentPaths, const std::function<bool(const QString &)> &exists,
                              int limit)
{
    QStringList shown;
    // The limit applies before the existence check, so with a limit of 5 and two missing files
    // three are shown, not refilled from further down.
    for (const QString &path : recentPaths.mid(0, limit)) {
        if (exists(path))
            shown.append(path);
    }
    return shown;
}

QString baseNameOf(const QUrl &file)
{
    // Removes only the last extension: "a.b.md" gives "a.b".
    return QFileInfo(file.toLocalFile()).completeBaseName();
}

QList<int> sectionBodyHeights(const QList<SectionNeed> &sections, int available, double treeShare)
{
    // The tree's part is rounded up, so the sections get the smaller side: 301 pixels with a
    // treeShare of 0.25 leave 301 - 76 = 225.
    const int share = qMax(0, available - int(std::ceil(available * treeShare)));
    int most = 0;
    for (const SectionNeed &section : sections)
        most = qMax(most, section.natural);
    // Gives each section its natural height up to `cap`, but with keepMinimums no less than its
    // minimum. At cap 60, natural heights of 40 and 200 become 40 and 60.
    const auto heightsAt = [&](int cap, bool keepMinimums) {
        QList<int> heights;
        for (const SectionNeed &section : sections) {
            const int floor = keepMinimums ? qMin(section.minimum, section.natural) : 0;
            heights << qMax(floor, qMin(section.natural, cap));
        }
        return heights;
    };
    const auto fits = [&](const QList<int> &heights) {
        return std::accumulate(heights.cbegin(), heights.cend(), 0) <= share;
    };
    // With the cap at the tallest natural height nothing is cut. An empty list also ends here.
    if (fits(heightsAt(most, true)))
        return heightsAt(most, true);
    // Where even the minimums take more than the sections' share, the tree's
    // third still holds and the sections scroll.
    const bool keepMinimums = fits(heightsAt(0, true));
    // The largest common height that fits: a binary search over whole pixels.
    int low = 0;
    int high = most;
    while (low < high) {
        // Rounding up is what ends the loop: with low 4 and high 5, rounding down would try 4
        // forever.
        const int cap = (low + high + 1) / 2;
        if (fits(heightsAt(cap, keepMinimums)))
            low = cap;
        else
            high = cap - 1;
    }
    // `low` fits at every step, starting from 0. Natural heights 40, 200 and 100 without minimums
    // in a share of 225 end at cap 92: 40 + 92 + 92 = 224, while 93 would need 226.
    return heightsAt(low, keepMinimums);
}

} // namespace VaultSidebarRules
