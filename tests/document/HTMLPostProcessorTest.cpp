/*
 * Sends short pieces of rendered HTML through HTMLPostProcessor and compares the whole result, so
 * a pass that changes too much fails just like one that does too little. The table rows and the
 * video cards share one helper, which supplies an embed renderer without a vault. Several rows mix
 * two syntaxes, because pre blocks, style sheets and formulas have to keep the other passes out.
 * The callout title test starts from Markdown instead and goes through parser and renderer, since
 * where a title ends depends on line breaks that the parser has already turned into nodes.
 */
#include "document/EmbedRenderer.h"
#include "document/HTMLPostProcessor.h"
#include "document/HTMLRenderer.h"
#include "document/MarkdownParser.h"
#include "document/ThemeManager.h"

#include <gtest/gtest.h>

namespace {

// With no vault behind it, an embed outside code comes back as the "(not found)" card, as the row
// for ![[image.png|300]] expects. A test for an embed that resolves needs an EmbedRenderer of its
// own instead of this helper.
QString process(const QString &html)
{
    const EmbedRenderer noVault(nullptr, {}, {}, {});
    return HTMLPostProcessor::postProcess(html, noVault);
}

// One row of the table. The expected text is matched in full, line breaks and untouched parts
// included, so a change to any markup a pass writes has to be made in the rows too.
struct PassCase
{
    // Printed when the row fails; the loop gives no index, so a name should be unique enough to
    // find its row.
    const char *name;
    const char *input;
    const char *expected;
};

const PassCase passCases[] = {
    // Math: the parser marks each formula as written between U+FDD0 and U+FDD1
    {"inline math", "<p>It costs \uFDD0$5 and $\uFDD110</p>", "<p>It costs <span class=\"math-inline\">5 and </span>10</p>"},
    {"dollars without marks stay text", "<p>\\$5 and $x$</p>", "<p>\\$5 and $x$</p>"},
    {"inline math in code", "<p><code>\uFDD0$x$\uFDD1</code></p>", "<p><code>$x$</code></p>"},
    {"display math in paragraph", "<p>a \uFDD0$$x+y$$\uFDD1 b</p>", "<p>a <div class=\"math-display\">x+y</div> b</p>"},
    {"display math over lines", "<p>\uFDD0$$\na\n$$\uFDD1</p>", "<p><div class=\"math-display\">\na\n</div></p>"},
    {"display math in fenced code", "<pre><code>$$x$$</code></pre>\n", "<pre><code>$$x$$</code></pre>\n"},
    {"inline math never spans lines", "<p>$a\nb$</p>", "<p>$a\nb$</p>"},
    {"math between code spans", "<p><code>a</code> \uFDD0$x$\uFDD1 <code>b $y$</code> \uFDD0$z$\uFDD1</p>",
     "<p><code>a</code> <span class=\"math-inline\">x</span> <code>b $y$</code> <span class=\"math-inline\">z</span></p>"},
    {"no tag or wikilink inside a formula", "<p>\uFDD0$a #tag [[b]] c$\uFDD1</p>",
     "<p><span class=\"math-inline\">a #tag [[b]] c</span></p>"},
    {"math after an unclosed pre", "<pre>open $x$", "<pre>open $x$"},
    {"formula inside a pre element stays as written", "<p>a <pre>\uFDD0$x$\uFDD1</pre></p>", "<p>a <pre>$x$</pre></p>"},
    {"formula in a wikilink", "<p>[[a \uFDD0$x$\uFDD1]]</p>",
     "<p><a class=\"wikilink\" href=\"a $x$.md\">a <span class=\"math-inline\">x</span></a></p>"},
    // Wikilinks
    {"alias", "<p>[[Note|shown]]</p>", "<p><a class=\"wikilink\" href=\"Note.md\">shown</a></p>"},
    {"heading part", "<p>[[Note#Part]]</p>", "<p><a class=\"wikilink\" href=\"Note#Part.md\">Note#Part</a></p>"},
    {"space stays", "<p>[[My Note]]</p>", "<p><a class=\"wikilink\" href=\"My Note.md\">My Note</a></p>"},
    {"quote in raw HTML stays in the attribute", "<div>[[x\" onmouseover=\"alert(1)]]</div>",
     "<div><a class=\"wikilink\" href=\"x&quot; onmouseover=&quot;alert(1).md\">x\" onmouseover=\"alert(1)</a></div>"},
    {"escaped target unchanged", "<p>[[Tom&#39;s &amp; Co]]</p>",
     "<p><a class=\"wikilink\" href=\"Tom&#39;s &amp; Co.md\">Tom&#39;s &amp; Co</a></p>"},
    {"wikilink in code", "<p><code>[[Note]]</code></p>", "<p><code>[[Note]]</code></p>"},
    {"wikilink after closed code", "<p><code>x</code> [[N]]</p>",
     "<p><code>x</code> <a class=\"wikilink\" href=\"N.md\">N</a></p>"},
    // Tags
    {"colours are not tags", "<p>#fff #abcd #a0b1c2 #deadbeef #face #faces #fffff</p>",
     "<p>#fff #abcd #a0b1c2 #deadbeef #face <span class=\"tag\">#faces</span> <span class=\"tag\">#fffff</span></p>"},
    {"tag path", "<p>see #project/alpha-1, done</p>", "<p>see <span class=\"tag\">#project/alpha-1</span>, done</p>"},
    {"css value", "<p>color: #red</p>", "<p>color: #red</p>"},
    {"after letters", "<p>C# and page#top</p>", "<p>C# and page#top</p>"},
    {"inside an attribute", "<p><a href=\"x\" title=\"a #inside\">t</a></p>", "<p><a href=\"x\" title=\"a #inside\">t</a></p>"},
    {"inline code", "<p><code>#include</code></p>", "<p><code><span class=\"tag\">#include</span></code></p>"},
    {"fenced code", "<pre><code>#include &lt;x&gt;\n</code></pre>\n", "<pre><code>#include &lt;x&gt;\n</code></pre>\n"},
    // Style sheets are CSS: no pass reaches into them
    {"id selector of a sheet", "<style>#mk-f{color:rgb(1,2,3)}</style><p id=\"mk-f\">x</p>",
     "<style>#mk-f{color:rgb(1,2,3)}</style><p id=\"mk-f\">x</p>"},
    {"sheet in any letter case, tag after it", "<STYLE media=\"all\">\n#a [[b]] ![[c]] #tag{}</STYLE >\n<p>#tag</p>",
     "<STYLE media=\"all\">\n#a [[b]] ![[c]] #tag{}</STYLE >\n<p><span class=\"tag\">#tag</span></p>"},
    {"sheet of a drawing", "<svg><style>\n#s{fill:red}</style></svg><p>#s</p>",
     "<svg><style>\n#s{fill:red}</style></svg><p><span class=\"tag\">#s</span></p>"},
    {"sheets and pre elements in turn", "<pre>#a</pre><style>#b{}</style><pre>#c</pre><p>#d</p>",
     "<pre>#a</pre><style>#b{}</style><pre>#c</pre><p><span class=\"tag\">#d</span></p>"},
    {"a word that starts like a sheet", "<styles>#e</styles>", "<styles><span class=\"tag\">#e</span></styles>"},
    // Callouts
    {"note callout",
     "<blockquote data-source-line=\"1\">\n<p data-source-line=\"1\">[!NOTE]</p>\n<p data-source-line=\"2\">Body</p>\n</blockquote>\n",
     "<div class=\"callout callout-note\">\n<div class=\"callout-title\">\U0001F4DD Note</div>\n"
     "<div class=\"callout-content\"><p data-source-line=\"2\">Body</p></div>\n</div>\n"},
    {"custom callout", "<blockquote>\n<p>[!foo] Custom</p>\n</blockquote>\n",
     "<div class=\"callout callout-foo\">\n<div class=\"callout-title\">\U0001F4CC Custom</div>\n"
     "<div class=\"callout-content\"></div>\n</div>\n"},
    {"fold sign dropped", "<blockquote>\n<p>[!warning]- Careful\nmore</p>\n<p>x</p>\n</blockquote>\n",
     "<div class=\"callout callout-warning\">\n<div class=\"callout-title\">\u26A0\uFE0F Careful</div>\n"
     "<div class=\"callout-content\"><p>more</p>\n<p>x</p></div>\n</div>\n"},
    {"title ends at a hard break", "<blockquote>\n<p>[!tip] Tip<br>\nbody</p>\n</blockquote>\n",
     "<div class=\"callout callout-tip\">\n<div class=\"callout-title\">\U0001F4A1 Tip</div>\n"
     "<div class=\"callout-content\"><p>body</p></div>\n</div>\n"},
    {"untitled callout keeps its body out of the title", "<blockquote>\n<p>[!note]\nBody text</p>\n</blockquote>\n",
     "<div class=\"callout callout-note\">\n<div class=\"callout-title\">\U0001F4DD Note</div>\n"
     "<div class=\"callout-content\"><p>Body text</p></div>\n</div>\n"},
    {"nested quote ends callout", "<blockquote>\n<p>[!tip]</p>\n<blockquote>\n<p>in</p>\n</blockquote>\n<p>after</p>\n</blockquote>\n",
     "<div class=\"callout callout-tip\">\n<div class=\"callout-title\">\U0001F4A1 Tip</div>\n"
     "<div class=\"callout-content\"><blockquote>\n<p>in</p></div>\n</div>\n<p>after</p>\n</blockquote>\n"},
    // Dataview
    {"dataview in document stays code", "<pre><code class=\"language-dataview\">LIST</code></pre>\n",
     "<pre><code class=\"language-dataview\">LIST</code></pre>\n"},
    {"dataview code outside pre", "<p><code class=\"language-dataview\">x</code></p>",
     "<p><code class=\"language-dataview\" style=\"color:#a9c7ff;\">x</code></p>"},
    // Protection and restore
    {"pre blocks keep their place", "<pre>a $x$</pre><p>#tag</p><pre>b [[c]]</pre>",
     "<pre>a $x$</pre><p><span class=\"tag\">#tag</span></p><pre>b [[c]]</pre>"},
    {"marker written by the user", "<pre>one</pre><p><!--PRE_BLOCK_0--> <!--PRE_BLOCK_01--> <!--PRE_BLOCK_7--></p>",
     "<pre>one</pre><p><pre>one</pre> <!--PRE_BLOCK_01--> <!--PRE_BLOCK_7--></p>"},
    // Links to other sites and embeds without a vault
    {"other site", "<p><a href=\"https://example.com/watch?v=x\">x</a></p>",
     "<p><a href=\"https://example.com/watch?v=x\">x</a></p>"},
    {"embed in code", "<p><code>![[x.png]]</code></p>", "<p><code>![[x.png]]</code></p>"},
    {"embed without vault", "<p>![[image.png|300]]</p>",
     "<p><div class=\"embed-link\">\U0001F4CE image.png|300 <span class=\"embed-aside\">(not found)</span></div></p>"},
    {"nothing to do", "<p>plain</p>\n", "<p>plain</p>\n"},
};

} // namespace

