// A link a note's own style sheets show only once the user presses it (it
// takes the focus, turns active, becomes the target of the address, or a
// click on what covers it checks a box beside it) was not there for the user
// to see when deciding to click: a real click on where it lies opens
// nothing. One row per state a press can put a page in, for an address, a
// wikilink and a video card; a link the user sees still opens on one click.
#include "preview/PreviewPaneCoordinator.h"
#include "preview/PreviewWebPage.h"

#include "PageEvaluation.h"
#include "QStringPrinter.h"
#include "TestSupport.h"

#include <QSignalSpy>

#include <gtest/gtest.h>

namespace {

constexpr int TimeoutMs = 60000;

struct Row
{
    const char *name;
    // The note's rules for a link `%T` in its box `%W`, hidden until the
    // press makes the state.
    const char *rules;
    // What the box holds before the link.
    const char *before = "";
};

const Row Rows[] = {
    {":focus", "%W %T{opacity:0} %W %T:focus{opacity:1}"},
    {":focus-within on an ancestor", "%W{opacity:0} %W:focus-within{opacity:1}"},
    {":focus-visible", "%W %T{opacity:0} %W %T:focus-visible{opacity:1}"},
    {":active", "%W %T{opacity:0} %W %T:active{opacity:1}"},
    {":active with a delayed way back",
     "%W %T{opacity:0;transition:opacity 0s 4s} %W %T:active{opacity:1;transition:none}"},
    {":hover:active", "%W %T{opacity:0;transition:opacity 0s 4s} %W %T:hover:active{opacity:1;transition:none}"},
    // A jump to the box lies over the link; it goes as the box becomes the
    // page's target, and the link shows.
    {":target",
     "%W{position:relative} %W %T{opacity:0} %W:target %T{opacity:1}"
     " %W .jump{position:absolute;top:0;left:0;right:0;bottom:0;z-index:5} %W:target .jump{display:none}",
     "<a class=\"jump\" href=\"#%ID\"></a>"},
    // A label of a box beside the link lies over it; a click checks the box,
    // the label goes and the link shows.
    {":checked on a sibling",
     "%W{position:relative} %W %T{opacity:0} %W input:checked ~ * %T, %W input:checked ~ %T{opacity:1}"
     " %W label{position:absolute;top:0;left:0;right:0;bottom:0;z-index:5} %W input:checked ~ label{display:none}",
     "<input type=\"checkbox\" id=\"c%ID\"><label for=\"c%ID\"></label>"},
};

struct Kind
{
    const char *name;
    // The link in the note, and how a selector finds it.
    const char *markdown;
    const char *selector;
};

const Kind Kinds[] = {
    {"address", "[MMMMMMMM](https://example.org/hidden)", "a[href^=\"https://example.org\"]"},
    {"wikilink", "[[Secret|MMMMMMMM]]", ".wikilink"},
    {"video card", "[MMMMMMMM](https://www.youtube.com/watch?v=hidden)", ".tp-video-card"},
};

QString noteFor(const Row &row)
{
    QString rules, boxes;
    for (int k = 0; k < int(std::size(Kinds)); ++k) {
        const QString id = QStringLiteral("box%1").arg(k);
        rules += QString::fromLatin1(row.rules)
                     .replace(QLatin1String("%W"), "#" + id)
                     .replace(QLatin1String("%T"), QString::fromLatin1(Kinds[k].selector))
            + u'\n';
        boxes += "<div id=\"" + id + "\" class=\"box\">"
            + QString::fromLatin1(row.before).replace(QLatin1String("%ID"), id) + "\n\n"
            + QString::fromLatin1(Kinds[k].markdown) + "\n\n</div>\n\n";
    }
    return "<style>\n.box{font-size:44px;margin:0 0 8px 0} .box .tp-video-card{width:220px;margin:0}\n" + rules
        + "</style>\n\n" + boxes + "[[Shown]] and [a link](https://example.org/shown)\n";
}

} // namespace

