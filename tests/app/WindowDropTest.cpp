// Files dropped onto a real document window open as tabs, images dropped onto
// its editor are linked (copies of them go with the document when it closes
// without them); the slash palette's user guide opens like the Help menu's.
#include "app/AppDelegate.h"
#include "app/DocumentController.h"
#include "app/DocumentWindow.h"

#include "editor/HighlightingTextView.h"
#include "editor/MarkdownEditorCoordinator.h"
#include "editor/SlashCommandExecutor.h"
#include "editor/SlashCommandMenuView.h"
#include "editor/SlashCommandPaletteOverlay.h"
#include "platform/UserDefaults.h"
#include "preview/PreviewPaneView.h"
#include "window/MainWindowView.h"
#include "window/SideColumnController.h"
#include "window/SidebarStateRelay.h"
#include "window/UserGuide.h"
#include "window/WindowDropTarget.h"
#include "window/WindowState.h"


#include "FullDisk.h"
#include "ModalQuestions.h"
#include "ShownDocumentWindow.h"
#include "TestSupport.h"

#include <QApplication>
#include <QDir>
#include <QDropEvent>
#include <QImage>
#include <QMimeData>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

#include <optional>

#include <memory>

namespace {

// A shown untitled document whose open errors are collected, not shown.
struct Shell : ShownDocumentWindow
{
    QString root = QFileInfo(dir.path()).canonicalFilePath();
    QStringList errors;

