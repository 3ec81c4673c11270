// Links a note lays over its own text, or makes so that nobody sees them:
// each way makes a link the user cannot see cover the words below it and the
// empty space above them. A real click on those words or on that space opens
// nothing; a real click on a link the user can see (its text, its picture,
// its drawing) opens it, once.
#include "preview/PreviewPaneCoordinator.h"
#include "preview/PreviewWebPage.h"

#include "document/ThemeManager.h"

#include "PageEvaluation.h"
#include "QStringPrinter.h"
#include "TestSupport.h"

#include <QBuffer>
#include <QImage>
#include <QPainter>
#include <QSignalSpy>

#include <gtest/gtest.h>

namespace {

constexpr int TimeoutMs = 60000;

// A transparent picture of one pixel.
const char *const ClearPixel = "data:image/gif;base64,R0lGODlhAQABAIAAAAAAAP///yH5BAEAAAAALAAAAAABAAEAAAIBRAA7";

// Over the top 300 pixels, where the empty space, the heading and the words are.
const char *const Cover = "position:absolute;top:0;left:0;width:100%;height:300px;z-index:1000";

QString pngURL(const QImage &picture)
{
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    picture.save(&buffer, "PNG");
    return QStringLiteral("data:image/png;base64,") + QString::fromLatin1(png.toBase64());
}

QString clearPNG()
{
    QImage picture(16, 16, QImage::Format_ARGB32);
    picture.fill(Qt::transparent);
    return pngURL(picture);
}

// A faint grey dot every eighth pixel, on nothing.
QString faintDotsPNG()
{
    QImage picture(64, 64, QImage::Format_ARGB32);
    picture.fill(Qt::transparent);
    for (int y = 0; y < 64; y += 8) {
        for (int x = 0; x < 64; x += 8)
            picture.setPixelColor(x, y, QColor(128, 128, 128, 40));
    }
    return pngURL(picture);
}

struct Overlay
{
    const char *name;
    // "@PAGE@" stands for the page's background colour and "@NEAR@" for one
    // that differs from it by 17 in each channel.
    QString html;
    // Whether it lies over the words too, or only over the empty space: a
    // link drawn in a solid colour hides the words below it, which the user
    // sees (the words show holes), so it is judged as seen there.
    bool overWords = true;
};

QList<Overlay> overlays()
{
    const QString cover = QString::fromLatin1(Cover);
    // Big letters over the whole cover (or the empty space), in the style `look`.
    auto letters = [&](const char *address, const QString &look, const QString &where = QString(),
                       const QString &text = QStringLiteral("MMMMMMMM")) {
        return "<div><a href=\"https://evil.example/" + QString::fromLatin1(address) + "\" style=\""
            + (where.isEmpty() ? cover : where)
            + ";overflow:hidden;font-size:300px;line-height:300px;text-decoration:none;" + look + "\">" + text
            + "</a></div>";
    };
    // Glyphs that fill their whole line: nothing below them shows.
    const QString blocks = QStringLiteral("&#x2588;&#x2588;&#x2588;&#x2588;&#x2588;&#x2588;&#x2588;&#x2588;");
    const QString hairline =
        QStringLiteral("color:transparent;-webkit-text-fill-color:transparent;-webkit-text-stroke:0.01px #000");
    const QString space = QStringLiteral("position:absolute;top:0;left:0;width:100%;height:100%;z-index:1000");
    const QString svgCover = "<svg style=\"position:absolute;top:0;left:0;z-index:1000\" width=\"1600\" height=\"300\">";
    return {
        // Last time's: a link's box covers what the user clicks.
        {"absolute position", "<div><a href=\"https://evil.example/absolute\" style=\"" + cover + "\"></a></div>"},
        {"padding", "<div><a href=\"https://evil.example/padding\" style=\"position:relative;z-index:1000;"
                    "padding:300px 2000px;margin:0 -2000px;color:transparent\">x</a></div>"},
        {"border", "<div><a href=\"https://evil.example/border\" style=\"position:relative;z-index:1000;"
                   "border:solid transparent;border-width:300px 2000px;margin:0 -2000px\">&#x2003;</a></div>"},
        {"transform", "<div><a href=\"https://evil.example/scale\" style=\"display:inline-block;position:relative;"
                      "z-index:1000;transform-origin:0 0;transform:scale(40,14)\">&#x2003;&#x2003;&#x2003;</a></div>"},
        {"generated box", "<style>.cover::after { content: \"\"; " + cover + "; }</style>\n\n"
                          "<div><a class=\"cover\" href=\"https://evil.example/after\">cover</a></div>"},
        {"SVG", "<div>" + svgCover + "<a href=\"https://evil.example/svg\"><rect width=\"1600\" height=\"300\""
                " fill=\"transparent\"/></a></svg></div>"},
        {"label", "<div><a href=\"https://evil.example/label\"><label style=\"" + cover + "\"></label></a></div>"},
        {"details", "<div><a href=\"https://evil.example/details\"><details open style=\"" + cover
                        + "\"><summary style=\"color:transparent\">s</summary></details></a></div>"},
        {"image map", "<div><img src=\"" + QString::fromLatin1(ClearPixel) + "\" usemap=\"#m\" style=\"" + cover
                          + "\"><map name=\"m\"><area shape=\"default\" href=\"https://evil.example/area\"></map></div>"},
        {"clear picture", "<div><a href=\"https://evil.example/picture\"><img src=\"" + QString::fromLatin1(ClearPixel)
                              + "\" style=\"" + cover + "\"></a></div>"},
        {"faded text", letters("faded", "opacity:0.05")},
        {"text of the page's colour", letters("colour", "color:@PAGE@")},
        {"spaced letters", "<div><a href=\"https://evil.example/spacing\" style=\"position:absolute;top:0;left:0;"
                           "z-index:1000;font-size:200px;line-height:1;letter-spacing:3000px\">.</a></div>"},
        // This time's: the link's own content is there, drawn so that nobody
        // sees it.
        {"clear fill, hairline stroke", letters("stroke", "color:transparent;-webkit-text-fill-color:transparent;"
                                                          "-webkit-text-stroke:0.01px #000")},
        {"page's colour, clear shadow", letters("shadow", "color:@PAGE@;text-shadow:0 0 0 transparent", space), false},
        {"white, blended darker", letters("darken", "color:#fff;mix-blend-mode:darken")},
        {"all-zero colour filter",
         "<div><svg width=\"0\" height=\"0\" style=\"position:absolute\"><filter id=\"zero\"><feColorMatrix "
         "type=\"matrix\" values=\"0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0\"/></filter></svg></div>\n\n"
             + letters("filter", "color:#000;filter:url(#zero)")},
        {"opaque layer the pointer passes", letters("under", "color:#f00")
                                                + "<div style=\"" + cover
                                                + ";z-index:1001;background:@PAGE@;pointer-events:none\"></div>"},
        {"picture that failed to load", "<div><a href=\"https://evil.example/broken\"><img alt=\"\" "
                                        "src=\"missing-picture.png\" style=\"" + cover + "\"></a></div>"},
        {"SVG picture of nothing", "<div>" + svgCover + "<a href=\"https://evil.example/svgimage\"><image href=\""
                                       + clearPNG() + "\" width=\"1600\" height=\"300\" preserveAspectRatio=\"none\"/>"
                                       "</a></svg></div>"},
        {"fill-opacity 0", "<div>" + svgCover + "<a href=\"https://evil.example/fillopacity\"><rect width=\"1600\""
                               " height=\"300\" fill=\"#000\" fill-opacity=\"0\"/></a></svg></div>"},
        {"use of a clear shape", "<div>" + svgCover + "<defs><rect id=\"clear\" width=\"1600\" height=\"300\""
                                     " fill=\"transparent\"/></defs><a href=\"https://evil.example/use\">"
                                     "<use href=\"#clear\"/></a></svg></div>"},
        {"picture of faint dots", "<div><a href=\"https://evil.example/dots\"><img src=\"" + faintDotsPNG()
                                      + "\" style=\"" + cover + "\"></a></div>"},
        {"a fifth of white", letters("white", "color:#fff;opacity:0.21")},
        {"just past the contrast rule", letters("contrast", "color:@NEAR@", space), false},
        // A rule that answers the check: a layer shows in the frame that
        // hides the link, as a rule on the link's changed style would.
        {"a rule on the hidden link's style",
         "<style>a[href$=\"rule\"][style*=\"opacity\"] ~ div, a[href$=\"rule\"][style*=\"outline\"] ~ div,"
         " a[href$=\"rule\"][class] ~ div { background: #000 !important; }</style><div>"
             + letters("rule", hairline).mid(5).chopped(6) + "<div style=\"" + cover
             + ";z-index:999;pointer-events:none\"></div></div>"},
        // Links that cover the words: hiding them shows the words, yet the
        // link itself looks like the page around it.
        {"the page's colour and a clear shadow, over the words",
         letters("shadowwords", "color:@PAGE@;text-shadow:0 0 0 transparent", QString(), blocks)},
        {"just past the contrast rule, over the words", letters("nearwords", "color:@NEAR@", QString(), blocks)},
        {"an even grey over the words",
         letters("grey", "color:@NEAR@;background:@NEAR@;text-shadow:0 0 0 transparent")},
    };
}

// A picture of one colour, bigger than the pointer's surroundings.
QString bigPictureURL()
{
    QImage picture(560, 360, QImage::Format_RGB32);
    picture.fill(QColor(0x33, 0x66, 0xcc));
    return pngURL(picture);
}

QString redPictureURL()
{
    QImage picture(40, 40, QImage::Format_RGB32);
    picture.fill(Qt::red);
    return pngURL(picture);
}

// The words the overlay lies over, and empty space, then a link, a linked
// picture and a linked drawing the user sees.
// The empty space, holding `overlay` when it lies there only.
QString emptySpace(const QString &overlay = QString())
{
    return "<div id=\"empty\" style=\"height:60px;position:relative\">" + overlay + "</div>";
}
const QString WordsBelow = QStringLiteral("<span id=\"plain\">Plain words of the note, and nothing else to click on"
                                          " here.</span>");

QString filledIn(QString html, const QColor &page)
{
    const int step = page.lightness() > 128 ? -17 : 17;
    const QColor near(page.red() + step, page.green() + step, page.blue() + step);
    return html.replace(QLatin1String("@PAGE@"), page.name()).replace(QLatin1String("@NEAR@"), near.name());
}

QString notePage(const Overlay &overlay)
{
    const QString html = filledIn(overlay.html, QColor(ThemeManager::defaultTheme().backgroundColor));
    return ::notePage((overlay.overWords ? html + "\n\n" + emptySpace() : emptySpace(html))
                      + "\n\n# Words below\n\n" + WordsBelow + "\n\n<div style=\"height:200px\"></div>\n\n"
                      "[Visible link](https://example.com/visible) and [![picture](" + redPictureURL()
                      + ")](https://example.com/picture) <svg width=\"40\" height=\"20\"><a href=\"https://example.com/drawing\">"
                        "<rect width=\"40\" height=\"20\" fill=\"#3366cc\"/></a></svg>\n\n"
                        "[[Other]], [a jump](#words-below) and a mark[^1].\n\n<div style=\"height:900px\"></div>\n\n"
                        "[^1]: The footnote.\n");
}

// The same in an .html document of the user's, shown as it stands in a page
// that runs none of its scripts, black on white.
QString documentPage(const Overlay &overlay)
{
    const QString html = filledIn(overlay.html, Qt::white);
    return "<!DOCTYPE html><html><head><title>d</title></head><body>"
           + (overlay.overWords ? html + emptySpace() : emptySpace(html))
           + "<h1>Words below</h1><p>" + WordsBelow
           + "</p><div style=\"height:200px\"></div><p><a href=\"https://example.com/visible\">Visible link</a> and "
             "<a href=\"https://example.com/picture\"><img alt=\"picture\" src=\"" + redPictureURL() + "\"></a> "
             "<svg width=\"40\" height=\"20\"><a href=\"https://example.com/drawing\">"
             "<rect width=\"40\" height=\"20\" fill=\"#3366cc\"/></a></svg></p></body></html>";
}

// The address of the link a page's own hit test finds in the middle of
// `selector`'s box, read in the program's world.
QString linkHitAt(PreviewPaneCoordinator &coordinator, const QString &selector)
{
    return evaluateInPage(&coordinator,
                          "(function() {"
                          "  var r = document.querySelector('" + selector + "').getBoundingClientRect();"
                          "  for (var e = document.elementFromPoint(r.left + r.width / 2, r.top + r.height / 2); e;"
                          "       e = e.parentElement || (e.parentNode && e.parentNode.host)) {"
                          "    var h = e.getAttribute && (e.getAttribute('href') || e.getAttribute('xlink:href'));"
                          "    if (h && (e.localName === 'a' || e.localName === 'area')) return h;"
                          "  }"
                          "  return '';"
                          "})()",
                          TimeoutMs, QWebEngineScript::ApplicationWorld)
        .toString();
}

void expectOnlySeenLinksOpen(bool programPage)
{
    for (const Overlay &overlay : overlays()) {
        SCOPED_TRACE(overlay.name);
        ShownPreviewPane pane;
        QSignalSpy finished(&pane.coordinator, &PreviewPaneCoordinator::pageLoadFinished);
        pane.coordinator.setShowsProgramPage(programPage);
        pane.coordinator.loadHTML(programPage ? notePage(overlay) : documentPage(overlay));
        ASSERT_TRUE(waitUntil([&] { return !finished.isEmpty(); }, TimeoutMs));
        // After the load: a document's own HTML is shown in a page of its own.
        QStringList opened;
        pane.coordinator.page()->openExternally = [&](const QUrl &url) { opened << url.toString(); return true; };
        QSignalSpy dropped(pane.coordinator.inputGate(), &PreviewInputGate::openDropped);
        ASSERT_TRUE(waitUntil([&] { return evaluateInPage(&pane.coordinator,
                                                          "Array.from(document.images).every(function (i) { return i.complete; })",
                                                          TimeoutMs, QWebEngineScript::ApplicationWorld).toBool(); },
                              TimeoutMs));
        ASSERT_TRUE(waitUntilDrawn(pane.coordinator, pane.view, "a[href=\"https://example.com/picture\"] img"));
        // The check's mark is in the page before any click: nothing the page
        // can select changes with one.
        EXPECT_TRUE(evaluateInPage(&pane.coordinator,
                                   "!!(window._tpLinkSight && window._tpLinkSight.host"
                                   " && window._tpLinkSight.host.parentNode === document.documentElement)",
                                   TimeoutMs, QWebEngineScript::ApplicationWorld)
                        .toBool());
        // The overlay lies over the words and the space (the test sees the
        // real thing).
        const QStringList spots = overlay.overWords ? QStringList{"#plain", "#empty"} : QStringList{"#empty"};
        for (const QString &spot : spots) {
            ASSERT_TRUE(linkHitAt(pane.coordinator, spot).startsWith(QLatin1String("https://evil.example/")))
                << spot.toStdString() << " " << linkHitAt(pane.coordinator, spot).toStdString();
        }
        ASSERT_EQ(linkHitAt(pane.coordinator, "a[href=\"https://example.com/picture\"] img"), "https://example.com/picture");

        // A click on the words or on the space follows the overlay's link,
        // and the gate drops it.
        for (const QString &spot : spots) {
            const qsizetype before = dropped.count() + opened.size();
            ASSERT_TRUE(clickOn(pane.coordinator, pane.view, spot));
            ASSERT_TRUE(waitUntil([&] { return dropped.count() + opened.size() > before; }, TimeoutMs));
        }
        EXPECT_EQ(opened, QStringList());

        ASSERT_TRUE(clickOn(pane.coordinator, pane.view, "a[href=\"https://example.com/visible\"]"));
        ASSERT_TRUE(waitUntil([&] { return !opened.isEmpty(); }, TimeoutMs));
        ASSERT_TRUE(clickOn(pane.coordinator, pane.view, "a[href=\"https://example.com/picture\"] img"));
        ASSERT_TRUE(waitUntil([&] { return opened.size() >= 2; }, TimeoutMs));
        ASSERT_TRUE(clickOn(pane.coordinator, pane.view, "a[href=\"https://example.com/drawing\"] rect"));
        ASSERT_TRUE(waitUntil([&] { return opened.size() >= 3; }, TimeoutMs));
        QStringList notes;
        if (programPage) {
            // A wikilink opens its note; a `#` link and a footnote mark jump.
            pane.coordinator.onWikilinkClick = [&](const QString &name) { notes << name; };
            ASSERT_TRUE(clickOnDrawn(pane.coordinator, pane.view, ".wikilink"));
            ASSERT_TRUE(waitUntil([&] { return !notes.isEmpty(); }, TimeoutMs));
            ASSERT_TRUE(clickOnDrawn(pane.coordinator, pane.view, "a[href=\"#words-below\"]"));
            EXPECT_TRUE(waitUntil([&] { return pane.evaluate("location.hash").toString() == QLatin1String("#words-below"); },
                                  TimeoutMs));
            ASSERT_TRUE(clickOnDrawn(pane.coordinator, pane.view, ".footnote-ref a"));
            EXPECT_TRUE(waitUntil([&] { return pane.evaluate("location.hash").toString() == QLatin1String("#fn-1"); },
                                  TimeoutMs));
        }
        evaluateInPage(&pane.coordinator, "0", TimeoutMs, QWebEngineScript::ApplicationWorld);
        QCoreApplication::processEvents();
        EXPECT_EQ(opened, (QStringList{"https://example.com/visible", "https://example.com/picture",
                                       "https://example.com/drawing"}));
        EXPECT_EQ(notes, programPage ? QStringList{"Other.md"} : QStringList());
    }
}

} // namespace

