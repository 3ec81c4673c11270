// The hover card in a real page: whatever a note's styles do to the page
// around it, the card shows beside the link at its own size, on top, and the
// page is as the note made it again once the card goes. Links in the card
// open as the same links open in the page.
#include "document/DocumentStyleFilter.h"
#include "preview/HoverPreview.h"
#include "preview/PreviewPaneCoordinator.h"
#include "preview/PreviewWebPage.h"

#include "PageEvaluation.h"
#include "QStringPrinter.h"
#include "TestSupport.h"

#include <QImage>
#include <QSignalSpy>

#include <gtest/gtest.h>

namespace {

constexpr int TimeoutMs = 60000;

struct CardPane : ShownPreviewPane
{
    bool load(const QString &markdown)
    {
        QSignalSpy finished(&coordinator, &PreviewPaneCoordinator::pageLoadFinished);
        coordinator.loadHTML(notePage(markdown));
        return waitUntil([&] { return !finished.isEmpty(); }, TimeoutMs) && finished.constLast().at(0).toBool();
    }

    QVariant inOwnWorld(const QString &script)
    {
        return evaluateInPage(&coordinator, script, TimeoutMs, QWebEngineScript::ApplicationWorld);
    }

    // Shows the card for the note `text` beside the page's first wikilink,
    // where the page's own script would put it.
    bool showCard(const QString &text)
    {
        const QVariantList at = inOwnWorld("(function () { var r = document.querySelector('.wikilink')"
                                           ".getBoundingClientRect(); return [r.left, r.bottom]; })()")
                                    .toList();
        if (at.size() != 2)
            return false;
        coordinator.showWikilinkPreview(HoverPreview::renderHoverPreview(text, std::nullopt), at.at(0).toDouble(),
                                        at.at(1).toDouble());
        // Shown, and faded in as far as it goes.
        return waitUntil(
            [&] {
                return !hoverCardText(&coordinator).isEmpty()
                    && inOwnWorld("getComputedStyle(window._tpHoverCard.root.querySelector('.box')).opacity").toString()
                    == QLatin1String("1");
            },
            TimeoutMs);
    }

    // The card's box on screen: left, top, width, height.
    QVariantList cardBox()
    {
        return inOwnWorld("(function () { var r = window._tpHoverCard.root.querySelector('.box')"
                          ".getBoundingClientRect(); return [r.left, r.top, r.width, r.height]; })()")
            .toList();
    }
};

} // namespace

TEST(HoverCardPageTest, TheCardKeepsItsPlaceAndSizeWhateverThePageDoes)
{
    const char *const styles[] = {
        "body { transform: scale(0.01); transform-origin: 0 0; }",
        "body { zoom: 0.01; }",
        "body { transform: translate(-20000px, 20000px); }",
        "html { transform: scale(0.01); }",
        "html { zoom: 0.02; }",
        "html { filter: opacity(0); }",
        "html { opacity: 0; }",
        "html { content-visibility: hidden; }",
    };
    for (const char *style : styles) {
        SCOPED_TRACE(style);
        CardPane pane;
        ASSERT_TRUE(pane.load("<style>" + QString::fromUtf8(style) + "</style>\n\n# Page\n\nSee [[Other]].\n"));
        const QString rootStyle = pane.inOwnWorld("String(document.documentElement.getAttribute('style'))").toString();
        ASSERT_TRUE(pane.showCard(QStringLiteral("# Other\n\nThe card's own words, long enough to fill a line or two"
                                                 " of the card at its own size.")));
        // Beside the link, within the view, at its own size, and on top.
        const QVariantList box = pane.cardBox();
        ASSERT_EQ(box.size(), 4);
        const double left = box.at(0).toDouble(), top = box.at(1).toDouble();
        const double width = box.at(2).toDouble(), height = box.at(3).toDouble();
        EXPECT_GE(left, 0);
        EXPECT_GE(top, 0);
        EXPECT_GT(width, 300);
        EXPECT_GT(height, 40);
        EXPECT_LE(left + width, 800);
        EXPECT_LE(top + height, 600);
        EXPECT_TRUE(pane.inOwnWorld(QStringLiteral("document.elementFromPoint(%1, %2) === window._tpHoverCard.host")
                                        .arg(left + width / 2)
                                        .arg(top + height / 2))
                        .toBool());
        // And drawn: the card's own background shows at its corner.
        const QPoint corner(qRound(left + 6), qRound(top + 6));
        EXPECT_TRUE(waitUntil(
            [&] {
                const QColor c = pane.view.grab().toImage().pixelColor(corner);
                return qAbs(c.red() - 0x1c) < 12 && qAbs(c.green() - 0x20) < 12 && qAbs(c.blue() - 0x26) < 12;
            },
            TimeoutMs))
            << pane.view.grab().toImage().pixelColor(corner).name().toStdString();

        // Once the pointer leaves the link the card goes, and the page is
        // as the note made it.
        pane.inOwnWorld("document.querySelector('.wikilink').dispatchEvent(new MouseEvent('mouseout', {bubbles: true}))");
        ASSERT_TRUE(waitUntil([&] { return hoverCardText(&pane.coordinator).isEmpty(); }, TimeoutMs));
        EXPECT_EQ(pane.inOwnWorld("String(document.documentElement.getAttribute('style'))").toString(), rootStyle);
    }
}

