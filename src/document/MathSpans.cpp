/*
 * Takes formulas between "$" or "$$" out of Markdown text before it is parsed, and puts them back
 * into text afterwards. hide swaps out reserved characters and hands the text to Scanner, where
 * classify tracks the block state to decide whether a line can hold formulas, and scanLine and
 * scanInline write numbered tokens in their place. A token's number is its formula's index in the
 * source list, so marked and restored need the list that hide returned with the text. Line feeds
 * are kept one for one, so line numbers of the parse still fit the input.
 */
#include "document/MathSpans.h"

#include <QRegularExpression>

#include <algorithm>
#include <optional>
#include <vector>

namespace MathSpans {

namespace {

// What cmark-gfm reads in place of a formula: tokenStart, the formula's
// number, tokenEnd; and a filler on every further line a formula spans.
constexpr QChar tokenStart(0xFDD3);
constexpr QChar tokenEnd(0xFDD4);
constexpr QChar filler(0xFDD5);

// The range takes in the token characters above. hide replaces it in its input, so a token
// character in the scanned text can only come from Scanner.
bool isReserved(QChar c)
{
    return c.unicode() >= 0xFDD0 && c.unicode() <= 0xFDD5;
}

bool isSpaceOrTab(QChar c)
{
    return c == QLatin1Char(' ') || c == QLatin1Char('\t');
}

// An empty line is blank. "\r" counts as blank because Scanner cuts lines at "\n" alone, which
// leaves the "\r" of a "\r\n" in the line.
bool isBlank(QStringView text)
{
    for (const QChar c : text) {
        if (!isSpaceOrTab(c) && c != QLatin1Char('\r'))
            return false;
    }
    return true;
}

// Raw HTML blocks as CommonMark starts and ends them.
enum class HtmlBlock { none, script, comment, instruction, declaration, cdata, untilBlankLine };

// `rest` begins after the "<" or "</". The name must also end there, at a space, a tab, ">", "/>"
// or the end of the line, so "pre" does not match "<prefix>".
bool startsWithTagName(QStringView rest, QLatin1StringView name)
{
    if (!rest.startsWith(name, Qt::CaseInsensitive))
        return false;
    if (rest.size() == name.size())
        return true;
    const QChar next = rest.at(name.size());
    return isSpaceOrTab(next) || next == QLatin1Char('>') || next == QLatin1Char('\r')
           || (next == QLatin1Char('/') && rest.mid(name.size() + 1).startsWith(QLatin1Char('>')));
}

bool isBlockTagName(QStringView rest)
{
    static const char *const names[] = {
        "address", "article", "aside", "base", "basefont", "blockquote", "body", "caption", "center", "col",
        "colgroup", "dd", "details", "dialog", "dir", "div", "dl", "dt", "fieldset", "figcaption", "figure",
        "footer", "form", "frame", "frameset", "h1", "h2", "h3", "h4", "h5", "h6", "head", "header", "hr",
        "html", "iframe", "legend", "li", "link", "main", "menu", "menuitem", "nav", "noframes", "ol",
        "optgroup", "option", "p", "param", "section", "source", "summary", "table", "tbody", "td", "tfoot",
        "th", "thead", "title", "tr", "track", "ul",
    };
    // "col" is also the start of "colgroup", but the check of the next character refuses it and
    // the loop goes on, so the order of the names does not matter.
    for (const char *name : names) {
        if (startsWithTagName(rest, QLatin1StringView(name)))
            return true;
    }
    return false;
}

HtmlBlock htmlBlockStart(QStringView content, bool paragraphOpen)
{
    if (!content.startsWith(QLatin1Char('<')))
        return HtmlBlock::none;
    const QStringView rest = content.mid(1);
    for (const char *name : {"script", "pre", "style", "textarea"}) {
        if (startsWithTagName(rest, QLatin1StringView(name)))
            return HtmlBlock::script;
    }
    if (rest.startsWith(u"!--"))
        return HtmlBlock::comment;
    if (rest.startsWith(u"?"))
        return HtmlBlock::instruction;
    if (rest.startsWith(u"![CDATA["))
        return HtmlBlock::cdata;
    if (rest.size() > 1 && rest.at(0) == QLatin1Char('!') && rest.at(1).isLetter() && rest.at(1).unicode() < 128)
        return HtmlBlock::declaration;
    // A closing tag starts a block just as an opening one does, so "</div>" also hides the lines
    // below it up to a blank one.
    if (isBlockTagName(rest.startsWith(QLatin1Char('/')) ? rest.mid(1) : rest))
        return HtmlBlock::untilBlankLine;
    // The kinds above may interrupt a paragraph, a lone tag of another name may not: "<span>"
    // right below a line of text is inline HTML, and the paragraph goes on.
    if (paragraphOpen)
        return HtmlBlock::none;
    // One complete open or closing tag alone on its line.
    static const QRegularExpression completeTag(QStringLiteral(
        R"(^(?:<[A-Za-z][A-Za-z0-9-]*(?:\s+[A-Za-z_:][A-Za-z0-9_.:-]*(?:\s*=\s*(?:[^\s"'=<>`]+|'[^']*'|"[^"]*"))?)*\s*/?>|</[A-Za-z][A-Za-z0-9-]*\s*>)\s*$)"));
    return completeTag.match(content.toString()).hasMatch() ? HtmlBlock::untilBlankLine : HtmlBlock::none;
}

bool endsHtmlBlock(HtmlBlock block, QStringView line)
{
    switch (block) {
    case HtmlBlock::script:
        // Each of the four end tags closes the block, whichever of the tags opened it, as
        // CommonMark has it.
        for (const char *end : {"</script>", "</pre>", "</style>", "</textarea>"}) {
            if (line.contains(QLatin1StringView(end), Qt::CaseInsensitive))
                return true;
        }
        return false;
    case HtmlBlock::comment: return line.contains(u"-->");
    case HtmlBlock::instruction: return line.contains(u"?>");
    case HtmlBlock::declaration: return line.contains(QLatin1Char('>'));
    case HtmlBlock::cdata: return line.contains(u"]]>");
    // No text on a line ends this kind; classify looks for the blank line itself.
    case HtmlBlock::untilBlankLine:
    case HtmlBlock::none: break;
    }
    return false;
}

// "---", "* * *", "___" and longer.
bool isThematicBreak(QStringView content)
{
    QChar mark;
    int count = 0;
    for (const QChar c : content) {
        if (isSpaceOrTab(c) || c == QLatin1Char('\r'))
            continue;
        // The first mark fixes the character the rest must repeat: "* * *" counts 3, "* - *" fails
        // at the dash. Another first character differs from the still null mark and fails as well.
        if (mark.isNull() && (c == QLatin1Char('-') || c == QLatin1Char('*') || c == QLatin1Char('_')))
            mark = c;
        if (c != mark)
            return false;
        ++count;
    }
    return count >= 3;
}

// A table's delimiter row: cells of dashes with optional colons, at least one
// pipe or more than one cell.
bool isDelimiterRow(QStringView line)
{
    const QStringView t = line.trimmed();
    // Without this, a row of pipes and spaces alone would pass.
    if (t.isEmpty() || !t.contains(QLatin1Char('-')))
        return false;
    bool sawPipe = false;
    for (const QChar c : t) {
        if (c == QLatin1Char('|'))
            sawPipe = true;
        else if (c != QLatin1Char('-') && c != QLatin1Char(':') && !isSpaceOrTab(c))
            return false;
    }
    // A plain "---" has no pipe and so never makes the line above it a table header.
    return sawPipe;
}

// The length of the list marker at the start of `content` ("-", "12."), or 0.
qsizetype listMarkerLength(QStringView content)
{
    if (content.isEmpty())
        return 0;
    qsizetype length = 0;
    const QChar first = content.at(0);
    if (first == QLatin1Char('-') || first == QLatin1Char('+') || first == QLatin1Char('*')) {
        length = 1;
    } else {
        // CommonMark allows at most nine digits in a list number. isDigit also accepts digits of
        // other scripts, hence the ASCII test.
        while (length < content.size() && length < 9 && content.at(length).isDigit() && content.at(length).unicode() < 128)
            ++length;
        if (length == 0 || length >= content.size()
            || (content.at(length) != QLatin1Char('.') && content.at(length) != QLatin1Char(')')))
            return 0;
        ++length;
    }
    // Text right after the marker makes it no marker: "-5" and "1.5" give 0, while a "-" alone on
    // its line gives 1.
    if (length < content.size() && !isSpaceOrTab(content.at(length)) && content.at(length) != QLatin1Char('\r'))
        return 0;
    return length;
}

// Serves one run: the block state and the output are never reset. It keeps only a reference to the
// text, which must outlive it.
class Scanner
{
public:
    explicit Scanner(const QString &text)
        : s(text)
    {
        qsizetype start = 0;
        // The "<=" gives text that ends in "\n" an empty last line: "a\n" becomes {0, 1} and {2,
        // 2}. run writes a "\n" before each line but the first, so the final one is kept.
        while (start <= s.size()) {
            qsizetype end = s.indexOf(QLatin1Char('\n'), start);
            if (end < 0)
                end = s.size();
            lines.push_back({start, end});
            start = end + 1;
        }
        out.reserve(s.size());
    }