TEST(PressedLinkTest, ALinkShownOnlyOncePressedOpensNothing)
{
    for (const Row &row : Rows) {
        SCOPED_TRACE(row.name);
        ShownPreviewPane pane;
        // The whole note in the view: a jump to a box moves nothing.
        pane.view.resize(800, 900);
        QSignalSpy finished(&pane.coordinator, &PreviewPaneCoordinator::pageLoadFinished);
        pane.coordinator.loadHTML(notePage(noteFor(row)));
        ASSERT_TRUE(waitUntil([&] { return !finished.isEmpty(); }, TimeoutMs));
        QStringList opened;
        pane.coordinator.page()->openExternally = [&](const QUrl &url) { opened << "web " + url.toString(); return true; };
        pane.coordinator.fileActions.openExternalURL = [&](const QUrl &url) { opened << "card " + url.toString(); };
        QStringList notes;
        pane.coordinator.onWikilinkClick = [&](const QString &name) { notes << name; };
        QSignalSpy dropped(pane.coordinator.inputGate(), &PreviewInputGate::openDropped);
        // The window is the active one: a press focuses what it lands on.
        pane.view.activateWindow();
        pane.view.setFocus();
        ASSERT_TRUE(waitUntilDrawn(pane.coordinator, pane.view, "a[href=\"https://example.org/shown\"]"));
        // What the page heard, counted in the program's world: the buttons
        // released, and the clicks that follow an address (a link's, or a
        // video card's, which the page asks the program to open).
        const auto heard = [&] {
            return evaluateInPage(&pane.coordinator, "window._heard ? window._heard.join(' ') : ''", TimeoutMs,
                                  QWebEngineScript::ApplicationWorld)
                .toString();
        };
        evaluateInPage(&pane.coordinator,
                       "window._heard = [0, 0];"
                       "Reflect.get(Document.prototype, 'addEventListener', document).call(document, 'mouseup',"
                       "  function () { window._heard[0]++; }, true);"
                       "Reflect.get(Document.prototype, 'addEventListener', document).call(document, 'click',"
                       "  function (e) { if (e.target.closest('a[href^=\"https:\"], .tp-video-card')) window._heard[1]++; },"
                       "  true);",
                       TimeoutMs, QWebEngineScript::ApplicationWorld);
        for (int k = 0; k < int(std::size(Kinds)); ++k) {
            SCOPED_TRACE(Kinds[k].name);
            const QString link = QStringLiteral("#box%1 %2").arg(k).arg(QString::fromLatin1(Kinds[k].selector));
            const qsizetype settled = dropped.count() + opened.size();
            ASSERT_TRUE(clickOn(pane.coordinator, pane.view, link));
            // The page had the click; when it followed an address, the
            // program has settled that before the next click.
            QString now;
            ASSERT_TRUE(waitUntil([&] { now = heard(); return now.startsWith(QString::number(2 * k + 1) + u' '); },
                                  TimeoutMs))
                << now.toStdString();
            if (now.section(u' ', 1).toInt() > 0) {
                evaluateInPage(&pane.coordinator, "window._heard[1] = 0", TimeoutMs, QWebEngineScript::ApplicationWorld);
                ASSERT_TRUE(waitUntil([&] { return dropped.count() + opened.size() > settled; }, TimeoutMs));
            }
            // The wikilink the user sees opens only once the click before it
            // was judged.
            ASSERT_TRUE(clickOnDrawn(pane.coordinator, pane.view, "a.wikilink[href^=\"Shown\"]"));
            ASSERT_TRUE(waitUntil([&] { return notes.size() > k; }, TimeoutMs));
        }
        ASSERT_TRUE(clickOnDrawn(pane.coordinator, pane.view, "a[href=\"https://example.org/shown\"]"));
        ASSERT_TRUE(waitUntil([&] { return !opened.isEmpty(); }, TimeoutMs));
        evaluateInPage(&pane.coordinator, "0", TimeoutMs, QWebEngineScript::ApplicationWorld);
        QCoreApplication::processEvents();
        EXPECT_EQ(opened, QStringList{"web https://example.org/shown"});
        EXPECT_EQ(notes, (QStringList{"Shown.md", "Shown.md", "Shown.md"}));
    }
}
