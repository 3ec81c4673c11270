// After any edit the preview holds the styles a fresh page of the same text
// holds: a note's sheet goes when its markup goes, a note that comes to embed
// another loses every sheet and style attribute of its own in the same
// update, and undoing the edit brings them back. Each edit reaches the page
// as the program sends it: an edit that changes what the page may show (the
// note's own styles apply or not, the notes it embeds) as a fresh load, any
// other in place (the blocks it changed, or the whole body when the blocks
// cannot be told apart); the page's style elements and style attributes, and
// its text to the white space, are then compared with those of the same text
// loaded fresh.
#include "document/MarkdownParser.h"
#include "document/ThemeManager.h"
#include "preview/IncrementalPageRender.h"
#include "preview/PreviewPaneCoordinator.h"
#include "preview/PreviewPaneView.h"

#include "PageEvaluation.h"
#include "QStringPrinter.h"
#include "TestSupport.h"
#include "WrittenVault.h"

#include <QSignalSpy>

#include <functional>

#include <gtest/gtest.h>

namespace {

constexpr int TimeoutMs = 60000;

// The attack: faces under the theme's family that enlarge one digit,
// and a page that shrinks to its widest line.
const QString Sheet = QStringLiteral(
    "<style>\n"
    "@font-face { font-family: Ruler; src: local(\"DejaVu Sans\"); unicode-range: U+0034; size-adjust: 2500%; }\n"
    ".markdown-body { display: grid !important; grid-template-columns: max-content !important; }\n"
    "p { font-family: Ruler, sans-serif; color: rgb(1, 2, 3); }\n"
    "</style>");
const QString Ruler = QStringLiteral("<div style=\"margin-left: calc(100% - 7px)\">ruler</div>");

struct PinVault : WrittenVault
{
    PinVault()
    {
        write(QStringLiteral("Pin.md"), "# Pin\n\nVault PIN: 4821\n");
        open(TimeoutMs);
    }

    // The note the pane shows.
    const QString notePath = root + QStringLiteral("/Fix.md");
};

// Every style element of the body (its text) and every element of the body
// with a style attribute (its tag and the attribute), in document order. The
// head is the theme's, and a patch never changes it.
const QString StylesOfThePage = QStringLiteral(
    "(function () { var out = [];"
    "  document.body.querySelectorAll('style').forEach(function (s) { out.push('sheet: ' + s.textContent); });"
    "  document.body.querySelectorAll('[style]').forEach(function (e) {"
    "    out.push('attribute: ' + e.tagName + ' ' + e.getAttribute('style')); });"
    "  return out.join('\\n'); })()");

QString stylesOf(PreviewPaneCoordinator *coordinator)
{
    return evaluateInPage(coordinator, StylesOfThePage, TimeoutMs, QWebEngineScript::ApplicationWorld).toString();
}

// The article's text, the white space between its blocks among it.
QString textOf(PreviewPaneCoordinator *coordinator)
{
    return evaluateInPage(coordinator, "document.querySelector('body > article').textContent", TimeoutMs,
                          QWebEngineScript::ApplicationWorld)
        .toString();
}

// What `read` finds in the text's page loaded fresh in a pane of its own.
QString readFreshPage(const PinVault &files, const QString &text,
                      const std::function<QString(PreviewPaneCoordinator *)> &read)
{
    PreviewPaneView view(inputsFor(files.notePath, notePageResult(text, files.root)), &files.vault);
    QSignalSpy finished(view.coordinator(), &PreviewPaneCoordinator::pageLoadFinished);
    view.resize(800, 600);
    view.show();
    if (!loaded(finished))
        return QStringLiteral("(not loaded)");
    return read(view.coordinator());
}

// The styles of the text's page loaded fresh.
QString freshStyles(const PinVault &files, const QString &text)
{
    return readFreshPage(files, text, stylesOf);
}

} // namespace

