/*
 * Checks the HTML that HTMLRenderer writes, down to the exact text in many places. The emitter
 * tests mostly build their trees by hand with the MarkdownNode factories, while the raw HTML,
 * highlight and footnote shape tests parse Markdown first, because the result depends on how the
 * parser splits it into nodes. A renderer collects footnote numbers, heading ids and anchors
 * during a render and starts afresh with the next renderBody. Whether cases share one render or
 * get one each therefore changes the expected numbers and ids. The last tests compare the entry
 * points for fragment, page and print.
 */
#include "document/HTMLRenderer.h"
#include "document/MarkdownParser.h"
#include "document/ThemeManager.h"

#include "export/settings/ExportSettings.h"

#include <QRegularExpression>

#include <gtest/gtest.h>

namespace {

using N = MarkdownNode;

// Wraps one string as a list with a single text node, the shape the factories take for children.
// The renderer looks at text node by node, so a test about text split over several nodes has to
// spell them out and can't use this.
MarkdownNodes texts(const char *text)
{
    return {N::makeText(QString::fromUtf8(text))};
}

// Each render in these tests uses this one theme, so two outputs can differ only through the tree,
// the options or the entry point.
const DocumentTheme &theme()
{
    return ThemeManager::defaultTheme();
}

// Renders a single node with a renderer made for this call, so ids and footnote numbers start from
// nothing: two headings with the same text in different cases both get the plain id. A test about
// duplicates must use one renderer and one tree instead.
QString renderOne(const MarkdownNode &node, HTMLRenderingOptions options = HTMLRenderingOptions::preview())
{
    // The options come in by value, so this changes a copy and leaves the shared presets as they
    // are.
    options.generateCompleteDocument = false;
    HTMLRenderer renderer(options);
    return renderer.renderBody(MarkdownAST{{node}}, theme());
}

// Without an alignment the cell leaves the choice to its column. The table case relies on this:
// its header cells say left, center and none, and the body cells 1, 2 and 3 say nothing and take
// those over.
TableCell cell(const char *text, TableAlignment alignment = TableAlignment::none)
{
    return TableCell{texts(text), alignment};
}

} // namespace