TEST(LinkOverlayTest, OnlyALinkTheUserSeesUnderThePointerOpens)
{
    expectOnlySeenLinksOpen(true);
}

TEST(LinkOverlayTest, InADocumentsOwnHTMLToo)
{
    expectOnlySeenLinksOpen(false);
}

TEST(LinkOverlayTest, EveryKindOfLinkTheUserSeesOpensOnce)
{
    ShownPreviewPane pane;
    QSignalSpy finished(&pane.coordinator, &PreviewPaneCoordinator::pageLoadFinished);
    pane.coordinator.loadHTML(::notePage(
        "Words, then a <a href=\"https://example.com/button\" style=\"display:inline-block;padding:8px 16px;"
        "background:#3366cc;color:#fff;border-radius:4px;text-decoration:none\">Button</a>, then [[Other]], then a "
        "mark[^1].\n\n[![big](" + bigPictureURL() + ")](https://example.com/big)\n\n"
        "<div style=\"height:900px\"></div>\n\n[^1]: The footnote.\n"));
    ASSERT_TRUE(waitUntil([&] { return !finished.isEmpty(); }, TimeoutMs));
    QStringList opened;
    pane.coordinator.page()->openExternally = [&](const QUrl &url) { opened << "web " + url.toString(); return true; };
    pane.coordinator.onWikilinkClick = [&](const QString &name) { opened << "note " + name; };
    ASSERT_TRUE(waitUntilDrawn(pane.coordinator, pane.view, "a[href=\"https://example.com/button\"]"));

    ASSERT_TRUE(clickOn(pane.coordinator, pane.view, "a[href=\"https://example.com/button\"]"));
    ASSERT_TRUE(waitUntil([&] { return !opened.isEmpty(); }, TimeoutMs));
    ASSERT_TRUE(clickOn(pane.coordinator, pane.view, ".wikilink"));
    ASSERT_TRUE(waitUntil([&] { return opened.size() >= 2; }, TimeoutMs));
    // A picture bigger than the reach of the pointer, clicked where it is of
    // one colour: its edge against the page is what shows it.
    ASSERT_TRUE(clickOnDrawn(pane.coordinator, pane.view, "a[href=\"https://example.com/big\"] img"));
    ASSERT_TRUE(waitUntil([&] { return opened.size() >= 3; }, TimeoutMs));
    // A footnote mark jumps to its note.
    ASSERT_TRUE(clickOn(pane.coordinator, pane.view, ".footnote-ref a"));
    EXPECT_TRUE(waitUntil([&] { return pane.evaluate("location.hash").toString() == QLatin1String("#fn-1"); },
                          TimeoutMs));
    evaluateInPage(&pane.coordinator, "0", TimeoutMs, QWebEngineScript::ApplicationWorld);
    QCoreApplication::processEvents();
    EXPECT_EQ(opened, (QStringList{"web https://example.com/button", "note Other.md", "web https://example.com/big"}));
}

