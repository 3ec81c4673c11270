#pragma once

#include <QList>
#include <QMetaType>
#include <QString>

#include <optional>

// The ready-made pieces of Markdown, HTML and diagram source the editor inserts
// at the caret or wraps around the selection. The raw value of each is its case
// name; menus, the pane bar, the Insert menu and the slash palette share them.
enum class MarkdownInsertItem {
    heading1, heading2, heading3, heading4, heading5, heading6,
    bold, italic, boldItalic, strikethrough, inlineCode, highlight, superscript, subscriptText,
    link, image, htmlImage, htmlImageSized,
    bulletList, numberedList, taskList,
    codeBlock, blockquote, horizontalRule, pageBreak, table, footnote, tableOfContents,
    calloutNote, calloutTip, calloutInfo, calloutWarning, calloutDanger, calloutSuccess,
    calloutQuestion, calloutExample, calloutQuote, calloutBug, calloutAbstract,
    indentSmall, indentMedium, indentLarge, indentFirstLine,
    cssRedText, cssBlueText, cssGreenText, cssCustomColor, cssHighlightBg, cssLargerText,
    cssSmallerText, cssCenterAlign, cssRightAlign, cssUnderline, cssBox,
    mermaidFlowchart, mermaidSequence, mermaidClass, mermaidState, mermaidGantt, mermaidPie,
    mermaidER, mermaidMindmap, mermaidTimeline, mermaidGitGraph, mermaidXYChart, mermaidC4,
    mermaidSankey, mermaidQuadrant, mermaidKanban, mermaidTreeMap,
};

Q_DECLARE_METATYPE(MarkdownInsertItem)

namespace MarkdownInsertItems {

// Every item in declaration order.
const QList<MarkdownInsertItem> &allCases();

QString toRaw(MarkdownInsertItem item);
std::optional<MarkdownInsertItem> fromRaw(const QString &raw);

// Menu title, shown verbatim.
QString title(MarkdownInsertItem item);
// Symbol name of the image shown beside the title (see platform/Icons).
QString icon(MarkdownInsertItem item);

} // namespace MarkdownInsertItems