// The exact text of each emitter. Heading levels are held between 1 and 6, so 7 gives h6 and 0
// gives h1. An ordered list writes its start only when it isn't 1, and 0 counts as a start. A
// fourth body cell without a header above it falls back to its own alignment. Plain code loses
// blank lines in front and the last line break but keeps its indent. An image with a data address
// gets no lazy loading. Language names match in any letter case, as MATH and Mermaid show.
TEST(HTMLRendererEmitters, EveryNodeKind)
{
    // Asked of the renderer, so the cases follow its markup. The marker takes three forms: alone
    // in a paragraph it replaces the whole <p> with an <hr>, as a text node of its own among words
    // it becomes this div, and inside a longer text node it stays as written.
    const QString pageBreakDiv = HTMLRenderer::pageBreakDiv();
    const struct
    {
        const char *name;
        // A node made without a source line gets no data-source-line attribute, which is why many
        // expected texts lack it. A paragraph that holds only a footnote definition is still
        // written, empty, with its line.
        MarkdownNode node;
        // A QString because some cases join the page break div into the text at run time.
        QString expected;
    } cases[] = {
        {"heading", N::makeHeading(2, texts("Intro"), 3), "<h2 id=\"intro\" data-source-line=\"3\">Intro</h2>\n"},
        {"heading level 7", N::makeHeading(7, texts("Deep")), "<h6 id=\"deep\">Deep</h6>\n"},
        {"heading level 0", N::makeHeading(0, texts("Top")), "<h1 id=\"top\">Top</h1>\n"},
        {"heading page break", N::makeHeading(1, texts("[pagebreak]")),
         "<h1 id=\"pagebreak\">" + pageBreakDiv + "</h1>\n"},
        {"paragraph", N::makeParagraph(texts("a <b> & 'c' \"d\""), 12),
         "<p data-source-line=\"12\">a &lt;b&gt; &amp; &#39;c&#39; &quot;d&quot;</p>\n"},
        {"paragraph page break", N::makeParagraph(texts("[pagebreak]"), 1), "<hr class=\"page-break\">\n"},
        {"paragraph marker among words keeps its words", N::makeParagraph(texts("before [pagebreak] after"), 1),
         "<p data-source-line=\"1\">before [pagebreak] after</p>\n"},
        {"paragraph marker on its own line among words",
         N::makeParagraph({N::makeText("before"), N::makeText(" "), N::makeText("[pagebreak]")}, 1),
         "<p data-source-line=\"1\">before " + pageBreakDiv + "</p>\n"},
        {"paragraph comment marker", N::makeParagraph({N::makeText(" <!-- pagebreak --> ")}),
         "<hr class=\"page-break\">\n"},
        {"footnote definition only", N::makeParagraph(texts("[^1]: The note"), 4),
         "<p data-source-line=\"4\"></p>\n"},
        {"blockquote", N::makeBlockquote({N::makeParagraph(texts("q"), 2)}, 2),
         "<blockquote data-source-line=\"2\">\n<p data-source-line=\"2\">q</p>\n</blockquote>\n"},
        {"unordered list", N::makeUnorderedList({{N::makeParagraph(texts("a"), 1)}, {}}, 1),
         "<ul data-source-line=\"1\">\n<li><p data-source-line=\"1\">a</p>\n</li>\n<li></li>\n</ul>\n"},
        {"ordered list from 1", N::makeOrderedList({texts("x")}, 1, 5),
         "<ol data-source-line=\"5\">\n<li>x</li>\n</ol>\n"},
        {"ordered list from 3", N::makeOrderedList({texts("x")}, 3, 5),
         "<ol start=\"3\" data-source-line=\"5\">\n<li>x</li>\n</ol>\n"},
        {"ordered list from 0", N::makeOrderedList({texts("x")}, 0), "<ol start=\"0\">\n<li>x</li>\n</ol>\n"},
        {"task items in ordered list",
         N::makeOrderedList({{N::makeTaskListItem(true, texts("done"))}, {N::makeTaskListItem(false, texts("open"))}}, 1),
         "<ol>\n<li class=\"task-list-item\">\n    <input type=\"checkbox\" checked disabled>\n    <span>done</span>\n"
         "</li>\n<li class=\"task-list-item\">\n    <input type=\"checkbox\" disabled>\n    <span>open</span>\n</li>\n</ol>\n"},
        {"list item", N::makeListItem(texts("li"), 8), "<li data-source-line=\"8\">li</li>\n"},
        {"thematic break", N::makeThematicBreak(9), "<hr data-source-line=\"9\">\n"},
        {"table",
         N::makeTable({cell("A", TableAlignment::left), cell("B", TableAlignment::center), cell("C")},
                      {{cell("1"), cell("2"), cell("3"), cell("4", TableAlignment::right)}}, 6),
         "<table data-source-line=\"6\">\n<thead>\n<tr>\n<th style=\"text-align: left\">A</th>\n"
         "<th style=\"text-align: center\">B</th>\n<th>C</th>\n</tr>\n</thead>\n<tbody>\n<tr>\n"
         "<td style=\"text-align: left\">1</td>\n<td style=\"text-align: center\">2</td>\n<td>3</td>\n"
         "<td style=\"text-align: right\">4</td>\n</tr>\n</tbody>\n</table>\n"},
        {"table without header or rows", N::makeTable({}, {}), "<table>\n</table>\n"},
        {"emphasis strong strike code",
         N::makeParagraph({N::makeEmphasis(texts("e")), N::makeStrong(texts("s")), N::makeStrikethrough(texts("d")),
                           N::makeCode("a<b")}),
         "<p><em>e</em><strong>s</strong><del>d</del><code>a&lt;b</code></p>\n"},
        {"link with title", N::makeLink("notes/a b.md", QStringLiteral("T \"q\""), texts("x")),
         "<a href=\"notes/a b.md\" title=\"T &quot;q&quot;\">x</a>"},
        {"image", N::makeImage("https://x.org/a.png", "alt \"x\"", QStringLiteral("t"), 10, 20),
         "<img src=\"https://x.org/a.png\" alt=\"alt &quot;x&quot;\" title=\"t\" width=\"10\" height=\"20\" "
         "loading=\"lazy\">\n"},
        {"image data url", N::makeImage("data:image/png;base64,AA==", "a"),
         "<img src=\"data:image/png;base64,AA==\" alt=\"a\">\n"},
        {"raw html", N::makeHtml("<span style=\"color:red\">"), "<span style=\"color:red\">"},
        {"raw page break", N::makeHtml("  <!-- pagebreak -->\n"), pageBreakDiv},
        {"text page break div", N::makeText("<div style=\"page-break-after: always\"></div>"), pageBreakDiv},
        {"line and soft break", N::makeParagraph({N::makeText("a"), N::makeLineBreak(), N::makeText("b"), N::makeSoftBreak()}),
         "<p>a<br>\nb\n</p>\n"},
        {"code block plain", N::makeCodeBlock(std::nullopt, "\n\n  x < y\n", 2),
         "<pre data-source-line=\"2\"><code>  x &lt; y</code></pre>\n"},
        {"code block empty language", N::makeCodeBlock(QString(), "x\n"), "<pre><code>x</code></pre>\n"},
        {"math block", N::makeCodeBlock(QStringLiteral("MATH"), "a<b\n", 1),
         "<div class=\"math-display\" data-source-line=\"1\">a&lt;b</div>\n"},
        {"mermaid block", N::makeCodeBlock(QStringLiteral("Mermaid"), "graph TD\nA[\"x\"] --> B\n", 3),
         "<pre class=\"mermaid\" data-source-line=\"3\">graph TD\nA[\"x\"] --&gt; B</pre>\n"},
        {"mermaid directive", N::makeCodeBlock(QStringLiteral("mermaid"), "%%{init: {\n  'theme':\n 'dark'}}%%\ngraph\n"),
         "<pre class=\"mermaid\">%%{init: {  'theme': 'dark'}}%%\ngraph</pre>\n"},
    };
    // In the mermaid directive case the line breaks between %%{ and }%% must go while the spaces
    // after them stay, so "{\n  'theme':\n 'dark'}" becomes "{  'theme': 'dark'}". The break after
    // the directive remains, because it separates the directive from the diagram.
    for (const auto &c : cases)
        EXPECT_EQ(renderOne(c.node).toStdString(), c.expected.toStdString()) << c.name;
}

