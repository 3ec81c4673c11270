// A note's own markup never takes in the page's own block (the scripts that
// update the page, its sheets): a note that ends inside an element read as
// text, a template, a select or a comment keeps its preview following the
// text, edit after edit. A page that cannot take an update is loaded anew.
#include "preview/PreviewPaneCoordinator.h"

#include "PageEvaluation.h"
#include "QStringPrinter.h"
#include "TestSupport.h"

#include <QSignalSpy>

#include <gtest/gtest.h>

namespace {

constexpr int TimeoutMs = 60000;

struct NotePane : ShownPreviewPane
{
    QSignalSpy finished{&coordinator, &PreviewPaneCoordinator::pageLoadFinished};

    bool load(const QString &markdown)
    {
        coordinator.loadHTML(notePage(markdown));
        return waitUntil([&] { return !finished.isEmpty(); }, TimeoutMs) && finished.constLast().at(0).toBool();
    }

    void edit(const QString &markdown)
    {
        const MarkdownPageResult page = notePageResult(markdown);
        coordinator.updateHTML(page.page, page.blocks);
    }

    QVariant inOwnWorld(const QString &script)
    {
        return evaluateInPage(&coordinator, script, TimeoutMs, QWebEngineScript::ApplicationWorld);
    }

    // Whether the page's first heading reads `text`.
    bool headingReads(const QString &text)
    {
        return waitUntil(
            [&] {
                return inOwnWorld("(function () { var h = document.querySelector('h1');"
                                  " return h ? h.textContent.trim() : ''; })()")
                           .toString()
                    == text;
            },
            TimeoutMs);
    }

    // The page's update script is there, and so are its own sheets.
    bool holdsTheProgramsBlock()
    {
        return evaluate("typeof window.updateBodyContentBase64 === 'function'"
                        " && typeof window._patchBlocksBase64 === 'function'")
                   .toBool()
            && inOwnWorld("getComputedStyle(document.documentElement).getPropertyValue('--scroll-past-end').trim()")
                   .toString()
            == QLatin1String("0px");
    }
};

} // namespace

TEST(UnclosedMarkupPageTest, ANoteEndingInsideAnOpenElementKeepsItsPageUpdating)
{
    const struct
    {
        const char *open;
        const char *close;
    } rows[] = {
        {"<textarea>", "</textarea>"}, {"<title>", "</title>"},     {"<xmp>", "</xmp>"},
        {"<noembed>", "</noembed>"},   {"<noframes>", "</noframes>"}, {"<template>", "</template>"},
        {"<select>", "</select>"},     {"<!--", "-->"},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(row.open);
        const QString rest = "\n\nText before.\n\n" + QString::fromLatin1(row.open) + "\nText after the open element.\n";
        NotePane pane;
        ASSERT_TRUE(pane.load("# Heading" + rest));
        EXPECT_TRUE(pane.holdsTheProgramsBlock());

        pane.edit("# Heading EDITED" + rest);
        EXPECT_TRUE(pane.headingReads(QStringLiteral("Heading EDITED")));
        EXPECT_TRUE(pane.holdsTheProgramsBlock());

        // Closed at the end of the note, and edited once more.
        const QString closed = rest + QString::fromLatin1(row.close) + "\n";
        pane.edit("# Heading EDITED" + closed);
        pane.edit("# Heading EDITED AGAIN" + closed);
        EXPECT_TRUE(pane.headingReads(QStringLiteral("Heading EDITED AGAIN")));
        EXPECT_TRUE(pane.holdsTheProgramsBlock());
    }
}

TEST(UnclosedMarkupPageTest, APageThatCannotTakeAnUpdateIsLoadedAnew)
{
    NotePane pane;
    ASSERT_TRUE(pane.load(QStringLiteral("# Start\n\nSome text.\n")));
    pane.evaluate("delete window.updateBodyContentBase64; delete window._patchBlocksBase64; true");
    ASSERT_FALSE(pane.holdsTheProgramsBlock());

    pane.edit(QStringLiteral("# Changed\n\nSome text.\n"));
    ASSERT_TRUE(waitUntil([&] { return pane.finished.size() == 2; }, TimeoutMs));
    EXPECT_TRUE(pane.headingReads(QStringLiteral("Changed")));
    EXPECT_TRUE(pane.holdsTheProgramsBlock());

    // A page loaded anew takes the next edits in place again.
    pane.edit(QStringLiteral("# Changed again\n\nSome text.\n"));
    EXPECT_TRUE(pane.headingReads(QStringLiteral("Changed again")));
    EXPECT_EQ(pane.finished.size(), 2);
}

// A select or textarea written in a paragraph comes as pieces of its own
// (its tags, the words between them): one the paragraph closes stays whole,
// with its options or words, and the paragraph goes on after it; one still
// open where the paragraph ends is closed there, and the page keeps following
// the text.
TEST(UnclosedMarkupPageTest, AnElementWrittenInAParagraphIsClosedOnlyWhereTheParagraphEnds)
{
    // The first select's options and textarea's text, and each paragraph of
    // the article as the kinds of its nodes and its last words.
    const QString shape = QStringLiteral(
        "(function () { var s = document.querySelector('select'), t = document.querySelector('textarea');"
        "  var out = ['options: ' + (s ? Array.prototype.map.call(s.options, function (o) { return o.text; })"
        "                                 .join(',') : '-'), 'words: ' + (t ? t.value : '-')];"
        "  document.querySelectorAll('article p').forEach(function (p) {"
        "    out.push(Array.prototype.map.call(p.childNodes, function (n) { return n.nodeName; }).join(',')"
        "             + ' ' + (p.lastChild ? p.lastChild.textContent.trim() : '')); });"
        "  return out.join(' | '); })()");
    const struct
    {
        const char *paragraphs;
        const char *expected;
    } rows[] = {
        {"Pick: <select><option>Alpha</option><option>Beta</option></select> end.\n",
         "options: Alpha,Beta | words: - | #text,SELECT,#text end."},
        {"Say: <textarea>inside words</textarea> end.\n", "options: - | words: inside words | #text,TEXTAREA,#text end."},
        {"Pick: <select><option>Alpha\n\nNext paragraph.\n",
         "options: Alpha | words: - | #text,SELECT Alpha | #text Next paragraph."},
        {"Say: <textarea>open words\n\nNext paragraph.\n",
         "options: - | words: open words | #text,TEXTAREA open words | #text Next paragraph."},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(row.paragraphs);
        const QString rest = "\n\n" + QString::fromUtf8(row.paragraphs);
        NotePane pane;
        ASSERT_TRUE(pane.load("# Heading" + rest));
        EXPECT_EQ(pane.inOwnWorld(shape).toString(), QString::fromUtf8(row.expected));
        EXPECT_TRUE(pane.holdsTheProgramsBlock());

        pane.edit("# Heading EDITED" + rest);
        EXPECT_TRUE(pane.headingReads(QStringLiteral("Heading EDITED")));
        EXPECT_EQ(pane.inOwnWorld(shape).toString(), QString::fromUtf8(row.expected));
        EXPECT_TRUE(pane.holdsTheProgramsBlock());
    }
}
