#pragma once

#include "platform/AtomicFileWrite.h"

#include <QByteArray>
#include <QHash>
#include <QMutex>
#include <QString>

#include <optional>

// Contents of embedded files, kept by path and checked against the file's
// identity (one status read): the page is rendered again 25 ms after every
// keystroke, and a note that embeds a large image or CSV should not read it
// each time. Any write gives the file another identity, also one that keeps
// its size and puts the old modification time back, so the bytes kept are
// the file's. Safe to use from several threads.
class EmbedFileCache
{
public:
    // The cache the renderers share.
    static EmbedFileCache &shared();

    explicit EmbedFileCache(qint64 capacityBytes = 128 * 1024 * 1024);

    // The whole file, or none when it cannot be read. A file larger than the
    // capacity is read but not kept.
    std::optional<QByteArray> read(const QString &path);
    // The file's Base64 text (standard alphabet, padded, one line), kept beside
    // the bytes: images, PDFs and videos go into the page as data URLs.
    std::optional<QString> readBase64(const QString &path);

    void clear();

    // How many reads went to the disk (the rest came from memory).
    int diskReads() const;

private:
    struct Entry
    {
        AtomicFileWrite::Identity identity;
        QByteArray bytes;
        QString base64; // filled on first use
        quint64 lastUse = 0;
    };
    void evictUntilFits(qint64 incoming);
    static qint64 footprint(const Entry &entry);

    mutable QMutex m_mutex;
    QHash<QString, Entry> m_entries;
    qint64 m_capacity;
    qint64 m_total = 0;
    quint64 m_clock = 0;
    int m_diskReads = 0;
};
