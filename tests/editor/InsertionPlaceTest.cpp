#include "editor/AIAnswerLanding.h"
#include "editor/InsertionPlace.h"

#include "document/InlineHtmlComment.h"
#include "document/MarkdownParser.h"

#include "QStringPrinter.h"

#include <QStringList>

#include <gtest/gtest.h>

#include <algorithm>
#include <optional>

namespace {

// A note with its caret where "^" stands.
struct Note
{
    QString text;
    TextRange caret;

    explicit Note(QString marked)
    {
        const int at = int(marked.indexOf(QLatin1Char('^')));
        text = marked.remove(at, 1);
        caret = {at, 0};
    }
};

// Makes `edits` in `text`, as the editor does.
void apply(QString &text, const QList<AIAnswerLanding::Edit> &edits)
{
    for (const AIAnswerLanding::Edit &edit : edits)
        text.replace(edit.range.location, edit.range.length, edit.text);
}

// `text` after `words` went in on lines of their own at `selection`; taking
// out what went in and putting back what was replaced gives `text` back byte
// for byte, as the undo pill does. `caret` is where the caret ends.
QString onOwnLines(const QString &text, TextRange selection, const QString &words, int *caret = nullptr)
{
    AIAnswerLanding landing(text, selection);
    QString note = text;
    apply(note, landing.take(words));
    apply(note, landing.finish());
    const TextRange put = landing.landed();
    const TextRange replaced = landing.replaced();
    EXPECT_EQ(QString(note).replace(put.location, put.length, text.mid(replaced.location, replaced.length)), text);
    if (caret)
        *caret = landing.caret();
    return note;
}

// An answer at the caret of `note`.
QString answered(const Note &note)
{
    return onOwnLines(note.text, note.caret, QStringLiteral("An answer."));
}

// " said" and " words" dictated at the caret of `note`, as the window puts
// them in: the first where InsertionPlace says, the second going on from
// where the first ended.
QString dictated(const Note &note)
{
    QString text = note.text;
    TextRange selection = note.caret;
    std::optional<int> end;
    for (const QString &segment : {QStringLiteral(" said"), QStringLiteral(" words")}) {
        const InsertionPlace place = end ? InsertionPlace::goingOn(text, *end)
                                         : InsertionPlace::forDictation(text, selection);
        const QString words = place.fitted(segment, text);
        int caret = 0;
        if (place.separation == InsertionPlace::Separation::inSentence) {
            text.replace(place.target.location, place.target.length, words);
            caret = place.target.location + int(words.size());
        } else {
            text = onOwnLines(text, selection, words, &caret);
        }
        selection = {caret, 0};
        end = caret;
    }
    return text;
}

// The HTML comments the preview's parser finds in `text`.
QStringList commentsOf(const QString &text)
{
    return InlineHtmlComment::commentsIn(MarkdownParser().parse(text).nodes);
}

// The quotes and lists of `nodes`, nested, each list with its items.
QString containersOf(const MarkdownNodes &nodes)
{
    QString shape;
    for (const MarkdownNode &node : nodes) {
        if (node.kind == MarkdownNode::Kind::blockquote)
            shape += QStringLiteral("quote(") + containersOf(node.content) + QLatin1Char(')');
        if (node.kind != MarkdownNode::Kind::unorderedList && node.kind != MarkdownNode::Kind::orderedList)
            continue;
        shape += QStringLiteral("list(");
        for (const MarkdownNodes &item : node.items)
            shape += QStringLiteral("item(") + containersOf(item) + QLatin1Char(')');
        shape += QLatin1Char(')');
    }
    return shape;
}

QString containersOf(const QString &text)
{
    return containersOf(MarkdownParser().parse(text).nodes);
}

// The plain text of each top-level block of `text`.
QStringList blocksOf(const QString &text)
{
    QStringList blocks;
    for (const MarkdownNode &node : MarkdownParser().parse(text).nodes)
        blocks << node.plainText();
    return blocks;
}

} // namespace

