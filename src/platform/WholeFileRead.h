#pragma once

#include <QByteArray>
#include <QByteArrayView>

class QFile;

// The rest of an open file, read whole into memory of our own (never mapped:
// another program that shortened a mapped file would end ours). Meant for
// files of tens of megabytes read at once, such as the chat history. Fresh
// memory is handed out by the system page by page, and on a virtual machine
// each of those thousands of faults can cost more than reading the bytes; a
// large read asks for large pages, filled in before the copy in one call,
// where the system offers them.
class WholeFileRead
{
public:
    explicit WholeFileRead(QFile &file);
    ~WholeFileRead();
    WholeFileRead(const WholeFileRead &) = delete;
    WholeFileRead &operator=(const WholeFileRead &) = delete;

    // Everything read up to the end of the file, as QIODevice::readAll()
    // gives it (a file that grew or shrank meanwhile included).
    QByteArrayView bytes() const { return m_bytes; }

    // Files from this size on are read into pages of their own.
    static constexpr qint64 largeFileBytes = 4 * 1024 * 1024;

private:
    void *m_mapped = nullptr;
    std::size_t m_mappedSize = 0;
    QByteArray m_small;
    QByteArrayView m_bytes;
};