// The new tab needs both the option and a web address. Relative paths, fragments and mail links
// stay in the same tab even with the option on.
TEST(HTMLRendererEmitters, ExternalLinksOpenInNewTabOnlyWhenAsked)
{
    const struct
    {
        const char *destination;
        bool newTab;
    } cases[] = {
        {"https://example.org/a", true}, {"http://example.org", true}, {"HTTPS://example.org", false},
        {"notes/other.md", false},       {"#section", false},          {"mailto:a@b.c", false},
    };
    for (const auto &c : cases) {
        const MarkdownNode link = N::makeLink(c.destination, std::nullopt, texts("l"));
        // defaultOptions is the one preset with the option switched on, as the preset test shows;
        // preview has it off, so the check below expects no target for any of the destinations.
        EXPECT_EQ(renderOne(link, HTMLRenderingOptions::defaultOptions()).contains("target=\"_blank\""), c.newTab)
            << c.destination;
        EXPECT_FALSE(renderOne(link, HTMLRenderingOptions::preview()).contains("target="));
    }
}

// The scheme has to be recognised despite a leading space and mixed case, because browsers ignore
// both.
TEST(HTMLRendererEmitters, ScriptLinksAndImagesLoseTheirTarget)
{
    // The link loses its href altogether but keeps its text, so the sentence around it still
    // reads.
    EXPECT_EQ(renderOne(N::makeLink(" JavaScript:alert(1)", std::nullopt, texts("x"))), "<a>x</a>");
    // An image keeps an empty src along with its alt text, and the other attributes are written as
    // usual.
    EXPECT_EQ(renderOne(N::makeImage("javascript:alert(1)", "i")), "<img src=\"\" alt=\"i\" loading=\"lazy\">\n");
}

// Marks with nothing usable between them stay text: "a^^b", "[^]" and an == that is never closed.
// With three equals signs the last two open the highlight, so "===x==" leaves one = in front of
// it. A footnote shows a number counted by order, while its label goes into the link and the id:
// [^n] alone shows [1] but points to #fn-n.
TEST(HTMLRendererEmitters, HighlightSuperscriptAndFootnotes)
{
    const struct
    {
        const char *text;
        const char *expected;
    } cases[] = {
        {"a ==word== b", "<p>a <mark>word</mark> b</p>\n"},
        {"a = b", "<p>a = b</p>\n"},
        {"==open only", "<p>==open only</p>\n"},
        {"===x==", "<p>=<mark>x</mark></p>\n"},
        {"x^2^ y", "<p>x<sup>2</sup> y</p>\n"},
        {"a^^b", "<p>a^^b</p>\n"},
        {"see[^n]", "<p>see<sup class=\"footnote-ref\"><a href=\"#fn-n\" id=\"fnref-n\">[1]</a></sup></p>\n"},
        {"[^]", "<p>[^]</p>\n"},
        {"A[^1] and B[^2]",
         "<p>A<sup class=\"footnote-ref\"><a href=\"#fn-1\" id=\"fnref-1\">[1]</a></sup> and "
         "B<sup class=\"footnote-ref\"><a href=\"#fn-2\" id=\"fnref-2\">[2]</a></sup></p>\n"},
        {"x^2^ and [^n]", "<p>x<sup>2</sup> and <sup class=\"footnote-ref\"><a href=\"#fn-n\" id=\"fnref-n\">[1]</a></sup></p>\n"},
    };
    for (const auto &c : cases) {
        HTMLRenderer renderer(HTMLRenderingOptions::preview());
        // Made anew for each case, so the first reference in a case is number 1 whatever the
        // earlier cases used.
        HTMLRenderer fresh(HTMLRenderingOptions::preview());
        // renderNodes writes the nodes alone; renderBody would add the footnote section after
        // them, and the cases with references would no longer match.
        const QString body = fresh.renderNodes({N::makeParagraph(texts(c.text))}, theme());
        EXPECT_EQ(body.toStdString(), c.expected) << c.text;
    }
}

// The paragraph a line of Markdown becomes, parsed and rendered as the preview does.
static QString renderedParagraph(const char *markdown)
{
    // Made anew on each call, so no heading id gets a suffix because of an earlier case.
    HTMLRenderer renderer(HTMLRenderingOptions::preview());
    return renderer.renderNodes(MarkdownParser().parse(QString::fromUtf8(markdown)).nodes, theme());
}

