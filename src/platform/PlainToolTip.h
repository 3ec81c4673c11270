#pragma once

#include <QString>

// A tool tip that shows `text` exactly as written. Qt reads a tip that looks
// like markup as rich text, so a file named "<b>Big <u>under.md" would show
// bold and underlined; the text goes escaped into a paragraph that keeps its
// spaces and line breaks instead.
inline QString plainToolTip(const QString &text)
{
    if (text.isEmpty())
        return {};
    return QLatin1String("<p style=\"white-space:pre\">") + text.toHtmlEscaped() + QLatin1String("</p>");
}
