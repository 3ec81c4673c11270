/*
 * Runs the real editor view and checks the formats its highlighting lays over the text: syntax
 * colours, colour swatches and temporary tints. Most tests load a text, wait for the colouring
 * pass to finish, change the text, caret or configuration, and then read the format layers block
 * by block. Where the right colours are hard to write down, a second editor loaded with the same
 * final text serves as the reference. Passes finish asynchronously, so a test that reads syntax
 * colours after an edit first has to flush and wait.
 */
#include "editor/BlockFormatLayers.h"
#include "editor/HighlightingTextView.h"
#include "editor/MarkdownEditorCoordinator.h"
#include "editor/MarkdownEditorView.h"

#include "TestSupport.h"

#include <QRandomGenerator>
#include <QTextBlock>

#include <gtest/gtest.h>

namespace {

// An editor whose first colouring pass has finished by the time it is constructed, with helpers to
// read the formats of a block. Block numbers count from 0.
struct ColouredEditor
{
    MarkdownEditorView view;

    explicit ColouredEditor(const QString &text, MarkdownEditorView::Configuration configuration = {})
        : view(configuration, {})
    {
        view.resize(800, 600);
        view.show();
        view.setContent(text);
        recolour();
    }

    // Flushing only gets the pass going, and it can still be pending afterwards. Reading the
    // layers before the wait ends could show the colours from before the edit.
    void recolour()
    {
        view.coordinator()->flushHighlighting();
        EXPECT_TRUE(waitUntil([this] { return !view.coordinator()->isHighlightingPending(); }, 20000));
    }

    QList<QTextLayout::FormatRange> layer(int blockNumber, BlockFormatLayers::Layer which)
    {
        HighlightingTextView *text = view.textView();
        return text->formatLayers()->blockFormats(text->document()->findBlockByNumber(blockNumber), which);
    }

    // The text colour at an offset within a block. Where ranges overlap the last one that sets a
    // foreground wins, and without one the colour returned is invalid, which the test for disabled
    // highlighting relies on.
    QColor foregroundAt(int blockNumber, int offset)
    {
        QColor color;
        for (const auto &range : layer(blockNumber, BlockFormatLayers::Highlighting)) {
            // The end is exclusive: a range with start 7 and length 7 covers 7 to 13. Ranges
            // without a foreground are passed over so that they do not reset a colour already
            // found.
            if (offset >= range.start && offset < range.start + range.length && range.format.hasProperty(QTextFormat::ForegroundBrush))
                color = range.format.foreground().color();
        }
        return color;
    }
};

} // namespace

TEST(EditorHighlightingTest, PassColoursThePaletteThemeAndKeepsTemporaryHighlights)
{
    ColouredEditor editor(QStringLiteral("plain\n# Heading\nfind me"));
    ASSERT_NE(editor.view.coordinator()->highlighter, nullptr);
    HighlightingTextView *text = editor.view.textView();
    // "plain" and its line end take 0 to 5, "# Heading" and its line end 6 to 15, so "find" starts
    // at 16. The other tint covers "plain".
    text->setTemporaryHighlight(QStringLiteral("find"), {{16, 4}}, editorHighlightColor());
    text->setTemporaryHighlight(QStringLiteral("ai"), {{0, 5}}, QColor::fromRgbF(1, 0.667f, 0.969f, 0.08f));

    // An edit and the recolouring after it leave both tints where they were.
    text->moveCursor(QTextCursor::End);
    // Typed at the very end, behind both tints, so their positions have no reason to shift.
    text->insertPlainText(QStringLiteral("!"));
    editor.recolour();
    const auto &dark = VeskThemeCSS::ColorPalette::dark();
    EXPECT_EQ(editor.foregroundAt(1, 0), dark.heading);
    // The caret takes the palette's heading colour, as the theme says.
    EXPECT_EQ(text->caretColor(), dark.heading);
    EXPECT_EQ(editor.foregroundAt(0, 0), dark.text);
    EXPECT_EQ(text->temporaryHighlight(QStringLiteral("find")), (QList<QPair<int, int>>{{16, 4}}));
    EXPECT_EQ(text->temporaryHighlight(QStringLiteral("ai")), (QList<QPair<int, int>>{{0, 5}}));
    // One extra selection for each of the two tinted ranges.
    EXPECT_EQ(text->extraSelections().size(), 2);
    // Colouring is no edit: one undo step, the typed "!".
    EXPECT_EQ(text->document()->availableUndoSteps(), 1);
}