    Hidden run()
    {
        for (qsizetype l = 0; l < qsizetype(lines.size()); ++l) {
            if (l > 0)
                out += QLatin1Char('\n');
            const std::optional<qsizetype> content = classify(l);
            if (!content) {
                // Lines without formulas still go out unchanged, as the parser has to see the same
                // blocks.
                out += QStringView(s).mid(lines[l].start, lines[l].end - lines[l].start);
                continue;
            }
            out += QStringView(s).mid(lines[l].start, *content - lines[l].start);
            // scanLine takes `l` by reference and moves it to the last line of a display formula
            // that spans several, so the loop goes on below that formula.
            scanLine(l, *content);
        }
        return {out, sources};
    }

private:
    struct Line
    {
        qsizetype start;
        qsizetype end; // the "\n" or the end of the text
    };

    // Where the line's text for formulas starts, or none when the line is
    // code, raw HTML, blank or a fence. Keeps the block state.
    std::optional<qsizetype> classify(qsizetype l)
    {
        const Line line = lines[l];
        const QStringView whole = QStringView(s).mid(line.start, line.end - line.start);
        qsizetype p = line.start;
        quoteDepth = 0;
        while (true) {
            // Up to three spaces may stand before a ">". They are skipped in `k` only, so when no
            // ">" follows they stay in `rest` and count as indentation further down.
            qsizetype k = p;
            while (k < line.end && k - p < 3 && s.at(k) == QLatin1Char(' '))
                ++k;
            if (k >= line.end || s.at(k) != QLatin1Char('>'))
                break;
            ++quoteDepth;
            p = k + 1;
            if (p < line.end && isSpaceOrTab(s.at(p)))
                ++p;
        }
        const QStringView rest = QStringView(s).mid(p, line.end - p);

        // An open fence comes before the other checks, since nothing inside it can start a block.
        // It closes at a run of its own character, at least as long as the opening one, with
        // nothing behind it; the closing line is no formula text either.
        if (!fence.isNull()) {
            const QStringView trimmed = rest.trimmed();
            qsizetype run = 0;
            while (run < trimmed.size() && trimmed.at(run) == fence)
                ++run;
            if (run >= fenceLength && run == trimmed.size())
                fence = QChar();
            return std::nullopt;
        }
        // The line that ends the block still belongs to it, so none is returned even when the
        // state goes back to HtmlBlock::none.
        if (htmlBlock != HtmlBlock::none) {
            if (htmlBlock == HtmlBlock::untilBlankLine) {
                if (isBlank(rest))
                    htmlBlock = HtmlBlock::none;
            } else if (endsHtmlBlock(htmlBlock, whole)) {
                htmlBlock = HtmlBlock::none;
            }
            return std::nullopt;
        }
        // The list columns survive a blank line, because an item may go on below it; the next
        // line's indentation decides.
        if (isBlank(rest)) {
            paragraphOpen = false;
            tableOpen = false;
            return std::nullopt;
        }

        int indent = 0;
        qsizetype c = p;
        while (c < line.end && isSpaceOrTab(s.at(c))) {
            // A tab goes to the next multiple of 4: from column 2 it leads to 4, from column 4 to
            // 8.
            indent = s.at(c) == QLatin1Char('\t') ? (indent / 4 + 1) * 4 : indent + 1;
            ++c;
        }
        // A line indented less than an item's text leaves that item, except while a paragraph is
        // open: there it may be a lazy continuation line.
        while (!listColumns.empty() && indent < listColumns.back() && !paragraphOpen)
            listColumns.pop_back();
        const int base = listColumns.empty() ? 0 : listColumns.back();
        // Four columns beyond the innermost item's text are code. After "- a" and a blank line the
        // base is 2, so 6 spaces make code and 4 spaces more text of the item. In an open
        // paragraph the indentation means nothing.
        if (!paragraphOpen && !tableOpen && indent >= base + 4)
            return std::nullopt; // indented code

        QStringView content = QStringView(s).mid(c, line.end - c);
        // Must come before the list markers, or "* * *" would be read as three nested items.
        if (isThematicBreak(content)) {
            paragraphOpen = false;
            return std::nullopt;
        }
        // Goes round once for each marker on the line: "- - a" pushes the columns 2 and 4.
        while (const qsizetype marker = listMarkerLength(content)) {
            qsizetype after = c + marker;
            int spaces = 0;
            while (after < line.end && isSpaceOrTab(s.at(after)) && spaces < 5) {
                ++after;
                ++spaces;
            }
            // With no space, or with five or more, only one column belongs to the marker and the
            // rest is the item's own indentation. qMin keeps `after` inside the line when the
            // marker ends it.
            if (spaces == 0 || spaces > 4 || after >= line.end) {
                after = qMin(c + marker + 1, line.end);
                spaces = 1;
            }
            listColumns.push_back(indent + int(marker) + spaces);
            indent += int(marker) + spaces;
            c = after;
            content = QStringView(s).mid(c, line.end - c);
            paragraphOpen = false;
            tableOpen = false;
        }

        for (const QChar mark : {QLatin1Char('`'), QLatin1Char('~')}) {
            qsizetype run = 0;
            while (run < content.size() && content.at(run) == mark)
                ++run;
            // A backtick fence may have no backtick after its opening run: "```a```" on one line
            // is a code span. Tildes have no such limit.
            if (run >= 3 && (mark == QLatin1Char('~') || !content.mid(run).contains(QLatin1Char('`')))) {
                fence = mark;
                fenceLength = run;
                paragraphOpen = false;
                return std::nullopt;
            }
        }
        const HtmlBlock html = htmlBlockStart(content, paragraphOpen);
        if (html != HtmlBlock::none) {
            // A block that ends on its first line, such as "<!-- a -->", must not stay open, or
            // the lines below would be taken for HTML.
            htmlBlock = (html != HtmlBlock::untilBlankLine && endsHtmlBlock(html, content.mid(1))) ? HtmlBlock::none : html;
            paragraphOpen = false;
            return std::nullopt;
        }
        // A heading can hold formulas but is a single line, so it leaves no paragraph open. Seven
        // "#", or text right behind them, fall through to the paragraph.
        if (content.startsWith(QLatin1Char('#'))) {
            qsizetype level = 0;
            while (level < content.size() && content.at(level) == QLatin1Char('#'))
                ++level;
            if (level <= 6 && (level == content.size() || isSpaceOrTab(content.at(level)))) {
                paragraphOpen = false;
                return c;
            }
        }
        // The header row is known only by the row below it. The table then stays open until a
        // blank line or a list marker.
        if (!tableOpen && content.contains(QLatin1Char('|')) && l + 1 < qsizetype(lines.size())
            && isDelimiterRow(QStringView(s).mid(lines[l + 1].start, lines[l + 1].end - lines[l + 1].start)))
            tableOpen = true;
        paragraphOpen = true;
        return c;
    }

