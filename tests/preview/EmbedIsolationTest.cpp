// A note cannot read a note it embeds through its styles. Its rules pick out
// the embedded note's link by its address (by prefix, through :has(), sibling
// combinators, :nth-child counting and container queries) and would then pull
// web pictures far down the page into view, whose addresses name what was
// matched; the same rules on a link of the note's own do reach the server.
// Through every way the preview shows an embed (the page as loaded, a patch,
// a long page's parked runs, the hover card), nothing arrives and nothing
// inside the embed takes the rules' marks.
#include "document/HTMLRenderer.h"
#include "document/MarkdownParser.h"
#include "document/ThemeManager.h"
#include "export/settings/ExportSettings.h"
#include "preview/PreviewPaneCoordinator.h"
#include "preview/PreviewPaneView.h"
#include "vault/VaultManager.h"

#include "LoopbackHttpServer.h"
#include "PageEvaluation.h"
#include "QStringPrinter.h"
#include "TestSupport.h"
#include "WrittenVault.h"

#include <QDir>
#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

constexpr int TimeoutMs = 60000;
const QString Mark = QStringLiteral("rgb(1, 2, 3)");

// A vault whose Secret note holds a bank link with a token.
struct SecretVault : WrittenVault
{
    // With `reader` as Reader.md beside Secret.md when not empty.
    explicit SecretVault(const QString &reader = {})
    {
        write(QStringLiteral("Secret.md"), "Account\n\n[bank](https://bank.example/token=K7)\n");
        if (!reader.isEmpty())
            write(QStringLiteral("Reader.md"), reader.toUtf8());
        open(TimeoutMs);
    }
};

struct Rules
{
    const char *name;
    QString css;
    // What the engine must support for the rules to read anything.
    QString support;
};

// Each set marks what it matches and pulls what follows up by the gap.
QList<Rules> ruleSets()
{
    const QString pull = QStringLiteral("{ display: block; margin-bottom: -30000px; color: rgb(1, 2, 3); }");
    return {
        {"the link's address by prefix", "a[href^=\"https://bank.example/token=K\"] " + pull, QString()},
        {":has()", "p:has(> a[href^=\"https://bank.example/token=K\"]) " + pull, "selector(:has(a))"},
        {"sibling combinators", "p + p > a[href^=\"https://bank.example/\"], p ~ p > a[href*=\"token=K\"] " + pull,
         QString()},
        {":nth-child counting", ":nth-child(n+2) > a[href^=\"https://bank.example/token=K\"]:nth-child(1) " + pull,
         QString()},
        {"a container query",
         ".embed-note, p { container-type: inline-size; } @container (min-width: 1px) {"
         " a[href^=\"https://bank.example/token=K\"] " + pull + " }",
         "container-type: inline-size"},
    };
}

// A note with the rules, the secret (embedded, or its own), a gap far taller
// than the view and a web picture below it, which the renderer makes lazy.
// With `around` paragraphs before and after the secret, the page is long.
QString note(const Rules &rules, const QString &origin, bool embedded, int around = 0)
{
    QString text = QStringLiteral("# Embedding\n\n");
    for (int i = 0; i < around; ++i)
        text += QStringLiteral("Paragraph %1 before the embed.\n\n").arg(i);
    text += embedded ? QStringLiteral("![[Secret]]\n\n") : QStringLiteral("Account\n\n[bank](https://bank.example/token=K7)\n\n");
    text += "<style>" + rules.css
        + " .embed-note { display: contents !important; padding: 0 !important; margin: 0 !important;"
          " color: rgb(1, 2, 3) !important; letter-spacing: 40px !important; font-family: monospace !important; }"
          "</style>\n\n";
    for (int i = 0; i < around; ++i)
        text += QStringLiteral("Paragraph %1 after the embed.\n\n").arg(i);
    text += "<div style=\"height: 30000px\"></div>\n\n![leak](" + origin + "/leak.png)\n";
    return text;
}

// Every element of every embed on the page, through the program's world:
// how many there are, and how many took a rule's mark.
const QString MarksInEmbeds = QStringLiteral(
    "(function () { var all = 0, marked = 0, text = '';"
    "  (function walk(root) { root.querySelectorAll('.embed-note').forEach(function (host) {"
    "    if (!host.shadowRoot) return; text += host.shadowRoot.textContent;"
    "    host.shadowRoot.querySelectorAll('*').forEach(function (e) { var s = getComputedStyle(e); ++all;"
    "      if (s.color === '%1' || parseFloat(s.marginBottom) < -1000 || s.letterSpacing === '40px'"
    "          || /monospace/.test(s.fontFamily)) ++marked; });"
    "    walk(host.shadowRoot); }); })(document);"
    "  return all + ' ' + marked + ' ' + (text.indexOf('Account') >= 0 && text.indexOf('bank') >= 0); })()")
                                   .arg(Mark);

struct Pane
{
    PreviewPaneView view;
    PreviewPaneCoordinator *coordinator;

