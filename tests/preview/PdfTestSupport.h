/*
 * Builds PDFs in memory for the tests, painting through a QPdfWriter into a byte buffer.
 */
#pragma once

#include <QBuffer>
#include <QByteArray>
#include <QList>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>
#include <QSizeF>

// A PDF whose pages have the given sizes in points, each with its number drawn.
inline QByteArray makeTestPdf(const QList<QSizeF> &pageSizes)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QPdfWriter writer(&buffer);
    writer.setPageMargins(QMarginsF());
    // Set before the painter starts the first page; the list must not be empty.
    writer.setPageSize(QPageSize(pageSizes.first(), QPageSize::Point));
    QPainter painter(&writer);
    for (qsizetype i = 0; i < pageSizes.size(); ++i) {
        if (i > 0) {
            writer.setPageSize(QPageSize(pageSizes.at(i), QPageSize::Point));
            writer.newPage();
        }
        painter.drawText(100, 100, QString::number(i + 1));
    }
    // Finishes the document, so the bytes are complete only after this.
    painter.end();
    return bytes;
}
