/*
 * Checks that replacing many ranges at once acts as one edit: one change notification, one undo
 * step and a caret after the first replacement. Ranges are start and length pairs counted in the
 * text with its original line ends.
 */
#include "EditorInsertionFixture.h"

#include <gtest/gtest.h>

TEST(FindReplaceRangesTest, AllRangesAreOneEditOneHandOverAndOneUndo)
{
    // The \r\n counts as two characters, so the second match starts at 5 rather than 4; the others
    // start at 13 and 17, and the text is 20 long.
    const QString original = QStringLiteral("cat\r\ncat and CAT\ncat");
    EditorInsertionFixture editor(original);
    const QList<TextRange> matches = {{0, 3}, {5, 3}, {13, 3}, {17, 3}};
    for (const TextRange &match : matches)
        EXPECT_EQ(editor.coordinator().textInRange(match).compare(QStringLiteral("cat"), Qt::CaseInsensitive), 0);
    EXPECT_EQ(editor.coordinator().textInRange({3, 2}), QStringLiteral("\r\n")) << "line ends in their own form";
    EXPECT_TRUE(editor.coordinator().textInRange({18, 5}).isEmpty()) << "past the end";

    // In any order, with one range past the end of the text.
    const int replaced = editor.coordinator().replaceRanges({{5, 3}, {17, 3}, {0, 3}, {13, 3}, {40, 3}},
                                                            QStringLiteral("dog"));
    // The range starting at 40 lies beyond the text and is skipped without cancelling the other
    // four.
    EXPECT_EQ(replaced, 4);
    EXPECT_EQ(editor.text(), QStringLiteral("dog\r\ndog and dog\ndog"));
    EXPECT_EQ(editor.changes.size(), 1) << "the text is handed over once";
    // First means first in the text, not in the call: the range passed first starts at 5 and would
    // have left the caret at 8.
    EXPECT_EQ(editor.selection(), (TextRange{3, 0})) << "caret after the first replacement";

    editor.undo();
    EXPECT_EQ(editor.text(), original) << "one undo restores every replacement";
}

TEST(FindReplaceRangesTest, AReadOnlyEditorReplacesNothing)
{
    EditorInsertionFixture editor(QStringLiteral("cat"));
    editor.textView().setReadOnly(true);
    EXPECT_EQ(editor.coordinator().replaceRanges({{0, 3}}, QStringLiteral("dog")), 0);
    EXPECT_EQ(editor.text(), QStringLiteral("cat"));
}
