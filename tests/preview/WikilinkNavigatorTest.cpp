/*
 * Drives a WikilinkNavigator against a scanned vault in a temporary folder and reads its answers
 * from signal spies. A click is answered after the call has returned, by asking to open a file,
 * asking to create a note, or reporting a failure; a hover is answered with HTML and the position
 * it came with. Both depend on what the vault's scan has found, so a test that puts in another
 * file has the vault scan again before it uses the name.
 */
#include "preview/WikilinkNavigator.h"

#include "preview/HoverPreview.h"
#include "vault/VaultManager.h"

#include "QStringPrinter.h"
#include "TestSupport.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QThreadPool>

#include <sys/stat.h>

// Each test gets its own vault with one note. Members are destroyed in reverse order, so the vault
// goes before the folder it reads.
class WikilinkNavigatorTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        // The temporary path may run through a symbolic link; resolved here, it compares equal to
        // the paths the tests expect back.
        root = QDir(dir.path()).canonicalPath();
        write(QStringLiteral("Existing.md"), "# Existing\n\nSome **bold** text.\n");
        vault.openVault(QUrl::fromLocalFile(root));
        // The scan goes on after openVault returns; a lookup before its end could miss
        // Existing.md.
        ASSERT_TRUE(waitUntil([this] { return !vault.isScanning(); }));
    }

    void write(const QString &name, const QByteArray &content)
    {
        QFile file(root + QLatin1Char('/') + name);
        // A failed ASSERT leaves only this helper, not the test that called it.
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(content);
    }

    QTemporaryDir dir;
    QString root;
    VaultManager vault;
};

TEST_F(WikilinkNavigatorTest, ClickOpensAFoundNoteAfterTheMessageReturns)
{
    WikilinkNavigator navigator(&vault);
    QSignalSpy opened(&navigator, &WikilinkNavigator::openFileRequested);
    navigator.handleWikilinkClick(QStringLiteral("Existing.md"));
    // No event loop has run since the click, so a signal here could only have been emitted from
    // inside the call.
    EXPECT_EQ(opened.count(), 0);
    ASSERT_TRUE(waitUntil([&] { return opened.count() == 1; }));
    EXPECT_EQ(opened.at(0).at(0).toUrl().toLocalFile(), root + QStringLiteral("/Existing.md"));
}

TEST_F(WikilinkNavigatorTest, ClickOnAMissingNoteAsksToCreateItByItsNormalisedName)
{
    WikilinkNavigator navigator(&vault);
    QSignalSpy asked(&navigator, &WikilinkNavigator::createNoteRequested);
    // The blanks, the heading and the .md all go: " New Note.md#Section " is asked for as "New
    // Note".
    navigator.handleWikilinkClick(QStringLiteral(" New Note.md#Section "));
    ASSERT_TRUE(waitUntil([&] { return asked.count() == 1; }));
    EXPECT_EQ(asked.at(0).at(0).toString(), QStringLiteral("New Note"));
    EXPECT_EQ(asked.at(0).at(1).toString(), root);

    QSignalSpy opened(&navigator, &WikilinkNavigator::openFileRequested);
    QSignalSpy failed(&navigator, &WikilinkNavigator::noteCreationFailed);
    // Creation answers before it returns, so the counts below need no waiting.
    EXPECT_TRUE(navigator.createNote(QStringLiteral("New Note")));
    ASSERT_EQ(opened.count(), 1);
    EXPECT_EQ(opened.at(0).at(0).toUrl().toLocalFile(), root + QStringLiteral("/New Note.md"));
    // A second create of the same name is refused and reported.
    EXPECT_FALSE(navigator.createNote(QStringLiteral("New Note")));
    EXPECT_EQ(failed.count(), 1);
    EXPECT_FALSE(navigator.createNote(QStringLiteral("../Out")));
    EXPECT_EQ(failed.count(), 2);
}

TEST_F(WikilinkNavigatorTest, ClickOnANameThatCannotBeANoteReportsInsteadOfAsking)
{
    WikilinkNavigator navigator(&vault);
    QSignalSpy asked(&navigator, &WikilinkNavigator::createNoteRequested);
    QSignalSpy failed(&navigator, &WikilinkNavigator::noteCreationFailed);
    // In turn: a climb out of the vault, an absolute path, a folder that does not exist, and a
    // heading alone, which leaves an empty name. Each must give its own failure.
    for (const char *target : {"../x", "/etc/passwd", "no-folder/x", "#Sec"})
        navigator.handleWikilinkClick(QString::fromUtf8(target));
    ASSERT_TRUE(waitUntil([&] { return failed.count() == 4; }));
    EXPECT_EQ(asked.count(), 0);
}

