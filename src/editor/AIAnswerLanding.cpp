#include "editor/AIAnswerLanding.h"

#include "editor/AnswerBlockContext.h"
#include "editor/InsertionPlace.h"

#include "document/InlineHtmlComment.h"
#include "document/MarkdownParser.h"
#include "platform/TextTrim.h"

#include <algorithm>
#include <utility>

namespace {

// The line feeds between `at` and the nearest non-blank character before it
// (step -1) or from it on (step 1); -1 when there is none.
int lineFeedsToText(QStringView text, qsizetype at, int step)
{
    int feeds = 0;
    for (qsizetype i = step < 0 ? at - 1 : at; i >= 0 && i < text.size(); i += step) {
        const QChar c = text.at(i);
        if (!c.isSpace())
            return feeds;
        if (c == QLatin1Char('\n'))
            ++feeds;
    }
    return -1;
}

// True when the note ends with a line feed that comes before `at`, with
// nothing but spaces after `at`: an answer there would take its place as the
// note's end.
bool endsNoteAt(QStringView text, qsizetype at)
{
    if (!text.endsWith(QLatin1Char('\n')))
        return false;
    for (qsizetype i = at; i < text.size(); ++i) {
        if (!text.at(i).isSpace() || text.at(i) == QLatin1Char('\n'))
            return false;
    }
    return true;
}

// The comment among a line's words that `selection` lies in, from inside it
// or its "<" to inside it or past its "-->"; none for the whole comment,
// which is the user's to replace.
std::optional<TextRange> commentHolding(const QString &text, TextRange selection)
{
    std::optional<TextRange> comment = InlineHtmlComment::around(text, selection.location);
    if (!comment)
        comment = InlineHtmlComment::around(text, selection.end());
    if (!comment || selection.location < comment->location || selection.end() > comment->end() || selection == *comment)
        return std::nullopt;
    return comment;
}

// Line feeds that make a blank line next to text `feeds` line feeds away.
QString separator(int feeds)
{
    return feeds < 0 ? QString() : QString(std::max(0, 2 - feeds), QLatin1Char('\n'));
}

} // namespace

AIAnswerLanding::AIAnswerLanding(const QString &documentText, TextRange selection)
{
    const TextRange target = selection.clampedTo(int(documentText.size()));
    const int body = int(MarkdownParser::splitFrontMatter(documentText).bodyOffset);
    if (target.length > 0) {
        m_inline = true;
        m_place.target = target;
        // Words selected in the front matter stay; the answer goes after it,
        // as at a caret there. A selection of the whole front matter is the
        // user's to replace.
        const int frontMatterEnd = body > 0 && documentText.at(body - 1) == QLatin1Char('\n') ? body - 1 : body;
        if (target.location < body && (target.location > 0 || target.end() < frontMatterEnd)) {
            m_ownLines = inItsBlock(documentText, {body, 0});
            m_ownLines.keepsSelection = true;
        } else if (const std::optional<TextRange> comment = commentHolding(documentText, target)) {
            // So do words selected inside a comment among a line's words: the
            // answer goes after the comment, as from a caret inside it.
            m_ownLines = inItsBlock(documentText, {comment->end(), 0});
            m_ownLines.keepsSelection = true;
        } else {
            m_ownLines = inItsBlock(documentText, target);
        }
        const QStringView selected = QStringView(documentText).mid(target.location, target.length);
        if (m_ownLines.keepsSelection)
            m_selected = selected.toString();
        qsizetype feeds = selected.size();
        while (feeds > 0 && selected.at(feeds - 1) == QLatin1Char('\n'))
            --feeds;
        m_selectionFeeds = selected.mid(feeds).toString();
        return;
    }
    // A caret inside a comment among a line's words stands after it.
    const TextRange caret{std::max(target.location, body), 0};
    m_place = inItsBlock(documentText, InsertionPlace::forAnswer(documentText, caret).target);
}

