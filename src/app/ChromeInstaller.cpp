/*
 * Gives a document view its toolbar, bars, undo pill, overlay and divider, then installs the
 * export dialog host on it.
 */
#include "app/ChromeInstaller.h"

#include "chrome/AIStreamingBar.h"
#include "chrome/WindowChrome.h"
#include "chrome/WindowPaneBars.h"
#include "export_dialog/ExportDialogHost.h"
#include "window/MainWindowView.h"

void installChrome(MainWindowView &view, std::function<void()> openSettings)
{
    // Both callbacks are set before the view gets the toolbar. The first holds the view by
    // reference, so it must not be called once the view is gone.
    auto *toolbar = new WindowToolbar;
    // The shell opens a new untitled document as a tab of the key window.
    toolbar->newTab = [&view] { Q_EMIT view.newDocumentRequested(); };
    toolbar->openSettings = std::move(openSettings);
    view.setToolbar(toolbar);
    view.setStatusBar(new WindowStatusBar);
    view.setAIStreamingBar(new AIStreamingBar);
    view.setAIUndoPill(new WindowAIUndoPill);
    view.setFocusModeOverlay(new WindowFocusOverlay);
    view.setEditorPaneBar(new WindowEditorPaneBar);
    view.setSplitDivider(new WindowSplitDivider);
    view.setPreviewPaneBar(new WindowPreviewPaneBar);
    ExportDialogHost::install(view);
}
