#pragma once

// Input as a user gives it, for the tests that run on an X display of their
// own with a window manager (tests/common/run-under-window-manager.sh): keys
// and clicks go through the X server (xdotool) to whichever window the window
// manager gave the keyboard. The offscreen platform of the other tests hands
// the focus around in a way of its own and hides where the keys go.

#include "app/AppDelegate.h"
#include "app/DocumentWindow.h"
#include "editor/HighlightingTextView.h"
#include "editor/MarkdownEditorCoordinator.h"
#include "onboarding/OnboardingManager.h"
#include "platform/UserDefaults.h"
#include "style/PaneToolbarButton.h"
#include "window/MainWindowView.h"
#include "window/WindowState.h"

#include "ProgramAtWork.h"
#include "TestSupport.h"

#include <QAction>
#include <QApplication>
#include <QFile>
#include <QMenu>
#include <QMenuBar>
#include <QProcess>
#include <QTemporaryDir>
#include <QTextBlock>
#include <QTextCursor>

#include <gtest/gtest.h>

#include <functional>

namespace UnderWindowManager {

// How long a wait goes on while nothing it waits on does any work: generous,
// as a loaded machine can leave the window manager and the preview's web
// engine without the processor for a while; a passing run waits only as
// long as it must.
constexpr int deadlineMs = 30000;

// The program at work on what a test there waits for: its web engine, and
// the X server and window manager of the test's own display (the session
// the test runs in; none elsewhere).
inline ProgramAtWork sessionAtWork()
{
    const bool ownSession = qEnvironmentVariableIsSet("TP_UNDER_WINDOW_MANAGER");
    return ProgramAtWork(ProgramAtWork::startedProcesses | ProgramAtWork::otherThreads | ProgramAtWork::session,
                         ownSession ? qint64(getppid()) : 0);
}

// Until `condition` holds, for as long as the program, the X server or the
// window manager get on with the work (a busy machine can make a page's
// load or a window's new size take minutes); false after deadlineMs in which
// none of them did any.
inline bool waitFor(const std::function<bool()> &condition)
{
    ProgramAtWork work = sessionAtWork();
    return waitWhileAtWork(condition, deadlineMs, work);
}

// Whether the test runs where these keys and clicks reach the program; a
// test skips otherwise, and fails when it was given such a display it does
// not use.
inline bool onWindowManagersDisplay()
{
    if (QGuiApplication::platformName() == QLatin1String("xcb"))
        return true;
    EXPECT_FALSE(qEnvironmentVariableIsSet("TP_UNDER_WINDOW_MANAGER")) << "the display given is not used";
    return false;
}

inline void xdotool(const QStringList &arguments)
{
    QProcess tool;
    tool.start(QStringLiteral("xdotool"), arguments);
    ASSERT_TRUE(tool.waitForFinished(deadlineMs)) << "xdotool " << arguments.join(QLatin1Char(' ')).toStdString();
    ASSERT_EQ(tool.exitCode(), 0) << tool.readAllStandardError().toStdString();
}

inline void press(const QString &keys)
{
    xdotool({QStringLiteral("key"), keys});
}

inline void type(const QString &text)
{
    xdotool({QStringLiteral("type"), QStringLiteral("--delay"), QStringLiteral("30"), text});
}

inline void clickAt(const QPoint &global)
{
    // No --sync: it waits for a motion that never comes when the pointer is
    // there already. The server takes the motion before the click anyway.
    xdotool({QStringLiteral("mousemove"), QString::number(global.x()),
             QString::number(global.y()), QStringLiteral("click"), QStringLiteral("1")});
}

inline void click(QWidget *widget)
{
    ASSERT_NE(widget, nullptr);
    ASSERT_TRUE(waitFor([&] { return widget->isVisible(); }));
    clickAt(widget->mapToGlobal(widget->rect().center()));
}

inline QString describe(const QWidget *widget)
{
    if (!widget)
        return QStringLiteral("no widget");
    // The widget's line of parents up to its window tells which of several
    // alike it is.
    QString line;
    for (const QWidget *within = widget; within && !within->isWindow(); within = within->parentWidget())
        line += QString::fromLatin1(within->metaObject()->className()) + QStringLiteral(" in ");
    return line + QStringLiteral("the window \"") + widget->window()->windowTitle() + QLatin1Char('"');
}

inline DocumentWindow *activeDocumentWindow()
{
    return qobject_cast<DocumentWindow *>(QApplication::activeWindow());
}

inline QAction *menuItem(DocumentWindow *window, const QString &menu, const QString &item)
{
    for (QAction *action : window->menuBar()->actions()) {
        if (!action->menu() || action->text() != menu)
            continue;
        for (QAction *entry : action->menu()->actions())
            if (entry->text() == item)
                return entry;
    }
    return nullptr;
}

// A note opened from its file in a window of its own, on screen and active.
struct NoteWindow
{
    QTemporaryDir dir;
    UserDefaults defaults{dir.filePath(QStringLiteral("s.ini"))};
    AppDelegate delegate{defaults};
    MainWindowView *view = nullptr;
    DocumentWindow *window = nullptr;

