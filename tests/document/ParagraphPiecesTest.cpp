#include "document/HTMLRenderer.h"
#include "document/MarkdownParser.h"
#include "document/ParagraphPieces.h"
#include "document/ThemeManager.h"

#include <gtest/gtest.h>

namespace {

// One line of about `length` characters made of `unit` over and over.
QString lineOf(const QString &unit, qsizetype length)
{
    QString line;
    line.reserve(length + unit.size());
    while (line.size() < length)
        line += unit;
    return line;
}

QString body(const QString &markdown, bool inPieces, std::vector<MarkdownParser::BlockLines> *lines = nullptr)
{
    MarkdownParser::Options options;
    options.parseLongParagraphsInPieces = inPieces;
    const MarkdownParser parser(options);
    MarkdownAST ast;
    if (lines) {
        MarkdownParser::ParsedBlocks parsed = parser.parseBlocks(markdown, 0);
        ast = std::move(parsed.ast);
        *lines = std::move(parsed.lines);
    } else {
        ast = parser.parse(markdown);
    }
    HTMLRenderingOptions rendering = HTMLRenderingOptions::preview();
    rendering.generateCompleteDocument = false;
    return HTMLRenderer(rendering).renderBody(ast, ThemeManager::defaultTheme());
}

} // namespace

// Cuts fall at single spaces before a letter, where what the piece opened is
// closed again, and only in lines too long to parse whole.
TEST(ParagraphPiecesTest, CutsFallBetweenWordsWhereNothingIsOpen)
{
    EXPECT_TRUE(ParagraphPieces::cutsInLine(lineOf(QStringLiteral("word "), ParagraphPieces::longestWholeLine - 5))
                    .isEmpty());

    struct Case
    {
        const char *what;
        QString unit;
    };
    const Case cases[] = {
        {"plain words", QStringLiteral("plain words here ")},
        {"links and emphasis", QStringLiteral("Some *emphasis* and a [link](https://example.com/a_(b)) and **strong** text. ")},
        {"code spans with brackets inside", QStringLiteral("run `a [b * c` and ``x ` y`` then go. ")},
        {"autolinks, HTML, strikethrough, quotes", QStringLiteral("see <https://x.org/a b> <b>bold</b> ~~gone~~ \"said\" ==marked== ok. ")},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        const QString line = lineOf(c.unit, 300 * 1024);
        const QList<qsizetype> cuts = ParagraphPieces::cutsInLine(line);
        ASSERT_GE(cuts.size(), 300 * 1024 / ParagraphPieces::longestPiece) << "pieces of a bounded length";
        qsizetype previous = 0;
        for (const qsizetype at : cuts) {
            EXPECT_EQ(line.at(at), QLatin1Char(' '));
            EXPECT_TRUE(line.at(at + 1).isLetter());
            EXPECT_NE(line.at(at - 1), QLatin1Char(' '));
            EXPECT_GE(at - previous, ParagraphPieces::shortestPiece);
            EXPECT_LE(at - previous, ParagraphPieces::longestPiece + c.unit.size());
            previous = at;
        }
    }

    // A mark left open for good, then a code span left open: the pieces stay
    // bounded all the same.
    const QString unclosed = QStringLiteral("a *lone star ") + lineOf(QStringLiteral("words go on "), 200 * 1024)
                             + QStringLiteral(" and `open code ") + lineOf(QStringLiteral("words go on "), 300 * 1024);
    const QList<qsizetype> cuts = ParagraphPieces::cutsInLine(unclosed);
    ASSERT_FALSE(cuts.isEmpty());
    qsizetype previous = 0;
    for (const qsizetype at : cuts) {
        EXPECT_LE(at - previous, ParagraphPieces::fallbackPiece + 16);
        previous = at;
    }
    EXPECT_LE(unclosed.size() - previous, ParagraphPieces::fallbackPiece + 16);
}

// A long paragraph parsed in pieces gives the page a parse of the whole
// gives, with the blocks around it on their lines.
TEST(ParagraphPiecesTest, APageOfPiecesIsThePageOfTheWhole)
{
    const QString units[] = {
        QStringLiteral("Some *emphasis* and a [link](https://example.com/x \"title\") and **strong** text. "),
        QStringLiteral("A [ref] link, a [[Wiki Note|alias]], a footnote[^1], `code` and $x^2$ math. "),
        QStringLiteral("Quotes \"like this\" and 'that', dashes -- and dots... with ~~struck~~ words. "),
        QStringLiteral("Inline <span>html</span> and <https://auto.link/> plus snake_case_names here. "),
    };
    for (const QString &unit : units) {
        SCOPED_TRACE(unit.toStdString());
        const QString markdown = QStringLiteral("# Title\n\nBefore.\n\n") + lineOf(unit, 80 * 1024)
                                 + QStringLiteral("\nand its second line.\n\nAfter.\n\n[ref]: https://example.com/ref\n\n"
                                                  "[^1]: The note.\n");
        std::vector<MarkdownParser::BlockLines> pieceLines;
        std::vector<MarkdownParser::BlockLines> wholeLines;
        const QString inPieces = body(markdown, true, &pieceLines);
        EXPECT_EQ(inPieces, body(markdown, false, &wholeLines));
        ASSERT_EQ(pieceLines.size(), wholeLines.size());
        for (size_t i = 0; i < pieceLines.size(); ++i) {
            EXPECT_EQ(pieceLines[i].first, wholeLines[i].first) << i;
            EXPECT_EQ(pieceLines[i].last, wholeLines[i].last) << i;
        }
        EXPECT_EQ(body(markdown, true), inPieces);
    }
}

// Only a paragraph at the top level is cut: a long line in a quote, a list
// or a code block is parsed as it stands.
TEST(ParagraphPiecesTest, LongLinesOutsideTopLevelParagraphsStayWhole)
{
    const QString line = lineOf(QStringLiteral("words and *more* words "), 70 * 1024);
    for (const QString &markdown : {QStringLiteral("> ") + line, QStringLiteral("- ") + line,
                                    QStringLiteral("```\n") + line + QStringLiteral("\n```\n"),
                                    line + QStringLiteral("\n| --- |\n")}) {
        EXPECT_EQ(body(markdown, true), body(markdown, false)) << markdown.left(20).toStdString();
    }
}
