#include "editor/DocumentTextMirror.h"
#include "editor/EditorText.h"
#include "editor/HighlightingTextView.h"

#include <QRandomGenerator>
#include <QTextCursor>
#include <QTextDocument>

#include <gtest/gtest.h>

// The text kept between reads equals the document read whole, whatever the
// edits between two reads: typing, deleting across lines, pasting lines with
// every kind of line end, several edits in one undo step, undo and redo, the
// whole text replaced. Readers hold on to some of the texts they read, one
// read or several back, as a colouring pass or a render does: what they hold
// never changes under them.
TEST(DocumentTextMirrorTest, TextKeptBetweenReadsEqualsTheWholeDocument)
{
    HighlightingTextView view;
    view.setDocumentText(QStringLiteral("# Title\n\nfirst line\r\nsecond\rthird\n\n- item\n"));
    QTextDocument *document = view.document();
    const auto wholeText = [document] { return EditorText::fromEditor(document->toRawText()); };
    ASSERT_EQ(view.documentText(), wholeText());

    const QStringList inserts{QStringLiteral("a"), QStringLiteral("\n"), QStringLiteral("word "),
                              QStringLiteral("x\r\ny\rz\n"), QString(QChar::ParagraphSeparator) + QStringLiteral("p"),
                              QStringLiteral("\n\n## New\n\n")};
    QRandomGenerator random(5);
    QList<std::pair<QString, QString>> held; // a text read, and a deep copy of it
    for (int step = 0; step < 400; ++step) {
        const int length = document->characterCount() - 1;
        const auto randomCursor = [&] {
            QTextCursor cursor(document);
            cursor.setPosition(random.bounded(length + 1));
            if (random.bounded(3) == 0)
                cursor.setPosition(std::min(length, cursor.position() + random.bounded(25)), QTextCursor::KeepAnchor);
            return cursor;
        };
        switch (random.bounded(8)) {
        case 0:
            document->undo();
            break;
        case 1:
            document->redo();
            break;
        case 2: {
            // Two places in one undo step.
            QTextCursor first = randomCursor();
            first.beginEditBlock();
            first.insertText(EditorText::toEditor(inserts.at(random.bounded(inserts.size()))));
            QTextCursor second(document);
            second.setPosition(random.bounded(document->characterCount()));
            second.insertText(QStringLiteral("b"));
            first.endEditBlock();
            break;
        }
        case 3:
            if (random.bounded(10) == 0)
                view.setDocumentText(QString(view.documentText()).insert(random.bounded(length + 1), QStringLiteral("c\n")));
            else
                randomCursor().removeSelectedText();
            break;
        default:
            randomCursor().insertText(EditorText::toEditor(inserts.at(random.bounded(inserts.size()))));
            break;
        }
        if (random.bounded(3) == 0) {
            const QString read = view.documentText();
            ASSERT_EQ(read, wholeText()) << "step " << step;
            if (random.bounded(2) == 0)
                held.append({read, QString(read.constData(), read.size())});
            if (held.size() > 3 || (!held.isEmpty() && random.bounded(3) == 0))
                held.removeAt(random.bounded(held.size()));
        }
        for (const auto &[text, copy] : std::as_const(held))
            ASSERT_EQ(text, copy) << "step " << step;
    }
    EXPECT_EQ(view.documentText(), wholeText());
}

// A range of the document reads as the document holds it, line ends as
// paragraph separators, short or long, within one line or across several,
// up to the document's final separator.
TEST(DocumentTextMirrorTest, ARangeReadsAsTheDocumentHoldsIt)
{
    QString longLine;
    while (longLine.size() < 100000)
        longLine += QStringLiteral("long line words ");
    QTextDocument document;
    document.setPlainText(QStringLiteral("first\n\n") + longLine + QStringLiteral("\nshort\n") + longLine + QStringLiteral("\nlast"));
    const QString raw = document.toRawText() + QChar(QChar::ParagraphSeparator);
    ASSERT_EQ(raw.size(), document.characterCount());
    const int second = int(raw.indexOf(QStringLiteral("short")));
    const struct
    {
        int from;
        int to;
    } ranges[] = {{0, 0},           {0, 5},          {0, 6},          {3, 90000},         {7, 7 + int(longLine.size())},
                  {7, second + 2},  {6, 180000},     {second - 1, int(raw.size())}, {0, int(raw.size())},
                  {100, 100 + 65536}, {100, 100 + 65537}};
    for (const auto &range : ranges) {
        const QString read = DocumentTextMirror::range(&document, range.from, range.to);
        EXPECT_TRUE(read == raw.mid(range.from, range.to - range.from)) << range.from << ".." << range.to;
    }
}
