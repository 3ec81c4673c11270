// The slide web view for real, offscreen: math renders, files inside the base
// folder show, and nothing else leaves the page: no file outside the folder,
// no remote image, no navigation.
#include "presentation/view/PresentationWebView.h"
#include "vault/VaultManager.h"

#include "LoopbackHttpServer.h"
#include "QStringPrinter.h"
#include "TestSupport.h"

#include <QDir>
#include <QFile>
#include <QImage>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QWebEnginePage>
#include <QWebEngineScript>

#include <gtest/gtest.h>

#include <memory>

namespace {

QVariant evaluate(PresentationWebView &view, const QString &script)
{
    auto result = std::make_shared<std::pair<bool, QVariant>>(false, QVariant());
    view.page()->runJavaScript(script, QWebEngineScript::MainWorld,
                               [result](const QVariant &value) { *result = {true, value}; });
    waitUntil([&] { return result->first; }, 30000);
    return result->second;
}

bool showAndWait(PresentationWebView &view, const QString &markdown, const std::optional<QUrl> &folder)
{
    QSignalSpy loaded(&view, &PresentationWebView::pageLoaded);
    view.showItem(SlidePage::markdownToHTML(markdown, folder), PresentationLayout::standard, 1.0, folder);
    return waitUntil([&] { return !loaded.isEmpty(); }, 60000) && loaded.last().at(0).toBool();
}

// The images of the page that have loaded, by their alternative text.
QString loadedImages(PresentationWebView &view)
{
    // Images settle (load or fail) a moment after the page itself.
    waitUntil([&] {
        return evaluate(view, QStringLiteral("Array.from(document.images).every(i => i.complete)")).toBool();
    }, 20000);
    return evaluate(view, QStringLiteral("Array.from(document.images).filter(i => i.naturalWidth > 0)"
                                         ".map(i => i.alt).join(',')"))
        .toString();
}

} // namespace

TEST(PresentationWebViewTest, MathRendersAndOnlyTheFolderIsReachable)
{
    QTemporaryDir root;
    QDir(root.path()).mkpath(QStringLiteral("deck"));
    const QString folder = root.filePath(QStringLiteral("deck"));
    QImage image(4, 4, QImage::Format_RGB32);
    image.fill(Qt::red);
    ASSERT_TRUE(image.save(folder + QStringLiteral("/inside.png")));
    ASSERT_TRUE(image.save(root.filePath(QStringLiteral("outside.png"))));
    LoopbackHttpServer server;
    server.route("/remote.png", LoopbackHttpServer::Script{});

    PresentationWebView view;
    view.resize(800, 600);
    view.show();
    const std::optional<QUrl> base = QUrl::fromLocalFile(folder);
    const QString fileURL = QUrl::fromLocalFile(root.filePath(QStringLiteral("outside.png"))).toString();
    ASSERT_TRUE(showAndWait(view,
                            QStringLiteral("# Math\n\n$$x^2 + y^2$$\n\n![in](inside.png) "
                                           "![file](%1) ![remote](%2/remote.png) <img alt=\"raw\" src=\"%1\">\n")
                                .arg(fileURL, server.origin()),
                            base));
    EXPECT_GT(evaluate(view, QStringLiteral("document.querySelectorAll('.math-display .katex').length")).toInt(), 0);
    EXPECT_EQ(loadedImages(view), QStringLiteral("in"));
    EXPECT_TRUE(server.requests().isEmpty());

    // The page gets no bridge and no library it does not use.
    EXPECT_EQ(evaluate(view, QStringLiteral("typeof qt === 'undefined' && typeof window.mermaid === 'undefined'")),
              QVariant(true));

    // Navigation away is refused, by script or by a link; the page stays.
    const QUrl shown = view.expectedURL();
    QSignalSpy refused(&view, &PresentationWebView::navigationRefused);
    evaluate(view, QStringLiteral("location.href = '%1/away'").arg(server.origin()));
    ASSERT_TRUE(waitUntil([&] { return !refused.isEmpty(); }, 20000));
    EXPECT_EQ(view.page()->url().adjusted(QUrl::RemoveFragment), shown);
    EXPECT_TRUE(server.requests().isEmpty());

    // A diagram is drawn by the library only diagram slides get.
    ASSERT_TRUE(showAndWait(view, QStringLiteral("```mermaid\ngraph TD\n  A --> B\n```\n"), base));
    EXPECT_TRUE(waitUntil([&] {
        return evaluate(view, QStringLiteral("document.querySelector('.mermaid svg') !== null")).toBool();
    }, 30000)) << evaluate(view, QStringLiteral("typeof window.mermaid + ' ' + document.body.innerHTML.slice(0, 400)"))
                     .toString()
                     .toStdString();

    // A diagram's directive brings no styles of its own into the slide.
    ASSERT_TRUE(showAndWait(view,
                            QStringLiteral("```mermaid\n%%{init: {\"fontFamily\": \"x; position: fixed; inset: 0;"
                                           " background: url(%1/font.png)\", \"themeCSS\": \"& { position: fixed; }\"}}%%\n"
                                           "graph TD\n  A --> B\n```\n")
                                .arg(server.origin()),
                            base));
    ASSERT_TRUE(waitUntil([&] {
        return evaluate(view, QStringLiteral("document.querySelector('.mermaid svg') !== null")).toBool();
    }, 30000));
    EXPECT_EQ(evaluate(view, QStringLiteral("getComputedStyle(document.querySelector('.mermaid svg')).position")).toString(),
              QStringLiteral("static"));
    EXPECT_TRUE(server.requests().isEmpty());

    // Without a folder nothing beside the page is served.
    ASSERT_TRUE(showAndWait(view, QStringLiteral("![in](inside.png)"), std::nullopt));
    EXPECT_EQ(loadedImages(view), QString());
}

