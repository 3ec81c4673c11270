/*
 * Finds the line break a text uses throughout and converts between the file's breaks and the
 * editor's. Nothing is stored between calls, so the style of() gives on reading has to be passed
 * to forFile() on writing. Only carriageReturn changes the text on its way in; "\r\n" stays in it,
 * and breaks without "\r" gain one on the way out.
 */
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

// `text` with every `from` made `to`; the text itself when none is there.
QString replaced(const QString &text, QChar from, QChar to)
{
    if (!text.contains(from))
        return text;
    return QString(text).replace(from, to);
}

} // namespace

Style of(QStringView text)
{
    bool crlf = false;
    bool cr = false;
    for (qsizetype at = 0; at < text.size(); ++at) {
        const QChar c = text[at];
        if (c == u'\r') {
            if (at + 1 < text.size() && text[at + 1] == u'\n') {
                crlf = true;
                // Steps over the pair's "\n", which would otherwise count as a bare one.
                ++at;
            } else {
                cr = true;
            }
        } else if (c == u'\n') {
            // A bare "\n" settles it, mixed or not.
            return Style::lineFeed;
        }
        // Two kinds of break are a mix.
        if (crlf && cr)
            return Style::lineFeed;
    }
    return crlf ? Style::carriageReturnLineFeed : cr ? Style::carriageReturn : Style::lineFeed;
}

QString forEditor(const QString &text, Style style)
{
    return style == Style::carriageReturn ? replaced(text, u'\r', u'\n') : text;
}

QString forFile(const QString &text, Style style)
{
    if (style == Style::carriageReturn)
        return replaced(text, u'\n', u'\r');
    if (style != Style::carriageReturnLineFeed)
        return text;
    const qsizetype added = bareLineFeeds(text);
    if (added == 0)
        return text;
    QString result;
    result.reserve(text.size() + added);
    qsizetype from = 0;
    for (qsizetype at = text.indexOf(u'\n'); at >= 0; at = text.indexOf(u'\n', at + 1)) {
        // An existing pair is not cut: from stays put, so the next slice copies it whole.
        // "a\nb\r\nc" thus grows from 6 to 7 characters, the one counted in added.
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
