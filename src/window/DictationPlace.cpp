#include "window/DictationPlace.h"

#include "editor/CodeFenceTracker.h"
#include "platform/TextTrim.h"

#include <QRegularExpression>

namespace DictationPlace {

namespace {

// A line that words typed after it (on it, or on the empty line below it)
// would join: a quote, a list item, a code line or a fence.
bool absorbsWordsAfterIt(QStringView line)
{
    static const QRegularExpression pattern(
        QStringLiteral("^(?: {0,3}>| *(?:[-*+]|\\d{1,9}[.)])(?: |$)|(?: {4}|\\t)| {0,3}(?:```|~~~))"));
    return pattern.match(line).hasMatch();
}

} // namespace

bool startsOwnParagraph(const QString &text, TextRange selection)
{
    const TextRange range = selection.clampedTo(int(text.size()));
    const int lineStart = range.location > 0 ? int(text.lastIndexOf(QLatin1Char('\n'), range.location - 1)) + 1 : 0;
    qsizetype lineEnd = text.indexOf(QLatin1Char('\n'), range.end());
    if (lineEnd < 0)
        lineEnd = text.size();
    CodeFenceTracker fences;
    fences.feed(QStringView(text).left(lineStart));
    if (fences.closingFence())
        return true;
    // Inside a line's words the caret is in its sentence.
    if (!isBlank(QStringView(text).mid(range.end(), lineEnd - range.end())))
        return false;
    const QStringView line = QStringView(text).mid(lineStart, range.location - lineStart);
    if (!isBlank(line))
        return absorbsWordsAfterIt(line);
    if (lineStart == 0)
        return false;
    const int above = lineStart >= 2 ? int(text.lastIndexOf(QLatin1Char('\n'), lineStart - 2)) + 1 : 0;
    const QStringView lineAbove = QStringView(text).mid(above, lineStart - 1 - above);
    return !isBlank(lineAbove) && absorbsWordsAfterIt(lineAbove);
}

QString fitted(const QString &segment, QStringView before, QStringView after)
{
    const auto isSpaceOrTab = [](QChar c) { return c == QLatin1Char(' ') || c == QLatin1Char('\t'); };
    QString text = segment;
    if (before.isEmpty() || before.endsWith(QLatin1Char('\n')) || isSpaceOrTab(before.back())) {
        qsizetype start = 0;
        while (start < text.size() && isSpaceOrTab(text.at(start)))
            ++start;
        text.remove(0, start);
    }
    if (!text.isEmpty() && !after.isEmpty() && after.front().isLetterOrNumber() && !text.back().isSpace())
        text += QLatin1Char(' ');
    return text;
}

} // namespace DictationPlace
