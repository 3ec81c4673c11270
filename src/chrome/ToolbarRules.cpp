/*
 * Decides which editor buttons the toolbar shows and what each one says, from plain values alone.
 * The caller passes the current state and gets a fresh list, in display order, to copy onto its
 * widgets.
 */
#include "chrome/ToolbarRules.h"

#include "platform/CommandShortcuts.h"

namespace ToolbarRules {

bool showsFolderAccessButton(bool hasFileURL, bool hasFolderAccess)
{
    return hasFileURL && !hasFolderAccess;
}

// With scroll sync on, line-based sync off and highlighting not disabled, the list is scrollSync
// (active), syncMode with the "percent" symbol, then highlighting (active). With scroll sync off
// it has just the first and the last.
QList<EditorControlButton> editorControlButtons(const EditorControlsState &state)
{
    QList<EditorControlButton> buttons;
    buttons.append({EditorControl::scrollSync, QStringLiteral("arrow.up.arrow.down"), state.scrollSyncEnabled,
                    state.scrollSyncEnabled ? QStringLiteral("Disable scroll sync")
                                            : QStringLiteral("Enable scroll sync"),
                    QStringLiteral("toolbar.scrollSync"), QStringLiteral("Scroll sync"), state.scrollSyncEnabled});
    if (state.scrollSyncEnabled) {
        const QString lineBased = QStringLiteral("Line-based sync (accurate)");
        // Both forms keep isActive false and the same feature name. Only featureOn tells them
        // apart, so a menu entry reads "Line-based sync (accurate)" either way and is merely
        // checked or not.
        if (state.useLineBasedScrollSync)
            buttons.append({EditorControl::syncMode, QStringLiteral("text.line.first.and.arrowtriangle.forward"), false,
                            lineBased, {}, lineBased, true});
        else
            buttons.append({EditorControl::syncMode, QStringLiteral("percent"), false,
                            QStringLiteral("Percentage sync (smooth)"), {}, lineBased, false});
    }
    // The state says "disabled" while the button shows "on", so the value is turned round once
    // here and used for all the fields below.
    const bool highlightingOn = !state.highlightingDisabled;
    buttons.append({EditorControl::highlighting, QStringLiteral("highlighter"), highlightingOn,
                    CommandShortcuts::withHint(highlightingOn ? QStringLiteral("Disable syntax highlighting")
                                                              : QStringLiteral("Enable syntax highlighting"),
                                               ShortcutCommand::toggleSyntaxHighlighting),
                    QStringLiteral("toolbar.highlight"),
                    CommandShortcuts::withHint(QStringLiteral("Syntax highlighting"),
                                               ShortcutCommand::toggleSyntaxHighlighting),
                    highlightingOn});
    return buttons;
}

} // namespace ToolbarRules
