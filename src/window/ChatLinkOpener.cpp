/*
 * Sorts a clicked link by trying it as a vault path first and as an external address second. A
 * vault link that matches no file ends as ignored and is never passed on to the desktop.
 */
#include "window/ChatLinkOpener.h"

#include "ai/engine/AIChatViewModel.h"
#include "preview/PreviewNavigationPolicy.h"
#include "vault/VaultLinkOpening.h"
#include "window/SidebarStateRelay.h"

#include <QDesktopServices>

ChatLinkOpener::ChatLinkOpener(FileList files, const AIChatViewModel *chat, QObject *parent)
    : QObject(parent)
    , openExternally([](const QUrl &url) { QDesktopServices::openUrl(url); })
    , m_files(std::move(files))
    , m_chat(chat)
{
}

ChatLinkOpener::Outcome ChatLinkOpener::open(const QUrl &url)
{
    if (const std::optional<QString> path = VaultLinkOpening::relativePathOf(url))
        return openVaultFile(*path) ? Outcome::openedVaultFile : Outcome::ignored;
    if (PreviewNavigationPolicy::isExternallyOpenable(url)) {
        openExternally(url);
        return Outcome::openedExternally;
    }
    return Outcome::ignored;
}

bool ChatLinkOpener::openVaultFile(const QString &relativePath)
{
    // The list is requested anew for each link, so the lookup uses what the callback returns at
    // that moment.
    const std::optional<VaultFile> file = VaultLinkOpening::findVaultFile(m_files(), relativePath);
    if (!file)
        return false;
    SidebarStateRelay::State state;
    state.tab = QStringLiteral("ai");
    state.showVaultSidebar = false;
    if (m_chat) {
        state.aiPanelVisible = m_chat->isPanelVisible();
        state.conversationID = m_chat->windowConversationID();
    }
    // Stored before the signal, so a slot that opens the window at once already finds the state.
    // Without a chat the panel fields keep their defaults.
    SidebarStateRelay::store(state);
    Q_EMIT vaultFileOpenRequested(*file);
    return true;
}
