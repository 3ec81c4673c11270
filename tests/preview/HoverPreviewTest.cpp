/*
 * Pins the exact HTML that the hover preview makes from Markdown, and the rules of the cache that
 * keeps such results. The tests go from small to large: inline marks within one line, the kind of
 * each line, then front matter and the length cap over many lines, which all use the simple
 * renderer. The full renderer is checked more loosely, by fragments that must or must not appear.
 * The cache test needs no rendering, since it stores short strings under a path and a stamp.
 */
#include "preview/HoverPreview.h"

#include "document/DocumentTheme.h"

#include "QStringPrinter.h"

#include <gtest/gtest.h>

#include <QDateTime>

// Plain text is escaped, also inside code spans, so x<y comes out as x&lt;y. A tag at the start of
// the line gains a leading space, while the one after "and" still has a single space before it. A
// hash followed by a digit stays text.
TEST(HoverPreviewTest, InlineMarkdownRules)
{
    const struct
    {
        const char *line;
        const char *html;
    } cases[] = {
        {"plain", "plain"},
        {"a `x<y` b", "a <code>x&lt;y</code> b"},
        {"**bold** and *em*", "<strong>bold</strong> and <em>em</em>"},
        {"[[Target|Alias]]", "<span style='color:#a9c7ff'>Alias</span>"},
        {"[[Target]]", "<span style='color:#a9c7ff'>Target</span>"},
        {"[text](http://x.y)", "<span style='color:#a9c7ff'>text</span>"},
        {"#tag and #x/y-z", " <span style='color:#a9c7ff;opacity:0.6'>#tag</span> and <span "
                            "style='color:#a9c7ff;opacity:0.6'>#x/y-z</span>"},
        {"#1 no tag", "#1 no tag"},
        {"<script>\"'&", "&lt;script&gt;&quot;&#39;&amp;"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(HoverPreview::formatInlineMarkdown(QString::fromUtf8(c.line)), QString::fromUtf8(c.html)) << c.line;
}

// Heading sizes stop shrinking at level four, so four and six hashes both give 12px, and no space
// is needed after the hashes. A callout shows its kind and drops its title; with the bracket left
// open the kind is empty. A fence line without a language gives nothing.
TEST(HoverPreviewTest, LineRules)
{
    const struct
    {
        const char *line;
        const char *html;
    } cases[] = {
        {"###### Six", "<h3 style='font-size:12px'>Six</h3>"},
        {"####Four", "<h3 style='font-size:12px'>Four</h3>"},
        {"### Three", "<h3 style='font-size:13px'>Three</h3>"},
        {"## Two", "<h3>Two</h3>"},
        {"  # One  ", "<h3 style='font-size:15px'>One</h3>"},
        {"***", "<hr style='border:none;border-top:1px solid rgba(255,255,255,0.08);margin:4px 0'>"},
        {"- [X] done", "<p style='margin:2px 0'>&#9745; done</p>"},
        {"- [ ] open", "<p style='margin:2px 0'>&#9744; open</p>"},
        {"+ item", "<p style='margin:2px 0'>&bull; item</p>"},
        {"> [!note] Title", "<p style='margin:2px 0;opacity:0.6;font-style:italic'>&#9432; note</p>"},
        {"> [!warn", "<p style='margin:2px 0;opacity:0.6;font-style:italic'>&#9432; </p>"},
        {"> quoted", "<p style='margin:2px 0;padding-left:8px;border-left:2px solid rgba(255,255,255,0.15);"
                     "opacity:0.7'>quoted</p>"},
        {"```swift", "<p style='margin:2px 0;opacity:0.3;font-size:10px'>[swift block]</p>"},
        {"```", ""},
        {"text <b>", "<p>text &lt;b&gt;</p>"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(HoverPreview::renderSimpleMarkdown(QString::fromUtf8(c.line)), QString::fromUtf8(c.html)) << c.line;
}

TEST(HoverPreviewTest, FrontMatterAndTheThirtyLineCap)
{
    // The front matter line without a colon is dropped, and the other two are escaped and joined
    // by a middle dot.
    EXPECT_EQ(HoverPreview::renderSimpleMarkdown(QStringLiteral("---\ntitle: A<b>\nnot an item\ntags: x\n---\nBody")),
              QStringLiteral("<div style='font-size:10px;color:rgba(255,255,255,0.35);margin-bottom:6px;padding-bottom:"
                             "5px;border-bottom:1px solid rgba(255,255,255,0.08)'>title: A&lt;b&gt; &middot; tags: x"
                             "</div><p>Body</p>"));
    // Without a closing line the front matter is ordinary text, its first line a rule.
    EXPECT_EQ(HoverPreview::renderSimpleMarkdown(QStringLiteral("---\nkey: v")),
              QStringLiteral("<hr style='border:none;border-top:1px solid rgba(255,255,255,0.08);margin:4px 0'>"
                             "<p>key: v</p>"));

    QStringList spaced;
    for (int i = 1; i <= 16; ++i)
        spaced << QStringLiteral("l%1").arg(i) << QString();
    const QString fewer = HoverPreview::renderSimpleMarkdown(spaced.join(QLatin1Char('\n')));
    EXPECT_EQ(fewer.count(QStringLiteral("<p>")), 16);
    EXPECT_TRUE(fewer.endsWith(QStringLiteral("<p style='opacity:0.3;font-size:10px;margin-top:4px'>...</p>")));

    QStringList many;
    for (int i = 1; i <= 40; ++i)
        many << QStringLiteral("l%1").arg(i);
    const QString capped = HoverPreview::renderSimpleMarkdown(many.join(QLatin1Char('\n')));
    // The dots' own paragraph carries a style attribute, so counting the bare tag leaves it out.
    EXPECT_EQ(capped.count(QStringLiteral("<p>")), 30);
    EXPECT_TRUE(capped.contains(QStringLiteral("<p>l30</p>")));
    EXPECT_FALSE(capped.contains(QStringLiteral("<p>l31</p>")));

    // Exactly 30 lines is the boundary: nothing is cut and no dots follow.
    EXPECT_FALSE(HoverPreview::renderSimpleMarkdown(many.mid(0, 30).join(QLatin1Char('\n'))).contains(QStringLiteral("...")));
}

TEST(HoverPreviewTest, FullRenderIsWrappedSanitizedAndShowsDiagramsAsPlaceholders)
{
    const QString html = HoverPreview::renderHoverPreview(
        QStringLiteral("# Title\n\n<script>alert(1)</script>\n\n```mermaid\ngraph TD; A-->B\n```\n"), std::nullopt);
    EXPECT_TRUE(html.startsWith(QStringLiteral("<div style=\"font-size:12px;line-height:1.5;\">\n")));
    EXPECT_TRUE(html.endsWith(QStringLiteral("\n</div>")));
    EXPECT_TRUE(html.contains(QStringLiteral("Title")));
    EXPECT_FALSE(html.contains(QStringLiteral("<script")));
    EXPECT_TRUE(html.contains(QStringLiteral("&#x1F4CA; Mermaid Diagram</div>")));
    // The diagram's source must not show beside its placeholder.
    EXPECT_FALSE(html.contains(QStringLiteral("graph TD")));
}

TEST(HoverPreviewTest, HoverThemeIsValidAndDark)
{
    EXPECT_TRUE(HoverPreview::hoverTheme().isValid());
    EXPECT_TRUE(HoverPreview::hoverTheme().isDark());
}

TEST(HoverPreviewTest, CacheHitsOnlyForTheSameStamp)
{
    HoverPreviewCache cache(2);
    const QDateTime t = QDateTime::fromSecsSinceEpoch(1000);
    cache.insert(QStringLiteral("/a.md"), {t, 10}, QStringLiteral("A"));
    EXPECT_EQ(cache.find(QStringLiteral("/a.md"), {t, 10}), std::optional<QString>(QStringLiteral("A")));
    // Either half of the stamp differing is a miss, even though the path matches.
    EXPECT_EQ(cache.find(QStringLiteral("/a.md"), {t.addSecs(1), 10}), std::nullopt);
    EXPECT_EQ(cache.find(QStringLiteral("/a.md"), {t, 11}), std::nullopt);
    cache.insert(QStringLiteral("/b.md"), {t, 1}, QStringLiteral("B"));
    cache.insert(QStringLiteral("/c.md"), {t, 1}, QStringLiteral("C"));
    // The third path exceeds the capacity of two, so /a.md, the earliest inserted, is gone.
    EXPECT_EQ(cache.count(), 2);
    EXPECT_EQ(cache.find(QStringLiteral("/a.md"), {t, 10}), std::nullopt);
    EXPECT_EQ(cache.find(QStringLiteral("/c.md"), {t, 1}), std::optional<QString>(QStringLiteral("C")));
}