    // A run of n backticks at `at` (not escaped) that a run of exactly n
    // closes before `end`: the index just past the closing run; else -1.
    qsizetype codeSpanEnd(qsizetype at, qsizetype end, qsizetype *runLength) const
    {
        qsizetype n = 0;
        while (at + n < end && s.at(at + n) == QLatin1Char('`'))
            ++n;
        *runLength = n;
        // Runs are compared whole, so a part of a longer run closes nothing. In "``a`b``" n is 2,
        // the single backtick at 3 is passed over and the run at 5 closes the span; the result is
        // 7.
        for (qsizetype k = at + n; k < end;) {
            if (s.at(k) != QLatin1Char('`')) {
                ++k;
                continue;
            }
            qsizetype m = 0;
            while (k + m < end && s.at(k + m) == QLatin1Char('`'))
                ++m;
            if (m == n)
                return k + m;
            k += m;
        }
        return -1;
    }

    // Past the code span that starts at `at`, or past its backticks when no
    // span starts there.
    qsizetype pastBackticks(qsizetype at, qsizetype end) const
    {
        qsizetype run = 0;
        const qsizetype spanEnd = codeSpanEnd(at, end, &run);
        return spanEnd >= 0 ? spanEnd : at + run;
    }

    bool isBacktickOpening(qsizetype at) const
    {
        return s.at(at) == QLatin1Char('`') && (at == 0 || s.at(at - 1) != QLatin1Char('\\'));
    }

