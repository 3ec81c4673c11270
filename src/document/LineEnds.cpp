#include "document/LineEnds.h"

namespace LineEnds {

namespace {

// The number of "\n" without a "\r" before them.
qsizetype bareLineFeeds(QStringView text)
{
    qsizetype count = 0;
    for (qsizetype at = text.indexOf(u'\n'); at >= 0; at = text.indexOf(u'\n', at + 1)) {
        if (at == 0 || text[at - 1] != u'\r')
            ++count;
    }
    return count;
}

} // namespace

Style of(QStringView text)
{
    bool crlf = false;
    for (qsizetype at = 0; at < text.size(); ++at) {
        const QChar c = text[at];
        if (c == u'\r') {
            // A carriage return alone is a break of its own kind: a mix.
            if (at + 1 >= text.size() || text[at + 1] != u'\n')
                return Style::lineFeed;
            crlf = true;
            ++at;
        } else if (c == u'\n') {
            return Style::lineFeed;
        }
    }
    return crlf ? Style::carriageReturnLineFeed : Style::lineFeed;
}

QString forFile(const QString &text, Style style)
{
    if (style != Style::carriageReturnLineFeed)
        return text;
    const qsizetype added = bareLineFeeds(text);
    if (added == 0)
        return text;
    QString result;
    result.reserve(text.size() + added);
    qsizetype from = 0;
    for (qsizetype at = text.indexOf(u'\n'); at >= 0; at = text.indexOf(u'\n', at + 1)) {
        if (at > 0 && text[at - 1] == u'\r')
            continue;
        result.append(QStringView(text).sliced(from, at - from));
        result.append(u"\r\n");
        from = at + 1;
    }
    result.append(QStringView(text).sliced(from));
    return result;
}

} // namespace LineEnds
