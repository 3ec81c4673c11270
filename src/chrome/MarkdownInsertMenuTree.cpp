/*
 * Builds the insert menu once as a tree of plain nodes and hands out a reference to it. Small
 * helpers make one node of each kind, buildTree() strings them together in menu order, and
 * entries() keeps the result. Readers must check a node's kind first, because the fields meant for
 * other kinds hold only fillers.
 */
#include "chrome/MarkdownInsertMenuTree.h"

#include "platform/CommandShortcuts.h"

namespace {

using I = MarkdownInsertItem;
using Node = InsertMenuNode;

Node item(I insertItem, const QString &shortcut = {})
{
    return {Node::Kind::item, insertItem, shortcut, {}, {}};
}

Node separator()
{
    // The bold here is a filler for the item field, as in submenu(); it has no meaning for this
    // kind.
    return {Node::Kind::separator, I::bold, {}, {}, {}};
}

Node submenu(const QString &title, QList<Node> children)
{
    return {Node::Kind::submenu, I::bold, {}, title, std::move(children)};
}

// Nodes made here carry no key hint, so bold can show one at the top level but not again under
// Formatting.
QList<Node> items(std::initializer_list<I> insertItems)
{
    QList<Node> nodes;
    for (I insertItem : insertItems)
        nodes.append(item(insertItem));
    return nodes;
}

QList<Node> buildTree()
{
    using CommandShortcuts::text;
    QList<Node> tree{
        item(I::bold, text(ShortcutCommand::bold)),
        item(I::italic, text(ShortcutCommand::italic)),
        item(I::inlineCode, text(ShortcutCommand::inlineCode)),
        item(I::link, text(ShortcutCommand::link)),
        separator(),
        submenu(QStringLiteral("Headings"),
                items({I::heading1, I::heading2, I::heading3, I::heading4, I::heading5, I::heading6})),
        submenu(QStringLiteral("Formatting"), items({I::bold, I::italic, I::boldItalic, I::strikethrough,
                                                     I::inlineCode, I::highlight, I::superscript, I::subscriptText})),
        submenu(QStringLiteral("Lists"), items({I::bulletList, I::numberedList, I::taskList})),
        submenu(QStringLiteral("Links & Media"), items({I::link, I::image, I::htmlImage, I::htmlImageSized})),
        separator(),
    };
    // items() returns a list, which cannot be one element of the braced list above, so the rest is
    // appended; appending a list adds its nodes one by one at this level.
    tree << items({I::codeBlock, I::blockquote, I::horizontalRule, I::pageBreak}) << separator()
         << items({I::table, I::footnote}) << separator()
         << submenu(QStringLiteral("Diagrams"),
                    items({I::mermaidFlowchart, I::mermaidSequence, I::mermaidClass, I::mermaidState, I::mermaidER,
                           I::mermaidGantt, I::mermaidPie, I::mermaidMindmap, I::mermaidTimeline, I::mermaidGitGraph,
                           I::mermaidXYChart, I::mermaidC4, I::mermaidSankey, I::mermaidQuadrant, I::mermaidKanban,
                           I::mermaidTreeMap}))
         << submenu(QStringLiteral("Indentation"),
                    items({I::indentSmall, I::indentMedium, I::indentLarge, I::indentFirstLine}))
         << separator();

    QList<Node> textColor = items({I::cssRedText, I::cssBlueText, I::cssGreenText});
    textColor << separator() << item(I::cssCustomColor);
    QList<Node> cssStyles{submenu(QStringLiteral("Text Color"), textColor), item(I::cssHighlightBg), separator(),
                          submenu(QStringLiteral("Text Size"), items({I::cssLargerText, I::cssSmallerText})),
                          submenu(QStringLiteral("Text Alignment"), items({I::cssCenterAlign, I::cssRightAlign})),
                          separator()};
    cssStyles << items({I::cssUnderline, I::cssBox});
    tree << submenu(QStringLiteral("CSS Styles"), cssStyles);
    return tree;
}

} // namespace

namespace MarkdownInsertMenuTree {

const QList<InsertMenuNode> &entries()
{
    // Built on the first call and kept until the program ends, so the reference stays valid and
    // the key hints are those read at that moment.
    static const QList<InsertMenuNode> tree = buildTree();
    return tree;
}

} // namespace MarkdownInsertMenuTree
