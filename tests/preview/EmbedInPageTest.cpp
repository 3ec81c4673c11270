// An embedded note is markup of the page that embeds it: its diagram is
// drawn, its wikilinks get hover cards, its footnote marks and links to its
// headings jump to its own footnotes and headings (never to the embedding
// note's, which have the same names), the embedding note's link to a heading
// only the embed has jumps there, and the saved HTML page shows it where no
// script runs.
#include "document/HTMLRenderer.h"
#include "document/MarkdownParser.h"
#include "document/ThemeManager.h"
#include "preview/PreviewPaneCoordinator.h"
#include "preview/PreviewPaneView.h"

#include "PageEvaluation.h"
#include "QStringPrinter.h"
#include "TestSupport.h"
#include "WrittenVault.h"

#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QWebEnginePage>
#include <QWebEngineSettings>
#include <QWebEngineView>

#include <gtest/gtest.h>

#include <memory>

namespace {

constexpr int TimeoutMs = 60000;

// Inner.md has a footnote, a link to its last heading, a wikilink and a
// diagram, with room between them so that a jump shows; the note that embeds
// it has a footnote and a heading of the same names.
struct InnerVault : WrittenVault
{
    InnerVault()
    {
        write(QStringLiteral("Inner.md"),
              "# Inner\n\nInner words with a mark[^1], [a jump](#inner-end) and a link to [[Other]].\n\n"
              "```mermaid\ngraph TD\n  Alpha --> Beta\n```\n\n"
              "<div><svg width=\"1\" height=\"1500\"></svg></div>\n\n## Inner end\n\nThe inner end.\n\n"
              "[^1]: Inner footnote.\n");
        write(QStringLiteral("Other.md"), "The words of the other note.\n");
        open(TimeoutMs);
    }
};

const QString Outer = QStringLiteral("# Outer\n\nOwn mark[^1] and [to the inner title](#inner).\n\n![[Inner]]\n\n"
                                     "<div><svg width=\"1\" height=\"1500\"></svg></div>\n\n"
                                     "## Inner end\n\nThe outer end.\n\n[^1]: Outer footnote.\n");

struct Pane
{
    PreviewPaneView view;
    PreviewPaneCoordinator *coordinator;

    explicit Pane(const InnerVault &files)
        : view(inputs(files), &files.vault)
        , coordinator(view.coordinator())
    {
        view.resize(800, 600);
        view.show();
    }

    static PreviewPaneView::Inputs inputs(const InnerVault &files)
    {
        PreviewPaneView::Inputs in;
        in.documentURL = QUrl::fromLocalFile(files.root + QStringLiteral("/Outer.md"));
        in.isProgramPage = true;
        in.html = notePage(Outer, files.root);
        in.scrollPastEnd = true;
        return in;
    }

    QVariant evaluate(const QString &script)
    {
        return evaluateInPage(coordinator, script, TimeoutMs, QWebEngineScript::ApplicationWorld);
    }

    QWebEngineView &webView() { return *view.findChild<QWebEngineView *>(); }
};

// Whether the element of that id is inside the embed, holds that text and
// stands in the view.
QString shownAtTop(const QString &text)
{
    return QStringLiteral("(function () { var e = document.getElementById(decodeURIComponent(location.hash.slice(1)));"
                          "  if (!e) return 'none';"
                          "  var top = e.getBoundingClientRect().top;"
                          "  return (e.closest('.embed-note') !== null) + ' ' + (e.textContent.indexOf('%1') >= 0)"
                          "    + ' ' + (top >= -2 && top < window.innerHeight - 20); })()")
        .arg(text);
}

} // namespace

