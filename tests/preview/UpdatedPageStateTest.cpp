// What the user gave an element of the page (words typed into a note's
// input, a box scrolled) stays with that element through an update of the
// whole body, and never lands on another element that takes its place
// there: that one starts as it does on a fresh page.
#include "preview/PreviewPageScripts.h"

#include "PageEvaluation.h"
#include "QStringPrinter.h"
#include "TestSupport.h"

#include <QSignalSpy>

#include <gtest/gtest.h>

namespace {

constexpr int TimeoutMs = 60000;

// An input and a scrolling box, written the same each time.
const QString Pair = QStringLiteral("<div><input><div class=\"box\" style=\"height:40px;overflow:auto\">"
                                    "<p style=\"height:400px\">Box</p></div></div>\n");

struct FormPane : ShownPreviewPane
{
    bool load(const QString &markdown)
    {
        QSignalSpy finished(&coordinator, &PreviewPaneCoordinator::pageLoadFinished);
        coordinator.loadHTML(notePage(markdown));
        return waitUntil([&] { return !finished.isEmpty(); }, TimeoutMs) && finished.constLast().at(0).toBool();
    }

    // Types into the first input and scrolls the first box, as the user does,
    // and waits until the page has seen both.
    bool typeAndScroll()
    {
        evaluate("(function () { var input = document.querySelector('input'), box = document.querySelector('.box');"
                 "  box.addEventListener('scroll', function () { window.testScrolled = true; });"
                 "  input.focus(); document.execCommand('insertText', false, 'typed');"
                 "  box.scrollTop = 100; })()");
        return waitUntil([&] { return evaluate("window.testScrolled === true").toBool(); }, TimeoutMs);
    }

    // The page's update of the whole body, as the program sends it when it
    // cannot tell the blocks that changed.
    bool updateWholeBody(const QString &markdown)
    {
        return evaluate(PreviewPageScripts::updateBodyCall(notePage(markdown))).toBool();
    }

    // Every input's words and every box's scroll.
    QString state()
    {
        return evaluate("(function () {"
                        "  var values = Array.prototype.map.call(document.querySelectorAll('input'),"
                        "    function (e) { return e.value; });"
                        "  var scrolls = Array.prototype.map.call(document.querySelectorAll('.box'),"
                        "    function (e) { return e.scrollTop; });"
                        "  return 'words: ' + values.join(',') + ' | scrolls: ' + scrolls.join(','); })()")
            .toString();
    }
};

} // namespace

TEST(UpdatedPageStateTest, WhatTheUserGaveAnElementNeverLandsOnAnotherAfterAWholeBodyUpdate)
{
    const QString note = "# Form\n\n" + Pair + "\n" + Pair + "\nEnd.\n";
    const struct
    {
        const char *edit;
        QString text;
        const char *expected;
    } rows[] = {
        // The next input and box take the place of those given something:
        // they start empty and at the top, as on a fresh page.
        {"the input typed into and the box scrolled taken out", "# Form\n\n" + Pair + "\nEnd.\n",
         "words:  | scrolls: 0"},
        {"the same markup put in above them", "# Form\n\n" + Pair + "\n" + Pair + "\n" + Pair + "\nEnd.\n",
         "words: ,, | scrolls: 0,0,0"},
        // They surely stay themselves.
        {"the note's end changed", "# Form\n\n" + Pair + "\n" + Pair + "\nThe end.\n",
         "words: typed, | scrolls: 100,0"},
        {"a paragraph added at the end", note + "\nMore.\n", "words: typed, | scrolls: 100,0"},
        {"the heading changed", "# Form, changed\n\n" + Pair + "\n" + Pair + "\nEnd.\n",
         "words: typed, | scrolls: 100,0"},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(row.edit);
        FormPane pane;
        ASSERT_TRUE(pane.load(note));
        ASSERT_TRUE(pane.typeAndScroll());
        ASSERT_EQ(pane.state(), QStringLiteral("words: typed, | scrolls: 100,0"));

        ASSERT_TRUE(pane.updateWholeBody(row.text));
        EXPECT_EQ(pane.state(), QString::fromUtf8(row.expected));
    }
}
