/*
 * Checks how Markdown headings become outline rows and how template cards become the text of a new
 * document. Heading extraction and line offsets are tested on plain strings, while the sidebar and
 * the picker are driven inside a real shown window. There, key presses, clicks and state changes
 * go in at one end, and the tests read the result from the window state, the list model or the
 * editor's caret. Results that may arrive through the event loop are waited for before they are
 * checked.
 */
#include "editor/HighlightingTextView.h"
#include "editor/MarkdownEditorCoordinator.h"
#include "preview/DocumentViewModel.h"
#include "window/EditorPane.h"
#include "window/MainWindowView.h"
#include "window/OutlineHeadings.h"
#include "window/OutlineSidebar.h"
#include "window/TemplatePicker.h"
#include "window/WindowOutline.h"
#include "window/WindowState.h"

#include "TestSupport.h"

#include <QDir>
#include <QFile>
#include <QLabel>
#include <QListView>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

#include <memory>

namespace {

using H = OutlineHeading;

// The editor coordinator may not exist yet when show() returns, so this waits for it and callers
// can go straight to the text view. A timeout is recorded as a failure, but the window is still
// returned.
std::unique_ptr<MainWindowView> shownWindow(const QString &text)
{
    auto window = std::make_unique<MainWindowView>(MainWindowView::Document{QString(), text}, WindowSettings{});
    window->resize(1200, 800);
    window->show();
    EXPECT_TRUE(waitUntil([&] { return window->editorCoordinator() != nullptr; }));
    return window;
}

} // namespace

TEST(OutlineHeadingsTest, ExtractionFollowsTheHeadingRule)
{
    const struct
    {
        QString text;
        QList<H> expected;
    } cases[] = {
        {"", {}},
        {"no headings\nat all", {}},
        {"#word\n # indented\n####### seven\n# ", {}},
        {"#\tTab\n###### Six", {{1, "Tab", 1}, {6, "Six", 2}}},
        {"#   ", {{1, "", 1}}},
        {"## Word ##   ", {{2, "Word ##", 1}}},
        // Fenced code holds no headings; an unclosed fence runs to the end.
        {"# Install\n```bash\n# comment\n```\n## Use\n~~~~\n# x\n~~~\n# y\n~~~~\n# Last",
         {{1, "Install", 1}, {2, "Use", 5}, {1, "Last", 11}}},
        {"``` `x`\n# Not a fence\n   ```\n# In code\n```` \n# After", {{1, "Not a fence", 2}, {1, "After", 6}}},
        {"# A\n```\n# In code", {{1, "A", 1}}},
        {"# Same\ntext\n# Same", {{1, "Same", 1}, {1, "Same", 3}}},
        // Windows line ends give the same headings and lines.
        {"# One\r\nbody\r\n## Two **b**\r\n", {{1, "One", 1}, {2, "Two **b**", 3}}},
        // A terminator inside a line starts a line for the expression.
        {QStringLiteral("x\u2028# After\n"), {{1, "After", 1}}},
    };
    for (const auto &row : cases)
        EXPECT_EQ(OutlineHeadings::extract(row.text), row.expected) << row.text.toStdString();
}

TEST(OutlineHeadingsTest, LineStartsCountUtf16Units)
{
    const QString text = QStringLiteral("a👍🏽b\ncafe\u0301\n# Head\n");
    EXPECT_EQ(OutlineHeadings::lineStart(text, 1), 0);
    EXPECT_EQ(OutlineHeadings::lineStart(text, 3), text.indexOf(QStringLiteral("# Head")));
    // A line number past the last one gives the end of the text.
    EXPECT_EQ(OutlineHeadings::lineStart(text, 99), text.size());
}