// Length counts as well as letters when a word after # is judged: #fff, #abcd, #a0b1c2 and
// #deadbeef have 3, 4, 6 and 8 hex digits and stay text, #fffff has five and becomes a tag, and
// #faces becomes one because s is no hex digit. For callouts the type gives class and icon, and
// its capitalised name fills in when no title follows, so [!NOTE] alone shows "Note" while [!foo]
// Custom shows "Custom".
TEST(HTMLPostProcessorTest, PassTable)
{
    // EXPECT_EQ lets the later rows run after a failure. The result is turned into a std::string,
    // so the comparison with the char pointer is by content and not by address.
    for (const PassCase &c : passCases)
        EXPECT_EQ(process(QString::fromUtf8(c.input)).toStdString(), c.expected) << c.name;
}

// Builds the whole card a video link is expected to become. The address and the label go in
// exactly as given, so the caller passes them already escaped for HTML. Spaces and line breaks in
// the literals are part of the comparison.
QString youTubeCard(const QString &dataURL, const QString &label)
{
    return QStringLiteral("<div class=\"tp-video-card\" data-url=\"") + dataURL
        + QStringLiteral(
               "\" "
               "style=\"cursor:pointer;position:relative;border-radius:8px;overflow:hidden;margin:8px 0;background:#181818;border:1px solid rgba(255,255,255,0.1);\">\n"
               "    <div style=\"aspect-ratio:16/9;display:flex;align-items:center;justify-content:center;background:linear-gradient(135deg,#1a1a2e,#16213e);\">\n"
               "        <div style=\"width:68px;height:48px;background:rgba(255,0,0,0.9);border-radius:12px;display:flex;align-items:center;justify-content:center;\">\n"
               "            <div style=\"width:0;height:0;border-left:18px solid white;border-top:11px solid transparent;border-bottom:11px solid transparent;margin-left:4px;\"></div>\n"
               "        </div>\n"
               "    </div>\n"
               "    <div style=\"padding:10px 12px;\">\n"
               "        <div style=\"font-size:13px;font-weight:600;color:rgba(255,255,255,0.85);margin-bottom:2px;\">")
        + label
        + QStringLiteral("</div>\n"
                         "        <div style=\"font-size:11px;color:rgba(255,255,255,0.4);\">&#9654; YouTube &middot; Click to watch</div>\n"
                         "    </div>\n"
                         "</div>");
}

