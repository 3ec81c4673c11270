#pragma once

#include "ai/engine/AIChatViewModel.h"
#include "ai/panel/AIPanelView.h"
#include "app/AppDelegate.h"
#include "app/DocumentWindow.h"
#include "platform/UserDefaults.h"
#include "editor/HighlightingTextView.h"
#include "editor/MarkdownEditorCoordinator.h"
#include "window/MainWindowView.h"
#include "window/SideColumnController.h"
#include "window/SideColumnView.h"
#include "window/SlotHost.h"
#include "window/WindowActions.h"
#include "window/WindowState.h"

#include "TestSupport.h"

#include <QAction>
#include <QMenu>
#include <QMenuBar>
#include <QTemporaryDir>
#include <QTest>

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

    // Opens the AI panel as a user does, with its shortcut from the editor
    // (a window starts as the last one was left, so it is closed first).
    AIPanelView *openAIPanel() const
    {
        auto *panel = qobject_cast<AIPanelView *>(view->sideColumnView()->aiContent()->content());
        if (!panel)
            return nullptr;
        if (view->chat()->isPanelVisible())
            view->sideColumn()->hideSideColumn();
        EXPECT_TRUE(waitUntil([&] { return !panel->isVisible(); }));
        view->editorCoordinator()->textView()->setFocus();
        QTest::keyClick(window, Qt::Key_A, Qt::ControlModifier | Qt::ShiftModifier);
        EXPECT_TRUE(waitUntil([&] { return panel->isVisible(); }));
        return panel;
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
