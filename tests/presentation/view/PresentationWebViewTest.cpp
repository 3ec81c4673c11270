// The slide web view for real, offscreen: math renders, files inside the base
// folder show, and nothing else leaves the page: no file outside the folder,
// no remote image, no navigation.
#include "presentation/PresentationState.h"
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

#include <algorithm>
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

bool showFragmentAndWait(PresentationWebView &view, const QString &fragment, const std::optional<QUrl> &folder)
{
    QSignalSpy loaded(&view, &PresentationWebView::pageLoaded);
    view.showItem(fragment, PresentationLayout::standard, 1.0, folder);
    return waitUntil([&] { return !loaded.isEmpty(); }, 60000) && loaded.last().at(0).toBool();
}

bool showAndWait(PresentationWebView &view, const QString &markdown, const std::optional<QUrl> &folder)
{
    return showFragmentAndWait(view, SlidePage::markdownToHTML(markdown, folder), folder);
}

// The folder, holding one note, opened as the shared vault (embeds are
// found there); false when it could not be written or scanned.
bool openVaultWith(const QTemporaryDir &folder, const QString &name, const QByteArray &text)
{
    QFile note(folder.filePath(name));
    if (!note.open(QIODevice::WriteOnly) || note.write(text) != text.size())
        return false;
    note.close();
    VaultManager &vault = VaultManager::shared();
    vault.openVault(QUrl::fromLocalFile(folder.path()));
    return waitUntil([&] { return !vault.isScanning(); }, 60000);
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
    ASSERT_TRUE(openVaultWith(vaultFolder, QStringLiteral("Inner.md"),
                              "Inner words[^1].\n\n```mermaid\ngraph TD\n  Alpha --> Beta\n```\n\n[^1]: Inner footnote.\n"));
    VaultManager &vault = VaultManager::shared();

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

// The wall holds per page shown: a deck whose note embeds another shows no
// style rules of the note's own on any of its pages, also where the part a
// page shows brings its rules apart from the embed (a card's question on the
// page of its answer, a slide beside the one that embeds).
TEST(PresentationWebViewTest, ADeckThatEmbedsShowsNoStylesOfItsOwnOnAnyPage)
{
    QTemporaryDir vaultFolder;
    ASSERT_TRUE(openVaultWith(vaultFolder, QStringLiteral("Pin.md"), "# Pin\n\nVault PIN: 4821\n"));
    VaultManager &vault = VaultManager::shared();
    const std::optional<QUrl> folder = QUrl::fromLocalFile(vaultFolder.path());

    // A page that shrinks to its widest line, marked text, and a face that
    // enlarges one digit of every paragraph.
    const QString sheet = QStringLiteral(
        "<style>\n.markdown-body { display: grid !important; grid-template-columns: max-content !important; }\n"
        "@font-face { font-family: Ruler; src: local(\"DejaVu Sans\"); unicode-range: U+0034; size-adjust: 2500%; }\n"
        "p { color: rgb(1, 2, 3); font-family: Ruler, sans-serif; }\n</style>");
    // Nothing of the sheet on the page: no sheet of the note's, no mark, no
    // grid, no enlarged digit.
    const QString unstyled = QStringLiteral(
        "(function () { var a = document.querySelector('article');"
        "  var marked = Array.prototype.some.call(a.querySelectorAll('*'), function (e) {"
        "    return getComputedStyle(e).color === 'rgb(1, 2, 3)'; });"
        "  return !a.querySelector('style') && !marked && getComputedStyle(a).display !== 'grid'"
        "    && a.getBoundingClientRect().height < 2000; })()");
    const struct
    {
        const char *name;
        PlayMode mode;
        QString markdown;
    } decks[] = {
        {"a card's question brings the sheet, its answer embeds", PlayMode::flashCards,
         "## What is the PIN?\n\n" + sheet + "\n\nIt has a 4.\n\n???\n\n![[Pin]]\n"},
        {"one slide brings the sheet, another embeds", PlayMode::slides,
         "# Deck\n\n---\n\n## Styled\n\n" + sheet + "\n\nIt has a 4.\n\n---\n\n## Embedded\n\n![[Pin]]\n"},
    };
    PresentationWebView view;
    view.resize(800, 600);
    view.show();
    for (const auto &deck : decks) {
        SCOPED_TRACE(deck.name);
        PresentationInputs inputs;
        inputs.markdownContent = deck.markdown;
        inputs.vaultURL = folder;
        inputs.playMode = deck.mode;
        PresentationState state(inputs);
        state.onAppearSetup();
        ASSERT_GE(state.itemCount(), 1);
        for (int i = 0; i < state.itemCount(); ++i) {
            SCOPED_TRACE(i);
            if (i > 0) {
                state.next();
                state.fadeTimerFired();
            }
            if (deck.mode == PlayMode::flashCards)
                state.toggleSpace();
            ASSERT_TRUE(showFragmentAndWait(view, state.renderedFragment(), folder));
            EXPECT_EQ(evaluate(view, unstyled), QVariant(true));
        }
        // The control: the sheet, kept on a page of the deck, reads the text.
        SlideDeckContent content = SlideDeck::parseDocument(deck.markdown, QString(), deck.mode);
        const auto styled = std::find_if(content.cards.begin(), content.cards.end(),
                                         [](const QString &item) { return item.contains(QLatin1String("<style>")); })
            - content.cards.begin();
        ASSERT_LT(styled, content.cards.size());
        ASSERT_TRUE(
            showFragmentAndWait(view, SlidePage::itemFragment(content, int(styled), true, folder, false), folder));
        EXPECT_EQ(evaluate(view, unstyled), QVariant(false));
    }
    vault.closeVault();
}

// A slide at rest draws nothing anew: the hint that more lies below bounces
// only while it shows (a slide taller than the view, not scrolled to its
// end), and no endless animation runs otherwise, so a slide left on screen
// costs no processor time.
TEST(PresentationWebViewTest, NoEndlessAnimationRunsUnlessTheScrollHintShows)
{
    PresentationWebView view;
    view.resize(800, 600);
    view.show();
    const QString endless = QStringLiteral(
        "document.getAnimations().filter(a => a.playState === 'running'"
        " && a.effect.getComputedTiming().iterations === Infinity).length");
    const QString hintShows = QStringLiteral("document.getElementById('scrollHint').classList.contains('visible')");

    ASSERT_TRUE(showAndWait(view, QStringLiteral("# One\n\nThe first slide.\n"), std::nullopt));
    EXPECT_FALSE(evaluate(view, hintShows).toBool());
    EXPECT_EQ(evaluate(view, endless).toInt(), 0);

    QString tall = QStringLiteral("# Two\n\n");
    for (int line = 1; line <= 80; ++line)
        tall += QStringLiteral("Line %1 of the slide.\n\n").arg(line);
    ASSERT_TRUE(showAndWait(view, tall, std::nullopt));
    ASSERT_TRUE(waitUntil([&] { return evaluate(view, hintShows).toBool(); }, 30000));
    EXPECT_EQ(evaluate(view, endless).toInt(), 1);

    evaluate(view, QStringLiteral("window.scrollTo(0, document.body.scrollHeight)"));
    ASSERT_TRUE(waitUntil([&] { return !evaluate(view, hintShows).toBool(); }, 30000));
    EXPECT_EQ(evaluate(view, endless).toInt(), 0);
}