// The label is the link text with its outer spaces cut, so " Talk " gives "Talk"; a link text of
// spaces alone falls back to the video id, here xyz. A raw apostrophe in the address must come out
// as &#39;, while one that arrives as &#39; must stay so and not turn into &amp;#39;.
TEST(HTMLPostProcessorTest, YouTubeCards)
{
    const struct
    {
        // QString and not a char pointer, because the expected text beside it is joined at run
        // time from youTubeCard and would otherwise have no owner.
        QString input;
        QString expected;
    } cases[] = {
        {"<p><a href=\"https://www.youtube.com/watch?v=abc_-1&amp;t=5\" target=\"_blank\"> Talk </a></p>",
         "<p>" + youTubeCard("https://www.youtube.com/watch?v=abc_-1&amp;t=5", "Talk") + "</p>"},
        {"<p><a href=\"https://youtu.be/xyz\">  </a></p>", "<p>" + youTubeCard("https://youtu.be/xyz", "xyz") + "</p>"},
        // A crafted address stays a value: the handler itself is fixed.
        {"<a href=\"https://youtu.be/x?');alert(1);//\">t</a>",
         youTubeCard("https://youtu.be/x?&#39;);alert(1);//", "t")},
        {"<a href=\"https://youtu.be/x&#39;);alert(1)\">t</a>", youTubeCard("https://youtu.be/x&#39;);alert(1)", "t")},
    };
    for (const auto &c : cases)
        EXPECT_EQ(process(c.input), c.expected) << qPrintable(c.input);
}

