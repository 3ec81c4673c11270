/*
 * Checks that a long HTML paragraph is cut into a row of smaller paragraphs without losing or
 * breaking anything, and that whatever cannot be cut comes back unchanged. The tests make
 * repeatable text, pass it through the cutter as a single block or inside a page, and use the
 * block scanner to take the result apart again. The scanner is also the measure for the element
 * and block positions that the cutter hands back with its result. Joined together, the insides of
 * the pieces must give the original content, and an edit may disturb only a few pieces.
 */
#include "preview/LongParagraphs.h"

#include "preview/PreviewBlockDiff.h"

#include "QStringPrinter.h"

#include <QRandomGenerator>
#include <QRegularExpression>

#include <gtest/gtest.h>

namespace {

// A paragraph's content of about `characters` characters of words, some
// emphasised, some code, some links, as the renderer writes them.
QString paragraphContent(qsizetype characters, quint32 seed = 7)
{
    // Some entries have spaces inside an element or even inside a tag, as in the link's address. A
    // cutter that split at just any space would break the markup, and the tests would notice.
    static const QStringList words = {
        QStringLiteral("the"),       QStringLiteral("quick"), QStringLiteral("brown"),
        QStringLiteral("fox"),       QStringLiteral("jumps"), QStringLiteral("<em>over</em>"),
        QStringLiteral("<strong>lazy dogs</strong>"),         QStringLiteral("<code>a &lt; b</code>"),
        QStringLiteral("<a href=\"https://example.com/a b\">a link</a>"), QStringLiteral("lorem"),
        QStringLiteral("ipsum"),     QStringLiteral("dolor"), QStringLiteral("&amp;")};
    // A fixed seed gives the same text on each run, so a failure can be repeated.
    QRandomGenerator random(seed);
    QString text;
    // The length includes the markup, and the loop stops only once it is reached, so the content
    // is never shorter than asked for.
    while (text.size() < characters)
        text += words.at(random.bounded(int(words.size()))) + QLatin1Char(' ');
    return text + QStringLiteral("end.");
}

QString paragraph(const QString &content)
{
    return QStringLiteral("<p data-source-line=\"3\">") + content + QStringLiteral("</p>\n");
}

// The pieces' elements of a block's HTML.
QStringList piecesOf(const QString &html)
{
    // A failed scan gives an empty list, which the callers' checks on the number of pieces then
    // catch.
    const auto elements = PreviewBlockDiff::elementsOf(html);
    if (!elements)
        return {};
    QStringList pieces;
    // Each pair is a start and the position just past the end. Text between elements, such as the
    // newline after a paragraph, is left out.
    for (const auto &[from, to] : *elements)
        pieces << html.mid(from, to - from);
    return pieces;
}

// What a piece holds between its tags.
QString innerOf(const QString &piece)
{
    // Cuts after the first closing bracket, the end of the start tag, and drops the 4 characters
    // of the paragraph's end tag. It holds only for a piece that is one paragraph with no such
    // bracket in its attributes.
    return piece.mid(piece.indexOf(QLatin1Char('>')) + 1).chopped(4);
}

} // namespace

TEST(LongParagraphsTest, ALongParagraphComesInPiecesThatHoldItAll)
{
    const QString content = paragraphContent(300 * 1000);
    const QStringList pieces = piecesOf(LongParagraphs::blockInPieces(paragraph(content)).html);
    // Without this, a paragraph left whole or a failed scan would pass through the loop with
    // little or nothing checked.
    ASSERT_GT(pieces.size(), 5);
    QString joined;
    for (qsizetype i = 0; i < pieces.size(); ++i) {
        const QString &piece = pieces.at(i);
        // The class value is left open at its end, so that the last piece, which carries a second
        // class name, matches too.
        const QString start = i == 0 ? QStringLiteral("<p data-source-line=\"3\" class=\"tp-piece") : QStringLiteral("<p class=\"tp-piece");
        EXPECT_TRUE(piece.startsWith(start)) << i;
        EXPECT_EQ(piece.contains(QStringLiteral("tp-piece-last")), i == pieces.size() - 1) << i;
        EXPECT_TRUE(piece.endsWith(QStringLiteral("</p>"))) << i;
        // Every piece is whole markup: its elements are its own.
        EXPECT_EQ(piecesOf(piece).size(), 1) << i;
        const QString inner = innerOf(piece);
        EXPECT_GE(inner.size(), LongParagraphs::shortestPiece) << i;
        EXPECT_LE(inner.size(), LongParagraphs::longestPiece + LongParagraphs::shortestPiece) << i;
        joined += inner;
    }
    // Equality also covers the spaces at the cuts: none may be dropped or doubled where two pieces
    // meet.
    EXPECT_TRUE(joined == content);
    // Only the pieces carry the source line once.
    EXPECT_EQ(pieces.join(QString()).count(QStringLiteral("data-source-line")), 1);
}

