#pragma once

#include <QMarginsF>
#include <QSizeF>
#include <QString>

struct ExportSettings;

// The page geometry of a PDF export in points: the paper after orientation,
// the margins, and the content area between them that the page is laid out in.
struct PDFPageLayout
{
    explicit PDFPageLayout(const ExportSettings &settings);

    QSizeF pageSize;
    QMarginsF margins;

    double contentWidth() const { return pageSize.width() - margins.left() - margins.right(); }
    double usableHeight() const { return pageSize.height() - margins.top() - margins.bottom(); }

    // Margins that meet or cross leave no room for the page: nothing could be
    // laid out or cut into pages, so such settings are refused.
    bool isUsable() const;
    static QString unusableMessage();
};
