/*
 * Builds the editor's context menu over small fixture editors and checks which entries it offers,
 * in what order, and what triggering them does. Layout checks flatten the menu into indented
 * lines, while action checks look an entry up by its path of titles and trigger it. The results
 * are then read from the fixture's text, from the notifications posted, or from the folder where
 * user templates are stored.
 */
#include "editor/EditorContextMenu.h"

#include "EditorInsertionFixture.h"
#include "document/templates/DocumentTemplate.h"
#include "document/templates/UserTemplateManager.h"
#include "editor/MarkdownInsertItem.h"
#include "platform/NotificationCenter.h"
#include "platform/NotificationNames.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QMenu>

namespace {

// The text as the menu shows it: "&&" is a literal "&".
QString shown(const QAction *action)
{
    // The replacement works on the copy that text() returns, so the action keeps its doubled
    // ampersands. A title stored as "A && B" comes out as "A & B".
    return action->text().replace(QStringLiteral("&&"), QStringLiteral("&"));
}

// The menu as lines: "-" for a separator, "Title >" for a submenu, indented by depth.
QStringList outline(const QMenu *menu, int depth = 0)
{
    QStringList lines;
    // Two spaces for each level: an entry at depth 2, such as Bold under Insert and Formatting,
    // gets four.
    const QString indent(depth * 2, QLatin1Char(' '));
    for (QAction *action : menu->actions()) {
        if (action->isSeparator()) {
            lines << indent + QLatin1Char('-');
        } else if (action->menu()) {
            lines << indent + shown(action) + QStringLiteral(" >");
            lines += outline(action->menu(), depth + 1);
        } else {
            lines << indent + shown(action);
        }
    }
    return lines;
}

// Follows a path of shown titles such as "Insert > Headings > Heading 2", one submenu for each
// step. Gives null when a title is not found, or when a step before the last has no submenu to go
// on into.
QAction *findAction(const QMenu *menu, const QString &path)
{
    const QStringList steps = path.split(QStringLiteral(" > "));
    const QMenu *current = menu;
    for (qsizetype i = 0; i < steps.size(); ++i) {
        QAction *found = nullptr;
        // The search does not stop at the first match, so among entries with equal titles the last
        // one is taken.
        for (QAction *action : current->actions()) {
            if (shown(action) == steps.at(i))
                found = action;
        }
        if (!found)
            return nullptr;
        // Checked before the submenu is asked for, since the last step may be a plain entry that
        // has none.
        if (i + 1 == steps.size())
            return found;
        current = found->menu();
        if (!current)
            return nullptr;
    }
    return nullptr;
}

} // namespace

// The range is a start and a length: 0 is a bare caret, 1 selects the "a". The AI entry brings its
// own separator, so without a selection the menu starts directly at Cut.
TEST(EditorContextMenu, AIEntryOnlyWithASelection)
{
    for (int length : {0, 1}) {
        EditorInsertionFixture editor(QStringLiteral("abc"), {0, length});
        std::unique_ptr<QMenu> menu(EditorContextMenu::build(&editor.textView()));
        const QStringList lines = outline(menu.get());
        if (length == 0) {
            EXPECT_EQ(lines.first(), QStringLiteral("Cut"));
        } else {
            EXPECT_EQ(lines.mid(0, 3), (QStringList{QStringLiteral("AI Quick Actions\u2026"), QStringLiteral("-"),
                                                     QStringLiteral("Cut")}));
            EXPECT_EQ(menu->actions().first()->shortcut(), QKeySequence(QStringLiteral("Ctrl+J")));
        }
    }
}

TEST(EditorContextMenu, SectionsInOrder)
{
    EditorInsertionFixture editor(QStringLiteral("abc"));
    std::unique_ptr<QMenu> menu(EditorContextMenu::build(&editor.textView()));
    // One string for the whole menu, with "|" between lines and the indentation of outline(). The
    // comparison is exact, so an entry added, renamed or moved in the menu has to be changed here
    // too.
    const QString expected = QStringLiteral(
        "Cut|Copy|Paste|-|Insert >"
        "|  Formatting >|    Bold|    Italic|    Bold Italic|    Strikethrough|    Inline Code|    Highlight"
        "|    Superscript|    Subscript"
        "|  Headings >|    Heading 1|    Heading 2|    Heading 3|    Heading 4|    Heading 5|    Heading 6"
        "|  Lists >|    Bullet List|    Numbered List|    Task List"
        "|  Links & Media >|    Link|    Image|    HTML Image|    HTML Image (Sized)"
        "|  -|  Code Block|  Blockquote|  Horizontal Rule|  Page Break"
        "|  -|  Table|  Footnote|  Table of Contents"
        "|  -|  Diagrams >|    Flowchart|    Sequence Diagram|    Class Diagram|    State Diagram|    ER Diagram"
        "|    Gantt Chart|    Pie Chart|    Mind Map|    Timeline|    Git Graph|    XY Chart|    C4 Diagram"
        "|    Sankey Diagram|    Quadrant Chart|    Kanban Board|    Tree Map"
        "|  Indentation >|    Small Indent (en space)|    Medium Indent (em space)|    Large Indent (3 em)"
        "|    First Line Indent"
        "|  -|  CSS Styles >|    Text Color >|      Red Text|      Blue Text|      Green Text|      -"
        "|      Custom Color...|    Highlight Background|    -|    Text Size >|      Larger Text|      Smaller Text"
        "|    Text Alignment >|      Center Align|      Right Align|    -|    Underline|    Box / Border"
        "|  -|  Record Voice Note"
        "|Templates >|  README|  Meeting Notes|  Blog Post|  Project Plan|  Changelog|  Vault Note|  Vault Meeting"
        "|  Vault Daily|-|Save as Template");
    EXPECT_EQ(outline(menu.get()).join(QLatin1Char('|')), expected);
}

