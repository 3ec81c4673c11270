#pragma once

#include "OpenedTestPdf.h"
#include "export/settings/ExportSettings.h"

#include <QBuffer>
#include <QByteArray>
#include <QColor>
#include <QFont>
#include <QImage>
#include <QList>
#include <QPageSize>
#include <QPainter>
#include <QPdfDocument>
#include <QPdfSelection>
#include <QPdfWriter>
#include <QSizeF>
#include <QStringList>
#include <QTemporaryFile>

#include <qpdf/QPDFJob.hh>

#include <memory>
#include <sstream>

// Paper 400 × 300 with 50-point margins: a content area of 300 × 200 points,
// which the engine prints at ¾: 225 × 150.
inline ExportSettings smallPaper()
{
    ExportSettings settings;
    settings.paperSize = PaperSize::custom;
    settings.customPaperWidth = 400;
    settings.customPaperHeight = 300;
    settings.marginTop = settings.marginBottom = settings.marginLeft = settings.marginRight = 50;
    return settings;
}

// One page of a made-up print: its size in points, the page colour painted
// down to `paintedHeight` (the rest left unpainted, as the engine leaves the
// end of its last page) and a word at the top (none: a page with nothing on it).
struct TestPage
{
    QSizeF size;
    QString word;
    double paintedHeight = -1; // -1: the whole page
};

inline QByteArray makePrintedPdf(const QList<TestPage> &pages, const QColor &pageColour = QColor(0x10, 0x14, 0x1a))
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QPdfWriter writer(&buffer);
    writer.setResolution(72);
    writer.setPageMargins(QMarginsF());
    writer.setPageSize(QPageSize(pages.first().size, QPageSize::Point));
    QPainter painter(&writer);
    for (qsizetype i = 0; i < pages.size(); ++i) {
        const TestPage &page = pages.at(i);
        if (i > 0) {
            writer.setPageSize(QPageSize(page.size, QPageSize::Point));
            writer.newPage();
        }
        const double painted = page.paintedHeight < 0 ? page.size.height() : page.paintedHeight;
        painter.fillRect(QRectF(0, 0, page.size.width(), painted), pageColour);
        if (!page.word.isEmpty()) {
            painter.setPen(pageColour.lightness() > 128 ? Qt::black : Qt::white);
            painter.setFont(QFont(QStringLiteral("DejaVu Sans"), 9));
            painter.drawText(QPointF(4, 14), page.word);
        }
    }
    painter.end();
    return bytes;
}

// What `qpdf --check` says of the file: true when it finds nothing wrong.
inline bool qpdfCheckPasses(const QByteArray &pdf)
{
    QTemporaryFile file;
    if (!file.open() || file.write(pdf) != pdf.size())
        return false;
    file.flush();
    try {
        QPDFJob job;
        job.setMessagePrefix("check");
        auto discard = std::make_shared<std::ostringstream>();
        job.setOutputStreams(discard.get(), discard.get());
        job.config()->inputFile(file.fileName().toStdString())->check()->checkConfiguration();
        job.run();
        return job.getExitCode() == 0 && !job.hasWarnings();
    } catch (const std::exception &) {
        return false;
    }
}