// Closing an editor while its pass runs: the pass stops and is done with the
// highlighter before the editor is gone, so no worker runs on into the
// program's quit (where it once crashed).
TEST(EditorHighlightingTest, APassStopsWithItsEditor)
{
    QString text;
    // Two hundred sections, each with a code block, give the pass enough work to be still pending
    // when the view is closed.
    for (int i = 0; i < 200; ++i)
        text += QStringLiteral("Text %1\n\n```python\ndef f%1(x):\n    return x * %1\n```\n\n").arg(i);
    // A weak pointer does not keep the highlighter alive. It expires only once every owner has let
    // go, a running pass included.
    std::weak_ptr<CodeHighlighter> highlighter;
    {
        // The view is made directly because ColouredEditor would wait for the pass to finish, and
        // here it has to be under way when the scope ends.
        MarkdownEditorView view(MarkdownEditorView::Configuration{}, {});
        view.setContent(text);
        highlighter = view.coordinator()->highlighter;
        ASSERT_FALSE(highlighter.expired());
        view.coordinator()->flushHighlighting();
        ASSERT_TRUE(view.coordinator()->isHighlightingPending());
    }
    EXPECT_TRUE(highlighter.expired());
}

TEST(EditorHighlightingTest, SwatchesOnTheHashAndCollapsedWhereTheCaretIsNot)
{
    MarkdownEditorView::Configuration configuration;
    configuration.collapseHexColors = true;
    ColouredEditor editor(QStringLiteral("start\ncolour #ff0000 here\nend"), configuration);
    HighlightingTextView *text = editor.view.textView();
    // Puts the caret on the first line, away from the code, so that the swatch is collapsed.
    // "colour " is seven characters long, so the "#" is at offset 7, and the whole code "#ff0000"
    // is covered.
    text->moveCursor(QTextCursor::Start);
    auto swatches = editor.layer(1, BlockFormatLayers::Swatches);
    ASSERT_EQ(swatches.size(), 1);
    EXPECT_EQ(swatches.first().start, 7);
    EXPECT_EQ(swatches.first().length, 7);
    EXPECT_EQ(swatches.first().format.background().color(), QColor(Qt::red));

    // The caret entering the code opens it at once: only the "#" stays painted.
    editor.view.coordinator()->setSelectedRange({6 + 10, 0});
    // The second line starts at position 6, so 6 + 10 is offset 10 in it, inside the code at 7 to
    // 13. The layer is read again because the list from before is a copy, and no new pass is
    // waited for.
    swatches = editor.layer(1, BlockFormatLayers::Swatches);
    ASSERT_EQ(swatches.size(), 1);
    EXPECT_EQ(swatches.first().length, 1);
    // Leaving it collapses it again.
    editor.view.coordinator()->setSelectedRange({1, 0});
    EXPECT_EQ(editor.layer(1, BlockFormatLayers::Swatches).first().length, 7);
}