TEST(OutlineSidebarTest, FollowsTypingAndARowClickMovesTheCaret)
{
    auto window = shownWindow(QStringLiteral("👍🏽 intro\n# First\nbody\n# First\n"));
    window->state()->setShowOutlineSidebar(true);
    OutlineSidebar *sidebar = window->outline()->sidebar();
    ASSERT_TRUE(waitUntil([&] { return sidebar->isVisible(); }));
    ASSERT_EQ(sidebar->model()->rowCount(), 2);
    EXPECT_EQ(sidebar->closeButton()->toolTip(), "Hide outline (Ctrl+Shift+O)");

    HighlightingTextView *view = window->editorCoordinator()->textView();
    view->setFocus();
    QTextCursor end(view->document());
    end.movePosition(QTextCursor::End);
    view->setTextCursor(end);
    QTest::keyClicks(view, QStringLiteral("## Typed"));
    ASSERT_TRUE(waitUntil([&] { return sidebar->model()->rowCount() == 3; }));
    EXPECT_EQ(window->outline()->outlineHeadings().last(), (H{2, "Typed", 5}));

    // The second of two equal headings: the caret goes to its own line.
    QListView *list = sidebar->list();
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualRect(sidebar->model()->index(1)).center());
    EXPECT_EQ(view->textCursor().position(), view->documentText().lastIndexOf(QStringLiteral("# First")));
    EXPECT_TRUE(view->hasFocus());

    // Closed by its button, then shown again with the headings of the moment.
    QTest::mouseClick(sidebar->closeButton(), Qt::LeftButton);
    EXPECT_FALSE(window->state()->showOutlineSidebar());
    // The headings are replaced while the sidebar is hidden. Zero rows after it is shown again
    // prove that the old three were not kept.
    view->selectAll();
    QTest::keyClicks(view, QStringLiteral("plain"));
    window->state()->setShowOutlineSidebar(true);
    ASSERT_TRUE(waitUntil([&] { return sidebar->isVisible(); }));
    EXPECT_EQ(sidebar->model()->rowCount(), 0);
    EXPECT_TRUE(sidebar->emptyLabel()->isVisible());
    EXPECT_EQ(sidebar->emptyLabel()->text(), "No headings");
}

TEST(TemplatePickerTest, CardsBlankAndTemplatesAndTheCaretAtTheEnd)
{
    QTemporaryDir folder;
    UserTemplateManager none(folder.filePath(QStringLiteral("empty")));
    QStringList titles;
    for (const TemplateCard &card : TemplateCard::cards(none.templates()))
        titles << card.title;
    EXPECT_EQ(titles, (QStringList{"Blank", "README", "Meeting Notes", "Blog Post", "Project Plan", "Changelog"}));

    UserTemplateManager two(folder.filePath(QStringLiteral("two")));
    two.ensureTemplatesDirectory();
    ASSERT_TRUE(two.saveTemplate(QStringLiteral("# Zeta\n"), QStringLiteral("Zeta")));
    ASSERT_TRUE(two.saveTemplate(QStringLiteral("# Alpha\nend 𝒜"), QStringLiteral("Alpha")));
    const QList<TemplateCard> cards = TemplateCard::cards(two.templates());
    // The six cards of the empty folder stay in front, so the saved templates start at index 6.
    // Alpha was saved last but comes before Zeta.
    ASSERT_EQ(cards.size(), 8);
    EXPECT_EQ(cards.at(6).title, "Alpha");
    EXPECT_EQ(cards.at(6).subtitle, "Custom");
    EXPECT_EQ(cards.at(7).title, "Zeta");

    auto window = shownWindow(QString());
    auto *picker = new TemplatePicker(two);
    window->setTemplatePicker(picker);
    ASSERT_TRUE(waitUntil([&] { return picker->isVisible(); }));
    EXPECT_EQ(picker->currentCards().size(), 8);

    // The blank card counts as an unedited document although it puts "# " in the editor; applying
    // a template, further down, leaves unsaved changes.
    picker->applyBlankDocument();
    EXPECT_EQ(window->text(), "# ");
    EXPECT_EQ(window->viewModel()->currentContent(), "# ");
    EXPECT_FALSE(window->state()->hasUnsavedChanges());
    EXPECT_TRUE(waitUntil([&] { return !picker->isVisible(); }));

    auto second = shownWindow(QString());
    auto *secondPicker = new TemplatePicker(two);
    second->setTemplatePicker(secondPicker);
    secondPicker->apply(cards.at(6));
    EXPECT_EQ(second->text(), "# Alpha\nend 𝒜");
    EXPECT_TRUE(second->state()->hasUnsavedChanges());
    HighlightingTextView *view = second->editorCoordinator()->textView();
    // The last letter is a surrogate pair, so the end is at 14 UTF-16 units, not 13 characters.
    ASSERT_TRUE(waitUntil([&] { return view->textCursor().position() == int(QStringLiteral("# Alpha\nend 𝒜").size()); }));
}