TEST(EditorContextMenu, InsertEntriesPostTheirItem)
{
    EditorInsertionFixture editor(QStringLiteral("abc"));
    std::unique_ptr<QMenu> menu(EditorContextMenu::build(&editor.textView()));
    QList<QVariant> posted;
    // Declared after the list that the observer writes to by reference, so the list is still there
    // when this object is destroyed.
    QObject context;
    NotificationCenter::defaultCenter().observe(Notifications::insertMarkdown, &context,
                                                [&posted](const QVariant &object) { posted << object; });

    findAction(menu.get(), QStringLiteral("Insert > CSS Styles > Text Color > Custom Color..."))->trigger();
    findAction(menu.get(), QStringLiteral("Insert > Headings > Heading 2"))->trigger();
    // The entries must have posted by the time trigger() returns, as no event loop runs in
    // between. The test stops here on a wrong count because at(0) and at(1) need both elements.
    ASSERT_EQ(posted.size(), 2);
    EXPECT_EQ(posted.at(0).value<MarkdownInsertItem>(), MarkdownInsertItem::cssCustomColor);
    EXPECT_EQ(posted.at(1).value<MarkdownInsertItem>(), MarkdownInsertItem::heading2);

    // An entry whose data is no insert item posts nothing.
    QAction stray;
    // A string, not a MarkdownInsertItem, although it reads like the name of an entry. The count
    // below stays at the two posts made before.
    stray.setData(QStringLiteral("bold"));
    EditorContextMenu::insertMarkdownFromMenu(&stray);
    EXPECT_EQ(posted.size(), 2);
}

TEST(EditorContextMenu, TemplateEntryReplacesTheSelectionUndoably)
{
    // Start 4 and length 3 select "two". The space before it is not selected, which is why the
    // expected text begins with "one " and then the two line ends.
    EditorInsertionFixture editor(QStringLiteral("one two"), {4, 3});
    std::unique_ptr<QMenu> menu(EditorContextMenu::build(&editor.textView()));
    findAction(menu.get(), QStringLiteral("Templates > README"))->trigger();
    // A template starts on a line of its own, after a blank line.
    EXPECT_EQ(editor.text(), QStringLiteral("one \n\n") + DocumentTemplates::content(DocumentTemplate::readme));
    // A single undo has to bring back the selected word and take out the template, so both belong
    // to one undo step.
    editor.undo();
    EXPECT_EQ(editor.text(), QStringLiteral("one two"));
}

TEST(EditorContextMenu, SaveAsTemplateSkipsBlankText)
{
    const QDir folder(UserTemplateManager::shared().templatesDir());
    const auto count = [&folder] { return folder.entryList({QStringLiteral("*.md")}, QDir::Files).size(); };
    // The folder may already hold templates, so the checks compare with this count and not with
    // fixed numbers.
    const auto before = count();
    EditorInsertionFixture blank(QStringLiteral("  \n\t\n  "));
    EditorContextMenu::saveAsTemplate(&blank.textView());
    EXPECT_EQ(count(), before);

    EditorInsertionFixture editor(QStringLiteral("# Menu Saved Template\n\nbody"));
    EditorContextMenu::saveAsTemplate(&editor.textView());
    EXPECT_EQ(count(), before + 1);
    // The file takes its name from the heading, without the "# " and with ".md" added.
    EXPECT_TRUE(folder.exists(QStringLiteral("Menu Saved Template.md")));
    // Takes the saved file away again, so that the test does not leave its template in the folder.
    QFile::remove(folder.filePath(QStringLiteral("Menu Saved Template.md")));
}
