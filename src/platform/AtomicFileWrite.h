#pragma once

#include <QByteArrayView>
#include <QString>

class QIODevice;

#include <functional>
#include <optional>

#include <cerrno>

#include <sys/stat.h>
#include <sys/types.h>

// Whole-file writes that never leave a half-written file under the final
// name. The bytes go to a temporary file beside the target, named with a
// marker no user types (".NAME.tp-save-XXXXXX" for "NAME"), flushed to disk,
// and only then put in place. Leftovers of a write that was killed half-way
// carry that marker, so removing them never touches a user's own
// "NAME.Backup" or "NAME.BAK001".
//
// A replaced file keeps its permissions, owner and group. Where a new file
// cannot keep them (the system refuses this user the owner or group), or
// the file has other names (hard links) that must go on showing the same
// text, the finished temporary file is copied into the file itself and
// flushed, and removed only then: a write killed half-way leaves the whole
// new text beside the file.
namespace AtomicFileWrite {

// Which file is at a path and how it was when last changed: device and
// inode, size, and the modification and status-change times to the
// nanosecond. Another program's write or replace changes at least one.
struct Identity
{
    dev_t device = 0;
    ino_t inode = 0;
    off_t size = 0;
    qint64 modifiedSeconds = 0;
    long modifiedNanoseconds = 0;
    qint64 changedSeconds = 0;
    long changedNanoseconds = 0;

    bool operator==(const Identity &) const = default;
};

// The identity of the file at `path` (through a symbolic link when
// `followLinks`); none when nothing is there.
std::optional<Identity> identityOf(const QString &path, bool followLinks = true);
// The identity a status read of a file gives.
Identity identityOf(const struct stat &info);

// The error number of a write that found the file no longer the one it was
// told to expect (Options::unchangedSince); no step of a write gives it
// otherwise.
inline constexpr int changedMeanwhile = ECANCELED;

enum class Placement {
    // The finished file replaces whatever has the name (rename(2)).
    replace,
    // The finished file takes the name only when it is free, even against a
    // file made in the last moment (link(2)); the write fails with EEXIST
    // otherwise.
    createOnly,
};

struct Options
{
    Placement placement = Placement::replace;
    // A symbolic link in the target's place is written through (its target
    // is replaced); with false the link itself is replaced by the new file.
    bool followLinks = true;
    // The new file's permission bits; by default a replaced file keeps its
    // own and a new one gets 0666 less the umask.
    std::optional<mode_t> permissions;
    // When set, the file at the path must still be this one, unchanged, just
    // before the new file is put in place; otherwise nothing is replaced and
    // the write fails with `changedMeanwhile`. Another program's write that
    // lands while the bytes are being written is then never lost.
    std::optional<Identity> unchangedSince;
};

// Writes `bytes` to `path`. 0 on success, else the system's error number of
// the step that failed; the temporary file is then gone and the old file, if
// any, is whole (but for a copy in place that failed half-way: the
// temporary file then stays, holding the whole new text).
int write(const QString &path, QByteArrayView bytes, const Options &options = {});

// The same for a file too large to be held in memory twice: `produce` writes
// it piece by piece into the device it is handed (unbuffered, over the
// temporary file) and returns false when a write failed or it gave up. The
// error number is that of the failed write (EIO when `produce` gave up
// without one).
int write(const QString &path, const std::function<bool(QIODevice &out)> &produce, const Options &options = {});

// The marked temporary file name prefix for `path` (".NAME.tp-save-"), in
// the same folder; six random letters and digits follow it.
QString temporaryPrefix(const QString &path);

// Whether `fileName` (a name, not a path) is one of this program's temporary
// files for the file named `targetName`.
bool isTemporaryOf(const QString &fileName, const QString &targetName);

// Removes what interrupted writes of `path` left beside it: regular files
// whose names match the marker exactly. Nothing else is ever removed.
void removeLeftovers(const QString &path);

// Tests: runs before the bytes are written to the temporary file (its path
// given); a non-zero result fails the write with that error number, as a full
// disk or a kill would leave it.
void setBeforeWriteHookForTests(std::function<int(const QString &temporaryPath)> hook);
// Tests: runs when the temporary file is whole, just before the file's
// identity is checked and the file put in place (another program's write
// landing in that moment).
void setBeforePlaceHookForTests(std::function<void(const QString &temporaryPath)> hook);

// What the user reads when writing the file named `fileName` failed with
// the system error `errorNumber`: the cause (a full disk or quota, a
// read-only file system, denied access) with the file's name, or the
// system's own wording for anything else. Every write path reports through
// here.
QString failureText(int errorNumber, const QString &fileName);

enum class FailureCause { diskFull, readOnly, accessDenied, other };
FailureCause causeOf(int errorNumber);

} // namespace AtomicFileWrite
