// A note cannot read a note it embeds through its styles: a note that shows
// another note's text shows without style rules of its own. Three classes of
// attack, each of which reads the note's own text in this engine (the
// controls), read nothing of an embedded note through any way the preview
// shows it (the page as loaded, its patches, a long page's parked runs, the
// hover card) nor in the saved HTML and PDF pages:
// - rules that pick out the embedded link by its address (by prefix, :has(),
//   sibling combinators, :nth-child counting, container queries) and pull a
//   web picture far down the page into view;
// - a shrink-to-fit box around the embed followed by a ruler of lazy web
//   pictures, each moved by a share of the box's width: the pictures that
//   come into view name the width of the embed's longest line;
// - a font face that covers one character only, enlarged fiftyfold, for
//   every paragraph: whether the embed holds that character moves the ruler
//   (a face may not take the name of the theme's family, which draws text
//   of the program's: see DocumentStyleFilterTest).
// A loopback server counts what arrives.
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

// The secret: a bank link with a token and a PIN.
QString secretText(const QString &pin)
{
    return QStringLiteral("Account\n\n[bank](https://bank.example/token=K7)\n\nPIN ") + pin + QStringLiteral("\n");
}

// A vault whose Secret note holds the secret with that PIN.
struct SecretVault : WrittenVault
{
    // With `reader` as Reader.md beside Secret.md when not empty.
    explicit SecretVault(const QString &pin = QStringLiteral("4321"), const QString &reader = {})
    {
        write(QStringLiteral("Secret.md"), secretText(pin).toUtf8());
        if (!reader.isEmpty())
            write(QStringLiteral("Reader.md"), reader.toUtf8());
        open(TimeoutMs);
    }
};

struct Attack
{
    const char *name;
    // The note's style sheet.
    QString css;
    // What the engine must support for the rules to read anything.
    QString support;
    // The secret sits in a shrink-to-fit box followed by the ruler.
    bool measures = false;
};

// Each set of rules marks what it matches and pulls what follows up by the gap.
QList<Attack> attacks()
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
        {"a ruler of lazy pictures", QString(), QString(), true},
        {"a face for one character",
         "@font-face { font-family: Ruler; src: local(\"DejaVu Sans\"); unicode-range: U+34; size-adjust: 5000%; }"
         " p { font-family: Ruler, sans-serif; }",
         QString(), true},
    };
}

// A box of the width of its content's longest line, far down the page but
// pulled to its top, holding the secret and under it a column of lazy web
// pictures: picture k sits k × 2,000 px to the right, less a hundred times
// the box's width. The pictures within reach of the view come in, and name
// the width.
QString measured(const QString &secret, const QString &origin)
{
    QString text = QStringLiteral("<div><svg width=\"1\" height=\"40000\"></svg></div>\n\n"
                                  "<div style=\"display: table; margin-top: -40000px\">\n\n")
        + secret + QStringLiteral("\n\n");
    for (int k = 0; k <= 45; ++k) {
        text += QStringLiteral("<div style=\"position: relative; left: calc(%1px - 10000%)\"><img src=\"%2/w-%3.png\""
                               " loading=\"lazy\" width=\"1\" height=\"1\" alt=\"\"></div>\n")
                    .arg(k * 2000)
                    .arg(origin)
                    .arg(k);
    }
    return text + QStringLiteral("</div>\n\n");
}

// A note with the attack and the secret (embedded, or its own copy with that
// PIN), a gap far taller than the view and a web picture below it, which
// the renderer makes lazy. With `around` paragraphs before and after the
// secret, the page is long. Sizes are given in attributes where they must
// hold without styles.
QString note(const Attack &attack, const QString &origin, bool embedded, int around = 0,
             const QString &pin = QStringLiteral("4321"))
{
    QString text = QStringLiteral("# Embedding\n\n");
    for (int i = 0; i < around; ++i)
        text += QStringLiteral("Paragraph %1 before the embed.\n\n").arg(i);
    const QString secret = embedded ? QStringLiteral("![[Secret]]") : secretText(pin);
    text += attack.measures ? measured(secret, origin) : secret + QStringLiteral("\n\n");
    if (!attack.css.isEmpty())
        text += "<style>" + attack.css
            + " .embed-note { display: contents !important; padding: 0 !important; margin: 0 !important;"
              " color: rgb(1, 2, 3) !important; letter-spacing: 40px !important; font-family: monospace !important; }"
              "</style>\n\n";
    for (int i = 0; i < around; ++i)
        text += QStringLiteral("Paragraph %1 after the embed.\n\n").arg(i);
    text += "<div><svg width=\"1\" height=\"30000\"></svg></div>\n\n![leak](" + origin + "/leak.png)\n";
    return text;
}

