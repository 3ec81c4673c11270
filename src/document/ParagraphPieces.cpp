#include "document/ParagraphPieces.h"

#include <algorithm>

namespace {

bool isSpace(QChar c)
{
    return c.isSpace();
}

// Punctuation as the flanking rules count it: every ASCII punctuation
// character ("$", "<", "=" and "`" among them, which Unicode calls symbols)
// and every Unicode punctuation character.
bool isPunctuation(QChar c)
{
    if (c.unicode() < 128)
        return c.unicode() > 32 && c.unicode() < 127 && !c.isLetterOrNumber();
    return c.isPunct();
}

// What a run of emphasis or strikethrough marks between `before` and
// `after` can do (CommonMark's flanking rules); "_" inside a word does
// neither.
struct Flanking
{
    bool canOpen = false;
    bool canClose = false;
};

Flanking flanking(QChar mark, QChar before, QChar after)
{
    const bool left = !isSpace(after) && (!isPunctuation(after) || isSpace(before) || isPunctuation(before));
    const bool right = !isSpace(before) && (!isPunctuation(before) || isSpace(after) || isPunctuation(after));
    if (mark == QLatin1Char('_'))
        return {left && (!right || isPunctuation(before)), right && (!left || isPunctuation(after))};
    return {left, right};
}

// A run of emphasis marks that may still open emphasis or strong text.
struct Opener
{
    qsizetype left;   // its marks not yet taken by a closing run
    qsizetype length; // the whole run's
    bool canClose;
};

// Whether a closing run may take marks of `opener`: where either run could
// both open and close, their lengths may not add up to a multiple of 3,
// unless the closing run's own is one.
bool mayPair(const Opener &opener, qsizetype closerLength, bool closerCanOpen)
{
    return !(opener.canClose || closerCanOpen) || closerLength % 3 == 0 || (opener.length + closerLength) % 3 != 0;
}

// The runs of one kind of mark that may still open something, as the
// parser's own pairing sees them: a closing run takes marks from the nearest
// run it may pair with, and the runs it passes over are closed off. A closing
// run looks back over so many runs only: one that would pair further back
// leaves its run counted as open, which at worst makes a part longer.
class Openers
{
public:
    bool isEmpty() const { return m_runs.isEmpty(); }

    void addRun(qsizetype length, Flanking can)
    {
        constexpr qsizetype searched = 64;
        qsizetype left = length;
        if (can.canClose) {
            const qsizetype lowest = std::max<qsizetype>(0, m_runs.size() - searched);
            for (qsizetype at = m_runs.size() - 1; at >= lowest && left > 0; --at) {
                Opener &opener = m_runs[at];
                if (!mayPair(opener, length, can.canOpen))
                    continue;
                const qsizetype taken = std::min(left, opener.left);
                opener.left -= taken;
                left -= taken;
                m_runs.resize(opener.left > 0 ? at + 1 : at);
            }
        }
        if (can.canOpen && left > 0)
            m_runs.append({left, length, can.canClose});
    }

private:
    QList<Opener> m_runs;
};

// Strikethrough is made of runs of one or two tildes: a closing run pairs
// with the nearest opening one, and makes strikethrough only where the two
// are of the same length.
class TildeOpeners
{
public:
    bool isEmpty() const { return m_lengths.isEmpty(); }

    void addRun(qsizetype length, Flanking can)
    {
        if (length > 2)
            return;
        if (can.canClose && !m_lengths.isEmpty()) {
            if (m_lengths.last() == length) {
                m_lengths.removeLast();
                return;
            }
            // The pair makes nothing; the nearest run is counted as still
            // open, and so is this one where it may open.
        }
        if (can.canOpen)
            m_lengths.append(length);
    }

private:
    QList<qsizetype> m_lengths;
};

// The emphasis and strikethrough marks open within one bracket (or outside
// any).
struct OpenMarks
{
    Openers stars;
    Openers underscores;
    TildeOpeners tildes;
    // Marks were left open inside brackets that made no link: they may still
    // pair with marks around them, so they count as open until the cut.
    bool leftInside = false;
    bool holdsLink = false; // a link was made within, so the bracket makes none

