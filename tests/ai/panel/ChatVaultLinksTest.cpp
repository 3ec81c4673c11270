/*
 * Checks how file names and wikilinks in chat text become links into the vault. Vault files are
 * turned into a table of candidate names; linkifyFilenames uses it to put wikilinks round names it
 * finds, and rewrite delivers the finished Markdown links while leaving fenced code alone. The
 * order of the table decides which name wins, so several tests pin it down. The last test compares
 * the fast name pass with a slow, plain one written here.
 */
#include "ai/panel/ChatVaultLinks.h"

#include <QRegularExpression>

#include <gtest/gtest.h>

using namespace ChatVaultLinks;

namespace {

// The extension is whatever follows the last dot, in lower case. A name without a dot, such as "z"
// below, has itself as its extension.
VaultFile fileAt(const QString &relativePath)
{
    VaultFile file;
    file.relativePath = relativePath;
    file.ext = relativePath.section(u'.', -1).toLower();
    return file;
}

// Files keep the order of the list, which matters when two of them share a name.
CandidateTable tableOf(const QStringList &paths)
{
    QList<VaultFile> files;
    for (const QString &path : paths)
        files << fileAt(path);
    return CandidateTable(files);
}

} // namespace

TEST(ChatVaultLinks, CandidatesLongestFirstStable)
{
    const CandidateTable table = tableOf({QStringLiteral("a.md"), QStringLiteral("notes/plan.md"),
                                          QStringLiteral("x/b.md")});
    std::vector<QString> matches;
    for (const auto &c : table.candidates())
        matches.push_back(c.match);
    // A file in a folder gives two candidates, its path and its bare name; a.md gives one. By
    // length they are 13, 7, 6, 4 and 4, and a.md comes before b.md because its file was listed
    // first.
    EXPECT_EQ(matches, (std::vector<QString>{"notes/plan.md", "plan.md", "x/b.md", "a.md", "b.md"}));
}

struct RewriteCase
{
    const char *name;
    QString input;
    QString expected;
};

TEST(ChatVaultLinks, RewriteTable)
{
    // Two files are called plan.md, so a bare "plan.md" must go to notes/plan.md, the one listed
    // first.
    const CandidateTable table = tableOf({QStringLiteral("notes/plan.md"), QStringLiteral("archive/plan.md"),
                                          QStringLiteral("notes/My Plan.md")});
    // A name counts only in the same case and with no letter or digit touching it, and a path is
    // linked as a whole, not again for the name inside it. In wikilinks the first bar separates
    // target and label, so "a|b|c" has the label "b|c". A closing parenthesis is encoded because
    // it would end the Markdown destination, and a percent sign becomes %25, so "a%41.md" still
    // names the same file after decoding.
    const RewriteCase cases[] = {
        {"full stop after a name", "see plan.md.", "see [plan](tallowpress://vault/notes/plan.md)."},
        {"path links once", "notes/plan.md", "[plan](tallowpress://vault/notes/plan.md)"},
        {"no extension", "plan", "plan"},
        {"letter before", "myplan.md", "myplan.md"},
        {"digit after", "plan.md5", "plan.md5"},
        {"other case", "Plan.md", "Plan.md"},
        {"fenced code stays", "```\nplan.md\n```", "```\nplan.md\n```"},
        {"whole inline span links", "`plan.md`", "[plan](tallowpress://vault/notes/plan.md)"},
        {"longer inline span stays", "`cat plan.md`", "`cat plan.md`"},
        {"markdown link keeps its destination", "[the plan](notes/plan.md)", "[the plan](notes/plan.md)"},
        {"autolink stays", "<https://x.org/plan.md>", "<https://x.org/plan.md>"},
        {"shell test in a fence", "```sh\nif [[ -f \"$f\" ]]; then\n```", "```sh\nif [[ -f \"$f\" ]]; then\n```"},
        {"wikilink in a fence stays", "```\n[[Plan]]\n```", "```\n[[Plan]]\n```"},
        {"wikilink with label", "[[notes/My Plan.md|the plan]]",
         "[the plan](tallowpress://vault/notes/My%20Plan.md)"},
        {"label keeps later bars", "[[a|b|c]]", "[b|c](tallowpress://vault/a)"},
        {"empty label", "[[a|]]", "[](tallowpress://vault/a)"},
        {"line break ends no wikilink", "[[a\nb]]", "[[a\nb]]"},
        {"closing parenthesis encoded", "[[x (1).md]]", "[x (1)](tallowpress://vault/x%20%281%29.md)"},
        {"percent encoded once", "[[a%41.md]]", "[a%41](tallowpress://vault/a%2541.md)"},
        {"name inside a wikilink label", "[[notes/My Plan.md|see plan.md]]",
         "[see plan.md](tallowpress://vault/notes/My%20Plan.md)"},
    };
    for (const RewriteCase &c : cases)
        EXPECT_EQ(rewrite(c.input, table), c.expected) << c.name;
}

TEST(ChatVaultLinks, SameNameLinksFirstListed)
{
    // The listing puts b before a on purpose: sorting by path would choose a/x.md instead.
    const CandidateTable table = tableOf({QStringLiteral("b/x.md"), QStringLiteral("a/x.md")});
    EXPECT_EQ(linkifyFilenames(QStringLiteral("x.md"), table), QStringLiteral("[[b/x.md]]"));
}

TEST(ChatVaultLinks, NoVaultStillConvertsWikilinks)
{
    // A wikilink is converted without asking whether such a file exists.
    EXPECT_EQ(rewrite(QStringLiteral("[[Plan]]"), CandidateTable()), QStringLiteral("[Plan](tallowpress://vault/Plan)"));
}

