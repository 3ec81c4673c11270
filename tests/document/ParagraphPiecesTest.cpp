#include "document/HTMLRenderer.h"
#include "document/MarkdownParser.h"
#include "document/ParagraphPieces.h"
#include "document/ThemeManager.h"

#include <QRandomGenerator>

#include <gtest/gtest.h>

#include <map>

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

// Where a page parsed in parts first differs from the page of the whole,
// with the text around it; empty where they are the same.
std::string firstDifference(const QString &inParts, const QString &whole)
{
    if (inParts == whole)
        return {};
    qsizetype at = 0;
    while (at < inParts.size() && at < whole.size() && inParts.at(at) == whole.at(at))
        ++at;
    return QStringLiteral("at %1: \"%2\" instead of \"%3\"")
        .arg(at)
        .arg(inParts.mid(std::max<qsizetype>(0, at - 60), 140), whole.mid(std::max<qsizetype>(0, at - 60), 140))
        .toStdString();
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

    // A mark left open for good, then a code span left open: the parts stay
    // bounded all the same, short where their markup makes them slow to
    // parse, and long only where it does not.
    struct Filler
    {
        const char *what;
        QString unit;
        qsizetype length;
        qsizetype longest;
    };
    const Filler fillers[] = {
        {"marked-up words", QStringLiteral("words *go* on [here](https://x.org/) "), 300 * 1024,
         ParagraphPieces::fallbackPiece},
        {"plain words", QStringLiteral("words go on "), 1200 * 1024, ParagraphPieces::longestUncut},
    };
    for (const Filler &filler : fillers) {
        SCOPED_TRACE(filler.what);
        const QString unclosed = QStringLiteral("a *lone star ") + lineOf(filler.unit, filler.length)
                                 + QStringLiteral(" and `open code ") + lineOf(filler.unit, filler.length);
        const QList<qsizetype> cuts = ParagraphPieces::cutsInLine(unclosed);
        ASSERT_GE(cuts.size(), 2);
        qsizetype previous = 0;
        for (const qsizetype at : cuts) {
            EXPECT_LE(at - previous, filler.longest + 16);
            previous = at;
        }
        EXPECT_LE(unclosed.size() - previous, filler.longest + 16);
    }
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

// An element that opens before the place a part would end and closes well
// after it keeps the part going to its end, so the page is the page of the
// whole: strong text, emphasis, strikethrough, highlighting, a code span and
// a link, each around tens of thousands of characters of words.
TEST(ParagraphPiecesTest, AnElementOpenAcrossACutKeepsItsPartGoing)
{
    const QString words = lineOf(QStringLiteral("plain words go on "), 60 * 1024).trimmed();
    const QString lead = lineOf(QStringLiteral("some words before "), 20 * 1024);
    const QString tail = QStringLiteral(" and ") + lineOf(QStringLiteral("more words after "), 80 * 1024);
    struct Case
    {
        const char *what;
        QString open;
        QString close;
        const char *element;
    };
    const Case cases[] = {
        {"strong, stars", QStringLiteral("**"), QStringLiteral("**"), "<strong>"},
        {"strong, underscores", QStringLiteral("__"), QStringLiteral("__"), "<strong>"},
        {"emphasis, star", QStringLiteral("*"), QStringLiteral("*"), "<em>"},
        {"emphasis, underscore", QStringLiteral("_"), QStringLiteral("_"), "<em>"},
        {"strong emphasis", QStringLiteral("***"), QStringLiteral("***"), "<strong>"},
        {"strikethrough", QStringLiteral("~~"), QStringLiteral("~~"), "<del>"},
        {"highlight", QStringLiteral("=="), QStringLiteral("=="), "<mark>"},
        {"code span", QStringLiteral("``"), QStringLiteral("``"), "<code>"},
        {"link", QStringLiteral("["), QStringLiteral("](https://example.com/a_(b)*c)"), "<a "},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        const QString line = lead + c.open + words + c.close + tail;
        const qsizetype opened = lead.size();
        const qsizetype closed = opened + c.open.size() + words.size() + c.close.size();
        const QList<qsizetype> cuts = ParagraphPieces::cutsInLine(line);
        ASSERT_FALSE(cuts.isEmpty());
        for (const qsizetype at : cuts)
            EXPECT_TRUE(at < opened || at >= closed) << "a cut at " << at << " inside the element";

        const QString inParts = body(line + QLatin1Char('\n'), true);
        EXPECT_EQ(firstDifference(inParts, body(line + QLatin1Char('\n'), false)), "");
        EXPECT_TRUE(inParts.contains(QLatin1String(c.element)));
    }
}

// Strong text of hundreds of thousands of characters, as long as its markup
// keeps its part quick to parse, is one part: the page is the page of the
// whole.
TEST(ParagraphPiecesTest, LongStrongTextOfFewMarksIsOnePart)
{
    const QString cases[] = {
        lineOf(QStringLiteral("plain words go on "), 187 * 1000).trimmed(),
        lineOf(lineOf(QStringLiteral("plain words go on "), 250)
                   + QStringLiteral("with *a word* or [a link](https://x.org/) now and then. "),
               400 * 1024)
            .trimmed(),
    };
    for (const QString &words : cases) {
        const QString line = QStringLiteral("Before it **") + words + QStringLiteral("** and ")
                             + lineOf(QStringLiteral("after it "), 80 * 1024) + QLatin1Char('\n');
        ASSERT_FALSE(ParagraphPieces::cutsInLine(QStringView(line).chopped(1)).isEmpty());
        const QString inParts = body(line, true);
        EXPECT_EQ(firstDifference(inParts, body(line, false)), "");
        EXPECT_TRUE(inParts.contains(QLatin1String("<strong>plain words")));
    }
}

// How far a part waits is bounded, so that no text can make the parse
// slow: strong text longer than fallbackPiece and full of markup, or longer
// than longestUncut, is cut all the same, and its marks show as they
// stand (as the README says).
TEST(ParagraphPiecesTest, AnElementLongerThanTheBoundIsCutAllTheSame)
{
    struct Case
    {
        const char *what;
        QString unit;
        qsizetype length;
        qsizetype bound;
    };
    const Case cases[] = {
        {"marked-up words", QStringLiteral("plain words *go* on [here](https://x.org/) "),
         ParagraphPieces::fallbackPiece + 16 * 1024, ParagraphPieces::fallbackPiece},
        {"plain words", QStringLiteral("plain words go on "), ParagraphPieces::longestUncut + 16 * 1024,
         ParagraphPieces::longestUncut},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        const QString line = QStringLiteral("**") + lineOf(c.unit, c.length).trimmed() + QStringLiteral("** and the end\n");
        const QList<qsizetype> cuts = ParagraphPieces::cutsInLine(QStringView(line).chopped(1));
        ASSERT_FALSE(cuts.isEmpty());
        EXPECT_GE(cuts.first(), c.bound);
        EXPECT_LE(cuts.first(), c.bound + c.unit.size());

        const QString inParts = body(line, true);
        EXPECT_FALSE(inParts.contains(QLatin1String("<strong>plain")));
        EXPECT_TRUE(inParts.contains(QLatin1String("**plain words")));
        EXPECT_TRUE(body(line, false).contains(QLatin1String("<strong>plain")));
    }
}

// Lines of words with elements opened at random and closed again some words
// later, crossing and nesting as they fall, with now and then a mark that
// opens nothing or is never closed: wherever the parts are cut short of
// fallbackPiece, their page is the page of the whole.
TEST(ParagraphPiecesTest, CutsShortOfTheBoundKeepThePageOfTheWhole)
{
    const QList<std::pair<QString, QString>> elements = {
        {"*", "*"},   {"**", "**"},   {"_", "_"},   {"__", "__"}, {"***", "***"}, {"~", "~"},
        {"~~", "~~"}, {"==", "=="},   {"`", "`"},   {"``", "``"}, {"\"", "\""},  {"<span>", "</span>"},
        {"[", "](https://x.org/a_*b)"},
    };
    const QStringList strays = {"*a", "b*", "**c", "d**", "_e", "f_", "~~g", "h~~", "~i", "j~", "==k", "a*b",
                                "a_b", "***l", "m***", "[n", "o]", "x = y", "(p)", "\"q"};
    QRandomGenerator generator(121);
    int wholePages = 0;
    for (int round = 0; round < 60; ++round) {
        SCOPED_TRACE(round);
        QString line = QStringLiteral("Start");
        std::map<int, QStringList> closers; // by the word they follow
        for (int word = 0; line.size() < 200 * 1024; ++word) {
            QString text = QStringLiteral(" plain");
            if (generator.bounded(round % 3 ? 600 : 150) == 0) {
                const auto &element = elements.at(generator.bounded(elements.size()));
                text = QLatin1Char(' ') + element.first + QStringLiteral("plain");
                closers[word + 1 + generator.bounded(round % 2 ? 100 : 1000)].append(element.second);
            } else if (generator.bounded(round % 4 ? 20000 : 3000) == 0) {
                text = QLatin1Char(' ') + strays.at(generator.bounded(strays.size()));
            }
            if (const auto found = closers.find(word); found != closers.end()) {
                text += found->second.join(QString());
                closers.erase(found);
            }
            line += text;
        }
        line += QStringLiteral(" end\n");

        // A line with a mark never closed and little markup may be one part.
        const QList<qsizetype> cuts = ParagraphPieces::cutsInLine(QStringView(line).chopped(1));
        if (cuts.isEmpty())
            continue;
        qsizetype partStart = 0;
        bool atTheBound = false;
        for (const qsizetype at : cuts) {
            atTheBound = atTheBound || at - partStart >= ParagraphPieces::fallbackPiece;
            partStart = at + 1;
        }
        if (atTheBound)
            continue;
        ++wholePages;
        EXPECT_EQ(firstDifference(body(line, true), body(line, false)), "");
    }
    EXPECT_GE(wholePages, 20) << "too few lines were cut only where nothing was open";
}