TEST_F(WikilinkNavigatorTest, ClickWithoutAVaultDoesNothing)
{
    VaultManager closed;
    WikilinkNavigator navigator(&closed);
    QSignalSpy asked(&navigator, &WikilinkNavigator::createNoteRequested);
    QSignalSpy opened(&navigator, &WikilinkNavigator::openFileRequested);
    navigator.handleWikilinkClick(QStringLiteral("Anything"));
    // Click answers come late, so counting at once would prove nothing; these turns of the event
    // loop let a wrong one arrive.
    QCoreApplication::processEvents();
    QCoreApplication::processEvents();
    EXPECT_EQ(asked.count(), 0);
    EXPECT_EQ(opened.count(), 0);
}

TEST_F(WikilinkNavigatorTest, HoverRendersTheNoteOnceAndAnswersAgainFromTheCache)
{
    WikilinkNavigator navigator(&vault);
    QSignalSpy ready(&navigator, &WikilinkNavigator::hoverPreviewReady);

    navigator.handleWikilinkHover(QStringLiteral("Missing"), 3, 4);
    // A name the vault cannot find is answered within the call, with no file to read.
    ASSERT_EQ(ready.count(), 1);
    EXPECT_EQ(ready.at(0).at(0).toString(), HoverPreview::fileNotFoundHTML());
    EXPECT_EQ(ready.at(0).at(1).toDouble(), 3);

    navigator.handleWikilinkHover(QStringLiteral("Existing"), 10, 20);
    ASSERT_TRUE(waitUntil([&] { return ready.count() == 2; }));
    const QString html = ready.at(1).at(0).toString();
    EXPECT_TRUE(html.startsWith(QStringLiteral("<div style=\"font-size:12px;line-height:1.5;\">\n")));
    EXPECT_TRUE(html.contains(QStringLiteral("<strong>bold</strong>")));
    // Only the rendered note is kept; the missing one left no entry.
    EXPECT_EQ(navigator.hoverCache().count(), 1);

    // Other case and an added .md still reach the entry made for "Existing", so the cache does not
    // go by the text as typed.
    navigator.handleWikilinkHover(QStringLiteral("existing.md"), 30, 40);
    ASSERT_EQ(ready.count(), 3); // answered at once
    EXPECT_EQ(ready.at(2).at(0).toString(), html);
    EXPECT_EQ(ready.at(2).at(2).toDouble(), 40);
}

TEST_F(WikilinkNavigatorTest, OnlyTheLatestHoverIsAnswered)
{
    write(QStringLiteral("Other.md"), "Other note\n");
    vault.scan();
    ASSERT_TRUE(waitUntil([this] { return !vault.isScanning(); }));
    WikilinkNavigator navigator(&vault);
    QSignalSpy ready(&navigator, &WikilinkNavigator::hoverPreviewReady);
    navigator.handleWikilinkHover(QStringLiteral("Existing"), 1, 1);
    navigator.handleWikilinkHover(QStringLiteral("Other"), 2, 2);
    // The overtaken hover is still rendered into the cache. Waiting for both entries means its
    // answer has had its chance to appear, so a count of one shows it was held back.
    ASSERT_TRUE(waitUntil([&] { return navigator.hoverCache().count() == 2; }));
    QCoreApplication::processEvents();
    ASSERT_EQ(ready.count(), 1);
    EXPECT_TRUE(ready.at(0).at(0).toString().contains(QStringLiteral("Other note")));
}

TEST_F(WikilinkNavigatorTest, HoverOfAFifoAnswersNotFoundAndLeavesNoWorkerWaiting)
{
    // A note that is a FIFO: reading it would wait for a writer for ever,
    // and quitting waits for the workers.
    ASSERT_EQ(::mkfifo(QFile::encodeName(root + QStringLiteral("/pipe.md")).constData(), 0600), 0);
    vault.openVault(QUrl::fromLocalFile(root));
    ASSERT_TRUE(waitUntil([this] { return !vault.isScanning(); }));
    // Makes sure the not-found answer below comes from the attempt to read the file, not from a
    // name the vault does not know.
    ASSERT_TRUE(vault.resolveWikilink(QStringLiteral("pipe")));

    WikilinkNavigator navigator(&vault);
    QSignalSpy ready(&navigator, &WikilinkNavigator::hoverPreviewReady);
    navigator.handleWikilinkHover(QStringLiteral("pipe"), 1, 2);
    ASSERT_TRUE(waitUntil([&] { return ready.count() == 1; }, 20000));
    EXPECT_EQ(ready.at(0).at(0).toString(), HoverPreview::fileNotFoundHTML());
    // Gives false if a worker is still busy when the time is up, as one stuck on the FIFO would
    // be.
    EXPECT_TRUE(QThreadPool::globalInstance()->waitForDone(20000));
}
