/*
 * Builds the right-click menu out of small helpers that append to a QMenu, so the order of the
 * calls is the order of the entries. Insert and template entries carry their enum value as the
 * action's data, and the handler reads it back from there when the entry is chosen. Insert items,
 * voice notes and AI actions are posted to the notification center without naming a view, while
 * templates, saving and the clipboard work on the text view the menu was built for.
 */
#include "editor/EditorContextMenu.h"

#include "document/templates/DocumentTemplate.h"
#include "document/templates/UserTemplateManager.h"
#include "editor/HighlightingTextView.h"
#include "editor/MarkdownEditorView.h"
#include "editor/MarkdownInsertItem.h"
#include "editor/MarkdownInsertion.h"
#include "platform/Icons.h"
#include "platform/NotificationCenter.h"
#include "platform/NotificationNames.h"
#include "platform/OutsideText.h"

#include <QMenu>

namespace {

using I = MarkdownInsertItem;

// The menu owns the returned action, so connections made on it end when the menu is deleted.
QAction *addEntry(QMenu *menu, const QString &title, const QString &symbol)
{
    return menu->addAction(Icons::icon(symbol), title);
}

void addInsertItems(QMenu *menu, std::initializer_list<MarkdownInsertItem> items)
{
    for (MarkdownInsertItem item : items) {
        QAction *action = addEntry(menu, MarkdownInsertItems::title(item), MarkdownInsertItems::icon(item));
        // Stored as the enum type itself: insertMarkdownFromMenu compares the exact meta type and
        // would ignore a plain int.
        action->setData(QVariant::fromValue(item));
        // The action is both sender and context, so the pointer the lambda holds cannot outlive
        // the connection.
        QObject::connect(action, &QAction::triggered, action,
                         [action] { EditorContextMenu::insertMarkdownFromMenu(action); });
    }
}

// With no items the submenu starts empty and the caller fills it, as is done where separators or
// further submenus go in between.
QMenu *addSubmenu(QMenu *menu, const QString &title, std::initializer_list<MarkdownInsertItem> items = {})
{
    // Titles are literal: the "&" of "Links & Media" is no mnemonic.
    QMenu *submenu = menu->addMenu(mnemonicSafe(title));
    addInsertItems(submenu, items);
    return submenu;
}

void addCssStyles(QMenu *insert)
{
    QMenu *styles = addSubmenu(insert, QStringLiteral("CSS Styles"));
    // Kept in a variable because a separator and the custom colour still follow; the other
    // submenus here are complete once their items are in.
    QMenu *colors = addSubmenu(styles, QStringLiteral("Text Color"), {I::cssRedText, I::cssBlueText, I::cssGreenText});
    colors->addSeparator();
    addInsertItems(colors, {I::cssCustomColor});
    addInsertItems(styles, {I::cssHighlightBg});
    styles->addSeparator();
    addSubmenu(styles, QStringLiteral("Text Size"), {I::cssLargerText, I::cssSmallerText});
    addSubmenu(styles, QStringLiteral("Text Alignment"), {I::cssCenterAlign, I::cssRightAlign});
    styles->addSeparator();
    addInsertItems(styles, {I::cssUnderline, I::cssBox});
}

void addInsertMenu(QMenu *menu)
{
    QMenu *insert = addSubmenu(menu, QStringLiteral("Insert"));
    addSubmenu(insert, QStringLiteral("Formatting"),
               {I::bold, I::italic, I::boldItalic, I::strikethrough, I::inlineCode, I::highlight, I::superscript,
                I::subscriptText});
    addSubmenu(insert, QStringLiteral("Headings"),
               {I::heading1, I::heading2, I::heading3, I::heading4, I::heading5, I::heading6});
    addSubmenu(insert, QStringLiteral("Lists"), {I::bulletList, I::numberedList, I::taskList});
    addSubmenu(insert, QStringLiteral("Links & Media"), {I::link, I::image, I::htmlImage, I::htmlImageSized});
    insert->addSeparator();
    addInsertItems(insert, {I::codeBlock, I::blockquote, I::horizontalRule, I::pageBreak});
    insert->addSeparator();
    addInsertItems(insert, {I::table, I::footnote, I::tableOfContents});
    insert->addSeparator();
    addSubmenu(insert, QStringLiteral("Diagrams"),
               {I::mermaidFlowchart, I::mermaidSequence, I::mermaidClass, I::mermaidState, I::mermaidER,
                I::mermaidGantt, I::mermaidPie, I::mermaidMindmap, I::mermaidTimeline, I::mermaidGitGraph,
                I::mermaidXYChart, I::mermaidC4, I::mermaidSankey, I::mermaidQuadrant, I::mermaidKanban,
                I::mermaidTreeMap});
    addSubmenu(insert, QStringLiteral("Indentation"),
               {I::indentSmall, I::indentMedium, I::indentLarge, I::indentFirstLine});
    insert->addSeparator();
    addCssStyles(insert);
    insert->addSeparator();
    // Not a MarkdownInsertItem, so it posts a notification of its own instead of going through
    // insertMarkdownFromMenu.
    QAction *voice = addEntry(insert, QStringLiteral("Record Voice Note"), QStringLiteral("waveform"));
    QObject::connect(voice, &QAction::triggered, voice,
                     [] { NotificationCenter::defaultCenter().post(Notifications::recordVoiceNote); });
}

void addTemplatesMenu(QMenu *menu, HighlightingTextView *textView)
{
    QMenu *templates = menu->addMenu(QStringLiteral("Templates"));
    for (DocumentTemplate documentTemplate : DocumentTemplates::allCases()) {
        QAction *action = addEntry(templates, DocumentTemplates::displayName(documentTemplate),
                                   DocumentTemplates::symbolName(documentTemplate));
        action->setData(QVariant::fromValue(documentTemplate));
        // The view is the context here: if it is destroyed before the menu, the connection goes
        // with it and the captured view pointer is not used again. The action is the sender, so it
        // exists when the lambda starts.
        QObject::connect(action, &QAction::triggered, textView, [textView, action] {
            EditorContextMenu::insertTemplateFromMenu(textView, action);
        });
    }
}

// The enabled states are settled while the menu is built and do not follow later changes. Cut
// needs a selection in text that can be edited, Copy only a selection, so a read-only view with
// selected text offers Copy but not Cut.
void addClipboardEntries(QMenu *menu, HighlightingTextView *textView)
{
    const bool hasSelection = textView->textCursor().hasSelection();
    QAction *cut = menu->addAction(QStringLiteral("Cut"), textView, &QPlainTextEdit::cut);
    cut->setEnabled(hasSelection && !textView->isReadOnly());
    QAction *copy = menu->addAction(QStringLiteral("Copy"), textView, &QPlainTextEdit::copy);
    copy->setEnabled(hasSelection);
    QAction *paste = menu->addAction(QStringLiteral("Paste"), textView, &QPlainTextEdit::paste);
    paste->setEnabled(textView->canPaste());
}

// Climbs from the view's parent and stops at the nearest MarkdownEditorView, whose coordinator is
// needed to insert a template. Null when no ancestor is one, and choosing a template then does
// nothing.
MarkdownEditorCoordinator *coordinatorOf(const HighlightingTextView *textView)
{
    for (QObject *object = textView->parent(); object; object = object->parent()) {
        if (auto *editor = qobject_cast<MarkdownEditorView *>(object))
            return editor->coordinator();
    }
    return nullptr;
}

} // namespace