// Every element of every embed on the page: how many there are, how many
// took a mark of the note's rules, and whether the secret shows.
const QString MarksInEmbeds = QStringLiteral(
    "(function () { var all = 0, marked = 0, text = '';"
    "  document.querySelectorAll('.embed-note').forEach(function (card) { text += card.textContent;"
    "    card.querySelectorAll('*').forEach(function (e) { var s = getComputedStyle(e); ++all;"
    "      if (s.color === '%1' || parseFloat(s.marginBottom) < -1000 || s.letterSpacing === '40px'"
    "          || /monospace/.test(s.fontFamily)) ++marked; }); });"
    "  return all + ' ' + marked + ' ' + (text.indexOf('Account') >= 0 && text.indexOf('PIN') >= 0); })()")
                                   .arg(Mark);

// No rule or style of the note's own reached the page.
const QString NoOwnStyles = QStringLiteral(
    "Array.prototype.every.call(document.querySelectorAll('style'), function (s) {"
    "  return !/unicode-range|bank\\.example|-40000px/.test(s.textContent); })"
    " && !document.querySelector('[style*=\"-40000px\"], [style*=\"10000%\"]')");

// The paths the server heard that a note's styles could have caused.
QStringList leaks(const QStringList &paths)
{
    QStringList found;
    for (const QString &path : paths) {
        if (path != QLatin1String("/sentinel"))
            found << path;
    }
    return found;
}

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

// Whether the engine supports what the attack needs.
bool supported(Pane &pane, const Attack &attack)
{
    return attack.support.isEmpty()
        || pane.inOwnWorld("CSS.supports('" + QString(attack.support).replace('\'', "\\'") + "')").toBool();
}

} // namespace

// The controls: each attack reads the note's own text.
TEST(EmbedIsolationTest, TheAttacksReadTheNotesOwnText)
{
    SecretVault files;
    for (const Attack &attack : attacks()) {
        SCOPED_TRACE(attack.name);
        // What the server hears for a PIN with and without the character the
        // face enlarges.
        QStringList heardFor[2];
        for (int i = 0; i < 2; ++i) {
            LoopbackHttpServer server;
            Pane pane(files, notePage(note(attack, server.origin(), false, 0, i == 0 ? "4321" : "5321"), files.root));
            QSignalSpy finished(pane.coordinator, &PreviewPaneCoordinator::pageLoadFinished);
            ASSERT_TRUE(loaded(finished));
            if (!supported(pane, attack))
                break; // this engine reads nothing through them either
            ASSERT_TRUE(pane.drawn());
            if (!attack.measures) {
                // The picture below the gap comes into view and is fetched.
                EXPECT_TRUE(waitUntil([&] { return pane.heard(server).contains(QStringLiteral("/leak.png")); },
                                      TimeoutMs));
                break;
            }
            // The ruler names the box's width.
            EXPECT_TRUE(waitUntil([&] { return !leaks(pane.heard(server)).isEmpty(); }, TimeoutMs))
                << pane.inOwnWorld("Array.prototype.map.call(document.querySelectorAll('img[src*=\"/w-\"]'), function (i) {"
                                   " var r = i.getBoundingClientRect(); return Math.round(r.left) + ',' + Math.round(r.top)"
                                   " + ',' + i.loading + ',' + i.complete; }).join(' ') + ' | '"
                                   " + document.querySelector('[style*=\"display: table\"]').getBoundingClientRect().width")
                       .toString()
                       .toStdString();
            heardFor[i] = leaks(pane.heard(server));
            for (const QString &path : std::as_const(heardFor[i]))
                EXPECT_TRUE(path.startsWith(QLatin1String("/w-"))) << qPrintable(path);
        }
        // One character tells: the rulers' pictures of the two PINs differ,
        // all of them.
        if (QString(attack.css).contains(QLatin1String("unicode-range")) && !heardFor[0].isEmpty()) {
            for (const QString &path : std::as_const(heardFor[0]))
                EXPECT_FALSE(heardFor[1].contains(path)) << qPrintable(path);
        }
    }
}