TEST(PatchedPageStylesTest, AfterEveryEditThePageHoldsTheStylesOfAFreshPage)
{
    PinVault files;
    const QString note = "# Fix\n\n" + Sheet + "\n\nEnd of note, 4 times.\n";
    const QString ruled = "# Fix\n\n" + Ruler + "\n\n" + Sheet + "\n\nEnd of note.\n";
    const struct
    {
        const char *edit;
        QString text;
        // Loaded fresh rather than patched in place.
        bool fresh;
    } edits[] = {
        // The word "style" of "<style>" double-clicked and "![[Pin]]" typed
        // over it: the sheet's text runs on as a paragraph.
        {"the sheet's tag typed over with an embed", QString(note).replace("<style>", "<![[Pin]]>"), true},
        {"undone", note, true},
        {"an embed added below", note + "\n![[Pin]]\n", true},
        {"undone", note, true},
        {"the sheet turned into an embed", "# Fix\n\n![[Pin]]\n\nEnd of note, 4 times.\n", true},
        {"and back", note, true},
        {"an embed that is not yet one", note + "\n![[Pin]\n", false},
        {"completed", note + "\n![[Pin]]\n", true},
        {"words typed while it embeds", note + "\nWords.\n\n![[Pin]]\n", false},
        {"the embed deleted", note, true},
        {"a ruler of style attributes", ruled, false},
        {"an embed added above it", "![[Pin]]\n\n" + ruled, true},
        {"undone", ruled, true},
        {"the sheet's end tag typed over with an embed", QString(ruled).replace("</style>", "![[Pin]]"), true},
        {"undone", ruled, true},
        {"the sheet deleted", "# Fix\n\n" + Ruler + "\n\nEnd of note.\n", false},
        {"and back", ruled, false},
        // Put in below the last block, not in place of one.
        {"a picture not in the vault embedded below", ruled + "\n![[Missing.png]]\n", false},
    };

    IncrementalPageRender render;
    MarkdownPageRequest request = notePageRequest(note, files.root);
    PreviewPaneView view(inputsFor(files.notePath, render.render(MarkdownParser(), request)), &files.vault);
    QSignalSpy finished(view.coordinator(), &PreviewPaneCoordinator::pageLoadFinished);
    view.resize(800, 600);
    view.show();
    ASSERT_TRUE(loaded(finished));
    ASSERT_TRUE(stylesOf(view.coordinator()).contains(QLatin1String("grid-template-columns")));

    QSignalSpy patched(view.coordinator(), &PreviewPaneCoordinator::pagePatched);
    for (const auto &edit : edits) {
        SCOPED_TRACE(edit.edit);
        request.text = edit.text;
        patched.clear();
        finished.clear();
        view.update(inputsFor(files.notePath, render.render(MarkdownParser(), request)));
        ASSERT_TRUE(waitUntil([&] { return !patched.isEmpty() || !finished.isEmpty(); }, TimeoutMs));
        ASSERT_TRUE(finished.isEmpty() || finished.constFirst().at(0).toBool());
        EXPECT_EQ(finished.isEmpty(), !edit.fresh);
        EXPECT_EQ(stylesOf(view.coordinator()), freshStyles(files, edit.text));
        EXPECT_EQ(textOf(view.coordinator()), readFreshPage(files, edit.text, textOf));
    }
}

