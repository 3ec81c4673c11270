// Links in an AI answer, clicked in a real window over a fixture vault: a
// vault note opens as a document in a window that keeps the AI panel on the
// same conversation, a file link is plain text, a web link reaches the
// desktop opener once.
#include "ai/engine/AIChatViewModel.h"
#include "ai/panel/ChatMarkdownView.h"
#include "ai/panel/VaultCandidateSource.h"
#include "vault/VaultManager.h"
#include "window/ChatLinkOpener.h"
#include "window/MainWindowView.h"
#include "window/SidebarStateRelay.h"

#include "ChatLinkFixture.h"
#include "TestSupport.h"

#include <QDir>
#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QTextBlock>

#include <gtest/gtest.h>

TEST(ChatLinksWiringTest, ClickingLinksInAnAnswer)
{
    PlanVault vault;
    ASSERT_EQ(vault.vault.vaultFiles().size(), 1);

    auto window = std::make_unique<MainWindowView>(MainWindowView::Document{QString(), QStringLiteral("x")},
                                                   WindowSettings{});
    window->resize(1000, 700);
    window->show();
    window->chat()->setIsPanelVisible(true);
    window->chat()->newConversation();
    QList<QUrl> desktop;
    window->chatLinks()->openExternally = [&](const QUrl &url) { desktop << url; };
    QSignalSpy opened(window.get(), &MainWindowView::openDocumentRequested);

    VaultCandidateSource candidates(vault.vault);
    ChatMarkdownView view;
    view.setCandidates(candidates.table());
    QObject::connect(&view, &ChatMarkdownView::linkActivated, window->chatLinks(), &ChatLinkOpener::open);
    view.setContent(QStringLiteral("see plan.md, [x](file:///etc/passwd), [site](https://example.com)"));
    view.resize(360, 100);
    view.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&view));

    QTest::mouseClick(view.viewport(), Qt::LeftButton, {}, pointOf(view, QStringLiteral("x,")));
    QTest::mouseClick(view.viewport(), Qt::LeftButton, {}, pointOf(view, QStringLiteral("plan")));
    ASSERT_EQ(opened.size(), 1);
    EXPECT_EQ(opened.at(0).at(0).toString(), vault.planPath());
    const std::optional<SidebarStateRelay::State> handedOn = SidebarStateRelay::pendingState();
    ASSERT_TRUE(handedOn);
    EXPECT_EQ(handedOn->tab, QStringLiteral("ai"));
    EXPECT_TRUE(handedOn->aiPanelVisible);
    EXPECT_EQ(handedOn->conversationID, window->chat()->windowConversationID());
    SidebarStateRelay::clear();

    EXPECT_TRUE(desktop.isEmpty()); // the file link was plain text
    QTest::mouseClick(view.viewport(), Qt::LeftButton, {}, pointOf(view, QStringLiteral("site")));
    EXPECT_EQ(desktop, QList<QUrl>{QUrl(QStringLiteral("https://example.com"))});
    EXPECT_EQ(opened.size(), 1);
}
