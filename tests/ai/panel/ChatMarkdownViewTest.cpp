/*
 * Checks how a Markdown reply becomes a text document and how the chat view behaves over it: block
 * formats, which links stay live, keyboard and mouse on links, wrapping of code, and one document
 * shown in two views. Tests of the view call setContent() and then read its QTextDocument, finding
 * blocks by their text and links by their character format. The hostile replies go through the
 * parser and builder directly, so that a document subclass can count the resources asked for.
 * Where vault links matter, the candidate table is set before the content.
 */
#include "ai/panel/ChatMarkdownBuilder.h"
#include "ai/panel/ChatMarkdownView.h"
#include "document/MarkdownParser.h"

#include <QAbstractTextDocumentLayout>
#include <QFontDatabase>
#include <QMouseEvent>
#include <QTest>
#include <QTextBlock>
#include <QTextDocumentFragment>
#include <QTextList>
#include <QTextTable>

#include <gtest/gtest.h>

namespace {

// Builds the table from relative paths alone. Each file is given the extension md whatever its
// path says, so pass only paths of notes.
std::shared_ptr<const ChatVaultLinks::CandidateTable> vaultOf(const QStringList &paths)
{
    QList<VaultFile> files;
    for (const QString &p : paths) {
        VaultFile f;
        f.relativePath = p;
        f.ext = QStringLiteral("md");
        files << f;
    }
    return std::make_shared<const ChatVaultLinks::CandidateTable>(files);
}

// Every live link of the document, in order.
QStringList anchorsOf(const QTextDocument &document)
{
    QStringList anchors;
    for (QTextBlock block = document.begin(); block.isValid(); block = block.next()) {
        // A fragment is a run of text in one format, so a link with mixed formatting arrives here
        // in several pieces.
        for (auto it = block.begin(); !it.atEnd(); ++it) {
            const QTextCharFormat f = it.fragment().charFormat();
            if (f.isAnchor())
                anchors << f.anchorHref();
        }
    }
    // Folds the pieces of one link together. Two separate links to the same address also count
    // once.
    anchors.removeDuplicates();
    return anchors;
}

// Also walks table cells: QTextDocument::begin..end visits their blocks too.
QTextBlock blockWithText(const QTextDocument &document, const QString &text)
{
    // Compares the whole text of a block, not a part of it, and the first match wins.
    for (QTextBlock block = document.begin(); block.isValid(); block = block.next()) {
        if (block.text() == text)
            return block;
    }
    // An invalid block, so callers check isValid() before they rely on the result.
    return {};
}

// The view shown and given the keys, then Tab and Return as the user
// presses them: how many links that opened (-1 when the view never showed).
int openedByTabAndReturn(ChatMarkdownView &view)
{
    view.resize(360, 100);
    view.show();
    // Keys sent before the window is exposed might not arrive, and a 0 would then look like a
    // reply without links; hence the separate -1.
    if (!QTest::qWaitForWindowExposed(&view))
        return -1;
    view.setFocus();
    int opened = 0;
    QObject::connect(&view, &ChatMarkdownView::linkActivated, &view, [&opened] { ++opened; });
    // Tab moves to the first link and Return opens it. With no link to reach, the count stays 0.
    QTest::keyClick(&view, Qt::Key_Tab);
    QTest::keyClick(&view, Qt::Key_Return);
    return opened;
}

} // namespace

TEST(ChatMarkdownView, EmptyAndBlankRepliesShowNothing)
{
    ChatMarkdownView view;
    for (const QString &text : {QString(), QStringLiteral("\n\n  \n")}) {
        view.setContent(text);
        EXPECT_TRUE(view.document()->toPlainText().isEmpty());
    }
}