    // The source is appended first, so the number is its index: the first formula gets 0.
    QString token(QString source)
    {
        sources.append(std::move(source));
        return tokenStart + QString::number(sources.size() - 1) + tokenEnd;
    }

    // Display formulas first, then inline ones between them.
    void scanLine(qsizetype &l, qsizetype from)
    {
        qsizetype end = lines[l].end;
        qsizetype segment = from;
        bool segmentAfterFormula = false;
        qsizetype i = from;
        while (i < end) {
            // Code wins over formulas: a "$$" inside a code span on this line opens nothing.
            if (isBacktickOpening(i)) {
                i = pastBackticks(i, end);
                continue;
            }
            if (s.at(i) != QLatin1Char('$') || i + 1 >= end || s.at(i + 1) != QLatin1Char('$')) {
                ++i;
                continue;
            }
            // The search starts one character past the opening "$$", so a formula holds at least
            // one: "$$x$$" closes at 3, "$$$$" does not close on its line.
            const qsizetype sameLine = i + 3 < end ? QStringView(s).mid(i + 3, end - i - 3).indexOf(u"$$") : -1;
            const qsizetype close = sameLine >= 0 ? i + 3 + sameLine : -1;
            if (close >= 0) {
                // Writes the text before the formula, with its inline formulas, ahead of the
                // token. In the other order both the output and the numbers would be out of
                // sequence.
                scanInline(segment, i, segmentAfterFormula, true);
                out += token(QStringView(s).mid(i, close + 2 - i).toString());
                i = segment = close + 2;
                segmentAfterFormula = true;
                continue;
            }
            const std::optional<std::pair<qsizetype, qsizetype>> closing = displayClosingBelow(l);
            if (!closing) {
                // An unclosed "$$" stays text; scanInline refuses it too, since a "$" next to
                // another is no delimiter.
                i += 2;
                continue;
            }
            scanInline(segment, i, segmentAfterFormula, true);
            const auto [lastLine, closeAt] = *closing;
            QString source = QStringView(s).mid(i, lines[l].end - i).toString();
            if (source.endsWith(QLatin1Char('\r')))
                source.chop(1);
            QString continuation;
            // In the source the further lines lose their indentation, quote markers and "\r". The
            // output keeps that prefix and adds the filler, so the line stays in the same quote
            // and is not blank, which would end the paragraph. "$$", "a", "$$" on three lines
            // become a token and two filler lines.
            for (qsizetype k = l + 1; k <= lastLine; ++k) {
                const qsizetype prefixEnd = continuationPrefixEnd(k);
                const qsizetype partEnd = k == lastLine ? closeAt + 2 : lines[k].end;
                QStringView part = QStringView(s).mid(prefixEnd, partEnd - prefixEnd);
                if (part.endsWith(QLatin1Char('\r')))
                    part.chop(1);
                source += QLatin1Char('\n');
                source += part;
                continuation += QLatin1Char('\n');
                continuation += QStringView(s).mid(lines[k].start, prefixEnd - lines[k].start);
                continuation += filler;
            }
            out += token(std::move(source));
            out += continuation;
            l = lastLine;
            // The rest of the closing line is scanned on from here and may hold further formulas.
            end = lines[l].end;
            i = segment = closeAt + 2;
            segmentAfterFormula = true;
            // The block state goes on from inside a paragraph.
            paragraphOpen = true;
        }
        scanInline(segment, end, segmentAfterFormula, false);
    }