TEST(ChatVaultLinks, SplitCodeSegmentsRoundTrip)
{
    // Covers empty text, a shorter fence inside a longer one, a CRLF ending and a fence left open.
    // Joining the segments must give back each text exactly, so no line break or fence may be
    // lost.
    const QString texts[] = {
        QString(),
        QStringLiteral("plain\n"),
        QStringLiteral("a\n```js\nx\n```\nb"),
        QStringLiteral("````\n```\ninner\n````\nafter\r\n"),
        QStringLiteral("text\n```\nnever closed"),
    };
    for (const QString &text : texts) {
        QString joined;
        for (const Segment &s : splitCodeSegments(text))
            joined += s.text;
        EXPECT_EQ(joined, text);
    }
    // The line of three backticks can't close a fence of four, so the pieces are "a", the whole
    // four-backtick block, "b" and the open fence, which runs to the end of the text.
    const QList<Segment> segments = splitCodeSegments(QStringLiteral("a\n````\n```\n````\nb\n```\nopen"));
    ASSERT_EQ(segments.size(), 4);
    EXPECT_EQ(segments[1], (Segment{QStringLiteral("````\n```\n````\n"), true}));
    EXPECT_EQ(segments[3], (Segment{QStringLiteral("```\nopen"), true}));
}

TEST(ChatVaultLinks, OccurringFindsOnlyBoundaryMatches)
{
    const CandidateTable table = tableOf({QStringLiteral("notes/plan.md"), QStringLiteral("todo.md")});
    const std::vector<int> found = table.occurringIn(QStringLiteral("myplan.md and todo.md, notes/plan.md"));
    std::vector<QString> names;
    for (int i : found)
        names.push_back(table.candidates()[size_t(i)].match);
    EXPECT_EQ(names, (std::vector<QString>{"notes/plan.md", "todo.md"}));
}

namespace {

// The name pass done the slow way: every candidate, in table order, tested
// with a plain substring search and, when it occurs, replaced through its
// pattern (outside code spans, links and wikilinks of the moment).
QString slowLinkify(const QString &segment, const CandidateTable &table)
{
    // Matches, in turn, code spans closed by as many backticks as opened them, wikilinks, Markdown
    // links and images, and autolinks for addresses with a scheme and for mail.
    static const QRegularExpression guarded(QStringLiteral(
        "(`+)(?!`).*?(?<!`)\\1(?!`)|\\[\\[[^\\]\\n]+\\]\\]|!?\\[[^\\]\\n]*\\]\\([^)\\n]*\\)"
        "|<[A-Za-z][A-Za-z0-9+.\\-]{1,31}:[^<>\\s]*>|<[^<>\\s@]+@[^<>\\s]+>"));
    // Spans that hold just a file name must be linked first, because the loop below skips code
    // spans.
    QString s = linkInlineCodeFilenames(segment, table);
    for (int i = 0; i < int(table.candidates().size()); ++i) {
        const FilenameCandidate &c = table.candidates()[size_t(i)];
        if (c.match.isEmpty() || !s.contains(c.match))
            continue;
        // Worked out afresh for each candidate, since earlier ones have changed the text. A
        // wikilink just written for a long name thereby shields the shorter names inside it.
        QList<std::pair<qsizetype, qsizetype>> skip;
        for (auto it = guarded.globalMatch(s); it.hasNext();) {
            const auto m = it.next();
            skip.append({m.capturedStart(), m.capturedEnd()});
        }
        QList<QRegularExpressionMatch> found;
        for (auto it = table.mentionPattern(i).globalMatch(s); it.hasNext();)
            found.append(it.next());
        // Replacing from the end backwards keeps the positions of the earlier matches and skip
        // ranges valid.
        for (auto m = found.rbegin(); m != found.rend(); ++m) {
            const qsizetype at = m->capturedStart();
            if (std::any_of(skip.begin(), skip.end(), [&](auto r) { return at >= r.first && at < r.second; }))
                continue;
            s.replace(at, m->capturedLength(), QStringLiteral("[[") + c.relativePath + QStringLiteral("]]"));
        }
    }
    return s;
}

} // namespace

TEST(ChatVaultLinks, IndexedPassMatchesTheSlowPass)
{
    // Brackets inside names, paths nested in other paths, a name within a longer name and a single
    // letter are the cases where an index could easily part from the plain search.
    const CandidateTable table = tableOf({QStringLiteral("a/b.md"), QStringLiteral("b.md"), QStringLiteral("x]].md"),
                                          QStringLiteral("deep/a/b.md"), QStringLiteral("[[b.md"),
                                          QStringLiteral("long name with b.md inside.md"), QStringLiteral("z")});
    // The emoji takes two UTF-16 units in a QString, so the unit next to the name is half of a
    // pair, which tests the boundary check on both sides.
    const QString texts[] = {
        QStringLiteral("b.md a/b.md deep/a/b.md xb.md b.md5 _b.md b.md_"),
        QStringLiteral("see long name with b.md inside.md and `b.md` and `run b.md` [b.md](b.md) <https://b.md>"),
        QStringLiteral("x]].md then [[b.md]] then [[[b.md and z, z. zz /z"),
        QStringLiteral("émoji 👍b.md, b.md👍 and tabs\tb.md\n"),
    };
    for (const QString &text : texts)
        EXPECT_EQ(linkifyFilenames(text, table), slowLinkify(text, table)) << text.toStdString();
}
