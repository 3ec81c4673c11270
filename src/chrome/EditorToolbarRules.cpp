/*
 * Turns plain flags into the bar's contents and wording, with no widgets and no stored state.
 * children() maps a Presence to the ordered list of controls, voiceControl() reduces the
 * recorder's two flags to one value, and the remaining functions give the symbol or tooltip for a
 * state passed in. Results depend only on the arguments and the shortcut hints, so a caller has to
 * ask again when its flags change.
 */
#include "chrome/EditorToolbarRules.h"

#include "platform/CommandShortcuts.h"

namespace EditorToolbarRules {

// The order of the appends is the order on the bar. With the side column showing and only
// hasInsertMarkdown set besides, the result is outline, lineNumbers, fontSize, fontFamily,
// editorTheme, insertGroup, formatting, flexibleSpace, find.
QList<Child> children(const Presence &p)
{
    QList<Child> shown;
    // The side column's own tabs switch between vault and AI while it shows.
    if (!p.isSidebarVisible && p.hasToggleVault)
        shown << Child::vault;
    if (!p.isSidebarVisible && p.hasToggleAI)
        shown << Child::aiWorkspace;
    shown << Child::outline << Child::lineNumbers << Child::fontSize << Child::fontFamily << Child::editorTheme;
    if (p.hasInsertMarkdown)
        shown << Child::insertGroup;
    // Voice needs both the action and a recorder. It sits between the two groups that
    // hasInsertMarkdown governs, which is why that flag is tested twice.
    if (p.hasRecordVoice && p.hasVoiceRecorder)
        shown << Child::voice;
    if (p.hasInsertMarkdown)
        shown << Child::formatting;
    shown << Child::flexibleSpace;
    if (p.hasAIAction)
        shown << Child::aiQuickAction;
    if (p.hasPresentationMode)
        shown << Child::presentation;
    shown << Child::find;
    if (p.hasToggleMaximize)
        shown << Child::maximize;
    return shown;
}

VoiceControl voiceControl(bool isRecording, bool isTranscribing)
{
    // Tested first, so transcribing wins if both flags are set.
    if (isTranscribing)
        return VoiceControl::transcribing;
    return isRecording ? VoiceControl::recording : VoiceControl::menu;
}

// Anything but transcribing gets the stop symbol, menu included, so the result only means
// something while the button stands in for the menu.
QString voiceButtonSymbol(VoiceControl control)
{
    return control == VoiceControl::transcribing ? QStringLiteral("text.badge.checkmark")
                                                 : QStringLiteral("stop.circle.fill");
}

QString voiceButtonHelp(VoiceControl control)
{
    return control == VoiceControl::transcribing ? QStringLiteral("Transcribing...") : QStringLiteral("Stop recording");
}

QList<FormattingButton> formattingButtons()
{
    using CommandShortcuts::withHint;
    // Strikethrough and highlight carry plain tooltips; the other four go through withHint().
    return {
        {QStringLiteral("bold"), withHint(QStringLiteral("Bold"), ShortcutCommand::bold), MarkdownInsertItem::bold},
        {QStringLiteral("italic"), withHint(QStringLiteral("Italic"), ShortcutCommand::italic),
         MarkdownInsertItem::italic},
        {QStringLiteral("strikethrough"), QStringLiteral("Strikethrough"), MarkdownInsertItem::strikethrough},
        {QStringLiteral("chevron.left.forwardslash.chevron.right"),
         withHint(QStringLiteral("Inline Code"), ShortcutCommand::inlineCode), MarkdownInsertItem::inlineCode},
        {QStringLiteral("link"), withHint(QStringLiteral("Link"), ShortcutCommand::link), MarkdownInsertItem::link},
        {QStringLiteral("highlighter"), QStringLiteral("Highlight"), MarkdownInsertItem::highlight},
    };
}

QString vaultHelp()
{
    return QStringLiteral("Vault File Browser");
}

QString aiWorkspaceHelp()
{
    return CommandShortcuts::withHint(QStringLiteral("AI Workspace"), ShortcutCommand::toggleAIPanel);
}

QString outlineHelp(bool showOutlineSidebar)
{
    // The wording names what a click will do, so it is the opposite of the current state.
    return CommandShortcuts::withHint(showOutlineSidebar ? QStringLiteral("Hide outline") : QStringLiteral("Show outline"),
                                      ShortcutCommand::toggleOutline);
}

QString lineNumbersHelp(bool showLineNumbers)
{
    return showLineNumbers ? QStringLiteral("Hide line numbers") : QStringLiteral("Show line numbers");
}

QString aiQuickActionHelp(bool hasSelection)
{
    return hasSelection
        ? CommandShortcuts::withHint(QStringLiteral("AI Quick Actions on selection"), ShortcutCommand::aiQuickActions)
        : QStringLiteral("AI: Send full document as context");
}

QString findHelp()
{
    return CommandShortcuts::withHint(QStringLiteral("Find in document"), ShortcutCommand::find);
}

QString maximizeSymbol(bool isMaximized)
{
    return isMaximized ? QStringLiteral("arrow.down.right.and.arrow.up.left")
                       : QStringLiteral("arrow.up.left.and.arrow.down.right");
}

QString maximizeHelp(bool isMaximized)
{
    return isMaximized ? QStringLiteral("Exit maximized editor") : QStringLiteral("Maximize editor");
}

} // namespace EditorToolbarRules
