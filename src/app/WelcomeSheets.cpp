#include "app/WelcomeSheets.h"

#include "app/AppCommands.h"
#include "app/AppDelegate.h"
#include "onboarding/KeyboardShortcutsView.h"
#include "onboarding/OnboardingManager.h"
#include "onboarding/WelcomeView.h"
#include "platform/UserDefaults.h"
#include "preview/RecentDocuments.h"
#include "vault/VaultManager.h"
#include "window/MainWindowView.h"
#include "window/UserGuide.h"
#include "window/WindowSurfaces.h"

#include <QDir>
#include <QFileInfo>

namespace {

// The vault's own copy of the guide when it has one, else the installed guide.
void openUserGuide(AppDelegate &delegate)
{
    const VaultManager &vault = VaultManager::shared();
    if (vault.isVaultOpen() && vault.vaultURL().isLocalFile()) {
        const QString inVault = QDir(vault.vaultURL().toLocalFile()).filePath(QStringLiteral("tallowPress Guide.md"));
        if (QFileInfo(inVault).isFile()) {
            delegate.openFile(inVault, UserGuide::displayName);
            return;
        }
    }
    delegate.commands().openUserGuide();
}

} // namespace

void installWelcomeSheets(MainWindowView &view, AppDelegate &delegate)
{
    view.surfaces()->setKeyboardShortcutsSheet([] { return new KeyboardShortcutsView; });
    view.surfaces()->setWelcomeSheet([&delegate](bool forceWhatsNew, std::function<void()> onGetStarted) {
        WelcomeView::Actions actions;
        actions.openRecentDocument = [&delegate](const QString &path) { delegate.openFile(path); };
        actions.newDocument = [&delegate] { delegate.openUntitled(); };
        actions.openUserGuide = [&delegate] { openUserGuide(delegate); };
        actions.startTour = [](bool firstLaunch) {
            OnboardingManager::shared().start(OnboardingStep::tourSteps(), firstLaunch);
        };
        actions.onGetStarted = std::move(onGetStarted);
        actions.context = &delegate;
        return new WelcomeView(UserDefaults::standard(), forceWhatsNew,
                               RecentDocuments(delegate.commands().defaults()).openablePaths(),
                               std::move(actions));
    });
}
