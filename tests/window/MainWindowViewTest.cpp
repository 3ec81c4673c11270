/*
 * Drives a whole document window with keys, window actions, notifications and files changed on
 * disk, then checks its text, its state and the files. readyWindow supplies a shown window whose
 * editor exists; two tests build one that is not shown. Rendering and file watching finish later
 * in the event loop, so the tests wait with waitUntil before they look. A save that asks a
 * question blocks in a modal loop, so answerNextQuestion or pressEnterOnNextQuestion has to be
 * called before it. The user defaults, the vault manager, the file watch and the notification
 * centre are shared by the windows of the process.
 */
#include "window/MainWindowView.h"

#include "document/DocumentType.h"
#include "editor/HighlightingTextView.h"
#include "editor/MarkdownEditorCoordinator.h"
#include "editor/MarkdownEditorView.h"
#include "editor/MarkdownInsertItem.h"
// The overlay header needs the palette type complete for its inline isPaletteShown.
#include "editor/SlashCommandMenuView.h"
#include "editor/SlashCommandPaletteOverlay.h"
#include "export/PDFExporting.h"
#include "platform/FileWatch.h"
#include "platform/NotificationCenter.h"
#include "platform/NotificationNames.h"
#include "platform/UserDefaults.h"
#include "preview/DocumentStatistics.h"
#include "preview/DocumentViewModel.h"
#include "preview/PreviewPaneView.h"
#include "preview/WikilinkNavigator.h"
#include "vault/VaultManager.h"
#include "window/ContentRow.h"
#include "window/EditorPane.h"
#include "window/FindReplace.h"
#include "window/PDFPreviewFailureNotice.h"
#include "window/PreviewPDFGenerator.h"
#include "window/PreviewPane.h"
#include "window/SharedWindowSettings.h"
#include "window/WindowActions.h"
#include "window/FileStamp.h"
#include "window/NoticeViews.h"
#include "window/WindowNotices.h"
#include "window/WindowState.h"

#include "FileBytes.h"
#include "TestSupport.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDir>
#include <QFileSystemWatcher>
#include <QImage>
#include <QTimer>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <limits>
#include <memory>
#include <thread>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Gives a window ready for input. The editor may not exist as soon as the window is constructed,
// so this waits for its coordinator, which the tests use without a null check. The check is an
// EXPECT because gtest's ASSERT macros return without a value and cannot stand in a function that
// returns one.
std::unique_ptr<MainWindowView> readyWindow(const MainWindowView::Document &document = {})
{
    auto window = std::make_unique<MainWindowView>(document, WindowSettings{});
    window->resize(1200, 800);
    window->show();
    window->activateWindow();
    EXPECT_TRUE(waitUntil([&] { return window->editorCoordinator() != nullptr; }));
    return window;
}

// Replaces the file's whole content, since WriteOnly alone truncates, and is true only if every
// byte was accepted. The file is closed when the function returns, so an outside change is
// complete before the event loop runs again.
bool writeFile(const QString &path, const QByteArray &content)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(content) == content.size();
}

// The non-blocking alert the window opened, if any; closes it after reading.
QString takeAlertText(MainWindowView &window)
{
    auto *box = window.findChild<QMessageBox *>();
    if (!box)
        return {};
    // Alerts can carry note names and error messages, so markup in them must show as typed and not
    // be rendered.
    EXPECT_EQ(box->textFormat(), Qt::PlainText);
    const QString text = box->text();
    box->close();
    // Deleted at once, since a closed box could stay a child of the window and be found again by
    // the next call.
    delete box;
    return text;
}

} // namespace

TEST(MainWindowViewTest, InsertMarkdownReachesOnlyTheActiveWindow)
{
    auto background = readyWindow();
    auto active = readyWindow();
    ASSERT_TRUE(waitUntil([&] { return active->isActiveWindow(); }));
    // The notification is meant for the active window, so the test says something only while
    // exactly one of the two is active.
    ASSERT_FALSE(background->isActiveWindow());

    NotificationCenter::defaultCenter().post(Notifications::insertMarkdown,
                                             QVariant::fromValue(MarkdownInsertItem::bold));
    // An object of another type is ignored.
    NotificationCenter::defaultCenter().post(Notifications::insertMarkdown, QStringLiteral("bold"));

    EXPECT_FALSE(active->text().isEmpty());
    EXPECT_TRUE(active->state()->hasUnsavedChanges());
    EXPECT_TRUE(background->text().isEmpty());

    // The key window's bundle is the active window's, and its insertMarkdown
    // follows the editor.
    ASSERT_EQ(KeyWindowActions::instance().current(), active->windowActions());
    // The posted bold insertion has already left text here, so the italic one is checked by a
    // change and not by the text being non-empty.
    const QString before = active->text();
    WindowActions::dispatch([](WindowActions &actions) { actions.insertMarkdown(MarkdownInsertItem::italic); });
    EXPECT_NE(active->text(), before);
}

TEST(MainWindowViewTest, FailedNoteCreationShowsTheMessageAsPlainText)
{
    auto window = readyWindow();
    const QString message = QStringLiteral("<b>Could not create</b> “a/../b”");
    Q_EMIT window->preview()->wikilinks()->noteCreationFailed(message);
    EXPECT_EQ(takeAlertText(*window), message);
}

