#pragma once

#include <QKeySequence>
#include <QList>
#include <QString>

// The keys of the window commands, in one table: the menus and window shortcuts
// bind them from here and every tooltip that names a key reads it from here, so
// a hint never shows a key that does something else.
enum class ShortcutCommand {
    newTab,
    quickExportPDF,
    exportDocument,
    editorOnly,
    splitView,
    previewOnly,
    togglePDFPreview,
    toggleOutline,
    quickSwitcher,
    toggleFocusMode,
    toggleAIPanel,
    toggleSyntaxHighlighting,
    showKeyboardShortcuts,
    bold,
    italic,
    inlineCode,
    link,
    find,
    findReplace,
    togglePreview,
    increaseFontSize,
    decreaseFontSize,
    resetFontSize,
    image,
    heading1,
    heading2,
    heading3,
    tableOfContents,
    aiQuickActions,
    slashCommandPalette,
    newDocument,
    openDocument,
    save,
    saveAs,
    undo,
    redo,
    settings,
    userGuide, // stays last: allCommands() runs up to it
};

namespace CommandShortcuts {

// The key a menu shows for the command.
QKeySequence key(ShortcutCommand command);

// Every key that runs the command, the shown one first. Shifted punctuation
// is listed as the desktop reports it too: on a US keyboard Ctrl+Shift+/ comes
// from a real keyboard as Ctrl+? through the keymap, but as Ctrl+Shift+? from
// sources without a scan code; and "+" also takes "=", its unshifted key.
QList<QKeySequence> keys(ShortcutCommand command);

// Every command of the table.
QList<ShortcutCommand> allCommands();

// The key as the desktop writes it, e.g. "Ctrl+Shift+F".
QString text(ShortcutCommand command);

// "Focus Mode (Ctrl+Shift+F)": a title followed by the command's key.
QString withHint(const QString &title, ShortcutCommand command);

} // namespace CommandShortcuts
