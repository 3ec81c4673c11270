#pragma once

#include "app/AppDelegate.h"
#include "app/DocumentWindow.h"
#include "platform/UserDefaults.h"
#include "window/MainWindowView.h"
#include "window/WindowActions.h"
#include "window/WindowState.h"

#include "TestSupport.h"

#include <QAction>
#include <QMenu>
#include <QMenuBar>
#include <QTemporaryDir>

#include <gtest/gtest.h>

// One untitled document in a shown, active window of its own shell, with a
// settings store of its own; the key window's actions are the document's.
// Closing forgets unsaved changes, so no question holds the test up.
struct ShownDocumentWindow
{
    QTemporaryDir dir;
    UserDefaults defaults{dir.filePath(QStringLiteral("s.ini"))};
    AppDelegate delegate{defaults};
    MainWindowView *view = nullptr;
    DocumentWindow *window = nullptr;

    ShownDocumentWindow()
    {
        view = delegate.openUntitled();
        window = delegate.windows().first();
        window->show();
        window->activateWindow();
        EXPECT_TRUE(waitUntil([&] { return view->editorCoordinator() && window->isActiveWindow(); }));
        EXPECT_TRUE(waitUntil([&] { return KeyWindowActions::instance().current() == view->windowActions(); }));
    }
    ~ShownDocumentWindow()
    {
        for (DocumentWindow *open : delegate.windows()) {
            for (MainWindowView *tab : open->views())
                tab->state()->setHasUnsavedChanges(false);
            delete open;
        }
    }

    // The menu of the window's menu bar titled `title` ("&File"), if any.
    QMenu *menu(const QString &title) const
    {
        for (QAction *action : window->menuBar()->actions())
            if (action->menu() && action->text() == title)
                return action->menu();
        return nullptr;
    }
};