TEST(MainWindowViewTest, WikilinkAsksTheHostToOpenTheNote)
{
    auto window = readyWindow();
    QSignalSpy spy(window.get(), &MainWindowView::openDocumentRequested);
    // Only the signal is raised, so the note need not exist. The window has to turn the file URL
    // into a plain local path before it passes the request on.
    Q_EMIT window->preview()->wikilinks()->openFileRequested(QUrl::fromLocalFile(QStringLiteral("/notes/Other.md")));
    ASSERT_EQ(spy.count(), 1);
    EXPECT_EQ(spy.at(0).at(0).toString(), QStringLiteral("/notes/Other.md"));
}

TEST(MainWindowViewTest, PastedImageIsStoredBesideTheDocumentOrExplained)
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
    for (const Case &row : cases) {
        auto window = readyWindow({row.documentPath, QStringLiteral("# Note\n")});
        // The callback is called directly, so no clipboard is involved. No value means that there
        // is nothing to insert, and an alert says why; for the saved document Markdown comes back,
        // and the alert text is empty because no box was opened.
        const std::optional<QString> markdown = window->editor()->callbacks().onSaveImage(image);
        EXPECT_EQ(markdown.has_value(), row.expectMarkdown) << row.documentPath.toStdString();
        if (markdown) {
            EXPECT_TRUE(markdown->startsWith(QStringLiteral("![image-"))) << markdown->toStdString();
        }
        EXPECT_EQ(takeAlertText(*window), row.expectedAlert);
    }
}

TEST(MainWindowViewTest, EscapeClosesTheSlashPalette)
{
    auto window = readyWindow();
    ASSERT_TRUE(waitUntil([&] { return window->isActiveWindow(); }));
    // The overlay and the window state each hold whether the palette is shown. Both are checked
    // before and after the key, since a change to one alone would leave them at odds.
    window->slashPalette()->setPaletteShown(true);
    ASSERT_TRUE(window->slashPalette()->isPaletteShown());
    EXPECT_TRUE(window->state()->showSlashCommandPalette());
    QTest::keyClick(window.get(), Qt::Key_Escape);
    EXPECT_TRUE(waitUntil([&] { return !window->slashPalette()->isPaletteShown(); }));
    EXPECT_FALSE(window->state()->showSlashCommandPalette());
}

TEST(MainWindowViewTest, TypingRendersIntoThePreview)
{
    auto window = readyWindow();
    window->editorCoordinator()->textView()->setFocus();
    QTest::keyClicks(window->editorCoordinator()->textView(), QStringLiteral("# Typed heading"));
    EXPECT_EQ(window->text(), QStringLiteral("# Typed heading"));
    // The text is current right after the keys, but the page is rendered later, so only the page
    // has to be waited for.
    EXPECT_TRUE(waitUntil([&] { return window->viewModel()->renderedHTML().contains(QStringLiteral("Typed heading")); }));
    EXPECT_EQ(window->documentTitle(), QStringLiteral("Typed heading"));
}

TEST(MainWindowViewTest, EachDocumentTakesItsTypeFromItsOwnFileAndText)
{
    // The .csv row gets its type from the path, while the untitled rows can only go by their text:
    // one that starts with an html tag is HTML, and empty text or prose is Markdown. programPage
    // is false for the HTML documents and true for the pages made from Markdown and code.
    const struct
    {
        const char *path;
        const char *text;
        DocumentType type;
        bool programPage;
    } documents[] = {
        {"/docs/page.html", "<!doctype html><html><body><script>1</script></body></html>", DocumentType::html, false},
        {"/docs/note.md", "# Note\n\nText.", DocumentType::markdown, true},
        {"/docs/table.csv", "a,b\n1,2\n", DocumentType::code, true},
        {"", "<html><body>x</body></html>", DocumentType::html, false},
        {"", "", DocumentType::markdown, true},
        {"", "Just a line of prose.", DocumentType::markdown, true},
    };
    // Opened one after the other, as a user would: nothing carries over.
    for (const auto &row : documents) {
        // Each window lives for one round and is not shown. Its type must be right straight after
        // construction, while its page may come later.
        MainWindowView window({QString::fromUtf8(row.path), QString::fromUtf8(row.text)}, WindowSettings{});
        EXPECT_EQ(window.viewModel()->documentType(), row.type) << row.path;
        EXPECT_TRUE(waitUntil([&] {
            // A page that is not empty may still be the loading placeholder, which depends on the
            // theme's background colour. Both are ruled out before the test asks whose page it is.
            const QString &page = window.viewModel()->renderedHTML();
            return !page.isEmpty() && page != DocumentViewModel::loadingPlaceholderPage(window.viewModel()->selectedTheme().backgroundColor);
        }));
        EXPECT_EQ(window.viewModel()->renderedHTMLIsProgramPage(), row.programPage) << row.path;
    }
}

