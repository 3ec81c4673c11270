/*
 * Runs the vault context card with a real vault manager and embeddings service on two small notes
 * in a temporary folder. The vault is opened and its files listed before the card is made; then
 * the test clicks the structure switch, builds the index if there is none, and opens the map. The
 * report comes back through the callback given to the card, which collects it in a list.
 */
#include "ai/settings/VaultContextSection.h"

#include "platform/UserDefaults.h"
#include "vault/VaultManager.h"
#include "vault/embeddings/HashedNgramEmbedder.h"
#include "vault/embeddings/VaultEmbeddingsService.h"

#include "TestSupport.h"

#include <QCheckBox>
#include <QFile>
#include <QLabel>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

namespace {

// Hidden buttons match too, so a button can be found whatever state the card is in; null when no
// text matches.
QPushButton *button(QWidget *root, const QString &text)
{
    for (QPushButton *b : root->findChildren<QPushButton *>()) {
        if (b->text() == text)
            return b;
    }
    return nullptr;
}

// The card in a vault of two notes, as a user clicks it.
TEST(VaultContextSectionWiring, BuildThenViewVaultMapHandsTheReportToTheTabOpener)
{
    // Settings and notes live in separate folders, so the settings file is never part of the
    // vault.
    QTemporaryDir folder;
    QTemporaryDir vaultFolder;
    for (const QString &name : {QStringLiteral("Alpha.md"), QStringLiteral("Beta.md")}) {
        QFile note(vaultFolder.filePath(name));
        ASSERT_TRUE(note.open(QIODevice::WriteOnly));
        note.write("# Note\n\nA note with enough words in it to be cut into one chunk of text for the index.\n");
    }
    UserDefaults store(folder.filePath(QStringLiteral("settings.ini")));
    VaultEmbeddingsService service(std::make_shared<HashedNgramEmbedder>());
    // The order of these objects matters: the card declared below uses the store, service and
    // vault by reference, and reverse destruction takes it down before them.
    VaultManager vault(&store);
    vault.setEmbeddingsService(&service);
    vault.openVault(QUrl::fromLocalFile(vaultFolder.path()));
    // Both conditions are needed: the two notes must be listed and the service must have finished
    // loading before the check for an existing index below means anything.
    ASSERT_TRUE(waitUntil([&] { return vault.vaultFiles().size() == 2 && !service.isLoading(); }, 30000));

    QStringList reports;
    VaultContextSection card(store, service, vault, [&](const QString &report) {
        reports.append(report);
        return true;
    });
    // Until its window is shown, a child reports itself as not visible, so the checks on the
    // privacy note would mean nothing.
    card.show();

    // The privacy note follows its switch at once.
    QLabel *note = nullptr;
    for (QLabel *label : card.findChildren<QLabel *>()) {
        if (label->text().startsWith(QStringLiteral("Privacy:")))
            note = label;
    }
    ASSERT_NE(note, nullptr);
    EXPECT_FALSE(note->isVisible());
    QCheckBox *structure = nullptr;
    for (QCheckBox *toggle : card.findChildren<QCheckBox *>()) {
        if (toggle->accessibleName() == QStringLiteral("Send vault structure with each request"))
            structure = toggle;
    }
    ASSERT_NE(structure, nullptr);
    QTest::mouseClick(structure, Qt::LeftButton);
    EXPECT_TRUE(note->isVisible());
    // The default is false, so this passes only if the click really stored true.
    EXPECT_TRUE(store.boolValue(VaultContextSection::sendVaultStructureKey, false));

    QPushButton *map = button(&card, QStringLiteral("View Vault Map"));
    QPushButton *build = button(&card, QStringLiteral("Build Index"));
    ASSERT_TRUE(map && build);
    // When an index is already there, building is skipped and the map button is expected to become
    // enabled by itself.
    if (!service.index()) {
        EXPECT_FALSE(map->isEnabled());
        ASSERT_TRUE(build->isEnabled());
        QTest::mouseClick(build, Qt::LeftButton);
    }
    // Building runs in the background; this waits for it to end and for the card to enable its
    // button, on either path.
    ASSERT_TRUE(waitUntil([&] { return map->isEnabled() && !service.isBuilding(); }, 30000));
    QTest::mouseClick(map, Qt::LeftButton);
    // There is no wait here: the report must reach the callback during the click itself, and
    // exactly once.
    ASSERT_EQ(reports.size(), 1);
    EXPECT_TRUE(reports.constFirst().startsWith(QStringLiteral("# Vault Embeddings Map")));
    EXPECT_TRUE(reports.constFirst().contains(QStringLiteral("Alpha.md")));
}

} // namespace