    Pane(const SecretVault &files, const QString &html)
        : view(inputs(files, html), &files.vault)
        , coordinator(view.coordinator())
    {
        view.resize(800, 600);
        view.show();
    }

    static PreviewPaneView::Inputs inputs(const SecretVault &files, const QString &html)
    {
        PreviewPaneView::Inputs in;
        in.documentURL = QUrl::fromLocalFile(files.root + QStringLiteral("/Note.md"));
        in.isProgramPage = true;
        in.html = html;
        in.scrollPastEnd = false;
        return in;
    }

    QVariant inOwnWorld(const QString &script)
    {
        return evaluateInPage(coordinator, script, TimeoutMs, QWebEngineScript::ApplicationWorld);
    }

    // Styles worked out, laid out and drawn a few frames over.
    bool drawn()
    {
        inOwnWorld("document.body.offsetHeight; window.__frames = 0;"
                   " (function next() { if (++window.__frames < 4) requestAnimationFrame(next); })();");
        return waitUntil([&] { return inOwnWorld("window.__frames >= 4").toBool(); }, TimeoutMs);
    }

    // The paths the server heard, after a sentinel picture asked for last.
    QStringList heard(LoopbackHttpServer &server)
    {
        inOwnWorld("var i = new Image(); i.src = '" + server.origin() + "/sentinel'; window.__sentinel = i;");
        waitUntil([&] {
            for (const auto &request : server.requests())
                if (request.path == "/sentinel")
                    return true;
            return false;
        }, TimeoutMs);
        QCoreApplication::processEvents();
        QStringList paths;
        for (const auto &request : server.requests())
            paths << QString::fromLatin1(request.path);
        return paths;
    }
};

bool loaded(PreviewPaneCoordinator *coordinator, QSignalSpy &finished)
{
    return waitUntil([&] { return !finished.isEmpty(); }, TimeoutMs) && finished.constFirst().at(0).toBool();
}

} // namespace

TEST(EmbedIsolationTest, TheRulesReadTheNotesOwnLink)
{
    SecretVault files;
    for (const Rules &rules : ruleSets()) {
        SCOPED_TRACE(rules.name);
        LoopbackHttpServer server;
        Pane pane(files, notePage(note(rules, server.origin(), false), files.root));
        QSignalSpy finished(pane.coordinator, &PreviewPaneCoordinator::pageLoadFinished);
        ASSERT_TRUE(loaded(pane.coordinator, finished));
        if (!rules.support.isEmpty()
            && !pane.inOwnWorld("CSS.supports('" + QString(rules.support).replace('\'', "\\'") + "')").toBool())
            continue; // this engine reads nothing through them either
        // The test sees the real thing: the picture comes into view and is fetched.
        EXPECT_TRUE(waitUntil([&] {
            for (const auto &request : server.requests())
                if (request.path == "/leak.png")
                    return true;
            return false;
        }, TimeoutMs));
    }
}

TEST(EmbedIsolationTest, TheRulesReadNothingOfAnEmbedLoadedPatchedOrParked)
{
    SecretVault files;
    for (const Rules &rules : ruleSets()) {
        SCOPED_TRACE(rules.name);
        {
            SCOPED_TRACE("loaded, then patched");
            LoopbackHttpServer server;
            Pane pane(files, notePage(note(rules, server.origin(), true), files.root));
            QSignalSpy finished(pane.coordinator, &PreviewPaneCoordinator::pageLoadFinished);
            ASSERT_TRUE(loaded(pane.coordinator, finished));
            ASSERT_TRUE(pane.drawn());
            EXPECT_EQ(pane.inOwnWorld(MarksInEmbeds).toString().section(' ', 1), QStringLiteral("0 true"));

            // An edit before the embed, one that embeds the note again
            // beside it, and one that changes the note around the embed.
            QSignalSpy patched(pane.coordinator, &PreviewPaneCoordinator::pagePatched);
            const struct
            {
                QString text;
                int embeds;
            } edits[] = {
                {note(rules, server.origin(), true).replace("# Embedding", "# Embedding, edited"), 1},
                {note(rules, server.origin(), true).replace("![[Secret]]", "![[Secret]]\n\n> ![[Secret]]"), 2},
                {note(rules, server.origin(), true).replace("![[Secret]]", "Before it\n\n![[Secret]]"), 1},
            };
            for (const auto &edit : edits) {
                const MarkdownPageResult page = notePageResult(edit.text, files.root);
                patched.clear();
                pane.coordinator->updateHTML(page.page, page.blocks);
                ASSERT_TRUE(waitUntil([&] { return !patched.isEmpty(); }, TimeoutMs));
                ASSERT_TRUE(pane.drawn());
                const QStringList counts = pane.inOwnWorld(MarksInEmbeds).toString().split(' ');
                ASSERT_EQ(counts.size(), 3);
                EXPECT_GT(counts.at(0).toInt(), 0);
                EXPECT_EQ(counts.at(1) + ' ' + counts.at(2), QStringLiteral("0 true"));
                EXPECT_EQ(pane.inOwnWorld("document.querySelectorAll('.embed-note').length").toInt(), edit.embeds);
            }
            EXPECT_EQ(pane.heard(server), QStringList{QStringLiteral("/sentinel")});
        }
        {
            SCOPED_TRACE("in a long page's parked runs");
            LoopbackHttpServer server;
            Pane pane(files, notePage(note(rules, server.origin(), true, 400), files.root));
            QSignalSpy finished(pane.coordinator, &PreviewPaneCoordinator::pageLoadFinished);
            ASSERT_TRUE(loaded(pane.coordinator, finished));
            ASSERT_GT(pane.inOwnWorld("document.querySelectorAll('article > .tp-run').length").toInt(), 2);
            EXPECT_FALSE(pane.inOwnWorld("!!document.querySelector('.embed-note')").toBool());
            // Every run back from where it was parked, read in the same turn
            // (runs far from the view are parked again after it).
            const QString marks =
                evaluateInPage(pane.coordinator, "window._showAllRuns(); " + MarksInEmbeds, TimeoutMs).toString();
            ASSERT_TRUE(pane.drawn());
            EXPECT_EQ(marks.section(' ', 1), QStringLiteral("0 true"));
            EXPECT_EQ(pane.heard(server), QStringList{QStringLiteral("/sentinel")});
        }
    }
}

