/*
 * Describes a menu of Markdown snippets as a tree of plain entries and turns that tree into Qt
 * actions. The tree is built once, on first use, and every fill reads that same tree. Filling
 * walks it recursively, giving each separator, submenu and item its Qt counterpart. Choosing an
 * item hands its snippet to the callback passed to the fill.
 */
#include "app/InsertMenu.h"

#include "platform/OutsideText.h"

#include <QMenu>

namespace {

using I = MarkdownInsertItem;
using Entry = InsertMenuEntry;

// Without a shortcut the action gets no keys. The title is kept as written and goes through
// mnemonicSafe only when a menu is filled, which matters for one with an ampersand such as "Links
// & Media".
Entry item(const char *title, I insertItem, std::optional<ShortcutCommand> shortcut = std::nullopt)
{
    return {Entry::Kind::item, QString::fromUtf8(title), insertItem, shortcut, {}};
}

Entry separator()
{
    // The bold here only fills the field: a reader must check the kind first, since a separator
    // inserts nothing.
    return {Entry::Kind::separator, {}, I::bold, std::nullopt, {}};
}

Entry submenu(const char *title, QList<Entry> children)
{
    // As with a separator, the bold is a filler that filling never reads; only the title and
    // children count.
    return {Entry::Kind::submenu, QString::fromUtf8(title), I::bold, std::nullopt, std::move(children)};
}

QList<Entry> build()
{
    using S = ShortcutCommand;
    const QList<Entry> headings = {
        item("Heading 1", I::heading1, S::heading1), item("Heading 2", I::heading2, S::heading2),
        item("Heading 3", I::heading3, S::heading3), item("Heading 4", I::heading4),
        item("Heading 5", I::heading5),              item("Heading 6", I::heading6),
    };
    // Repeats of top-level items go without their keys: one key, one item.
    const QList<Entry> formatting = {
        item("Bold", I::bold),          item("Italic", I::italic),          item("Bold Italic", I::boldItalic),
        item("Strikethrough", I::strikethrough), item("Inline Code", I::inlineCode), item("Highlight", I::highlight),
    };
    const QList<Entry> lists = {
        item("Bullet List", I::bulletList), item("Numbered List", I::numberedList), item("Task List", I::taskList)};
    const QList<Entry> linksAndMedia = {item("Link", I::link), item("Image", I::image), separator(),
                                        item("HTML Image", I::htmlImage),
                                        item("HTML Image (Sized)", I::htmlImageSized)};
    const QList<Entry> diagrams = {
        item("Flowchart", I::mermaidFlowchart), item("Sequence Diagram", I::mermaidSequence),
        item("Class Diagram", I::mermaidClass), item("State Diagram", I::mermaidState),
        item("ER Diagram", I::mermaidER),       item("Gantt Chart", I::mermaidGantt),
        item("Pie Chart", I::mermaidPie),       item("Mind Map", I::mermaidMindmap),
        item("Timeline", I::mermaidTimeline),   separator(),
        item("Git Graph", I::mermaidGitGraph),  item("XY Chart", I::mermaidXYChart),
        item("C4 Diagram", I::mermaidC4),       item("Sankey Diagram", I::mermaidSankey),
        item("Quadrant Chart", I::mermaidQuadrant), item("Kanban Board", I::mermaidKanban),
        item("Tree Map", I::mermaidTreeMap),
    };
    const QList<Entry> cssStyles = {
        submenu("Text Color", {item("Red", I::cssRedText), item("Blue", I::cssBlueText), item("Green", I::cssGreenText),
                               separator(), item("Custom Color...", I::cssCustomColor)}),
        item("Highlight Background", I::cssHighlightBg),
        separator(),
        submenu("Text Size", {item("Larger", I::cssLargerText), item("Smaller", I::cssSmallerText)}),
        submenu("Text Alignment", {item("Center", I::cssCenterAlign), item("Right", I::cssRightAlign)}),
        separator(),
        item("Underline", I::cssUnderline),
        item("Box / Border", I::cssBox),
    };
    // The five inline items carry their keys at this level, while headings 1 to 3 carry theirs
    // inside the submenu, having no twin out here.
    return {
        item("Bold", I::bold, S::bold),
        item("Italic", I::italic, S::italic),
        item("Inline Code", I::inlineCode, S::inlineCode),
        item("Link", I::link, S::link),
        item("Image", I::image, S::image),
        separator(),
        submenu("Headings", headings),
        submenu("Formatting", formatting),
        submenu("Lists", lists),
        submenu("Links & Media", linksAndMedia),
        separator(),
        item("Code Block", I::codeBlock),
        item("Blockquote", I::blockquote),
        item("Horizontal Rule", I::horizontalRule),
        item("Page Break", I::pageBreak),
        separator(),
        item("Table", I::table),
        item("Footnote", I::footnote),
        separator(),
        item("Table of Contents", I::tableOfContents, S::tableOfContents),
        separator(),
        submenu("Diagrams", diagrams),
        separator(),
        submenu("CSS Styles", cssStyles),
    };
}

// Returns the actions of this level only, in menu order and without separators, so positions in
// the result do not match positions in the entries. The top level has 24 entries, 6 of them
// separators, and gives 18 actions.
QList<QAction *> fillEntries(QMenu *menu, const QList<Entry> &entries,
                             const std::function<void(MarkdownInsertItem)> &insert)
{
    QList<QAction *> actions;
    for (const Entry &entry : entries) {
        switch (entry.kind) {
        case Entry::Kind::separator:
            menu->addSeparator();
            break;
        case Entry::Kind::submenu: {
            QMenu *child = menu->addMenu(mnemonicSafe(entry.title));
            fillEntries(child, entry.children, insert);
            // The submenu is represented by its own menu action; the actions nested in it are not
            // passed up to the caller.
            actions.append(child->menuAction());
            break;
        }
        case Entry::Kind::item: {
            const MarkdownInsertItem snippet = entry.item;
            // The callback and the snippet are copied into the lambda, so the action outlives the
            // caller's function object. The menu is both owner and context, so action and
            // connection end with it.
            QAction *action = menu->addAction(mnemonicSafe(entry.title), menu, [insert, snippet] { insert(snippet); });
            if (entry.shortcut)
                action->setShortcuts(CommandShortcuts::keys(*entry.shortcut));
            actions.append(action);
            break;
        }
        }
    }
    return actions;
}

} // namespace

namespace InsertMenu {

const QList<InsertMenuEntry> &entries()
{
    // Built on the first call and kept until the program ends, so the returned reference stays
    // valid for callers that hold it.
    static const QList<InsertMenuEntry> all = build();
    return all;
}

QList<QAction *> fill(QMenu *menu, const std::function<void(MarkdownInsertItem)> &insert)
{
    return fillEntries(menu, entries(), insert);
}

} // namespace InsertMenu
