#include "app/ChromeInstaller.h"

#include "chrome/AIStreamingBar.h"
#include "chrome/WindowChrome.h"
#include "window/MainWindowView.h"

void installChrome(MainWindowView &view)
{
    auto *toolbar = new WindowToolbar;
    // No tab container yet: a new tab is a new document window.
    toolbar->newTab = [&view] { Q_EMIT view.newDocumentRequested(); };
    view.setToolbar(toolbar);
    view.setStatusBar(new WindowStatusBar);
    view.setAIStreamingBar(new AIStreamingBar);
    view.setAIUndoPill(new WindowAIUndoPill);
    view.setFocusModeOverlay(new WindowFocusOverlay);
}
