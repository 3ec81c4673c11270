// A long article's blocks grouped in runs the engine may skip off screen:
// nothing may move, and patches and whole-page updates land on the right
// blocks. Pages are compared with the same page shown ungrouped. Every wait
// is bounded.
#include "preview/PreviewPaneCoordinator.h"

#include "PageEvaluation.h"
#include "QStringPrinter.h"
#include "TestSupport.h"

#include <QJsonArray>

#include <algorithm>
#include <QJsonDocument>
#include <QSignalSpy>
#include <QWebEngineView>

#include <gtest/gtest.h>

namespace {

constexpr int TimeoutMs = 60000;

// Margins that collapse in every way a theme's do: between siblings, through
// a quote's paragraphs, unequal on both sides of a boundary.
const char *PageStyle =
    "body { margin: 0; padding: 0 24px; font: 16px/1.5 sans-serif; } "
    "h2 { margin: 24px 0 8px; } p { margin: 0 0 16px; } ul { margin: 0 0 16px; padding-left: 2em; } "
    "blockquote { margin: 0 0 16px; padding: 0 1em; } blockquote p { margin: 8px 0 20px; } "
    "hr { margin: 32px 0; height: 4px; border: 0; background: #888; overflow: hidden; } "
    "pre { margin: 0 0 16px; padding: 8px; overflow: auto; }";

QString block(int line, int kind)
{
    const QString attribute = QStringLiteral(" data-source-line=\"%1\"").arg(line);
    switch (kind % 7) {
    case 0: return QStringLiteral("<h2%1>Section %2</h2>").arg(attribute).arg(line);
    case 1: return QStringLiteral("<p%1>Paragraph %2 with enough words to wrap over more than one line in a "
                                  "column of this width, so that heights differ from block to block.</p>")
            .arg(attribute).arg(line);
    case 2: return QStringLiteral("<ul%1><li>one</li><li>two %2</li></ul>").arg(attribute).arg(line);
    case 3: return QStringLiteral("<blockquote%1><p>Quoted %2</p><p>Second</p></blockquote>").arg(attribute).arg(line);
    case 4: return QStringLiteral("<hr%1>").arg(attribute);
    case 5: return QStringLiteral("<pre%1><code>code %2\nsecond line</code></pre>").arg(attribute).arg(line);
    default: return QStringLiteral("<p%1>Short %2.</p>").arg(attribute).arg(line);
    }
}

QStringList blocks(int count, int firstLine = 1, int kindOffset = 0)
{
    QStringList list;
    for (int i = 0; i < count; ++i)
        list << block(firstLine + i, i + kindOffset);
    return list;
}

QString page(const QStringList &blocks)
{
    return QStringLiteral("<!DOCTYPE html><html><head><style>%1</style></head><body>\n"
                          "<article class=\"markdown-body\">\n%2\n</article>\n</body></html>")
        .arg(QLatin1String(PageStyle), blocks.join('\n'));
}

struct Pane : ShownPreviewPane
{
    bool load(const QString &html)
    {
        QSignalSpy finished(&coordinator, &PreviewPaneCoordinator::pageLoadFinished);
        coordinator.loadHTML(html);
        return waitUntil([&] { return !finished.isEmpty(); }, TimeoutMs) && finished.constLast().at(0).toBool();
    }

    bool update(const QString &html)
    {
        QSignalSpy patched(&coordinator, &PreviewPaneCoordinator::pagePatched);
        coordinator.updateHTML(html);
        return waitUntil([&] { return !patched.isEmpty(); }, TimeoutMs);
    }

    // Every block's source line, place on the page and height, and the
    // page's height: what a reader sees, whether runs are skipped or parked
    // or not (parked runs are brought back first).
    QString geometry()
    {
        return evaluate(QStringLiteral(
                            "window._showAllRuns(); JSON.stringify([document.documentElement.scrollHeight].concat(Array.prototype.map.call("
                            "document.querySelectorAll('[data-source-line]'), function(e) {"
                            "  var r = e.getBoundingClientRect();"
                            "  return [e.getAttribute('data-source-line'), Math.round((r.top + window.pageYOffset) * 4) / 4,"
                            "          Math.round(r.height * 4) / 4, e.textContent.length]; })))"))
            .toString();
    }

