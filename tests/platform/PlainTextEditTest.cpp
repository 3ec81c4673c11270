/*
 * Sends real Ctrl+V key events to the field and checks that a clipboard holding no format leaves
 * the text alone.
 */
#include "platform/PlainTextEdit.h"

#include <QApplication>
#include <QClipboard>
#include <QKeyEvent>
#include <QMimeData>

#include <gtest/gtest.h>

TEST(PlainTextEditTest, PastingDataOfNoFormatInsertsNothing)
{
    PlainTextEdit field;
    field.setPlainText(QStringLiteral("kept"));
    field.moveCursor(QTextCursor::End);
    const auto pasteKey = [&field] {
        QKeyEvent event(QEvent::KeyPress, Qt::Key_V, Qt::ControlModifier);
        QApplication::sendEvent(&field, &event);
    };
    // The clipboard takes ownership of the QMimeData, so nothing here deletes it.
    QApplication::clipboard()->setMimeData(new QMimeData);
    pasteKey();
    EXPECT_EQ(field.toPlainText(), QStringLiteral("kept"));

    // Pasting again shows that the empty paste left the cursor at the end.
    QApplication::clipboard()->setText(QStringLiteral(" and pasted"));
    pasteKey();
    EXPECT_EQ(field.toPlainText(), QStringLiteral("kept and pasted"));
}