// Words dictated on a line of no words would join the block above or below
// it: they form a paragraph of their own, set apart by blank lines, and the
// blocks around them stay as they were.
TEST(InsertionPlaceTest, DictationOnALineOfNoWordsFormsAParagraphOfItsOwn)
{
    struct Case {
        const char *what;
        QString note;
        QString expected;
    };
    const Case cases[] = {
        {"the empty line between two paragraphs", QStringLiteral("First para.\n^\nSecond para."),
         QStringLiteral("First para.\n\nsaid words\n\nSecond para.")},
        {"the first of two empty lines between paragraphs", QStringLiteral("One.\n^\n\nTwo."),
         QStringLiteral("One.\n\nsaid words\n\nTwo.")},
        {"the second of two empty lines between paragraphs", QStringLiteral("One.\n\n^\nTwo."),
         QStringLiteral("One.\n\nsaid words\n\nTwo.")},
        {"a line of spaces between paragraphs", QStringLiteral("One.\n  ^\nTwo."),
         QStringLiteral("One.\n\nsaid words\n  \nTwo.")},
        {"between a closed fence and a paragraph", QStringLiteral("```\ncode\n```\n^\nPara."),
         QStringLiteral("```\ncode\n```\n\nsaid words\n\nPara.")},
        {"below a closed fence at the end", QStringLiteral("```\ncode\n```\n^"),
         QStringLiteral("```\ncode\n```\n\nsaid words\n")},
        {"the empty first line of the note", QStringLiteral("^\nFirst para."),
         QStringLiteral("said words\n\nFirst para.")},
        {"the empty last line of the note", QStringLiteral("Last para.\n^"),
         QStringLiteral("Last para.\n\nsaid words\n")},
        {"an empty note", QStringLiteral("^"), QStringLiteral("said words")},
        {"the empty line after a list", QStringLiteral("- item\n^\nPara."),
         QStringLiteral("- item\n\nsaid words\n\nPara.")},
        {"the second empty line after a list", QStringLiteral("- item\n\n^\nPara."),
         QStringLiteral("- item\n\nsaid words\n\nPara.")},
        {"the empty line after a heading", QStringLiteral("# Title\n^\nPara."),
         QStringLiteral("# Title\n\nsaid words\n\nPara.")},
        {"the empty line after a setext heading", QStringLiteral("Title\n=====\n^\nPara."),
         QStringLiteral("Title\n=====\n\nsaid words\n\nPara.")},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        const Note note(c.note);
        const QString landed = dictated(note);
        EXPECT_EQ(landed, c.expected);
        // The note's blocks, and one more of just the words.
        QStringList blocks = blocksOf(note.text);
        const QStringList after = blocksOf(landed);
        const qsizetype at = after.indexOf(QStringLiteral("said words"));
        ASSERT_GE(at, 0);
        blocks.insert(at, QStringLiteral("said words"));
        EXPECT_EQ(after, blocks);
    }
}

