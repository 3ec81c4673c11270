// The preview host in a real (offscreen) web view: loading through the scheme,
// the in-place patch, and what pages and links may not do. Every wait is
// bounded.
#include "preview/PreviewPaneCoordinator.h"
#include "preview/PreviewWebPage.h"

#include "PageEvaluation.h"
#include "QStringPrinter.h"
#include "TestSupport.h"

#include <QFile>
#include <QFileInfo>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>
#include <QWebEngineView>

#include <gtest/gtest.h>

#include <memory>
#include <utility>

namespace {

// Generous: a limit is only reached when something is wrong, never on a busy machine.
constexpr int LoadTimeoutMs = 60000;

struct Pane : ShownPreviewPane
{
    bool loadAndWait(const QString &html, bool update = false)
    {
        QSignalSpy finished(&coordinator, &PreviewPaneCoordinator::pageLoadFinished);
        if (update)
            coordinator.updateHTML(html);
        else
            coordinator.loadHTML(html);
        if (!waitUntil([&] { return !finished.isEmpty(); }, LoadTimeoutMs) || !finished.constLast().at(0).toBool())
            return false;
        // A reload restores the saved scroll position shortly after it finishes;
        // let that happen (and run in the page) before the test scrolls itself.
        if (update) {
            QTest::qWait(250);
            evaluate(QStringLiteral("0"));
        }
        return true;
    }
};

QString tallPage(const QString &style, int version)
{
    QString body;
    for (int i = 1; i <= 200; ++i)
        body += QStringLiteral("<p data-source-line=\"%1\" style=\"height:40px\">Paragraph %1</p>\n").arg(i);
    return QStringLiteral("<!DOCTYPE html><html><head><style>%1</style></head><body>%2<p id=\"v%3\">v</p></body></html>")
        .arg(style, body)
        .arg(version);
}

TEST(PreviewPaneTest, LoadsAPageLargerThanTwoMegabytesThroughTheScheme)
{
    Pane pane;
    // Large to send but cheap to show: the filler is never laid out, so the
    // load costs the same on a busy machine as on an idle one.
    const QString filler = QStringLiteral("word ").repeated(640 * 1024);
    const QString page = QStringLiteral("<html><head><style>p{}</style></head><body><div style=\"display:none\">%1</div>"
                                        "<p id=\"end\">é end</p></body></html>")
                             .arg(filler);
    ASSERT_TRUE(pane.loadAndWait(page));
    EXPECT_EQ(pane.coordinator.page()->url().scheme(), "tallowpress");
    EXPECT_EQ(pane.evaluate("document.getElementById('end').textContent").toString(), "é end");
    EXPECT_GT(pane.evaluate("document.body.textContent.length").toDouble(), 3.0 * 1024 * 1024);
}

TEST(PreviewPaneTest, PatchesInPlaceKeepingTheScrollAndReloadsWhenTheStyleChanges)
{
    Pane pane;
    const QString style = "body { margin: 0; }";
    ASSERT_TRUE(pane.loadAndWait(tallPage(style, 1)));

    pane.evaluate("window.scrollTo(0, 1500)");
    ASSERT_TRUE(waitUntil([&] { return pane.evaluate("window.pageYOffset").toInt() == 1500; }, LoadTimeoutMs));

    QSignalSpy loads(pane.coordinator.page(), &QWebEnginePage::loadStarted);
    QSignalSpy patched(&pane.coordinator, &PreviewPaneCoordinator::pagePatched);
    // Also the first update after a full load.
    pane.coordinator.updateHTML(tallPage(style, 3));
    ASSERT_TRUE(waitUntil([&] { return !patched.isEmpty(); }, LoadTimeoutMs));
    EXPECT_TRUE(loads.isEmpty());
    EXPECT_TRUE(pane.evaluate("document.getElementById('v3') !== null").toBool());
    EXPECT_EQ(pane.evaluate("window.pageYOffset").toInt(), 1500);
    // The injected hover box survives the patch.
    EXPECT_EQ(pane.evaluate("document.querySelectorAll('.wikilink-preview').length").toInt(), 1);

    ASSERT_TRUE(pane.loadAndWait(tallPage("body { margin: 0; color: red; }", 4), true));
    EXPECT_EQ(loads.size(), 1);
    EXPECT_TRUE(waitUntil([&] { return std::abs(pane.evaluate("window.pageYOffset").toInt() - 1500) <= 2; }, LoadTimeoutMs));
}

TEST(PreviewPaneTest, PagesArrivingDuringPatchesAndReloadsEndOnTheNewest)
{
    // Typing while pages arrive faster than the page takes them, across a
    // reload (a style change): whatever is in flight, the newest page is the
    // one that stays, never one a late answer from an older page brings back.
    Pane pane;
    const QString style = "body { margin: 0; }";
    const QString restyled = "body { margin: 0; color: navy; }";
    ASSERT_TRUE(pane.loadAndWait(tallPage(style, 1)));

    pane.coordinator.updateHTML(tallPage(style, 2));    // patched
    pane.coordinator.updateHTML(tallPage(style, 3));    // waits for that patch
    pane.coordinator.updateHTML(tallPage(restyled, 4)); // reloads
    pane.coordinator.updateHTML(tallPage(restyled, 5)); // arrives while loading
    const auto settledOn = [&](int version) {
        return !pane.coordinator.isLoadingContent()
            && pane.evaluate(QStringLiteral("document.getElementById('v%1') !== null").arg(version)).toBool();
    };
    ASSERT_TRUE(waitUntil([&] { return settledOn(5); }, LoadTimeoutMs));
    pane.coordinator.updateHTML(tallPage(restyled, 6)); // patched again
    ASSERT_TRUE(waitUntil([&] { return settledOn(6); }, LoadTimeoutMs));
    // Late answers have all come back by now; the page still shows the newest.
    QTest::qWait(300);
    EXPECT_TRUE(settledOn(6));
    EXPECT_EQ(pane.evaluate("document.querySelectorAll('[id^=v]').length").toInt(), 1);
}

TEST(PreviewPaneTest, PagesArrivingDuringALoadWaitForItInsteadOfStartingItAgain)
{
    // A long page loads for longer than keys come: restarting the load for
    // every newer page would never show any. The load finishes, then the
    // newest page goes in.
    Pane pane;
    const QString style = "body { margin: 0; }";
    const QString restyled = "body { margin: 0; color: navy; }";
    ASSERT_TRUE(pane.loadAndWait(tallPage(style, 1)));
    QSignalSpy loads(pane.coordinator.page(), &QWebEnginePage::loadStarted);
    QSignalSpy patched(&pane.coordinator, &PreviewPaneCoordinator::pagePatched);
    pane.coordinator.updateHTML(tallPage(restyled, 2)); // reloads
    for (int version = 3; version <= 6; ++version)
        pane.coordinator.updateHTML(tallPage(restyled, version));
    ASSERT_TRUE(waitUntil([&] {
        return !pane.coordinator.isLoadingContent() && !patched.isEmpty()
            && pane.evaluate("document.getElementById('v6') !== null").toBool();
    }, LoadTimeoutMs));
    EXPECT_EQ(loads.size(), 1);
    EXPECT_EQ(pane.evaluate("document.querySelectorAll('[id^=v]').length").toInt(), 1);
}

TEST(PreviewPaneTest, APageWaitingForALoadNeverReplacesAStandalonePageLoadedAfter)
{
    Pane pane;
    const QString style = "body { margin: 0; }";
    ASSERT_TRUE(pane.loadAndWait(tallPage(style, 1)));
    pane.coordinator.updateHTML(tallPage("body { margin: 0; color: navy; }", 2)); // reloads
    pane.coordinator.updateHTML(tallPage("body { margin: 0; color: navy; }", 3)); // waits for it
    QSignalSpy finished(&pane.coordinator, &PreviewPaneCoordinator::pageLoadFinished);
    pane.coordinator.loadStandalonePage("<html><body><p id=\"grid\">grid</p></body></html>");
    ASSERT_TRUE(waitUntil([&] {
        return !pane.coordinator.isLoadingContent()
            && pane.evaluate("document.getElementById('grid') !== null").toBool();
    }, LoadTimeoutMs));
    QTest::qWait(300);
    EXPECT_TRUE(pane.evaluate("document.getElementById('grid') !== null").toBool());
    EXPECT_FALSE(pane.coordinator.isLoadingContent());
}

TEST(PreviewPaneTest, ADocumentsOwnHTMLKeepsItsScrollAcrossReloadsWithoutScriptsOrBridge)
{
    Pane pane;
    pane.coordinator.setShowsProgramPage(false);
    // The program reads and sets the position in a world of its own: the
    // page's own world runs nothing.
    const auto inOwnWorld = [&](const QString &script) {
        return evaluateInPage(&pane.coordinator, script, LoadTimeoutMs, QWebEngineScript::ApplicationWorld);
    };
    const QString style = "body { margin: 0; }";
    ASSERT_TRUE(pane.loadAndWait(tallPage(style, 1)));
    inOwnWorld("document.documentElement.scrollTop = 1500");
    ASSERT_TRUE(waitUntil([&] { return inOwnWorld("document.documentElement.scrollTop").toInt() == 1500; },
                          LoadTimeoutMs));

    QSignalSpy loads(pane.coordinator.page(), &QWebEnginePage::loadStarted);
    ASSERT_TRUE(pane.loadAndWait(tallPage(style, 2), true));
    EXPECT_EQ(loads.size(), 1);
    EXPECT_TRUE(inOwnWorld("document.getElementById('v2') !== null").toBool());
    EXPECT_TRUE(waitUntil([&] { return std::abs(inOwnWorld("window.pageYOffset").toInt() - 1500) <= 2; },
                          LoadTimeoutMs));
    EXPECT_FALSE(pane.evaluate("typeof window.webkit").isValid());
}

TEST(PreviewPaneTest, AHiddenPageIsLetGoAndBuiltAgainFromTheNewestPageAtItsScrollPosition)
{
    Pane pane;
    pane.coordinator.setParkDelay(0);
    const QString style = "body { margin: 0; }";
    ASSERT_TRUE(pane.loadAndWait(tallPage(style, 1)));
    pane.evaluate("window.scrollTo(0, 1500)");
    ASSERT_TRUE(waitUntil([&] { return pane.evaluate("window.pageYOffset").toInt() == 1500; }, LoadTimeoutMs));
    const qint64 renderer = pane.coordinator.page()->renderProcessPid();
    ASSERT_GT(renderer, 0);

    pane.view.hide();
    ASSERT_TRUE(waitUntil([&] { return pane.coordinator.isParked(); }, LoadTimeoutMs));
    EXPECT_EQ(pane.coordinator.page()->lifecycleState(), QWebEnginePage::LifecycleState::Discarded);
    // The renderer goes with all it held (the pane's pages have it to themselves).
    EXPECT_TRUE(waitUntil([&] { return !QFileInfo::exists(QStringLiteral("/proc/%1/cmdline").arg(renderer))
                                       || QFile(QStringLiteral("/proc/%1/cmdline").arg(renderer)).size() == 0; },
                          LoadTimeoutMs));

    // Pages that come meanwhile load nothing; the newest is the one shown.
    QSignalSpy loads(pane.coordinator.page(), &QWebEnginePage::loadStarted);
    pane.coordinator.updateHTML(tallPage(style, 2));
    pane.coordinator.updateHTML(tallPage(style, 3));
    waitUntil([] { return false; }, 300);
    EXPECT_TRUE(loads.isEmpty());
    EXPECT_FALSE(pane.coordinator.isShowingProgramPage());

    QSignalSpy finished(&pane.coordinator, &PreviewPaneCoordinator::pageLoadFinished);
    pane.view.show();
    ASSERT_TRUE(waitUntil([&] { return !finished.isEmpty(); }, LoadTimeoutMs));
    EXPECT_TRUE(finished.constFirst().at(0).toBool());
    EXPECT_FALSE(pane.coordinator.isParked());
    EXPECT_TRUE(pane.evaluate("document.getElementById('v3') !== null").toBool());
    EXPECT_TRUE(waitUntil([&] { return std::abs(pane.evaluate("window.pageYOffset").toInt() - 1500) <= 2; },
                          LoadTimeoutMs));

    // And it is patched in place again.
    QSignalSpy patched(&pane.coordinator, &PreviewPaneCoordinator::pagePatched);
    pane.coordinator.updateHTML(tallPage(style, 4));
    ASSERT_TRUE(waitUntil([&] { return !patched.isEmpty(); }, LoadTimeoutMs));
    EXPECT_TRUE(pane.evaluate("document.getElementById('v4') !== null").toBool());
}

TEST(PreviewPaneTest, AHiddenPageBeingPatchedWhenItsTimeComesIsLetGoOnceThePatchIsIn)
{
    // A preview hidden while its note is typed into is still patched; one
    // busy when its time came kept its renderer until shown again.
    Pane pane;
    const QString style = "body { margin: 0; }";
    ASSERT_TRUE(pane.loadAndWait(tallPage(style, 1)));
    pane.coordinator.setParkDelay(0);
    QSignalSpy patched(&pane.coordinator, &PreviewPaneCoordinator::pagePatched);
    pane.view.hide();
    pane.coordinator.updateHTML(tallPage(style, 2));
    ASSERT_TRUE(waitUntil([&] { return pane.coordinator.isParked(); }, LoadTimeoutMs));
    EXPECT_EQ(patched.size(), 1);
    EXPECT_EQ(pane.coordinator.page()->lifecycleState(), QWebEnginePage::LifecycleState::Discarded);

    QSignalSpy finished(&pane.coordinator, &PreviewPaneCoordinator::pageLoadFinished);
    pane.view.show();
    ASSERT_TRUE(waitUntil([&] { return !finished.isEmpty(); }, LoadTimeoutMs));
    EXPECT_TRUE(pane.evaluate("document.getElementById('v2') !== null").toBool());
}

TEST(PreviewPaneTest, APageShownAgainBeforeItsTimeIsKept)
{
    Pane pane;
    pane.coordinator.setParkDelay(60000);
    ASSERT_TRUE(pane.loadAndWait(tallPage("p {}", 1)));
    QSignalSpy loads(pane.coordinator.page(), &QWebEnginePage::loadStarted);
    pane.view.hide();
    waitUntil([] { return false; }, 200);
    pane.view.show();
    waitUntil([] { return false; }, 200);
    EXPECT_FALSE(pane.coordinator.isParked());
    EXPECT_TRUE(loads.isEmpty());
    EXPECT_TRUE(pane.coordinator.isShowingProgramPage());
}

// Runs the event loop until a page loaded before this call has had its
// return to the saved place, due 0.05 s after the load, made or dropped:
// timers fire in the order they fall due, and a script the page is sent
// later runs after that return's.
void letTheReturnToThePlaceRun()
{
    bool passed = false;
    QTimer::singleShot(250, Qt::PreciseTimer, [&passed] { passed = true; });
    waitUntil([&] { return passed; }, LoadTimeoutMs);
}

TEST(PreviewPaneTest, TheEditorsPlaceRightAfterAReloadIsNotUndoneByTheReturnToTheOldPlace)
{
    Pane pane;
    ASSERT_TRUE(pane.loadAndWait(tallPage("body { margin: 0; }", 1)));
    // A style of its own reloads the page, to go back to its top once loaded;
    // the editor sends it half-way down as soon as it is there.
    QSignalSpy finished(&pane.coordinator, &PreviewPaneCoordinator::pageLoadFinished);
    QObject::connect(&pane.coordinator, &PreviewPaneCoordinator::pageLoadFinished, &pane.coordinator,
                     [&pane] { pane.coordinator.scrollToPercentage(0.5); }, Qt::SingleShotConnection);
    pane.coordinator.updateHTML(tallPage("body { margin: 0; color: red; }", 2));
    ASSERT_TRUE(waitUntil([&] { return !finished.isEmpty(); }, LoadTimeoutMs));
    ASSERT_TRUE(finished.constFirst().at(0).toBool());
    letTheReturnToThePlaceRun();
    EXPECT_NEAR(pane.evaluate("window._scrollFraction()").toDouble(), 0.5, 0.01);
}

TEST(PreviewPaneTest, APageLetGoBeforeItWentBackToItsPlaceIsBuiltAgainThere)
{
    // The same paragraphs again, or with 30 more above them: the page is
    // built again at the paragraph that was at the top, not at its fraction.
    for (const int added : {0, 30}) {
        SCOPED_TRACE(added);
        Pane pane;
        pane.coordinator.setParkDelay(0);
        // The paragraphs in an article, as a note's page has them; `added`
        // more above them.
        const auto articlePage = [](const QString &style, int version, int added) {
            QString above;
            for (int i = 1; i <= added; ++i)
                above += QStringLiteral("<p style=\"height:40px\">Added %1</p>\n").arg(i);
            return tallPage(style, version)
                .replace(QLatin1String("<body>"), QLatin1String("<body><article>") + above)
                .replace(QLatin1String("</body>"), QLatin1String("</article></body>"));
        };
        ASSERT_TRUE(pane.loadAndWait(articlePage("body { margin: 0; }", 1, 0)));
        pane.evaluate("window.scrollTo(0, 1500)");
        ASSERT_TRUE(waitUntil([&] { return pane.evaluate("window.pageYOffset").toInt() == 1500; }, LoadTimeoutMs));
        const QString topParagraph = QStringLiteral("document.elementFromPoint(100, 30).textContent");
        const QString before = pane.evaluate(topParagraph).toString();
        ASSERT_TRUE(before.startsWith(QLatin1String("Paragraph ")));
        // Reloaded for a new style, and hidden the moment it is there (its
        // tab left at once): let go while still at the top of the new load.
        // The page is busy for a moment then (a busy machine), so that the
        // answer to the read of its place comes after the return to the
        // place went out to it.
        QObject::connect(&pane.coordinator, &PreviewPaneCoordinator::pageLoadFinished, &pane.view,
                         [&pane] {
                             pane.view.hide();
                             pane.coordinator.page()->runJavaScript(
                                 QStringLiteral("for (const end = Date.now() + 500; Date.now() < end;) {}"));
                         },
                         Qt::SingleShotConnection);
        pane.coordinator.updateHTML(articlePage("body { margin: 0; color: red; }", 2, added));
        ASSERT_TRUE(waitUntil([&] { return pane.coordinator.isParked(); }, LoadTimeoutMs));

        // Behind for longer than that return would have waited.
        letTheReturnToThePlaceRun();

        QSignalSpy finished(&pane.coordinator, &PreviewPaneCoordinator::pageLoadFinished);
        pane.view.show();
        ASSERT_TRUE(waitUntil([&] { return !finished.isEmpty(); }, LoadTimeoutMs));
        ASSERT_TRUE(finished.constFirst().at(0).toBool());
        waitUntil([&] { return pane.evaluate(topParagraph).toString() == before; }, LoadTimeoutMs);
        EXPECT_EQ(pane.evaluate(topParagraph).toString(), before);
    }
}

// A page whose every pixel tells where it is and which page it is: paragraph
// i (40 px high, of no text) is drawn in red i, the page's version in blue.
QString placedPage(int version)
{
    QString body;
    for (int i = 1; i <= 200; ++i)
        body += QStringLiteral("<p style=\"height:40px;margin:0;background:rgb(%1,100,%2)\"></p>\n").arg(i).arg(version * 50);
    return QStringLiteral("<!DOCTYPE html><html><head><style>body { margin: 0; } /* %1 */</style></head>"
                          "<body>%2</body></html>")
        .arg(version)
        .arg(body);
}

// What the view shows at its top left: {version, paragraph}, {0, 0} for
// anything else (a blank page).
std::pair<int, int> shownPlace(QWebEngineView &view)
{
    const QColor colour = view.grab(QRect(20, 5, 1, 1)).toImage().pixelColor(0, 0);
    if (colour.green() != 100 || colour.blue() % 50 != 0)
        return {0, 0};
    return {colour.blue() / 50, colour.red()};
}

TEST(PreviewPaneTest, AFreshLoadShowsTheOldPageUntilTheNewOneIsDrawnAtItsPlace)
{
    // A note's page, and a document's own HTML (loaded fresh at every edit).
    for (const bool programPage : {true, false}) {
        SCOPED_TRACE(programPage ? "program page" : "document's own HTML");
        Pane pane;
        pane.coordinator.setShowsProgramPage(programPage);
        ASSERT_TRUE(pane.loadAndWait(placedPage(1)));
        evaluateInPage(&pane.coordinator, "window.scrollTo(0, 1500)", LoadTimeoutMs, QWebEngineScript::ApplicationWorld);
        // 1500 px down, paragraph 38 is at the top.
        const std::pair<int, int> before{1, 38};
        ASSERT_TRUE(waitUntil([&] { return shownPlace(pane.view) == before; }, LoadTimeoutMs));

        // Another style: loaded fresh, and taken back to the place.
        QSignalSpy finished(&pane.coordinator, &PreviewPaneCoordinator::pageLoadFinished);
        pane.coordinator.updateHTML(placedPage(2));
        const std::pair<int, int> after{2, 38};
        QList<std::pair<int, int>> shown{before};
        const auto note = [&] {
            const std::pair<int, int> now = shownPlace(pane.view);
            if (now != shown.constLast())
                shown << now;
            return now;
        };
        ASSERT_TRUE(waitUntil([&] { return note() == after && !finished.isEmpty(); }, LoadTimeoutMs));
        // And it stays there.
        letTheReturnToThePlaceRun();
        waitUntil([&] { return note() != after; }, 300);
        // Page and paragraph of every frame, 0 for a blank one.
        QStringList frames;
        for (const auto &[version, paragraph] : shown)
            frames << QStringLiteral("page %1 at %2").arg(version).arg(paragraph);
        EXPECT_EQ(frames.join(QStringLiteral(", ")), "page 1 at 38, page 2 at 38");
    }
}

// Paragraphs `from` to `to`, each with its source line.
QStringList paragraphs(int from, int to)
{
    QStringList blocks;
    for (int i = from; i <= to; ++i)
        blocks << QStringLiteral("<p data-source-line=\"%1\">Paragraph %1</p>").arg(i);
    return blocks;
}

QString articlePage(const QStringList &blocks)
{
    return "<!DOCTYPE html><html><head><style>body { margin: 0; } p { height: 40px; }</style></head><body>\n"
           "<article class=\"markdown-body\">\n" + blocks.join('\n') + "\n</article>\n</body></html>";
}

TEST(PreviewPaneTest, SendsOnlyTheChangedBlocksAndFallsBackToTheWholePage)
{
    Pane pane;
    QStringList blocks = paragraphs(1, 100);
    ASSERT_TRUE(pane.loadAndWait(articlePage(blocks)));
    pane.evaluate("window.scrollTo(0, 1200)");
    ASSERT_TRUE(waitUntil([&] { return pane.evaluate("window.pageYOffset").toInt() == 1200; }, LoadTimeoutMs));
    // Marks a block the edit does not touch: a block patch leaves it alone.
    pane.evaluate("document.querySelector('[data-source-line=\"5\"]').setAttribute('data-kept', '1')");

    auto patchWith = [&](const QStringList &next) {
        QSignalSpy patched(&pane.coordinator, &PreviewPaneCoordinator::pagePatched);
        pane.coordinator.updateHTML(articlePage(next));
        return waitUntil([&] { return !patched.isEmpty(); }, LoadTimeoutMs);
    };
    blocks[49] = "<p data-source-line=\"50\">Changed é</p><h2>New</h2>";
    blocks.removeAt(10);
    ASSERT_TRUE(patchWith(blocks));
    EXPECT_EQ(pane.evaluate("document.querySelector('article').children.length").toInt(), 100);
    EXPECT_EQ(pane.evaluate("document.querySelector('article').textContent.indexOf('Changed é') > 0").toBool(), true);
    EXPECT_EQ(pane.evaluate("document.querySelector('[data-source-line=\"11\"]')").isNull(), true);
    EXPECT_EQ(pane.evaluate("document.querySelector('[data-kept]') !== null").toBool(), true);
    EXPECT_EQ(pane.evaluate("window.pageYOffset").toInt(), 1200);

    // The editor's top line brings the block of the largest line not after it
    // to the top, in the patched page; line 11 is gone, so 11 finds line 10.
    const struct
    {
        int line;
        const char *topLine;
    } lines[] = {{60, "60"}, {11, "10"}, {0, "10"}};
    for (const auto &c : lines) {
        pane.coordinator.scrollToSourceLine(c.line);
        const QString probe = QStringLiteral("Math.abs(document.querySelector('[data-source-line=\"%1\"]')"
                                             ".getBoundingClientRect().top) < 1").arg(QLatin1String(c.topLine));
        EXPECT_TRUE(waitUntil([&] { return pane.evaluate(probe).toBool(); }, LoadTimeoutMs)) << c.line;
    }

    // The page no longer holds the blocks the program believes it shows: the
    // whole page goes instead, and the result is still the new page.
    pane.evaluate("document.querySelector('article').appendChild(document.createElement('div'))");
    blocks[0] = "<p data-source-line=\"1\">First changed</p>";
    ASSERT_TRUE(patchWith(blocks));
    EXPECT_EQ(pane.evaluate("document.querySelector('article').children.length").toInt(), 100);
    EXPECT_EQ(pane.evaluate("document.querySelector('article').firstElementChild.textContent").toString(),
              "First changed");
}

TEST(PreviewPaneTest, TheEditorsPlaceIsTakenAgainOnceThePageMovedOrChanged)
{
    // Typing reports the same place at every key; the page must still come
    // back to it after it was scrolled away or grew.
    Pane pane;
    QStringList blocks = paragraphs(1, 100);
    ASSERT_TRUE(pane.loadAndWait(articlePage(blocks)));
    const auto fraction = [&] { return pane.evaluate("window._scrollFraction()").toDouble(); };
    const auto near = [&](double expected) {
        return waitUntil([&] { return std::abs(fraction() - expected) < 0.01; }, LoadTimeoutMs);
    };

    pane.coordinator.scrollToPercentage(0.5);
    ASSERT_TRUE(near(0.5));
    ASSERT_TRUE(waitUntil([&] { return std::abs(pane.coordinator.scrollFraction() - 0.5) < 0.01; }, LoadTimeoutMs));
    // Moved by something else than the editor (a script, a find), the page
    // reports it; the same place from the editor takes it back.
    pane.evaluate("window.scrollTo(0, 0)");
    ASSERT_TRUE(waitUntil([&] { return pane.coordinator.scrollFraction() == 0; }, LoadTimeoutMs));
    pane.coordinator.scrollToPercentage(0.5);
    EXPECT_TRUE(near(0.5));

    // The page grows by a patch: the same fraction is a new place.
    pane.coordinator.scrollToPercentage(1.0);
    ASSERT_TRUE(near(1.0));
    blocks << paragraphs(101, 200);
    QSignalSpy patched(&pane.coordinator, &PreviewPaneCoordinator::pagePatched);
    pane.coordinator.updateHTML(articlePage(blocks));
    ASSERT_TRUE(waitUntil([&] { return !patched.isEmpty(); }, LoadTimeoutMs));
    pane.coordinator.scrollToPercentage(1.0);
    EXPECT_TRUE(near(1.0));
}

TEST(PreviewPaneTest, HearsItsOwnPageButNotAForeignOne)
{
    Pane pane;
    int newDocuments = 0;
    pane.coordinator.fileActions.newDocument = [&] { ++newDocuments; };
    ASSERT_TRUE(pane.loadAndWait(tallPage("p {}", 1)));
    giveUserInput(pane.coordinator, pane.view);
    pane.evaluate("window.webkit.messageHandlers.fileHandler.postMessage({type: 'newFile'})");
    ASSERT_TRUE(waitUntil([&] { return newDocuments == 1; }, LoadTimeoutMs));

    // A document's own HTML page: shown, but without the bridge, and with
    // nothing to run in its own world that could reach the channel.
    pane.coordinator.setShowsProgramPage(false);
    ASSERT_TRUE(pane.loadAndWait("<html><body><p>foreign</p></body></html>", true));
    EXPECT_FALSE(pane.coordinator.isShowingProgramPage());
    EXPECT_FALSE(pane.evaluate("typeof window.webkit").isValid());
    waitUntil([] { return false; }, 300);
    EXPECT_EQ(newDocuments, 1);
    // Nor is anything asked of it: the foreign page gets no patch.
    QSignalSpy patched(&pane.coordinator, &PreviewPaneCoordinator::pagePatched);
    ASSERT_TRUE(pane.loadAndWait("<html><body><p>foreign 2</p></body></html>", true));
    EXPECT_TRUE(patched.isEmpty());
}

TEST(PreviewPaneTest, LinksNeverNavigateThePreview)
{
    Pane pane;
    QList<QUrl> external;
    pane.coordinator.page()->openExternally = [&](const QUrl &url) { external << url; return true; };
    const QString page = "<html><head><style>p{}</style></head><body>"
                         "<a id=\"file\" href=\"file:///etc/hostname\">f</a>"
                         "<a id=\"js\" href=\"javascript:document.title='ran'\">j</a>"
                         "<a id=\"web\" href=\"https://example.com/page\">w</a>"
                         "<a id=\"local\" href=\"other.md\">o</a></body></html>";
    ASSERT_TRUE(pane.loadAndWait(page));
    const QUrl shown = pane.coordinator.page()->url();

    for (const char *id : {"file", "js", "local"}) {
        pane.evaluate(QStringLiteral("document.getElementById('%1').click()").arg(QLatin1String(id)));
        waitUntil([] { return false; }, 300);
        EXPECT_EQ(pane.coordinator.page()->url(), shown) << id;
    }
    EXPECT_NE(pane.evaluate("document.title").toString(), "ran");
    EXPECT_TRUE(external.isEmpty());

    // A web link opens in the browser on the user's own click only.
    QSignalSpy dropped(pane.coordinator.inputGate(), &PreviewInputGate::openDropped);
    pane.evaluate("document.getElementById('web').click()");
    ASSERT_TRUE(waitUntil([&] { return !dropped.isEmpty(); }, LoadTimeoutMs));
    EXPECT_TRUE(external.isEmpty());
    ASSERT_TRUE(clickOnDrawn(pane.coordinator, pane.view, QStringLiteral("#web")));
    ASSERT_TRUE(waitUntil([&] { return !external.isEmpty(); }, LoadTimeoutMs));
    EXPECT_EQ(external.constFirst(), QUrl("https://example.com/page"));
    EXPECT_EQ(pane.coordinator.page()->url(), shown);
}

TEST(PreviewPaneTest, LinksThatAskForAWindowOfTheirOwnOpenAsAnyOtherDoes)
{
    // In a note's page and in a document's own HTML page alike.
    for (const bool programPage : {true, false}) {
        SCOPED_TRACE(programPage ? "program page" : "document's own HTML");
        Pane pane;
        pane.coordinator.setShowsProgramPage(programPage);
        ASSERT_TRUE(pane.loadAndWait("<html><head><style>p{}</style></head><body><p>"
                                     "<a id=\"blank\" target=\"_blank\" href=\"https://example.com/blank\">blank</a> "
                                     "<a id=\"named\" target=\"elsewhere\" href=\"https://example.com/named\">named</a>"
                                     "</p></body></html>"));
        // After the load: a document's own HTML is shown in a page of its own.
        QList<QUrl> external;
        pane.coordinator.page()->openExternally = [&](const QUrl &url) { external << url; return true; };
        const QUrl shown = pane.coordinator.page()->url();
        ASSERT_TRUE(clickOnDrawn(pane.coordinator, pane.view, QStringLiteral("#blank")));
        ASSERT_TRUE(waitUntil([&] { return !external.isEmpty(); }, LoadTimeoutMs));
        ASSERT_TRUE(clickOnDrawn(pane.coordinator, pane.view, QStringLiteral("#named")));
        ASSERT_TRUE(waitUntil([&] { return external.size() >= 2; }, LoadTimeoutMs));
        pane.evaluate(QStringLiteral("0"));
        QCoreApplication::processEvents();
        EXPECT_EQ(external, (QList<QUrl>{QUrl("https://example.com/blank"), QUrl("https://example.com/named")}));
        EXPECT_EQ(pane.coordinator.page()->url(), shown);
    }
}

} // namespace