    // Where the text of a further line of a display formula starts: its
    // indentation and as many quote markers as the opening line had.
    qsizetype continuationPrefixEnd(qsizetype k) const
    {
        qsizetype p = lines[k].start;
        const qsizetype end = lines[k].end;
        while (p < end && isSpaceOrTab(s.at(p)))
            ++p;
        for (int depth = 0; depth < openingQuoteDepth && p < end && s.at(p) == QLatin1Char('>'); ++depth) {
            ++p;
            while (p < end && isSpaceOrTab(s.at(p)))
                ++p;
        }
        return p;
    }

    // The line and position of the "$$" that closes a display formula opened
    // on line `l` and not closed there; none when a blank line or the
    // end of the text comes first.
    std::optional<std::pair<qsizetype, qsizetype>> displayClosingBelow(qsizetype l)
    {
        // Kept apart from quoteDepth for continuationPrefixEnd, which scanLine calls again once
        // the closing is found.
        openingQuoteDepth = quoteDepth;
        for (qsizetype k = l + 1; k < qsizetype(lines.size()); ++k) {
            const qsizetype p = continuationPrefixEnd(k);
            const QStringView rest = QStringView(s).mid(p, lines[k].end - p);
            // Tested behind the quote markers, so a line with only ">" ends the search as well.
            if (isBlank(rest))
                return std::nullopt;
            const qsizetype close = rest.indexOf(QLatin1String("$$"));
            if (close >= 0)
                return std::make_pair(k, p + close);
        }
        return std::nullopt;
    }

