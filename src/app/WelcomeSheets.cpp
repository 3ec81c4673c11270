#include "app/WelcomeSheets.h"

#include "app/AppCommands.h"
#include "app/AppDelegate.h"
#include "editor/HighlightingTextView.h"
#include "editor/MarkdownEditorView.h"
#include "onboarding/KeyboardShortcutsView.h"
#include "onboarding/OnboardingManager.h"
#include "onboarding/WelcomeView.h"
#include "platform/KeyHandOver.h"
#include "platform/UserDefaults.h"
#include "preview/RecentDocuments.h"
#include "vault/VaultManager.h"
#include "window/EditorPane.h"
#include "window/MainWindowView.h"
#include "window/UserGuide.h"
#include "window/WindowSurfaces.h"

#include <QDir>
#include <QFileInfo>

namespace {

// The vault's own copy of the guide when it has one, else the installed guide.
MainWindowView *openGuideDocument(AppDelegate &delegate)
{
    const VaultManager &vault = VaultManager::shared();
    if (vault.isVaultOpen() && vault.vaultURL().isLocalFile()) {
        const QString inVault = QDir(vault.vaultURL().toLocalFile()).filePath(QStringLiteral("tallowPress Guide.md"));
        if (QFileInfo(inVault).isFile())
            return delegate.openFile(inVault, UserGuide::displayName);
    }
    return delegate.commands().openUserGuide();
}

// The guide takes the keys typed since the click that opened it, at the start
// of its body. A guide that cannot take them (the installed one is
// read-only, or its view shows no editor), or none at all, leaves them to the
// editor of the document where the user typed.
void openUserGuide(AppDelegate &delegate, MainWindowView &typedIn)
{
    QWidget *takesKeys = typedIn.editorPane()->editor()->textView();
    if (MainWindowView *guide = openGuideDocument(delegate); guide && !guide->isReadOnly()) {
        guide->moveCaretOutOfFrontMatter();
        guide->focusEditor();
        QWidget *editor = guide->editorPane()->editor()->textView();
        if (editor->window()->focusWidget() == editor)
            takesKeys = editor;
    }
    KeyHandOver::release(takesKeys);
}

} // namespace

void installWelcomeSheets(MainWindowView &view, AppDelegate &delegate)
{
    view.surfaces()->setKeyboardShortcutsSheet([] { return new KeyboardShortcutsView; });
    view.surfaces()->setWelcomeSheet([&delegate, &view](bool forceWhatsNew, std::function<void()> onGetStarted) {
        WelcomeView::Actions actions;
        actions.openRecentDocument = [&delegate](const QString &path) { delegate.openFile(path); };
        actions.newDocument = [&delegate] { delegate.openUntitled(); };
        actions.openUserGuide = [&delegate, &view] { openUserGuide(delegate, view); };
        actions.userGuideComing = [&view] { KeyHandOver::hold(view.window()); };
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