// The two == marks may lie in different text nodes with links, emphasis or code between them, but
// they must be siblings. In "**==a** b==" the first lies inside the strong element and the second
// outside, and a highlight would have to cut through that element, so both stay text. In a heading
// the marks leave no trace in the id, which is big-news.
TEST(HTMLRendererEmitters, HighlightHoldsLinksEmphasisAndCode)
{
    const struct
    {
        const char *markdown;
        // Null for the row with a formula: the test then looks only at both ends of the highlight
        // and leaves the markup of the formula open.
        const char *expected;
    } cases[] = {
        {"==see [this](https://example.com) now==",
         "<p data-source-line=\"1\"><mark>see <a href=\"https://example.com\">this</a> now</mark></p>\n"},
        {"==[only](u)== and ==*em* `c` end== x",
         "<p data-source-line=\"1\"><mark><a href=\"u\">only</a></mark> and "
         "<mark><em>em</em> <code>c</code> end</mark> x</p>\n"},
        {"a ==b== c ==d **e** f==g",
         "<p data-source-line=\"1\">a <mark>b</mark> c <mark>d <strong>e</strong> f</mark>g</p>\n"},
        {"# ==Big [news](n)==", "<h1 id=\"big-news\" data-source-line=\"1\"><mark>Big <a href=\"n\">news</a></mark></h1>\n"},
        {"==a $x=1$ [l](u) b==", nullptr},
        // A lone "=" between the marks, or no closing mark, is no highlight.
        {"==a [l](u) = b==", "<p data-source-line=\"1\">==a <a href=\"u\">l</a> = b==</p>\n"},
        {"==a [l](u) b", "<p data-source-line=\"1\">==a <a href=\"u\">l</a> b</p>\n"},
        {"**==a** b==", "<p data-source-line=\"1\"><strong>==a</strong> b==</p>\n"},
    };
    for (const auto &c : cases) {
        const QString html = renderedParagraph(c.markdown);
        if (c.expected)
            EXPECT_EQ(html.toStdString(), c.expected) << c.markdown;
        else
            EXPECT_TRUE(html.contains("<mark>a ") && html.contains(" b</mark>")) << html.toStdString();
    }
}

// To a CommonMark parser "[^n]: word" has the shape of a link reference definition, with ^n as the
// label and word as the address, and such definitions vanish from the text. A quoted word after
// the address counts as its title, and an address may stand in angle brackets. These shapes must
// reach the renderer as notes all the same, while "Two words." is no valid link definition in the
// first place.
TEST(HTMLRendererEmitters, FootnoteDefinitionShapes)
{
    const struct
    {
        const char *definition;
        const char *note;
    } cases[] = {
        {"[^n]: One.", "One."},
        {"[^n]: word", "word"},
        {"[^n]:One.", "One."},
        {"   [^n]: One.", "One."},
        {"[^n]: https://example.com", "https://example.com"},
        {"[^n]: <https://example.com>", "https://example.com"},
        {"[^n]: One. \"Two\"", "One. \u201cTwo\u201d"},
        {"[^n]: Two words.", "Two words."},
        {"[^n]: One.\n[^m]: Two.", "One."},
        {"> [^n]: Quoted.", "Quoted."},
    };
    for (const auto &c : cases) {
        // Both labels are referenced first, n before m, so n is number 1 in each row even where m
        // has no definition. The definition follows a blank line and so opens a block of its own.
        const QString markdown = QStringLiteral("Text[^n] and[^m].\n\n") + QString::fromUtf8(c.definition) + u'\n';
        HTMLRenderer renderer(HTMLRenderingOptions::preview());
        const QString body = renderer.renderBody(MarkdownParser().parse(markdown), theme());
        // The back link must follow the note text directly. In the row with two definitions this
        // proves that the first note ends before [^m] and doesn't run on into "Two."
        EXPECT_TRUE(body.contains(QStringLiteral("<li id=\"fn-n\" class=\"footnote-item\">\n<p>") + QString::fromUtf8(c.note)
                                  + QStringLiteral(" <a href=\"#fnref-n\"")))
            << c.definition << "\n" << body.toStdString();
        EXPECT_TRUE(body.contains("Text<sup class=\"footnote-ref\"><a href=\"#fn-n\" id=\"fnref-n\">[1]</a></sup>"))
            << c.definition;
        // U+FDD6 is a Unicode noncharacter, which has no place in a finished page; none may be
        // left over in the body.
        EXPECT_FALSE(body.contains(QChar(0xFDD6))) << c.definition;
    }

    // Link references of other labels still name addresses; code keeps its text.
    HTMLRenderer renderer(HTMLRenderingOptions::preview());
    // The other side of the rule: an ordinary label such as ref must still resolve to its address,
    // and text in code spans and fenced blocks must not be taken for a definition.
    const QString body = renderer.renderBody(
        MarkdownParser().parse(QStringLiteral("[a][ref] `[^x]: y`\n\n[ref]: https://example.com\n\n```\n[^x]: y\n```\n")),
        theme());
    EXPECT_TRUE(body.contains("<a href=\"https://example.com\">a</a> <code>[^x]: y</code>")) << body.toStdString();
    EXPECT_TRUE(body.contains("<code>[^x]: y</code></pre>")) << body.toStdString();
}