TEST(LongParagraphsTest, AnEditChangesThePiecesAroundItOnly)
{
    const QString content = paragraphContent(400 * 1000, 11);
    const QStringList before = piecesOf(LongParagraphs::blockInPieces(paragraph(content)).html);
    ASSERT_GT(before.size(), 8);
    struct Edit
    {
        const char *what;
        qsizetype at;
        QString inserted;
        qsizetype removed;
    };
    // A plain word in the middle, with its space.
    const qsizetype middle = content.indexOf(QStringLiteral(" lorem "), content.size() / 2) + 1;
    const Edit edits[] = {
        {"a word typed in the middle", middle, QStringLiteral("typed "), 0},
        {"a word deleted in the middle", middle, QString(), 6},
        {"a letter typed at the end", content.size(), QStringLiteral("s"), 0},
        {"a word typed at the start", 0, QStringLiteral("Start "), 0},
    };
    for (const Edit &edit : edits) {
        // Replacing works in place, so each edit is made on a fresh copy and compared with the
        // same unedited pieces.
        const QString edited = QString(content).replace(edit.at, edit.removed, edit.inserted);
        const QStringList after = piecesOf(LongParagraphs::blockInPieces(paragraph(edited)).html);
        qsizetype same = 0;
        // Pieces are compared as whole text, tags included, so a piece whose class changed counts
        // as changed.
        for (const QString &piece : after)
            same += before.contains(piece) ? 1 : 0;
        // The edited piece, and the one before it where the edit moved a cut.
        EXPECT_GE(same, before.size() - 3) << edit.what;
        // Moved cuts may add or remove one piece, but must not shift all the later ones.
        EXPECT_LE(std::abs(after.size() - before.size()), 1) << edit.what;
    }
}

TEST(LongParagraphsTest, WhatCannotBeCutSafelyStaysWhole)
{
    // Content of over 300,000 characters is expected in at least six pieces elsewhere, about
    // 50,000 each at most. At 100,000 these cases are long enough to cut, so it is their markup
    // that must keep them whole.
    const QString long1 = paragraphContent(100 * 1000);
    const struct
    {
        const char *what;
        QString html;
    } cases[] = {
        {"a short paragraph", paragraph(paragraphContent(1000))},
        {"a long code block", QStringLiteral("<pre><code>") + QString(100 * 1000, QLatin1Char('x')).replace(7, 1, QLatin1Char(' ')) + QStringLiteral("</code></pre>\n")},
        {"a paragraph with a comment", paragraph(long1 + QStringLiteral("<!-- a > b --> tail"))},
        {"a paragraph with an element left open", paragraph(QStringLiteral("<span>") + long1)},
        {"a paragraph with an end tag of nothing", paragraph(long1 + QStringLiteral("</span> more words"))},
        {"a paragraph of one long element", paragraph(QStringLiteral("<em>") + long1 + QStringLiteral("</em>"))},
        {"a paragraph with a division in it", paragraph(long1 + QStringLiteral("<div>block</div> tail"))},
        {"a paragraph with a picture drawn in it", paragraph(long1 + QStringLiteral("<svg><use href=\"#a\"/></svg> tail"))},
        {"a paragraph with a class of its own", QStringLiteral("<p class=\"x\">") + long1 + QStringLiteral("</p>\n")},
        {"two paragraphs", paragraph(long1) + paragraph(long1)},
    };
    // (Compared as truth values: the texts are too long to print.)
    for (const auto &c : cases)
        EXPECT_TRUE(LongParagraphs::blockInPieces(c.html).html == c.html) << c.what;
}

