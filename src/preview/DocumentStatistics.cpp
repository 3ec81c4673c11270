#include "preview/DocumentStatistics.h"

#include "export/ContentAnalyzer.h"
#include "platform/Graphemes.h"
#include "platform/LineBreaks.h"

#include <QTextBoundaryFinder>

#include <algorithm>

namespace {

// The Unicode White_Space property (removed from the second character count)
// and the trimming set of the paragraph count are the same code points:
// separator categories, tab, U+000A to U+000D and U+0085, as QChar::isSpace
// tests them, all in the basic plane. The word count has its own, narrower set.
bool isWhitespace(QChar c)
{
    return c.isSpace();
}

// A character is whitespace when its first scalar is, so a space followed by a
// combining mark goes as a whole. The kept characters are counted anew, as
// neighbours that a removed blank separated may join into one.
int countCharactersExcludingSpaces(const QString &text)
{
    if (Graphemes::isOneUnitPerCharacter(text))
        return int(std::count_if(text.cbegin(), text.cend(), [](QChar c) { return !isWhitespace(c); }));

    QString kept;
    kept.reserve(text.size());
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, text);
    qsizetype start = 0;
    for (qsizetype end = finder.toNextBoundary(); end != -1; end = finder.toNextBoundary()) {
        if (!isWhitespace(text.at(start)))
            kept.append(QStringView(text).mid(start, end - start));
        start = end;
    }
    return int(Graphemes::count(kept));
}

int countLines(const QString &text)
{
    int lines = 1;
    for (const QChar c : text) {
        if (isLineBreak(c))
            ++lines;
    }
    return lines;
}

bool isBlank(QStringView piece)
{
    for (const QChar c : piece) {
        if (!isWhitespace(c))
            return false;
    }
    return true;
}

int countParagraphs(const QString &text)
{
    int paragraphs = 0;
    qsizetype start = 0;
    for (;;) {
        const qsizetype at = text.indexOf(QStringLiteral("\n\n"), start);
        const qsizetype end = at == -1 ? text.size() : at;
        if (!isBlank(QStringView(text).mid(start, end - start)))
            ++paragraphs;
        if (at == -1)
            break;
        start = at + 2;
    }
    return paragraphs == 0 ? 1 : paragraphs;
}

} // namespace

DocumentStatistics::DocumentStatistics(const QString &text)
    : characterCount(int(Graphemes::count(text)))
    , characterCountExcludingSpaces(countCharactersExcludingSpaces(text))
    , wordCount(ContentAnalyzer::countWords(text))
    , lineCount(countLines(text))
    , paragraphCount(countParagraphs(text))
{
}
