#pragma once

#include <QList>
#include <QString>

// What the window toolbar shows for a given state, decided without widgets.
namespace ToolbarRules {

// The folder-access button is offered only for a saved document whose folder
// the program may not read yet.
bool showsFolderAccessButton(bool hasFileURL, bool hasFolderAccess);

struct EditorControlsState
{
    bool scrollSyncEnabled = true;
    bool useLineBasedScrollSync = true;
    bool highlightingDisabled = false;
};

// One icon button of the editor controls group.
enum class EditorControl { scrollSync, syncMode, highlighting };
struct EditorControlButton
{
    EditorControl control;
    QString symbol;
    bool isActive = false;
    QString help;
    QString anchorId; // the tour's anchor id, empty for none
    // What the button switches on and off, for a menu entry checked while it
    // is on: its help names what a click does ("Disable …") or the state it
    // shows ("Percentage sync"), which a menu entry would contradict.
    QString featureName;
    bool featureOn = false;
};

// The group's icon buttons in order; the sync-mode button only while scroll
// sync is on. The folder-access button follows them when showsFolderAccessButton.
QList<EditorControlButton> editorControlButtons(const EditorControlsState &state);

} // namespace ToolbarRules
