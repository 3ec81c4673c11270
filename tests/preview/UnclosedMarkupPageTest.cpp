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
