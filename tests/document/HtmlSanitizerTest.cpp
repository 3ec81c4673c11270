#include "document/HtmlSanitizer.h"

#include <QRegularExpression>

#include <gtest/gtest.h>

TEST(HtmlSanitizer, KeepsTheMarkupDocumentsUse)
{
    const char *kept[] = {
        "<span style=\"color: red\">",
        "</span>",
        "<div align=center class='note'>",
        "<img src=\"pics/a.png\" alt=\"A\" width=40>",
        "<details open><summary>More</summary>",
        "<table><tr><td colspan=2>x</td></tr></table>",
        "<kbd>Ctrl</kbd>+<kbd>C</kbd>",
        "<a href=\"https://example.org/?q=1&amp;r=2\" title=\"x\">",
        "<a href=\"mailto:me@example.org\">",
        "<br/>",
        "<!-- a comment -->",
        "<p>a < b and c > d</p>",
        "<sup>2</sup><sub>i</sub><mark>m</mark>",
        "<video src=\"clip.mp4\" controls></video>",
        "<svg width=\"10\" height=\"10\"><circle r=\"4\"/></svg>",
        "<span part=\"label\">where the note's own styles count</span>",
    };
    for (const char *html : kept)
        EXPECT_EQ(HtmlSanitizer::sanitize(QString::fromUtf8(html)).toStdString(), html);
}

