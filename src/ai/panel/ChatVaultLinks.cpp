/*
 * Turns mentions of vault files in chat text into wikilinks, and wikilinks into Markdown links
 * with a vault address. linkifyFilenames() and convertWikilinks() both cut the text into prose and
 * fenced code first and change only the prose. For mentions, a CandidateTable quickly finds which
 * names occur at all, and a regular expression per name then places the links. A candidate's index
 * in the table is also its rank, longest first, and later steps rely on that order. Positions
 * count UTF-16 units, whereas the rank goes by graphemes.
 */
#include "ai/panel/ChatVaultLinks.h"

#include "platform/Graphemes.h"
#include "vault/VaultLinkOpening.h"

#include <QRegularExpression>

#include <algorithm>

namespace ChatVaultLinks {

namespace {

// occurringIn() builds the same polynomial unit by unit, so both places must use this base and
// formula. Overflow wraps, as unsigned arithmetic does, and is harmless because texts are compared
// after a hash hit.
constexpr quint64 hashBase = 1000003ULL;
constexpr qsizetype prefixLength = 4;

// ASCII only, to agree with the character classes in mentionPattern(). If the two differed, the
// scan could pass over a name the pattern would accept.
bool isWordUnit(QChar c)
{
    const char16_t u = c.unicode();
    return (u >= 'a' && u <= 'z') || (u >= 'A' && u <= 'Z') || (u >= '0' && u <= '9') || u == '_';
}

quint64 hashOf(QStringView text)
{
    quint64 h = 0;
    for (QChar c : text)
        h = h * hashBase + c.unicode();
    return h;
}

QString trimSpacesAndTabs(const QString &text)
{
    qsizetype begin = 0;
    qsizetype end = text.size();
    auto blank = [](QChar c) { return c == u' ' || c == u'\t'; };
    while (begin < end && blank(text.at(begin)))
        ++begin;
    while (end > begin && blank(text.at(end - 1)))
        --end;
    return text.mid(begin, end - begin);
}

// Without a slash lastIndexOf() gives -1, so the cut starts at 0 and the whole path comes back.
QString lastComponent(const QString &path)
{
    return path.mid(path.lastIndexOf(u'/') + 1);
}

const QRegularExpression &inlineCodePattern()
{
    static const QRegularExpression pattern(QStringLiteral("`([^`\\n]+)`"));
    return pattern;
}

const QRegularExpression &wikilinkPattern()
{
    static const QRegularExpression pattern(QStringLiteral("\\[\\[([^\\]\\n]+)\\]\\]"));
    return pattern;
}

// Code spans of any backtick run length.
const QRegularExpression &codeSpanPattern()
{
    // The lookarounds make a run close only at one of equal length: "``a`b``" is a single span.
    // The dot does not match a newline, so a span stays within its line.
    static const QRegularExpression pattern(QStringLiteral("(`+)(?!`).*?(?<!`)\\1(?!`)"));
    return pattern;
}

// What the name pass must not touch: code spans, wikilinks, Markdown links and
// images, and autolinks (web and mail).
const QRegularExpression &protectedPattern()
{
    // \1 means the backtick run, so no capturing group may be put ahead of it.
    static const QRegularExpression pattern(QStringLiteral(
        "(`+)(?!`).*?(?<!`)\\1(?!`)"
        "|\\[\\[[^\\]\\n]+\\]\\]"
        "|!?\\[[^\\]\\n]*\\]\\([^)\\n]*\\)"
        "|<[A-Za-z][A-Za-z0-9+.\\-]{1,31}:[^<>\\s]*>"
        "|<[^<>\\s@]+@[^<>\\s]+>"));
    return pattern;
}

// Half open: end is the first position after the stretch.
struct Range
{
    qsizetype begin;
    qsizetype end;
};

std::vector<Range> rangesOf(const QRegularExpression &pattern, const QString &text)
{
    std::vector<Range> ranges;
    auto it = pattern.globalMatch(text);
    while (it.hasNext()) {
        const auto m = it.next();
        ranges.push_back({m.capturedStart(), m.capturedEnd()});
    }
    return ranges;
}

// The only range that can hold the position is the last one beginning at or before it. With [3, 7)
// and [10, 12), position 7 finds the first range but lies outside, as its end does not count.
bool startsInside(const std::vector<Range> &ranges, qsizetype position)
{
    // Ranges come in text order and do not overlap.
    auto it = std::upper_bound(ranges.begin(), ranges.end(), position,
                               [](qsizetype p, const Range &r) { return p < r.begin; });
    if (it == ranges.begin())
        return false;
    --it;
    return position >= it->begin && position < it->end;
}

// Every boundary-respecting mention of the candidate, outside the guarded
// stretches, becomes its wikilink; the new links join the guarded stretches.
// Gives where the links now stand.
std::vector<Range> linkMentions(QString &s, const QRegularExpression &pattern, const QString &relativePath,
                                std::vector<Range> &guarded)
{
    if (!pattern.isValid())
        return {};
    std::vector<Range> matches = rangesOf(pattern, s);
    std::erase_if(matches, [&](const Range &m) { return startsInside(guarded, m.begin); });
    if (matches.empty())
        return {};
    const QString link = QStringLiteral("[[") + relativePath + QStringLiteral("]]");
    // From the back, so that the positions of the matches still to be replaced stay valid.
    for (auto it = matches.rbegin(); it != matches.rend(); ++it)
        s.replace(it->begin, it->end - it->begin, link);

    // Where everything stands now: the links, and the guarded stretches
    // shifted by the links before them.
    std::vector<Range> links;
    std::vector<Range> moved;
    // Each link moves what follows by its extra length. "a.md" at [5, 9) becoming "[[n/a.md]]"
    // gives a link at [5, 15) and a shift of 6, so a guarded [20, 25) goes to [26, 31). Merging
    // links and old stretches by position keeps the order startsInside() needs.
    qsizetype shift = 0;
    size_t next = 0;
    for (const Range &m : matches) {
        for (; next < guarded.size() && guarded[next].begin < m.begin; ++next)
            moved.push_back({guarded[next].begin + shift, guarded[next].end + shift});
        links.push_back({m.begin + shift, m.begin + shift + link.size()});
        moved.push_back(links.back());
        shift += link.size() - (m.end - m.begin);
    }
    for (; next < guarded.size(); ++next)
        moved.push_back({guarded[next].begin + shift, guarded[next].end + shift});
    guarded = std::move(moved);
    return links;
}

} // namespace

// A file in a folder gives two candidates, its path and its bare name, and both link to the path.
// The indexes built here refer to places in m_candidates, so that list must not be reordered
// afterwards.
CandidateTable::CandidateTable(const QList<VaultFile> &files)
{
    struct Entry
    {
        FilenameCandidate candidate;
        qsizetype length;
    };
    std::vector<Entry> entries;
    entries.reserve(files.size() * 2);
    for (const VaultFile &file : files) {
        const QString &path = file.relativePath;
        entries.push_back({{path, path}, 0});
        const QString name = lastComponent(path);
        if (name != path)
            entries.push_back({{name, path}, 0});
    }
    for (Entry &e : entries)
        e.length = Graphemes::count(e.candidate.match);
    // Longer names come first, so that "my note.md" is linked before "note.md" can take a part of
    // it. The sort is stable: of files sharing a name, the one listed first wins.
    std::stable_sort(entries.begin(), entries.end(),
                     [](const Entry &a, const Entry &b) { return a.length > b.length; });

    m_candidates.reserve(entries.size());
    m_byHash.reserve(qsizetype(entries.size()));
    for (Entry &e : entries) {
        // An empty name stays in the list but out of the lookups, so it is never found in a text.
        if (!e.candidate.match.isEmpty()) {
            // Taken before the push_back below, the size is the index this candidate is about to
            // get.
            m_byHash.insert(hashOf(e.candidate.match), int(m_candidates.size()));
            m_maxLength = std::max(m_maxLength, e.candidate.match.size());
            // Lets the scan drop most positions after one lookup. Names shorter than four units
            // have no such prefix, so a flag tells the scan that they exist.
            if (e.candidate.match.size() >= prefixLength)
                m_prefixes.insert(hashOf(QStringView(e.candidate.match).left(prefixLength)));
            else
                m_hasShortMatches = true;
            if (!m_firstByMatch.contains(e.candidate.match))
                m_firstByMatch.insert(e.candidate.match, int(m_candidates.size()));
        }
        m_candidates.push_back(std::move(e.candidate));
    }
}

// Compiled at the first use and kept by index, as few of a vault's names occur in a given text.
// The name is escaped, so its dots are literal. "note.md" is found in "(note.md)" but not in
// "my_note.md" or "sub/note.md", nor directly inside wikilink brackets.
const QRegularExpression &CandidateTable::mentionPattern(int index) const
{
    auto it = m_patterns.find(index);
    if (it == m_patterns.end()) {
        it = m_patterns.insert(index, QRegularExpression(QStringLiteral("(?<!\\[\\[)(?<![A-Za-z0-9_/])")
                                                         + QRegularExpression::escape(m_candidates[size_t(index)].match)
                                                         + QStringLiteral("(?!\\]\\])(?![A-Za-z0-9_])")));
    }
    return *it;
}

int CandidateTable::firstWithMatch(const QString &match) const
{
    return m_firstByMatch.value(match, -1);
}

// Gives the candidates found, without duplicates and in order of rank. The bounds limit where a
// match may begin, not where it ends, and may lie outside the text. Brackets are not looked at
// here, so a result means only that the pattern is worth running.
std::vector<int> CandidateTable::occurringIn(const QString &text, qsizetype from, qsizetype to) const
{
    std::vector<int> found;
    if (m_byHash.isEmpty())
        return found;
    const qsizetype n = text.size();
    const QChar *units = text.constData();
    for (qsizetype p = std::max<qsizetype>(0, from); p < std::min(n, to); ++p) {
        if (p > 0 && (isWordUnit(units[p - 1]) || units[p - 1] == u'/'))
            continue;
        qsizetype last = std::min(n, p + m_maxLength);
        // An unknown prefix rules out names of four units or more, leaving lengths 1 to 3 to try
        // if the table has such names. Nearer the end of the text there is no full prefix to test.
        if (p + prefixLength <= n && !m_prefixes.contains(hashOf(QStringView(units + p, prefixLength)))) {
            if (!m_hasShortMatches)
                continue;
            last = std::min(last, p + prefixLength - 1);
        }
        quint64 h = 0;
        for (qsizetype e = p + 1; e <= last; ++e) {
            // Adding one unit per step tests all the ends from p without hashing any stretch
            // twice.
            h = h * hashBase + units[e - 1].unicode();
            if (e < n && isWordUnit(units[e]))
                continue;
            for (auto it = m_byHash.constFind(h); it != m_byHash.cend() && it.key() == h; ++it) {
                const FilenameCandidate &c = m_candidates[size_t(it.value())];
                // Different texts can share a hash, so the units themselves decide.
                if (c.match.size() == e - p && QStringView(c.match) == QStringView(units + p, e - p))
                    found.push_back(it.value());
            }
        }
    }
    std::sort(found.begin(), found.end());
    found.erase(std::unique(found.begin(), found.end()), found.end());
    return found;
}

// Joined again, the segments give back the text unchanged, line breaks included.
// "a\n```\nb\n```\nc" becomes prose "a\n", code "```\nb\n```\n" and prose "c".
QList<Segment> splitCodeSegments(const QString &text)
{
    QList<Segment> segments;
    const QList<QStringView> lines = QStringView(text).split(u'\n');
    QString current;
    bool inFence = false;
    QString fence;
    for (qsizetype i = 0; i < lines.size(); ++i) {
        const QStringView line = lines.at(i);
        const QStringView sep = i + 1 < lines.size() ? QStringView(u"\n") : QStringView();
        const QString trimmed = trimSpacesAndTabs(line.toString());
        if (!inFence) {
            if (trimmed.startsWith(QStringLiteral("```"))) {
                if (!current.isEmpty())
                    segments.append({current, false});
                current = line.toString() + sep.toString();
                // A fence of four is not closed by a line of three, so an example holding its own
                // fence stays in one piece.
                fence = trimmed.startsWith(QStringLiteral("````")) ? QStringLiteral("````") : QStringLiteral("```");
                inFence = true;
            } else {
                current += line;
                current += sep;
            }
        } else {
            current += line;
            current += sep;
            if (trimmed.startsWith(fence)) {
                segments.append({current, true});
                current.clear();
                fence.clear();
                inFence = false;
            }
        }
    }
    // A fence that is still open at the end makes the rest code.
    if (!current.isEmpty())
        segments.append({current, inFence});
    return segments;
}

QString linkInlineCodeFilenames(const QString &segment, const CandidateTable &table)
{
    QString s = segment;
    std::vector<QRegularExpressionMatch> matches;
    auto it = inlineCodePattern().globalMatch(segment);
    while (it.hasNext())
        matches.push_back(it.next());
    // The positions come from the unchanged segment, so replacing runs from the back. The whole
    // span must be a known name: `a.md` becomes a link, backticks included, while `open a.md`
    // stays code.
    for (auto m = matches.rbegin(); m != matches.rend(); ++m) {
        const int index = table.firstWithMatch(trimSpacesAndTabs(m->captured(1)));
        if (index < 0)
            continue;
        const FilenameCandidate &c = table.candidates()[size_t(index)];
        s.replace(m->capturedStart(), m->capturedLength(), QStringLiteral("[[") + c.relativePath + QStringLiteral("]]"));
    }
    return s;
}

QString linkifyFilenames(const QString &content, const CandidateTable &table)
{
    if (table.isEmpty() || content.isEmpty())
        return content;
    QString result;
    result.reserve(content.size());
    for (const Segment &segment : splitCodeSegments(content)) {
        if (segment.isCode) {
            result += segment.text;
            continue;
        }
        QString s = linkInlineCodeFilenames(segment.text, table);
        std::vector<int> occurring = table.occurringIn(s);
        if (occurring.empty()) {
            result += s;
            continue;
        }
        // Computed after the inline code step, so the wikilinks it made are guarded as well.
        std::vector<Range> guarded = rangesOf(protectedPattern(), s);
        // By index, because the list can grow inside the loop and an insertion may invalidate
        // iterators.
        for (size_t i = 0; i < occurring.size(); ++i) {
            const int index = occurring[i];
            // A link may bring in text a later candidate matches; only the
            // places that overlap a new link need a second look.
            const FilenameCandidate &candidate = table.candidates()[size_t(index)];
            for (const Range &link : linkMentions(s, table.mentionPattern(index), candidate.relativePath, guarded)) {
                // Begins early enough for a name that overlaps the link by a single unit: with a
                // longest name of 10 and a link at 50, that is 41.
                for (int later : table.occurringIn(s, link.begin - table.longestMatch() + 1, link.end)) {
                    const auto pos = std::lower_bound(occurring.begin() + qsizetype(i) + 1, occurring.end(), later);
                    // Candidates up to this one have had their turn. Inserting only later ones, in
                    // order and once, keeps the list sorted for the search above and makes the
                    // loop end.
                    if (later > index && (pos == occurring.end() || *pos != later))
                        occurring.insert(pos, later);
                }
            }
        }
        result += s;
    }
    return result;
}

// Slashes stay, as they separate folders; "a b/c.md" becomes "a%20b/c.md". Closing parentheses are
// encoded too, so a file name cannot end the Markdown link early. The result is pure ASCII, which
// makes the Latin-1 conversion lossless.
QString encodeTarget(const QString &target)
{
    return QString::fromLatin1(QUrl::toPercentEncoding(target, QByteArrayLiteral("/")));
}

QUrl vaultURL(const QString &target)
{
    return QUrl(QString::fromLatin1(VaultLinkOpening::scheme) + QStringLiteral("://") + QString::fromLatin1(VaultLinkOpening::host) + u'/'
                    + encodeTarget(target),
                QUrl::StrictMode);
}

QString convertWikilinks(const QString &text)
{
    QString result;
    result.reserve(text.size());
    const QString prefix = QString::fromLatin1(VaultLinkOpening::scheme) + QStringLiteral("://") + QString::fromLatin1(VaultLinkOpening::host) + u'/';
    for (const Segment &segment : splitCodeSegments(text)) {
        if (segment.isCode) {
            result += segment.text;
            continue;
        }
        QString s = segment.text;
        // Code spans and wikilinks are both located before any change; replacing from the back
        // keeps the positions still to come valid in both lists.
        const std::vector<Range> code = rangesOf(codeSpanPattern(), s);
        std::vector<QRegularExpressionMatch> matches;
        auto it = wikilinkPattern().globalMatch(s);
        while (it.hasNext())
            matches.push_back(it.next());
        for (auto m = matches.rbegin(); m != matches.rend(); ++m) {
            if (startsInside(code, m->capturedStart()) || m->capturedStart(1) < 0)
                continue;
            const QString inner = m->captured(1);
            const qsizetype bar = inner.indexOf(u'|');
            // The target is what stands before the first bar and the label what follows it:
            // "[[n/a.md|Plan]]" shows Plan. Without a bar the label is the file name less a ".md"
            // ending, so "[[n/a.md]]" shows a.
            const QString target = trimSpacesAndTabs(bar < 0 ? inner : inner.left(bar));
            QString label;
            if (bar >= 0) {
                label = trimSpacesAndTabs(inner.mid(bar + 1));
            } else {
                label = lastComponent(target);
                if (label.endsWith(QStringLiteral(".md")))
                    label.chop(3);
            }
            s.replace(m->capturedStart(), m->capturedLength(),
                      u'[' + label + QStringLiteral("](") + prefix + encodeTarget(target) + u')');
        }
        result += s;
    }
    return result;
}

} // namespace ChatVaultLinks
