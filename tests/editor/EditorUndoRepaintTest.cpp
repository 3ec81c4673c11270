// What the editor shows after an undo is the text it holds: every line whose
// place changed is drawn again, not only the edited one.
#include "editor/HighlightingTextView.h"
#include "editor/MarkdownEditorCoordinator.h"
#include "editor/MarkdownEditorView.h"

#include "RepaintProbe.h"
#include "TestSupport.h"

#include <QTest>

#include <gtest/gtest.h>

TEST(EditorUndoRepaint, UndoingAWrappedInsertionRedrawsTheLinesBelow)
{
    MarkdownEditorView editor(MarkdownEditorView::Configuration{}, {});
    editor.setContent(QStringLiteral("# Garden notes\n\nThe roses came up early this year and the tulips followed.\n"
                                     "We planted three rows of beans by the fence at the end of March.\n"
                                     "The apple tree needs pruning.\nLast line here.\n"));
    editor.resize(420, 500);
    editor.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&editor));
    HighlightingTextView *text = editor.textView();
    text->setFocus();
    QTextCursor cursor = text->textCursor();
    cursor.setPosition(0);
    text->setTextCursor(cursor);
    settleRepaints();

    // An image link long enough to wrap the first line over several rows.
    QTest::keyClicks(text, QStringLiteral("![a picture of the garden](images/garden-spring.png)"));
    const auto coloured = [&] {
        return waitUntil([&] { return !editor.coordinator()->isHighlightingPending(); }) && (settleRepaints(), true);
    };
    ASSERT_TRUE(coloured());
    ASSERT_TRUE(windowShowsAsDrawn(text->viewport()));

    QTest::keyClick(text, Qt::Key_Z, Qt::ControlModifier);
    ASSERT_TRUE(text->documentText().startsWith(QStringLiteral("# Garden notes\n")));
    ASSERT_TRUE(coloured());
    EXPECT_TRUE(windowShowsAsDrawn(text->viewport()));

    QTest::keyClick(text, Qt::Key_Z, Qt::ControlModifier | Qt::ShiftModifier);
    ASSERT_TRUE(coloured());
    EXPECT_TRUE(windowShowsAsDrawn(text->viewport()));
}