TEST(LongParagraphsTest, APageIsCutAsItsBlocksAreAndCuttingTwiceChangesNothing)
{
    const QString longBlock = paragraph(paragraphContent(200 * 1000, 5));
    const QString shortBlock = paragraph(QStringLiteral("A short one."));
    const QString head = QStringLiteral("<html><head><style>p{}</style></head><body><article class=\"markdown-body\">\n");
    const QString tail = QStringLiteral("</article></body></html>");
    const QString page = head + shortBlock + longBlock + shortBlock + longBlock + tail;
    const QString pieced = LongParagraphs::blockInPieces(longBlock).html;
    // Makes sure the long block really was cut; otherwise the comparisons below would hold for a
    // cutter that does nothing.
    ASSERT_NE(pieced, longBlock);
    // (Compared as truth values: the texts are too long to print.)
    EXPECT_TRUE(LongParagraphs::pageInPieces(page).page == head + shortBlock + pieced + shortBlock + pieced + tail);
    EXPECT_TRUE(LongParagraphs::blockInPieces(pieced).html == pieced);
    EXPECT_TRUE(LongParagraphs::pageInPieces(LongParagraphs::pageInPieces(page).page).page
                == LongParagraphs::pageInPieces(page).page);
    // A page whose article cannot be followed stays as it is.
    const QString broken = head + QStringLiteral("<div>") + longBlock + tail;
    EXPECT_TRUE(LongParagraphs::pageInPieces(broken).page == broken);
    // A caller must expect a page without block positions in this case.
    EXPECT_FALSE(LongParagraphs::pageInPieces(broken).blocks.has_value());
}

// The elements and blocks that come with the pieces are those a scan of the
// result finds, so that no one needs to scan it again.
TEST(LongParagraphsTest, ThePiecesComeWithTheElementsAndBlocksAScanOfThemFinds)
{
    const QString longBlock = paragraph(paragraphContent(200 * 1000, 5));
    const QString longCode = QStringLiteral("<pre><code>") + QString(100 * 1000, QLatin1Char('x')) + QStringLiteral("</code></pre>\n");
    const QString shortBlock = paragraph(QStringLiteral("A short one."));
    // Covers a block that is cut, two that stay whole, a long paragraph that is not alone, and one
    // behind an element left open.
    const QString blocks[] = {longBlock, longCode, shortBlock, shortBlock + longBlock,
                              QStringLiteral("<span>") + longBlock};
    for (const QString &html : blocks) {
        const LongParagraphs::Block pieced = LongParagraphs::blockInPieces(html);
        // Both sides are optional, so where the scan gives no value the block must come without
        // one too. Only the first 40 characters are printed, as the texts are very long.
        EXPECT_TRUE(pieced.elements == PreviewBlockDiff::elementsOf(pieced.html)) << html.left(40).toStdString();
    }

    const QString head = QStringLiteral("<html><head><style>p{}</style></head><body><article class=\"markdown-body\">\n");
    // The footer after the article makes the end of the content differ from the end of the body.
    const QString tail = QStringLiteral("</article><footer>after</footer></body></html>");
    // The first page also has loose white space between two blocks, which shifts the positions of
    // what follows.
    const QString pages[] = {
        head + shortBlock + longBlock + shortBlock + longCode + QStringLiteral("\n  ") + longBlock + tail,
        head + longBlock + tail,
        head + shortBlock + tail,
        head + shortBlock + longCode + tail,
    };
    for (const QString &page : pages) {
        const LongParagraphs::Page pieced = LongParagraphs::pageInPieces(page);
        const std::optional<PreviewBlockDiff::PageBlocks> scanned = PreviewBlockDiff::split(pieced.page);
        // Both must hold a value before they are dereferenced below.
        ASSERT_TRUE(pieced.blocks && scanned);
        // Compares addresses, not text: the blocks must share the page's own buffer, so that their
        // positions belong to this very string and no second copy of a long page is kept.
        EXPECT_TRUE(pieced.blocks->page.constData() == pieced.page.constData());
        EXPECT_EQ(pieced.blocks->contentStart, scanned->contentStart);
        EXPECT_EQ(pieced.blocks->contentEnd, scanned->contentEnd);
        EXPECT_TRUE(pieced.blocks->blocks == scanned->blocks);
        // Two empty lists would also be equal, so the match above means something only if blocks
        // were found.
        EXPECT_FALSE(pieced.blocks->blocks.isEmpty());
    }
}