TEST(MainWindowViewTest, WindowTitleRule)
{
    // A path outranks the text: the heading Other does not rename notes.md. Only the last
    // extension goes, so archive.tar.gz gives archive.tar. Text made of blanks alone gives
    // Untitled, as empty text does.
    const struct
    {
        const char *path;
        const char *text;
        const char *title;
    } cases[] = {
        {"/a/notes.md", "# Other", "notes"},
        {"/a/archive.tar.gz", "", "archive.tar"},
        {"", "  \n\t\n", "Untitled"},
        {"", "", "Untitled"},
        {"", "# Plan for May\n\nbody", "Plan for May"},
    };
    for (const auto &row : cases) {
        EXPECT_EQ(MainWindowView::documentTitle(QString::fromUtf8(row.path), QString::fromUtf8(row.text)),
                  QString::fromUtf8(row.title))
            << row.path << " " << row.text;
    }
}

TEST(MainWindowViewTest, ColumnsFollowViewModeAndMaximiseFlags)
{
    auto window = readyWindow();
    QWidget *editor = window->contentRow()->editorPane();
    QWidget *preview = window->contentRow()->previewPane();
    WindowState *state = window->state();
    // The unknown mode sideways falls back to split. A maximise flag overrides split and hides the
    // other pane. Each round sets all three values, so no row depends on the one before it.
    const struct
    {
        const char *mode;
        bool editorMax, previewMax;
        bool editorShown, previewShown;
    } cases[] = {
        {"split", false, false, true, true},   {"editor", false, false, true, false},
        {"preview", false, false, false, true}, {"sideways", false, false, true, true},
        {"split", true, false, true, false},   {"split", false, true, false, true},
    };
    for (const auto &row : cases) {
        state->setViewModeRawValue(QString::fromUtf8(row.mode));
        state->setIsEditorMaximized(row.editorMax);
        state->setIsPreviewMaximized(row.previewMax);
        EXPECT_EQ(editor->isVisible(), row.editorShown) << row.mode << row.editorMax << row.previewMax;
        EXPECT_EQ(preview->isVisible(), row.previewShown) << row.mode << row.editorMax << row.previewMax;
    }
    // Split at 1200 wide: both panes take their computed widths.
    state->setIsPreviewMaximized(false);
    state->setViewMode(ViewMode::split);
    // The two widths are optional values. With the mode set to split and neither pane maximised
    // they are expected to be present, so they are dereferenced without a check; each pane takes
    // its width rounded to whole pixels.
    const PaneLayout layout = window->contentRow()->currentLayout();
    EXPECT_EQ(editor->width(), qRound(*layout.editorWidth()));
    EXPECT_EQ(preview->width(), qRound(*layout.previewWidth()));
    // A maximised editor takes the free width.
    state->setIsEditorMaximized(true);
    EXPECT_GT(editor->width(), 1100);
}

TEST(MainWindowViewTest, SlotsPlaceTheirWidgetsAndEmptySlotsDrawNothing)
{
    auto window = readyWindow();
    auto *status = new QLabel(QStringLiteral("status"));
    auto *toolbar = new QLabel(QStringLiteral("toolbar"));
    window->setStatusBar(status);
    window->setToolbar(toolbar);
    EXPECT_TRUE(status->isVisible());
    EXPECT_TRUE(toolbar->isVisible());
    // Focus mode removes both bars and shows the focus overlay.
    auto *overlay = new QLabel(QStringLiteral("focus"));
    window->setFocusModeOverlay(overlay);
    // Placing the overlay is not enough to show it; it stays hidden until focus mode is switched
    // on.
    EXPECT_FALSE(overlay->isVisible());
    window->windowActions()->toggleFocusMode();
    EXPECT_FALSE(status->isVisible());
    EXPECT_FALSE(toolbar->isVisible());
    EXPECT_TRUE(overlay->isVisible());
    window->windowActions()->toggleFocusMode();
    EXPECT_TRUE(status->isVisible());

    // The find bar follows showSearchBar; replacing a slot deletes the old widget.
    auto *find = new QLabel(QStringLiteral("find"));
    window->setFindBar(find);
    EXPECT_FALSE(find->isVisible());
    window->windowActions()->toggleFind();
    EXPECT_TRUE(find->isVisible());
    // A QPointer becomes null when its object is deleted, so it can still be asked after the slot
    // is emptied, when the plain pointer status may no longer be used. The check follows directly,
    // so the window has to delete the widget at once and not in a later event.
    QPointer<QLabel> old = status;
    window->setStatusBar(nullptr);
    EXPECT_TRUE(old.isNull());

    // A sheet covers the window until it is deleted, however it goes: the
    // layer that dims the window and takes its clicks goes with it.
    auto *layer = window->findChild<QWidget *>(QStringLiteral("sheetLayer"));
    ASSERT_NE(layer, nullptr);
    auto *sheet = new QLabel(QStringLiteral("sheet"));
    window->showSheet(sheet);
    EXPECT_TRUE(sheet->isVisible());
    EXPECT_TRUE(layer->isVisible());
    // The sheet is deleted without a call to the window, which has to notice by itself and drop
    // both its pointer and the layer.
    delete sheet;
    EXPECT_EQ(window->currentSheet(), nullptr);
    EXPECT_FALSE(layer->isVisible());

    auto *selfClosing = new QLabel(QStringLiteral("welcome"));
    window->showSheet(selfClosing);
    ASSERT_TRUE(layer->isVisible());
    selfClosing->deleteLater();
    // deleteLater only queues the deletion, and no event loop runs at this point, so the queued
    // event is sent by hand. Without this line the sheet would still exist during the checks
    // below.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(window->currentSheet(), nullptr);
    EXPECT_FALSE(layer->isVisible());
}