TEST(ChatMarkdownView, BuildsBlocksByKind)
{
    ChatMarkdownView view;
    // One reply holds all the kinds checked below. Each block is found again by its text, so these
    // texts have to stay distinct.
    view.setContent(QStringLiteral("# Big\n\n### Small\n\n5. five\n6. six\n\n"
                                   "- outer\n  - inner\n\n```json\n\n{\"a\": 1}\n\n```\n\n"
                                   "***both*** ~~gone~~ `code`\n\n> quoted\n\n"
                                   "| H | I |\n|---|---|\n| c | d |\n"));
    const QTextDocument &doc = *view.document();

    const QTextBlock big = blockWithText(doc, QStringLiteral("Big"));
    ASSERT_TRUE(big.isValid());
    // The size is read from the block's format and the weight from its first run of text. A
    // first-level heading is bold, a third-level one only demi-bold.
    EXPECT_EQ(big.charFormat().font().pointSizeF(), 20);
    EXPECT_EQ(big.begin().fragment().charFormat().fontWeight(), QFont::Bold);
    EXPECT_EQ(blockWithText(doc, QStringLiteral("Small")).begin().fragment().charFormat().fontWeight(),
              QFont::DemiBold);

    // Counts from the number written.
    EXPECT_TRUE(blockWithText(doc, QStringLiteral("5. five")).isValid());
    // The number is part of the block's text and not a marker drawn by a QTextList, which would
    // not show up in text().
    EXPECT_TRUE(blockWithText(doc, QStringLiteral("6. six")).isValid());

    const QTextBlock inner = blockWithText(doc, QStringLiteral("inner"));
    // Bullets do use a QTextList. Fatal on failure, because the next line dereferences it.
    ASSERT_TRUE(inner.textList());
    EXPECT_GT(inner.textList()->format().indent(), blockWithText(doc, QStringLiteral("outer")).textList()->format().indent());

    // The language named on the fence is shown as a block of its own.
    EXPECT_TRUE(blockWithText(doc, QStringLiteral("json")).isValid());
    const QTextBlock code = blockWithText(doc, QStringLiteral("{\"a\": 1}"));
    ASSERT_TRUE(code.isValid()); // blank lines at both ends are gone
    // In the code font the program chose, whatever face the machine's fonts give it.
    const QTextCharFormat codeFormat = code.begin().fragment().charFormat();
    EXPECT_TRUE(codeFormat.fontFixedPitch());
    EXPECT_EQ(codeFormat.fontStyleHint(), QFont::TypeWriter);
    EXPECT_EQ(codeFormat.font().family(), QFontDatabase::systemFont(QFontDatabase::FixedFont).family());

    // The three runs share one block, and their Markdown marks are gone from its text.
    const QTextBlock inlines = blockWithText(doc, QStringLiteral("both gone code"));
    ASSERT_TRUE(inlines.isValid());
    auto fragment = inlines.begin().fragment();
    EXPECT_TRUE(fragment.charFormat().fontItalic()); // the outer emphasis wins
    // CommonMark reads three asterisks as strong inside emphasis, so italic is the outer format
    // and bold the one dropped.
    EXPECT_NE(fragment.charFormat().fontWeight(), QFont::Bold);

    const QTextBlock quoted = blockWithText(doc, QStringLiteral("quoted"));
    // The depth is a custom property on the block format: one ">" gives 1.
    EXPECT_EQ(quoted.blockFormat().intProperty(ChatMarkdownBuilder::quoteDepthProperty), 1);

    const QTextBlock header = blockWithText(doc, QStringLiteral("H"));
    ASSERT_TRUE(header.isValid());
    EXPECT_EQ(header.begin().fragment().charFormat().fontWeight(), QFont::Bold);
    EXPECT_TRUE(blockWithText(doc, QStringLiteral("d")).isValid()); // cells stay apart
}

TEST(ChatMarkdownView, VaultAndWebLinksOnly)
{
    ChatMarkdownView view;
    // Only the file name is written in the reply; the table is what turns plan.md into
    // notes/plan.md in the link's address.
    view.setCandidates(vaultOf({QStringLiteral("notes/plan.md")}));
    view.setContent(QStringLiteral("see plan.md, [x](file:///etc/passwd), [site](https://example.com)"));
    EXPECT_EQ(anchorsOf(*view.document()),
              (QStringList{QStringLiteral("tallowpress://vault/notes/plan.md"), QStringLiteral("https://example.com")}));
    // The vault link is shown without its extension, and the refused file link keeps its text but
    // loses its address.
    EXPECT_EQ(view.document()->toPlainText(), QStringLiteral("see plan, x, site"));
    // Set on the block as a whole, not on the run of text that is the link.
    EXPECT_TRUE(view.document()->begin().blockFormat().boolProperty(ChatMarkdownBuilder::holdsLinkProperty));
}