// Numbers follow the first reference and not the order of the definitions: [^a] is met first and
// becomes 1 although the note for [^b] is defined before it. A second [^a] shows 1 again. A note
// that nothing refers to is left out.
TEST(HTMLRendererEmitters, FootnoteSectionNumbersByFirstReference)
{
    // The last three paragraphs hold nothing but definitions, so each leaves an empty <p> with its
    // source line, and the text moves to the section at the end.
    const MarkdownAST ast{{
        N::makeParagraph({N::makeText("one[^a]"), N::makeText(" two[^b]")}, 1),
        N::makeParagraph(texts("again[^a]"), 2),
        N::makeParagraph(texts("[^b]: Bee <b>"), 3),
        N::makeParagraph(texts("[^a]: Ay"), 4),
        N::makeParagraph(texts("[^unused]: never shown"), 5),
    }};
    // One renderer for both renders, so the second call can show that no number is carried over
    // from the first.
    HTMLRenderer renderer(HTMLRenderingOptions::preview());
    const QString body = renderer.renderBody(ast, theme());
    const QString expected = QStringLiteral(
        "<p data-source-line=\"1\">one<sup class=\"footnote-ref\"><a href=\"#fn-a\" id=\"fnref-a\">[1]</a></sup> "
        "two<sup class=\"footnote-ref\"><a href=\"#fn-b\" id=\"fnref-b\">[2]</a></sup></p>\n"
        "<p data-source-line=\"2\">again<sup class=\"footnote-ref\"><a href=\"#fn-a\" id=\"fnref-a\">[1]</a></sup></p>\n"
        "<p data-source-line=\"3\"></p>\n<p data-source-line=\"4\"></p>\n<p data-source-line=\"5\"></p>\n"
        "<hr class=\"footnotes-sep\">\n<section class=\"footnotes\">\n<ol class=\"footnotes-list\">\n"
        "<li id=\"fn-a\" class=\"footnote-item\">\n<p>Ay <a href=\"#fnref-a\" class=\"footnote-backref\">\u21A9</a></p>\n</li>\n"
        "<li id=\"fn-b\" class=\"footnote-item\">\n<p>Bee &lt;b&gt; <a href=\"#fnref-b\" class=\"footnote-backref\">\u21A9</a></p>\n</li>\n"
        "</ol>\n</section>\n");
    EXPECT_EQ(body.toStdString(), expected.toStdString());
    // A second render starts the numbering again.
    EXPECT_EQ(renderer.renderBody(ast, theme()), body);
}

// A definition starts at a text node that opens with its marker and takes in the following
// siblings up to the next marker or the end of the paragraph. Here [^1] covers the nodes from
// "Some " to the full stop, and [^2] the rest. The note keeps only plain text: emphasis and link
// lose their tags, and the code's a<b is escaped.
TEST(HTMLRendererEmitters, FootnoteDefinitionRunsToTheNextOneWithInlineElements)
{
    // As parsed: a soft line break is a text node holding one space.
    const MarkdownAST ast{{
        N::makeParagraph(texts("See[^1] and[^2]."), 1),
        N::makeParagraph({N::makeText("Intro"), N::makeText(" "), N::makeText("[^1]: Some "),
                          N::makeEmphasis(texts("emph")), N::makeText(" and "), N::makeCode("a<b"),
                          N::makeText(" and "), N::makeLink("http://x", std::nullopt, texts("link")),
                          N::makeText("."), N::makeText(" "), N::makeText("[^2]: second line"), N::makeText(" "),
                          N::makeText("continued")},
                         3),
    }};
    HTMLRenderer renderer(HTMLRenderingOptions::preview());
    const QString body = renderer.renderBody(ast, theme());
    // Words in front of the first marker are not part of a note and stay in the paragraph,
    // together with the space node after them.
    EXPECT_TRUE(body.contains("<p data-source-line=\"3\">Intro </p>\n")) << body.toStdString();
    // The space node before [^2] belongs to the first note but is trimmed off, so just one space
    // stands before the back link.
    EXPECT_TRUE(body.contains("<p>Some emph and a&lt;b and link. <a href=\"#fnref-1\"")) << body.toStdString();
    EXPECT_TRUE(body.contains("<p>second line continued <a href=\"#fnref-2\"")) << body.toStdString();
    EXPECT_FALSE(body.contains("<em>")) << body.toStdString();

    // A marker with nothing after it defines nothing and stays text.
    HTMLRenderer plain(HTMLRenderingOptions::preview());
    EXPECT_EQ(plain.renderNodes({N::makeParagraph({N::makeText("[^1]:"), N::makeText(" ")})}, theme()),
              QStringLiteral("<p>[^1]: </p>\n"));
}

// A reference without a definition still gets its entry in the section, with a back link and no
// text, so the list has an item for its number.
TEST(HTMLRendererEmitters, UndefinedFootnoteGetsAnEmptyEntry)
{
    HTMLRenderer renderer(HTMLRenderingOptions::preview());
    const QString body = renderer.renderBody(MarkdownAST{{N::makeParagraph(texts("x[^z]"))}}, theme());
    EXPECT_TRUE(body.contains("<p> <a href=\"#fnref-z\" class=\"footnote-backref\">"));
}