    Shell()
    {
        delegate.setErrorHandler([this](const QString &message, const QString &) { errors.append(message); });
    }
    QString file(const QString &name, const QByteArray &content)
    {
        QFile out(root + QLatin1Char('/') + name);
        EXPECT_TRUE(out.open(QIODevice::WriteOnly) && out.write(content) == content.size());
        return out.fileName();
    }
};

// Delivers a drag and its drop the way the windowing system does: to the
// widget under the point that takes drops. True when the drop was taken.
bool dropAt(QWidget *window, QPoint at, const QList<QUrl> &urls, bool *highlighted = nullptr)
{
    QWidget *target = window->childAt(at);
    if (!target)
        target = window;
    while (target && !target->acceptDrops() && !target->isWindow())
        target = target->parentWidget();
    if (!target || !target->acceptDrops())
        return false;
    QMimeData data;
    data.setUrls(urls);
    const QPoint local = target->mapFrom(window, at);
    QDragEnterEvent enter(local, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(target, &enter);
    if (!enter.isAccepted())
        return false;
    if (highlighted) {
        auto *view = qobject_cast<MainWindowView *>(target);
        for (QWidget *up = target; !view && up; up = up->parentWidget())
            view = qobject_cast<MainWindowView *>(up);
        *highlighted = view && view->dropTarget()->highlight() != nullptr
                       && view->dropTarget()->highlight()->geometry() == view->rect();
    }
    QDropEvent drop(QPointF(local), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(target, &drop);
    return drop.isAccepted();
}

QPoint centreOf(QWidget *window, QWidget *widget)
{
    return widget->mapTo(window, widget->rect().center());
}

} // namespace

TEST(WindowDropTest, DroppedFilesOpenAsTabsAndAnOpenOneOnlyComesForward)
{
    Shell shell;
    const QString notes = shell.file(QStringLiteral("Notes.MD"), "# Notes\n");
    const QString readme = shell.file(QStringLiteral("README"), "plain\n");
    const QString photo = shell.file(QStringLiteral("photo.png"), "not really a png");
    const QString paper = shell.file(QStringLiteral("paper.pdf"), "%PDF-1.4");
    QDir(shell.root).mkdir(QStringLiteral("Folder.md"));

    MainWindowView *first = shell.view;
    DocumentWindow *window = shell.window;
    window->resize(1200, 800);
    const QString before = first->text();

    // Onto the editor: the documents open, one tab each, nothing goes into the text.
    HighlightingTextView *editor = first->editorCoordinator()->textView();
    bool highlighted = false;
    EXPECT_TRUE(dropAt(window,
                       centreOf(window, editor->viewport()),
                       {QUrl::fromLocalFile(notes), QUrl::fromLocalFile(photo), QUrl::fromLocalFile(readme),
                        QUrl::fromLocalFile(shell.root + QStringLiteral("/Folder.md")),
                        QUrl(QStringLiteral("https://example.com/remote.md")), QUrl::fromLocalFile(paper)},
                       &highlighted));
    EXPECT_TRUE(highlighted);
    EXPECT_FALSE(first->state()->isDragTargeted());
    EXPECT_EQ(first->dropTarget()->highlight(), nullptr);
    ASSERT_EQ(shell.delegate.documents().documents().size(), 3);
    MainWindowView *notesView = shell.delegate.documents().documentForPath(notes);
    MainWindowView *readmeView = shell.delegate.documents().documentForPath(readme);
    ASSERT_NE(notesView, nullptr);
    ASSERT_NE(readmeView, nullptr);
    EXPECT_EQ(notesView->text(), QStringLiteral("# Notes\n"));
    EXPECT_EQ(window->views().size(), 3);
    EXPECT_EQ(first->text(), before);
    EXPECT_TRUE(shell.errors.isEmpty()) << shell.errors.join(QLatin1Char('\n')).toStdString();

    // Images and PDFs alone open nothing.
    window->tabs()->setCurrentWidget(first);
    ASSERT_TRUE(waitUntil([&] { return first->isVisible(); }));
    dropAt(window, centreOf(window, first->preview() ? static_cast<QWidget *>(first->preview()) : first),
           {QUrl::fromLocalFile(photo), QUrl::fromLocalFile(paper)});
    EXPECT_EQ(shell.delegate.documents().documents().size(), 3);

    // An open file dropped again (onto the preview this time) only comes
    // forward, and the side column this window handed on waits for no one.
    ASSERT_NE(first->preview(), nullptr);
    SidebarStateRelay::clear();
    EXPECT_TRUE(dropAt(window, centreOf(window, first->preview()), {QUrl::fromLocalFile(notes)}));
    EXPECT_EQ(shell.delegate.documents().documents().size(), 3);
    EXPECT_EQ(window->currentView(), notesView);
    EXPECT_FALSE(SidebarStateRelay::pendingState().has_value());
}

// An image from elsewhere dropped onto the editor is copied beside the
// document. When the document closes, a copy whose link was undone or not
// saved goes; a saved one stays, and so do a copy changed since and an image
// that was linked where it lay. Undo and redo never touch the file.
TEST(WindowDropTest, ImageCopiesTheClosedDocumentDoesNotNameGoWithIt)
{
    Shell shell;
    shell.window->resize(1200, 800);
    QTemporaryDir outside;
    QImage red(4, 3, QImage::Format_RGB32);
    red.fill(Qt::red);
    const QString photo = outside.filePath(QStringLiteral("photo.png"));
    ASSERT_TRUE(red.save(photo, "PNG"));
    QFile photoFile(photo);
    ASSERT_TRUE(photoFile.open(QIODevice::ReadOnly));
    const QByteArray photoBytes = photoFile.readAll();
    const QString inside = shell.file(QStringLiteral("own.png"), photoBytes);
    const QString copy = shell.root + QStringLiteral("/images/photo.png");
    const QByteArray saved("# Garden\n\nRoses.\n");

    enum class Then { undoThenClose, dontSave, save, changeTheCopyThenDontSave, linkTheOwnImageThenDontSave };
    for (const Then then : {Then::undoThenClose, Then::dontSave, Then::save, Then::changeTheCopyThenDontSave,
                            Then::linkTheOwnImageThenDontSave}) {
        SCOPED_TRACE(int(then));
        const QString note = shell.file(QStringLiteral("note.md"), saved);
        QFile::remove(copy);
        MainWindowView *view = shell.delegate.openFiles({note}).value(0);
        ASSERT_NE(view, nullptr);
        shell.window->tabs()->setCurrentWidget(view);
        ASSERT_TRUE(waitUntil([&] { return view->editorCoordinator() && view->editorCoordinator()->textView()->isVisible(); }));
        HighlightingTextView *editor = view->editorCoordinator()->textView();
        editor->setFocus();

        const bool own = then == Then::linkTheOwnImageThenDontSave;
        QTextCursor end(editor->document());
        end.movePosition(QTextCursor::End);
        const QPoint at = editor->viewport()->mapTo(shell.window, editor->cursorRect(end).center());
        ASSERT_TRUE(dropAt(shell.window, at, {QUrl::fromLocalFile(own ? inside : photo)}));
        ASSERT_TRUE(view->text().contains(own ? QStringLiteral("(own.png)") : QStringLiteral("(images/photo.png)")))
            << view->text().toStdString();
        EXPECT_EQ(QFileInfo::exists(copy), !own);

        bool copyStays = false;
        // Closing saves a document with a file; "Don't Save" is for one whose
        // save fails (a full disk here, from the moment it is closed).
        const bool dontSave = then == Then::dontSave || then == Then::changeTheCopyThenDontSave
            || then == Then::linkTheOwnImageThenDontSave;
        ModalQuestions questions(dontSave ? QStringList{"Don't Save"} : QStringList{});
        switch (then) {
        case Then::undoThenClose:
            QTest::keyClick(editor, Qt::Key_Z, Qt::ControlModifier);
            ASSERT_EQ(view->text().toUtf8(), saved);
            QTest::keyClick(editor, Qt::Key_Z, Qt::ControlModifier | Qt::ShiftModifier);
            EXPECT_TRUE(view->text().contains(QStringLiteral("(images/photo.png)")));
            QTest::keyClick(editor, Qt::Key_Z, Qt::ControlModifier);
            EXPECT_TRUE(QFileInfo::exists(copy)) << "an undo keeps the file for a redo";
            break;
        case Then::save:
            copyStays = true;
            break;
        case Then::changeTheCopyThenDontSave: {
            QFile changed(copy);
            ASSERT_TRUE(changed.open(QIODevice::WriteOnly | QIODevice::Truncate));
            changed.write("the user's own edit of the image");
            copyStays = true;
            break;
        }
        case Then::dontSave:
        case Then::linkTheOwnImageThenDontSave:
            break;
        }

        {
            std::optional<FullDisk> full;
            if (dontSave)
                full.emplace();
            QTest::keyClick(editor, Qt::Key_W, Qt::ControlModifier);
            ASSERT_TRUE(waitUntil([&] { return !shell.delegate.documents().documentForPath(note); }));
        }
        EXPECT_EQ(questions.asked(), dontSave ? 1 : 0);
        EXPECT_EQ(QFile(note).size() > saved.size(), then == Then::save) << "the link saved with the note";
        EXPECT_EQ(QFileInfo::exists(copy), copyStays);
        EXPECT_TRUE(QFileInfo::exists(photo));
        EXPECT_TRUE(QFileInfo::exists(inside));
    }
}

TEST(WindowDropTest, TheUserGuideCommandOpensTheGuideUnderItsOwnName)
{
    ASSERT_FALSE(UserGuide::path().isEmpty());
    Shell shell;
    MainWindowView *first = shell.view;
    DocumentWindow *window = shell.window;
    first->sideColumn()->hideSideColumn();
    first->sideColumn()->toggleVault();

    const SlashCommand guideCommand{QStringLiteral("guide"), {}, {}, {}, SlashCommandCategory::help, std::nullopt, {},
                                    SlashCommandActions::WindowAction{QStringLiteral("openUserGuide")}};
    first->slashCommands()->execute(guideCommand);
    MainWindowView *guide = shell.delegate.documents().documentForPath(UserGuide::path());
    ASSERT_NE(guide, nullptr);
    EXPECT_EQ(guide->documentTitle(), QStringLiteral("tallowPress User Guide"));
    // The guide's tab takes the side column of the window it came from.
    ASSERT_TRUE(waitUntil([&] { return guide->isVisible() && guide->state()->showSidebar(); }));
    EXPECT_EQ(guide->state()->activeSidebarTabRaw(), SideColumnController::filesTab);

    // Asked again from the first window, the open guide comes forward and
    // leaves no hand-over behind.
    window->tabs()->setCurrentWidget(first);
    first->slashCommands()->execute(guideCommand);
    EXPECT_EQ(shell.delegate.documents().documents().size(), 2);
    EXPECT_EQ(window->currentView(), guide);
    EXPECT_FALSE(SidebarStateRelay::pendingState().has_value());
}

TEST(WindowDropTest, Screenshots)
{
    // A look at the real window while files hover over it, and with the palette.
    const QString folder = qEnvironmentVariable("TP_WINDOW_SCREENSHOTS");
    if (folder.isEmpty())
        GTEST_SKIP() << "set TP_WINDOW_SCREENSHOTS to a folder to look at the window";
    Shell shell;
    const QString notes = shell.file(QStringLiteral("Notes.md"), "# Notes\n");
    MainWindowView *first = shell.view;
    DocumentWindow *window = shell.window;
    window->resize(1200, 800);
    QTest::qWait(1500);

    QMimeData data;
    data.setUrls({QUrl::fromLocalFile(notes)});
    QWidget *editor = first->editorCoordinator()->textView()->viewport();
    QDragEnterEvent enter(editor->rect().center(), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(editor, &enter);
    ASSERT_NE(first->dropTarget()->highlight(), nullptr);
    window->grab().save(folder + QStringLiteral("/drop-hover.png"));
    QDragLeaveEvent leave;
    QApplication::sendEvent(editor, &leave);

    first->slashPalette()->setPaletteShown(true);
    QTest::qWait(300);
    window->grab().save(folder + QStringLiteral("/palette.png"));
    first->slashPalette()->setPaletteShown(false);
}
