/*
 * Renders short Markdown texts to whole preview pages with the default theme and looks in the HTML
 * for the markup that display math should and should not produce.
 */
#include "preview/MarkdownPageRender.h"

#include "document/MarkdownParser.h"
#include "document/ThemeManager.h"

#include "QStringPrinter.h"

#include <gtest/gtest.h>

TEST(MarkdownPageRenderTest, DisplayMathOnItsOwnLinesIsATopLevelBlockOfThePreview)
{
    // Each case needs one text present and another absent. A formula standing alone carries its
    // own source line, counted from 1, so the one after a paragraph and a blank line has 3; inside
    // running text it carries none.
    const struct
    {
        const char *name;
        const char *markdown;
        const char *expected;
        const char *absent;
    } cases[] = {
        {"own lines", "$$\na^2\n$$\n", "<div class=\"math-display\" data-source-line=\"1\">\na^2\n</div>",
         "<p data-source-line=\"1\"><div"},
        {"after a paragraph", "Text.\n\n$$x$$\n", "<div class=\"math-display\" data-source-line=\"3\">x</div>",
         "<p data-source-line=\"3\"><div"},
        {"inside running text", "a $$x$$ b\n", "a <div class=\"math-display\">x</div> b", "<div class=\"math-display\" data-"},
    };
    const MarkdownParser parser;
    for (const auto &c : cases) {
        MarkdownPageRequest request;
        request.text = QString::fromUtf8(c.markdown);
        request.theme = ThemeManager::defaultTheme();
        const MarkdownPageResult result = renderMarkdownPage(parser, request);
        EXPECT_FALSE(result.failed) << c.name;
        EXPECT_TRUE(result.page.contains(QString::fromUtf8(c.expected))) << c.name << "\n" << result.page.toStdString();
        EXPECT_FALSE(result.page.contains(QString::fromUtf8(c.absent))) << c.name;
    }
}