AIAnswerLanding::Place AIAnswerLanding::inItsBlock(const QString &text, TextRange range)
{
    const AnswerBlockContext context = AnswerBlockContext::of(text, range);
    if (context.kind == AnswerBlockContext::Kind::none)
        return onLinesOfItsOwn(text, range);
    const auto isSpaceOrTab = [](QChar c) { return c == QLatin1Char(' ') || c == QLatin1Char('\t'); };
    const auto lineEnd = [&text](int at) {
        const qsizetype feed = text.indexOf(QLatin1Char('\n'), at);
        return feed < 0 ? int(text.size()) : int(feed);
    };
    const bool continues = context.kind == AnswerBlockContext::Kind::continues;
    Place place;
    place.prefix = context.prefix;
    place.blankPrefix = context.blankPrefix();
    place.inItem = context.inItem();
    place.joinsLines = context.joinsLines;
    const auto lineFrom = [&](int at) { return QStringView(text).mid(at, lineEnd(at) - at); };
    // The line feeds between the text and the answer: a blank line, or in a
    // footnote a single line feed.
    const QString gap = place.joinsLines ? QStringLiteral("\n")
                                         : QLatin1Char('\n') + place.blankPrefix + QLatin1Char('\n');
    const QString split = gap + place.prefix;
    if (context.blankLine) {
        // The blank line stays above the answer; one of the quote or the
        // item goes between it and the text below, unless that is blank.
        const int end = lineEnd(range.location);
        const QStringView below = QStringView(text).mid(end + 1, lineEnd(end + 1) - end - 1);
        const bool blankBelow = std::all_of(below.begin(), below.end(), [&](QChar c) {
            return isSpaceOrTab(c) || c == QLatin1Char('>');
        });
        place.target = {end, 0};
        place.before = QLatin1Char('\n') + place.prefix;
        place.after = blankBelow ? QString() : QLatin1Char('\n') + place.blankPrefix;
        if (blankBelow)
            place.lineBelow = below.toString();
        place.textFollows = true;
        return place;
    }
    int from = range.location;
    int to = range.end();
    if (!continues) {
        // After the table, the heading or the code block; a selection in it
        // stays. A code block never closed is closed first, or the answer
        // would be more of its code.
        place.keepsSelection = range.length > 0;
        from = to = context.blockEnd;
        while (from > 0 && isSpaceOrTab(text.at(from - 1)))
            --from;
        place.before = context.closing ? QLatin1Char('\n') + *context.closing + split : split;
    } else if (isBlank(QStringView(text).mid(context.contentStart, from - context.contentStart))) {
        // Nothing of the item before: the answer starts on the marker's line.
        from = context.contentStart;
    } else {
        while (isSpaceOrTab(text.at(from - 1)))
            --from;
        place.before = split;
    }
    const int end = lineEnd(to);
    if (!isBlank(QStringView(text).mid(to, end - to))) {
        if (continues && to > 0 && text.at(to - 1) == QLatin1Char('\n')) {
            // A selection that ended with a line feed: the next line keeps
            // its own markers.
            place.after = gap + (context.carriesContainer(lineFrom(to), to) ? QString() : place.prefix);
        } else {
            while (to < text.size() && isSpaceOrTab(text.at(to)))
                ++to;
            place.after = split;
        }
    } else {
        to = end;
        if (to < text.size() && !isBlank(lineFrom(to + 1))) {
            if (continues && !context.carriesContainer(lineFrom(to + 1), to + 1)) {
                // A lazy line of the block after the answer joins the block
                // as the answer's lines do.
                ++to;
                place.after = split;
            } else {
                place.after = place.joinsLines ? QString() : QLatin1Char('\n') + place.blankPrefix;
            }
        }
    }
    place.target = {from, to - from};
    if (place.after.isEmpty() && to < text.size())
        place.lineBelow = lineFrom(to + 1).toString();
    place.textFollows = lineFeedsToText(text, to, 1) >= 0;
    place.endsNote = endsNoteAt(text, to);
    place.feedFollows = !continues && !place.textFollows && text.indexOf(QLatin1Char('\n'), to) >= 0;
    return place;
}