    explicit NoteWindow(const QByteArray &note = "First line of the note\nSecond line here\n")
    {
        const QString path = dir.filePath(QStringLiteral("note.md"));
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly) || file.write(note) <= 0)
            return;
        file.close();
        view = delegate.openFile(path);
        if (!view)
            return;
        window = qobject_cast<DocumentWindow *>(view->window());
        window->move(0, 0);
        window->show();
        window->raise();
        window->activateWindow();
    }

    ~NoteWindow()
    {
        OnboardingManager::shared().finish(false);
        for (DocumentWindow *open : delegate.windows()) {
            for (MainWindowView *tab : open->views())
                tab->state()->setHasUnsavedChanges(false);
            delete open;
        }
    }

    HighlightingTextView *text() const { return view->editorCoordinator()->textView(); }

    // Places the caret at the end of the note's first line by a click there.
    void clickAtEndOfFirstLine()
    {
        ASSERT_TRUE(waitFor([&] { return view->editorCoordinator() && window->isActiveWindow(); }));
        HighlightingTextView *textView = text();
        const QTextBlock first = textView->document()->firstBlock();
        QTextCursor end(first);
        end.movePosition(QTextCursor::EndOfBlock);
        const QRect caret = textView->cursorRect(end);
        clickAt(textView->viewport()->mapToGlobal(QPoint(caret.right() + 40, caret.center().y())));
        const int lineEnd = end.position();
        ASSERT_TRUE(waitFor([&] { return textView->hasFocus() && textView->textCursor().position() == lineEnd; }))
            << "caret at " << textView->textCursor().position() << ", keys with "
            << describe(QApplication::focusWidget()).toStdString();
    }
};

// The first shown button of the window's pane bars (the toolbar's among them)
// that `which` picks.
inline PaneToolbarButton *paneBarButton(NoteWindow &w, const std::function<bool(PaneToolbarButton *)> &which)
{
    for (PaneToolbarButton *button : w.view->findChildren<PaneToolbarButton *>())
        if (button->isVisible() && which(button))
            return button;
    return nullptr;
}

inline PaneToolbarButton *paneBarButtonWithTip(NoteWindow &w, const QString &tip)
{
    return paneBarButton(w, [&tip](PaneToolbarButton *button) { return button->toolTip() == tip; });
}

// One whose tooltip starts so: the shortcut a tooltip ends with is left out.
inline PaneToolbarButton *paneBarButtonWithTipStarting(NoteWindow &w, const QString &tipStart)
{
    return paneBarButton(w, [&tipStart](PaneToolbarButton *button) { return button->toolTip().startsWith(tipStart); });
}

} // namespace UnderWindowManager
