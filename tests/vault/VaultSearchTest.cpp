/*
 * Checks how search cuts an excerpt around a match and how it orders its results. The first test
 * calls makeSnippet on plain strings. The second builds an index straight from a folder, without a
 * VaultManager, and compares whole result lists, so order, excerpts and missing files are checked
 * together.
 */
#include "vault/VaultSearch.h"

#include "vault/VaultIndex.h"

#include "QStringPrinter.h"
#include "VaultTestSupport.h"

#include <gtest/gtest.h>

namespace {

// The excerpt of `text` around the first occurrence of `match`.
QString snippetOf(const QString &text, const QString &match)
{
    // The match is passed as a half-open range of UTF-16 positions. Each case's text must contain
    // its match, since indexOf would otherwise give -1.
    const qsizetype at = text.indexOf(match);
    return VaultSearch::makeSnippet(text, at, at + match.size());
}

} // namespace

TEST(VaultSearchTest, SnippetsCutThirtyCharactersAtMostWithinTheLine)
{
    // Thirty is the exact limit on each side: 30 characters before the match stay whole, while "a"
    // plus these 30 makes 31, so the "a" gives way to an ellipsis. In the accent case é, 29 e's
    // and q also make 31, so é goes as one unit, both code points together.
    const QString x30 = QString(30, QLatin1Char('x'));
    const QString y30 = QString(30, QLatin1Char('y'));
    const QString e = QStringLiteral("\u2026");
    struct Case
    {
        QString text, match, snippet;
    } cases[] = {
        {"alpha\nThe lazy dog sleeps\nomega", "lazy", "The lazy dog sleeps"},
        {"a" + x30 + "MATCH" + y30 + "b", "MATCH", e + x30 + "MATCH" + y30 + e},
        {x30 + "MATCH" + y30, "MATCH", x30 + "MATCH" + y30},
        {"before\n" + x30 + "MATCH", "MATCH", x30 + "MATCH"},
        {"MATCH at the start", "MATCH", "MATCH at the start"},
        {"\t  indented MATCH here  \t\nnext", "MATCH", "indented MATCH here"},
        {"one\r\ntwo MATCH three\u2028four", "MATCH", "two MATCH three"},
        // User-perceived characters: a letter with its accent and a flag count once.
        {QString(30, QLatin1Char('e')).replace(0, 1, QStringLiteral("e\u0301")) + "q" + "MATCH", "MATCH",
         e + QString(29, QLatin1Char('e')) + "q" + "MATCH"},
        {"\U0001F1E9\U0001F1EA" + x30 + "MATCH", "MATCH", e + x30 + "MATCH"},
    };
    for (const Case &c : cases)
        EXPECT_EQ(snippetOf(c.text, c.match), c.snippet) << c.text.toStdString();
}

TEST(VaultSearchTest, PrimaryMatchesFirstThenTextOnlyWithExcerpts)
{
    TempVault temp;
    temp.write("b/Project Plan.md", "# Project Plan\nNothing here.\n");
    temp.write("a/Notes.md", "---\ntags: [project/alpha]\n---\nSome notes about the plan for today.\n");
    temp.write("c/Other.md", "tagged #alpha only in text\n");
    temp.write("d/list.txt", "a PLAN in a text file\n");
    // The word in this file's text must not produce a hit for "plan"; the file can be found by its
    // path alone, and then without an excerpt.
    temp.write("e/doc.rtf", "plan in rtf is never read\n");
    // The bytes FF and FE cannot occur in UTF-8. The file yields no text at all, not even the
    // readable word before them.
    temp.write("f/bad.md", QByteArray("plan \xff\xfe not utf-8\n"));
    // The time is passed in nanoseconds: milliseconds times 1,000,000.
    auto index = VaultIndexing::build(temp.root(), nullptr, QDateTime::currentMSecsSinceEpoch() * 1'000'000);

    // Gives one line per result, in result order. A result without an excerpt shows as its path
    // alone, which tells it apart from one with an empty excerpt.
    auto summary = [&](const QString &query) {
        QStringList lines;
        for (const VaultSearchResult &r : VaultSearch::search(*index, query))
            lines << r.file.relativePath + (r.snippet ? QStringLiteral(" | ") + *r.snippet : QString());
        return lines;
    };
    // By name (any case), then by text; the excerpt of a name match too.
    EXPECT_EQ(summary("plan"), (QStringList{"b/Project Plan.md | # Project Plan",
                                            "a/Notes.md | Some notes about the plan for today.",
                                            "d/list.txt | a PLAN in a text file"}));
    // Tags match without their "#"; "#alpha" only matches the text.
    EXPECT_EQ(summary("alpha"),
              (QStringList{"a/Notes.md | tags: [project/alpha]", "c/Other.md | tagged #alpha only in text"}));
    // a/Notes.md drops out because its front matter holds the tag without a "#", so neither the
    // tag nor the text contains the query.
    EXPECT_EQ(summary("#alpha"), QStringList{"c/Other.md | tagged #alpha only in text"});
    // The path takes part: the extension matches every such file.
    EXPECT_EQ(summary("rtf"), QStringList{"e/doc.rtf"});
    EXPECT_EQ(summary("zzz"), QStringList());
}