// A link whose text draws nothing cannot be seen or clicked: it is no link,
// so the keyboard cannot reach it either and Return opens nothing.
TEST(ChatMarkdownView, LinksWithNothingToShowAreText)
{
    const struct
    {
        const char *what;
        QString text;
    } invisible[] = {
        {"zero-width space", QStringLiteral("\u200b")},
        {"spaces", QStringLiteral("\u00a0 \u2003")},
        {"joiners and word joiner", QStringLiteral("\u200c\u200d\u2060")},
        {"direction marks", QStringLiteral("\u200e\u200f\u2067\u2069")},
        {"byte order mark", QStringLiteral("\ufeff")},
        {"soft hyphen", QStringLiteral("\u00ad")},
        {"Hangul filler", QStringLiteral("\u3164")},
        {"blank Braille pattern", QStringLiteral("\u2800")},
        {"variation selector", QStringLiteral("\ufe0f")},
        {"tag characters", QString::fromUcs4(U"\U000E0041\U000E0042")},
        {"emphasis around a zero-width space", QStringLiteral("*\u200b*")},
    };
    for (const auto &row : invisible) {
        // Names the row in a failure message, where the text itself could not be seen.
        SCOPED_TRACE(row.what);
        ChatMarkdownView view;
        // Visible words on both sides keep the block from being empty, so only the link's own text
        // is on trial.
        view.setContent(QStringLiteral("before [") + row.text + QStringLiteral("](https://example.org/x) after"));
        EXPECT_TRUE(anchorsOf(*view.document()).isEmpty());
        EXPECT_FALSE(view.document()->begin().blockFormat().boolProperty(ChatMarkdownBuilder::holdsLinkProperty));

        EXPECT_EQ(openedByTabAndReturn(view), 0);
        // No selection either: Tab has not settled on something the reader cannot see.
        EXPECT_FALSE(view.textCursor().hasSelection());
    }
    // A link with a word beside the blanks stays a link, and the keyboard opens it.
    ChatMarkdownView view;
    view.setContent(QStringLiteral("before [\u200bsite](https://example.org/x) after"));
    EXPECT_EQ(anchorsOf(*view.document()), QStringList{QStringLiteral("https://example.org/x")});
    EXPECT_EQ(openedByTabAndReturn(view), 1);
}

// Counts the resources a document asks for and then lets the base class answer, so that counting
// does not change the outcome.
class RecordingDocument : public ChatMarkdownBuilder::ReplyDocument
{
public:
    using ReplyDocument::ReplyDocument;
    mutable int asked = 0;

protected:
    // QTextDocument calls this for a resource it does not hold yet, such as an image met during
    // layout.
    QVariant loadResource(int type, const QUrl &name) override
    {
        ++asked;
        return ReplyDocument::loadResource(type, name);
    }
};

// Replies with scripts, images, styles and foreign schemes must cause no loading and leave no link
// outside the accepted kinds.
TEST(ChatMarkdownView, HostileRepliesStayInert)
{
    const QString replies[] = {
        QStringLiteral("<script>alert(1)</script>"),
        QStringLiteral("<img src=\"file:///etc/passwd\" onerror=\"x()\">"),
        QStringLiteral("inline <img src=https://evil/x.png> html"),
        QStringLiteral("![alt text](https://evil/x.png)"),
        QStringLiteral("[a](javascript:alert(1)) [b](file:///etc/passwd) [c](data:text/html,hi) [d](smb://h/s)"),
        QStringLiteral("<javascript:alert(1)> <file:///etc/passwd>"),
        QStringLiteral("[[../../x]] [e](tallowpress://other/x)"),
        QStringLiteral("<style>body{background:url(https://evil/)}</style>"),
    };
    for (const QString &reply : replies) {
        const MarkdownParser parser;
        RecordingDocument document;
        // The empty table means that no vault note can match, so a vault link could only come from
        // the reply itself.
        ChatMarkdownBuilder::build(document, parser.parseBlocks(ChatVaultLinks::rewrite(reply, {}), 0).ast);
        // Images are asked for during layout, not while the document is built. Setting a width and
        // asking for the size forces that layout; without it the count could be 0 simply because
        // nothing was laid out.
        document.setTextWidth(360);
        (void)document.size();
        EXPECT_EQ(document.asked, 0) << reply.toStdString();
        for (const QString &href : anchorsOf(document)) {
            const QUrl url(href);
            EXPECT_TRUE(url.scheme() == QLatin1String("https") || url.scheme() == QLatin1String("http")
                        || url.scheme() == QLatin1String("mailto")
                        || (url.scheme() == QLatin1String("tallowpress") && url.host() == QLatin1String("vault")))
                << href.toStdString();
        }
        // The tags must not turn up as visible text either.
        EXPECT_FALSE(document.toPlainText().contains(QStringLiteral("<script")));
        EXPECT_FALSE(document.toPlainText().contains(QStringLiteral("<img")));
    }
}

