#pragma once

#include <QBuffer>
#include <QByteArray>
#include <QPdfDocument>

// A PDF opened from bytes, for work on one thread (each worker opens its
// own). The bytes are copied so that the document owns what it reads,
// whatever happens to the caller's.
struct OpenedPdf
{
    explicit OpenedPdf(const QByteArray &pdf)
        : bytes(pdf)
        , device(&bytes)
    {
        if (device.open(QIODevice::ReadOnly))
            document.load(&device);
    }
    // Opened, with at least one page.
    bool isReady() const { return document.status() == QPdfDocument::Status::Ready && document.pageCount() > 0; }

    QByteArray bytes;
    QBuffer device;
    QPdfDocument document;
};
