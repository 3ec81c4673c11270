#include "document/PageBreak.h"

#include <QLatin1String>

namespace {

// Every page-break marker holds "[" or "<"; most texts hold neither, and
// this check spares them the substring searches.
bool mayHoldMarker(QStringView text)
{
    return text.contains(QLatin1Char('[')) || text.contains(QLatin1Char('<'));
}

} // namespace

bool isPageBreakText(QStringView trimmed)
{
    if (!mayHoldMarker(trimmed))
        return false;
    return trimmed == QLatin1String("[pagebreak]") || trimmed == QLatin1String("<!-- pagebreak -->")
           || (trimmed.contains(QLatin1String("page-break-after")) && trimmed.startsWith(QLatin1String("<div"))
               && trimmed.endsWith(QLatin1String("</div>")));
}
