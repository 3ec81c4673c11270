#pragma once

#include <QBuffer>
#include <QByteArray>
#include <QColor>
#include <QImage>
#include <QPdfDocument>
#include <QPdfSelection>
#include <QSizeF>

// A PDF opened for reading back pages, sizes, text and pixels.
struct OpenedTestPdf
{
    explicit OpenedTestPdf(const QByteArray &pdf)
        : bytes(pdf)
        , device(&bytes)
    {
        device.open(QIODevice::ReadOnly);
        document.load(&device);
    }

    int pageCount() const { return document.status() == QPdfDocument::Status::Ready ? document.pageCount() : 0; }
    QSizeF pageSize(int page) const { return document.pagePointSize(page); }
    QString text(int page) { return document.getAllText(page).text(); }
    // Bounding box of the page's text, in points from the top-left corner.
    QRectF textBounds(int page) { return document.getAllText(page).boundingRectangle(); }
    QColor pixelAt(int page, QPointF points)
    {
        const QSizeF size = pageSize(page);
        const QImage image = document.render(page, size.toSize());
        return image.pixelColor(int(points.x()), int(points.y()));
    }

    QByteArray bytes;
    QBuffer device;
    QPdfDocument document;
};
