/*
 * Drives real, shown plain document windows and checks what reaches the user: the text, the
 * modified flag and the alerts. The tests go in through the same doors as the program's parts,
 * which are a posted notification, signals of the preview's wikilink navigator, the editor's image
 * callback and a key press. Each test builds its windows with readyWindow, and alerts are read and
 * closed through takeAlertText.
 */
#include "app/PlainDocumentWindow.h"

#include "editor/MarkdownEditorView.h"
#include "editor/MarkdownInsertItem.h"
// The overlay header needs the palette type complete for its inline isPaletteShown.
#include "editor/SlashCommandMenuView.h"
#include "editor/SlashCommandPaletteOverlay.h"
#include "platform/NotificationCenter.h"
#include "platform/NotificationNames.h"
#include "preview/PreviewPaneView.h"
#include "preview/WikilinkNavigator.h"

#include "TestSupport.h"

#include <QImage>
#include <QMessageBox>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

#include <memory>

namespace {

// The editor coordinator may not exist straight after show(), so the wait keeps callers from using
// the window too early. A timeout is reported with EXPECT because ASSERT needs a function
// returning void; the window is returned even then.
std::unique_ptr<PlainDocumentWindow> readyWindow()
{
    auto window = std::make_unique<PlainDocumentWindow>();
    window->show();
    window->activateWindow();
    EXPECT_TRUE(waitUntil([&] { return window->editorCoordinator() != nullptr; }));
    return window;
}

// A short write counts as failure, and the file is closed on return, so the content can be read by
// the window next.
bool writeFile(const QString &path, const QByteArray &content)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(content) == content.size();
}

// The non-blocking alert the window opened, if any; closes it after reading.
QString takeAlertText(PlainDocumentWindow &window)
{
    auto *box = window.findChild<QMessageBox *>();
    if (!box)
        return {};
    EXPECT_EQ(box->textFormat(), Qt::PlainText);
    const QString text = box->text();
    box->close();
    return text;
}

} // namespace

TEST(PlainDocumentWindowTest, InsertMarkdownReachesOnlyTheActiveWindow)
{
    // The order matters: the window made last asks for activation last, and the window system
    // grants it asynchronously, hence the wait before posting.
    auto background = readyWindow();
    auto active = readyWindow();
    ASSERT_TRUE(waitUntil([&] { return active->isActiveWindow(); }));
    ASSERT_FALSE(background->isActiveWindow());

    NotificationCenter::defaultCenter().post(Notifications::insertMarkdown,
                                             QVariant::fromValue(MarkdownInsertItem::bold));
    // An object of another type is ignored.
    NotificationCenter::defaultCenter().post(Notifications::insertMarkdown, QStringLiteral("bold"));

    EXPECT_FALSE(active->text().isEmpty());
    EXPECT_TRUE(active->isWindowModified());
    EXPECT_TRUE(background->text().isEmpty());
}

TEST(PlainDocumentWindowTest, FailedNoteCreationShowsTheMessageAsPlainText)
{
    auto window = readyWindow();
    // The tags are there to be kept: text() returns them in any format, so it is the format check
    // in takeAlertText that proves they are not rendered.
    const QString message = QStringLiteral("<b>Could not create</b> “a/../b”");
    Q_EMIT window->preview()->wikilinks()->noteCreationFailed(message);
    EXPECT_EQ(takeAlertText(*window), message);
}

TEST(PlainDocumentWindowTest, WikilinkOpensTheNoteInTheWindow)
{
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    const QString notePath = folder.filePath(QStringLiteral("Other Note.md"));
    ASSERT_TRUE(writeFile(notePath, "# Other Note\n"));
    auto window = readyWindow();
    // Nothing is waited for afterwards, so the note has to be loaded by the time the emit returns.
    Q_EMIT window->preview()->wikilinks()->openFileRequested(QUrl::fromLocalFile(notePath));
    EXPECT_EQ(window->filePath(), notePath);
    EXPECT_EQ(window->text(), QStringLiteral("# Other Note\n"));
    EXPECT_FALSE(window->isWindowModified());
}

TEST(PlainDocumentWindowTest, PastedImageIsStoredBesideTheDocumentOrExplained)
{
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    const QString savedPath = folder.filePath(QStringLiteral("note.md"));
    ASSERT_TRUE(writeFile(savedPath, "# Note\n"));
    QImage image(4, 4, QImage::Format_RGB32);
    image.fill(Qt::red);

    struct Case
    {
        QString documentPath; // empty: untitled
        bool expectMarkdown;
        QString expectedAlert;
    };
    const Case cases[] = {
        {QString(), false, QStringLiteral("Save Document First")},
        {savedPath, true, QString()},
    };
    // A fresh window for each row keeps the first row's alert from being found in the second. With
    // no alert takeAlertText returns an empty string, which equals the saved row's QString().
    for (const Case &row : cases) {
        auto window = readyWindow();
        if (!row.documentPath.isEmpty())
            ASSERT_TRUE(window->openFile(row.documentPath));
        const std::optional<QString> markdown = window->editor()->callbacks().onSaveImage(image);
        EXPECT_EQ(markdown.has_value(), row.expectMarkdown) << row.documentPath.toStdString();
        if (markdown)
            EXPECT_TRUE(markdown->startsWith(QStringLiteral("![image-"))) << markdown->toStdString();
        EXPECT_EQ(takeAlertText(*window), row.expectedAlert);
    }
}

TEST(PlainDocumentWindowTest, EscapeClosesTheSlashPalette)
{
    auto window = readyWindow();
    ASSERT_TRUE(waitUntil([&] { return window->isActiveWindow(); }));
    window->slashPalette()->setPaletteShown(true);
    ASSERT_TRUE(window->slashPalette()->isPaletteShown());
    // The key goes to the window itself, not to the palette.
    QTest::keyClick(window.get(), Qt::Key_Escape);
    EXPECT_TRUE(waitUntil([&] { return !window->slashPalette()->isPaletteShown(); }));
}
