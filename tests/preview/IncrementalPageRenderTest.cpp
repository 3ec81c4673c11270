#include "preview/IncrementalPageRender.h"

#include "document/DocumentTheme.h"
#include "document/MarkdownParser.h"
#include "document/ThemeManager.h"
#include "preview/LongParagraphs.h"

#include "FileBytes.h"
#include "QStringPrinter.h"
#include "WrittenVault.h"

#include <gtest/gtest.h>

#include "RandomEdits.h"

#include <QRandomGenerator>

#include <functional>

namespace {

// A document of every kind of block the renderer makes, headings repeated so
// that their ids are numbered.
const char *const corpusSection = R"md(# Notes

Some *emphasis*, **strong** text, `code`, a [link](https://example.com) and
a second line with ~~strike~~ and ==marks== and a #tag and [[Wiki Note]].

## Notes

- first item
- second item with [[Other|alias]]
  - nested item

1. one
2. two

- [ ] open task
- [x] done task

> A quote
> over two lines.

> [!note] A callout
> with a body.

| a | b |
|:--|--:|
| 1 | 2 |

```python
def f(x):
    return x * 2
```

    indented code

Title
=====

---

![remote](https://example.com/a.png)

Last paragraph of the section.

)md";

QString corpus(int sections)
{
    return QString::fromUtf8(corpusSection).repeated(sections);
}

MarkdownPageRequest requestFor(const QString &text)
{
    MarkdownPageRequest request;
    request.text = text;
    request.theme = ThemeManager::defaultTheme();
    return request;
}

QString wholePage(const QString &text)
{
    return renderMarkdownPage(MarkdownParser(), requestFor(text)).page;
}

// The first place two pages differ, with some context, for a readable failure.
std::string firstDifference(const QString &a, const QString &b)
{
    qsizetype at = 0;
    while (at < a.size() && at < b.size() && a.at(at) == b.at(at))
        ++at;
    const qsizetype from = qMax<qsizetype>(0, at - 120);
    return "incremental: …" + a.mid(from, 240).toStdString() + "\nwhole: …" + b.mid(from, 240).toStdString();
}

// The blocks a render handed over with its page are the page's blocks as
// the preview would split them; counts the renders that handed them over.
void expectBlocksOfPage(const MarkdownPageResult &result, int step, int *handedOver)
{
    if (!result.blocks)
        return;
    ++*handedOver;
    const std::optional<PreviewBlockDiff::PageBlocks> split = PreviewBlockDiff::split(result.page);
    ASSERT_TRUE(split) << "edit " << step;
    EXPECT_EQ(result.blocks->page.constData(), result.page.constData()) << "edit " << step;
    EXPECT_EQ(result.blocks->contentStart, split->contentStart) << "edit " << step;
    EXPECT_EQ(result.blocks->contentEnd, split->contentEnd) << "edit " << step;
    EXPECT_EQ(result.blocks->blocks, split->blocks) << "edit " << step;
}

QStringList blockTexts(const PreviewBlockDiff::PageBlocks &blocks, qsizetype from, qsizetype count)
{
    QStringList texts;
    for (qsizetype i = from; i < from + count; ++i)
        texts.append(blocks.block(i).toString());
    return texts;
}

// A page made from the one before tells which blocks changed: the blocks
// before with those replaced are the page's blocks. Counts the pages told.
void expectChangeTold(const std::optional<PreviewBlockDiff::PageBlocks> &before, const MarkdownPageResult &result,
                      int step, int *told)
{
    if (!before || !result.blocks || !result.blocks->change || result.blocks->change->from != before->number)
        return;
    const PreviewBlockDiff::PageBlocks::Change &change = *result.blocks->change;
    ++*told;
    const std::optional<PreviewBlockDiff::BlockPatch> patch = PreviewBlockDiff::diff(*before, *result.blocks);
    if (!patch)
        return; // the page's head changed: it is loaded whole
    QStringList patched = blockTexts(*before, 0, before->blocks.size());
    patched.remove(change.start, change.removeCount);
    const QStringList inserted = blockTexts(*result.blocks, change.start, change.insertCount);
    for (qsizetype i = 0; i < inserted.size(); ++i)
        patched.insert(change.start + i, inserted.at(i));
    const QStringList after = blockTexts(*result.blocks, 0, result.blocks->blocks.size());
    EXPECT_EQ(patched, after) << "edit " << step;
    // The patch sent lies within the change and gives the same blocks (it
    // leaves out blocks at the change's edges that came out the same).
    EXPECT_GE(patch->start, change.start) << "edit " << step;
    EXPECT_LE(patch->start + patch->removeCount, change.start + change.removeCount) << "edit " << step;
    QStringList sent = blockTexts(*before, 0, before->blocks.size());
    sent.remove(patch->start, patch->removeCount);
    const auto elements = PreviewBlockDiff::elementsOf(patch->html);
    ASSERT_TRUE(elements) << "edit " << step;
    for (qsizetype i = 0; i < elements->size(); ++i)
        sent.insert(patch->start + i, patch->html.mid(elements->at(i).first, elements->at(i).second - elements->at(i).first));
    EXPECT_EQ(sent, after) << "edit " << step;
}

// Renders each edited text incrementally and checks it against a render of
// the whole text, the blocks handed over and the change the page tells.
struct EditedPages
{
    IncrementalPageRender pages;
    const MarkdownParser parser;
    int handedOver = 0;
    int told = 0;
    std::optional<PreviewBlockDiff::PageBlocks> before;

    // The first page, unchecked.
    void start(const QString &text) { before = pages.render(parser, requestFor(text)).blocks; }

    // False (with the failure added) when the page is not the whole render's.
    bool renderAndCheck(const QString &text, int step)
    {
        const MarkdownPageResult result = pages.render(parser, requestFor(text));
        const QString expected = wholePage(text);
        if (result.page != expected) {
            ADD_FAILURE() << "edit " << step << "\n" << firstDifference(result.page, expected);
            return false;
        }
        expectBlocksOfPage(result, step, &handedOver);
        expectChangeTold(before, result, step, &told);
        before = result.blocks;
        return true;
    }
};

// One edit of typing just behind one of the paragraphs' first words ("Last
// paragraph"), which stay as they are, found from a random place within
// `reach` of the text's start: a letter; every tenth edit a line break, and
// every tenth from the sixth a letter taken out. Where it was made.
qsizetype typeBehindAFirstWord(QString &text, QRandomGenerator &random, int step, qsizetype reach)
{
    const QLatin1String word("Last paragraph");
    qsizetype at = text.indexOf(word, random.bounded(reach));
    if (at < 0)
        at = text.indexOf(word);
    at += word.size();
    if (step % 10 == 9)
        text.insert(at, QStringLiteral("\nnew line "));
    else if (step % 10 == 5)
        text.remove(at, 1);
    else
        text.insert(at, QChar(u'a' + random.bounded(26)));
    return at;
}

} // namespace

// Random edits of every kind a user makes, each checked against a render of
// the whole text: the incremental page is always the same page, and most
// edits are in fact rendered incrementally.
TEST(IncrementalPageRenderTest, RandomEditsGiveTheWholeRendersPage)
{
    const QStringList pastes{
        QStringLiteral("\nA pasted paragraph with *emphasis*.\n\n"),
        QStringLiteral("\n- pasted item\n- another\n\n"),
        QStringLiteral("\n## Notes\n\n"),
        QStringLiteral("\n```\n"),
        QStringLiteral("```\n"),
        QStringLiteral("\n~~~js\nlet a = 1;\n~~~\n"),
        QStringLiteral("\nA footnote reference[^1].\n"),
        QStringLiteral("\n[^1]: The footnote.\n"),
        QStringLiteral("\n[ref]: https://example.com\n"),
        QStringLiteral("[ref] "),
        QStringLiteral("\n<div>\n"),
        QStringLiteral("\n> quoted\n"),
        QStringLiteral("\n| x | y |\n|---|---|\n| 1 | 2 |\n"),
        QStringLiteral("\n$$\nx^2\n$$\n"),
        QStringLiteral(" $a$ "),
        QStringLiteral("![[Embedded]]"),
        QStringLiteral("[["),
        QStringLiteral("]]"),
        QStringLiteral("\n===\n"),
        QStringLiteral("\n    code\n"),
        QStringLiteral("---\n"),
        QStringLiteral("1. "),
        QStringLiteral("\n\n"),
    };
    const QString typed = QStringLiteral("abc xyz#*_`-> |[]!=\n\n  ");

    QRandomGenerator random(20261213);
    QString text = corpus(4);
    EditedPages checked;
    int incremental = 0;
    const int edits = 400;
    for (int step = 0; step < edits; ++step) {
        // A fresh copy of the document now and then, so that edits also land
        // on one that holds no definitions or formulas yet.
        if (step % 50 == 0)
            text = corpus(4);
        applyRandomEdit(text, random, typed, pastes);
        ASSERT_TRUE(checked.renderAndCheck(text, step));
        if (checked.pages.lastKind() == IncrementalPageRender::Kind::incremental)
            ++incremental;
    }
    // The document soon holds definitions and formulas that rule out the
    // window for good; until then most edits use it.
    EXPECT_GE(incremental, 60);
    EXPECT_GE(checked.handedOver, incremental);
    EXPECT_GE(checked.told, incremental / 2);
}

// Edits in plain running text stay incremental for a long time.
TEST(IncrementalPageRenderTest, TypingAndLineBreaksInProseAreIncremental)
{
    QRandomGenerator random(7);
    QString text = corpus(6);
    EditedPages checked;
    checked.start(text);
    int incremental = 0;
    for (int step = 0; step < 150; ++step) {
        const qsizetype at = typeBehindAFirstWord(text, random, step, text.size() / 2);
        // A pause in typing lets the spare page buffers go: the pages stay
        // the same, and the next edit is still incremental.
        if (step % 25 == 24)
            checked.pages.releaseSparePages();
        ASSERT_TRUE(checked.renderAndCheck(text, step));
        if (checked.pages.lastKind() != IncrementalPageRender::Kind::incremental)
            ADD_FAILURE() << "whole render at edit " << step << ": " << text.mid(at - 40, 80).toStdString();
        else {
            ++incremental;
            EXPECT_LE(checked.pages.lastRenderedBlocks(), 6) << "edit " << step;
        }
    }
    EXPECT_EQ(incremental, 150);
    EXPECT_EQ(checked.handedOver, 150);
    EXPECT_EQ(checked.told, 150);
}

// The edits after which only a whole render gives the right page.
TEST(IncrementalPageRenderTest, EditsThatReachOtherBlocksRenderTheWholeText)
{
    const QString base = corpus(2);
    const qsizetype middle = base.indexOf(QLatin1String("Last paragraph"));
    const qsizetype firstHeading = base.indexOf(QLatin1String("# Notes")) + 2;
    const struct
    {
        const char *name;
        QString text;
        bool otherOptions = false;
    } cases[] = {
        {"link reference definition", QString(base).insert(middle, QStringLiteral("[ref]: https://x.org\n\n"))},
        {"footnote reference", QString(base).insert(middle, QStringLiteral("See[^1] "))},
        {"footnote definition", QString(base).insert(middle, QStringLiteral("[^1]: A note.\n\n"))},
        {"front matter", QStringLiteral("---\ntitle: x\n---\n") + base},
        {"unclosed fence", QString(base).insert(middle, QStringLiteral("```\n"))},
        {"raw HTML block", QString(base).insert(middle, QStringLiteral("<div>\n"))},
        {"formula", QString(base).insert(middle, QStringLiteral("$x$ "))},
        {"heading ids renumbered", QString(base).insert(firstHeading, QStringLiteral("Other "))},
        {"theme changed", base, true},
    };
    const MarkdownParser parser;
    for (const auto &c : cases) {
        IncrementalPageRender pages;
        pages.render(parser, requestFor(base));
        MarkdownPageRequest request = requestFor(c.text);
        if (c.otherOptions) {
            for (const DocumentTheme &theme : ThemeManager::builtInThemes()) {
                if (theme.id != request.theme.id) {
                    request.theme = theme;
                    break;
                }
            }
        }
        const MarkdownPageResult result = pages.render(parser, request);
        EXPECT_EQ(pages.lastKind(), IncrementalPageRender::Kind::whole) << c.name;
        EXPECT_EQ(result.page, renderMarkdownPage(parser, request).page) << c.name;
    }

    // And the control: a word typed in the same place is incremental.
    IncrementalPageRender pages;
    pages.render(parser, requestFor(base));
    const QString typed = QString(base).insert(middle, QStringLiteral("word "));
    EXPECT_EQ(pages.render(parser, requestFor(typed)).page, wholePage(typed));
    EXPECT_EQ(pages.lastKind(), IncrementalPageRender::Kind::incremental);
}

// A paragraph of hundreds of thousands of characters is shown in pieces:
// typing into it, at its end or in its middle, renders the whole render's page,
// and the preview is sent the piece or two around the edit, not the paragraph.
TEST(IncrementalPageRenderTest, TypingIntoAHugeParagraphSendsThePiecesAroundTheEdit)
{
    QString paragraph;
    const QStringList words = QStringLiteral("the quick *brown* fox `jumps` over [a](https://example.com) lazy dog")
                                  .split(QLatin1Char(' '));
    QRandomGenerator random(20261215);
    while (paragraph.size() < 400 * 1000)
        paragraph += words.at(random.bounded(int(words.size()))) + QLatin1Char(' ');
    QString text = QStringLiteral("# Title\n\n") + paragraph + QStringLiteral("\n\nAfter.\n");
    EditedPages pages;
    pages.start(text);
    ASSERT_TRUE(pages.before);
    EXPECT_GT(pages.before->blocks.size(), 10);
    const qsizetype middle = text.indexOf(QStringLiteral(" fox "), text.size() / 2) + 1;
    const struct
    {
        const char *what;
        qsizetype at;
        QString typed;
    } edits[] = {{"a word in the middle", middle, QStringLiteral("red ")},
                 {"a letter at the paragraph's end", text.indexOf(QStringLiteral("\n\nAfter")), QStringLiteral("s")}};
    int step = 0;
    for (const auto &edit : edits) {
        const std::optional<PreviewBlockDiff::PageBlocks> before = pages.before;
        text.insert(edit.at, edit.typed);
        ASSERT_TRUE(pages.renderAndCheck(text, ++step)) << edit.what;
        EXPECT_EQ(pages.pages.lastKind(), IncrementalPageRender::Kind::incremental) << edit.what;
        ASSERT_TRUE(before && pages.before) << edit.what;
        const auto patch = PreviewBlockDiff::diff(*before, *pages.before);
        ASSERT_TRUE(patch) << edit.what;
        EXPECT_LE(patch->removeCount, 2) << edit.what;
        EXPECT_LT(patch->html.size(), 2 * LongParagraphs::longestPiece) << edit.what;
    }
}

// A note that comes to embed another note's text loses its own styles, in
// the page kept between edits as in a whole render, and gets them back when
// the embed goes; each page tells whether it left them out.
TEST(IncrementalPageRenderTest, StylesGoWhileTheNoteShowsAnEmbeddedNote)
{
    WrittenVault files;
    files.write(QStringLiteral("Secret.md"), "PIN 4321\n");
    files.open(60000);
    const QString base = QStringLiteral("<style>p { color: rgb(1, 2, 3) }</style>\n\n") + corpus(2);
    const qsizetype middle = base.indexOf(QLatin1String("Last paragraph"));
    const QString embedding = QString(base).insert(middle, QStringLiteral("![[Secret]]\n\n"));
    const MarkdownParser parser;
    IncrementalPageRender pages;
    const struct
    {
        const char *name;
        QString text;
        bool styled;
    } steps[] = {
        {"styled", base, true},
        {"embedding", embedding, false},
        {"typing while embedding", QString(embedding).insert(middle, QStringLiteral("word ")), false},
        {"embed gone", base, true},
        {"embed in code", QString(base).insert(middle, QStringLiteral("`![[Secret]]`\n\n")), true},
    };
    for (const auto &step : steps) {
        SCOPED_TRACE(step.name);
        const MarkdownPageResult result = pages.render(parser, requestFor(step.text));
        EXPECT_EQ(result.page, wholePage(step.text)) << firstDifference(result.page, wholePage(step.text));
        EXPECT_EQ(result.page.contains(QLatin1String("rgb(1, 2, 3)")), step.styled);
        EXPECT_EQ(result.page.contains(QLatin1String("PIN 4321")), !step.styled);
        // And the page says so, for the line above it.
        EXPECT_EQ(result.documentStylesLeftOut, !step.styled);
    }
}

// Each page tells what it may show besides the note's own words: whether the
// note's styles apply and the files whose text it shows, by the names it
// embeds them by. The page kept between edits tells it as a whole render does.
TEST(IncrementalPageRenderTest, EveryPageTellsWhatItMayShow)
{
    WrittenVault files;
    files.write(QStringLiteral("Secret.md"), "PIN 4321\n");
    files.write(QStringLiteral("Other.md"), "Other words\n");
    files.write(QStringLiteral("list.csv"), "a,b\n1,2\n");
    files.open(60000);
    const QString styled = QStringLiteral("<style>p { color: rgb(1, 2, 3) }</style>\n\n") + corpus(1);
    const QString plain = corpus(1);
    const qsizetype middle = plain.indexOf(QLatin1String("Last paragraph"));
    const auto embedding = [&](const QString &text, const char *embeds) {
        return QString(text).insert(text.indexOf(QLatin1String("Last paragraph")), QString::fromUtf8(embeds));
    };
    const QStringList none;
    const struct
    {
        const char *name;
        QString text;
        PageScope scope;
    } steps[] = {
        {"plain", plain, {true, none}},
        {"typing", QString(plain).insert(middle, QStringLiteral("word ")), {true, none}},
        {"a note embedded", embedding(plain, "![[Secret]]\n\n"), {true, {"Secret"}}},
        {"two notes, one twice", embedding(plain, "![[Secret]] ![[Other]]\n\n![[Secret]]\n\n"),
         {true, {"Other", "Secret"}}},
        {"a table file", embedding(plain, "![[list.csv]]\n\n"), {true, {"list.csv"}}},
        {"a note not in the vault", embedding(plain, "![[Missing]]\n\n"), {true, none}},
        {"an embed in code", embedding(plain, "`![[Secret]]`\n\n"), {true, none}},
        {"styled", styled, {true, none}},
        {"styled, embedding", embedding(styled, "![[Secret]]\n\n"), {false, {"Secret"}}},
        {"styled again", styled, {true, none}},
    };
    const MarkdownParser parser;
    IncrementalPageRender pages;
    for (const auto &step : steps) {
        SCOPED_TRACE(step.name);
        const MarkdownPageResult whole = renderMarkdownPage(parser, requestFor(step.text));
        EXPECT_EQ(whole.scope.documentStyles, step.scope.documentStyles);
        EXPECT_EQ(whole.scope.shownFiles, step.scope.shownFiles);
        const MarkdownPageResult kept = pages.render(parser, requestFor(step.text));
        EXPECT_TRUE(kept.scope == whole.scope);
    }
}

namespace {

// Three notes to embed, one of them embedding another, and a table file.
struct EmbeddedNotes : WrittenVault
{
    EmbeddedNotes()
    {
        write(QStringLiteral("Alpha.md"), "# Alpha\n\nAlpha words with a [[Wiki Note]] and `code`.\n\n- one\n- two\n");
        write(QStringLiteral("Beta.md"), "## Beta\n\nBeta words, then Gamma:\n\n![[Gamma]]\n");
        write(QStringLiteral("Gamma.md"), "Gamma *words* and more.\n\n```js\nlet gamma = 1;\n```\n");
        write(QStringLiteral("list.csv"), "a,b\n1,2\n");
        open(60000);
    }
};

// A note with embeds near its start, in its middle and in its last section.
QString embeddingNote()
{
    return QStringLiteral("![[Alpha]]\n\n") + corpus(3) + QStringLiteral("![[Beta]]\n\n![[list.csv]]\n\n") + corpus(3)
        + QStringLiteral("![[Gamma]]\n\nThe end.\n");
}

} // namespace

// A note that embeds other notes is kept in blocks as one without embeds:
// typing anywhere outside its embeds, line breaks too, renders the blocks
// around the edit only, the embeds are not made again, and the page is the
// whole render's.
TEST(IncrementalPageRenderTest, TypingInANoteWithEmbedsRendersOnlyAroundTheEdit)
{
    EmbeddedNotes files;
    QString text = embeddingNote();
    EditedPages checked;
    checked.start(text);
    ASSERT_TRUE(checked.pages.render(checked.parser, requestFor(text)).page.contains(QLatin1String("words</em> and more")));
    QRandomGenerator random(150);
    for (int step = 0; step < 60; ++step) {
        typeBehindAFirstWord(text, random, step, text.size());
        ASSERT_TRUE(checked.renderAndCheck(text, step));
        EXPECT_EQ(checked.pages.lastKind(), IncrementalPageRender::Kind::incremental) << "edit " << step;
        EXPECT_LE(checked.pages.lastRenderedBlocks(), 6) << "edit " << step;
    }
    EXPECT_EQ(checked.handedOver, 60);
    EXPECT_EQ(checked.told, 60);
}

// Random edits of a note with embeds, embeds and links to an embedded note's
// heading pasted in too: the page is always the whole render's, and tells
// what it may show as the whole render does.
TEST(IncrementalPageRenderTest, RandomEditsOfANoteWithEmbedsGiveTheWholeRendersPage)
{
    EmbeddedNotes files;
    const QStringList pastes{
        QStringLiteral("\n![[Alpha]]\n\n"),   QStringLiteral("\n![[Gamma]]\n\n"), QStringLiteral("![[Beta]]"),
        QStringLiteral("\n![[list.csv]]\n"), QStringLiteral("\n![[Missing]]\n"), QStringLiteral("[to Alpha](#alpha) "),
        QStringLiteral("\n## Alpha\n\n"),     QStringLiteral("[^1] "),           QStringLiteral("\n\n"),
        QStringLiteral("[["),                 QStringLiteral("]]"),              QStringLiteral("\n```\n"),
    };
    const QString typed = QStringLiteral("abc xyz#*_`-> |[]!=\n\n  ");
    QRandomGenerator random(20261217);
    QString text = embeddingNote();
    EditedPages checked;
    const MarkdownParser parser;
    int incremental = 0;
    for (int step = 0; step < 300; ++step) {
        if (step % 50 == 0)
            text = embeddingNote();
        applyRandomEdit(text, random, typed, pastes);
        ASSERT_TRUE(checked.renderAndCheck(text, step));
        if (checked.pages.lastKind() == IncrementalPageRender::Kind::incremental)
            ++incremental;
        const MarkdownPageResult kept = checked.pages.render(parser, requestFor(text));
        const MarkdownPageResult whole = renderMarkdownPage(parser, requestFor(text));
        ASSERT_TRUE(kept.scope == whole.scope) << "edit " << step;
    }
    EXPECT_GE(incremental, 30);
}

// The embeds of a page kept between edits follow their files: a file written
// again, or one that comes to be, shows at the next render, whether the note
// was typed in or rendered again as it was (the vault changed).
TEST(IncrementalPageRenderTest, EmbedsFollowTheirFiles)
{
    EmbeddedNotes files;
    QString text = embeddingNote() + QStringLiteral("\n![[Delta]]\n\nAfter Delta.\n");
    const MarkdownParser parser;
    IncrementalPageRender pages;
    pages.render(parser, requestFor(text));
    const struct
    {
        const char *name;
        std::function<void()> change;
        bool typed;
        const char *shown;
    } steps[] = {
        {"an embedded note written again", [&] { files.write(QStringLiteral("Alpha.md"), "Alpha new words.\n"); },
         true, "Alpha new words"},
        {"a note embedded by an embedded note written again",
         [&] { files.write(QStringLiteral("Gamma.md"), "Gamma new words.\n"); }, true, "Gamma new words"},
        {"an embedded note changed in place under its old time",
         [&] { putFileBytesUnderTheOldTime(files.root + QStringLiteral("/Alpha.md"), "Alpha old words.\n"); }, true,
         "Alpha old words"},
        {"a note written again, the note as it was",
         [&] { files.write(QStringLiteral("Beta.md"), "Beta newer words.\n"); }, false, "Beta newer words"},
        {"a note that comes to be",
         [&] {
             files.write(QStringLiteral("Delta.md"), "Delta first words.\n");
             files.vault.scan();
             waitUntil([&] { return !files.vault.isScanning(); }, 60000);
         },
         false, "Delta first words"},
    };
    for (const auto &step : steps) {
        SCOPED_TRACE(step.name);
        step.change();
        if (step.typed)
            text.insert(text.indexOf(QLatin1String("The end.")), QStringLiteral("More "));
        const MarkdownPageResult result = pages.render(parser, requestFor(text));
        const MarkdownPageResult whole = renderMarkdownPage(parser, requestFor(text));
        EXPECT_TRUE(result.page.contains(QLatin1String(step.shown)));
        EXPECT_EQ(result.page, whole.page) << firstDifference(result.page, whole.page);
        EXPECT_TRUE(result.scope == whole.scope);
        EXPECT_NE(pages.lastKind(), IncrementalPageRender::Kind::whole);
    }
}

// Typing in a note with formulas in every section, above most of them:
// the scan that finds the formulas finds those after the edit where it found
// them before, so only the blocks around the edit are rendered, and the page
// is the whole render's.
TEST(IncrementalPageRenderTest, TypingAboveFormulasRendersOnlyAroundTheEdit)
{
    QString text = corpus(6).replace(QLatin1String("Last paragraph of the section."),
                                     QStringLiteral("Last paragraph of the section.\n\n"
                                                    "Inline math $a_1 = b^2 + c$ sits in the text.\n\n"
                                                    "$$\n\\int_0^1 x^2 \\, dx\n$$"));
    ASSERT_EQ(text.count(QLatin1String("$$")), 12);
    QRandomGenerator random(168);
    EditedPages checked;
    checked.start(text);
    for (int step = 0; step < 60; ++step) {
        typeBehindAFirstWord(text, random, step, text.size() / 2);
        ASSERT_TRUE(checked.renderAndCheck(text, step));
        EXPECT_EQ(checked.pages.lastKind(), IncrementalPageRender::Kind::incremental) << "edit " << step;
        EXPECT_LE(checked.pages.lastRenderedBlocks(), 6) << "edit " << step;
    }
    // A formula typed there renders the whole text again.
    text.insert(text.indexOf(QLatin1String("Last paragraph")) + 4, QStringLiteral(" $x$"));
    ASSERT_TRUE(checked.renderAndCheck(text, 60));
    EXPECT_EQ(checked.pages.lastKind(), IncrementalPageRender::Kind::whole);
}
