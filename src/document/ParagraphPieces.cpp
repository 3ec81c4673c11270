#include "document/ParagraphPieces.h"

namespace {

bool isSpace(QChar c)
{
    return c.isSpace();
}

// Whether a run of emphasis-like marks between `before` and `after` can open
// or close anything (CommonMark's flanking rules); "_" between two letters or
// digits never does.
bool canDelimit(QChar mark, QChar before, QChar after)
{
    const bool leftFlanking = !isSpace(after) && (!after.isPunct() || isSpace(before) || before.isPunct());
    const bool rightFlanking = !isSpace(before) && (!before.isPunct() || isSpace(after) || after.isPunct());
    if (mark == QLatin1Char('_') && before.isLetterOrNumber() && after.isLetterOrNumber())
        return false;
    return leftFlanking || rightFlanking;
}

// What the text since the last cut leaves open.
struct OpenElements
{
    qsizetype codeFence = 0; // length of the backtick run that opened a code span
    int brackets = 0;
    int destination = 0;     // parentheses of a link destination
    bool angle = false;      // an autolink or inline HTML tag
    bool oddStars = false;
    bool oddUnderscores = false;
    bool oddTildes = false;
    bool oddEquals = false;
    bool oddQuotes = false;

    bool structureClosed() const { return codeFence == 0 && brackets == 0 && destination == 0 && !angle; }
    bool marksEven() const { return !oddStars && !oddUnderscores && !oddTildes && !oddEquals && !oddQuotes; }
};

qsizetype runEnd(QStringView line, qsizetype at)
{
    qsizetype end = at;
    while (end < line.size() && line.at(end) == line.at(at))
        ++end;
    return end;
}

} // namespace

namespace ParagraphPieces {

QList<qsizetype> cutsInLine(QStringView line)
{
    QList<qsizetype> cuts;
    if (line.size() <= longestWholeLine)
        return cuts;
    OpenElements open;
    qsizetype pieceStart = 0;
    const QChar space(QLatin1Char(' '));
    qsizetype i = 0;
    while (i < line.size()) {
        const QChar c = line.at(i);
        const QChar before = i > 0 ? line.at(i - 1) : space;
        if (c == space) {
            const qsizetype length = i - pieceStart;
            const bool candidate = length >= shortestPiece && line.size() - i > shortestPiece / 2 && !isSpace(before)
                                   && before != QLatin1Char('\\') && line.at(i + 1).isLetter();
            if (candidate
                && ((open.structureClosed() && (open.marksEven() || length >= longestPiece))
                    || length >= fallbackPiece)) {
                cuts.append(i);
                pieceStart = i + 1;
                open = {};
            }
            ++i;
            continue;
        }
        if (open.codeFence > 0) {
            if (c == QLatin1Char('`')) {
                const qsizetype end = runEnd(line, i);
                if (end - i == open.codeFence)
                    open.codeFence = 0;
                i = end;
            } else {
                ++i;
            }
            continue;
        }
        switch (c.unicode()) {
        case '\\':
            i += 2;
            continue;
        case '`': {
            const qsizetype end = runEnd(line, i);
            open.codeFence = end - i;
            i = end;
            continue;
        }
        case '<':
            if (i + 1 < line.size()) {
                const QChar next = line.at(i + 1);
                if (next.isLetter() || next == QLatin1Char('/') || next == QLatin1Char('!') || next == QLatin1Char('?'))
                    open.angle = true;
            }
            break;
        case '>':
            open.angle = false;
            break;
        case '[':
            ++open.brackets;
            break;
        case ']':
            if (open.brackets > 0)
                --open.brackets;
            if (i + 1 < line.size() && line.at(i + 1) == QLatin1Char('(')) {
                ++open.destination;
                i += 2;
                continue;
            }
            break;
        case '(':
            if (open.destination > 0)
                ++open.destination;
            break;
        case ')':
            if (open.destination > 0)
                --open.destination;
            break;
        case '"':
            open.oddQuotes = !open.oddQuotes;
            break;
        case '*':
        case '_':
        case '~':
        case '=': {
            const qsizetype end = runEnd(line, i);
            const QChar after = end < line.size() ? line.at(end) : space;
            if ((end - i) % 2 == 1 && canDelimit(c, before, after)) {
                bool &odd = c == QLatin1Char('*')   ? open.oddStars
                            : c == QLatin1Char('_') ? open.oddUnderscores
                            : c == QLatin1Char('~') ? open.oddTildes
                                                    : open.oddEquals;
                odd = !odd;
            }
            i = end;
            continue;
        }
        default:
            break;
        }
        ++i;
    }
    return cuts;
}

} // namespace ParagraphPieces