// Each line feed the answer adds inside a block is followed by the block's
// prefix (a blank line by its prefix without trailing spaces); a line feed
// that ends the text is left bare, as what follows it is not known yet.
QString AIAnswerLanding::prefixed(const QString &text) const
{
    if (m_place.prefix.isEmpty() && m_place.blankPrefix.isEmpty())
        return text;
    QString result;
    result.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        result += text.at(i);
        if (text.at(i) != QLatin1Char('\n') || i + 1 == text.size())
            continue;
        if (m_place.joinsLines) {
            // A blank line would end the paragraph: the answer's blank lines go.
            qsizetype next = i + 1;
            for (;;) {
                const qsizetype feed = text.indexOf(QLatin1Char('\n'), next);
                if (feed < 0 || !isBlank(QStringView(text).mid(next, feed - next)))
                    break;
                next = feed + 1;
            }
            i = next - 1;
            if (next < text.size())
                result += m_place.prefix;
            continue;
        }
        result += text.at(i + 1) == QLatin1Char('\n') ? m_place.blankPrefix : m_place.prefix;
    }
    return result;
}

AIAnswerLanding::Place AIAnswerLanding::onLinesOfItsOwn(const QString &text, TextRange range)
{
    const auto lineStart = [&text](int at) { return at > 0 ? int(text.lastIndexOf(QLatin1Char('\n'), at - 1)) + 1 : 0; };
    const auto lineBefore = [&](int at) { return QStringView(text).mid(lineStart(at), at - lineStart(at)); };
    const auto isSpaceOrTab = [](QChar c) { return c == QLatin1Char(' ') || c == QLatin1Char('\t'); };
    int from = range.location;
    int to = range.end();
    if (isBlank(lineBefore(from))) {
        // After a line's indentation the answer goes before it: the
        // indentation stays with the text after the caret, or goes with the
        // selection it began.
        from = lineStart(from);
        if (range.length == 0)
            to = from;
    } else {
        // Where a line is split, the spaces between its words go with the split.
        while (isSpaceOrTab(text.at(from - 1)))
            --from;
    }
    if (!isBlank(lineBefore(to))) {
        while (to < text.size() && isSpaceOrTab(text.at(to)))
            ++to;
    }
    const int feedsAfter = lineFeedsToText(text, to, 1);
    Place place{{from, to - from}, separator(lineFeedsToText(text, from, -1)), separator(feedsAfter), feedsAfter >= 0};
    place.endsNote = endsNoteAt(text, to);
    return place;
}

void AIAnswerLanding::followEdit(int position, int removed, int added)
{
    const auto follow = [&](Place &place) {
        if (position + removed > place.target.location)
            return;
        place.target.location += added - removed;
        place.moved += added - removed;
    };
    if (m_typed == 0 && position + removed == m_place.target.location && added > 0)
        m_placeReached = true;
    follow(m_place);
    // Where an answer in place of a selection goes once it has a line break.
    if (m_inline)
        follow(m_ownLines);
}

bool AIAnswerLanding::needsRefit() const
{
    return m_placeReached && m_typed == 0 && !m_inline && m_place.target.length == 0;
}

// The place stays where it was carried; only what sets the answer apart
// from the text around it is worked out again. It goes where the caret
// stood, so what it replaces is still nothing.
void AIAnswerLanding::refit(const QString &documentText)
{
    if (!needsRefit())
        return;
    m_placeReached = false;
    Place fresh = inItsBlock(documentText, m_place.target);
    if (fresh.target.length != 0)
        return;
    fresh.moved = m_place.moved + (fresh.target.location - m_place.target.location);
    m_place = fresh;
}

QList<AIAnswerLanding::Edit> AIAnswerLanding::makeRoom(bool atStart)
{
    if (m_typed == 0 || m_inline || m_place.joinsLines)
        return {};
    const QString gap = QLatin1Char('\n') + m_place.blankPrefix + QLatin1Char('\n');
    if (atStart) {
        if (m_place.before.startsWith(QLatin1Char('\n')))
            return {};
        // The answer's first line began where the text goes: it moves down
        // a blank line, onto a line of its own with the block's prefix.
        const QString room = gap + m_place.prefix;
        m_place.before.prepend(room);
        return {{{m_place.target.location, 0}, room}};
    }
    if (!m_place.after.isEmpty() || m_feedsAfterCaret > 0 || m_caretPast > 0)
        return {};
    // What comes after it now follows the answer a blank line away, and
    // its end leaves it at that.
    const int at = m_place.target.location + int(m_place.before.size()) + m_typed;
    m_place.after = gap + m_place.prefix;
    m_place.textFollows = true;
    m_place.endsNote = false;
    m_place.feedFollows = false;
    m_place.lineBelow.reset();
    return {{{at, 0}, m_place.after}};
}

