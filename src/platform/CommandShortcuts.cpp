/*
 * Maps each window command to its key sequences. key() holds the main table, and the other
 * functions build on it: keys() adds alternatives for two commands, text() formats the main key
 * for display, and withHint() puts that text after a title. allCommands() walks the enum by number
 * instead of keeping a second list. Nothing here holds state, so calls can come in any order.
 */
#include "platform/CommandShortcuts.h"

namespace CommandShortcuts {

// No sequence appears twice in this table or among the extra ones in keys(). Keep it so when
// adding a command: Qt treats a key bound to two active shortcuts as ambiguous and does not
// trigger either one normally.
QKeySequence key(ShortcutCommand command)
{
    // There is no default case, so a compiler that checks enum switches can point out a command
    // that was added without a key.
    switch (command) {
    case ShortcutCommand::newTab:
        return QKeySequence(Qt::CTRL | Qt::Key_T);
    case ShortcutCommand::quickExportPDF:
        return QKeySequence(Qt::CTRL | Qt::Key_E);
    // The Shift form of the quick export key, so the two exports sit on the same letter.
    case ShortcutCommand::exportDocument:
        return QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_E);
    case ShortcutCommand::editorOnly:
        return QKeySequence(Qt::CTRL | Qt::Key_1);
    case ShortcutCommand::splitView:
        return QKeySequence(Qt::CTRL | Qt::Key_2);
    case ShortcutCommand::previewOnly:
        return QKeySequence(Qt::CTRL | Qt::Key_3);
    case ShortcutCommand::togglePDFPreview:
        return QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_P);
    case ShortcutCommand::toggleOutline:
        return QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_O);
    case ShortcutCommand::quickSwitcher:
        return QKeySequence(Qt::CTRL | Qt::Key_P);
    case ShortcutCommand::toggleFocusMode:
        return QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_F);
    case ShortcutCommand::toggleAIPanel:
        return QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_A);
    case ShortcutCommand::toggleSyntaxHighlighting:
        return QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_H);
    case ShortcutCommand::showKeyboardShortcuts:
        // Shift+/ on a US keyboard; written the way the desktop shows it.
        return QKeySequence(Qt::CTRL | Qt::Key_Question);
    case ShortcutCommand::bold:
        return QKeySequence(Qt::CTRL | Qt::Key_B);
    case ShortcutCommand::italic:
        return QKeySequence(Qt::CTRL | Qt::Key_I);
    case ShortcutCommand::inlineCode:
        return QKeySequence(Qt::CTRL | Qt::Key_QuoteLeft);
    case ShortcutCommand::link:
        return QKeySequence(Qt::CTRL | Qt::Key_K);
    case ShortcutCommand::find:
        return QKeySequence(Qt::CTRL | Qt::Key_F);
    // Ctrl+Shift+F is taken by focus mode, so replacing uses Alt with the letter of find.
    case ShortcutCommand::findReplace:
        return QKeySequence(Qt::CTRL | Qt::ALT | Qt::Key_F);
    case ShortcutCommand::togglePreview:
        return QKeySequence(Qt::CTRL | Qt::Key_Backslash);
    case ShortcutCommand::increaseFontSize:
        return QKeySequence(Qt::CTRL | Qt::Key_Plus);
    case ShortcutCommand::decreaseFontSize:
        return QKeySequence(Qt::CTRL | Qt::Key_Minus);
    case ShortcutCommand::resetFontSize:
        return QKeySequence(Qt::CTRL | Qt::Key_0);
    // The Shift form of the link key, Ctrl+K.
    case ShortcutCommand::image:
        return QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_K);
    // Ctrl+Alt, not Ctrl+Meta: desktops keep Meta for themselves.
    case ShortcutCommand::heading1:
        // Plain Ctrl+1 to Ctrl+3 already choose the view layout, so the headings need a further
        // modifier on the same digits.
        return QKeySequence(Qt::CTRL | Qt::ALT | Qt::Key_1);
    case ShortcutCommand::heading2:
        return QKeySequence(Qt::CTRL | Qt::ALT | Qt::Key_2);
    case ShortcutCommand::heading3:
        return QKeySequence(Qt::CTRL | Qt::ALT | Qt::Key_3);
    case ShortcutCommand::tableOfContents:
        return QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_T);
    case ShortcutCommand::userGuide:
        // Ctrl+? belongs to the keyboard shortcuts; help has the usual key.
        return QKeySequence(Qt::Key_F1);
    case ShortcutCommand::aiQuickActions:
        return QKeySequence(Qt::CTRL | Qt::Key_J);
    case ShortcutCommand::slashCommandPalette:
        return QKeySequence(Qt::CTRL | Qt::Key_Slash);
    case ShortcutCommand::newDocument:
        return QKeySequence(Qt::CTRL | Qt::Key_N);
    case ShortcutCommand::openDocument:
        return QKeySequence(Qt::CTRL | Qt::Key_O);
    case ShortcutCommand::save:
        return QKeySequence(Qt::CTRL | Qt::Key_S);
    case ShortcutCommand::saveAs:
        return QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_S);
    case ShortcutCommand::undo:
        return QKeySequence(Qt::CTRL | Qt::Key_Z);
    case ShortcutCommand::redo:
        return QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Z);
    case ShortcutCommand::settings:
        return QKeySequence(Qt::CTRL | Qt::Key_Comma);
    }
    // Reached only by a value outside the enum; the empty sequence binds to nothing and has empty
    // text.
    return {};
}

QList<QKeySequence> keys(ShortcutCommand command)
{
    // Only commands whose shown key is shifted punctuation need alternatives. The first entry
    // comes from key() in every case, so changing the table changes the shown key here as well.
    switch (command) {
    case ShortcutCommand::showKeyboardShortcuts:
        return {key(command), QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Question)};
    case ShortcutCommand::increaseFontSize:
        // Three sequences in all: Ctrl++ as shown, Ctrl+Shift++ where Shift is still reported, and
        // Ctrl+= for the key pressed without Shift.
        return {key(command), QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Plus), QKeySequence(Qt::CTRL | Qt::Key_Equal)};
    default:
        return {key(command)};
    }
}

QList<ShortcutCommand> allCommands()
{
    QList<ShortcutCommand> commands;
    // Relies on the enumerators having consecutive values with no explicit numbers: newTab is 0
    // and userGuide is 37, so the loop yields 38 commands in declaration order. A command declared
    // after userGuide would be left out.
    for (int raw = int(ShortcutCommand::newTab); raw <= int(ShortcutCommand::userGuide); ++raw)
        commands.append(ShortcutCommand(raw));
    return commands;
}

QString text(ShortcutCommand command)
{
    // NativeText gives the platform's own, possibly translated, key names, so the result is for
    // display and should not be stored or parsed.
    return key(command).toString(QKeySequence::NativeText);
}

QString withHint(const QString &title, ShortcutCommand command)
{
    // Both values go into one arg() call, which fills the places in a single pass. With chained
    // calls, a title that itself contains "%2" would have the key inserted into it.
    return QStringLiteral("%1 (%2)").arg(title, text(command));
}

} // namespace CommandShortcuts