TEST(MainWindowViewTest, ViewModeFontSizeAndPreviewCommands)
{
    auto window = readyWindow();
    WindowActions *actions = window->windowActions();
    ASSERT_NE(actions, nullptr);
    // Toggling goes to editor alone when both panes are shown, and from either single pane back to
    // split. The unknown value other counts as split, so it turns into editor.
    const struct
    {
        const char *stored;
        const char *after;
    } toggles[] = {{"split", "editor"}, {"editor", "split"}, {"preview", "split"}, {"other", "editor"}};
    for (const auto &row : toggles) {
        window->state()->setViewModeRawValue(QString::fromUtf8(row.stored));
        actions->togglePreview();
        EXPECT_EQ(window->state()->viewModeRawValue(), QString::fromUtf8(row.after)) << row.stored;
    }
    actions->setViewMode(ViewMode::previewOnly);
    EXPECT_EQ(window->state()->viewModeRawValue(), QStringLiteral("preview"));

    UserDefaults &store = UserDefaults::standard();
    // The sizes start half a point inside the limits, so a step has to end exactly on 32 here and
    // on 8 further down.
    store.setValue(QStringLiteral("editorFontSize"), 31.5);
    actions->increaseFontSize();
    EXPECT_EQ(window->sharedSettings()->editor().fontSize, 32);
    store.setValue(QStringLiteral("editorFontSize"), 8.5);
    actions->decreaseFontSize();
    EXPECT_EQ(window->sharedSettings()->editor().fontSize, 8);
    actions->resetFontSize();
    EXPECT_EQ(store.doubleValue(QStringLiteral("editorFontSize"), 0), 14);
    // The store is shared by the whole process, so the key is removed; a later test would
    // otherwise start with this font size.
    store.remove(QStringLiteral("editorFontSize"));
}

TEST(MainWindowViewTest, UnsavedChangesMarkOnlyTheWindowsOwnFile)
{
    QTemporaryDir folder;
    const QString path = folder.filePath(QStringLiteral("mine.md"));
    ASSERT_TRUE(writeFile(path, "text"));
    auto saved = readyWindow({path, QStringLiteral("text")});
    auto untitled = readyWindow();
    // The set belongs to the shared vault manager and may already hold files, so the untitled
    // window is checked against what was there before. Having no file, it must add nothing.
    const QSet<QUrl> before = VaultManager::shared().editedFileURLs();
    untitled->state()->setHasUnsavedChanges(true);
    EXPECT_EQ(VaultManager::shared().editedFileURLs(), before);
    saved->state()->setHasUnsavedChanges(true);
    EXPECT_TRUE(VaultManager::shared().editedFileURLs().contains(QUrl::fromLocalFile(path)));
    EXPECT_TRUE(saved->isWindowModified());
    saved->state()->setHasUnsavedChanges(false);
    EXPECT_FALSE(VaultManager::shared().editedFileURLs().contains(QUrl::fromLocalFile(path)));
}