TEST(HtmlSanitizer, RemovesEverythingThatRunsScript)
{
    const struct
    {
        const char *input;
        const char *expected;
    } cases[] = {
        {"<img src=x onerror=alert(1)>", "<img src=\"x\">"},
        {"<IMG SRC=x ONERROR=alert(1)>", "<IMG SRC=\"x\">"},
        {"<img src=x oNeRrOr='alert(1)' alt=\"a\">", "<img src=\"x\" alt=\"a\">"},
        {"<img/onerror=alert(1)/src=x>", "<img>"},
        {"<svg onload=alert(1)>", "<svg>"},
        {"<svg/onload=alert(1)>", "<svg>"},
        {"<body onload=x>", ""},
        {"<details open ontoggle=alert(1)>", "<details open>"},
        {"<a href=\"javascript:alert(1)\">x</a>", "<a>x</a>"},
        {"<a href=\"JaVaScRiPt:alert(1)\">x</a>", "<a>x</a>"},
        {"<a href=\" \tjava\nscript:alert(1)\">x</a>", "<a>x</a>"},
        {"<a href=\"&#106;avascript:alert(1)\">x</a>", "<a>x</a>"},
        {"<a href=\"&#x6A;avascript&#x3A;alert(1)\">x</a>", "<a>x</a>"},
        {"<a href=\"javascript&colon;alert(1)\">x</a>", "<a>x</a>"},
        {"<a href=\"jav&Tab;ascript:alert(1)\">x</a>", "<a>x</a>"},
        {"<a href=\"&#0000106avascript:alert(1)\">x</a>", "<a>x</a>"},
        {"<a href=vbscript:msgbox(1)>x</a>", "<a>x</a>"},
        {"<iframe src=\"javascript:alert(1)\"></iframe>", ""},
        {"<form action=\"javascript:alert(1)\"><input name=q></form>", "<input name=q>"},
        {"<object data=\"x.swf\"><param name=a value=b></object>", "<param name=a value=b>"},
        {"<embed src=\"x.swf\">", ""},
        {"<script>alert(1)</script>", ""},
        {"a<ScRiPt type=\"text/javascript\">alert(1)</sCrIpT >b", "ab"},
        {"<script>alert(1)", ""},
        {"<scr<script>ipt>alert(1)</script>", "&lt;scr"},
        {"<svg><script>alert(1)</script></svg>", "<svg></svg>"},
        {"<svg><a xlink:href=\"javascript:alert(1)\"><text>t</text></a></svg>", "<svg><a><text>t</text></a></svg>"},
        {"<svg><animate attributeName=href values=\"javascript:alert(1)\"/></svg>", "<svg></svg>"},
        {"<meta http-equiv=\"refresh\" content=\"0;url=javascript:alert(1)\">", ""},
        {"<META HTTP-EQUIV=refresh content=\"0;url=https://evil.example/\"><meta charset=\"utf-8\">",
         "<meta charset=\"utf-8\">"},
        {"<base href=\"https://evil.example/\"><a href=\"n.md\">n</a>", "<a href=\"n.md\">n</a>"},
        {"<div style=\"background:url(javascript:alert(1))\">", "<div>"},
        {"<math><maction actiontype=statusline xlink:href=\"javascript:alert(1)\">",
         "<math><maction actiontype=\"statusline\">"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(HtmlSanitizer::sanitize(QString::fromUtf8(c.input)).toStdString(), c.expected) << c.input;
}

TEST(HtmlSanitizer, NoBrowserStateCanRevealAHiddenTag)
{
    const struct
    {
        const char *input;
        const char *expected;
    } cases[] = {
        // A tag that does not end in this piece would swallow the page after it.
        {"<div title=\"x", "&lt;div title=\"x"},
        {"<img src=x onerror=alert(1)//", "&lt;img src=x onerror=alert(1)//"},
        // Markup hidden in attribute values is escaped, so a comment or raw-text
        // element left open elsewhere cannot turn it into a live tag.
        {"<x title=\"--><img src=x onerror=alert(1)>\">", "<x title=\"--&gt;&lt;img src=x onerror=alert(1)&gt;\">"},
        // A noscript element goes with its content, up to where a page with
        // scripting on would end it.
        {"<noscript><p title=\"</noscript><img src=x onerror=alert(1)>\">", "<img src=\"x\">\">"},
        {"a<noscript><b>b</b></noscript>c", "ac"},
        {"<math><mtext><table><mglyph><malignmark>x</math>", "<math><mtext><table>x</math>"},
        // Tags inside comments are cleaned as well; a style element holding
        // markup keeps none of it.
        {"<!--<img src=x onerror=alert(1)>-->", "<!--<img src=\"x\">-->"},
        {"<style><img src=x onerror=alert(1)></style>", "<style></style>"},
        // Attribute names only of plain characters.
        {"<a \"onclick=alert(1)>x", "<a>x"},
        {"<img src=x `onerror=alert(1)>", "<img src=\"x\">"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(HtmlSanitizer::sanitize(QString::fromUtf8(c.input)).toStdString(), c.expected) << c.input;
}

TEST(HtmlSanitizer, APieceLeavesNothingOpenThatTakesInThePageAfterIt)
{
    const struct
    {
        const char *input;
        const char *expected;
    } cases[] = {
        // Elements whose content is read as text up to their end tag, a
        // template's inert content, a select's and a comment are closed at
        // the end of the piece.
        {"<textarea>\nText after.\n", "<textarea>\nText after.\n</textarea>"},
        {"<TITLE>t", "<TITLE>t</title>"},
        {"<xmp><p>x", "<xmp><p>x</xmp>"},
        {"<noembed>x", "<noembed>x</noembed>"},
        {"<noframes>x", "<noframes>x</noframes>"},
        {"<textarea/>x", "<textarea/>x</textarea>"},
        {"<template><p>x", "<template><p>x</template>"},
        {"<template><template>x</template>", "<template><template>x</template></template>"},
        {"<select><option>a", "<select><option>a</select>"},
        {"<template><select><option>a", "<template><select><option>a</select></template>"},
        {"<select><textarea>t", "<select><textarea>t</textarea>"},
        {"<!-- open", "<!-- open-->"},
        {"<template><!-- open --", "<template><!-- open ----></template>"},
        // Inside SVG a title may stand for HTML: what it holds is closed too.
        {"<svg><title><textarea></title></svg>", "<svg><title><textarea></title></svg></textarea>"},
        // What is closed in its piece stays as it is.
        {"<textarea>a <b>b</b></textarea>", "<textarea>a <b>b</b></textarea>"},
        {"<textarea><template></textarea>", "<textarea><template></textarea>"},
        {"<select><option>a</option></select>", "<select><option>a</option></select>"},
        {"<template><p>x</p></template>", "<template><p>x</p></template>"},
        {"<!-- a --><p>b</p>", "<!-- a --><p>b</p>"},
        {"<title>a<!--b</title>", "<title>a<!--b</title>"},
        {"<svg><title>t</title></svg>", "<svg><title>t</title></svg>"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(HtmlSanitizer::sanitize(QString::fromUtf8(c.input)).toStdString(), c.expected) << c.input;
}

TEST(HtmlSanitizer, TheRootsAndShadowRootsAreNotTheDocumentsToMake)
{
    const struct
    {
        const char *input;
        const char *expected;
    } cases[] = {
        // The page's html and body are its own: a document's tags would only
        // give them attributes of its own.
        {"<body style=\"letter-spacing: 20px\" text=\"red\">t", "t"},
        {"<HTML class=\"x\"><body>t</body></HTML>", "t"},
        // A template stays a template, never a shadow root.
        {"<div><template shadowroot=\"open\"><slot></slot></template></div>",
         "<div><template><slot></slot></template></div>"},
        {"<div><template SHADOWROOTMODE=closed>x</template></div>", "<div><template>x</template></div>"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(HtmlSanitizer::sanitize(QString::fromUtf8(c.input)).toStdString(), c.expected) << c.input;
}

TEST(HtmlSanitizer, ForeignContentReadsTheSameWhenParsedAgain)
{
    const struct
    {
        const char *input;
        const char *expected;
    } cases[] = {
        {"<p>no foreign content <b>here</b></p>", "<p>no foreign content <b>here</b></p>"},
        {"<svg><circle r=\"1\"/><style>.a{fill:red}</style></svg>", "<svg><circle r=\"1\"/><style>.a{fill:red}</style></svg>"},
        // HTML elements end foreign content where the first parse ends it.
        // (End tags left over in HTML close nothing there, on any reading.)
        {"<p><svg><g><p>x</p></g></svg></p>", "<p><svg><g></g></svg><p>x</p></g></svg></p>"},
        {"<math><mtext><table><mglyph><style><!--</style><img title=\"--&gt;&lt;/mglyph&gt;\">",
         "<math><mtext></mtext></math><table><style><!--</style><img title=\"--&gt;&lt;/mglyph&gt;\">"},
        // A foreign style holding markup or references would be written out as text.
        {"<svg><style>&lt;img src=x&gt;</style><g></g></svg>", "<svg><g></g></svg>"},
        {"<svg><style><![CDATA[<b>]]></style></svg>", "<svg></svg>"},
        // Comments hide what looks like an end tag.
        {"<svg><!-- </svg> --><style>&amp;</style></svg>", "<svg><!-- </svg> --></svg>"},
        // End tags of HTML elements around it, and foreign elements left open.
        {"<div><svg><g></div>x", "<div><svg><g>x</g></svg>"},
        {"<math><mi>x", "<math><mi>x</mi></math>"},
        {"<style>/* <svg> */</style><p>y</p>", "<style>/* <svg> */</style><p>y</p>"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(HtmlSanitizer::closeForeignContent(QString::fromUtf8(c.input)).toStdString(), c.expected) << c.input;
}

TEST(HtmlSanitizer, ScriptUrls)
{
    const struct
    {
        const char *url;
        bool script;
    } cases[] = {
        {"javascript:alert(1)", true}, {" JAVASCRIPT:x", true}, {"java\tscript:x", true},
        {"&#106;avascript:x", true},   {"vbscript:x", true},    {"https://example.org/javascript:x", false},
        {"notes/javascript.md", false}, {"#javascript", false}, {"", false},
    };
    for (const auto &c : cases)
        EXPECT_EQ(HtmlSanitizer::isScriptURL(QString::fromUtf8(c.url)), c.script) << c.url;
}

TEST(HtmlSanitizer, DocumentStylesLayNothingOverThePage)
{
    const struct
    {
        const char *input;
        const char *expected;
    } cases[] = {
        // Fixed and sticky positions and huge layers go, the rest stays.
        {"<a href=\"https://x.example/\" style=\"position:fixed;top:0;width:100%;height:100%;z-index:2147483647\">a</a>",
         "<a href=\"https://x.example/\" style=\"top:0;width:100%;height:100%;\">a</a>"},
        {"<div style=\"color: red; position: sticky; z-index: 5\">d</div>", "<div style=\"color: red; z-index: 5\">d</div>"},
        {"<div style=\"position: relative; z-index: -1000\">d</div>", "<div style=\"position: relative; z-index: -1000\">d</div>"},
        // However the word is spelt: escaped, in references, in capitals,
        // through a custom property, or a z-index that is no small number.
        {"<div style=\"position: f\\69 xed\">d</div>", "<div style=\"\">d</div>"},
        {"<div style=\"POSITION:&#x46;ixed\">d</div>", "<div style=\"\">d</div>"},
        {"<div style=\"color:red&semi;position:fixed\">d</div>", "<div style=\"color:red;\">d</div>"},
        {"<div style=\"--p: fixed; position: var(--p)\">d</div>", "<div style=\"--p: fixed;\">d</div>"},
        {"<div style=\"z-index: calc(1e9)\">d</div>", "<div style=\"\">d</div>"},
        {"<div style=\"z-index: var(--z)\">d</div>", "<div style=\"\">d</div>"},
        {"<div style=\"z-\\69ndex: 99999\">d</div>", "<div style=\"\">d</div>"},
        // Read as the browser reads it: inside a string it is no declaration.
        {"<div style=\"color: red; content: 'a; position: fixed'\">d</div>",
         "<div style=\"color: red; content: 'a; position: fixed'\">d</div>"},
        // Only the position property's value counts.
        {"<table style=\"table-layout: fixed\"></table><p class=\"fixed-note\" style=\"font-family: Fixedsys\">p</p>",
         "<table style=\"table-layout: fixed\"></table><p class=\"fixed-note\" style=\"font-family: Fixedsys\">p</p>"},
        // Styles load nothing from the network.
        {"<div style=\"background: url(&quot;https://evil.example/x&quot;); color: red\">d</div>",
         "<div style=\" color: red\">d</div>"},
        {"<style>a[href^=\"S\"]::after { content: url(http://evil.example/S) } p { background: url(p.png) }</style>",
         "<style>a[href^=\"S\"]::after { } p { background: url(p.png) }</style>"},
        // Style sheets: the same rules, @import and sheets of their own gone.
        {"<style>.wikilink { position: fixed; inset: 0; color: red }</style>", "<style>.wikilink { inset: 0; color: red }</style>"},
        {"<style>@media screen { a { z-index: 9999999 } } p { margin: 0 }</style>",
         "<style>@media screen { a { } } p { margin: 0 }</style>"},
        {"<style>@import url(other.css); p { color: red }</style>", "<style> p { color: red }</style>"},
        {"<style>p { color: red }", "p { color: red }"},
        // A slash changes nothing: in HTML the sheet opens all the same.
        {"<style/>a::after { content: url(http://evil.example/S) }</style>", "<style />a::after { }</style>"},
        {"<style>p::before { content: '&#x66;ixed' }</style>", "<style></style>"},
        {"<link rel=\"StyleSheet\" href=\"notes.css\"><link rel=\"icon\" href=\"i.png\">", "<link rel=\"icon\" href=\"i.png\">"},
        // Only the renderer's links are links to notes, its cards video cards.
        {"<div class=\"tp-video-card\" data-url=\"https://x.example/\">v</div>", "<div class=\"\">v</div>"},
        {"<a class=\"wikilink big\" href=\"Secret\">w</a>", "<a class=\"big\" href=\"Secret\">w</a>"},
        {"<a class=\"WikiLink\" href=\"Secret\">w</a>", "<a class=\"\" href=\"Secret\">w</a>"},
        {"<a class=\"wiki&#108;ink\" href=\"Secret\">w</a>", "<a class=\"\" href=\"Secret\">w</a>"},
        {"<span class=\"tag\" style=\"color: red\">t</span>", "<span class=\"tag\" style=\"color: red\">t</span>"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(HtmlSanitizer::sanitize(QString::fromUtf8(c.input)).toStdString(), c.expected) << c.input;
}

TEST(HtmlSanitizer, SvgAttributesThatTakeAnAddressLoadWhatStylesMay)
{
    const struct
    {
        const char *input;
        const char *expected;
    } cases[] = {
        {"<svg cursor=\"url(http://evil.example/c), auto\"></svg>", "<svg></svg>"},
        {"<svg CURSOR='url(&quot;https://evil.example/c&quot;), auto'></svg>", "<svg></svg>"},
        {"<svg cursor=\"&#x75;rl(//evil.example/c), auto\"></svg>", "<svg></svg>"},
        {"<svg cursor=\"u\\72l(http://evil.example/c), auto\"></svg>", "<svg></svg>"},
        {"<svg><rect fill=\"url(http://evil.example/f#g)\" width=\"4\"/></svg>", "<svg><rect width=\"4\" /></svg>"},
        {"<svg><rect stroke=\"url(https://evil.example/s#g) red\"/></svg>", "<svg><rect /></svg>"},
        {"<svg><g filter=\"url(http://evil.example/f#blur)\"></g></svg>", "<svg><g></g></svg>"},
        {"<svg><g mask=\"url(http://evil.example/m#m)\"></g></svg>", "<svg><g></g></svg>"},
        {"<svg><g clip-path=\"url(http://evil.example/c#c)\"></g></svg>", "<svg><g></g></svg>"},
        {"<svg><path marker-start=\"url(http://evil.example/m#a)\" marker-mid=\"url(http://evil.example/m#b)\" "
         "marker-end=\"url(http://evil.example/m#c)\" marker=\"url(http://evil.example/m#d)\"/></svg>",
         "<svg><path /></svg>"},
        {"<svg><rect fill=\"image-set(&quot;http://evil.example/i&quot; 1x)\"/></svg>", "<svg><rect /></svg>"},
        {"<svg><rect fill=\"red; cursor: url(http://evil.example/x)\"/></svg>", "<svg><rect /></svg>"},
        // Animation gives an attribute such a value: judged the same way, and
        // it goes whole.
        {"<svg><set attributeName=\"cursor\" to=\"url(http://evil.example/t), auto\"/></svg>", "<svg></svg>"},
        {"<svg><animate attributeName=\"fill\" values=\"red;url(http://evil.example/v#g)\"/></svg>", "<svg></svg>"},
        // References within the page, relative ones, data URLs and plain values stay.
        {"<svg><rect fill=\"url(#grad)\" stroke=\"red\" filter=\"url(#f)\" cursor=\"pointer\"/></svg>",
         "<svg><rect fill=\"url(#grad)\" stroke=\"red\" filter=\"url(#f)\" cursor=\"pointer\"/></svg>"},
        {"<svg cursor=\"url(pics/hand.png), auto\"></svg>", "<svg cursor=\"url(pics/hand.png), auto\"></svg>"},
        {"<svg><animate attributeName=\"fill\" values=\"red;blue\"/></svg>",
         "<svg><animate attributeName=\"fill\" values=\"red;blue\"/></svg>"},
        {"<svg><path marker-end=\"url(#arrow)\"/></svg>", "<svg><path marker-end=\"url(#arrow)\"/></svg>"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(HtmlSanitizer::sanitize(QString::fromUtf8(c.input)).toStdString(), c.expected) << c.input;
}

TEST(HtmlSanitizer, DroppedStylesLeaveNoRuleOfTheirOwn)
{
    HtmlSanitizer::Options options;
    options.dropStyles = true;
    const struct
    {
        const char *input;
        const char *expected;
    } cases[] = {
        // Sheets go with their rules, in HTML and in SVG, however written.
        {"<style>@font-face { font-family: x; unicode-range: U+34 }</style><p>p</p>", "<p>p</p>"},
        {"<STYLE media=\"all\">p { color: red }</sTyLe >q", "q"},
        {"<style/>p { color: red }</style>q", "q"},
        {"<svg><style>text { font-size: 90px }</style><text>t</text></svg>", "<svg><text>t</text></svg>"},
        // A sheet that does not end in its piece shows as text, as when kept.
        {"<style>p { color: red }", "p { color: red }"},
        // Style attributes go, every other attribute stays.
        {"<div style=\"display: inline-block\" class=\"box\" title=\"t\">d</div>", "<div class=\"box\" title=\"t\">d</div>"},
        {"<span STYLE='width: 1%'>s</span><td style=x>c</td>", "<span>s</span><td>c</td>"},
        {"<svg><rect style=\"fill: red\" fill=\"blue\" width=\"5\"/></svg>", "<svg><rect fill=\"blue\" width=\"5\" /></svg>"},
        {"<img src=\"a.png\" width=\"10\" height=\"2000\" style=\"margin: -50%\">", "<img src=\"a.png\" width=\"10\" height=\"2000\">"},
        // So do the attributes that name a font family: another note's sheet
        // may define a face of that name.
        {"<font face=\"Zed\" color=\"red\">4</font>", "<font color=\"red\">4</font>"},
        {"<svg><text x=\"1\" FONT-FAMILY=\"Zed\">4</text></svg>", "<svg><text x=\"1\">4</text></svg>"},
        // And those that open an element to "::part()" rules of the page
        // around it.
        {"<span part=\"zed\" title=\"t\">4</span>", "<span title=\"t\">4</span>"},
        {"<span EXPORTPARTS=\"zed\" Part='a b'>4</span>", "<span>4</span>"},
        // What is unsafe goes as ever.
        {"<p style=\"x\" onclick=\"y()\">p</p><script>z()</script>", "<p>p</p>"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(HtmlSanitizer::sanitize(QString::fromUtf8(c.input), options).toStdString(), c.expected) << c.input;
}

// The classes, data- attributes and ids by which the program's page scripts
// and sheets know the elements the program made are never a note's, in any
// spelling; the theme's look-only classes, and every other name, stay.
TEST(HtmlSanitizer, NoteMarkupCarriesNoNameOfThePagesOwn)
{
    const struct
    {
        const char *input;
        const char *expected;
    } cases[] = {
        {"<a class=\"wikilink\" href=\"Pin.md\">a</a>", "<a class=\"\" href=\"Pin.md\">a</a>"},
        {"<div class=\"tp-video-card\" data-url=\"https://x.example/\">v</div>", "<div class=\"\">v</div>"},
        {"<div class=\"tp-run\">d</div>", "<div class=\"\">d</div>"},
        {"<div class=\"mine TP-Run\ttp-lazy other\">d</div>", "<div class=\"mine other\">d</div>"},
        {"<p class=\"tp-piece tp-piece-last\">p</p>", "<p class=\"\">p</p>"},
        {"<div class=\"&#116;p-run\">d</div>", "<div class=\"\">d</div>"},
        {"<pre class=\"mermaid\" data-processed=\"true\" data-original=\"graph\">g</pre>", "<pre class=\"\">g</pre>"},
        {"<div class=\"math-display\" data-math-source=\"x\">x</div><span class='math-inline'>y</span>",
         "<div class=\"\">x</div><span class=\"\">y</span>"},
        {"<div class=\"embed-pdf\"><img data-page-src=\"tallowpress:/p.pdf?tp-pdf-page=1\" alt=\"p\"></div>",
         "<div class=\"\"><img alt=\"p\"></div>"},
        {"<article class=\"markdown-body\">a</article>", "<article class=\"\">a</article>"},
        {"<hr class=\"page-break\">", "<hr class=\"\">"},
        {"<div class=\"scroll-indicator visible\" id=\"scrollHint\">s</div>", "<div class=\"visible\">s</div>"},
        {"<p data-source-line=\"3\" data-note=\"n\">p</p>", "<p data-note=\"n\">p</p>"},
        {"<P DATA-SOURCE-LINE=1>p</P>", "<P>p</P>"},
        {"<div data-tp-blocks=\"4\" data-tp-anything>d</div>", "<div>d</div>"},
        {"<svg class=\"mermaid\"><g class=\"tp-run\" data-source-line=\"2\"></g></svg>",
         "<svg class=\"\"><g class=\"\"></g></svg>"},
        // Ids are told apart by case; another id is the note's own.
        {"<div id=\"scrollhint\">s</div><div id=\"hint\">h</div>", "<div id=\"scrollhint\">s</div><div id=\"hint\">h</div>"},
        // The theme's look-only classes, and the note's own names.
        {"<div class=\"callout callout-note\"><div class=\"callout-title\">t</div></div>",
         "<div class=\"callout callout-note\"><div class=\"callout-title\">t</div></div>"},
        {"<li class=\"task-list-item\"><span class=\"tag\">#t</span></li>", "<li class=\"task-list-item\"><span class=\"tag\">#t</span></li>"},
        {"<div class=\"box visible run\" data-run=\"1\" data-tp=\"x\">b</div>", "<div class=\"box visible run\" data-run=\"1\" data-tp=\"x\">b</div>"},
        // A named picture would stand for the document's member of its name,
        // for the page's libraries too; an anchor's name is only a place.
        {"<img name=\"querySelectorAll\" alt=\"\"><IMG NAME=body id=\"fonts\" alt=\"\">",
         "<img alt=\"\"><IMG id=\"fonts\" alt=\"\">"},
        {"<a name=\"body\">a</a>", "<a name=\"body\">a</a>"},
        // The parser makes a picture of an "image" tag: judged as one.
        {"<image name=\"createElement\" alt=\"\"><IMAGE NAME=querySelectorAll id=\"fonts\" alt=\"\">",
         "<image alt=\"\"><IMAGE id=\"fonts\" alt=\"\">"},
        {"<image src=\"data:text/html,x\" srcset=\"data:text/html,x 2x\" alt=\"\">", "<image alt=\"\">"},
        {"<image src=\"data:image/png;base64,AAAA\" alt=\"\">", "<image src=\"data:image/png;base64,AAAA\" alt=\"\">"},
        // Its end tag is only a tag.
        {"<svg><image href=\"#a\" name=\"body\"></image></svg>", "<svg><image href=\"#a\"></image></svg>"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(HtmlSanitizer::sanitize(QString::fromUtf8(c.input)).toStdString(), c.expected) << c.input;
}

TEST(HtmlSanitizer, IdsAndTheirReferencesTakeThePrefix)
{
    HtmlSanitizer::Options options;
    options.idPrefix = QStringLiteral("embed2_");
    const struct
    {
        const char *input;
        const char *expected;
    } cases[] = {
        {"<span id=\"own\">s</span><a href=\"#own\">to it</a>", "<span id=\"embed2_own\">s</span><a href=\"#embed2_own\">to it</a>"},
        {"<a name=\"old\">a</a><input name=\"field\">", "<a name=\"embed2_old\">a</a><input name=\"field\">"},
        {"<a href=\"&#35;x&amp;y\">a</a>", "<a href=\"#embed2_x&amp;y\">a</a>"},
        // Other addresses stay as written.
        {"<a href=\"https://x.example/#top\">a</a><a href=\"Note.md#top\">b</a>",
         "<a href=\"https://x.example/#top\">a</a><a href=\"Note.md#top\">b</a>"},
        // SVG references to the note's own elements.
        {"<svg><defs><linearGradient id=\"g\"></linearGradient></defs><rect fill=\"url(#g)\" stroke=\"url( '#g')\"/>"
         "<use href=\"#g\"/></svg>",
         "<svg><defs><linearGradient id=\"embed2_g\"></linearGradient></defs><rect fill=\"url(#embed2_g)\" "
         "stroke=\"url( '#embed2_g')\" /><use href=\"#embed2_g\" /></svg>"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(HtmlSanitizer::sanitize(QString::fromUtf8(c.input), options).toStdString(), c.expected) << c.input;
}

// A "#" link of a page that embeds notes, to a place the page lacks, goes to
// that place of the first embedded note that has it (the least deep first);
// a place of the page's own is never passed over, and nothing else changes.
TEST(HtmlSanitizer, LinksToAPlaceOnlyAnEmbedHasGoThere)
{
    const QString embed = QStringLiteral("<div class=\"embed-note\"><h1 id=\"embed1_inner-title\">Inner title</h1>"
                                         "<sup class=\"footnote-ref\"><a href=\"#embed1_fn-1\" id=\"embed1_fnref-1\">[1]</a></sup>"
                                         "<li id=\"embed1_fn-1\">Note</li><a name=\"embed1_old\"></a></div>\n");
    const struct
    {
        const char *name;
        const char *input;
        const char *expected;
    } cases[] = {
        {"heading", "<p><a href=\"#inner-title\">to it</a></p>", "<p><a href=\"#embed1_inner-title\">to it</a></p>"},
        {"footnote, in single quotes among other attributes", "<a title='t' href='#fn-1' class=x>n</a>",
         "<a title=\"t\" href=\"#embed1_fn-1\" class=\"x\">n</a>"},
        {"anchor name", "<a href=\"#old\">o</a>", "<a href=\"#embed1_old\">o</a>"},
        {"a place of the page's own", "<h2 id=\"inner-title\">Mine</h2><a href=\"#inner-title\">m</a>",
         "<h2 id=\"inner-title\">Mine</h2><a href=\"#inner-title\">m</a>"},
        {"the page's own anchor name", "<a name=\"fn-1\"></a><a href=\"#fn-1\">m</a>",
         "<a name=\"fn-1\"></a><a href=\"#fn-1\">m</a>"},
        {"a place no one has", "<a href=\"#nowhere\">n</a>", "<a href=\"#nowhere\">n</a>"},
        {"links written already with the prefix", "<a href=\"#embed1_old\">o</a>", "<a href=\"#embed1_old\">o</a>"},
        {"only links: drawings keep their references", "<svg><use href=\"#old\"/></svg>",
         "<svg><use href=\"#old\"/></svg>"},
        {"not in a sheet or a comment", "<style>a[href=\"#old\"]{}</style><!-- <a href=\"#old\"> -->",
         "<style>a[href=\"#old\"]{}</style><!-- <a href=\"#old\"> -->"},
        {"the first href is the one followed", "<a href=\"#x\" href=\"#old\">x</a>", "<a href=\"#x\" href=\"#old\">x</a>"},
        {"other addresses", "<a href=\"Note.md#old\">x</a><a href=\"#\">top</a>",
         "<a href=\"Note.md#old\">x</a><a href=\"#\">top</a>"},
    };
    for (const auto &c : cases) {
        const QString body = QString::fromUtf8(c.input) + embed;
        EXPECT_EQ(HtmlSanitizer::withJumpsIntoEmbeds(body).toStdString(), (QString::fromUtf8(c.expected) + embed).toStdString())
            << c.name;
    }

    // The first embed that has the place, the least deep first; a name
    // written in percent escapes finds its place too.
    const QString nested = QStringLiteral("<h1 id=\"embed1_embed1_part\">deep</h1><h1 id=\"embed3_part\">three</h1>"
                                          "<h1 id=\"embed2_part\">two</h1><h1 id=\"embed2_%1\">ü</h1>")
                               .arg(QStringLiteral("\u00FCber"));
    EXPECT_EQ(HtmlSanitizer::withJumpsIntoEmbeds(QStringLiteral("<a href=\"#part\">p</a><a href=\"#%C3%BCber\">u</a>") + nested),
              QStringLiteral("<a href=\"#embed3_part\">p</a><a href=\"#embed2_%C3%BCber\">u</a>") + nested);
    // A page without embedded places comes back as it was.
    const QString plain = QStringLiteral("<a href=\"#x\">x</a><p>embed</p>");
    EXPECT_EQ(HtmlSanitizer::withJumpsIntoEmbeds(plain), plain);
}

TEST(HtmlSanitizerTest, JumpPartsAreFoundHoweverTheAttributesAreWritten)
{
    const struct
    {
        const char *body;
        bool placeLinks;
        bool embeddedPlaces;
    } cases[] = {
        {"<p>words and words, no markup but the paragraph's</p>", false, false},
        {"<p>an href and an embed named in the words = text</p>", false, false},
        {"<a href=\"#part\">p</a>", true, false},
        {"<a HREF = '#part'>p</a>", true, false},
        {"<a href=#part>p</a>", true, false},
        {"<a href=\"other.md\">p</a>", false, false},
        {"<h2 id=\"embed1_part\">h</h2>", false, true},
        {"<h2 id = 'embed1_embed2_part'>h</h2>", false, true},
        {"<h2 id=\"&#101;mbed1_part\">h</h2>", false, true},
        {"<a name=embed1_part>n</a><a href=\"#part\">p</a>", true, true},
        {"<h2 id=\"part\">h</h2>", false, false},
    };
    for (const auto &c : cases) {
        const HtmlSanitizer::JumpParts parts = HtmlSanitizer::jumpPartsOf(QString::fromUtf8(c.body));
        EXPECT_EQ(parts.placeLinks, c.placeLinks) << c.body;
        EXPECT_EQ(parts.embeddedPlaces, c.embeddedPlaces) << c.body;
    }
}

namespace {

QString attributeValue(const QString &plain)
{
    QString escaped = plain;
    return escaped.replace(QLatin1Char('&'), QLatin1String("&amp;")).replace(QLatin1Char('"'), QLatin1String("&quot;"));
}

// Where a note's markup is shown: on its own page, embedded in another note,
// in a hover card.
struct Showing
{
    const char *name;
    HtmlSanitizer::Options options;
};

QList<Showing> showings()
{
    HtmlSanitizer::Options embedded;
    embedded.dropStyles = true;
    embedded.idPrefix = QStringLiteral("embed1_");
    HtmlSanitizer::Options card;
    card.dropStyles = true;
    return {{"a note", {}}, {"an embedded note", embedded}, {"a hover card", card}};
}

// Every kind of SVG animation, giving the attribute `name` the value `value`
// through each attribute that gives one (a list of values only where the
// value is no list itself).
QStringList animationsOf(const QString &name, const QString &value)
{
    const QString n = attributeValue(name);
    const QString v = attributeValue(value);
    QStringList animations{
        "<set attributeName=\"" + n + "\" to=\"" + v + "\" begin=\"0s\" fill=\"freeze\"/>",
        "<animate attributeName=\"" + n + "\" from=\"" + v + "\" to=\"" + v + "\" dur=\"1s\"/>",
        "<animate attributeName=\"" + n + "\" by=\"" + v + "\" additive=\"sum\" dur=\"1s\"/>",
        "<animateColor attributeName=\"" + n + "\" to=\"" + v + "\" dur=\"1s\"/>",
        "<animateTransform attributeName=\"" + n + "\" type=\"scale\" to=\"" + v + "\" dur=\"1s\"/>",
        "<SET ATTRIBUTENAME=\"" + n + "\" TO=\"" + v + "\"/>",
    };
    if (!value.contains(QLatin1Char(';'))) {
        animations << "<animate attributeName=\"" + n + "\" values=\"" + v + "\" dur=\"1s\"></animate>"
                   << "<animate attributeName=\"" + n + "\" values=\"x;" + v + "\" calcMode=\"discrete\" dur=\"1s\"/>";
    }
    return animations;
}

// The piece, as one raw HTML block cleans it and as a paragraph's tags are
// cleaned, one by one, and the page's body then closes its SVG.
QString cleaned(const QString &html, const HtmlSanitizer::Options &options)
{
    return HtmlSanitizer::sanitize(html, options);
}

QString cleanedTagByTag(const QString &html, HtmlSanitizer::Options options)
{
    options.closesOpenContent = false;
    static const QRegularExpression tag(QStringLiteral("<[^>]*>"));
    QString out;
    for (auto tags = tag.globalMatch(html); tags.hasNext();)
        out += HtmlSanitizer::sanitize(tags.next().captured(0), options);
    return HtmlSanitizer::closeForeignContent(out);
}

} // namespace

// An SVG animation sets an attribute of the element around it while the page
// shows, long after the sanitizer read the markup. Every attribute and value
// below that the sanitizer would not keep as written on an element, wherever
// the note is shown, is animated by every kind of animation through every
// attribute that gives a value: the animation goes whole. What the
// sanitizer decides to refuse later is refused here with it, with no new row.
TEST(HtmlSanitizer, WhatANoteMayNotWriteItMayNotAnimate)
{
    const char *const names[] = {
        "class", "id", "name", "href", "xlink:href", "src", "srcset", "style", "part", "exportparts", "face",
        "font-family", "fill", "stroke", "cursor", "filter", "mask", "clip-path", "marker-end", "onclick", "onbegin",
        "ONEND", "data-source-line", "data-tp-blocks", "data-math-source", "data-url", "shadowrootmode", "title",
    };
    const char *const values[] = {
        "1", "wikilink", "tp-run", "mermaid", "markdown-body", "scrollHint", "#g", "url(#g)",
        "url(https://evil.example/x)", "red; position: fixed", "javascript:alert(1)", "data:text/html,x", "Zed",
    };
    int refused = 0;
    for (const Showing &showing : showings()) {
        for (const char *name : names) {
            for (const char *value : values) {
                const QString written = QStringLiteral("<svg><g %1=\"%2\"></g></svg>")
                                            .arg(QLatin1String(name), attributeValue(QString::fromUtf8(value)));
                if (cleaned(written, showing.options) == written)
                    continue;
                ++refused;
                for (const QString &animation : animationsOf(QString::fromUtf8(name), QString::fromUtf8(value))) {
                    const QString piece = "<svg><g>" + animation + "</g></svg>";
                    EXPECT_EQ(cleaned(piece, showing.options).toStdString(), "<svg><g></g></svg>")
                        << showing.name << ": " << piece.toStdString();
                    EXPECT_EQ(cleanedTagByTag(piece, showing.options).toStdString(), "<svg><g></g></svg>")
                        << showing.name << ", tag by tag: " << piece.toStdString();
                }
            }
        }
    }
    // The rule above was met: the sanitizer refuses a good part of these.
    EXPECT_GT(refused, 100);
}

// An animation sets only the look of the element it stands in, in any
// spelling of the attribute's name: never the names the page's scripts and
// sheets or a link know it by, its address, its styles or its handlers, not
// even to values the note may write itself. The look (colours, opacity,
// places, sizes, motion) animates as written, wherever the note is shown.
TEST(HtmlSanitizer, AnAnimationSetsOnlyTheLook)
{
    const struct
    {
        const char *name;
        const char *value;
    } notLook[] = {
        {"class", "mine"},         {"CLASS", "mine"},        {"&#99;lass", "mine"},  {" class ", "mine"},
        {"id", "mine"},            {"name", "mine"},         {"href", "Other.md"},   {"xlink:href", "Other.md"},
        {"XLink:HRef", "Other.md"}, {"x:href", "Other.md"},  {"style", "fill: red"}, {"slot", "s"},
        {"part", "p"},             {"exportparts", "p"},     {"onclick", "x"},       {"cla\u200bss", "mine"},
    };
    for (const auto &c : notLook) {
        const QString name = QString::fromUtf8(c.name);
        const QString piece = "<svg><a href=\"Other.md\"><set attributeName=\"" + name + "\" to=\"" + c.value
                              + "\" begin=\"0s\" fill=\"freeze\"/><rect width=\"9\" height=\"9\"/></a></svg>";
        EXPECT_EQ(cleaned(piece, {}).toStdString(), "<svg><a href=\"Other.md\"><rect width=\"9\" height=\"9\"/></a></svg>")
            << c.name;
    }

    const char *const look[] = {
        "<svg><rect width=\"9\" height=\"9\"><set attributeName=\"fill\" to=\"red\" begin=\"0s\" fill=\"freeze\"/></rect></svg>",
        "<svg><circle r=\"4\"><animate attributeName=\"opacity\" values=\"1;0.2;1\" dur=\"2s\" repeatCount=\"indefinite\"/>"
        "</circle></svg>",
        "<svg><circle r=\"4\"><animate attributeName=\"cx\" from=\"0\" to=\"10\" dur=\"1s\" begin=\"click+0.5s\"/></circle></svg>",
        "<svg><g><animateTransform attributeName=\"transform\" type=\"rotate\" from=\"0 5 5\" to=\"360 5 5\" dur=\"3s\"/>"
        "</g></svg>",
        "<svg><g><animateMotion path=\"M0,0 L10,10\" dur=\"1s\" begin=\"indefinite\"/></g></svg>",
        "<svg><rect width=\"9\" height=\"9\"><animate attributeName=\"fill\" values=\"red;#00f;rgb(0, 9, 0)\" dur=\"1s\"/>"
        "</rect></svg>",
        "<svg><text><set attributeName=\"visibility\" to=\"hidden\" begin=\"2s; mouseover\" end=\"repeat(2)\"/>t</text></svg>",
        "<svg><rect width=\"9\" height=\"9\"><animate attributeName=\"stroke-width\" by=\"2\" begin=\"-1s\" "
        "end=\"01:02.5\"/></rect></svg>",
        "<svg><g><discard begin=\"3s\"/></g></svg>",
    };
    for (const Showing &showing : showings()) {
        for (const char *piece : look)
            EXPECT_EQ(cleaned(QString::fromUtf8(piece), showing.options).toStdString(), piece) << showing.name;
    }
}

// An animation changes the element it stands in: one that names another
// element, as its target or for the events it starts and ends with, could
// reach the page's own markup or another note embedded in the page.
TEST(HtmlSanitizer, AnAnimationReachesNoOtherElement)
{
    const char *const reaching[] = {
        "<set href=\"#embed1_shape\" attributeName=\"fill\" to=\"red\"/>",
        "<set xlink:href=\"#shape\" attributeName=\"fill\" to=\"red\"/>",
        "<animate HREF=\"#shape\" attributeName=\"opacity\" values=\"1;0\" dur=\"1s\"/>",
        "<discard href=\"#shape\"/>",
        "<set attributeName=\"fill\" to=\"red\" begin=\"shape.click\"/>",
        "<set attributeName=\"fill\" to=\"red\" begin=\"0s; shape.begin+1s\"/>",
        "<set attributeName=\"fill\" to=\"red\" end=\"shape.end\"/>",
        "<set attributeName=\"fill\" to=\"red\" end=\"shape.repeat(2)\"/>",
        "<set attributeName=\"fill\" to=\"red\" begin=\"shape&#46;click\"/>",
        "<set attributeName=\"fill\" to=\"red\" begin=\"shape&period;click\"/>",
        "<set attributeName=\"fill\" to=\"red\" begin=\"wallclock(2030-01-01T00:00:00Z)\"/>",
    };
    for (const Showing &showing : showings()) {
        for (const char *animation : reaching) {
            const QString piece = QStringLiteral("<svg><g>%1</g></svg>").arg(QString::fromUtf8(animation));
            EXPECT_EQ(cleaned(piece, showing.options).toStdString(), "<svg><g></g></svg>")
                << showing.name << ": " << animation;
        }
    }
}