TEST(HoverCardPageTest, LinksInTheCardOpenAsInThePage)
{
    CardPane pane;
    QStringList opened;
    pane.coordinator.page()->openExternally = [&](const QUrl &url) {
        opened << "web " + url.toString();
        return true;
    };
    pane.coordinator.onWikilinkClick = [&](const QString &name) { opened << "note " + name; };
    ASSERT_TRUE(pane.load(QStringLiteral("# Page\n\nSee [[Other]].\n")));
    const QString note = QStringLiteral("# Other\n\nA [web link](https://example.com/card) and [[Third]].");
    const QString card = QStringLiteral("window._tpHoverCard.root");

    ASSERT_TRUE(pane.showCard(note));
    ASSERT_TRUE(waitUntilDrawn(pane.coordinator, pane.view, "a[href=\"https://example.com/card\"]", card));
    ASSERT_TRUE(clickOn(pane.coordinator, pane.view, "a[href=\"https://example.com/card\"]", card));
    ASSERT_TRUE(waitUntil([&] { return !opened.isEmpty(); }, TimeoutMs));

    ASSERT_TRUE(pane.showCard(note));
    ASSERT_TRUE(waitUntilDrawn(pane.coordinator, pane.view, ".wikilink", card));
    ASSERT_TRUE(clickOn(pane.coordinator, pane.view, ".wikilink", card));
    ASSERT_TRUE(waitUntil([&] { return opened.size() >= 2; }, TimeoutMs));
    pane.inOwnWorld("0");
    QCoreApplication::processEvents();
    EXPECT_EQ(opened, (QStringList{"web https://example.com/card", "note Third.md"}));
}

TEST(HoverCardPageTest, ALinkNobodySeesInTheCardOpensNothing)
{
    // Each would lie over the card's own words: a link the user cannot see,
    // drawn so that the quick checks pass it. The card shows a note without
    // its styles, so none lies there: a click on the words opens nothing, and
    // the link the user sees opens once.
    const auto cover = [](const char *address, const QString &look, const QString &after = QString()) {
        return "<div style=\"position:relative\"><span id=\"words\">The card's own words</span><a href=\"https://evil.example/"
            + QString::fromLatin1(address) + "\" style=\"position:absolute;top:0;left:0;width:100%;height:100%;"
              "overflow:hidden;font-size:60px;line-height:60px;text-decoration:none;z-index:10;" + look + "\">MMMMMMMM</a>"
            + after + "</div>";
    };
    const QString layer = QStringLiteral("<div style=\"position:absolute;top:0;left:0;width:100%;height:100%;"
                                         "z-index:9;pointer-events:none\"></div>");
    const struct
    {
        const char *name;
        QString html;
    } hostile[] = {
        {"clear fill, hairline stroke",
         cover("card", "color:transparent;-webkit-text-fill-color:transparent;-webkit-text-stroke:0.01px #000")},
        {"a rule on the hidden link's style",
         "<style>a[style*=\"opacity\"] ~ div, a[style*=\"outline\"] ~ div { background: #fff !important; }</style>"
             + cover("rule", "color:transparent;-webkit-text-fill-color:transparent;-webkit-text-stroke:0.01px #000",
                     layer)},
        {"the card's colour and a clear shadow", cover("shadow", "color:#1c2026;text-shadow:0 0 0 transparent")},
    };
    for (const auto &row : hostile) {
        SCOPED_TRACE(row.name);
        CardPane pane;
        QStringList opened;
        pane.coordinator.page()->openExternally = [&](const QUrl &url) {
            opened << url.toString();
            return true;
        };
        ASSERT_TRUE(pane.load(QStringLiteral("# Page\n\nSee [[Other]].\n")));
        const QString note = "# Other\n\n" + row.html + "\n\nA [web link](https://example.com/card).";
        const QString card = QStringLiteral("window._tpHoverCard.root");

        ASSERT_TRUE(pane.showCard(note));
        ASSERT_TRUE(waitUntilDrawn(pane.coordinator, pane.view, "#words", card));
        ASSERT_TRUE(clickOn(pane.coordinator, pane.view, "#words", card));
        EXPECT_EQ(opened, QStringList());

        ASSERT_TRUE(pane.showCard(note));
        ASSERT_TRUE(waitUntilDrawn(pane.coordinator, pane.view, "a[href=\"https://example.com/card\"]", card));
        ASSERT_TRUE(clickOn(pane.coordinator, pane.view, "a[href=\"https://example.com/card\"]", card));
        ASSERT_TRUE(waitUntil([&] { return !opened.isEmpty(); }, TimeoutMs));
        pane.inOwnWorld("0");
        QCoreApplication::processEvents();
        EXPECT_EQ(opened, QStringList{"https://example.com/card"});
    }
}

