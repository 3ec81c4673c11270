/*
 * Builds the notice for a text without a recovery copy and fits its folder path into a fixed
 * length. The path loses whole folders from its middle first, and is cut by characters only if
 * that can't make it short enough.
 */
#include "window/UnkeptTextNotice.h"

#include <QCoreApplication>
#include <QDir>
#include <QStringList>

#include <algorithm>

namespace {

// Most of a line of the notice: the rest of its three lines is the cause.
constexpr int folderLength = 36;

const QString ellipsis = QStringLiteral("…");

QString cutInTheMiddle(const QString &text, int maxLength)
{
    if (text.size() <= maxLength)
        return text;
    // One character is reserved for the ellipsis, and the start gets the odd one: a limit of 8
    // keeps 4 + 3.
    const int kept = std::max(0, maxLength - 1);
    const int end = kept / 2;
    return text.left(kept - end) + ellipsis + text.right(end);
}

} // namespace

QString pathShortenedInTheMiddle(const QString &path, int maxLength)
{
    if (path.size() <= maxLength)
        return path;
    QStringList middle = path.split(QLatin1Char('/'));
    QString tail = middle.takeLast();
    QString head;
    // "head/…/tail" with as many whole folders at either end as fit, the
    // end's first.
    const auto fits = [maxLength](const QString &start, const QString &end) {
        // The 1 is the slash after the ellipsis; `start` brings its own.
        return start.size() + ellipsis.size() + 1 + end.size() <= maxLength;
    };
    for (bool grew = true; grew && !middle.isEmpty();) {
        grew = false;
        // With a limit of 9, "/a/bb/ccc/dd" takes "ccc/dd" (8), then the leading "/" (9), giving
        // "/…/ccc/dd".
        if (const QString longer = middle.constLast() + QLatin1Char('/') + tail; fits(head, longer)) {
            tail = longer;
            middle.removeLast();
            grew = true;
        }
        if (middle.isEmpty())
            break;
        if (const QString longer = head + middle.constFirst() + QLatin1Char('/'); fits(longer, tail)) {
            head = longer;
            middle.removeFirst();
            grew = true;
        }
    }
    const QString shortened = middle.isEmpty() ? head + tail : head + ellipsis + QLatin1Char('/') + tail;
    // A last name too long by itself, or a path without slashes, ends here; the cut works on the
    // original path.
    return shortened.size() <= maxLength ? shortened : cutInTheMiddle(path, maxLength);
}

QString unkeptTextNotice(const QString &cause, const QString &folder)
{
    if (folder.isEmpty())
        return QCoreApplication::translate("DocumentAutoSave", "This text is not kept safe until you save it: %1.")
            .arg(cause);
    return QCoreApplication::translate("DocumentAutoSave",
                                       "This text is not kept safe until you save it: %1 (recovery folder “%2”).")
        .arg(cause, pathShortenedInTheMiddle(QDir::toNativeSeparators(folder), folderLength));
}
