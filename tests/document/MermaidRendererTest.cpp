/*
 * Tests the path from a Mermaid source to a PNG, first as the HTML page that carries the source
 * and then as the finished picture. The picture tests go through render(), which turns the
 * callback of renderPNG into a returned outcome; the last test calls renderPNG itself because it
 * needs to destroy the context early. Pictures are judged by size and sampled pixels, not against
 * stored images.
 */
#include "document/MermaidPage.h"
#include "document/MermaidRenderer.h"
#include "platform/Resources.h"

#include "TestSupport.h"

#include <QImage>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// Longer than the longest render the renderer's own waits allow: 25 checks of
// up to 2.2 s each plus the first wait and the settling, about a minute on a
// machine so busy that every evaluation runs into its time-out. A render that
// is not done by then is stuck, not slow.
constexpr int renderBound = 90000;

// Keeps "no callback yet" apart from "called back with no picture", which an empty png alone could
// not tell.
struct RenderOutcome
{
    bool finished = false;
    std::optional<QByteArray> png;
};

RenderOutcome render(const QString &source)
{
    RenderOutcome outcome;
    // Declared after outcome and so destroyed before it. After a time-out this ends the render's
    // claim on the callback, which holds a reference to outcome.
    QObject context;
    MermaidRenderer::renderPNG(source, 800, &context, [&outcome](std::optional<QByteArray> png) {
        outcome.finished = true;
        outcome.png = std::move(png);
    });
    // If the bound passes first, finished stays false, so callers check it before they judge png.
    waitUntil([&] { return outcome.finished; }, renderBound);
    return outcome;
}

// Takes the top left pixel as background and samples every second pixel both ways, 400 in a row of
// an 800 pixel picture. A null image has no rows, so the result is false.
bool hasNonBackgroundPixels(const QImage &image)
{
    const QRgb background = image.pixel(0, 0);
    for (int y = 0; y < image.height(); y += 2) {
        for (int x = 0; x < image.width(); x += 2) {
            if (image.pixel(x, y) != background)
                return true;
        }
    }
    return false;
}

TEST(MermaidPage, SourceReachesThePageOnlyEscapedAndAsData)
{
    const QString source = QStringLiteral("graph TD\nA[\"a & b\"] --> B['</script><script>x()</script>']");
    const QString page = mermaidPageHTML(source);
    EXPECT_TRUE(page.contains(
        QStringLiteral("A[&quot;a &amp; b&quot;] --&gt; B[&#39;&lt;/script&gt;&lt;script&gt;x()&lt;/script&gt;&#39;]")));
    // The source holds two closing tags of its own, so an unescaped copy would raise this count.
    EXPECT_EQ(page.count(QStringLiteral("</script>")), 2); // the data block and the drawing script only
    // The doubled backslash makes this a search for the written escape, not for the character.
    // HTML ends a script element at a closing tag even inside a quoted string, so the data block
    // needs this form.
    EXPECT_TRUE(page.contains(QStringLiteral("\\u003c/script\\u003e")));
    EXPECT_TRUE(page.contains(QStringLiteral("securityLevel: 'strict'")));
    EXPECT_TRUE(page.startsWith(QStringLiteral("<!DOCTYPE html>\n<html>\n<head>\n    <meta charset=\"UTF-8\">")));
}

TEST(MermaidRenderer, FlowchartGivesAPictureOfTheRequestedWidth)
{
    const RenderOutcome outcome = render(QStringLiteral("graph TD\n  A[Start] --> B{Ready?}\n  B -->|yes| C[Done]"));
    ASSERT_TRUE(outcome.finished);
    ASSERT_TRUE(outcome.png);
    const QImage image = QImage::fromData(*outcome.png, "PNG");
    ASSERT_FALSE(image.isNull());
    // The same 800 that render() passes as the width.
    EXPECT_EQ(image.width(), 800);
    EXPECT_GT(image.height(), 16);
    EXPECT_TRUE(hasNonBackgroundPixels(image));
}

TEST(MermaidRenderer, MarkupCharactersInLabelsStillRender)
{
    const RenderOutcome outcome = render(QStringLiteral("graph LR\n  A[\"x < y & 'z' > \\\"w\\\"\"] --> B[\"</script>\"]"));
    ASSERT_TRUE(outcome.finished);
    ASSERT_TRUE(outcome.png);
    EXPECT_TRUE(hasNonBackgroundPixels(QImage::fromData(*outcome.png, "PNG")));
}

TEST(MermaidRenderer, ADirectiveChangesNoStyleButTheDiagramsColours)
{
    // A font family that carries declarations of its own would paint the
    // whole picture red.
    const RenderOutcome outcome = render(QStringLiteral(
        "%%{init: {\"fontFamily\": \"x; background: rgb(255, 0, 0)\", \"themeCSS\": \"& { background: rgb(255, 0, 0); }\"}}%%\n"
        "graph TD\n  A[Start] --> B[Done]"));
    ASSERT_TRUE(outcome.finished);
    ASSERT_TRUE(outcome.png);
    const QImage image = QImage::fromData(*outcome.png, "PNG");
    int red = 0;
    for (int y = 0; y < image.height(); y += 2) {
        for (int x = 0; x < image.width(); x += 2) {
            const QColor c = image.pixelColor(x, y);
            // Adds 1 for each sampled pixel that is strongly red and nearly opaque; rgb(255, 0, 0)
            // meets every limit.
            red += c.red() > 200 && c.green() < 60 && c.blue() < 60 && c.alpha() > 200;
        }
    }
    EXPECT_EQ(red, 0);
    // Without this an empty picture would pass, since it has no red either.
    EXPECT_TRUE(hasNonBackgroundPixels(image));
}

TEST(MermaidRenderer, SourcesMermaidRejectsGiveNothing)
{
    for (const QString &source : {QStringLiteral("graph TD\n  A --> --> ]]"), QStringLiteral("not a diagram at all"),
                                  QString()}) {
        const RenderOutcome outcome = render(source);
        // A rejected source must still be answered, with an empty result instead of silence. The
        // last source is a null string.
        EXPECT_TRUE(outcome.finished) << source.toStdString();
        EXPECT_FALSE(outcome.png) << source.toStdString();
    }
}

TEST(MermaidRenderer, MissingMermaidScriptGivesNothing)
{
    QTemporaryDir emptyResources;
    Resources::setRootOverride(emptyResources.path());
    const RenderOutcome outcome = render(QStringLiteral("graph TD\n  A --> B"));
    // Put back before any check, so that no early exit from the test can leave later renders
    // without their script.
    Resources::setRootOverride({});
    EXPECT_TRUE(outcome.finished);
    EXPECT_FALSE(outcome.png);
}

TEST(MermaidRenderer, RenderStopsSilentlyWhenItsContextGoes)
{
    bool called = false;
    {
        // Dies at the end of this block, right after the render was started.
        QObject context;
        MermaidRenderer::renderPNG(QStringLiteral("graph TD\n  A --> B"), 800, &context,
                                   [&called](std::optional<QByteArray>) { called = true; });
    }
    // The condition is never true, so this waits the full 1.5 seconds and gives a late callback
    // time to show itself. The flag lives outside the block so that such a callback would still
    // have a valid target.
    waitUntil([] { return false; }, 1500);
    EXPECT_FALSE(called);
}

} // namespace