    int runCount() { return evaluate(QStringLiteral("document.querySelectorAll('article > .tp-run').length")).toInt(); }

    // Which runs hold their blocks ("1") and which are parked ("0").
    QString heldRuns()
    {
        return evaluate(QStringLiteral("Array.prototype.map.call(document.querySelectorAll('article > .tp-run'),"
                                       " function(r) { return r.childElementCount ? '1' : '0'; }).join('')"))
            .toString();
    }
};

// The same page shown ungrouped: a long one has its runs taken apart again.
QString ungroupedGeometry(const QStringList &blocks)
{
    Pane reference;
    if (!reference.load(page(blocks)))
        return QStringLiteral("reference did not load");
    reference.evaluate(QStringLiteral(
        "window._showAllRuns(); document.querySelectorAll('article > .tp-run').forEach(function(run) {"
        "  while (run.firstChild) run.parentNode.insertBefore(run.firstChild, run);"
        "  run.parentNode.removeChild(run); });"));
    return reference.geometry();
}

TEST(PreviewBlockRunsTest, GroupingMovesNothingAndLongArticlesAreGroupedWhenTheyLoad)
{
    const QStringList shown = blocks(420);
    Pane pane;
    ASSERT_TRUE(pane.load(page(shown)));
    EXPECT_EQ(pane.runCount(), 0); // short enough to stay as it is
    const QString before = pane.geometry();
    ASSERT_TRUE(pane.evaluate(QStringLiteral("window._groupArticle(0)")).toBool());
    EXPECT_EQ(pane.runCount(), 9);
    EXPECT_EQ(pane.geometry(), before);
    // Scrolled to the end and back, with runs skipped on the way.
    pane.evaluate(QStringLiteral("window.scrollTo(0, document.documentElement.scrollHeight)"));
    waitUntil([] { return false; }, 200);
    EXPECT_EQ(pane.geometry(), before);

    // A long article that arrives whole is grouped as it loads; text between
    // its blocks goes along into the runs.
    QStringList longBlocks = blocks(620);
    longBlocks[300] += QStringLiteral("\nLoose text between blocks");
    Pane longPage;
    ASSERT_TRUE(longPage.load(page(longBlocks)));
    EXPECT_TRUE(waitUntil([&] { return longPage.runCount() == 13; }, TimeoutMs));
    EXPECT_TRUE(longPage.evaluate(QStringLiteral("window._showAllRuns(); document.querySelector('article').textContent"
                                                 ".indexOf('Loose text between blocks') > 0"))
                    .toBool());
}

// A paragraph of megabytes comes as a few dozen long pieces: the page
// arrives in runs of a few pieces, parked away from the view, and shows and
// takes a patch as the same page shown whole.
TEST(PreviewBlockRunsTest, AnArticleOfFewLongBlocksArrivesParkedAndShowsAsWhole)
{
    QStringList shown;
    const QString words = QStringLiteral("some <em>words</em> and <a href=\"#x\">a link</a> ").repeated(640);
    for (int i = 0; shown.join(QString()).size() < 1100 * 1000; ++i)
        shown << QStringLiteral("<p data-source-line=\"1\" class=\"tp-piece\">%1piece %2</p>").arg(words).arg(i);
    ASSERT_LT(shown.size(), 100);
    Pane pane;
    ASSERT_TRUE(pane.load(page(shown)));
    EXPECT_GE(pane.runCount(), shown.size() / 3);
    EXPECT_TRUE(pane.heldRuns().contains(QLatin1Char('0')));
    EXPECT_EQ(pane.geometry(), ungroupedGeometry(shown));

    shown[shown.size() / 2].replace(QStringLiteral("piece"), QStringLiteral("edited piece"));
    ASSERT_TRUE(pane.update(page(shown)));
    EXPECT_EQ(pane.geometry(), ungroupedGeometry(shown));
}

TEST(PreviewBlockRunsTest, PatchesLandOnTheRightBlocksAcrossRuns)
{
    QStringList shown = blocks(420);
    Pane pane;
    ASSERT_TRUE(pane.load(page(shown)));
    ASSERT_TRUE(pane.evaluate(QStringLiteral("window._groupArticle(0)")).toBool());

    struct Edit
    {
        const char *name;
        std::function<void(QStringList &)> apply;
    };
    const Edit edits[] = {
        {"a block inside a run", [](QStringList &b) { b[75] = block(76, 1); }},
        {"the first block of a run becomes a heading", [](QStringList &b) { b[100] = block(101, 0); }},
        {"the last block of a run goes", [](QStringList &b) { b.removeAt(149); }},
        {"blocks spanning two runs go", [](QStringList &b) { b.erase(b.begin() + 180, b.begin() + 260); }},
        {"a large paste into one run", [](QStringList &b) {
             const QStringList pasted = blocks(170, 5000, 3);
             for (int i = 0; i < pasted.size(); ++i)
                 b.insert(20 + i, pasted[i]);
         }},
        {"typing at the end", [](QStringList &b) { b.last() = block(9999, 1); }},
        {"appended at the end", [](QStringList &b) { b << block(10000, 3) << block(10001, 0); }},
        {"the first block", [](QStringList &b) { b[0] = block(1, 4); }},
        // All of a run's blocks, and the run with them.
        {"a whole run", [](QStringList &b) { b.erase(b.begin() + 300, b.begin() + 352); }},
    };
    for (const Edit &edit : edits) {
        edit.apply(shown);
        ASSERT_TRUE(pane.update(page(shown))) << edit.name;
        EXPECT_EQ(pane.geometry(), ungroupedGeometry(shown)) << edit.name;
    }
    // The paste was split into runs of its own size again.
    EXPECT_EQ(pane.evaluate(QStringLiteral("Array.prototype.every.call(document.querySelectorAll('article > .tp-run'),"
                                           " function(r) { return r.childElementCount <= 100; })"))
                  .toBool(),
              true);
}

TEST(PreviewBlockRunsTest, TheWholePageStillArrivesWhenThePageIsNotAsBelieved)
{
    QStringList shown = blocks(420);
    Pane pane;
    ASSERT_TRUE(pane.load(page(shown)));
    ASSERT_TRUE(pane.evaluate(QStringLiteral("window._groupArticle(0)")).toBool());
    pane.evaluate(QStringLiteral("document.querySelector('article').appendChild(document.createElement('div'))"));
    shown[10] = block(11, 0);
    shown.removeAt(200);
    shown.insert(300, block(3000, 5));
    ASSERT_TRUE(pane.update(page(shown)));
    EXPECT_EQ(pane.geometry(), ungroupedGeometry(shown));
    EXPECT_GT(pane.runCount(), 0);
}

TEST(PreviewBlockRunsTest, RunsFarFromTheViewAreParkedAndComeBackWhenNeeded)
{
    QStringList shown = blocks(1000);
    Pane pane;
    ASSERT_TRUE(pane.load(page(shown)));
    ASSERT_TRUE(waitUntil([&] { return pane.heldRuns().startsWith('1'); }, TimeoutMs));
    const auto parkedAt = [&](const QString &held, int from, int to) {
        return held.mid(from, to - from) == QString(to - from, '0');
    };
    EXPECT_EQ(pane.runCount(), 20);
    EXPECT_TRUE(parkedAt(pane.heldRuns(), 10, 20)) << pane.heldRuns().toStdString(); // only the top is laid out

    // Scrolled to the end: the end comes back, the top is parked.
    pane.evaluate(QStringLiteral("window.scrollTo(0, document.documentElement.scrollHeight)"));
    ASSERT_TRUE(waitUntil([&] { return pane.heldRuns().endsWith('1') && pane.heldRuns().startsWith('0'); }, TimeoutMs))
        << pane.heldRuns().toStdString();

    // A patch into a parked run, and one spanning a parked and a held run.
    shown[120] = block(121, 0);
    ASSERT_TRUE(pane.update(page(shown)));
    shown.erase(shown.begin() + 880, shown.begin() + 960);
    ASSERT_TRUE(pane.update(page(shown)));
    EXPECT_EQ(pane.geometry(), ungroupedGeometry(shown));

    // The last block of a run in view changes, and with it the margin the
    // next run's top meets (one that begins with a top margin of its own).
    const int lastLine = pane.evaluate(QStringLiteral(
                                           "(function() { window._showAllRuns();"
                                           " var runs = document.querySelectorAll('article > .tp-run');"
                                           " for (var k = runs.length - 2; k >= 0; --k) {"
                                           "   var next = runs[k + 1].firstElementChild;"
                                           "   if (runs[k].lastElementChild && next && /^(H2|HR)$/.test(next.tagName))"
                                           "     return runs[k].lastElementChild.getAttribute('data-source-line'); }"
                                           " return -1; })()"))
                             .toInt();
    const auto lastAt = std::find_if(shown.begin(), shown.end(), [&](const QString &b) {
        return b.contains(QStringLiteral(" data-source-line=\"%1\"").arg(lastLine));
    });
    ASSERT_NE(lastAt, shown.end()) << lastLine;
    // A heading's bottom margin is the only one of 8 pixels.
    *lastAt = lastAt->startsWith(QLatin1String("<h2")) ? block(lastLine, 1) : block(lastLine, 0);
    ASSERT_TRUE(pane.update(page(shown)));
    EXPECT_EQ(pane.geometry(), ungroupedGeometry(shown));

    // Parked again out of view; a whole-page update reaches the parked runs too.
    pane.evaluate(QStringLiteral("window.scrollTo(0, document.documentElement.scrollHeight)"));
    ASSERT_TRUE(waitUntil([&] { return pane.heldRuns().startsWith('0'); }, TimeoutMs));
    pane.evaluate(QStringLiteral("document.querySelector('article').appendChild(document.createElement('div'))"));
    shown[30] = block(31, 5);
    shown.insert(500, block(5000, 3));
    ASSERT_TRUE(pane.update(page(shown)));
    EXPECT_EQ(pane.geometry(), ungroupedGeometry(shown));

    // A jump to a source line in a parked run finds the line itself.
    pane.evaluate(QStringLiteral("window.scrollTo(0, document.documentElement.scrollHeight)"));
    ASSERT_TRUE(waitUntil([&] { return pane.heldRuns().startsWith('0'); }, TimeoutMs));
    pane.coordinator.scrollToSourceLine(40);
    EXPECT_TRUE(waitUntil(
        [&] {
            return pane.evaluate(QStringLiteral("(function() { var e = document.querySelector('[data-source-line=\"40\"]');"
                                                " return !!e && Math.abs(e.getBoundingClientRect().top) < 2; })()"))
                .toBool();
        },
        TimeoutMs));

    // A link within the page to a block in a parked run (a footnote, the
    // table of contents) still reaches it.
    shown[1] = QStringLiteral("<p data-source-line=\"2\"><a href=\"#far-away\">Far away</a></p>");
    shown[700] = QStringLiteral("<h2 id=\"far-away\" data-source-line=\"701\">Far away</h2>");
    ASSERT_TRUE(pane.update(page(shown)));
    pane.evaluate(QStringLiteral("window.scrollTo(0, 0)"));
    ASSERT_TRUE(waitUntil([&] { return pane.heldRuns().startsWith('1') && pane.heldRuns().endsWith('0'); }, TimeoutMs));
    ASSERT_FALSE(pane.evaluate(QStringLiteral("!!document.getElementById('far-away')")).toBool());
    pane.evaluate(QStringLiteral("document.querySelector('a[href=\"#far-away\"]').click()"));
    EXPECT_TRUE(waitUntil(
        [&] {
            return pane.evaluate(QStringLiteral("(function() { var e = document.getElementById('far-away');"
                                                " return !!e && Math.abs(e.getBoundingClientRect().top) < 40; })()"))
                .toBool();
        },
        TimeoutMs));
}

} // namespace
