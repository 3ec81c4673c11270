/*
 * Compares the contents list built from a Markdown text with fixed results and with the real
 * renderer. The builder takes the document as a string and returns the whole list as Markdown, so
 * a table of inputs and outputs covers it. The second test sends one document both through the
 * builder and through parser and renderer, because a link works only if its target equals the id
 * that the renderer gives the heading.
 */
#include "editor/TableOfContents.h"

#include "document/HTMLRenderer.h"
#include "document/MarkdownParser.h"
#include "document/ThemeManager.h"

#include <gtest/gtest.h>

#include <QRegularExpression>

namespace {

struct TocCase {
    const char *name;
    const char *document;
    const char *expected;
};

// An entry is indented by two blanks for each level below the first, counted from the heading's
// own level. "#### D!" therefore gets 2 * (4 - 1) = 6 blanks although the level 3 heading above it
// is left out.
const TocCase tocCases[] = {
    {"no headings", "just text\nmore", "## Table of Contents\n\n"},
    {"nested levels, contents heading left out", "# A\n## B c\n### Table of Contents\n#### D!\n",
     "## Table of Contents\n\n- [A](#a)\n  - [B c](#b-c)\n      - [D!](#d)\n"},
    {"punctuation dropped, hyphens collapsed", "# A & B", "## Table of Contents\n\n- [A & B](#a-b)\n"},
    {"duplicates numbered like the renderer", "# Intro\n## Intro\n# Intro",
     "## Table of Contents\n\n- [Intro](#intro)\n  - [Intro](#intro-1)\n- [Intro](#intro-2)\n"},
    {"underscores and edge hyphens go", "# _snake_case_ -x-", "## Table of Contents\n\n- [_snake_case_ -x-](#snakecase-x)\n"},
    {"punctuation only becomes heading", "# ???\n# !!!",
     "## Table of Contents\n\n- [???](#heading)\n- [!!!](#heading-1)\n"},
    {"a skipped contents heading still takes its id", "## table of contents\n# Table-of-Contents",
     "## Table of Contents\n\n- [Table-of-Contents](#table-of-contents-1)\n"},
    {"other scripts kept, title kept as written", "# Über Café 東京",
     "## Table of Contents\n\n- [Über Café 東京](#über-café-東京)\n"},
    {"no headings without a space, seven hashes, setext", "#Tag\n####### Seven\nTitle\n=====\nSub\n---",
     "## Table of Contents\n\n"},
    {"trailing spaces trimmed", "## Spaced   \t", "## Table of Contents\n\n  - [Spaced](#spaced)\n"},
    {"a lone hash row takes the next line, linked to the empty heading the page shows", "#\nNext line", "## Table of Contents\n\n- [Next line](#heading)\n"},
    {"code-block lines are no headings; setext headings take ids",
     "```bash\n# Setup\n```\nSetup\n=====\n# Setup\n~~~\n## Inside\n~~~\n",
     "## Table of Contents\n\n- [Setup](#setup-1)\n"},
    {"front matter counted in lines", "---\ntitle: x\n---\n# Doc\n## Doc\n",
     "## Table of Contents\n\n- [Doc](#doc)\n  - [Doc](#doc-1)\n"},
    {"ids from the heading's rendered text", "# [Docs](https://x.example/a_b) *here*\n## Title ##",
     "## Table of Contents\n\n- [[Docs](https://x.example/a_b) *here*](#docs-here)\n  - [Title ##](#title)\n"},
};

} // namespace

TEST(TableOfContents, Cases)
{
    for (const TocCase &row : tocCases) {
        EXPECT_EQ(buildTableOfContents(QString::fromUtf8(row.document)), QString::fromUtf8(row.expected))
            << row.name << ": " << buildTableOfContents(QString::fromUtf8(row.document)).toStdString();
    }
}

TEST(TableOfContents, AnchorsAreTheRenderedHeadingIds)
{
    // The heading written "intro-1" asks for the id that the second "Intro" has been given by
    // numbering, and a third "Intro" follows it. Both sides must settle such a clash alike.
    const QString document = QStringLiteral(
        "# Intro\n\ntext\n\n## Intro\n\n### C++ & C#\n\n## intro-1\n\n# Intro\n\n## ???\n\n"
        "## `code_span` and **bold**\n\n## Über -- Straße\n");
    HTMLRenderer renderer;
    // The ids are gathered while the body is rendered, so this call comes before headingAnchors().
    // The rendered text itself is not needed.
    renderer.renderBody(MarkdownParser().parse(document), ThemeManager::defaultTheme());
    QStringList renderedIds;
    for (const HeadingAnchor &anchor : renderer.headingAnchors())
        renderedIds << anchor.id;

    // Tied to the end of the line, so a link inside a heading's title is not taken for the entry's
    // target. "- [A & B](#a-b)" gives "a-b", and the title line and blank lines give nothing.
    static const QRegularExpression link(QStringLiteral("\\]\\(#([^)]*)\\)$"));
    QStringList tocIds;
    for (const QString &line : buildTableOfContents(document).split(QLatin1Char('\n'))) {
        const QRegularExpressionMatch match = link.match(line);
        if (match.hasMatch())
            tocIds << match.captured(1);
    }
    EXPECT_EQ(tocIds, renderedIds);
    // The document has eight headings. Without this count, two lists that were both empty would
    // pass as equal.
    EXPECT_EQ(tocIds.size(), 8);
}
