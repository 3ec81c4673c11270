#include "preview/DocumentTitle.h"

#include "platform/Graphemes.h"
#include "platform/LineBreaks.h"

#include <QRegularExpression>

namespace {

constexpr qsizetype MaxScannedCharacters = 5000;
constexpr int MaxScannedLines = 50;
constexpr qsizetype MaxTitleCharacters = 50;

const QString Untitled = QStringLiteral("Untitled");

// Spaces and tabs in the wide sense: white space that ends no line.
bool isBlankNotNewline(QChar c)
{
    return c.isSpace() && !isLineBreak(c);
}

QStringView trimmedBlanks(QStringView text)
{
    qsizetype start = 0;
    qsizetype end = text.size();
    while (start < end && isBlankNotNewline(text.at(start)))
        ++start;
    while (end > start && isBlankNotNewline(text.at(end - 1)))
        --end;
    return text.mid(start, end - start);
}

// "." never matches a line break; a line may still hold one, since a CR LF
// pair is one character and ends no line. The end anchor also accepts one
// final line break, as a heading "# Title" followed by a lone CR still counts.
const QRegularExpression &headingPattern()
{
    static const QRegularExpression pattern(
        QStringLiteral("^#{1,6}\\s+([^\\n\\r\\x{85}\\x{2028}\\x{2029}]+)"
                       "(?:\\r\\n|[\\n\\r\\x{85}\\x{2028}\\x{2029}])?\\z"),
        QRegularExpression::UseUnicodePropertiesOption);
    return pattern;
}

} // namespace

namespace DocumentTitle {

bool coversTitle(QStringView start)
{
    if (Graphemes::prefix(start, MaxScannedCharacters).size() < start.size())
        return true;
    // Line ends as extractTitle counts them: a line feed not after a carriage return.
    int lines = 0;
    for (qsizetype i = 0; i < start.size() && lines < MaxScannedLines; ++i) {
        if (start.at(i) == u'\n' && (i == 0 || start.at(i - 1) != u'\r'))
            ++lines;
    }
    return lines >= MaxScannedLines;
}

QString extractTitle(const QString &text)
{
    const QStringView head = Graphemes::prefix(text, MaxScannedCharacters);
    if (head.isEmpty())
        return Untitled;

    QStringView fallback;
    bool haveFallback = false;
    qsizetype start = 0;
    for (int line = 0; line < MaxScannedLines && start <= head.size(); ++line) {
        // A line feed that follows a carriage return belongs to a CR LF pair,
        // which is a character of its own and ends no line.
        qsizetype end = start;
        while (end < head.size() && !(head.at(end) == u'\n' && (end == 0 || head.at(end - 1) != u'\r')))
            ++end;
        const QStringView trimmed = trimmedBlanks(head.mid(start, end - start));
        start = end + 1;

        if (trimmed.isEmpty() || trimmed.startsWith(u"```") || trimmed.startsWith(u"---"))
            continue;
        const QRegularExpressionMatch heading = headingPattern().match(trimmed.toString());
        if (heading.hasMatch()) {
            const QString title = heading.captured(1).trimmed();
            if (!title.isEmpty())
                return sanitizeFileName(title);
        }
        if (!haveFallback && !trimmed.startsWith(u'#')) {
            fallback = trimmed;
            haveFallback = true;
        }
    }
    return haveFallback ? sanitizeFileName(fallback.toString()) : Untitled;
}

QString sanitizeFileName(const QString &text)
{
    QString name = text;
    name.remove(QStringLiteral("**"));
    name.remove(QStringLiteral("__"));
    name.remove(u'*');
    name.replace(u'_', u' ');
    for (const QChar c : QStringView(u"`[]/\\:*?\"<>|"))
        name.remove(c);
    while (name.contains(QStringLiteral("  ")))
        name.replace(QStringLiteral("  "), QStringLiteral(" "));
    name = trimmedBlanks(name).toString();

    if (Graphemes::count(name) > MaxTitleCharacters) {
        name = Graphemes::prefix(name, MaxTitleCharacters).toString();
        const qsizetype lastBlank = name.lastIndexOf(u' ');
        if (lastBlank != -1)
            name.truncate(lastBlank);
    }

    qsizetype start = 0;
    qsizetype end = name.size();
    while (start < end && name.at(start) == u'.')
        ++start;
    while (end > start && name.at(end - 1) == u'.')
        --end;
    name = name.mid(start, end - start);
    return name.isEmpty() ? Untitled : name;
}

} // namespace DocumentTitle