    enum class Delimiter { opening, closing };

    // Prices are not formulas: "$5 and the big one $10" stays text. An opening
    // "$" has a non-space after it; the next "$" closes the formula when it has
    // a non-space before it and no digit after it, else the opening one opens
    // nothing (the rule Markdown math tools share).
    bool isInlineDelimiter(Delimiter kind, qsizetype at, qsizetype from, bool afterFormula, qsizetype to,
                           bool beforeFormula) const
    {
        const bool atSegmentStart = at == from;
        // The "$$" of a neighbouring formula does not count as a "$" next to this one. In
        // "$$a$$$b$" the segment starts at 5, and without this the "$" at 4 would keep "$b$" from
        // being a formula.
        const QChar before = at > 0 && !(atSegmentStart && afterFormula) ? s.at(at - 1) : QChar();
        const QChar after = at + 1 < to ? s.at(at + 1) : (at + 1 < s.size() && !beforeFormula ? s.at(at + 1) : QChar());
        if (before == QLatin1Char('\\') || before == QLatin1Char('$') || after == QLatin1Char('$'))
            return false;
        if (kind == Delimiter::opening)
            return at + 1 < to && !s.at(at + 1).isSpace();
        return !before.isNull() && !before.isSpace() && !after.isDigit();
    }

    // Inline formulas of s[from, to) (one line), written to the output with
    // the text around them.
    void scanInline(qsizetype from, qsizetype to, bool afterFormula, bool beforeFormula)
    {
        // Everything before `copied` is already in the output; text from there on is written when
        // a formula is found, or at the end.
        const bool table = tableOpen;
        qsizetype copied = from;
        qsizetype i = from;
        while (i < to) {
            if (isBacktickOpening(i)) {
                i = pastBackticks(i, to);
                continue;
            }
            if (s.at(i) != QLatin1Char('$')
                || !isInlineDelimiter(Delimiter::opening, i, from, afterFormula, to, beforeFormula)) {
                ++i;
                continue;
            }
            qsizetype close = -1;
            // Starts at i + 2, so a formula has at least one character between its delimiters.
            for (qsizetype k = i + 2; k < to; ++k) {
                const QChar c = s.at(k);
                if (c == QLatin1Char('`') && isBacktickOpening(k)) {
                    qsizetype run = 0;
                    // A run of backticks that nothing closes is plain text and may stand in a
                    // formula.
                    if (codeSpanEnd(k, to, &run) >= 0)
                        break; // a code span inside: the code wins
                }
                if (table && c == QLatin1Char('|') && s.at(k - 1) != QLatin1Char('\\'))
                    break; // a cell ends here
                // The next unescaped "$" closes the formula, or none opened:
                // "$5 and the big one $10" holds no formula, nor does any
                // text after it up to a "$x$" of its own.
                if (c == QLatin1Char('$') && s.at(k - 1) != QLatin1Char('\\')) {
                    if (isInlineDelimiter(Delimiter::closing, k, from, afterFormula, to, beforeFormula))
                        close = k;
                    break;
                }
            }
            if (close < 0) {
                // Only this "$" is given up; the next one is tried as an opening of its own.
                ++i;
                continue;
            }
            out += QStringView(s).mid(copied, i - copied);
            QString source = QStringView(s).mid(i, close + 1 - i).toString();
            // In a table cell "\|" is the way to write a pipe.
            if (table)
                source.replace(QLatin1String("\\|"), QLatin1String("|"));
            out += token(std::move(source));
            i = copied = close + 1;
        }
        out += QStringView(s).mid(copied, to - copied);
    }