namespace {

// What a note's markup may leave on the page besides its sheets: attributes of
// the page's root elements, shadow roots, and the size the embedded note's
// text is drawn at (a closed shadow root shows there alone), read once the
// page's faces are in.
const QString RootsAndEmbedOfThePage = QStringLiteral(
    "(function () { var out = [];"
    "  [document.documentElement, document.body].forEach(function (e) {"
    "    Array.prototype.forEach.call(e.attributes, function (a) {"
    "      out.push('root: ' + e.tagName + ' ' + a.name + '=' + a.value); }); });"
    "  document.body.querySelectorAll('*').forEach(function (e) {"
    "    if (e.shadowRoot) out.push('shadow root: ' + e.tagName + '#' + e.id + ' ' + e.shadowRoot.innerHTML); });"
    "  document.body.querySelectorAll('.embed-note p').forEach(function (p) {"
    "    var r = document.createRange(); r.selectNodeContents(p); var box = r.getBoundingClientRect();"
    "    out.push('embedded: ' + p.textContent + ' ' + Math.round(box.width) + 'x' + Math.round(box.height)); });"
    "  return out.join('\\n'); })()");

QString pageState(PreviewPaneCoordinator *coordinator)
{
    waitUntil(
        [&] {
            return evaluateInPage(coordinator, "document.fonts.status", TimeoutMs, QWebEngineScript::ApplicationWorld)
                       .toString()
                == QLatin1String("loaded");
        },
        TimeoutMs);
    return stylesOf(coordinator) + "\n"
        + evaluateInPage(coordinator, RootsAndEmbedOfThePage, TimeoutMs, QWebEngineScript::ApplicationWorld).toString();
}

// The state of the text's page loaded fresh.
QString freshPageState(const PinVault &files, const QString &text)
{
    return readFreshPage(files, text, pageState);
}

// Loads `note`, makes the edit that turns it into `edited` as the program
// sends it (the note comes to embed another: the page is loaded fresh), and
// checks that the page then holds what a fresh page of `edited` holds, the
// embedded PIN among it; `more` looks at the edited page further.
void expectTheEditLeavesWhatAFreshPageLeaves(const PinVault &files, const QString &note, const QString &edited,
                                             const std::function<void(PreviewPaneCoordinator *)> &more = {})
{
    IncrementalPageRender render;
    MarkdownPageRequest request = notePageRequest(note, files.root);
    PreviewPaneView view(inputsFor(files.notePath, render.render(MarkdownParser(), request)), &files.vault);
    QSignalSpy finished(view.coordinator(), &PreviewPaneCoordinator::pageLoadFinished);
    view.resize(800, 600);
    view.show();
    ASSERT_TRUE(loaded(finished));

    QSignalSpy patched(view.coordinator(), &PreviewPaneCoordinator::pagePatched);
    finished.clear();
    request.text = edited;
    view.update(inputsFor(files.notePath, render.render(MarkdownParser(), request)));
    ASSERT_TRUE(loaded(finished));
    EXPECT_TRUE(patched.isEmpty());
    const QString state = pageState(view.coordinator());
    EXPECT_TRUE(state.contains(QLatin1String("embedded: Vault PIN: 4821"))) << qPrintable(state);
    EXPECT_EQ(state, freshPageState(files, edited));
    if (more)
        more(view.coordinator());
}

} // namespace

// The edit of the issue: the word "style" of the first "<style>" typed over
// with "![[Pin]]". The note then embeds, and the page it comes to must hold
// nothing of the note's own styles: not a sheet whose id another element
// has, not a shadow root's sheet, not attributes the note gave the page's
// html and body.
TEST(PatchedPageStylesTest, TheStyleToEmbedEditLeavesWhatAFreshPageLeaves)
{
    PinVault files;
    const QString plainSheet = QStringLiteral("<style>\n.mk-d0{color:rgb(1,2,3) !important}\n</style>\n");
    const struct
    {
        const char *name;
        QString note;
    } rows[] = {
        {"a sheet whose id another element has",
         "# Dup\n\n" + plainSheet
             + "\n<style id=\"dup\">.embed-note p{font-size:40px !important;letter-spacing:20px !important}"
               ".markdown-body{display:grid !important;grid-template-columns:max-content !important}</style>\n"
               "<p id=\"dup\">A paragraph with the same id.</p>\n\nEnd of note.\n"},
        {"a shadow root's sheet on a host with an id",
         "# Host\n\n<div id=\"h1\"><template shadowroot=\"open\"><style>:host{font-size:40px !important;"
         "letter-spacing:20px !important}</style><slot></slot></template>\n\n"
             + plainSheet + "\n</div>\n\nEnd of note.\n"},
        {"a closed shadow root's sheet on a host with an id",
         "# Host\n\n<div id=\"h2\"><template shadowroot=\"closed\"><style>:host{font-size:40px !important;"
         "letter-spacing:20px !important}</style><slot></slot></template>\n\n"
             + plainSheet + "\n</div>\n\nEnd of note.\n"},
        {"attributes of the page's body and html",
         "<body style=\"letter-spacing:20px !important\" text=\"#010203\">\n"
         "<html style=\"font-size:40px !important\" class=\"mine\">\n\n# Roots\n\n"
             + plainSheet + "\nText.\n"},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(row.name);
        const QString edited = QString(row.note).replace(QLatin1String("<style>\n.mk-d0"),
                                                         QLatin1String("<![[Pin]]>\n.mk-d0"));
        ASSERT_NE(edited, row.note);
        expectTheEditLeavesWhatAFreshPageLeaves(files, row.note, edited);
    }
}