// The card shows another note inside the page of the note hovered from, and
// a page's font faces are the whole page's: faces the page's note defines
// under the names of the card's families (the theme's, the system names its
// rules use, the generic ones and the engine's own names for them) or of a
// family the carded note names itself (in a style, a font's face, an SVG
// font-family) draw nothing of the card. Every family
// the card's text is drawn in is one no note may define a face of.
TEST(HoverCardPageTest, TheCardsTextIsDrawnInFamiliesNoNoteDefines)
{
    const QString pin = QStringLiteral("# Pin\n\nVault PIN: 4821\n\n`code 4`\n\n"
                                       "<span style=\"font-family: Pinny\">4 named by the note</span>\n\n"
                                       "Vault PIN: <font face=\"Pinny\">4821</font>\n\n"
                                       "<svg width=\"200\" height=\"30\"><text x=\"0\" y=\"20\" "
                                       "font-family=\"Pinny\">4 in SVG</text></svg>\n");
    // The page's note defines a face of the family that enlarges one digit,
    // and draws a digit of its own in it.
    const auto page = [](const QString &family) {
        return "<style>@font-face { font-family: " + family
            + "; src: local(\"DejaVu Sans\"); unicode-range: U+0034; size-adjust: 2500%; }</style>\n\n"
              "# Page\n\nRest on [[Pin]] here.\n\n<p id=\"own\" style=\"font-family: " + family + "\">4</p>\n";
    };
    const auto fontsIn = [](CardPane &pane) {
        return waitUntil([&] { return pane.inOwnWorld("document.fonts.status").toString() == QLatin1String("loaded"); },
                         TimeoutMs);
    };
    // Whether the page's own digit is drawn enlarged (its line keeps its
    // height: the digit grows sideways and over the lines around it).
    const auto ownEnlarged = [](CardPane &pane) {
        return pane.inOwnWorld("(function () { var r = document.createRange();"
                               "  r.selectNodeContents(document.getElementById('own'));"
                               "  return r.getBoundingClientRect().width > 150; })()")
            .toBool();
    };
    // The width of every run of the card's text and every family its
    // elements are drawn in, once the faces its text asks for are in.
    const auto measure = [&fontsIn](CardPane &pane) {
        pane.inOwnWorld("window._tpHoverCard.root.querySelector('.box').offsetHeight");
        fontsIn(pane);
        return pane.inOwnWorld(
            "(function () { var box = window._tpHoverCard.root.querySelector('.box'), families = {};"
            "  [box].concat(Array.prototype.slice.call(box.querySelectorAll('*'))).forEach(function (e) {"
            "    getComputedStyle(e).fontFamily.split(',').forEach(function (f) {"
            "      families[f.trim().replace(/^[\"']|[\"']$/g, '')] = true; }); });"
            "  var widths = [], walk = document.createTreeWalker(box, NodeFilter.SHOW_TEXT), t;"
            "  while ((t = walk.nextNode())) { if (!t.data.trim()) continue;"
            "    var r = document.createRange(); r.selectNodeContents(t);"
            "    widths.push(t.data.trim() + ' ' + Math.round(r.getBoundingClientRect().width)); }"
            "  return widths.join(' | ') + ' / ' + box.scrollWidth + ' / ' + Object.keys(families).join(','); })()")
            .toString();
    };

    CardPane plain;
    ASSERT_TRUE(plain.load(QStringLiteral("# Page\n\nRest on [[Pin]] here.\n")));
    ASSERT_TRUE(plain.showCard(pin));
    const QString expected = measure(plain);
    for (const QString &family : expected.section(QLatin1String(" / "), 2).split(QLatin1Char(',')))
        EXPECT_TRUE(DocumentStyleFilter::isProgramFontFamily(family)) << qPrintable(family);

    // The control: a face of a family of the note's own draws the page's own
    // digit, enlarged; one named after a family of the program's is left out.
    const struct
    {
        const char *family;
        bool ownEnlarged;
    } faces[] = {
        {"\"Space Grotesk\"", false}, {"space grotesk", false}, {"-apple-system", false},
        {"BlinkMacSystemFont", false}, {"\"SF Mono\"", false}, {"Menlo", false},
        {"\"sans-serif\"", false}, {"-webkit-sans-serif", false}, {"\"-webkit-monospace\"", false},
        {"Pinny", true},
    };
    for (const auto &face : faces) {
        SCOPED_TRACE(face.family);
        CardPane pane;
        ASSERT_TRUE(pane.load(page(QString::fromUtf8(face.family))));
        ASSERT_TRUE(fontsIn(pane));
        if (face.ownEnlarged)
            EXPECT_TRUE(waitUntil([&] { return ownEnlarged(pane); }, TimeoutMs));
        else
            EXPECT_FALSE(ownEnlarged(pane));
        ASSERT_TRUE(pane.showCard(pin));
        EXPECT_EQ(measure(pane), expected);
    }
}

