#pragma once

#include <QKeySequence>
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
};

namespace CommandShortcuts {

QKeySequence key(ShortcutCommand command);

// The key as the desktop writes it, e.g. "Ctrl+Shift+F".
QString text(ShortcutCommand command);

// "Focus Mode (Ctrl+Shift+F)": a title followed by the command's key.
QString withHint(const QString &title, ShortcutCommand command);

} // namespace CommandShortcuts
