#pragma once

#include <QStringView>

// The one page-break rule of every view of a document (preview, print page,
// Word): a text that, trimmed of white space and line breaks, is exactly
// "[pagebreak]", "<!-- pagebreak -->" or a <div> with a page-break-after
// style. A marker among other words is not a break; the words stay.
bool isPageBreakText(QStringView trimmed);