TEST(EditorHighlightingTest, PickedColourReplacesTheCodeWithACooldown)
{
    ColouredEditor editor(QStringLiteral("a #00ff00 b"));
    MarkdownEditorCoordinator *coordinator = editor.view.coordinator();
    // Start 2 and length 7 cover "#00ff00". The caret set next, at 9, is directly behind the code
    // and still counts as being at it, so the colour replaces the code.
    coordinator->colorPickerRange = TextRange{2, 7};
    coordinator->setSelectedRange({9, 0});
    coordinator->applyPickedColor(QColor(Qt::red));
    EXPECT_EQ(editor.view.content(), QStringLiteral("a #ff0000 b"));
    EXPECT_EQ(coordinator->colorPickerRange, (TextRange{2, 7}));
    // A second change within the cooldown is dropped.
    coordinator->applyPickedColor(QColor(Qt::blue));
    EXPECT_EQ(editor.view.content(), QStringLiteral("a #ff0000 b"));
    // The cooldown ends on its own after a while. Without this wait the next colour would be
    // dropped like the blue one above.
    EXPECT_TRUE(waitUntil([&] { return !coordinator->colorPickCooldown; }));
    // With the caret elsewhere the colour is inserted as a new code.
    coordinator->setSelectedRange({0, 0});
    // The new code goes in at the caret without a space, hence "#0000ffa" in the expected text.
    coordinator->applyPickedColor(QColor(Qt::blue));
    EXPECT_EQ(editor.view.content(), QStringLiteral("#0000ffa #ff0000 b"));
}

TEST(EditorHighlightingTest, AltClickOnAnEightDigitCodeHashPicksIt)
{
    ColouredEditor editor(QStringLiteral("x #ff00ff80 y"));
    HighlightingTextView *text = editor.view.textView();
    QTextCursor cursor(text->document());
    cursor.setPosition(2);
    // The caret rectangle in front of the "#" gives its left edge. Two pixels further right the
    // click lands on the character itself.
    const QRect hash = text->cursorRect(cursor);
    MarkdownEditorCoordinator *coordinator = editor.view.coordinator();
    EXPECT_TRUE(coordinator->handleColorSwatchClick(QPoint(hash.x() + 2, hash.center().y())));
    // "#" and eight digits are nine characters from position 2, and the caret moves to their end
    // at 2 + 9 = 11.
    EXPECT_EQ(coordinator->colorPickerRange, (TextRange{2, 9}));
    EXPECT_EQ(coordinator->selectedRange(), (TextRange{11, 0}));
    EXPECT_TRUE(text->colorPickerSessionActive);
}

TEST(EditorHighlightingTest, TurningHighlightingOffDropsColoursButKeepsSwatchBackgrounds)
{
    ColouredEditor editor(QStringLiteral("# Head #abc"));
    MarkdownEditorView::Configuration off = editor.view.configuration();
    off.disableHighlighting = true;
    // The update must take effect at once: the checks below follow without a flush or a wait, and
    // no pass may be left pending.
    editor.view.update(off);
    EXPECT_FALSE(editor.foregroundAt(0, 0).isValid());
    const auto swatches = editor.layer(0, BlockFormatLayers::Swatches);
    ASSERT_EQ(swatches.size(), 1);
    EXPECT_TRUE(swatches.first().format.hasProperty(QTextFormat::BackgroundBrush));
    EXPECT_FALSE(swatches.first().format.hasProperty(QTextFormat::ForegroundBrush));
    EXPECT_EQ(editor.view.textView()->palette().color(QPalette::Text), QColor(Qt::white));
    EXPECT_FALSE(editor.view.coordinator()->isHighlightingPending());
}

