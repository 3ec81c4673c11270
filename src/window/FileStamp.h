#pragma once

#include "platform/AtomicFileWrite.h"

#include <QByteArray>
#include <QDateTime>
#include <QString>

// What a file looked like when the window last read or wrote it: existence,
// modification time, size and a hash of the bytes. A save compares the file
// on disk with it so that another program's change is never overwritten
// without asking.
struct FileStamp
{
    bool exists = false;
    QDateTime modified;
    qint64 size = -1;
    QByteArray hash;
    // When the document's path is a symbolic link: the file it leads to
    // (empty for a regular file). A path replaced by a link, or a link led
    // elsewhere, is a change even when the bytes are the same.
    QString linkTarget;
    // Which file it was and its times to the nanosecond, the status-change
    // time among them, which no program can put back: a file that still has
    // this identity has not been written, replaced or touched since.
    std::optional<AtomicFileWrite::Identity> identity;

    // The stamp of the file as it is now. A missing file, and anything but a
    // regular file in its place (a named pipe, a device), gives exists false.
    static FileStamp of(const QString &path);
    // The stamp of the file this program has just put in place with bytes
    // whose hash is `hash`, without reading them back: time and size from
    // the file system. Had another program changed the file meanwhile, its
    // bytes would not match the hash, so the change is still noticed.
    static FileStamp ofWritten(const QString &path, const QByteArray &hash);

    // The hash a stamp keeps of `bytes`. It only has to tell this run of the
    // program whether the bytes are the ones it read or wrote, and it is
    // taken at every save: a fast 128-bit hash, not a cryptographic one
    // (which costs about 10 ms a megabyte here, twice at every save).
    static QByteArray hashOf(QByteArrayView bytes);

    // Whether the file `other` describes still holds what this stamp does:
    // there or gone alike, the same link target, size and bytes. A new time
    // alone is no change (a version-control checkout deletes the file and
    // writes the same bytes back). Without a hash (a file this user may not
    // read) the time is all there is to tell by.
    bool holdsSameAs(const FileStamp &other) const;

    // Whether nothing has happened to the file at `path` since this stamp
    // was taken (its identity is the same), told without reading it. When
    // something has, only its bytes tell whether it still holds the same:
    // another program may write other bytes of the same size and put the
    // old modification time back.
    bool untouchedAt(const QString &path) const;

    bool operator==(const FileStamp &) const = default;
};