// Checks the small functions directly, with inputs that the table reaches only through a whole
// pass.
TEST(HTMLPostProcessorTest, Helpers)
{
    // No digits at all counts as all hex, since nothing contradicts it. A caller that wants a
    // colour must therefore check the length itself.
    EXPECT_TRUE(HTMLPostProcessor::isAllHexDigits(u""));
    EXPECT_TRUE(HTMLPostProcessor::isAllHexDigits(u"09afAF"));
    EXPECT_FALSE(HTMLPostProcessor::isAllHexDigits(u"fg"));
    // The answer rests on the text passed in: a code element opened and not closed means inside.
    // In the next check both elements are closed again, which means outside.
    EXPECT_TRUE(HTMLPostProcessor::isInsidePreOrCode(u"<p><code>a"));
    EXPECT_FALSE(HTMLPostProcessor::isInsidePreOrCode(u"<pre>a</pre><code>b</code>"));
    // The lookup knows lower-case types only: "NOTE" gets the same default icon as the unknown
    // "other". The table row with [!NOTE] still shows the note icon, so the type has to be lowered
    // before it is looked up.
    const struct
    {
        const char *type;
        const char *icon;
    } icons[] = {{"note", "\U0001F4DD"}, {"hint", "\U0001F4A1"}, {"caution", "\u26A0\uFE0F"}, {"faq", "\u2753"},
                 {"tldr", "\U0001F4C4"}, {"bug", "\U0001F41B"}, {"NOTE", "\U0001F4CC"}, {"other", "\U0001F4CC"}};
    for (const auto &c : icons)
        EXPECT_EQ(HTMLPostProcessor::calloutIcon(QString::fromUtf8(c.type)).toStdString(), c.icon) << c.type;
}