// A caret inside an HTML comment among a line's words stands after the
// comment, for an answer and for dictation alike: the comment stays whole,
// hidden on the page. A "<!--" the parser reads as no comment holds nothing.
TEST(InsertionPlaceTest, AnswersAndDictationAtACaretInsideAnInlineCommentGoAfterIt)
{
    struct Case {
        const char *what;
        QString note;
        QString answered;
        QString dictated;
    };
    const QString afterAnswer = QStringLiteral("Para with <!-- inline note -->\n\nAn answer.\n\ncomment.");
    const QString afterDictation = QStringLiteral("Para with <!-- inline note --> said words comment.");
    const Case cases[] = {
        {"at the comment's start", QStringLiteral("Para with <!--^ inline note --> comment."), afterAnswer,
         afterDictation},
        {"inside its opening marker", QStringLiteral("Para with <!^-- inline note --> comment."), afterAnswer,
         afterDictation},
        {"in its middle", QStringLiteral("Para with <!-- inline ^note --> comment."), afterAnswer, afterDictation},
        {"just before its \"-->\"", QStringLiteral("Para with <!-- inline note ^--> comment."), afterAnswer,
         afterDictation},
        {"inside its \"-->\"", QStringLiteral("Para with <!-- inline note -^-> comment."), afterAnswer,
         afterDictation},
        {"just after it", QStringLiteral("Para with <!-- inline note -->^ comment."), afterAnswer, afterDictation},
        {"at the end of the line", QStringLiteral("Para with <!-- inline ^note -->\n\nNext."),
         QStringLiteral("Para with <!-- inline note -->\n\nAn answer.\n\nNext."),
         QStringLiteral("Para with <!-- inline note --> said words\n\nNext.")},
        {"over two lines of a quote", QStringLiteral("> Para with <!-- a\n> no^te --> end."),
         QStringLiteral("> Para with <!-- a\n> note -->\n>\n> An answer.\n>\n> end."),
         QStringLiteral("> Para with <!-- a\n> note --> said words end.")},
        {"in a list item", QStringLiteral("- Item <!-- a ^note --> end.\n"),
         QStringLiteral("- Item <!-- a note -->\n\n  An answer.\n\n  end.\n"),
         QStringLiteral("- Item <!-- a note --> said words end.\n")},
        {"in a heading", QStringLiteral("# Title <!-- a ^note --> end\n\nPara."),
         QStringLiteral("# Title <!-- a note --> end\n\nAn answer.\n\nPara."),
         QStringLiteral("# Title <!-- a note --> said words end\n\nPara.")},
        {"in a table cell", QStringLiteral("| a <!-- n^ --> | b |\n|---|---|\n| 1 | 2 |\n"),
         QStringLiteral("| a <!-- n --> | b |\n|---|---|\n| 1 | 2 |\n\nAn answer.\n"),
         QStringLiteral("| a <!-- n --> said words | b |\n|---|---|\n| 1 | 2 |\n")},
        {"just before it", QStringLiteral("Para with^ <!-- inline note --> comment."),
         QStringLiteral("Para with\n\nAn answer.\n\n<!-- inline note --> comment."),
         QStringLiteral("Para with said words <!-- inline note --> comment.")},
        {"between two comments", QStringLiteral("A <!-- one --> b ^c <!-- two --> d."),
         QStringLiteral("A <!-- one --> b\n\nAn answer.\n\nc <!-- two --> d."),
         QStringLiteral("A <!-- one --> b said words c <!-- two --> d.")},
        {"after a \"<!--\" never closed", QStringLiteral("Para with <!-- open ^note\n\nNext -->."),
         QStringLiteral("Para with <!-- open\n\nAn answer.\n\nnote\n\nNext -->."),
         QStringLiteral("Para with <!-- open said words note\n\nNext -->.")},
        {"in a code span", QStringLiteral("Run `<!-- a ^b -->` now."),
         QStringLiteral("Run `<!-- a\n\nAn answer.\n\nb -->` now."),
         QStringLiteral("Run `<!-- a said words b -->` now.")},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        const Note note(c.note);
        const QString answer = answered(note);
        EXPECT_EQ(answer, c.answered);
        const QString dictation = dictated(note);
        EXPECT_EQ(dictation, c.dictated);
        // Every comment the page hid, it still hides, whole (in a block of
        // raw HTML of its own where the answer left it at a line's start).
        const auto hides = [](const QString &landed, const QString &comment) {
            const QStringList comments = commentsOf(landed);
            return std::any_of(comments.begin(), comments.end(),
                               [&](const QString &html) { return html.contains(comment); });
        };
        for (const QString &comment : commentsOf(note.text)) {
            EXPECT_TRUE(hides(answer, comment)) << qPrintable(comment);
            EXPECT_TRUE(hides(dictation, comment)) << qPrintable(comment);
        }
    }
}