std::optional<QString> AIAnswerLanding::pendingClosing() const
{
    const std::optional<QString> closing = m_fences.closingFence();
    if (!closing || m_typed == 0 || m_place.joinsLines)
        return std::nullopt;
    return prefixed(QLatin1Char('\n') + *closing);
}

int AIAnswerLanding::caret() const
{
    return m_place.target.location + int(m_place.before.size()) + m_typed - m_feedsAfterCaret + m_caretPast;
}

TextRange AIAnswerLanding::landed() const
{
    if (m_typed == 0)
        return {m_place.target.location, 0};
    return {m_place.target.location, int(m_place.before.size() + m_place.after.size()) + m_typed};
}

QList<AIAnswerLanding::Edit> AIAnswerLanding::type(const QString &piece)
{
    const QString text = prefixed(std::exchange(m_carried, QString()) + piece);
    if (text.isEmpty())
        return {};
    if (m_typed == 0) {
        m_typed = int(text.size());
        return {{m_place.target, m_place.before + text + m_place.after}};
    }
    const int at = caret();
    m_typed += int(text.size());
    return {{{at, 0}, text}};
}

// The spaces before the answer and the white space it began with give way to
// the line feeds before it; the spaces after the selection to those after it.
QList<AIAnswerLanding::Edit> AIAnswerLanding::moveToLinesOfItsOwn()
{
    QList<Edit> edits;
    const Place own = m_ownLines;
    if (own.keepsSelection) {
        // The selection comes back as it was; what was typed in its place
        // goes on with the answer.
        if (m_typed > 0) {
            edits.append({{m_place.target.location, m_typed}, m_selected});
            m_carried = m_inlineText.mid(m_inlineLeading);
        }
        m_typed = 0;
        m_inlineText.clear();
    } else if (m_typed > 0) {
        const int start = own.target.location;
        edits.append({{start, m_place.target.location - start + m_inlineLeading}, own.before});
        m_typed -= m_inlineLeading;
        const int end = start + int(own.before.size()) + m_typed;
        edits.append({{end, own.target.end() - m_place.target.end()}, own.after});
    }
    m_inline = false;
    m_inlineLeading = 0;
    m_place = own;
    return edits;
}

QList<AIAnswerLanding::Edit> AIAnswerLanding::take(QStringView piece)
{
    m_fences.feed(piece);
    QString text = m_held + piece.toString();
    m_held.clear();
    QList<Edit> edits;
    if (m_typed == 0) {
        // White space before the answer's first text: on lines of its own the
        // line feeds around it stand for its blank lines, and indenting would
        // make its first line code.
        qsizetype start = 0;
        while (start < text.size() && text.at(start).isSpace())
            ++start;
        if (start == text.size()) {
            m_held = text;
            return {};
        }
        if (m_inline && QStringView(text).left(start).contains(QLatin1Char('\n')))
            edits += moveToLinesOfItsOwn();
        if (m_inline)
            m_inlineLeading = int(start);
        else
            text.remove(0, start);
    }
    qsizetype kept = text.size();
    while (kept > 0 && text.at(kept - 1) == QLatin1Char('\n'))
        --kept;
    m_held = text.mid(kept);
    text.truncate(kept);
    if (m_inline && text.contains(QLatin1Char('\n'))) {
        const bool typedBefore = m_typed > 0;
        edits += moveToLinesOfItsOwn();
        // White space the answer began with was kept for an inline answer.
        if (!typedBefore) {
            qsizetype start = 0;
            while (start < text.size() && text.at(start).isSpace())
                ++start;
            text.remove(0, start);
        }
    }
    if (m_inline)
        m_inlineText += text;
    m_typedFences.feed(text);
    edits += type(text);
    return edits;
}

