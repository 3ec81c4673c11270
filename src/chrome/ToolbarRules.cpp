#include "chrome/ToolbarRules.h"

#include "platform/CommandShortcuts.h"

namespace ToolbarRules {

bool showsFolderAccessButton(bool hasFileURL, bool hasFolderAccess)
{
    return hasFileURL && !hasFolderAccess;
}

QList<EditorControlButton> editorControlButtons(const EditorControlsState &state)
{
    QList<EditorControlButton> buttons;
    buttons.append({EditorControl::scrollSync, QStringLiteral("arrow.up.arrow.down"), state.scrollSyncEnabled,
                    state.scrollSyncEnabled ? QStringLiteral("Disable scroll sync")
                                            : QStringLiteral("Enable scroll sync"),
                    QStringLiteral("toolbar.scrollSync")});
    if (state.scrollSyncEnabled) {
        if (state.useLineBasedScrollSync)
            buttons.append({EditorControl::syncMode, QStringLiteral("text.line.first.and.arrowtriangle.forward"), false,
                            QStringLiteral("Line-based sync (accurate)"), {}});
        else
            buttons.append({EditorControl::syncMode, QStringLiteral("percent"), false,
                            QStringLiteral("Percentage sync (smooth)"), {}});
    }
    const bool highlightingOn = !state.highlightingDisabled;
    buttons.append({EditorControl::highlighting, QStringLiteral("highlighter"), highlightingOn,
                    CommandShortcuts::withHint(highlightingOn ? QStringLiteral("Disable syntax highlighting")
                                                              : QStringLiteral("Enable syntax highlighting"),
                                               ShortcutCommand::toggleSyntaxHighlighting),
                    QStringLiteral("toolbar.highlight")});
    return buttons;
}

} // namespace ToolbarRules