// After edits, only the sections that changed are laid over the text again:
// every block ends up with the colours a fresh editor gives the same text.
TEST(EditorHighlightingTest, RecolouringAfterEditsMatchesAFreshEditor)
{
    QString start;
    for (int i = 0; i < 12; ++i)
        start += QStringLiteral("## Part %1\n\nText with *emphasis* and #a0b0c0 and a [link](x).\n\n"
                                "```python\ndef f(x):\n    return %1\n```\n\n- item\n- [ ] task\n\n").arg(i);
    ColouredEditor editor(start);
    HighlightingTextView *text = editor.view.textView();
    const QStringList inserts{QStringLiteral("a"), QStringLiteral("**"), QStringLiteral("\n\n"), QStringLiteral("\n```\n"),
                              QStringLiteral("<div\n"), QStringLiteral("# "), QStringLiteral("new line\n"),
                              QStringLiteral("#123456 ")};
    // The fixed seed gives the same edits on every run, so a failure at a given step can be
    // repeated.
    QRandomGenerator random(7);
    for (int step = 0; step < 24; ++step) {
        // characterCount() includes the final paragraph separator. Leaving it out keeps positions
        // between 0 and the end of the text, the end included.
        const int length = text->document()->characterCount() - 1;
        const int at = random.bounded(length + 1);
        const QString insert = inserts.at(random.bounded(inserts.size()));
        // Of every four steps, two insert at a position, one replaces a selection of up to 39
        // characters, and one sets the whole text.
        if (step % 4 == 3) {
            // From outside: the whole text replaced, its blocks made anew.
            editor.view.setContent(QString(editor.view.content()).insert(at, insert));
        } else {
            QTextCursor cursor(text->document());
            cursor.setPosition(at);
            if (step % 4 == 2)
                cursor.setPosition(std::min(length, at + random.bounded(40)), QTextCursor::KeepAnchor);
            cursor.insertText(insert);
        }
        editor.recolour();

        ColouredEditor fresh(editor.view.content());
        QTextDocument *document = text->document();
        // Blocks are compared by number, which only makes sense when both documents have equally
        // many.
        ASSERT_EQ(document->blockCount(), fresh.view.textView()->document()->blockCount());
        for (int block = 0; block < document->blockCount(); ++block) {
            for (auto layer : {BlockFormatLayers::Highlighting, BlockFormatLayers::Swatches})
                ASSERT_EQ(editor.layer(block, layer), fresh.layer(block, layer)) << "edit " << step << ", line " << block + 1;
        }
    }
}

// Deleting whole sections (a cut, a selection deleted) joins the text after
// them into a block that held other colours: that block is laid over again.
TEST(EditorHighlightingTest, DeletingWholeSectionsRecoloursTheTextThatMovesUp)
{
    const QString start = QStringLiteral("a\n\n# b\n\n# c\n\nplain\n\n## d\n");
    const struct
    {
        const char *removed;
    } cases[] = {{"# b\n\n"}, {"# b\n\n# c\n\n"}, {"plain\n\n"}};
    // Each case starts from a new editor, so one deletion does not affect the next. Removing
    // "plain" and the blank line after it moves "## d" from block 8 up to block 6, which held
    // uncoloured text before and now has to show a heading.
    for (const auto &c : cases) {
        SCOPED_TRACE(c.removed);
        ColouredEditor editor(start);
        HighlightingTextView *text = editor.view.textView();
        const QString removed = QString::fromUtf8(c.removed);
        QTextCursor cursor(text->document());
        cursor.setPosition(int(start.indexOf(removed)));
        cursor.setPosition(int(start.indexOf(removed) + removed.size()), QTextCursor::KeepAnchor);
        cursor.removeSelectedText();
        editor.recolour();
        ColouredEditor fresh(editor.view.content());
        for (int block = 0; block < text->document()->blockCount(); ++block)
            EXPECT_EQ(editor.layer(block, BlockFormatLayers::Highlighting),
                      fresh.layer(block, BlockFormatLayers::Highlighting)) << "line " << block + 1;
    }
}

// Collapsing swatches changes lines whose text did not change: they are laid
// over again too.
TEST(EditorHighlightingTest, CollapsingSwatchesRecoloursUnchangedLines)
{
    ColouredEditor editor(QStringLiteral("start\n\ncolour #ff0000 here\n\nend"));
    ASSERT_EQ(editor.layer(2, BlockFormatLayers::Swatches).size(), 1);
    // Without collapsing, the swatch covers just the "#". With it, the same swatch covers all
    // seven characters of the code.
    EXPECT_EQ(editor.layer(2, BlockFormatLayers::Swatches).first().length, 1);
    MarkdownEditorView::Configuration collapsed = editor.view.configuration();
    collapsed.collapseHexColors = true;
    editor.view.update(collapsed);
    editor.recolour();
    ASSERT_EQ(editor.layer(2, BlockFormatLayers::Swatches).size(), 1);
    EXPECT_EQ(editor.layer(2, BlockFormatLayers::Swatches).first().length, 7);
}