QList<AIAnswerLanding::Edit> AIAnswerLanding::finish()
{
    std::optional<QString> closing = m_fences.closingFence();
    QList<Edit> edits;
    if (m_typed == 0)
        return edits;
    if (m_inline) {
        m_held.clear();
        if (!closing)
            return type(m_selectionFeeds);
        edits += moveToLinesOfItsOwn();
    }
    // In a footnote's paragraph a fence line is only text: nothing to close.
    if (m_place.joinsLines)
        closing.reset();
    // Keys typed at the end of a closing fence line would make it no fence
    // line: the caret goes on to the line after it.
    CodeFenceTracker lastLine = m_typedFences;
    lastLine.feed(u"\n");
    const bool endsInFence =
        closing || (!m_place.joinsLines && lastLine.lastLineRole() == CodeFenceTracker::LineRole::closing);
    QString tail;
    const bool lineEnds = m_place.textFollows || m_place.feedFollows;
    if (closing)
        tail = QLatin1Char('\n') + *closing + (lineEnds ? QString() : QStringLiteral("\n"));
    else if (!lineEnds)
        tail = (m_held.isEmpty() && m_place.endsNote) || (endsInFence && m_held.isEmpty()) ? QStringLiteral("\n") : m_held;
    m_held.clear();
    edits += type(tail);
    if (endsInFence && m_place.textFollows) {
        edits += lineOfItsOwnAfterFence();
    } else if (endsInFence && lineEnds) {
        edits += goToLineAfterFence();
    } else if (!closing) {
        // The caret stays at the end of the answer's words, before the line
        // feeds that end the note (after the first, past a fence line).
        m_feedsAfterCaret = int(tail.size()) - (endsInFence ? 1 : 0);
    }
    return edits;
}

// With text below the answer, the caret goes to a line the answer adds just
// after its fence line: the blank line after the fence is left between that
// line and the text below, which words typed there would otherwise continue.
QList<AIAnswerLanding::Edit> AIAnswerLanding::lineOfItsOwnAfterFence()
{
    const QString line = QLatin1Char('\n') + m_place.prefix;
    const int at = caret();
    m_typed += int(line.size());
    return {{{at, 0}, line}};
}

// The caret goes to the line after the fence line the answer ended with:
// the first line of what it added after itself, or else the note's own line
// below it. On a line of just the markers of the quote or item the answer
// stands in, it goes past them; inside a list item the line gets the item's
// indentation first, where it lacks it: typed at the line's start, words
// would leave the item and split its list.
QList<AIAnswerLanding::Edit> AIAnswerLanding::goToLineAfterFence()
{
    QString &after = m_place.after;
    const qsizetype feed = after.indexOf(QLatin1Char('\n'));
    const bool noteOwnLine = feed < 0;
    const qsizetype past = noteOwnLine ? 1 : feed + 1;
    m_caretPast = int(past);
    if (noteOwnLine && !m_place.lineBelow)
        return {};
    const qsizetype next = noteOwnLine ? -1 : after.indexOf(QLatin1Char('\n'), past);
    QString line = noteOwnLine ? *m_place.lineBelow : after.mid(past, next < 0 ? -1 : next - past);
    if (!m_place.prefix.startsWith(line))
        return {};
    QList<Edit> edits;
    if (m_place.inItem && line.size() < m_place.prefix.size()) {
        const int afterStart = m_place.target.location + int(m_place.before.size()) + m_typed;
        edits.append({{afterStart + int(past), int(line.size())}, m_place.prefix});
        if (noteOwnLine) {
            // The note's line feed and that line are now the answer's to
            // take back with it.
            m_place.target.length += int(1 + line.size());
            after = QLatin1Char('\n') + m_place.prefix;
        } else {
            after.replace(past, line.size(), m_place.prefix);
        }
        line = m_place.prefix;
    }
    m_caretPast += int(line.size());
    return edits;
}