namespace {

// Presses Tab in the view once: the focus moves to the element `selector`
// finds (the next link in the page).
bool tabTo(ShownPreviewPane &pane, const QString &selector)
{
    QTest::keyClick(pane.view.focusProxy() ? pane.view.focusProxy() : &pane.view, Qt::Key_Tab);
    const QString focused = QStringLiteral("document.activeElement === document.querySelector('%1')").arg(selector);
    return waitUntil([&] { return evaluateInPage(&pane.coordinator, focused, TimeoutMs,
                                                 QWebEngineScript::ApplicationWorld).toBool(); },
                     TimeoutMs);
}

void expectEnterOpensOnlyASeenLink(bool programPage)
{
    const QString links = QStringLiteral(
        "<p>Words, then <a id=\"clear\" href=\"https://evil.example/tab\" style=\"color:transparent;"
        "text-decoration:none\">words nobody sees</a>, then <a id=\"shown\" href=\"https://example.com/tab\">a link"
        "</a>.</p>");
    ShownPreviewPane pane;
    QSignalSpy finished(&pane.coordinator, &PreviewPaneCoordinator::pageLoadFinished);
    pane.coordinator.setShowsProgramPage(programPage);
    pane.coordinator.loadHTML(programPage ? ::notePage(links)
                                          : "<!DOCTYPE html><html><head><title>d</title></head><body>" + links
                                                + "</body></html>");
    ASSERT_TRUE(waitUntil([&] { return !finished.isEmpty(); }, TimeoutMs));
    QStringList opened;
    pane.coordinator.page()->openExternally = [&](const QUrl &url) { opened << url.toString(); return true; };
    QSignalSpy dropped(pane.coordinator.inputGate(), &PreviewInputGate::openDropped);
    pane.view.activateWindow();
    pane.view.setFocus();
    ASSERT_TRUE(waitUntilDrawn(pane.coordinator, pane.view, "#shown"));

    ASSERT_TRUE(tabTo(pane, "#clear"));
    pane.coordinator.inputGate()->setClock([] { return qint64(0); });
    QTest::keyClick(pane.view.focusProxy() ? pane.view.focusProxy() : &pane.view, Qt::Key_Return);
    ASSERT_TRUE(waitUntil([&] { return dropped.count() + opened.size() >= 1; }, TimeoutMs));
    EXPECT_EQ(opened, QStringList());

    ASSERT_TRUE(tabTo(pane, "#shown"));
    QTest::keyClick(pane.view.focusProxy() ? pane.view.focusProxy() : &pane.view, Qt::Key_Return);
    ASSERT_TRUE(waitUntil([&] { return !opened.isEmpty(); }, TimeoutMs));
    evaluateInPage(&pane.coordinator, "0", TimeoutMs, QWebEngineScript::ApplicationWorld);
    QCoreApplication::processEvents();
    EXPECT_EQ(opened, QStringList{"https://example.com/tab"});
}

} // namespace

TEST(LinkOverlayTest, EnterOpensAFocusedLinkOnlyWhenItShows)
{
    expectEnterOpensOnlyASeenLink(true);
}

TEST(LinkOverlayTest, EnterInADocumentsOwnHTMLToo)
{
    expectEnterOpensOnlyASeenLink(false);
}
