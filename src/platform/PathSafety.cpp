/*
 * Tells whether a path lies inside a folder, and reads whole files. canonicalInside() resolves
 * both paths on disk and leaves the comparison to isSameOrBelow(), which looks at the text alone.
 * readRegularFile() judges a file by its open descriptor, not by its path.
 */
#include "platform/PathSafety.h"

#include <QFile>
#include <QFileInfo>

#include <cerrno>

#include <fcntl.h>
#include <unistd.h>

QString canonicalInside(const QString &root, const QString &path)
{
    if (root.isEmpty() || path.isEmpty())
        return {};
    const QString canonicalRoot = QFileInfo(root).canonicalFilePath();
    const QString canonicalPath = QFileInfo(path).canonicalFilePath();
    // A path that does not exist has an empty canonical form, so it counts as outside.
    if (canonicalRoot.isEmpty() || canonicalPath.isEmpty())
        return {};
    return isSameOrBelow(canonicalRoot, canonicalPath) ? canonicalPath : QString();
}

namespace {
QString withoutTrailingSlash(const QString &path)
{
    QString trimmed = path;
    // Stops at one character, so the root folder "/" stays itself.
    while (trimmed.size() > 1 && trimmed.endsWith(QLatin1Char('/')))
        trimmed.chop(1);
    return trimmed;
}
} // namespace

bool isSameOrBelow(const QString &root, const QString &path)
{
    if (root.isEmpty() || path.isEmpty())
        return false;
    const QString cleanRoot = withoutTrailingSlash(root);
    const QString cleanPath = withoutTrailingSlash(path);
    if (cleanPath == cleanRoot)
        return true;
    // The slash makes the prefix end at a whole component; "/" already has it, and "//" would
    // match nothing below the root.
    const QString rootWithSlash =
        cleanRoot.endsWith(QLatin1Char('/')) ? cleanRoot : cleanRoot + QLatin1Char('/');
    return cleanPath.startsWith(rootWithSlash);
}

bool isSafePathComponent(QStringView name)
{
    if (name.isEmpty() || name == u"." || name == u"..")
        return false;
    for (QChar c : name) {
        if (c == QLatin1Char('/') || c.category() == QChar::Other_Control)
            return false;
    }
    return true;
}

std::optional<QByteArray> readRegularFile(const QString &path, bool followLinks, struct stat *info)
{
    // Without O_NONBLOCK, opening a FIFO that has no writer would hang here, before fstat() can
    // refuse it.
    const int flags = O_RDONLY | O_NONBLOCK | O_CLOEXEC | (followLinks ? 0 : O_NOFOLLOW);
    const int fd = ::open(QFile::encodeName(path).constData(), flags);
    if (fd < 0)
        return std::nullopt;
    struct stat st;
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        ::close(fd);
        return std::nullopt;
    }
    QByteArray bytes;
    // The size is only a hint: the loop reads until the end, even if the file has grown.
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
    if (info)
        *info = st;
    return bytes;
}
