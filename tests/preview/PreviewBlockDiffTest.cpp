// Splitting a rendered page into the article's top-level blocks, and the
// blocks an edit changed.
#include "preview/PreviewBlockDiff.h"
#include "preview/PreviewPageScripts.h"

#include "QStringPrinter.h"

#include <QRegularExpression>

#include <gtest/gtest.h>

namespace {

QString page(const QString &blocks, const QString &title = "T")
{
    return "<html><head><title>" + title + "</title><style>p{}</style></head><body>\n"
           "    <article class=\"markdown-body\">\n" + blocks + "\n    </article>\n</body></html>";
}

QStringList blocksOf(const QString &html)
{
    const auto split = PreviewBlockDiff::split(html);
    if (!split)
        return {"<none>"};
    QStringList out;
    for (qsizetype i = 0; i < split->blocks.size(); ++i)
        out << split->block(i).toString();
    return out;
}

TEST(PreviewBlockDiffTest, SplitsTheArticleIntoTopLevelElements)
{
    const struct
    {
        QString body;
        QStringList expected;
    } cases[] = {
        {"<h1 id=\"a\">A</h1>\n<p>x<br>y<img src=\"a>b.png\"></p>\n",
         {"<h1 id=\"a\">A</h1>", "<p>x<br>y<img src=\"a>b.png\"></p>"}},
        {"<hr>\n<div><div><p>n</p></div></div>", {"<hr>", "<div><div><p>n</p></div></div>"}},
        {"<pre><code><span>&lt;/div&gt;</span>\n</code></pre>", {"<pre><code><span>&lt;/div&gt;</span>\n</code></pre>"}},
        {"<script>if (a < b) document.write('</p>');</script><p>z</p>",
         {"<script>if (a < b) document.write('</p>');</script>", "<p>z</p>"}},
        {"<p><svg><path d=\"M0\"/></svg></p>", {"<p><svg><path d=\"M0\"/></svg></p>"}},
        {"", {}},
        {"loose text<p>x</p>", {"<none>"}},
        {"<!-- note --><p>x</p>", {"<none>"}},
        {"<p>never closed", {"<none>"}},
        // A division in a paragraph (an embed's card) closes the paragraph,
        // and its end tag is an empty paragraph of its own, as in a browser.
        {"<p data-source-line=\"3\"><div class=\"embed-note\"><div>A</div><p>a</p></div></p>\n<p>z</p>",
         {"<p data-source-line=\"3\">", "<div class=\"embed-note\"><div>A</div><p>a</p></div>", "</p>", "<p>z</p>"}},
        {"<p>x<table><tr><td>1</td></tr></table></p>", {"<p>x", "<table><tr><td>1</td></tr></table>", "</p>"}},
        {"<ul><li><p><div>in a list</div></p></li></ul>", {"<ul><li><p><div>in a list</div></p></li></ul>"}},
        {"<p>x<div>y</div>loose</p>", {"<none>"}},
        {"<p><em>x<div>y</div></em></p>", {"<none>"}},
    };
    for (const auto &c : cases)
        EXPECT_EQ(blocksOf(page(c.body)), c.expected) << c.body.toStdString();
    EXPECT_EQ(blocksOf("<body><p>no article</p></body>"), QStringList{"<none>"});
}

// A page whose body is kept in pieces is split piece by piece: where every
// piece can be split alone, the blocks are the ones split() finds in the
// whole page; where one cannot, or the page around the pieces is not plain
// article content, there are none (and the page is split whole).
TEST(PreviewBlockDiffTest, PiecesSplitAloneGiveTheWholePagesBlocks)
{
    const struct
    {
        QStringList pieces;
        bool known;
    } cases[] = {
        {{"<h1 id=\"a\">A</h1>\n", "<p>x<br>y</p>\n<hr>\n", "", "<div><p>n</p></div>\n"}, true},
        {{"<script>a('</p>');</script>\n", "<pre><code>&lt;/div&gt;\n</code></pre>\n"}, true},
        {{"<div>\n", "</div>\n"}, false},             // an element across two pieces
        {{"<p>a</p>\n", "</article>\n<p>b</p>\n"}, false}, // ends the article early
        {{"<p>a</p>\n", "loose text\n"}, false},
        {{"<p>a</p>\n", "<script>never closed\n", "</script>\n"}, false},
    };
    for (const auto &c : cases) {
        const QString head = page(QString()).left(page(QString()).indexOf(QLatin1String("\n    </article>")));
        const QString tail = QStringLiteral("\n    </article>\n</body></html>");
        QString whole = head;
        QList<PreviewBlockDiff::Range> blocks;
        bool alone = true;
        for (const QString &piece : c.pieces) {
            const auto elements = PreviewBlockDiff::elementsOf(piece);
            alone = alone && elements;
            for (const PreviewBlockDiff::Range &element : elements.value_or(QList<PreviewBlockDiff::Range>()))
                blocks.append({whole.size() + element.first, whole.size() + element.second});
            whole += piece;
        }
        const qsizetype bodyEnd = whole.size();
        whole += tail;
        EXPECT_EQ(alone, c.known) << c.pieces.join('|').toStdString();
        if (!alone)
            continue;
        const auto fromPieces = PreviewBlockDiff::fromPieces(whole, head.size(), bodyEnd, blocks);
        const auto split = PreviewBlockDiff::split(whole);
        ASSERT_TRUE(fromPieces && split) << c.pieces.join('|').toStdString();
        EXPECT_EQ(fromPieces->blocks, split->blocks);
        EXPECT_EQ(fromPieces->contentStart, split->contentStart);
        EXPECT_EQ(fromPieces->contentEnd, split->contentEnd);
    }

    // Pieces that are not all of the article's content.
    const QString body = QStringLiteral("<p>a</p>\n");
    const QString full = page(body);
    const qsizetype bodyStart = full.indexOf(body);
    const QList<PreviewBlockDiff::Range> blocks{{bodyStart, bodyStart + 8}};
    EXPECT_TRUE(PreviewBlockDiff::fromPieces(full, bodyStart, bodyStart + body.size(), blocks));
    EXPECT_FALSE(PreviewBlockDiff::fromPieces(full, bodyStart + 1, bodyStart + body.size(), blocks));
    EXPECT_FALSE(PreviewBlockDiff::fromPieces(full, bodyStart, bodyStart + 4, blocks));
    EXPECT_FALSE(PreviewBlockDiff::fromPieces(page("<p>before</p>" + body), bodyStart + 13,
                                              bodyStart + 13 + body.size(), blocks));
}

TEST(PreviewBlockDiffTest, FindsTheChangedBlocks)
{
    const QString a = "<p>1</p>\n<p>2</p>\n<p>3</p>\n<p>4</p>";
    const struct
    {
        QString next;
        int start;
        int removeCount;
        QString html;
    } cases[] = {
        {"<p>1</p>\n<p>two</p>\n<p>3</p>\n<p>4</p>", 1, 1, "<p>two</p>"},
        // Put in where nothing went: with the white space before it, or
        // after it at the start, as a fresh page has it.
        {"<p>1</p>\n<p>2</p>\n<p>3</p>\n<p>4</p>\n<p>5</p>", 4, 0, "\n<p>5</p>"},
        {"<p>1</p>\n<p>4</p>", 1, 2, ""},
        {"<p>0</p>\n<p>1</p>\n<p>2</p>\n<p>3</p>\n<p>4</p>", 0, 0, "<p>0</p>\n"},
        {"<p>1</p>\n<p>2a</p>\n<p>2b</p>\n<p>3</p>\n<p>4</p>", 1, 1, "<p>2a</p>\n<p>2b</p>"},
        {a, 4, 0, ""},
    };
    const auto shown = PreviewBlockDiff::split(page(a));
    ASSERT_TRUE(shown);
    for (const auto &c : cases) {
        const auto next = PreviewBlockDiff::split(page(c.next));
        ASSERT_TRUE(next);
        const auto patch = PreviewBlockDiff::diff(*shown, *next);
        ASSERT_TRUE(patch) << c.next.toStdString();
        EXPECT_EQ(patch->oldCount, 4);
        EXPECT_EQ(patch->start, c.start) << c.next.toStdString();
        EXPECT_EQ(patch->removeCount, c.removeCount) << c.next.toStdString();
        EXPECT_EQ(patch->html, c.html);
    }
    // A change outside the article (the title) is not a block edit.
    const auto retitled = PreviewBlockDiff::split(page(a, "Other"));
    EXPECT_FALSE(PreviewBlockDiff::diff(*shown, *retitled));
}

// A long article sent parked: runs of the usual size whose payloads, read
// back in order, are the article's content exactly, with the page around it
// unchanged.
TEST(PreviewBlockDiffTest, AParkedLongArticleCarriesItsContentInRuns)
{
    QStringList blocks;
    for (int i = 0; i < 2 * PreviewPageScripts::RunBlocks + 7; ++i)
        blocks << QStringLiteral("<p data-source-line=\"%1\">Block %1 — é ✓</p>").arg(i + 1);
    const auto split = PreviewBlockDiff::split(page(blocks.join("\n")));
    ASSERT_TRUE(split);
    const QString parked = PreviewPageScripts::parkedLongArticle(*split);

    static const QRegularExpression run(
        QStringLiteral("<div class=\"tp-run\" data-tp-blocks=\"([0-9]+)\"><script type=\"text/x-tp-run\">([A-Za-z0-9+/=]*)</script></div>"));
    QStringList counts;
    QString content;
    qsizetype end = -1;
    for (auto it = run.globalMatch(parked); it.hasNext();) {
        const QRegularExpressionMatch match = it.next();
        if (end < 0)
            EXPECT_EQ(parked.left(match.capturedStart()), split->page.left(split->contentStart));
        counts << match.captured(1);
        content += QString::fromUtf8(QByteArray::fromBase64(match.captured(2).toLatin1()));
        end = match.capturedEnd();
    }
    EXPECT_EQ(counts, QStringList({"50", "50", "7"}));
    EXPECT_EQ(content, split->page.mid(split->contentStart, split->contentEnd - split->contentStart));
    EXPECT_EQ(parked.mid(end), split->page.mid(split->contentEnd));
}

// An article of few blocks but megabytes (a long paragraph in its pieces)
// is long too, and its runs end where they reach RunCharacters; a short
// article of a few long blocks stays as it is.
TEST(PreviewBlockDiffTest, AnArticleOfFewLongBlocksIsSentInRunsOfBoundedLength)
{
    const QString words = QStringLiteral("word ").repeated(int(PreviewPageScripts::RunCharacters / 5 / 2));
    const auto pageOf = [&](int count) {
        QStringList blocks;
        for (int i = 0; i < count; ++i)
            blocks << QStringLiteral("<p data-source-line=\"1\" class=\"tp-piece\">%1 %2</p>").arg(words).arg(i);
        return PreviewBlockDiff::split(page(blocks.join("\n")));
    };
    const auto few = pageOf(3);
    ASSERT_TRUE(few);
    EXPECT_FALSE(PreviewPageScripts::isLongArticle(*few));

    const int count = int(PreviewPageScripts::LongArticleCharacters / words.size()) + 2;
    const auto split = pageOf(count);
    ASSERT_TRUE(split);
    ASSERT_LT(split->blocks.size(), PreviewPageScripts::LongArticleBlocks);
    EXPECT_TRUE(PreviewPageScripts::isLongArticle(*split));

    const QString parked = PreviewPageScripts::parkedLongArticle(*split);
    static const QRegularExpression run(
        QStringLiteral("<div class=\"tp-run\" data-tp-blocks=\"([0-9]+)\"><script type=\"text/x-tp-run\">([A-Za-z0-9+/=]*)</script></div>"));
    QString content;
    int blocks = 0;
    for (auto it = run.globalMatch(parked); it.hasNext();) {
        const QRegularExpressionMatch match = it.next();
        const QString runContent = QString::fromUtf8(QByteArray::fromBase64(match.captured(2).toLatin1()));
        // Two blocks of half the length fit; a third would pass it.
        EXPECT_LE(match.captured(1).toInt(), 2);
        EXPECT_LT(runContent.size(), 2 * PreviewPageScripts::RunCharacters);
        blocks += match.captured(1).toInt();
        content += runContent;
    }
    EXPECT_EQ(blocks, split->blocks.size());
    EXPECT_EQ(content, split->page.mid(split->contentStart, split->contentEnd - split->contentStart));
}

} // namespace