namespace EditorContextMenu {

QMenu *build(HighlightingTextView *textView, QWidget *parent)
{
    auto *menu = new QMenu(parent);
    // Without a selection this entry and its separator are left out altogether, not greyed as Cut
    // and Copy are.
    if (textView->textCursor().hasSelection()) {
        QAction *ai = addEntry(menu, QStringLiteral("AI Quick Actions\u2026"), QStringLiteral("sparkles"));
        ai->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_J));
        QObject::connect(ai, &QAction::triggered, ai,
                         [] { NotificationCenter::defaultCenter().post(Notifications::showAIQuickActions); });
        menu->addSeparator();
    }
    addClipboardEntries(menu, textView);
    menu->addSeparator();
    addInsertMenu(menu);
    addTemplatesMenu(menu, textView);
    menu->addSeparator();
    QAction *save = addEntry(menu, QStringLiteral("Save as Template"), QStringLiteral("doc.badge.plus"));
    // The text is read when the entry is chosen, not when the menu is built.
    QObject::connect(save, &QAction::triggered, textView, [textView] { saveAsTemplate(textView); });
    return menu;
}

void insertMarkdownFromMenu(const QAction *action)
{
    const QVariant data = action->data();
    // An action without data has an invalid type and fails this test too. The variant is posted as
    // it stands, with the item still inside.
    if (data.metaType() == QMetaType::fromType<MarkdownInsertItem>())
        NotificationCenter::defaultCenter().post(Notifications::insertMarkdown, data);
}

void insertTemplateFromMenu(HighlightingTextView *textView, const QAction *action)
{
    const QVariant data = action->data();
    // Tested before value() is called, since value() on a variant it cannot convert returns a
    // default value instead of failing, and that would pass for a chosen template.
    if (data.metaType() != QMetaType::fromType<DocumentTemplate>())
        return;
    if (MarkdownEditorCoordinator *coordinator = coordinatorOf(textView))
        MarkdownInsertion::insertTemplateContent(*coordinator, data.value<DocumentTemplate>());
}

void saveAsTemplate(const HighlightingTextView *textView)
{
    const QString text = textView->documentText();
    // Trimming serves this test only: a text of nothing but spaces and line ends is dropped, while
    // "\n# Title\n" is saved with its outer line ends.
    if (text.trimmed().isEmpty())
        return;
    UserTemplateManager::shared().saveTemplate(text);
}

} // namespace EditorContextMenu
