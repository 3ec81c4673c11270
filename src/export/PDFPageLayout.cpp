/*
 * Derives the page geometry of an export from its settings and tells whether the margins leave a
 * content area to lay out in.
 */
#include "export/PDFPageLayout.h"

#include "export/settings/ExportSettings.h"

#include <cmath>

PDFPageLayout::PDFPageLayout(const ExportSettings &settings)
    : pageSize(settings.pageSize())
    , margins(double(settings.marginLeft), double(settings.marginTop), double(settings.marginRight),
              double(settings.marginBottom))
{
}

// A paper 595 wide with side margins of 300 each gives -5 and is refused.
bool PDFPageLayout::isUsable() const
{
    // At least a point each way; NaN and infinities fail too.
    return std::isfinite(contentWidth()) && std::isfinite(usableHeight()) && contentWidth() >= 1
        && usableHeight() >= 1;
}

QString PDFPageLayout::unusableMessage()
{
    return QStringLiteral("The margins leave no room for content on the page. Make them smaller or the paper larger.");
}
