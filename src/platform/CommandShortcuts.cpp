#include "platform/CommandShortcuts.h"

namespace CommandShortcuts {

QKeySequence key(ShortcutCommand command)
{
    switch (command) {
    case ShortcutCommand::newTab:
        return QKeySequence(Qt::CTRL | Qt::Key_T);
    case ShortcutCommand::quickExportPDF:
        return QKeySequence(Qt::CTRL | Qt::Key_E);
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
    }
    return {};
}

QString text(ShortcutCommand command)
{
    return key(command).toString(QKeySequence::NativeText);
}

QString withHint(const QString &title, ShortcutCommand command)
{
    return QStringLiteral("%1 (%2)").arg(title, text(command));
}

} // namespace CommandShortcuts