TEST(ChatMarkdownView, PointingHandOverBlocksWithLinks)
{
    ChatMarkdownView view;
    view.setContent(QStringLiteral("see [site](https://example.com) here\n\nno link here"));
    view.resize(360, 100);
    view.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&view));
    auto pointAt = [&](const QString &word) {
        QTextCursor cursor(view.document());
        // An offset in the plain text serves as a document position here, because a block break
        // takes one character in both. The + 1 puts the cursor behind the word's first letter.
        cursor.setPosition(int(view.document()->toPlainText().indexOf(word)) + 1);
        return view.cursorRect(cursor).center();
    };
    auto moveTo = [&](const QString &word) {
        const QPoint at = pointAt(word);
        // Sent straight to the viewport, so the result does not hang on where the real pointer is.
        QMouseEvent move(QEvent::MouseMove, at, view.viewport()->mapToGlobal(at), Qt::NoButton, Qt::NoButton,
                         Qt::NoModifier);
        QCoreApplication::sendEvent(view.viewport(), &move);
    };
    moveTo(QStringLiteral("see"));
    EXPECT_EQ(view.viewport()->cursor().shape(), Qt::PointingHandCursor); // the whole block, not only the link
    moveTo(QStringLiteral("no link"));
    EXPECT_NE(view.viewport()->cursor().shape(), Qt::PointingHandCursor);
}

// A code line wider than the panel wraps inside its block instead of running
// past the edge, whether it has spaces or is one long word.
TEST(ChatMarkdownView, LongCodeLinesWrapWithinTheView)
{
    // This line can break at its spaces. The next one, 20 + 120 = 140 characters without a space,
    // has to break inside the word.
    const QString spaced = QStringLiteral("let total = items.map(item => item.price * item.count).reduce((a, b) => a + b, 0);");
    const QString unbroken = QStringLiteral("https://example.com/") + QString(120, u'x');
    ChatMarkdownView view;
    view.resize(220, 100);
    view.show();
    view.setContent(QStringLiteral("```js\n") + spaced + u'\n' + unbroken + QStringLiteral("\n```"));
    // Lets pending resize and layout events run before anything is measured.
    QCoreApplication::processEvents();
    // The viewport's width, since that is the area in which text is drawn.
    const int width = view.viewport()->width();
    ASSERT_GT(width, 0);
    for (const QString &line : {spaced, unbroken}) {
        const QTextBlock block = blockWithText(*view.document(), line);
        ASSERT_TRUE(block.isValid()) << line.toStdString();
        const QTextLayout *layout = block.layout();
        // More than one line shows that the text wrapped and was not just cut off at the edge.
        EXPECT_GT(layout->lineCount(), 1) << line.toStdString();
        // Line rectangles are relative to the block's layout, so its left edge is added before
        // comparing with the viewport. naturalTextRect() covers the text itself, not the width the
        // line was offered.
        const QRectF bounds = view.document()->documentLayout()->blockBoundingRect(block);
        for (int i = 0; i < layout->lineCount(); ++i)
            EXPECT_LE(bounds.left() + layout->lineAt(i).naturalTextRect().right(), width) << line.toStdString();
    }
}

// Two views can show one rendering for a moment (a row bound to a message while
// another still shows it) at different widths: each lays the document out at its
// own width, and neither may answer the other's layout with one of its own.
TEST(ChatMarkdownView, TwoViewsOfOneDocumentAtDifferentWidths)
{
    // Declared before the views, so it is destroyed after them.
    ChatMarkdownBuilder::ReplyDocument shared;
    // Null stands for no candidate table; this reply has no vault links.
    ChatMarkdownView::renderInto(shared, QStringLiteral("A reply long enough to wrap at either width, and then some more "
                                                        "words so that its height depends on the width it is laid out at."),
                                 nullptr);
    ChatMarkdownView narrow;
    ChatMarkdownView wide;
    narrow.resize(120, 40);
    wide.resize(420, 40);
    narrow.showDocument(&shared);
    wide.showDocument(&shared);
    // Resized again while both show the document, so each has to lay it out anew at its own width.
    narrow.resize(160, 40);
    wide.resize(380, 40);
    // A change of content reaches both views at once, as it does while an answer is still
    // arriving.
    QTextCursor(&shared).insertText(QStringLiteral("More text as the answer grows. "));
    // Getting this far is the main check: views that kept answering each other's layout would
    // never let the calls above return.
    EXPECT_GT(shared.size().height(), 0);
    // Null takes the view off the shared document while that document still exists.
    narrow.showDocument(nullptr);
    wide.showDocument(nullptr);
}
