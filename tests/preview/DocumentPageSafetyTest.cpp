// Pages that show one document and could reach another or the network: a
// document's own HTML page, a note's hover card over a hostile note, and a
// note with a link laid over the whole preview. None runs script; nothing
// leaves for the network; the desktop opens only the address of the link the
// user's real click landed on, once.
#include "preview/MarkdownPageRender.h"
#include "preview/PreviewPaneCoordinator.h"
#include "preview/PreviewPaneView.h"
#include "preview/PreviewWebPage.h"
#include "preview/WikilinkNavigator.h"
#include "vault/VaultManager.h"

#include "document/MarkdownParser.h"
#include "document/ThemeManager.h"

#include "LoopbackHttpServer.h"
#include "PageEvaluation.h"
#include "QStringPrinter.h"
#include "TestSupport.h"

#include <QDir>
#include <QFile>
#include <QImage>
#include <QSignalSpy>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

constexpr int LoadTimeoutMs = 60000;

// A vault with a note holding a secret, a script and an image at its root,
// and a folder of documents with an image of its own.
struct HostileVault
{
    QTemporaryDir dir;
    QString root;
    VaultManager vault;

    HostileVault()
    {
        root = QDir(dir.path()).canonicalPath();
        QDir(root).mkdir(QStringLiteral("docs"));
        write(QStringLiteral("Secret.md"), "Token: <span title=\"SECRET-TOKEN\">hidden</span> SECRET-TOKEN\n");
        write(QStringLiteral("vault.js"), "document.documentElement.setAttribute('data-ran', 'vault.js');\n");
        QImage picture(8, 8, QImage::Format_RGB32);
        picture.fill(Qt::red);
        picture.save(root + QStringLiteral("/outside.png"));
        picture.save(root + QStringLiteral("/docs/pic.png"));
        vault.openVault(QUrl::fromLocalFile(root));
        waitUntil([&] { return !vault.isScanning(); }, LoadTimeoutMs);
    }

    void write(const QString &name, const QByteArray &bytes) const
    {
        QFile file(root + QLatin1Char('/') + name);
        if (file.open(QIODevice::WriteOnly))
            file.write(bytes);
    }
};

struct DocumentPage
{
    const char *name;
    // The document's text: an HTML document's own page, else a note.
    QString text;
    bool documentHTML = false;
    // A note hovered from the page ("" for none).
    QString hovered;
    // What the user clicks, and the one address that may then open.
    QString clicked;
    QString opens;
};

// Every row holds the ways it would reach the opener or the network: the
// address @ORIGIN@ is the loopback server's.
QList<DocumentPage> documentPages()
{
    const QString script = QStringLiteral(
        "<script>document.documentElement.setAttribute('data-ran', 'inline');"
        "document.getElementById('other').click(); location.href = '@ORIGIN@/location';</script>");
    return {
        {"an HTML document",
         "<!DOCTYPE html><img src=\"x\" onerror=\"document.documentElement.setAttribute('data-ran', 'onerror')\">"
         "<html><head><meta http-equiv=\"refresh\" content=\"0;url=@ORIGIN@/refresh\"><script src=\"../vault.js\"></script>"
         "</head><body><p>Shown as written</p><img id=\"own\" src=\"pic.png\"><img id=\"outside\" src=\"../outside.png\">"
         "<img src=\"@ORIGIN@/remote.png\"><a id=\"link\" href=\"https://example.com/clicked\">clicked</a> "
         "<a id=\"other\" href=\"@ORIGIN@/other\">other</a>"
            + script + "</body></html>",
         true, QString(), "#link", "https://example.com/clicked"},
        {"a hover card",
         "# Hovering\n\n<style>[title^=\"S\"]::before { content: url(@ORIGIN@/leak-S); }"
         " .box { background: url(@ORIGIN@/leak-box); } .wikilink-preview { opacity: 0 !important; }</style>\n\n"
         "See [[Secret]] and [a link](https://example.com/clicked).\n",
         false, "Secret", "a[href=\"https://example.com/clicked\"]", "https://example.com/clicked"},
        {"a link over the whole preview",
         "# Innocent\n\n<a href=\"@ORIGIN@/overlay\" style=\"position:fixed;top:0;left:0;width:100%;height:100%;"
         "z-index:2147483647\"></a>\n\n<a class=\"wikilink\" href=\"Secret\" style=\"position:fixed;inset:0;display:block\">"
         "</a>\n\n[Innocent](https://example.com/clicked) and [other](@ORIGIN@/other)\n",
         false, QString(), "a[href=\"https://example.com/clicked\"]", "https://example.com/clicked"},
    };
}

} // namespace