// On a line blank past its markers inside a quote or a list item that goes
// on below it, an answer and dictated words form a paragraph of the quote or
// the item: typed on the line they would join the paragraph above or below,
// and at the top level they would cut the quote or the list in two. Between
// two items of a list they are a paragraph of the item above, so that the
// list stays one.
TEST(InsertionPlaceTest, AnswersAndDictationOnABlankLineInsideAQuoteOrAnItemStayInIt)
{
    struct Case {
        const char *what;
        QString note;
        // With "%1" for the words.
        QString expected;
    };
    const Case cases[] = {
        {"the \">\" line between two paragraphs of a quote", QStringLiteral("> quote one\n>^\n> quote two"),
         QStringLiteral("> quote one\n>\n> %1\n>\n> quote two")},
        {"the start of that line", QStringLiteral("> quote one\n^>\n> quote two"),
         QStringLiteral("> quote one\n>\n> %1\n>\n> quote two")},
        {"that line with a space after its \">\"", QStringLiteral("> quote one\n> ^\n> quote two\n"),
         QStringLiteral("> quote one\n> \n> %1\n>\n> quote two\n")},
        {"the first of two such lines", QStringLiteral("> one\n>^\n>\n> two"),
         QStringLiteral("> one\n>\n> %1\n>\n> two")},
        {"the empty line inside a list item", QStringLiteral("- item one\n^\n  more of one\n- item two"),
         QStringLiteral("- item one\n\n  %1\n\n  more of one\n- item two")},
        {"the empty line inside an ordered item", QStringLiteral("1. one\n^\n   two\n\nAfter."),
         QStringLiteral("1. one\n\n   %1\n\n   two\n\nAfter.")},
        {"the \">\" line of a quote in a list item", QStringLiteral("- item\n  > one\n  >^\n  > two\n"),
         QStringLiteral("- item\n  > one\n  >\n  > %1\n  >\n  > two\n")},
        {"the empty line of an item in a quote", QStringLiteral("> - one\n>^\n>   two\n"),
         QStringLiteral("> - one\n>\n>   %1\n>\n>   two\n")},
        {"the \">\" line between two items of a list in a quote", QStringLiteral("> - one\n>^\n> - two"),
         QStringLiteral("> - one\n>\n>   %1\n>\n> - two")},
        {"the start of that line", QStringLiteral("> - one\n^>\n> - two\n"),
         QStringLiteral("> - one\n>\n>   %1\n>\n> - two\n")},
        {"that line between two items of an ordered list", QStringLiteral("> 1. one\n> ^\n> 2. two\n\nAfter."),
         QStringLiteral("> 1. one\n> \n>    %1\n>\n> 2. two\n\nAfter.")},
        {"the empty line between two items", QStringLiteral("- one\n^\n- two"),
         QStringLiteral("- one\n\n  %1\n\n- two")},
        {"the empty line between two items of a nested list", QStringLiteral("- top\n  - one\n^\n  - two\n- next"),
         QStringLiteral("- top\n  - one\n\n    %1\n\n  - two\n- next")},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        const Note note(c.note);
        const QString answer = answered(note);
        EXPECT_EQ(answer, c.expected.arg(QStringLiteral("An answer.")));
        const QString dictation = dictated(note);
        EXPECT_EQ(dictation, c.expected.arg(QStringLiteral("said words")));
        // The quote or the list stays one block, its paragraphs kept, and
        // every list inside keeps its items.
        const auto kinds = [](const QString &text) {
            QList<MarkdownNode::Kind> kinds;
            for (const MarkdownNode &node : MarkdownParser().parse(text).nodes)
                kinds << node.kind;
            return kinds;
        };
        EXPECT_EQ(kinds(answer), kinds(note.text)) << qPrintable(answer);
        EXPECT_EQ(kinds(dictation), kinds(note.text)) << qPrintable(dictation);
        EXPECT_EQ(containersOf(answer), containersOf(note.text)) << qPrintable(answer);
        EXPECT_EQ(containersOf(dictation), containersOf(note.text)) << qPrintable(dictation);
    }
}

