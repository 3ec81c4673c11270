// After any edit the preview holds the styles a fresh page of the same text
// holds: a note's sheet goes when its markup goes, a note that comes to embed
// another loses every sheet and style attribute of its own in the same
// update, and undoing the edit brings them back. Each edit reaches the page
// as the program sends it (the blocks it changed, or the whole body when the
// blocks cannot be told apart); the page's style elements and style
// attributes are then compared with those of the same text loaded fresh.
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
};

PreviewPaneView::Inputs inputsFor(const PinVault &files, const MarkdownPageResult &page)
{
    PreviewPaneView::Inputs in;
    in.documentURL = QUrl::fromLocalFile(files.root + QStringLiteral("/Fix.md"));
    in.html = page.page;
    in.blocks = page.blocks;
    in.scrollPastEnd = false;
    return in;
}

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

bool loaded(QSignalSpy &finished)
{
    return waitUntil([&] { return !finished.isEmpty(); }, TimeoutMs) && finished.constFirst().at(0).toBool();
}

// The styles of the text's page loaded fresh in a pane of its own.
QString freshStyles(const PinVault &files, const QString &text)
{
    MarkdownPageRequest request;
    request.text = text;
    request.theme = ThemeManager::defaultTheme();
    request.documentBaseURL = QUrl::fromLocalFile(files.root);
    PreviewPaneView view(inputsFor(files, renderMarkdownPage(MarkdownParser(), request)), &files.vault);
    QSignalSpy finished(view.coordinator(), &PreviewPaneCoordinator::pageLoadFinished);
    view.resize(800, 600);
    view.show();
    if (!loaded(finished))
        return QStringLiteral("(not loaded)");
    return stylesOf(view.coordinator());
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
    } edits[] = {
        // The word "style" of "<style>" double-clicked and "![[Pin]]" typed
        // over it: the sheet's text runs on as a paragraph.
        {"the sheet's tag typed over with an embed", QString(note).replace("<style>", "<![[Pin]]>")},
        {"undone", note},
        {"an embed added below", note + "\n![[Pin]]\n"},
        {"undone", note},
        {"the sheet turned into an embed", "# Fix\n\n![[Pin]]\n\nEnd of note, 4 times.\n"},
        {"and back", note},
        {"an embed that is not yet one", note + "\n![[Pin]\n"},
        {"completed", note + "\n![[Pin]]\n"},
        {"the embed deleted", note},
        {"a ruler of style attributes", ruled},
        {"an embed added above it", "![[Pin]]\n\n" + ruled},
        {"undone", ruled},
        {"the sheet's end tag typed over with an embed", QString(ruled).replace("</style>", "![[Pin]]")},
        {"undone", ruled},
    };

    IncrementalPageRender render;
    MarkdownPageRequest request;
    request.theme = ThemeManager::defaultTheme();
    request.documentBaseURL = QUrl::fromLocalFile(files.root);
    request.text = note;
    PreviewPaneView view(inputsFor(files, render.render(MarkdownParser(), request)), &files.vault);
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
        view.update(inputsFor(files, render.render(MarkdownParser(), request)));
        ASSERT_TRUE(waitUntil([&] { return !patched.isEmpty(); }, TimeoutMs));
        // Patched in place, not loaded again.
        EXPECT_EQ(finished.size(), 1);
        EXPECT_EQ(stylesOf(view.coordinator()), freshStyles(files, edit.text));
    }
}