// The headings are rendered in one tree, so each case depends on those above it: the second Intro
// becomes intro-1, and "Intro 1", whose own id would be intro-1 too, moves on to intro-1-1.
// Letters of any script stay and are lowered, punctuation and tabs are dropped, and runs of spaces
// or hyphens become one hyphen with none left at the ends. With nothing left the id is "heading",
// which is numbered in the same way.
TEST(HTMLRendererHeadingIds, DuplicatesPunctuationAndEmpty)
{
    HTMLRenderer renderer(HTMLRenderingOptions::preview());
    const struct
    {
        MarkdownNodes content;
        const char *id;
    } cases[] = {
        {texts("Intro"), "intro"},
        {texts("Intro"), "intro-1"},
        {texts("Intro 1"), "intro-1-1"},
        {texts("C++ & C#"), "c-c"},
        {texts("?!."), "heading"},
        {{}, "heading-1"},
        {texts("  Hello   World  "), "hello-world"},
        {texts("Ünïcödé Überschrift"), "ünïcödé-überschrift"},
        {texts("日本語 テキスト"), "日本語-テキスト"},
        {texts("a\tb"), "ab"},
        {texts("--x--y--"), "x-y"},
        {{N::makeText("Mixed "), N::makeEmphasis(texts("Emph")), N::makeCode("code")}, "mixed-emphcode"},
    };
    MarkdownAST ast;
    // Adds the headings in table order; new cases belong at the end, or the suffixes below them
    // may change.
    for (const auto &c : cases)
        ast.nodes.push_back(N::makeHeading(2, c.content));
    renderer.renderBody(ast, theme());
    // ASSERT stops the test here, because the loop reads the anchors by index and a short list
    // would be read past its end. The cast keeps the comparison between signed types.
    ASSERT_EQ(renderer.headingAnchors().size(), qsizetype(std::size(cases)));
    for (size_t i = 0; i < std::size(cases); ++i)
        EXPECT_EQ(renderer.headingAnchors()[i].id.toStdString(), cases[i].id) << i;
}

// An anchor holds level, text and id of a heading. Its text loses the tags of inline elements but
// stays escaped for HTML, so code that shows it as plain text has to undo the escapes.
TEST(HTMLRendererHeadingIds, AnchorsKeepTextWithoutTags)
{
    HTMLRenderer renderer(HTMLRenderingOptions::preview());
    renderer.renderBody(MarkdownAST{{N::makeHeading(3, {N::makeText("A & "), N::makeStrong(texts("B"))})}}, theme());
    ASSERT_EQ(renderer.headingAnchors().size(), 1);
    // The outer parentheses are needed: the preprocessor doesn't treat braces as a group and would
    // take each comma in the initialiser as the start of a new macro argument.
    EXPECT_EQ(renderer.headingAnchors()[0], (HeadingAnchor{3, "A &amp; B", "a-b"}));

    // The next render forgets the earlier headings.
    renderer.renderBody(MarkdownAST{{N::makeHeading(1, texts("Other"))}}, theme());
    ASSERT_EQ(renderer.headingAnchors().size(), 1);
    EXPECT_EQ(renderer.headingAnchors()[0].id, "other");

    // A copy of the shared preset, changed only here. Without ids there is nothing to link to, so
    // the renderer records no anchors either.
    HTMLRenderingOptions noIds = HTMLRenderingOptions::preview();
    noIds.addHeadingIds = false;
    HTMLRenderer plain(noIds);
    EXPECT_EQ(plain.renderBody(MarkdownAST{{N::makeHeading(1, texts("T"), 2)}}, theme()),
              "<h1 data-source-line=\"2\">T</h1>\n");
    EXPECT_TRUE(plain.headingAnchors().isEmpty());
}