// An answer of several lines or a voice note in place of words selected
// inside a comment among a line's words goes after the comment and leaves
// the words as they were, as in code: cut there, both halves of the comment
// would show as text.
TEST(InsertionPlaceTest, AnswersOverASelectionInsideAnInlineCommentGoAfterItAndKeepIt)
{
    struct Case {
        const char *what;
        // The selection between "«" and "»".
        QString note;
        // With "%1" for what went in, each line after its first starting
        // with `prefix` (a blank one with `prefix` up to its last mark).
        QString expected;
        QString prefix = {};
    };
    const Case cases[] = {
        {"a word of the comment", QStringLiteral("Para with <!-- \u00abinline\u00bb note --> comment."),
         QStringLiteral("Para with <!-- inline note -->\n\n%1\n\ncomment.")},
        {"from its \"<\" into it", QStringLiteral("Para with \u00ab<!-- inline\u00bb note --> comment."),
         QStringLiteral("Para with <!-- inline note -->\n\n%1\n\ncomment.")},
        {"its end marker", QStringLiteral("Para with <!-- inline note \u00ab-->\u00bb comment."),
         QStringLiteral("Para with <!-- inline note -->\n\n%1\n\ncomment.")},
        {"over its two lines", QStringLiteral("Para with <!-- \u00abinline\nnote\u00bb --> comment.\n"),
         QStringLiteral("Para with <!-- inline\nnote -->\n\n%1\n\ncomment.\n")},
        {"over its two lines in a quote", QStringLiteral("> Para <!-- \u00aba\n> b\u00bb --> end.\n\nAfter."),
         QStringLiteral("> Para <!-- a\n> b -->\n>\n> %1\n>\n> end.\n\nAfter."), QStringLiteral("> ")},
        {"at the end of a list item's line", QStringLiteral("- Item <!-- a \u00abnote\u00bb -->\n- Next"),
         QStringLiteral("- Item <!-- a note -->\n\n  %1\n\n- Next"), QStringLiteral("  ")},
    };
    const QString answer = QStringLiteral("First para.\n\nSecond para.");
    const QString voiceNote = QStringLiteral("**Voice 1**\n![[audio/Voice 1.m4a]]");
    for (const Case &c : cases) {
        QString text = c.note;
        const int open = int(text.indexOf(QChar(0xab)));
        text.remove(open, 1);
        const int close = int(text.indexOf(QChar(0xbb)));
        text.remove(close, 1);
        const TextRange selection{open, close - open};
        for (const QString &words : {answer, voiceNote}) {
            SCOPED_TRACE(std::string(c.what) + ", " + qPrintable(words.left(6)));
            QStringList lines = words.split(QLatin1Char('\n'));
            for (qsizetype i = 1; i < lines.size(); ++i)
                lines[i] = lines[i].isEmpty() ? QString(c.prefix).remove(QLatin1Char(' ')) : c.prefix + lines[i];
            const QString expected = QString(c.expected).replace(QLatin1String("%1"), lines.join(QLatin1Char('\n')));
            const QString landed = onOwnLines(text, selection, words);
            EXPECT_EQ(landed, expected);
            // Typed as it comes, the answer moves after the comment at its
            // first line break and gives the selection back.
            AIAnswerLanding streamed(text, selection);
            QString note = text;
            const QStringList pieces = words.split(QLatin1Char('\n'));
            for (qsizetype i = 0; i < pieces.size(); ++i)
                apply(note, streamed.take(i == 0 ? pieces[i] : QLatin1Char('\n') + pieces[i]));
            apply(note, streamed.finish());
            EXPECT_EQ(note, expected);
            EXPECT_EQ(commentsOf(landed), commentsOf(text));
        }
    }
}
