/*
 * Turns a small fixed set of character references back into plain characters in one pass from left
 * to right. Text without an ampersand is returned as it is.
 */
#include "document/HTMLEntities.h"

#include <array>

QString unescapeHTML(const QString &text)
{
    if (!text.contains(QLatin1Char('&')))
        return text;
    static const std::array<std::pair<QLatin1StringView, QChar>, 5> references{{
        {QLatin1StringView("&amp;"), QLatin1Char('&')},
        {QLatin1StringView("&lt;"), QLatin1Char('<')},
        {QLatin1StringView("&gt;"), QLatin1Char('>')},
        {QLatin1StringView("&quot;"), QLatin1Char('"')},
        {QLatin1StringView("&#39;"), QLatin1Char('\'')},
    }};
    QString result;
    result.reserve(text.size());
    qsizetype i = 0;
    while (i < text.size()) {
        const QChar c = text.at(i);
        bool replaced = false;
        if (c == QLatin1Char('&')) {
            const QStringView rest = QStringView(text).mid(i);
            for (const auto &[reference, character] : references) {
                if (rest.startsWith(reference)) {
                    result += character;
                    // Skipping the whole reference keeps its result from being read again:
                    // "&amp;lt;" becomes "&lt;", not "<". Replacing one reference after another
                    // over the full text could decode twice.
                    i += reference.size();
                    replaced = true;
                    break;
                }
            }
        }
        if (!replaced) {
            result += c;
            ++i;
        }
    }
    return result;
}
