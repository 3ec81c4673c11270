#include "platform/AtomicFileWrite.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QIODevice>
#include <QObject>
#include <QRandomGenerator>

#include <cerrno>
#include <cstdio>
#include <cstring>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace AtomicFileWrite {

namespace {

const QString marker = QStringLiteral(".tp-save-");
constexpr int randomLength = 6;

std::function<int(const QString &)> &beforeWriteHook()
{
    static std::function<int(const QString &)> hook;
    return hook;
}

std::function<void(const QString &)> &beforePlaceHook()
{
    static std::function<void(const QString &)> hook;
    return hook;
}

bool isRandomPart(QStringView text)
{
    if (text.size() != randomLength)
        return false;
    for (QChar c : text) {
        if (!(c.isDigit() || (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z')))
            return false;
    }
    return true;
}

QString randomPart()
{
    static constexpr char letters[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
    QString text;
    for (int i = 0; i < randomLength; ++i)
        text += QLatin1Char(letters[QRandomGenerator::global()->bounded(int(sizeof letters - 1))]);
    return text;
}

// The file a write of `path` ends in: through a symbolic link when links are
// followed, so that a linked document stays a link.
QString finalPath(const QString &path, bool followLinks)
{
    const QFileInfo info(path);
    if (!followLinks || !info.isSymLink())
        return info.absoluteFilePath();
    const QString canonical = info.canonicalFilePath();
    return canonical.isEmpty() ? info.symLinkTarget() : canonical;
}

int writeAll(int fd, QByteArrayView bytes)
{
    qsizetype done = 0;
    while (done < bytes.size()) {
        const ssize_t n = ::write(fd, bytes.data() + done, std::size_t(bytes.size() - done));
        if (n < 0) {
            if (errno == EINTR)
                continue;
            return errno;
        }
        done += n;
    }
    return 0;
}

// The temporary file as a device for a producer: every write goes straight
// to the descriptor, and the first failure's error number is kept.
class DescriptorDevice : public QIODevice
{
public:
    explicit DescriptorDevice(int fd)
        : m_fd(fd)
    {
        open(QIODevice::WriteOnly | QIODevice::Unbuffered);
    }

    int failure() const { return m_failure; }

protected:
    qint64 readData(char *, qint64) override { return -1; }
    qint64 writeData(const char *data, qint64 size) override
    {
        if (m_failure == 0)
            m_failure = writeAll(m_fd, QByteArrayView(data, size));
        return m_failure == 0 ? size : -1;
    }

private:
    int m_fd;
    int m_failure = 0;
};

// Puts the finished temporary file in place under `target`.
int place(const QByteArray &temporary, const QByteArray &target, Placement placement)
{
    if (placement == Placement::replace)
        return ::rename(temporary.constData(), target.constData()) == 0 ? 0 : errno;
    if (::link(temporary.constData(), target.constData()) == 0) {
        ::unlink(temporary.constData());
        return 0;
    }
    const int linkError = errno;
    // File systems without hard links (FAT, some network mounts) can still
    // refuse to replace on rename.
    if (linkError != EPERM && linkError != EOPNOTSUPP && linkError != ENOTSUP)
        return linkError;
    if (::renameat2(AT_FDCWD, temporary.constData(), AT_FDCWD, target.constData(), RENAME_NOREPLACE) == 0)
        return 0;
    return errno == EINVAL || errno == ENOSYS ? linkError : errno;
}

// Gives the new file the owner and group of the file it replaces; false
// when the system does not let this user do so.
bool takeOwner(int fd, const struct stat &existing)
{
    struct stat made = {};
    if (::fstat(fd, &made) != 0)
        return false;
    if (made.st_uid == existing.st_uid && made.st_gid == existing.st_gid)
        return true;
    return ::fchown(fd, existing.st_uid, existing.st_gid) == 0;
}

// Copies the whole finished temporary file over the file at `target`, the
// same file (inode) afterwards, and flushes it to disk.
int copyInPlace(int from, const QByteArray &target)
{
    const int to = ::open(target.constData(), O_WRONLY | O_CLOEXEC | O_NOFOLLOW);
    if (to < 0)
        return errno;
    int error = ::lseek(from, 0, SEEK_SET) == 0 ? 0 : errno;
    off_t size = 0;
    char buffer[64 * 1024];
    while (error == 0) {
        const ssize_t n = ::read(from, buffer, sizeof buffer);
        if (n < 0) {
            if (errno != EINTR)
                error = errno;
            continue;
        }
        if (n == 0)
            break;
        error = writeAll(to, QByteArrayView(buffer, n));
        size += n;
    }
    if (error == 0 && ::ftruncate(to, size) != 0)
        error = errno;
    if (error == 0 && ::fsync(to) != 0)
        error = errno;
    if (::close(to) != 0 && error == 0)
        error = errno;
    return error;
}

} // namespace

std::optional<Identity> identityOf(const QString &path, bool followLinks)
{
    const QByteArray name = QFile::encodeName(path);
    struct stat info = {};
    if ((followLinks ? ::stat(name.constData(), &info) : ::lstat(name.constData(), &info)) != 0)
        return std::nullopt;
    return identityOf(info);
}

Identity identityOf(const struct stat &info)
{
    Identity identity;
    identity.device = info.st_dev;
    identity.inode = info.st_ino;
    identity.size = info.st_size;
    identity.modifiedSeconds = info.st_mtim.tv_sec;
    identity.modifiedNanoseconds = info.st_mtim.tv_nsec;
    identity.changedSeconds = info.st_ctim.tv_sec;
    identity.changedNanoseconds = info.st_ctim.tv_nsec;
    return identity;
}

QString temporaryPrefix(const QString &path)
{
    const QFileInfo info(path);
    return info.absolutePath() + QStringLiteral("/.") + info.fileName() + marker;
}

bool isTemporaryOf(const QString &fileName, const QString &targetName)
{
    const QString prefix = QLatin1Char('.') + targetName + marker;
    return fileName.startsWith(prefix) && isRandomPart(QStringView(fileName).sliced(prefix.size()));
}

void removeLeftovers(const QString &path)
{
    const QFileInfo target(path);
    const QDir folder = target.absoluteDir();
    const QString pattern = QLatin1Char('.') + target.fileName() + marker + QStringLiteral("*");
    for (const QFileInfo &candidate : folder.entryInfoList({pattern}, QDir::Files | QDir::Hidden | QDir::System)) {
        if (candidate.isFile() && !candidate.isSymLink() && isTemporaryOf(candidate.fileName(), target.fileName()))
            QFile::remove(candidate.absoluteFilePath());
    }
}

int write(const QString &path, QByteArrayView bytes, const Options &options)
{
    return write(
        path, [bytes](QIODevice &out) { return out.write(bytes.data(), bytes.size()) == bytes.size(); }, options);
}

int write(const QString &path, const std::function<bool(QIODevice &out)> &produce, const Options &options)
{
    const bool followLinks = options.followLinks && options.placement == Placement::replace;
    const QString target = finalPath(path, followLinks);
    const QByteArray targetName = QFile::encodeName(target);

    // A replaced file keeps its permissions, owner and group; until they are
    // set the temporary file is the owner's alone. A link that is itself
    // replaced is no file to keep anything of.
    struct stat existing = {};
    const int found = followLinks ? ::stat(targetName.constData(), &existing) : ::lstat(targetName.constData(), &existing);
    const bool replacing = options.placement == Placement::replace && found == 0 && S_ISREG(existing.st_mode);
    // A file the user made read-only is not replaced behind that protection,
    // though the folder would allow the rename.
    if (replacing && ::access(targetName.constData(), W_OK) != 0)
        return errno;
    std::optional<mode_t> mode = options.permissions;
    if (!mode && replacing)
        mode = existing.st_mode & 07777;

    QString temporary;
    QByteArray temporaryName;
    int fd = -1;
    for (int attempt = 0; attempt < 100 && fd < 0; ++attempt) {
        temporary = temporaryPrefix(target) + randomPart();
        temporaryName = QFile::encodeName(temporary);
        fd = ::open(temporaryName.constData(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW,
                    mode ? 0600 : 0666);
        if (fd < 0 && errno != EEXIST)
            return errno;
    }
    if (fd < 0)
        return EEXIST;

    int error = beforeWriteHook() ? beforeWriteHook()(temporary) : 0;
    if (error == 0) {
        DescriptorDevice out(fd);
        if (!produce(out))
            error = out.failure() != 0 ? out.failure() : EIO;
    }
    if (error == 0 && ::fsync(fd) != 0)
        error = errno;
    // A file with other names (hard links), or one whose owner or group a
    // new file cannot take, is written in place, or its other names would
    // keep the old text and its owner lose it. The whole new text is on
    // disk beside it first.
    const bool inPlace = error == 0 && replacing && (existing.st_nlink > 1 || !takeOwner(fd, existing));
    if (error == 0 && !inPlace && mode && ::fchmod(fd, *mode) != 0)
        error = errno;
    if (error == 0 && beforePlaceHook())
        beforePlaceHook()(temporary);
    // As late as can be: what another program wrote while the bytes were
    // written is not replaced.
    if (error == 0 && options.unchangedSince && identityOf(path, options.followLinks) != options.unchangedSince)
        error = changedMeanwhile;
    if (error == 0 && inPlace) {
        error = copyInPlace(fd, targetName);
        ::close(fd);
        // Written in place or not, the old text is gone only once the new
        // one is whole in the file: the temporary copy stays when that
        // failed half-way (removed with the next save's leftovers).
        if (error == 0 || error == changedMeanwhile)
            ::unlink(temporaryName.constData());
        return error;
    }
    if (::close(fd) != 0 && error == 0)
        error = errno;
    if (error == 0)
        error = place(temporaryName, targetName, options.placement);
    if (error != 0)
        ::unlink(temporaryName.constData());
    return error;
}

void setBeforeWriteHookForTests(std::function<int(const QString &temporaryPath)> hook)
{
    beforeWriteHook() = std::move(hook);
}

void setBeforePlaceHookForTests(std::function<void(const QString &temporaryPath)> hook)
{
    beforePlaceHook() = std::move(hook);
}

FailureCause causeOf(int errorNumber)
{
    switch (errorNumber) {
    case ENOSPC:
    case EDQUOT:
        return FailureCause::diskFull;
    case EROFS:
        return FailureCause::readOnly;
    case EACCES:
    case EPERM:
        return FailureCause::accessDenied;
    default:
        return FailureCause::other;
    }
}

QString failureText(int errorNumber, const QString &fileName)
{
    if (errorNumber == changedMeanwhile)
        return QObject::tr("“%1” was changed by another program while it was being saved, so it was not written.")
            .arg(fileName);
    if (errorNumber == EDQUOT)
        return QObject::tr("Your disk quota is used up, so “%1” could not be written.").arg(fileName);
    switch (causeOf(errorNumber)) {
    case FailureCause::diskFull:
        return QObject::tr("Insufficient disk space: “%1” could not be written.").arg(fileName);
    case FailureCause::readOnly:
        return QObject::tr("“%1” is on a read-only disk and could not be written.").arg(fileName);
    case FailureCause::accessDenied:
        return QObject::tr("You don’t have permission to write “%1”.").arg(fileName);
    case FailureCause::other:
        break;
    }
    return QObject::tr("“%1” could not be written: %2.").arg(fileName, QString::fromLocal8Bit(std::strerror(errorNumber)));
}

} // namespace AtomicFileWrite
