/*
 * Checks how the opener sorts URLs: a link to a listed vault file is announced by a signal, web
 * and mail links go to a replaceable hook, and the other links tried are ignored.
 */
#include "window/ChatLinkOpener.h"
#include "window/SidebarStateRelay.h"

#include <QSignalSpy>

#include <gtest/gtest.h>

TEST(ChatLinkOpener, OnlyVaultFilesAndWebLinksLeave)
{
    VaultFile plan;
    plan.relativePath = QStringLiteral("notes/plan.md");
    plan.ext = QStringLiteral("md");
    plan.url = QUrl::fromLocalFile(QStringLiteral("/vault/notes/plan.md"));
    const QList<VaultFile> vault{plan};
    ChatLinkOpener opener([&] { return vault; }, nullptr);
    QList<QUrl> external;
    // Replacing the hook records the URLs instead of handing them to the desktop.
    opener.openExternally = [&](const QUrl &url) { external << url; };
    QSignalSpy opened(&opener, &ChatLinkOpener::vaultFileOpenRequested);

    using O = ChatLinkOpener::Outcome;
    EXPECT_EQ(opener.open(QUrl(QStringLiteral("tallowpress://vault/notes/plan.md"))), O::openedVaultFile);
    EXPECT_EQ(opener.open(QUrl(QStringLiteral("https://example.com"))), O::openedExternally);
    EXPECT_EQ(opener.open(QUrl(QStringLiteral("mailto:a@b.org"))), O::openedExternally);
    // The last one names a path that is in the list, but under another host, so the path alone is
    // not enough. The counts checked below, one file and two external links, show that none of
    // these got through either way.
    for (const char *hostile : {"tallowpress://vault/missing", "tallowpress://vault/../../.ssh/id_rsa",
                                "file:///etc/passwd", "javascript:alert(1)", "data:text/html,x", "smb://h/s",
                                "tallowpress://other/notes/plan.md"})
        EXPECT_EQ(opener.open(QUrl(QString::fromLatin1(hostile))), O::ignored) << hostile;
    ASSERT_EQ(opened.size(), 1);
    // The note's window takes over the AI panel, not the files tab.
    ASSERT_TRUE(SidebarStateRelay::pendingState());
    EXPECT_EQ(SidebarStateRelay::pendingState()->tab, QStringLiteral("ai"));
    EXPECT_FALSE(SidebarStateRelay::pendingState()->showVaultSidebar);
    // The pending state is shared by the whole process, so it is cleared for whatever runs next.
    SidebarStateRelay::clear();
    EXPECT_EQ(opened.at(0).at(0).value<VaultFile>().relativePath, QStringLiteral("notes/plan.md"));
    EXPECT_EQ(external.size(), 2);
}