namespace {

// Clicks the button named `text` of the next modal question the window asks.
void answerNextQuestion(const QString &text)
{
    // The timer fires once an event loop runs, which is inside the modal question opened by the
    // save that follows. Until a box is visible and has the button, the function queues itself
    // again, so call it just before something that does ask. The text is captured by value because
    // this call has returned by then.
    QTimer::singleShot(0, [text] {
        for (QWidget *widget : QApplication::topLevelWidgets()) {
            auto *box = qobject_cast<QMessageBox *>(widget);
            if (!box || !box->isVisible())
                continue;
            for (QAbstractButton *button : box->buttons()) {
                if (button->text() == text) {
                    button->click();
                    return;
                }
            }
        }
        answerNextQuestion(text); // not shown yet
    });
}

// A file that can't be opened gives an empty array, the same as an empty file, so the callers
// compare with content that is not empty.
QByteArray fileBytes(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Presses Enter on the next modal question the window asks.
void pressEnterOnNextQuestion()
{
    QTimer::singleShot(0, [] {
        for (QWidget *widget : QApplication::topLevelWidgets()) {
            auto *box = qobject_cast<QMessageBox *>(widget);
            if (box && box->isVisible()) {
                // Return goes to the box itself, which then clicks its default button. This tests
                // which answer is the default, where answerNextQuestion picks one by its text.
                QTest::keyClick(box, Qt::Key_Return);
                return;
            }
        }
        pressEnterOnNextQuestion(); // not shown yet
    });
}

} // namespace

TEST(MainWindowViewTest, OutsideChangesAreNeverOverwrittenSilently)
{
    QTemporaryDir folder;
    const QString path = folder.filePath(QStringLiteral("doc.md"));
    ASSERT_TRUE(writeFile(path, "mine"));
    auto window = readyWindow({path, QStringLiteral("mine")});

    // A clean document follows the file by itself.
    ASSERT_TRUE(writeFile(path, "changed outside"));
    EXPECT_TRUE(waitUntil([&] { return window->text() == QStringLiteral("changed outside"); }, 10000));
    EXPECT_FALSE(window->state()->hasUnsavedChanges());

    // With edits, a save after another change asks: Cancel keeps the file.
    window->editorCoordinator()->insertMarkdown(MarkdownInsertItem::bold);
    ASSERT_TRUE(window->state()->hasUnsavedChanges());
    const QString edited = window->text();
    ASSERT_TRUE(writeFile(path, "changed again, and longer"));
    // No event loop has run since the file was rewritten, so the watcher's signal can't have been
    // handled yet and the save has to find the change by itself. It returns false because nothing
    // was written.
    answerNextQuestion(QStringLiteral("Cancel"));
    EXPECT_FALSE(window->save());
    EXPECT_EQ(fileBytes(path), QByteArray("changed again, and longer"));
    EXPECT_EQ(window->text(), edited);

    // Overwrite writes the window's version.
    answerNextQuestion(QStringLiteral("Overwrite"));
    // Cancel settled nothing, so this save has to ask again. After Overwrite the file holds the
    // window's text, and the document counts as clean.
    EXPECT_TRUE(window->save());
    EXPECT_EQ(fileBytes(path), edited.toUtf8());
    EXPECT_FALSE(window->state()->hasUnsavedChanges());

    // Reload drops the edits for the file's text.
    window->editorCoordinator()->insertMarkdown(MarkdownInsertItem::italic);
    ASSERT_TRUE(writeFile(path, "theirs"));
    answerNextQuestion(QStringLiteral("Reload"));
    // Reload makes save return false as well: the file was read and not written, even though the
    // document ends up clean.
    EXPECT_FALSE(window->save());
    EXPECT_EQ(window->text(), QStringLiteral("theirs"));
    EXPECT_FALSE(window->state()->hasUnsavedChanges());
}


TEST(MainWindowViewTest, AChangeThatKeepsTheSizeAndTimeIsFollowedOrAskedAbout)
{
    QTemporaryDir folder;
    const QString path = folder.filePath(QStringLiteral("doc.md"));
    // The contents mine, mind and mint are four bytes each, so once the old time is put back,
    // neither size nor time gives the change away.
    ASSERT_TRUE(writeFile(path, "mine"));
    auto window = readyWindow({path, QStringLiteral("mine")});

    // A clean note follows it, as it follows any other change.
    ASSERT_TRUE(putFileBytesUnderTheOldTime(path, "mind"));
    EXPECT_TRUE(waitUntil([&] { return window->text() == QStringLiteral("mind"); }, 10000));
    EXPECT_FALSE(window->state()->hasUnsavedChanges());

    // A note with edits keeps them, and the save asks.
    window->editorCoordinator()->insertMarkdown(MarkdownInsertItem::bold);
    ASSERT_TRUE(window->state()->hasUnsavedChanges());
    const QString edited = window->text();
    ASSERT_TRUE(putFileBytesUnderTheOldTime(path, "mint"));
    answerNextQuestion(QStringLiteral("Cancel"));
    EXPECT_FALSE(window->save());
    EXPECT_EQ(fileBytes(path), QByteArray("mint"));
    EXPECT_EQ(window->text(), edited);
}

namespace {

// An engine that never makes a PDF, and counts how often it was asked.
class FailingExporter : public PDFExporting
{
public:
    // The generator takes ownership of the exporter, so the count lives in a shared integer that
    // the test can go on reading.
    explicit FailingExporter(std::shared_ptr<int> asked)
        : m_asked(std::move(asked))
    {
    }
    void exportToPDF(const QString &, const ExportSettings &, ExportReply reply) override
    {
        // Counted before the reply goes out, so the number is already right when the failure is
        // handled. The reply is delivered inside this call, without a page being loaded.
        ++*m_asked;
        reply.deliver(ExportError::webViewLoadFailed(QStringLiteral("Timeout loading content")));
    }

private:
    std::shared_ptr<int> m_asked;
};

} // namespace

TEST(MainWindowViewTest, APDFPreviewThatFailsSaysSoAboveThePreviewAndTriesAgainOnAClick)
{
    auto window = readyWindow({QString(), QStringLiteral("# Notes\n\nSome text.")});
    const auto asked = std::make_shared<int>(0);
    window->previewPDFGenerator()->setPDFExporter(std::make_unique<FailingExporter>(asked));
    // The notice exists before any failure and is only shown or hidden, so one pointer serves the
    // whole test.
    auto *notice = window->previewPane()->findChild<PDFPreviewFailureNotice *>();
    ASSERT_NE(notice, nullptr);
    EXPECT_FALSE(notice->isVisible());

    window->windowActions()->togglePDFPreview();
    ASSERT_TRUE(waitUntil([&] { return notice->isVisible(); }, 30000));
    EXPECT_EQ(*asked, 1);
    EXPECT_TRUE(notice->message()->text().contains(QLatin1String("Timeout loading content")));

    QTest::mouseClick(notice->tryAgainButton(), Qt::LeftButton);
    // Both conditions are needed: the notice may still be visible from the first failure, and the
    // count rises before the second failure is shown.
    EXPECT_TRUE(waitUntil([&] { return *asked == 2 && notice->isVisible(); }, 30000));

    window->windowActions()->togglePDFPreview();
    EXPECT_FALSE(notice->isVisible());
}

TEST(MainWindowViewTest, UndoingBackToTheSavedTextClearsTheEditedMark)
{
    QTemporaryDir folder;
    const QString path = folder.filePath(QStringLiteral("doc.md"));
    ASSERT_TRUE(writeFile(path, "some text"));
    auto window = readyWindow({path, QStringLiteral("some text")});
    HighlightingTextView *text = window->editorCoordinator()->textView();
    const auto edited = [&] { return window->state()->hasUnsavedChanges(); };
    text->setFocus();

    // The cursor stands at the start, so the text becomes "more some text". The five keys have to
    // form one undo step, as a single Ctrl+Z takes them all back.
    QTest::keyClicks(text, QStringLiteral("more "));
    EXPECT_TRUE(edited());
    QTest::keyClick(text, Qt::Key_Z, Qt::ControlModifier);
    ASSERT_EQ(window->text(), QStringLiteral("some text"));
    EXPECT_FALSE(edited()) << "back at the saved text";
    EXPECT_FALSE(window->isWindowModified());
    text->redo();
    EXPECT_TRUE(edited());

    // The saved revision moves with a save.
    ASSERT_TRUE(window->save());
    EXPECT_FALSE(edited());
    // The mark compares with the file and not with the text as first opened. The file now holds
    // "more some text", so going back to "some text" is a change, and the redo clears it.
    text->undo();
    EXPECT_TRUE(edited()) << "the file holds the text before this undo";
    text->redo();
    EXPECT_FALSE(edited());

    // A replace-all taken back.
    window->findReplace()->toggleFindReplace();
    window->findReplace()->setSearchText(QStringLiteral("text"));
    window->findReplace()->setReplaceText(QStringLiteral("words"));
    // The replacement has to be one undo step, since the single undo below must bring back the
    // saved text.
    window->findReplace()->replaceAllMatches();
    ASSERT_EQ(window->text(), QStringLiteral("more some words"));
    EXPECT_TRUE(edited());
    text->undo();
    EXPECT_FALSE(edited());

    // Typing that ends where the file is, whatever the editor's history
    // says, is no change either.
    text->moveCursor(QTextCursor::End);
    QTest::keyClicks(text, QStringLiteral("xy"));
    EXPECT_TRUE(edited());
    // One Backspace leaves the x behind, and only the second gives "more some text" again. Both
    // are new steps in the undo history, so a position in that history can't show that the text
    // equals the saved one.
    QTest::keyClick(text, Qt::Key_Backspace);
    EXPECT_TRUE(edited());
    QTest::keyClick(text, Qt::Key_Backspace);
    EXPECT_FALSE(edited()) << "the text is what the file holds";

    // With its file gone the window holds the only copy: no text clears
    // the mark then.
    ASSERT_TRUE(QFile::remove(path));
    ASSERT_TRUE(waitUntil(edited, 10000));
    // The undo returns to the last saved text, which would clear the mark if the file were still
    // there.
    QTest::keyClicks(text, QStringLiteral("x"));
    text->undo();
    EXPECT_TRUE(edited());
}

// A clean document whose file is deleted says so at once and keeps its text
// from being closed away without a question; the question about another
// program's change has Cancel as its default, so Enter discards nothing.
TEST(MainWindowViewTest, ADeletedFileIsNoticedAndEnterKeepsEverything)
{
    QTemporaryDir folder;
    const QString path = folder.filePath(QStringLiteral("doc.md"));
    ASSERT_TRUE(writeFile(path, "mine"));
    auto window = readyWindow({path, QStringLiteral("mine")});
    ASSERT_TRUE(QFile::remove(path));
    // The deletion alone has to set the mark on a document without edits. It is learned through
    // the file watch, hence the wait.
    ASSERT_TRUE(waitUntil([&] { return window->state()->hasUnsavedChanges(); }, 10000));
    ASSERT_NE(window->notices()->vaultBanner(), nullptr);
    EXPECT_EQ(window->notices()->vaultBanner()->message(), QStringLiteral("The file was deleted or moved"));

    // Enter on the question about the deleted file, then on one about a
    // changed file: neither writes.
    pressEnterOnNextQuestion();
    EXPECT_FALSE(window->save());
    // The file would exist again if Enter had chosen to write.
    EXPECT_FALSE(QFileInfo::exists(path));
    ASSERT_TRUE(writeFile(path, "theirs"));
    // The edit gives the window something to lose. A default of Reload would replace it with
    // theirs, and a default of Overwrite would put it into the file; the two checks at the end
    // rule out both.
    window->editorCoordinator()->insertMarkdown(MarkdownInsertItem::bold);
    pressEnterOnNextQuestion();
    EXPECT_FALSE(window->save());
    EXPECT_EQ(fileBytes(path), QByteArray("theirs"));
    EXPECT_NE(window->text(), QStringLiteral("theirs"));
}

// A save removes only what an interrupted save of this program left (names
// carrying its marker); the user's own files beside the document stay,
// whatever their names and times.
TEST(MainWindowViewTest, ASaveRemovesOnlyItsOwnLeftovers)
{
    QTemporaryDir folder;
    const QString path = folder.filePath(QStringLiteral("doc.md"));
    ASSERT_TRUE(writeFile(path, "text"));
    MainWindowView window({path, QStringLiteral("text")}, WindowSettings{});
    const QDateTime documentTime = QFileInfo(path).lastModified();
    // A leftover's name is a dot, the document's name, .tp-save- and exactly six letters or
    // digits. The rows that stay break this rule in some way: no marker, seven characters, a
    // hyphen among the six, or another document's name.
    const struct
    {
        const char *name;
        bool removed;
    } files[] = {
        {".doc.md.tp-save-aB3xYz", true}, // what a dead save leaves
        {".doc.md.tp-save-000000", true},
        {"doc.md.Backup", false}, // the user's own files
        {"doc.md.BAK001", false},
        {"doc.md.Notes1", false},
        {"doc.md.aB3xYz", false},
        {".doc.md.tp-save-aB3xYzz", false}, // another shape
        {".doc.md.tp-save-aB3-Yz", false},
        {".other.md.tp-save-aB3xYz", false}, // another document's
    };
    for (const auto &row : files) {
        const QString file = folder.filePath(QString::fromLatin1(row.name));
        ASSERT_TRUE(writeFile(file, "half"));
        // All nine files get the same time, five seconds after the document's, so only the name
        // can decide which ones go. setFileTime needs an open file, and ReadWrite opens it without
        // emptying it.
        QFile touched(file);
        ASSERT_TRUE(touched.open(QIODevice::ReadWrite));
        touched.setFileTime(documentTime.addSecs(5), QFileDevice::FileModificationTime);
    }
    ASSERT_TRUE(window.save());
    for (const auto &row : files)
        EXPECT_EQ(QFileInfo::exists(folder.filePath(QString::fromLatin1(row.name))), !row.removed) << row.name;
    // Nine files less the two leftovers, plus doc.md itself, make eight. The Hidden flag is needed
    // because several of the names start with a dot.
    EXPECT_EQ(QDir(folder.path()).entryList(QDir::Files | QDir::Hidden).size(), 8); // nothing new left over
}

// A named pipe put in the place of the open file (rm doc.md; mkfifo doc.md)
// hangs neither the watcher nor a save: it counts as the file deleted or
// replaced. Should a read block anyway, a writer opened after a generous
// limit ends it, and the test fails instead of hanging.
TEST(MainWindowViewTest, ANamedPipeInPlaceOfTheFileHangsNothing)
{
    QTemporaryDir folder;
    const QString path = folder.filePath(QStringLiteral("doc.md"));
    ASSERT_TRUE(writeFile(path, "mine"));
    auto window = readyWindow({path, QStringLiteral("mine")});
    auto *watcher = FileWatch::shared().findChild<QFileSystemWatcher *>();
    ASSERT_NE(watcher, nullptr);
    // The spy records the watcher's own signal, which tells when the swap of the file for the pipe
    // has been noticed.
    QSignalSpy changes(watcher, &QFileSystemWatcher::fileChanged);
    window->editorCoordinator()->insertMarkdown(MarkdownInsertItem::bold);

    std::atomic<bool> finished = false;
    std::atomic<bool> hadToUnblock = false;
    // Sleeps up to 3000 times 10 ms, about 30 seconds, unless finished is set. After that it tries
    // to open the pipe for writing. With O_NONBLOCK this fails while nobody has the pipe open for
    // reading, so a success means that a read is waiting; closing the descriptor at once gives
    // that read its end of file.
    std::thread guard([&] {
        const QByteArray name = QFile::encodeName(path);
        for (int i = 0; i < 3000 && !finished; ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        while (!finished) {
            const int fd = ::open(name.constData(), O_WRONLY | O_NONBLOCK);
            if (fd >= 0) {
                hadToUnblock = true;
                ::close(fd);
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
    });
    ASSERT_TRUE(QFile::remove(path));
    ASSERT_EQ(::mkfifo(QFile::encodeName(path).constData(), 0600), 0);
    EXPECT_TRUE(waitUntil([&] { return changes.count() > 0; }, 10000));
    QCoreApplication::processEvents();
    // Something does exist at the path, but a pipe must not be taken for the document's file.
    EXPECT_FALSE(FileStamp::of(path).exists);

    answerNextQuestion(QStringLiteral("Cancel"));
    EXPECT_FALSE(window->save());
    EXPECT_TRUE(window->state()->hasUnsavedChanges());
    // Set before the join, because the guard's loops end early only through this flag. After the
    // join hadToUnblock can't change any more.
    finished = true;
    guard.join();
    EXPECT_FALSE(hadToUnblock);
    EXPECT_TRUE(QFileInfo(path).exists() && !QFileInfo(path).isFile()); // the pipe is left as it is
}

// A key costs no copy of the text: the view model reads it from the editor
// once per pause, when the render runs, and the page shows the newest text.
TEST(MainWindowViewTest, TypingHandsTheTextOverOncePerPause)
{
    QTemporaryDir folder;
    const QString path = folder.filePath(QStringLiteral("doc.md"));
    QString body;
    for (int i = 1; i <= 500; ++i)
        body += QStringLiteral("Paragraph %1 of a long page.\n\n").arg(i);
    ASSERT_TRUE(writeFile(path, body.toUtf8()));
    auto window = readyWindow({path, body});
    DocumentViewModel *model = window->viewModel();
    // The first render and its statistics must be over before the counting source goes in, or
    // their read of the text could be counted too.
    ASSERT_TRUE(waitUntil([&] { return model->statistics().has_value() && !model->hasPendingRender()
                                       && !model->isRendering(); }));
    int reads = 0;
    model->setContentSource([&] {
        ++reads;
        return window->editor()->content();
    });

    HighlightingTextView *view = window->editorCoordinator()->textView();
    view->setFocus();
    view->moveCursor(QTextCursor::End);
    QTest::keyClicks(view, QStringLiteral("Typed at the end"));
    // Sixteen keys and still no read. The edited mark and the window's modified flag are expected
    // already, so neither may wait for the render.
    EXPECT_EQ(reads, 0);
    EXPECT_TRUE(window->state()->hasUnsavedChanges());
    EXPECT_TRUE(window->isWindowModified());

    ASSERT_TRUE(waitUntil([&] { return model->renderedHTML().contains(QStringLiteral("Typed at the end")); }));
    const int words = DocumentStatistics(body + QStringLiteral("Typed at the end")).wordCount;
    // The word count may arrive after the page, so it is awaited as well before reads is checked.
    // Page and statistics have to share the one read.
    ASSERT_TRUE(waitUntil([&] { return model->statistics()->wordCount == words; }));
    EXPECT_EQ(reads, 1);
}

// Whatever reads the document right after a key, before any pause, gets the
// newest text: a save, an export's snapshot, the window's text.
TEST(MainWindowViewTest, ReadersRightAfterAKeyGetTheNewestText)
{
    QTemporaryDir folder;
    const QString path = folder.filePath(QStringLiteral("doc.md"));
    ASSERT_TRUE(writeFile(path, "saved"));
    auto window = readyWindow({path, QStringLiteral("saved")});
    HighlightingTextView *view = window->editorCoordinator()->textView();
    view->setFocus();
    view->moveCursor(QTextCursor::End);

    QTest::keyClicks(view, QStringLiteral(" and typed"));
    // A pending render shows that the pause is not over yet, so currentContent can't rely on the
    // text of the last render.
    EXPECT_TRUE(window->viewModel()->hasPendingRender());
    EXPECT_EQ(window->viewModel()->currentContent(), QStringLiteral("saved and typed"));
    QTest::keyClicks(view, QStringLiteral("!"));
    EXPECT_EQ(window->text(), QStringLiteral("saved and typed!"));
    // Takes the exclamation mark back, again without a pause. The save has to write this text and
    // not the one that was read a moment before.
    QTest::keyClick(view, Qt::Key_Backspace);
    ASSERT_TRUE(window->save());
    EXPECT_EQ(fileBytes(path), QByteArray("saved and typed"));
    EXPECT_FALSE(window->state()->hasUnsavedChanges());
    EXPECT_EQ(window->viewModel()->currentContent(), QStringLiteral("saved and typed"));
}

// An untitled window's title, read from the start of its text only, is the
// whole text's title, also where that start is long.
TEST(MainWindowViewTest, UntitledTitleFromTheStartOfALongText)
{
    const QString body = QStringLiteral("body line\n").repeated(2000);
    const QString manyCombiningMarks = QStringLiteral("a") + QString(6000, QChar(0x0301));
    // The rows put the heading where a short read could miss it or cut wrongly: behind 60 or 40
    // empty lines, a first line of 15,000 characters, one letter with 6,000 combining marks, or 80
    // lines ending in CRLF. The expected title is computed from the whole text, so the test holds
    // no limit of its own.
    const QString rows[] = {
        QStringLiteral("# Short\n") + body,
        QStringLiteral("\n").repeated(60) + QStringLiteral("# Too far down\n") + body,
        QStringLiteral("\n").repeated(40) + QStringLiteral("# Still near the top\n") + body,
        QStringLiteral("word ").repeated(3000) + QStringLiteral("\n# Heading\n") + body,
        manyCombiningMarks + QStringLiteral("\n# After one long character\n") + body,
        QStringLiteral(" \r\n").repeated(80) + QStringLiteral("# Behind carriage returns\n") + body,
    };
    auto window = readyWindow();
    for (const QString &text : rows) {
        // The length reaches past the end of any row, so the replacement covers whatever text the
        // row before left in the window.
        window->editorCoordinator()->replaceText({0, std::numeric_limits<int>::max()}, text);
        EXPECT_EQ(window->documentTitle(), MainWindowView::documentTitle(QString(), text))
            << text.left(40).toStdString();
        // Only the beginning is compared, which leaves room for more in the window title after the
        // document's own title.
        EXPECT_TRUE(window->windowTitle().startsWith(window->documentTitle()));
    }
}