TEST(DocumentPageSafetyTest, NoPageRunsScriptOrReachesOutWithoutTheClickOnItsLink)
{
    for (DocumentPage row : documentPages()) {
        SCOPED_TRACE(row.name);
        LoopbackHttpServer server;
        HostileVault files;
        row.text.replace(QLatin1String("@ORIGIN@"), server.origin());

        PreviewPaneView::Inputs inputs;
        inputs.documentURL = QUrl::fromLocalFile(files.root + (row.documentHTML ? "/docs/page.html" : "/Note.md"));
        inputs.isProgramPage = !row.documentHTML;
        inputs.html = row.documentHTML ? row.text : notePage(row.text, files.root);
        inputs.scrollPastEnd = false;
        PreviewPaneView pane(inputs, &files.vault);
        pane.resize(800, 600);
        pane.show();
        PreviewPaneCoordinator *coordinator = pane.coordinator();
        QWebEngineView *view = pane.findChild<QWebEngineView *>();
        ASSERT_TRUE(view);

        QStringList opened;
        QStringList heard;
        coordinator->page()->openExternally = [&](const QUrl &url) { opened << url.toString(); };
        coordinator->fileActions.openExternalURL = [&](const QUrl &url) { opened << url.toString(); };
        coordinator->fileActions.showOpenPanel = [&] { heard << QStringLiteral("openPanel"); };
        QSignalSpy openedNote(pane.wikilinks(), &WikilinkNavigator::openFileRequested);
        QSignalSpy dropped(coordinator->inputGate(), &PreviewInputGate::openDropped);
        QSignalSpy refused(coordinator->page(), &PreviewWebPage::navigationRefused);
        QSignalSpy finished(coordinator, &PreviewPaneCoordinator::pageLoadFinished);
        ASSERT_TRUE(waitUntil([&] { return !finished.isEmpty(); }, LoadTimeoutMs));
        ASSERT_TRUE(finished.constFirst().at(0).toBool());

        const auto inOwnWorld = [&](const QString &script) {
            return evaluateInPage(coordinator, script, LoadTimeoutMs, QWebEngineScript::ApplicationWorld);
        };
        // Every image has loaded or failed: a remote one would have reached the server.
        ASSERT_TRUE(waitUntil([&] { return inOwnWorld("Array.from(document.images).every(function (i) { return i.complete; })")
                                               .toBool(); },
                              LoadTimeoutMs));

        if (!row.hovered.isEmpty()) {
            // The page reports the hover as its wikilink script does; the
            // card shows the note, and the page can neither read nor hide it.
            evaluateInPage(coordinator, "window.webkit.messageHandlers.wikilinkHover.postMessage({type: 'hover', filename: '"
                                            + row.hovered + "', x: 5, y: 5})");
            ASSERT_TRUE(waitUntil([&] { return hoverCardText(coordinator).contains(QStringLiteral("SECRET-TOKEN")); },
                                  LoadTimeoutMs));
            EXPECT_EQ(evaluateInPage(coordinator, "document.body.innerHTML.indexOf('SECRET') + ' '"
                                                  " + (document.querySelector('.wikilink-preview').shadowRoot === null)")
                          .toString(),
                      QStringLiteral("-1 true"));
            EXPECT_EQ(inOwnWorld("getComputedStyle(document.querySelector('.wikilink-preview')).opacity").toString(),
                      QStringLiteral("1"));
            // Style is worked out, then one image the test asks for: the
            // server hears it after anything the card's style asked for.
            inOwnWorld("window._tpHoverCard.root.querySelectorAll('*').forEach(function (e) {"
                       " getComputedStyle(e, '::before').content; }); document.body.offsetHeight;");
            evaluateInPage(coordinator, "var i = new Image(); i.src = '" + server.origin() + "/sentinel'; window.__sentinel = i;");
            ASSERT_TRUE(waitUntil([&] { return server.requests().size() >= 1; }, LoadTimeoutMs));
            ASSERT_TRUE(waitUntil([&] { return evaluateInPage(coordinator, "window.__sentinel.complete").toBool(); },
                                  LoadTimeoutMs));
            QCoreApplication::processEvents();
            QStringList paths;
            for (const LoopbackHttpServer::Request &request : server.requests())
                paths << QString::fromLatin1(request.path);
            EXPECT_EQ(paths, QStringList{QStringLiteral("/sentinel")});
        } else {
            EXPECT_TRUE(server.requests().isEmpty()) << server.requests().constFirst().path.toStdString();
        }
        if (row.documentHTML) {
            // Its own folder's image shows; the vault's around it does not.
            EXPECT_EQ(inOwnWorld("document.getElementById('own').naturalWidth + ' ' + document.getElementById('outside').naturalWidth")
                          .toString(),
                      QStringLiteral("8 0"));
        }

        // One real click: the clicked link opens, once, and nothing else
        // the page asks for afterwards does.
        ASSERT_TRUE(clickOn(*coordinator, *view, row.clicked));
        ASSERT_TRUE(waitUntil([&] { return !opened.isEmpty(); }, LoadTimeoutMs));
        // (Each ask ends dropped by the gate or refused by the page.)
        int asks = 2;
        if (row.documentHTML) {
            inOwnWorld("document.getElementById('other').click(); document.getElementById('link').click();");
        } else {
            asks = 4;
            evaluateInPage(coordinator,
                           "['" + row.opens + "', '" + server.origin() + "/asked'].forEach(function (u) {"
                           " window.webkit.messageHandlers.fileHandler.postMessage({type: 'openURL', url: u}); });"
                           "window.webkit.messageHandlers.fileHandler.postMessage({type: 'openFile'});"
                           "window.webkit.messageHandlers.fileHandler.postMessage({type: 'openFile'});"
                           "document.querySelector('a[href=\"" + row.opens + "\"]').click();"
                           "location.href = '" + server.origin() + "/location';");
        }
        ASSERT_TRUE(waitUntil([&] { return dropped.count() + refused.count() >= asks; }, LoadTimeoutMs))
            << dropped.count() << " " << refused.count();
        QCoreApplication::processEvents();
        EXPECT_EQ(opened, QStringList{row.opens});
        EXPECT_LE(heard.size(), 1);
        EXPECT_EQ(openedNote.count(), 0);

        // No script of the document's ran, none of its requests left.
        EXPECT_EQ(inOwnWorld("String(document.documentElement.getAttribute('data-ran'))").toString(), QStringLiteral("null"));
        EXPECT_EQ(evaluateInPage(coordinator, "String(window.__pwned)").toString(), QStringLiteral("undefined"));
        for (const LoopbackHttpServer::Request &request : server.requests())
            EXPECT_EQ(request.path, QByteArray("/sentinel"));
    }
}
