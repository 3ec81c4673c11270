#include "editor/TableOfContents.h"

#include <QRegularExpression>
#include <QSet>
#include <QStringList>

namespace {

QString trimSpacesAndTabs(const QString &text)
{
    qsizetype start = 0;
    qsizetype end = text.size();
    auto isBlank = [](QChar c) { return c == QLatin1Char(' ') || c == QLatin1Char('\t'); };
    while (start < end && isBlank(text.at(start)))
        ++start;
    while (end > start && isBlank(text.at(end - 1)))
        --end;
    return text.mid(start, end - start);
}

// The renderer's heading-id rule: lower-case, spaces to hyphens, keep letters,
// marks, numbers and hyphens, collapse doubled hyphens, trim edge hyphens,
// "heading" when nothing is left, and "-1", "-2" … for ids already used.
QString headingAnchorId(const QString &title, QSet<QString> &usedIds)
{
    QString id;
    const QString lowered = title.toLower().replace(QLatin1Char(' '), QLatin1Char('-'));
    for (qsizetype i = 0; i < lowered.size(); ++i) {
        const QChar c = lowered.at(i);
        if (c.isHighSurrogate() && i + 1 < lowered.size() && lowered.at(i + 1).isLowSurrogate()) {
            const char32_t code = QChar::surrogateToUcs4(c, lowered.at(i + 1));
            if (QChar::isLetterOrNumber(code) || QChar::isMark(code))
                id.append(lowered.mid(i, 2));
            ++i;
        } else if (c.isLetterOrNumber() || c.isMark() || c == QLatin1Char('-')) {
            id.append(c);
        }
    }
    while (id.contains(QStringLiteral("--")))
        id.replace(QStringLiteral("--"), QStringLiteral("-"));
    while (id.startsWith(QLatin1Char('-')))
        id.remove(0, 1);
    while (id.endsWith(QLatin1Char('-')))
        id.chop(1);
    if (id.isEmpty())
        id = QStringLiteral("heading");

    QString unique = id;
    for (int suffix = 1; usedIds.contains(unique); ++suffix)
        unique = id + QLatin1Char('-') + QString::number(suffix);
    usedIds.insert(unique);
    return unique;
}

} // namespace

QString buildTableOfContents(const QString &documentText)
{
    static const QRegularExpression headingPattern(QStringLiteral("^(#{1,6})\\s+(.+)$"),
                                                   QRegularExpression::MultilineOption);

    QStringList lines{QStringLiteral("## Table of Contents\n")};
    QSet<QString> usedIds;
    auto matches = headingPattern.globalMatch(documentText);
    while (matches.hasNext()) {
        const QRegularExpressionMatch match = matches.next();
        const qsizetype level = match.capturedLength(1);
        const QString title = trimSpacesAndTabs(match.captured(2));
        // The renderer numbers every heading, a skipped contents heading included,
        // so its id is taken before the entries that follow it.
        const QString anchor = headingAnchorId(title, usedIds);
        if (title.toLower() == QLatin1String("table of contents"))
            continue;
        lines.append(QString(2 * (level - 1), QLatin1Char(' ')) + QStringLiteral("- [") + title
                     + QStringLiteral("](#") + anchor + QLatin1Char(')'));
    }
    return lines.join(QLatin1Char('\n')) + QLatin1Char('\n');
}
