// Typing in a note that embeds other notes reaches the page as the blocks it
// changed, and the page then holds what a fresh page of the same text holds;
// an embedded note written again on disk shows with the next key.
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

// The shown note's own text is not written here: the tests hand it to the pane as a string, and
// notePath only says where it would lie.
struct NotesVault : WrittenVault
{
    NotesVault()
    {
        // Both notes are on disk before open(). Alpha links to Beta, and Beta holds a list, so the
        // embeds bring in more than plain paragraphs.
        write(QStringLiteral("Alpha.md"), "# Alpha\n\nAlpha words and a [[Beta]] link.\n");
        write(QStringLiteral("Beta.md"), "Beta words.\n\n- one\n- two\n");
        open(TimeoutMs);
    }

    // The note the pane shows.
    const QString notePath = root + QStringLiteral("/Note.md");
};

// The article's elements as the page holds them.
const QString ArticleOfThePage = QStringLiteral(
    "Array.prototype.map.call(document.querySelector('article.markdown-body').children,"
    "  function (e) { return e.outerHTML; }).join('\\n')");

// Counts the edits the page took as blocks (in the page's own world, where
// the program's updates run).
const QString CountBlockPatches = QStringLiteral(
    "(function () { var patch = window._patchBlocksBase64; window._blockPatches = 0;"
    "  window._patchBlocksBase64 = function () {"
    "    var taken = patch.apply(this, arguments); if (taken) ++window._blockPatches; return taken; }; })()");

// Renders the whole text in a second pane of the same size, with nothing carried over from earlier
// edits. On a failed load it returns a text that no article's HTML can equal, so the caller's
// comparison fails.
QString freshArticle(const NotesVault &files, const QString &text)
{
    PreviewPaneView view(inputsFor(files.notePath, notePageResult(text, files.root)), &files.vault);
    QSignalSpy finished(view.coordinator(), &PreviewPaneCoordinator::pageLoadFinished);
    view.resize(800, 600);
    view.show();
    if (!loaded(finished))
        return QStringLiteral("(not loaded)");
    return evaluateInPage(view.coordinator(), ArticleOfThePage, TimeoutMs).toString();
}

} // namespace

TEST(EmbeddingNoteTypingTest, TypingIsPatchedInAsBlocksAndGivesTheFreshPage)
{
    NotesVault files;
    QString text = QStringLiteral("# Note\n\n![[Alpha]]\n\nFirst paragraph.\n\n![[Beta]]\n\nLast paragraph.\n");
    // The same renderer serves the first page and each edit after it; a new one per edit would
    // have no earlier render to build on.
    IncrementalPageRender render;
    PreviewPaneView view(inputsFor(files.notePath, render.render(MarkdownParser(), notePageRequest(text, files.root))),
                         &files.vault);
    QSignalSpy finished(view.coordinator(), &PreviewPaneCoordinator::pageLoadFinished);
    view.resize(800, 600);
    view.show();
    ASSERT_TRUE(loaded(finished));
    // The wrapper goes in once the page has loaded, since a new load would discard it along with
    // its count.
    evaluateInPage(view.coordinator(), CountBlockPatches, TimeoutMs);

    // The edits build on each other through the captured text, so their order matters. The first
    // finds the first " paragraph." and makes "First paragraph." into "First typed paragraph.".
    const struct
    {
        const char *edit;
        std::function<void()> change;
        const char *shown;
    } edits[] = {
        {"a word typed between the embeds",
         [&] { text.insert(text.indexOf(QLatin1String(" paragraph.")), QStringLiteral(" typed")); }, "First typed"},
        {"a new paragraph at the end", [&] { text += QStringLiteral("\nAnother paragraph.\n"); }, "Another paragraph"},
        {"a line break above an embed",
         [&] { text.insert(text.indexOf(QLatin1String("![[Beta]]")), QStringLiteral("Broken\n\n")); }, "Broken"},
        {"an embedded note written again, and a key",
         [&] {
             files.write(QStringLiteral("Alpha.md"), "# Alpha\n\nAlpha new words.\n");
             // The text ends in a newline by now, so the x becomes a second line of the last
             // paragraph. Writing Alpha.md alone leaves the note's text as it was.
             text += QLatin1Char('x');
         },
         "Alpha new words"},
    };
    QSignalSpy patched(view.coordinator(), &PreviewPaneCoordinator::pagePatched);
    int blockPatches = 0;
    for (const auto &edit : edits) {
        SCOPED_TRACE(edit.edit);
        edit.change();
        // Both spies are emptied before the update; the first load's entry in finished would
        // otherwise end the wait at once.
        patched.clear();
        finished.clear();
        view.update(inputsFor(files.notePath, render.render(MarkdownParser(), notePageRequest(text, files.root))));
        // Either signal ends the wait, so a full reload fails the next check instead of running
        // into the timeout.
        ASSERT_TRUE(waitUntil([&] { return !patched.isEmpty() || !finished.isEmpty(); }, TimeoutMs));
        EXPECT_TRUE(finished.isEmpty());
        // One block patch per edit: the count must read 1, 2, 3, then 4.
        EXPECT_EQ(evaluateInPage(view.coordinator(), "window._blockPatches", TimeoutMs).toInt(), ++blockPatches);
        const QString article = evaluateInPage(view.coordinator(), ArticleOfThePage, TimeoutMs).toString();
        // Comparing with the fresh page alone would pass if both lacked the edit.
        EXPECT_TRUE(article.contains(QLatin1String(edit.shown)));
        EXPECT_EQ(article, freshArticle(files, text));
    }
}
