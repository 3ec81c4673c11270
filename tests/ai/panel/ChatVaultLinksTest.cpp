#include "ai/panel/ChatVaultLinks.h"

#include <gtest/gtest.h>

using namespace ChatVaultLinks;

namespace {

VaultFile fileAt(const QString &relativePath)
{
    VaultFile file;
    file.relativePath = relativePath;
    file.ext = relativePath.section(u'.', -1).toLower();
    return file;
}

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
    const CandidateTable table = tableOf({QStringLiteral("notes/plan.md"), QStringLiteral("archive/plan.md"),
                                          QStringLiteral("notes/My Plan.md")});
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
    const CandidateTable table = tableOf({QStringLiteral("b/x.md"), QStringLiteral("a/x.md")});
    EXPECT_EQ(linkifyFilenames(QStringLiteral("x.md"), table), QStringLiteral("[[b/x.md]]"));
}

TEST(ChatVaultLinks, NoVaultStillConvertsWikilinks)
{
    EXPECT_EQ(rewrite(QStringLiteral("[[Plan]]"), CandidateTable()), QStringLiteral("[Plan](tallowpress://vault/Plan)"));
}

TEST(ChatVaultLinks, SplitCodeSegmentsRoundTrip)
{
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