// Escaping has to go by single characters and not by what a reader sees as one. A quote with a
// combining accent looks like one sign, but an HTML parser still ends the attribute at the quote.
// The mark itself passes through unchanged, and so does an emoji, which takes two units in a
// QString.
TEST(HTMLRendererEscaping, FiveCharactersWhateverFollows)
{
    const struct
    {
        // Accents are given as UTF-8 bytes. A hex escape takes in as many hex digits as follow it,
        // so a byte must not be followed directly by a digit or by a letter from a to f.
        const char *input;
        const char *expected;
    } cases[] = {
        {"plain text", "plain text"},
        {"<tag>", "&lt;tag&gt;"},
        {"a & b", "a &amp; b"},
        {"it's", "it&#39;s"},
        {"\"q\"", "&quot;q&quot;"},
        // A quote followed by a combining mark is still a quote to an HTML parser.
        {"\"\xCC\x81 onmouseover=x", "&quot;\xCC\x81 onmouseover=x"},
        {"'\xCC\xA7", "&#39;\xCC\xA7"},
        {"&\xE2\x83\x97", "&amp;\xE2\x83\x97"},
        {"\xF0\x9F\x98\x80<", "\xF0\x9F\x98\x80&lt;"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(HTMLRenderer::escapeHTML(QString::fromUtf8(c.input)).toStdString(), c.expected) << c.input;
}

// With generateCompleteDocument off, render gives the same text as renderBody; with it on, the
// body is set into a full page. An empty tree makes an empty body but still a valid page around
// it.
TEST(HTMLRendererEntryPoints, EmptyTreeAndWrapping)
{
    HTMLRenderingOptions fragmentOptions = HTMLRenderingOptions::preview();
    fragmentOptions.generateCompleteDocument = false;
    HTMLRenderer fragment(fragmentOptions);
    EXPECT_EQ(fragment.renderBody(MarkdownAST{}, theme()), QString());

    const MarkdownAST ast{{N::makeHeading(1, texts("Title")), N::makeParagraph(texts("Body"))}};
    EXPECT_EQ(fragment.render(ast, theme()), fragment.renderBody(ast, theme()));

    HTMLRenderer page(HTMLRenderingOptions::preview());
    const QString html = page.render(MarkdownAST{}, theme());
    EXPECT_TRUE(html.startsWith("<!DOCTYPE html>"));
    // The line between the two tags is the empty body, so the spaces and breaks of the page
    // template are part of this check.
    EXPECT_TRUE(html.contains("<article class=\"markdown-body\">\n\n    </article>"));

    // Print needs a whole page, so renderForPDF writes one even though this renderer's options ask
    // for a fragment. The check after it makes sure that the print state is switched off again,
    // since the same object may go on to render for the screen.
    const QString print = fragment.renderForPDF(ast, theme(), ExportSettings::defaults());
    EXPECT_TRUE(print.startsWith("<!DOCTYPE html>"));
    EXPECT_FALSE(fragment.isPDFRender());
}

// useSemanticHTML and baseURL are held in the options but have no effect on the page, so two
// renderers that differ only in them must agree to the last character. Whoever makes either of
// them count has to change this test.
TEST(HTMLRendererEntryPoints, CarriedOptionsChangeNothing)
{
    const MarkdownAST ast{{N::makeHeading(1, texts("T")), N::makeParagraph({N::makeLink("https://a.b", {}, texts("x"))})}};
    HTMLRenderingOptions changed = HTMLRenderingOptions::defaultOptions();
    changed.useSemanticHTML = false;
    changed.baseURL = QUrl("file:///tmp/");
    HTMLRenderer a(HTMLRenderingOptions::defaultOptions());
    HTMLRenderer b(changed);
    EXPECT_EQ(a.render(ast, theme()), b.render(ast, theme()));
}

TEST(HTMLRendererOptions, Presets)
{
    const HTMLRenderingOptions &d = HTMLRenderingOptions::defaultOptions();
    const HTMLRenderingOptions &p = HTMLRenderingOptions::preview();
    const HTMLRenderingOptions &s = HTMLRenderingOptions::standalone();
    // Pointers, because a braced list can't hold references and would otherwise copy the presets.
    // The fields checked by the second line must be unset in each preset; the presets differ only
    // in the two switches tested below the loop.
    for (const HTMLRenderingOptions *o : {&d, &p, &s}) {
        EXPECT_TRUE(o->generateCompleteDocument && o->addHeadingIds && o->enableSyntaxHighlighting && o->useSemanticHTML);
        EXPECT_FALSE(o->customCSS || o->customJS || o->documentTitle || o->baseURL);
        EXPECT_EQ(o->textDirection, TextDirection::ltr);
    }
    EXPECT_TRUE(d.openExternalLinksInNewTab);
    EXPECT_FALSE(p.openExternalLinksInNewTab || s.openExternalLinksInNewTab);
    EXPECT_FALSE(d.embedScripts || p.embedScripts);
    EXPECT_TRUE(s.embedScripts);
}


// The same document goes through fragment, page and print, since each could reach the raw HTML by
// its own path. Event attributes, script addresses and the script and iframe elements must be gone
// from all three, while harmless markup such as a coloured span or <kbd> comes through unchanged.
TEST(HTMLRendererRawHtml, DocumentsCannotRunScriptThroughAnyEntryPoint)
{
    const QString markdown = QStringLiteral(
        "# Title\n\n"
        "Inline <img src=x onerror=alert(1)> and <a href=\"javascript:alert(2)\">link</a>.\n\n"
        "<div onclick=\"alert(3)\">\n<script>alert(4)</script>\n<iframe src=\"https://evil.example\"></iframe>\n</div>\n\n"
        "[md link](javascript:alert(5))\n\n"
        "<span style=\"color: red\">kept</span> <kbd>K</kbd>\n");
    const MarkdownAST ast = MarkdownParser().parse(markdown);
    // The standalone preset embeds scripts, so a page may hold script elements of its own. That is
    // why the list below looks for "<script>alert", which only the document contains, and not for
    // any script tag.
    HTMLRenderer renderer(HTMLRenderingOptions::standalone());
    const QString pages[] = {renderer.renderBody(ast, theme()), renderer.render(ast, theme()),
                             renderer.renderForPDF(ast, theme(), ExportSettings::defaults())};
    for (const QString &html : pages) {
        // Upper and lower case are treated alike, as HTML does with tag and attribute names.
        for (const char *banned : {"onerror", "onclick", "javascript:", "<script>alert", "<iframe"})
            EXPECT_FALSE(html.contains(QLatin1String(banned), Qt::CaseInsensitive)) << banned;
        EXPECT_TRUE(html.contains("<span style=\"color: red\">kept</span>"));
        EXPECT_TRUE(html.contains("<kbd>K</kbd>"));
    }
}

// Raw HTML in a paragraph comes to the renderer tag by tag, the words between
// as the paragraph's text. An element written whole in a paragraph (a
// heading, a table cell) stays whole; one still open where the paragraph
// ends is closed there, so that it takes in nothing after it. The same in the
// preview and slides, in a page of its own and in print.
TEST(HTMLRendererRawHtml, AnElementOfAParagraphIsClosedOnlyWhereTheParagraphEnds)
{
    // An element left open would draw in what follows: a browser reads everything after an open
    // <textarea> as its text. Closing too early is just as wrong, as it would cut "a *b* c" apart
    // at the emphasis. In the open rows the closing tag therefore comes right before </p> or
    // </h1>, and elements already closed, like <b> in the template, get no second one.
    const struct
    {
        const char *markdown;
        // Most rows start at the ">" that ends the opening tag, because the attributes in front of
        // it, such as the source line or a heading id, are not the subject here.
        const char *expected;
    } rows[] = {
        // Written whole.
        {"Pick: <select><option>Alpha</option><option>Beta</option></select> end.\n",
         ">Pick: <select><option>Alpha</option><option>Beta</option></select> end.</p>"},
        {"Say: <textarea>inside words</textarea> end.\n", ">Say: <textarea>inside words</textarea> end.</p>"},
        {"Say: <textarea>a *b* c</textarea> end.\n", ">Say: <textarea>a <em>b</em> c</textarea> end.</p>"},
        {"# Pick <select><option>A</option></select> here\n", ">Pick <select><option>A</option></select> here</h1>"},
        {"| a |\n|---|\n| <select><option>A</option></select> b |\n", "<td><select><option>A</option></select> b</td>"},
        {"- [ ] Say <textarea>t</textarea> x\n", "<span>Say <textarea>t</textarea> x</span>"},
        // Still open where the paragraph ends.
        {"Pick: <select><option>Alpha\n\nNext paragraph.\n", ">Pick: <select><option>Alpha</select></p>"},
        {"Say: <textarea>open words\n\nNext paragraph.\n", ">Say: <textarea>open words</textarea></p>"},
        {"A <template><b>inert</b>\n\nNext paragraph.\n", ">A <template><b>inert</b></template></p>"},
        {"# Say <textarea>open\n\nNext paragraph.\n", ">Say <textarea>open</textarea></h1>"},
        // An HTML block left open is closed at its own end, as before.
        {"<select>\n<option>a\n\nNext paragraph.\n", "<select>\n<option>a\n</select>"},
    };
    // One renderer serves all rows and entry points, so a list of open elements kept from one
    // render to the next would show up as stray closing tags.
    HTMLRenderer renderer(HTMLRenderingOptions::standalone());
    for (const auto &row : rows) {
        SCOPED_TRACE(row.markdown);
        const MarkdownAST ast = MarkdownParser().parse(QString::fromUtf8(row.markdown));
        const QString pages[] = {renderer.renderBody(ast, theme()), renderer.render(ast, theme()),
                                 renderer.renderForPDF(ast, theme(), ExportSettings::defaults())};
        for (const QString &html : pages) {
            EXPECT_TRUE(html.contains(QString::fromUtf8(row.expected))) << qPrintable(html);
            // Applies only to rows that have a second paragraph. It must stand as a <p> of its own
            // directly after a finished tag; its attributes are left open because they hold the
            // source line.
            if (QByteArray(row.markdown).contains("Next paragraph."))
                EXPECT_TRUE(html.contains(QRegularExpression(QStringLiteral(">\\s*<p[^>]*>Next paragraph.</p>"))))
                    << qPrintable(html);
        }
    }
}

// A code block's class names its language by the info string's first word
// alone: the words after it are the note's text, never classes.
TEST(HTMLRendererEmitters, TheCodeClassTakesTheInfoStringsFirstWordOnly)
{
    HTMLRenderingOptions options = HTMLRenderingOptions::preview();
    // Set here as well, so the test keeps its meaning if the preset changes.
    options.enableSyntaxHighlighting = true;
    // The later words are ones that could do harm as classes or change the kind of block. The tab
    // in the first string checks that other white space doesn't let words through either.
    for (const char *language : {"js tp-run mermaid\tmath-display", "nolanguage tp-run"}) {
        SCOPED_TRACE(language);
        const QString html = renderOne(N::makeCodeBlock(QString::fromUtf8(language), "x = 1\n", 1), options);
        // Cuts at the first space, which gives "js" and "nolanguage".
        const QString first = QString::fromUtf8(language).section(QLatin1Char(' '), 0, 0);
        // The quote right after the word shows that the class attribute ends there, and the next
        // check rules out a space followed by more classes. The full info string, tab included,
        // still has to be found in data-language.
        EXPECT_TRUE(html.contains("language-" + first + "\"")) << qPrintable(html);
        EXPECT_FALSE(html.contains("language-" + first + " ")) << qPrintable(html);
        EXPECT_TRUE(html.contains("data-language=\"" + QString::fromUtf8(language) + "\"")) << qPrintable(html);
    }
}