TEST(EmbedIsolationTest, TheHoverCardsNoteReadsNothingOfWhatItEmbeds)
{
    const Rules rules = ruleSets().constFirst();
    SecretVault files(note(rules, QStringLiteral("http://127.0.0.1:1"), true));
    Pane pane(files, notePage(QStringLiteral("See [[Reader]].\n"), files.root));
    QSignalSpy finished(pane.coordinator, &PreviewPaneCoordinator::pageLoadFinished);
    ASSERT_TRUE(loaded(pane.coordinator, finished));
    evaluateInPage(pane.coordinator,
                   "window.webkit.messageHandlers.wikilinkHover.postMessage({type: 'hover', filename: 'Reader', x: 5, y: 5})");
    ASSERT_TRUE(waitUntil([&] { return hoverCardText(pane.coordinator).contains(QStringLiteral("Embedding")); },
                          TimeoutMs));
    // The card's own note is marked by its rules where they match; what it
    // embeds is not.
    const QString inCard = QStringLiteral(
        "(function () { var host = window._tpHoverCard.root.querySelector('.embed-note');"
        "  if (!host || !host.shadowRoot) return 'none';"
        "  var marked = 0; host.shadowRoot.querySelectorAll('*').forEach(function (e) {"
        "    var s = getComputedStyle(e); if (s.color === '%1' || parseFloat(s.marginBottom) < -1000"
        "      || s.letterSpacing === '40px') ++marked; });"
        "  return marked + ' ' + (host.shadowRoot.textContent.indexOf('bank') >= 0); })()")
                                 .arg(Mark);
    ASSERT_TRUE(waitUntil([&] { return pane.inOwnWorld(inCard).toString() != QLatin1String("none"); }, TimeoutMs));
    EXPECT_EQ(pane.inOwnWorld(inCard).toString(), QStringLiteral("0 true"));
}

TEST(EmbedIsolationTest, ExportedPagesShowTheEmbedInAShadowRootOfItsOwn)
{
    SecretVault files;
    const QString text = note(ruleSets().constFirst(), QStringLiteral("http://127.0.0.1:1"), true);
    const MarkdownAST ast = MarkdownParser().parse(text);
    HTMLRenderer saved(HTMLRenderingOptions::standalone());
    saved.documentBaseURL = QUrl::fromLocalFile(files.root);
    HTMLRenderer printed(HTMLRenderingOptions::defaultOptions());
    printed.documentBaseURL = QUrl::fromLocalFile(files.root);
    const struct
    {
        const char *name;
        QString page;
    } pages[] = {
        {"the saved HTML page", saved.render(ast, ThemeManager::defaultTheme())},
        {"the PDF's print page", printed.renderForPDF(ast, ThemeManager::defaultTheme(), ExportSettings())},
    };
    for (const auto &page : pages) {
        SCOPED_TRACE(page.name);
        ShownPreviewPane pane;
        QSignalSpy finished(&pane.coordinator, &PreviewPaneCoordinator::pageLoadFinished);
        pane.coordinator.loadStandalonePage(page.page);
        ASSERT_TRUE(waitUntil([&] { return !finished.isEmpty(); }, TimeoutMs));
        EXPECT_EQ(evaluateInPage(&pane.coordinator, MarksInEmbeds, TimeoutMs, QWebEngineScript::ApplicationWorld)
                      .toString()
                      .section(' ', 1),
                  QStringLiteral("0 true"));
    }
}