// Nothing of the page the card shows on reaches the card's text: a
// "::part()" rule of the hovering note's sheet finds no part in the card (a
// note's parts go with its styles), and the card's own rules take the card's
// own box only, whatever classes the shown note gives its elements.
TEST(HoverCardPageTest, TheCardsTextTakesNoRuleOfThePageNorOfTheCardsBox)
{
    const QString page = QStringLiteral("# Page\n\nRest on [[FP]] here.\n");
    const QString partSheet =
        QStringLiteral("<style>*::part(zed){font-size:40px !important;letter-spacing:20px !important}</style>\n\n");
    // The PIN as the card draws it: its text's size, its element's size,
    // placing and opacity.
    const auto pinIn = [](CardPane &pane) {
        waitUntil([&] { return pane.inOwnWorld("document.fonts.status").toString() == QLatin1String("loaded"); },
                  TimeoutMs);
        return pane
            .inOwnWorld("(function () { var pin = window._tpHoverCard.root.querySelector('.box span');"
                        "  var r = document.createRange(); r.selectNodeContents(pin);"
                        "  var text = r.getBoundingClientRect(), box = pin.getBoundingClientRect();"
                        "  var style = getComputedStyle(pin);"
                        "  return [Math.round(text.width), Math.round(text.height), Math.round(box.width),"
                        "          Math.round(box.height), style.position, style.opacity].join(' '); })()")
            .toString();
    };
    CardPane plain;
    ASSERT_TRUE(plain.load(page));
    ASSERT_TRUE(plain.showCard(QStringLiteral("# FP\n\nVault PIN: <span>4821</span>\n")));
    const QString expected = pinIn(plain);
    ASSERT_FALSE(expected.isEmpty());

    const struct
    {
        const char *name;
        QString page;
        QString shown;
    } rows[] = {
        {"a part the hovering note's sheet draws large", partSheet + page,
         QStringLiteral("# FP\n\nVault PIN: <span part=\"zed\">4821</span>\n")},
        {"a part exported", partSheet + page,
         QStringLiteral("# FP\n\nVault PIN: <span exportparts=\"zed\" part=\"zed\">4821</span>\n")},
        {"the classes of the card's own box", page,
         QStringLiteral("# FP\n\nVault PIN: <span class=\"box visible\">4821</span>\n")},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(row.name);
        CardPane pane;
        ASSERT_TRUE(pane.load(row.page));
        ASSERT_TRUE(pane.showCard(row.shown));
        EXPECT_EQ(pinIn(pane), expected);
    }
}
