#pragma once

#include <QString>

class QMessageBox;

// Text from outside the program (a file's or folder's name, a path, a note's
// title or text, a tag, an AI reply's title, a server's message) as a widget
// must be given it to show it exactly as written. Qt reads such text as
// markup or as a shortcut wherever it can: a tool tip or a label that looks
// like markup is drawn as rich text (a file named "<img src=x>.md" would
// draw a picture), an "&" in a menu item, a tab, a button or a buddied label
// underlines the next letter and makes Alt with it a shortcut, and "[*]" in
// a window title is the mark of unsaved changes. Every such place goes
// through these.

// A tool tip that shows `text` as written: escaped, in a paragraph that keeps
// its spaces and line breaks. Empty for empty text (no tip).
QString plainToolTip(const QString &text);

// Text for a menu item, menu title, tab, button or buddied label: every "&"
// doubled, so none underlines a letter or makes a shortcut.
QString mnemonicSafe(const QString &text);

// Text for a window title: every "[*]" doubled, so none stands for the mark
// of unsaved changes.
QString plainWindowTitle(const QString &text);

// Shows every text of `box` as written: its text and informative text in
// plain text format, its title with no mark of unsaved changes. Called once,
// when the box's texts are set.
void keepPlain(QMessageBox &box);