TEST(EmbedInPageTest, TheEmbedsDiagramHoverCardsAndJumpsWorkInThePreview)
{
    InnerVault files;
    Pane pane(files);
    QSignalSpy finished(pane.coordinator, &PreviewPaneCoordinator::pageLoadFinished);
    ASSERT_TRUE(waitUntil([&] { return !finished.isEmpty(); }, TimeoutMs));

    // The diagram is drawn.
    EXPECT_TRUE(waitUntil([&] { return pane.evaluate("!!document.querySelector('.embed-note pre.mermaid svg')").toBool(); },
                          TimeoutMs));

    // The pointer over the wikilink inside the embed brings its card.
    evaluateInPage(pane.coordinator,
                   "(function () { var a = document.querySelector('.embed-note a.wikilink');"
                   "  var r = a.getBoundingClientRect();"
                   "  a.dispatchEvent(new MouseEvent('mouseover', {bubbles: true, clientX: r.left + 2, clientY: r.top + 2}));"
                   "})()");
    EXPECT_TRUE(waitUntil([&] { return hoverCardText(pane.coordinator).contains(QStringLiteral("words of the other note")); },
                          TimeoutMs))
        << hoverCardText(pane.coordinator).toStdString() << " / "
        << pane.evaluate("document.querySelector('.embed-note a.wikilink').outerHTML").toString().toStdString();

    // The footnote mark inside the embed jumps to the embed's footnote.
    ASSERT_TRUE(clickOnDrawn(*pane.coordinator, pane.webView(), ".embed-note .footnote-ref a"));
    EXPECT_TRUE(waitUntil([&] { return pane.evaluate(shownAtTop("Inner footnote")).toString() == "true true true"; },
                          TimeoutMs))
        << pane.evaluate(shownAtTop("Inner footnote")).toString().toStdString();
    // Its way back leads to the mark inside the embed.
    ASSERT_TRUE(clickOnDrawn(*pane.coordinator, pane.webView(), ".embed-note .footnote-backref"));
    EXPECT_TRUE(waitUntil([&] { return pane.evaluate(shownAtTop("[1]")).toString() == "true true true"; }, TimeoutMs))
        << pane.evaluate(shownAtTop("[1]")).toString().toStdString();
    // The link to its last heading goes to that heading, not the outer one.
    ASSERT_TRUE(clickOnDrawn(*pane.coordinator, pane.webView(), ".embed-note a[href$=\"inner-end\"]"));
    EXPECT_TRUE(waitUntil([&] { return pane.evaluate(shownAtTop("Inner end")).toString() == "true true true"; },
                          TimeoutMs))
        << pane.evaluate(shownAtTop("Inner end")).toString().toStdString();
    // And the note's own footnote mark still goes to its own footnote.
    pane.evaluate("window.scrollTo(0, 0)");
    ASSERT_TRUE(clickOnDrawn(*pane.coordinator, pane.webView(), ".footnote-ref a[href=\"#fn-1\"]"));
    EXPECT_TRUE(waitUntil([&] { return pane.evaluate(shownAtTop("Outer footnote")).toString() == "false true true"; },
                          TimeoutMs))
        << pane.evaluate(shownAtTop("Outer footnote")).toString().toStdString();
    // The note's link to a heading that only the embed has goes to the embed's.
    pane.evaluate("window.scrollTo(0, 0)");
    ASSERT_TRUE(clickOnDrawn(*pane.coordinator, pane.webView(), "a[href=\"#embed1_inner\"]"));
    EXPECT_TRUE(waitUntil([&] { return pane.evaluate(shownAtTop("Inner")).toString() == "true true true"; }, TimeoutMs))
        << pane.evaluate(shownAtTop("Inner")).toString().toStdString();
}

// The saved page holds the embedded note as markup: read with scripting off,
// in a web view and in this program's preview of an .html document, its
// words show, and the diagram's source stands where the diagram would be.
TEST(EmbedInPageTest, TheSavedPageShowsTheEmbedWithoutScripts)
{
    InnerVault files;
    HTMLRenderer saved(HTMLRenderingOptions::standalone());
    saved.documentBaseURL = QUrl::fromLocalFile(files.root);
    const QString page = saved.render(MarkdownParser().parse(Outer), ThemeManager::defaultTheme());

    const auto plainText = [](QWebEnginePage *webPage) {
        auto text = std::make_shared<std::pair<bool, QString>>(false, QString());
        webPage->toPlainText([text](const QString &plain) { *text = {true, plain}; });
        waitUntil([&] { return text->first; }, TimeoutMs);
        return text->second;
    };
    const auto expectWhole = [](const QString &text) {
        for (const char *words : {"Outer", "Inner words with a mark", "The inner end", "Inner footnote", "Alpha --> Beta",
                                  "The outer end", "Outer footnote"})
            EXPECT_TRUE(text.contains(QLatin1String(words))) << words;
    };
    // The link to the embed's heading leads there without a script too.
    EXPECT_TRUE(page.contains(QLatin1String("<a href=\"#embed1_inner\">to the inner title</a>")));
    {
        SCOPED_TRACE("a web view with scripting off");
        QTemporaryDir folder;
        QFile file(folder.filePath(QStringLiteral("saved.html")));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(page.toUtf8());
        file.close();
        QWebEngineView view;
        view.page()->settings()->setAttribute(QWebEngineSettings::JavascriptEnabled, false);
        QSignalSpy finished(view.page(), &QWebEnginePage::loadFinished);
        view.load(QUrl::fromLocalFile(file.fileName()));
        ASSERT_TRUE(waitUntil([&] { return !finished.isEmpty(); }, TimeoutMs));
        expectWhole(plainText(view.page()));
    }
    {
        SCOPED_TRACE("the preview of an .html document");
        ShownPreviewPane pane;
        pane.coordinator.setShowsProgramPage(false);
        QSignalSpy finished(&pane.coordinator, &PreviewPaneCoordinator::pageLoadFinished);
        pane.coordinator.loadHTML(page);
        ASSERT_TRUE(waitUntil([&] { return !finished.isEmpty(); }, TimeoutMs));
        ASSERT_FALSE(pane.coordinator.page()->settings()->testAttribute(QWebEngineSettings::JavascriptEnabled));
        expectWhole(plainText(pane.coordinator.page()));
    }
}
