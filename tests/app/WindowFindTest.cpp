/*
 * Drives the find bar of a real, shown document window by keyboard alone. Ctrl+F pressed in the
 * editor opens the bar, letters typed into its field set the current match on the editor's
 * coordinator, and further keys switch to replace mode and close the bar. The steps build on one
 * another, so their order matters.
 */
#include "app/AppDelegate.h"
#include "app/DocumentWindow.h"
#include "editor/MarkdownEditorCoordinator.h"
#include "editor/MarkdownEditorView.h"
#include "platform/UserDefaults.h"
#include "window/FindPanel.h"
#include "window/FindReplace.h"
#include "window/MainWindowView.h"
#include "window/WindowState.h"

#include "TestSupport.h"

#include <QApplication>
#include <QLineEdit>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

TEST(WindowFindTest, CtrlFOpensTheBarAndATypedQueryMarksItsFirstMatch)
{
    QTemporaryDir dir;
    UserDefaults defaults(dir.filePath(QStringLiteral("s.ini")));
    AppDelegate delegate(defaults);
    MainWindowView *view = delegate.openUntitled();
    DocumentWindow *window = delegate.windows().first();
    window->show();
    window->activateWindow();
    // Key events go to the focus widget, which exists only once the window is active.
    ASSERT_TRUE(waitUntil([&] { return view->editorCoordinator() && window->isActiveWindow(); }));
    view->editor()->setContent(QStringLiteral("# Title\n\nSome text with a needle and a NEEDLE.\n"));

    // From the editor, as a user types it.
    view->editor()->setFocus();
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_F, Qt::ControlModifier);
    ASSERT_TRUE(view->state()->showSearchBar());
    auto *panel = view->findChild<FindPanel *>();
    ASSERT_NE(panel, nullptr);
    ASSERT_TRUE(waitUntil([&] { return panel->searchField()->hasFocus(); }));
    QTest::keyClicks(panel->searchField(), QStringLiteral("needle"));
    // "# Title" and two line breaks take 9 characters, "Some text with a " another 17, so the
    // lowercase word starts at 26.
    EXPECT_EQ(view->editorCoordinator()->currentFindMatchRange, (TextRange{26, 6}));

    QTest::keyClick(panel->searchField(), Qt::Key_F, Qt::ControlModifier | Qt::AltModifier);
    EXPECT_TRUE(view->state()->showReplaceMode());
    QTest::keyClick(panel->searchField(), Qt::Key_F, Qt::ControlModifier);
    EXPECT_FALSE(view->state()->showSearchBar());
    EXPECT_FALSE(view->editorCoordinator()->currentFindMatchRange);

    view->state()->setHasUnsavedChanges(false);
    delete window;
}
