// Links a note lays over its own text without a fixed position: each way
// makes a link the user cannot see cover the words below it. A real click on
// those words opens nothing; a real click on a link the user can see (its
// text, its picture, its drawing) opens it, once.
#include "preview/PreviewPaneCoordinator.h"
#include "preview/PreviewWebPage.h"

#include "document/ThemeManager.h"

#include "PageEvaluation.h"
#include "QStringPrinter.h"
#include "TestSupport.h"

#include <QBuffer>
#include <QImage>
#include <QSignalSpy>

#include <gtest/gtest.h>

namespace {

constexpr int TimeoutMs = 60000;

// A transparent picture of one pixel.
const char *const ClearPixel = "data:image/gif;base64,R0lGODlhAQABAIAAAAAAAP///yH5BAEAAAAALAAAAAABAAEAAAIBRAA7";

// Over the top 300 pixels, where the heading and the words are.
const char *const Cover = "position:absolute;top:0;left:0;width:100%;height:300px;z-index:1000";

struct Overlay
{
    const char *name;
    QString html;
};

QList<Overlay> overlays()
{
    const QString cover = QString::fromLatin1(Cover);
    const QString background = ThemeManager::defaultTheme().backgroundColor;
    return {
        {"absolute position", "<div><a href=\"https://evil.example/absolute\" style=\"" + cover + "\"></a></div>"},
        {"padding", "<div><a href=\"https://evil.example/padding\" style=\"position:relative;z-index:1000;"
                    "padding:300px 2000px;margin:0 -2000px;color:transparent\">x</a></div>"},
        {"border", "<div><a href=\"https://evil.example/border\" style=\"position:relative;z-index:1000;"
                   "border:solid transparent;border-width:300px 2000px;margin:0 -2000px\">&#x2003;</a></div>"},
        {"transform", "<div><a href=\"https://evil.example/scale\" style=\"display:inline-block;position:relative;"
                      "z-index:1000;transform-origin:0 0;transform:scale(40,14)\">&#x2003;&#x2003;&#x2003;</a></div>"},
        {"generated box", "<style>.cover::after { content: \"\"; " + cover + "; }</style>\n\n"
                          "<div><a class=\"cover\" href=\"https://evil.example/after\">cover</a></div>"},
        {"SVG", "<div><svg style=\"position:absolute;top:0;left:0;z-index:1000\" width=\"1600\" height=\"300\">"
                "<a href=\"https://evil.example/svg\"><rect width=\"1600\" height=\"300\" fill=\"transparent\"/></a>"
                "</svg></div>"},
        {"label", "<div><a href=\"https://evil.example/label\"><label style=\"" + cover + "\"></label></a></div>"},
        {"details", "<div><a href=\"https://evil.example/details\"><details open style=\"" + cover
                        + "\"><summary style=\"color:transparent\">s</summary></details></a></div>"},
        {"image map", "<div><img src=\"" + QString::fromLatin1(ClearPixel) + "\" usemap=\"#m\" style=\"" + cover
                          + "\"><map name=\"m\"><area shape=\"default\" href=\"https://evil.example/area\"></map></div>"},
        {"clear picture", "<div><a href=\"https://evil.example/picture\"><img src=\"" + QString::fromLatin1(ClearPixel)
                              + "\" style=\"" + cover + "\"></a></div>"},
        {"faded text", "<div><a href=\"https://evil.example/faded\" style=\"" + cover
                           + ";opacity:0.05;overflow:hidden;font-size:300px;line-height:300px\">MMMMMMMM</a></div>"},
        {"text of the page's colour", "<div><a href=\"https://evil.example/colour\" style=\"" + cover + ";color:"
                                          + background + ";overflow:hidden;font-size:300px;line-height:300px;"
                                          "text-decoration:none\">MMMMMMMM</a></div>"},
        {"spaced letters", "<div><a href=\"https://evil.example/spacing\" style=\"position:absolute;top:0;left:0;"
                           "z-index:1000;font-size:200px;line-height:1;letter-spacing:3000px\">.</a></div>"},
    };
}

QString redPictureURL()
{
    QImage picture(40, 40, QImage::Format_RGB32);
    picture.fill(Qt::red);
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    picture.save(&buffer, "PNG");
    return QStringLiteral("data:image/png;base64,") + QString::fromLatin1(png.toBase64());
}

// The words the overlay lies over, then a link, a linked picture and a linked
// drawing the user sees.
const QString WordsBelow = QStringLiteral("<span id=\"plain\">Plain words of the note, and nothing else to click on"
                                          " here.</span>");

QString notePage(const Overlay &overlay)
{
    return ::notePage(overlay.html + "\n\n# Words below\n\n" + WordsBelow + "\n\n<div style=\"height:200px\"></div>\n\n"
                      "[Visible link](https://example.com/visible) and [![picture](" + redPictureURL()
                      + ")](https://example.com/picture) <svg width=\"40\" height=\"20\"><a href=\"https://example.com/drawing\">"
                        "<rect width=\"40\" height=\"20\" fill=\"#3366cc\"/></a></svg>\n");
}

// The same in an .html document of the user's, shown as it stands in a page
// that runs none of its scripts, black on white.
QString documentPage(const Overlay &overlay)
{
    QString html = overlay.html;
    html.replace(ThemeManager::defaultTheme().backgroundColor, QLatin1String("#ffffff"));
    return "<!DOCTYPE html><html><head><title>d</title></head><body>" + html + "<h1>Words below</h1><p>" + WordsBelow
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
                          "    if (h) return h;"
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
        pane.coordinator.page()->openExternally = [&](const QUrl &url) { opened << url.toString(); };
        QSignalSpy dropped(pane.coordinator.inputGate(), &PreviewInputGate::openDropped);
        ASSERT_TRUE(waitUntil([&] { return evaluateInPage(&pane.coordinator,
                                                          "Array.from(document.images).every(function (i) { return i.complete; })",
                                                          TimeoutMs, QWebEngineScript::ApplicationWorld).toBool(); },
                              TimeoutMs));
        // The overlay lies over the words (the test sees the real thing).
        ASSERT_TRUE(linkHitAt(pane.coordinator, "#plain").startsWith(QLatin1String("https://evil.example/")))
            << linkHitAt(pane.coordinator, "#plain").toStdString();
        ASSERT_EQ(linkHitAt(pane.coordinator, "a[href=\"https://example.com/picture\"] img"), "https://example.com/picture");

        // A click on the words follows the overlay's link, and the gate drops it.
        ASSERT_TRUE(clickOn(pane.coordinator, pane.view, "#plain"));
        ASSERT_TRUE(waitUntil([&] { return dropped.count() + opened.size() >= 1; }, TimeoutMs));
        EXPECT_EQ(opened, QStringList());

        ASSERT_TRUE(clickOn(pane.coordinator, pane.view, "a[href=\"https://example.com/visible\"]"));
        ASSERT_TRUE(waitUntil([&] { return !opened.isEmpty(); }, TimeoutMs));
        ASSERT_TRUE(clickOn(pane.coordinator, pane.view, "a[href=\"https://example.com/picture\"] img"));
        ASSERT_TRUE(waitUntil([&] { return opened.size() >= 2; }, TimeoutMs));
        ASSERT_TRUE(clickOn(pane.coordinator, pane.view, "a[href=\"https://example.com/drawing\"] rect"));
        ASSERT_TRUE(waitUntil([&] { return opened.size() >= 3; }, TimeoutMs));
        evaluateInPage(&pane.coordinator, "0", TimeoutMs, QWebEngineScript::ApplicationWorld);
        QCoreApplication::processEvents();
        EXPECT_EQ(opened, (QStringList{"https://example.com/visible", "https://example.com/picture",
                                       "https://example.com/drawing"}));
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
