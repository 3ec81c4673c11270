#pragma once

#include <QString>

class HighlightingTextView;
class QAction;
class QMenu;
class QWidget;

// The editor's right-click menu: AI quick actions for a selection, the
// clipboard, every insert item in submenus, voice notes, the built-in templates
// and saving the text as a template. Built anew for every right-click.
namespace EditorContextMenu {

// A new menu for the text view (the caller owns and deletes it).
QMenu *build(HighlightingTextView *textView, QWidget *parent = nullptr);

// What the menu's entries do; each ignores an entry whose data is of another kind.
void insertMarkdownFromMenu(const QAction *action);
void insertTemplateFromMenu(HighlightingTextView *textView, const QAction *action);
// Saves the whole text as a user template unless it is blank; the outcome is not shown.
void saveAsTemplate(const HighlightingTextView *textView);

} // namespace EditorContextMenu
