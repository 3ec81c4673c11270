// The measuring scripts of the PDF exporter, run in a page, and how their
// answers are read.
#include "export/PDFPageScripts.h"

#include "TestSupport.h"

#include <QWebEnginePage>

#include <gtest/gtest.h>

#include <memory>

namespace {

// Turns the asynchronous runJavaScript into a plain call by waiting for its callback. If the wait
// ends without an answer, the result is an invalid QVariant.
QVariant evaluate(QWebEnginePage &page, const QString &script)
{
    // Shared with the callback, so a late answer still has somewhere to go after this function has
    // returned. The flag is separate from the value because a script may rightly answer with an
    // invalid QVariant.
    auto answer = std::make_shared<std::pair<bool, QVariant>>(false, QVariant());
    page.runJavaScript(script, [answer](const QVariant &value) { *answer = {true, value}; });
    waitUntil([&] { return answer->first; }, 30000);
    return answer->second;
}

// Must succeed before a script is evaluated, or the script would run against a page without the
// test's HTML. True means that loading ended; the success argument of the signal isn't read.
bool load(QWebEnginePage &page, const QString &html)
{
    bool loaded = false;
    // Connected before setHtml so that the signal can't be missed.
    QObject::connect(&page, &QWebEnginePage::loadFinished, &page, [&loaded] { loaded = true; });
    page.setHtml(html);
    return waitUntil([&] { return loaded; }, 30000);
}

} // namespace

TEST(PDFPageScriptsTest, MeasuresHeightBreaksAndBoundaries)
{
    QWebEnginePage page;
    ASSERT_TRUE(load(page, QStringLiteral(
        "<html><body style=\"margin:0\"><article class=\"markdown-body\">"
        "<p style=\"margin:0;height:40px\">first</p>"
        "<div class=\"page-break\" style=\"height:0\"></div>"
        "<div style=\"page-break-after: always; height:0\"></div>"  // the older form, at the same place
        "<p style=\"margin:0;height:60.4px\">second</p>"
        "<div class=\"page-break\" style=\"height:0\"></div>"
        "</article></body></html>")));
    using namespace PDFPageScripts;
    // The content ends at 40 + 60.4 = 100.4, which is rounded up to 101, and one more is added:
    // 102.
    EXPECT_EQ(contentHeightFrom(evaluate(page, contentHeight())), 40 + 61 + 1);
    // Both break forms sit at 40 and are reported once. The last one, at 100.4, comes back as 100.
    EXPECT_EQ(positionsFrom(evaluate(page, pageBreakPositions())), (QList<double>{40, 100}));
    // The first block starts at 0 (no cut before it); its bottom is a cut.
    EXPECT_EQ(positionsFrom(evaluate(page, blockBoundaries())), (QList<double>{40, 100}));
}

TEST(PDFPageScriptsTest, AnEmptyBodyReportsItsOwnHeight)
{
    QWebEnginePage page;
    ASSERT_TRUE(load(page, QStringLiteral("<html><body style=\"margin:0;height:30.2px\"></body></html>")));
    // Without an article the body is measured by the same rule: 30.2 goes up to 31, plus 1.
    EXPECT_EQ(PDFPageScripts::contentHeightFrom(evaluate(page, PDFPageScripts::contentHeight())), 31 + 1);
}

// guarded() wraps an expression so that an exception arrives as a value from which scriptError()
// can read the message. An ordinary result passes through unchanged and yields no error.
TEST(PDFPageScriptsTest, ThrownErrorsComeBackAsMarkers)
{
    QWebEnginePage page;
    ASSERT_TRUE(load(page, QStringLiteral("<html><body></body></html>")));
    using namespace PDFPageScripts;
    const QVariant thrown = evaluate(page, guarded(QStringLiteral("(function () { throw new Error('boom'); })()")));
    EXPECT_EQ(scriptError(thrown), QStringLiteral("boom"));
    const QVariant fine = evaluate(page, guarded(QStringLiteral("1 + 1")));
    EXPECT_FALSE(scriptError(fine));
    EXPECT_EQ(fine.toInt(), 2);
}

TEST(PDFPageScriptsTest, AnswersOfTheWrongKindGiveTheFallbacks)
{
    using namespace PDFPageScripts;
    EXPECT_EQ(contentHeightFrom(QVariant()), unmeasuredHeight);
    // A QVariant could convert this text to 12, but only real numbers count as a measurement.
    EXPECT_EQ(contentHeightFrom(QStringLiteral("12")), unmeasuredHeight);
    EXPECT_EQ(contentHeightFrom(12), 12);
    EXPECT_TRUE(positionsFrom(QVariant()).isEmpty());
    // One entry of the wrong kind discards the whole list; the valid 1 isn't kept.
    EXPECT_TRUE(positionsFrom(QVariantList{1, QStringLiteral("x")}).isEmpty());
    EXPECT_EQ(positionsFrom(QVariantList{1, 2.5}), (QList<double>{1, 2.5}));
}
