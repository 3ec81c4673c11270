/*
 * Finds the line ranges of fenced code blocks so that callers can ask whether a line lies in one.
 * The constructor walks the text once, holding at most one open fence, and appends a span whenever
 * that fence closes. Spans are therefore sorted and never overlap, which the binary search in
 * contains() relies on.
 */
#include "document/FencedCode.h"

#include <algorithm>
#include <climits>

namespace {

// The carriage return counts as blank so that a closing fence in text with CRLF line ends still
// closes.
bool isBlank(QChar c)
{
    return c == u' ' || c == u'\t' || c == u'\r';
}

struct Fence
{
    QChar mark;
    qsizetype length = 0;
    qsizetype end = 0; // just past the run of marks
};

// The fence `line` starts with, if any (mark null when none).
Fence fenceOf(QStringView line)
{
    qsizetype at = 0;
    while (at < line.size() && at < 3 && line.at(at) == u' ')
        ++at;
    if (at >= line.size() || (line.at(at) != u'`' && line.at(at) != u'~'))
        return {};
    const QChar mark = line.at(at);
    qsizetype run = 0;
    while (at + run < line.size() && line.at(at + run) == mark)
        ++run;
    if (run < 3 || (mark == u'`' && line.mid(at + run).contains(u'`')))
        return {};
    return {mark, run, at + run};
}

// A shorter run is content: inside a block opened by four backticks, a line of three leaves it
// open.
bool closes(const Fence &open, QStringView line)
{
    const Fence fence = fenceOf(line);
    if (fence.mark != open.mark || fence.length < open.length)
        return false;
    return std::all_of(line.begin() + fence.end, line.end(), isBlank);
}

} // namespace

FencedCode::FencedCode(QStringView text)
{
    // Most documents have no fence mark at a line start: skip the scan.
    if (!text.contains(u"```") && !text.contains(u"~~~"))
        return;
    Fence open;
    int openLine = 0;
    int lineNumber = 1;
    for (qsizetype start = 0;; ++lineNumber) {
        const qsizetype end = text.indexOf(u'\n', start);
        const QStringView line = text.mid(start, (end < 0 ? text.size() : end) - start);
        if (open.mark.isNull()) {
            open = fenceOf(line);
            openLine = lineNumber;
        } else if (closes(open, line)) {
            m_spans.append({openLine, lineNumber});
            open = {};
        }
        if (end < 0)
            break;
        start = end + 1;
    }
    // An unclosed fence covers every line from its opening on, so the last line number need not be
    // known.
    if (!open.mark.isNull())
        m_spans.append({openLine, INT_MAX});
}

bool FencedCode::contains(int line) const
{
    const auto after = std::upper_bound(m_spans.cbegin(), m_spans.cend(), line,
                                        [](int l, const Span &span) { return l < span.first; });
    return after != m_spans.cbegin() && line <= std::prev(after)->last;
}