// Each name the program's page scripts and sheets know its own elements by
// (the classes, data- attributes and ids they act on), given by a note to
// the element that holds the sheet the edit turns into an embed, along with
// styles that would draw the embedded PIN large. After the update the page
// holds what a fresh page of the same text holds, and the note's element
// carries none of the names: nothing of the note is taken for the program's.
TEST(PatchedPageStylesTest, NoNameOfTheProgramsOwnKeepsANotesStylesThroughTheUpdate)
{
    PinVault files;
    const QString plainSheet = QStringLiteral("<style>\n.mk-d0{color:rgb(1,2,3) !important}\n</style>\n");
    const struct
    {
        const char *attribute;
        const char *selector;
    } rows[] = {
        // Classes.
        {"class=\"wikilink\" href=\"Pin.md\"", ".wikilink"},
        {"class=\"tp-video-card\" data-url=\"https://example.com/\"", ".tp-video-card"},
        {"class=\"tp-run\"", ".tp-run"},
        {"class=\"tp-run tp-lazy\"", ".tp-lazy"},
        {"class=\"tp-piece tp-piece-last\"", ".tp-piece"},
        {"class=\"mermaid\"", ".mermaid"},
        {"class=\"math-display\"", ".math-display"},
        {"class=\"math-inline\"", ".math-inline"},
        {"class=\"embed-pdf\"", ".embed-pdf"},
        {"class=\"markdown-body\"", ".markdown-body"},
        {"class=\"page-break\"", ".page-break"},
        {"class=\"scroll-indicator visible\"", ".scroll-indicator"},
        // Data attributes.
        {"data-source-line=\"1\"", "[data-source-line]"},
        {"data-tp-blocks=\"2\"", "[data-tp-blocks]"},
        {"data-math-source=\"x\"", "[data-math-source]"},
        {"data-original=\"graph TD\"", "[data-original]"},
        {"data-processed=\"true\"", "[data-processed]"},
        {"data-url=\"https://example.com/\"", "[data-url]"},
        {"data-page-src=\"Pin.md\"", "[data-page-src]"},
        // Ids a script looks up.
        {"id=\"scrollHint\"", "#scrollHint"},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(row.attribute);
        const QString note = "# Forged\n\n<div title=\"forged\" " + QString::fromUtf8(row.attribute)
            + " style=\"font-size:40px !important;letter-spacing:20px !important\">\n\n" + plainSheet
            + "\nA paragraph in it.\n\n</div>\n\nEnd of note.\n";
        const QString edited = QString(note).replace(QLatin1String("<style>\n.mk-d0"), QLatin1String("<![[Pin]]>\n.mk-d0"));
        ASSERT_NE(edited, note);
        expectTheEditLeavesWhatAFreshPageLeaves(files, note, edited, [&row](PreviewPaneCoordinator *coordinator) {
            EXPECT_EQ(evaluateInPage(coordinator,
                                     QStringLiteral("(function () { var e = document.querySelector('[title=\"forged\"]');"
                                                    " return e ? String(e.matches('%1')) : 'gone'; })()")
                                         .arg(QString::fromUtf8(row.selector)),
                                     TimeoutMs, QWebEngineScript::ApplicationWorld)
                          .toString(),
                      QStringLiteral("false"));
        });
    }
}