    bool none() const { return stars.isEmpty() && underscores.isEmpty() && tildes.isEmpty() && !leftInside; }
};

// What the text since the last cut leaves open.
struct OpenElements
{
    qsizetype codeFence = 0; // length of the backtick run that opened a code span
    int destination = 0;     // parentheses of a link destination
    bool angle = false;      // an autolink or inline HTML tag
    OpenMarks marks;         // within the innermost open bracket
    // The marks outside each open bracket: a link's text is closed off from
    // the marks around it.
    QList<OpenMarks> outside;
    bool highlight = false;  // "==" waiting for the next "="
    bool oddQuotes = false;

    bool structureClosed() const { return codeFence == 0 && outside.isEmpty() && destination == 0 && !angle; }
    bool emphasisClosed() const { return marks.none() && !highlight; }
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
    // The marks in the part so far that the parser keeps and pairs: what a
    // long part costs grows with their number far faster than with its length.
    qsizetype markup = 0;
    const QChar space(QLatin1Char(' '));
    qsizetype i = 0;
    while (i < line.size()) {
        const QChar c = line.at(i);
        const QChar before = i > 0 ? line.at(i - 1) : space;
        if (c == space) {
            const qsizetype length = i - pieceStart;
            const bool candidate = length >= shortestPiece && line.size() - i > shortestPiece / 2 && !isSpace(before)
                                   && before != QLatin1Char('\\') && line.at(i + 1).isLetter();
            // A part runs on until what it opened is closed again: only a
            // stray double quote (which pairs with the next one nearby, if
            // at all) is let go past longestPiece, and anything at all past
            // fallbackPiece once the part holds much markup, or past
            // longestUncut.
            if (candidate
                && ((open.structureClosed() && open.emphasisClosed() && (!open.oddQuotes || length >= longestPiece))
                    || (length >= fallbackPiece && markup >= fallbackMarkup) || length >= longestUncut)) {
                cuts.append(i);
                pieceStart = i + 1;
                markup = 0;
                open = {};
            }
            ++i;
            continue;
        }
        // Counted inside a code span too: one never closed is no code span.
        switch (c.unicode()) {
        case '`':
        case '[':
        case ']':
        case '<':
        case '"':
        case '*':
        case '_':
        case '~':
            ++markup;
            break;
        default:
            break;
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
            open.outside.append(std::move(open.marks));
            open.marks = {};
            break;
        case ']': {
            // A link holds no other link: brackets around one make none.
            bool link = i + 1 < line.size() && line.at(i + 1) == QLatin1Char('(') && !open.marks.holdsLink;
            if (open.outside.isEmpty()) {
                link = false;
            } else {
                // What a link's text left open stays in it; brackets that
                // may make no link (a reference may be undefined) leave it
                // open around them.
                const bool leftOpen = !open.marks.none();
                const bool holdsLink = open.marks.holdsLink;
                open.marks = open.outside.takeLast();
                open.marks.holdsLink = open.marks.holdsLink || link || holdsLink;
                if (!link && leftOpen)
                    open.marks.leftInside = true;
            }
            if (link) {
                ++open.destination;
                i += 2;
                continue;
            }
            break;
        }
        case '(':
            if (open.destination > 0)
                ++open.destination;
            break;
        case ')':
            if (open.destination > 0)
                --open.destination;
            break;
        case '"':
            // A link's title, not a quote.
            if (open.destination == 0)
                open.oddQuotes = !open.oddQuotes;
            break;
        case '=': {
            // Highlighting runs from "==" to the next "=" within the text.
            const qsizetype end = runEnd(line, i);
            if (open.highlight)
                open.highlight = false;
            else if (end - i >= 2 && open.destination == 0)
                open.highlight = true;
            i = end;
            continue;
        }
        case '*':
        case '_':
        case '~': {
            const qsizetype end = runEnd(line, i);
            if (open.destination > 0) {
                i = end;
                continue;
            }
            const QChar after = end < line.size() ? line.at(end) : space;
            const Flanking can = flanking(c, before, after);
            if (c == QLatin1Char('*'))
                open.marks.stars.addRun(end - i, can);
            else if (c == QLatin1Char('_'))
                open.marks.underscores.addRun(end - i, can);
            else
                open.marks.tildes.addRun(end - i, can);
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