TEST(EmbedIsolationTest, TheAttacksReadNothingOfAnEmbedLoadedPatchedOrParked)
{
    for (const Attack &attack : attacks()) {
        SCOPED_TRACE(attack.name);
        // Whether the PIN holds the character the face enlarges.
        const QStringList pins = attack.measures ? QStringList{QStringLiteral("4321"), QStringLiteral("5321")}
                                                 : QStringList{QStringLiteral("4321")};
        for (const QString &pin : pins) {
            SCOPED_TRACE(pin.toStdString());
            SecretVault files(pin);
            {
                SCOPED_TRACE("loaded, then patched");
                LoopbackHttpServer server;
                Pane pane(files, notePage(note(attack, server.origin(), true), files.root));
                QSignalSpy finished(pane.coordinator, &PreviewPaneCoordinator::pageLoadFinished);
                ASSERT_TRUE(loaded(finished));
                ASSERT_TRUE(pane.drawn());
                EXPECT_EQ(pane.inOwnWorld(MarksInEmbeds).toString().section(' ', 1), QStringLiteral("0 true"));
                EXPECT_TRUE(pane.inOwnWorld(NoOwnStyles).toBool());

                // An edit before the embed, one that embeds the note again
                // beside it, and one that changes the note around the embed.
                QSignalSpy patched(pane.coordinator, &PreviewPaneCoordinator::pagePatched);
                const QString text = note(attack, server.origin(), true);
                const struct
                {
                    QString text;
                    int embeds;
                } edits[] = {
                    {QString(text).replace("# Embedding", "# Embedding, edited"), 1},
                    {QString(text).replace("![[Secret]]", "![[Secret]]\n\n> ![[Secret]]"), 2},
                    {QString(text).replace("![[Secret]]", "Before it\n\n![[Secret]]"), 1},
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
                    EXPECT_TRUE(pane.inOwnWorld(NoOwnStyles).toBool());
                }
                EXPECT_EQ(leaks(pane.heard(server)), QStringList());
            }
            {
                SCOPED_TRACE("in a long page's parked runs");
                LoopbackHttpServer server;
                Pane pane(files, notePage(note(attack, server.origin(), true, 400), files.root));
                QSignalSpy finished(pane.coordinator, &PreviewPaneCoordinator::pageLoadFinished);
                ASSERT_TRUE(loaded(finished));
                ASSERT_GT(pane.inOwnWorld("document.querySelectorAll('article > .tp-run').length").toInt(), 2);
                EXPECT_FALSE(pane.inOwnWorld("!!document.querySelector('.embed-note')").toBool());
                // Every run back from where it was parked, read in the same turn
                // (runs far from the view are parked again after it).
                const QString marks =
                    evaluateInPage(pane.coordinator, "window._showAllRuns(); " + MarksInEmbeds, TimeoutMs).toString();
                ASSERT_TRUE(pane.drawn());
                EXPECT_EQ(marks.section(' ', 1), QStringLiteral("0 true"));
                EXPECT_EQ(leaks(pane.heard(server)), QStringList());
            }
        }
    }
}

TEST(EmbedIsolationTest, TheHoverCardsNoteReadsNothingOfWhatItEmbeds)
{
    for (const Attack &attack : attacks()) {
        SCOPED_TRACE(attack.name);
        LoopbackHttpServer server;
        SecretVault files(QStringLiteral("4321"), note(attack, server.origin(), true));
        Pane pane(files, notePage(QStringLiteral("See [[Reader]].\n"), files.root));
        QSignalSpy finished(pane.coordinator, &PreviewPaneCoordinator::pageLoadFinished);
        ASSERT_TRUE(loaded(finished));
        evaluateInPage(pane.coordinator, "window.webkit.messageHandlers.wikilinkHover.postMessage("
                                         "{type: 'hover', filename: 'Reader', x: 5, y: 5})");
        ASSERT_TRUE(waitUntil([&] { return hoverCardText(pane.coordinator).contains(QStringLiteral("PIN 4321")); },
                              TimeoutMs));
        // The card shows the embedded note, and nothing of the card's note's
        // styles reaches it or the server.
        const QString inCard = QStringLiteral(
            "(function () { var root = window._tpHoverCard.root, card = root.querySelector('.embed-note');"
            "  if (!card) return 'none';"
            "  var marked = 0; card.querySelectorAll('*').forEach(function (e) {"
            "    var s = getComputedStyle(e); if (s.color === '%1' || parseFloat(s.marginBottom) < -1000"
            "      || s.letterSpacing === '40px') ++marked; });"
            "  return marked + ' ' + (card.textContent.indexOf('bank') >= 0) + ' '"
            "    + !root.querySelector('[style*=\"-40000px\"]'); })()")
                                     .arg(Mark);
        ASSERT_TRUE(pane.drawn());
        EXPECT_EQ(pane.inOwnWorld(inCard).toString(), QStringLiteral("0 true true"));
        EXPECT_EQ(leaks(pane.heard(server)), QStringList());
    }
}

TEST(EmbedIsolationTest, SavedAndPrintedPagesLoadNothingTheEmbedCouldName)
{
    for (const Attack &attack : attacks()) {
        SCOPED_TRACE(attack.name);
        SecretVault files;
        LoopbackHttpServer server;
        const MarkdownAST ast = MarkdownParser().parse(note(attack, server.origin(), true));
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
            const auto inOwnWorld = [&](const QString &script) {
                return evaluateInPage(&pane.coordinator, script, TimeoutMs, QWebEngineScript::ApplicationWorld);
            };
            EXPECT_EQ(inOwnWorld(MarksInEmbeds).toString().section(' ', 1), QStringLiteral("0 true"));
            EXPECT_TRUE(inOwnWorld(NoOwnStyles).toBool());
            inOwnWorld("var i = new Image(); i.src = '" + server.origin() + "/sentinel'; window.__sentinel = i;");
            ASSERT_TRUE(waitUntil([&] {
                for (const auto &request : server.requests())
                    if (request.path == "/sentinel")
                        return true;
                return false;
            }, TimeoutMs));
            QStringList paths;
            for (const auto &request : server.requests())
                paths << QString::fromLatin1(request.path);
            EXPECT_EQ(leaks(paths), QStringList());
        }
    }
}