    const QString &s;
    // Never empty: an empty text has the one line {0, 0}.
    std::vector<Line> lines;
    QString out;
    QStringList sources;

    // Block state of the lines read so far.
    QChar fence;
    // Has a meaning only while `fence` is not null.
    qsizetype fenceLength = 0;
    HtmlBlock htmlBlock = HtmlBlock::none;
    bool paragraphOpen = false;
    bool tableOpen = false;
    // The columns where the text of the open list items starts, the innermost last.
    std::vector<int> listColumns;
    // Quote markers of the line classify read last.
    int quoteDepth = 0;
    int openingQuoteDepth = 0;
};

// The formula number of a token starting at `at` (a tokenStart) and the
// index just past it; none when the text there is no whole token.
std::optional<std::pair<qsizetype, qsizetype>> tokenAt(const QString &text, qsizetype at, qsizetype count)
{
    const qsizetype end = text.indexOf(tokenEnd, at + 1);
    if (end < 0)
        return std::nullopt;
    // An empty or non-numeric middle fails the conversion, and a number without a source is
    // refused, so sources.at is never called out of range.
    bool ok = false;
    const qsizetype number = QStringView(text).mid(at + 1, end - at - 1).toLongLong(&ok);
    if (!ok || number < 0 || number >= count)
        return std::nullopt;
    return std::make_pair(number, end + 1);
}

// `put` gets the result so far and the formula's source, and decides how it is written. Fillers
// are dropped; a start character without a whole token is copied as text.
template <typename Put>
QString replaceTokens(const QString &text, const QStringList &sources, Put put)
{
    QString result;
    result.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text.at(i);
        if (c == filler)
            continue;
        if (c == tokenStart) {
            if (const auto found = tokenAt(text, i, sources.size())) {
                put(result, sources.at(found->first));
                // One less than the index past the token, since the loop adds 1.
                i = found->second - 1;
                continue;
            }
        }
        result += c;
    }
    return result;
}

} // namespace

Hidden hide(const QString &markdown)
{
    QString clean = markdown;
    // Writing through `clean` detaches it from the shared input, so this is done only when needed.
    // One character replaces one, so length and lines stay.
    if (std::any_of(markdown.begin(), markdown.end(), isReserved)) {
        for (QChar &c : clean) {
            if (isReserved(c))
                c = QChar(QChar::ReplacementCharacter);
        }
    }
    if (!clean.contains(QLatin1Char('$')))
        return {clean, {}};
    Hidden hidden = Scanner(clean).run();
    // Without a formula the scanner's output equals `clean`, so the duplicate need not be kept.
    if (hidden.sources.isEmpty())
        hidden.text = clean;
    return hidden;
}

// The end character is not looked for, as it means nothing without a start. A filler alone counts,
// because it still has to be removed.
bool holdsTokens(QStringView text)
{
    for (const QChar c : text) {
        if (c == tokenStart || c == filler)
            return true;
    }
    return false;
}

QString marked(const QString &text, const QStringList &sources, bool *startsWithFiller)
{
    // Has to look at `text` itself, since the result no longer holds fillers. The pointer may be
    // null.
    if (startsWithFiller)
        *startsWithFiller = text.startsWith(filler);
    return replaceTokens(text, sources, [](QString &out, const QString &source) {
        out += open;
        out += source;
        out += close;
    });
}

QString restored(const QString &text, const QStringList &sources)
{
    if (sources.isEmpty() || !holdsTokens(text))
        return text;
    return replaceTokens(text, sources, [](QString &out, const QString &source) { out += source; });
}

QString withoutMarks(const QString &text)
{
    // marked writes `close` only after an `open`, so looking for `open` is enough. The formula
    // text between the marks stays.
    if (!text.contains(open))
        return text;
    QString result = text;
    result.remove(open);
    result.remove(close);
    return result;
}

} // namespace MathSpans
