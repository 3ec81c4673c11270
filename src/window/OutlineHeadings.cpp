#include "window/OutlineHeadings.h"

#include "document/FencedCode.h"

#include <QRegularExpression>

namespace {

// The line terminators inside a line (a line ends at a line feed): after one
// of them a heading may start again.
bool isInnerTerminator(QChar c)
{
    switch (c.unicode()) {
    case u'\r':
    case 0x0b: // vertical tab
    case 0x0c: // form feed
    case 0x85: // next line
    case 0x2028: // line separator
    case 0x2029: // paragraph separator
        return true;
    default:
        return false;
    }
}

// True when a heading can start in `line`: at its first character or right
// after a terminator inside it. Most lines have no "#" at all, and the search
// for one is a fast scan.
bool mayHoldHeading(QStringView line)
{
    for (qsizetype at = line.indexOf(u'#'); at >= 0; at = line.indexOf(u'#', at + 1)) {
        if (at == 0 || isInnerTerminator(line.at(at - 1)))
            return true;
    }
    return false;
}

bool isBlank(QChar c)
{
    return c == u'\t' || c.category() == QChar::Separator_Space;
}

QString trimmedBlanks(QStringView text)
{
    qsizetype start = 0;
    qsizetype end = text.size();
    while (start < end && isBlank(text.at(start)))
        ++start;
    while (end > start && isBlank(text.at(end - 1)))
        --end;
    return text.mid(start, end - start).toString();
}

const QRegularExpression &headingExpression()
{
    // (*ANY): "^", "$" and "." know every line terminator, not only LF; the
    // blank run is the class of the heading rule, not PCRE's wider \s.
    static const QRegularExpression expression(
        QStringLiteral("(*ANY)^(#{1,6})[\\t\\n\\f\\r\\p{Z}]+(.+)$"),
        QRegularExpression::MultilineOption | QRegularExpression::UseUnicodePropertiesOption);
    return expression;
}

} // namespace

namespace OutlineHeadings {

QList<OutlineHeading> extract(QStringView text)
{
    QList<OutlineHeading> headings;
    const QRegularExpression &expression = headingExpression();
    if (!expression.isValid())
        return headings;
    const FencedCode code(text);
    int lineNumber = 1;
    qsizetype start = 0;
    for (;;) {
        const qsizetype end = text.indexOf(u'\n', start);
        const QStringView line = text.mid(start, (end < 0 ? text.size() : end) - start);
        if (mayHoldHeading(line) && !code.contains(lineNumber)) {
            QRegularExpressionMatchIterator matches = expression.globalMatch(line);
            while (matches.hasNext()) {
                const QRegularExpressionMatch match = matches.next();
                headings.append(OutlineHeading{int(match.capturedLength(1)), trimmedBlanks(match.capturedView(2)),
                                               lineNumber});
            }
        }
        if (end < 0)
            break;
        start = end + 1;
        ++lineNumber;
    }
    return headings;
}

qsizetype lineStart(QStringView text, int line)
{
    qsizetype position = 0;
    for (int current = 1; current < line; ++current) {
        const qsizetype end = text.indexOf(u'\n', position);
        if (end < 0)
            return text.size();
        position = end + 1;
    }
    return position;
}

} // namespace OutlineHeadings