// A slide that embeds a note shows the note as part of the slide: its
// diagram is drawn and its footnote mark leads to its own footnote, and the
// slide's own styles stay out.
TEST(PresentationWebViewTest, AnEmbeddedNotesDiagramAndFootnotesWorkInASlide)
{
    QTemporaryDir vaultFolder;
    QFile inner(vaultFolder.filePath(QStringLiteral("Inner.md")));
    ASSERT_TRUE(inner.open(QIODevice::WriteOnly));
    inner.write("Inner words[^1].\n\n```mermaid\ngraph TD\n  Alpha --> Beta\n```\n\n[^1]: Inner footnote.\n");
    inner.close();
    VaultManager &vault = VaultManager::shared();
    vault.openVault(QUrl::fromLocalFile(vaultFolder.path()));
    ASSERT_TRUE(waitUntil([&] { return !vault.isScanning(); }, 60000));

    PresentationWebView view;
    view.resize(800, 600);
    view.show();
    const bool shown = showAndWait(view,
                                   QStringLiteral("# Slide\n\nOwn[^1].\n\n<p style=\"color: rgb(1, 2, 3)\">styled</p>\n\n"
                                                  "![[Inner]]\n\n[^1]: Own footnote.\n"),
                                   QUrl::fromLocalFile(vaultFolder.path()));
    vault.closeVault();
    ASSERT_TRUE(shown);
    EXPECT_TRUE(waitUntil([&] {
        return evaluate(view, QStringLiteral("document.querySelector('.embed-note .mermaid svg') !== null")).toBool();
    }, 30000));
    EXPECT_EQ(evaluate(view, QStringLiteral("(function () { var mark = document.querySelector('.embed-note .footnote-ref a');"
                                            "  var note = document.getElementById(mark.getAttribute('href').slice(1));"
                                            "  return note.closest('.embed-note') !== null && /Inner footnote/.test(note.textContent); })()")),
              QVariant(true));
    EXPECT_EQ(evaluate(view, QStringLiteral("document.querySelector('[style*=\"rgb(1, 2, 3)\"]') === null")), QVariant(true));
}