// The editor's own callout snippet: "> [!note] Note", a line break, "> Content".
// Only the title line ends at the break; later soft breaks stay spaces.
TEST(HTMLPostProcessorTest, CalloutTitleEndsAtTheFirstLineOfTheSource)
{
    // The parser normally turns a soft break into a space, which would pull "Content" into the
    // title. These rows therefore need real Markdown as input; HTML written by hand would not show
    // whether the break survived the parser.
    const struct
    {
        const char *markdown;
        const char *title;
        // What is left of the title's paragraph is expected in a plain <p> without a source line,
        // while later paragraphs keep theirs. In the last row "two" stands on the fourth line of
        // the quote and so carries 4. A callout with a title alone has empty content.
        const char *content;
    } cases[] = {
        {"> [!note] Note\n> Content\n", "\U0001F4DD Note", "<p>Content</p>"},
        {"> [!note]\n> Body text\n> goes on\n", "\U0001F4DD Note", "<p>Body text goes on</p>"},
        {"> [!tip] Only a title\n", "\U0001F4A1 Only a title", ""},
        {"> [!info] *Styled* title\n> one\n>\n> two\n", "\u2139\uFE0F <em>Styled</em> title",
         "<p>one</p>\n<p data-source-line=\"4\">two</p>"},
    };
    for (const auto &c : cases) {
        HTMLRenderer renderer(HTMLRenderingOptions::preview());
        const QString body =
            renderer.renderBody(MarkdownParser().parse(QString::fromUtf8(c.markdown)), ThemeManager::defaultTheme());
        // Covers both inner divs with their closing tags, so text that slips from the content into
        // the title, or is left over at the end of either, breaks the match. The wrapper with the
        // callout class is not part of it.
        const QString expected = QStringLiteral("<div class=\"callout-title\">") + QString::fromUtf8(c.title)
            + QStringLiteral("</div>\n<div class=\"callout-content\">") + QString::fromUtf8(c.content)
            + QStringLiteral("</div>");
        EXPECT_TRUE(body.contains(expected)) << c.markdown << "\n" << body.toStdString();
    }
    // A quote that is no callout keeps every soft break a space.
    const MarkdownAST plain = MarkdownParser().parse(QStringLiteral("> [x] a\n> b\n"));
    // Reads the text straight from the tree without rendering, so it pins what the parser stores
    // for the break and not what a later pass makes of it.
    EXPECT_EQ(MarkdownNode::plainTextOfNodes(plain.nodes), QStringLiteral("[x] a b"));
}
