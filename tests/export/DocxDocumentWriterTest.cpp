/*
 * Feeds node trees and parsed Markdown to the DOCX document writer and compares the XML it returns
 * with the markup Word needs. The tests go through write(), which also checks that the XML is well
 * formed and that no paragraph sits inside another, so a test that only calls it still proves
 * something. writeText() puts the Markdown parser in front, while tests that need an odd or exact
 * tree build the nodes by hand. Exact comparisons use body(), which cuts away the wrapper and the
 * section; the others look for fragments, run texts or attribute values in document order.
 */
#include "DocxTestSupport.h"
#include "QStringPrinter.h"
#include "document/MarkdownParser.h"
#include "export/DocxDocumentWriter.h"
#include "export/DocxPackageParts.h"
#include "export/settings/ExportSettings.h"

#include <gtest/gtest.h>

namespace {

using Node = MarkdownNode;

// Keeps the document part together with the list numberings the same writer collected, because the
// w:numId values in the XML mean nothing without them.
struct Written
{
    QByteArray xml;
    std::vector<DocxListNumbering> lists;
};

// Uses a new writer for each call, so list numbers start at 1 again and no test depends on an
// earlier one. The direction goes to the writer's constructor while page setup comes from the
// settings.
Written write(const MarkdownNodes &nodes, TextDirection direction = TextDirection::ltr,
              const ExportSettings &settings = ExportSettings::defaults(), const DocxDiagrams &diagrams = {})
{
    DocxDocumentWriter writer(direction, diagrams);
    // The order inside the braces matters: initializers in a braced list run from left to right,
    // so lists() is read only after documentXML() has walked the nodes and filled the list.
    Written written{writer.documentXML(nodes, settings).toUtf8(), writer.lists()};
    EXPECT_EQ(xmlError(written.xml), QString()) << written.xml.toStdString();
    // The expected depth is 1 as soon as there is a paragraph and 0 for an empty body. The search
    // for "<w:p>" includes the closing bracket, so "<w:pPr>" or "<w:pStyle" cannot pass for a
    // paragraph.
    EXPECT_EQ(paragraphNesting(written.xml), written.xml.contains("<w:p>") || written.xml.contains("<w:p/>") ? 1 : 0)
        << written.xml.toStdString();
    return written;
}

Written writeText(const QString &markdown, TextDirection direction = TextDirection::ltr)
{
    return write(MarkdownParser().parse(markdown).nodes, direction);
}

// The body between <w:body> and <w:sectPr>, for exact comparisons.
QString body(const Written &written)
{
    const QString xml = QString::fromUtf8(written.xml);
    // The 8 is the length of "<w:body>", which moves the start past the tag. Newlines are removed
    // afterwards, so the expected strings need not follow the writer's line layout.
    const qsizetype start = xml.indexOf(QLatin1String("<w:body>")) + 8;
    return xml.mid(start, xml.indexOf(QLatin1String("<w:sectPr>")) - start).remove(QLatin1Char('\n'));
}

// The break as a paragraph without properties. Tests for headings, quotes and list items also use
// it as the form that must not appear there.
const QString pageBreakParagraph = QStringLiteral("<w:p><w:r><w:br w:type=\"page\"/></w:r></w:p>");

TEST(DocxDocumentWriterTest, pageSetupFromTheSettings)
{
    // The margin is in points and the expected attributes are in twentieths of a point: 54 gives
    // 54 * 20 = 1080. Landscape swaps width and height and leaves the margins alone.
    struct Case { PaperSize paper; PageOrientation orientation; int64_t margin; const char *pgSz; const char *pgMar; };
    // The two extreme rows show the limits. INT64_MAX ends at 31680, which is 22 inches, so the
    // limit has to apply without a wrapped multiplication. A margin of -10 stays -200 at top and
    // bottom but becomes 0 at left and right, since only the vertical margins may be negative.
    const Case cases[] = {
        {PaperSize::letter, PageOrientation::portrait, 54, "w:w=\"12240\" w:h=\"15840\"",
         "w:top=\"1080\" w:right=\"1080\" w:bottom=\"1080\" w:left=\"1080\""},
        {PaperSize::letter, PageOrientation::landscape, 54, "w:w=\"15840\" w:h=\"12240\"",
         "w:top=\"1080\" w:right=\"1080\" w:bottom=\"1080\" w:left=\"1080\""},
        {PaperSize::a4, PageOrientation::portrait, 72, "w:w=\"11900\" w:h=\"16840\"",
         "w:top=\"1440\" w:right=\"1440\" w:bottom=\"1440\" w:left=\"1440\""},
        // Out of Word's range: kept inside it, never overflowing.
        {PaperSize::letter, PageOrientation::portrait, INT64_MAX, "w:w=\"12240\" w:h=\"15840\"",
         "w:top=\"31680\" w:right=\"31680\" w:bottom=\"31680\" w:left=\"31680\""},
        {PaperSize::letter, PageOrientation::portrait, -10, "w:w=\"12240\" w:h=\"15840\"",
         "w:top=\"-200\" w:right=\"0\" w:bottom=\"-200\" w:left=\"0\""},
    };
    for (const Case &c : cases) {
        ExportSettings settings;
        settings.paperSize = c.paper;
        settings.orientation = c.orientation;
        settings.marginTop = settings.marginBottom = settings.marginLeft = settings.marginRight = c.margin;
        // An empty node list is enough here, as the section properties are written even when the
        // body holds no paragraph.
        const QByteArray xml = write({}, TextDirection::ltr, settings).xml;
        SCOPED_TRACE(xml.toStdString());
        EXPECT_TRUE(xml.contains(QByteArray("<w:pgSz ") + c.pgSz + "/>"));
        // Matching through to "</w:sectPr>" also fixes the order of the elements and shows that a
        // left-to-right section ends directly after w:cols.
        EXPECT_TRUE(xml.contains(QByteArray("<w:pgMar ") + c.pgMar
                                 + " w:header=\"720\" w:footer=\"720\" w:gutter=\"0\"/><w:cols w:space=\"720\"/>"
                                   "</w:sectPr>"));
    }
    // Custom sizes have limits at both ends: a width of 1e30 stops at 31680 and a height of -1
    // rises to 144, a tenth of an inch.
    ExportSettings huge;
    huge.paperSize = PaperSize::custom;
    huge.customPaperWidth = 1e30;
    huge.customPaperHeight = -1;
    EXPECT_TRUE(write({}, TextDirection::ltr, huge).xml.contains("<w:pgSz w:w=\"31680\" w:h=\"144\"/>"));
}

TEST(DocxDocumentWriterTest, nodeKindsMapToParagraphsAndRuns)
{
    struct Case { MarkdownNodes nodes; const char16_t *body; };
    const QString courier =
        QStringLiteral("<w:rFonts w:ascii=\"Courier New\" w:hAnsi=\"Courier New\" w:cs=\"Courier New\"/>");
    // Each row pairs a node list with its entire body. Heading level 7 falls to Heading6, a soft
    // break becomes a space, and a hard break becomes w:br. HTML, inline or block, leaves no
    // trace, and neither does an empty list or an empty quote. A link is written as its text with
    // the target in brackets, and an image without alternative text shows its source in both runs.
    const Case cases[] = {
        {{Node::makeHeading(7, {Node::makeText(QStringLiteral("Deep"))})},
         u"<w:p><w:pPr><w:pStyle w:val=\"Heading6\"/></w:pPr><w:r><w:t xml:space=\"preserve\">Deep</w:t></w:r></w:p>"},
        {{Node::makeParagraph({Node::makeText(QStringLiteral("a ")), Node::makeEmphasis({Node::makeText(QStringLiteral("b"))}),
                               Node::makeStrong({Node::makeText(QStringLiteral("c"))}),
                               Node::makeStrikethrough({Node::makeText(QStringLiteral("d"))}), Node::makeLineBreak(),
                               Node::makeSoftBreak(), Node::makeHtml(QStringLiteral("<b>"))})},
         u"<w:p><w:r><w:t xml:space=\"preserve\">a </w:t></w:r>"
         u"<w:r><w:rPr><w:i/></w:rPr><w:t xml:space=\"preserve\">b</w:t></w:r>"
         u"<w:r><w:rPr><w:b/></w:rPr><w:t xml:space=\"preserve\">c</w:t></w:r>"
         u"<w:r><w:rPr><w:strike/></w:rPr><w:t xml:space=\"preserve\">d</w:t></w:r>"
         u"<w:r><w:br/></w:r><w:r><w:t xml:space=\"preserve\"> </w:t></w:r></w:p>"},
        {{Node::makeParagraph({Node::makeLink(QStringLiteral("x.md"), {}, {Node::makeText(QStringLiteral("site"))})})},
         u"<w:p><w:r><w:t xml:space=\"preserve\">site (x.md)</w:t></w:r></w:p>"},
        {{Node::makeParagraph({Node::makeImage(QStringLiteral("p.png"), {})})},
         u"<w:p><w:r><w:rPr><w:color w:val=\"996600\"/><w:shd w:val=\"clear\" w:fill=\"FFF8E1\"/></w:rPr>"
         u"<w:t xml:space=\"preserve\">[IMAGE: p.png]</w:t></w:r>"
         u"<w:r><w:rPr><w:color w:val=\"999999\"/><w:sz w:val=\"16\"/></w:rPr>"
         u"<w:t xml:space=\"preserve\"> (Source: p.png)</w:t></w:r></w:p>"},
        {{Node::makeThematicBreak()},
         u"<w:p><w:pPr><w:pBdr><w:bottom w:val=\"single\" w:sz=\"6\" w:space=\"1\" w:color=\"auto\"/></w:pBdr>"
         u"</w:pPr></w:p>"},
        {{Node::makeHtml(QStringLiteral("<div>x</div>")), Node::makeUnorderedList({}),
          Node::makeBlockquote({})},
         u""},
    };
    for (const Case &c : cases)
        EXPECT_EQ(body(write(c.nodes)), QString::fromUtf16(c.body));

    const Written code = write({Node::makeCodeBlock(QStringLiteral("js"), QStringLiteral("a\nb & c\nd"))});
    // A code block becomes one paragraph for each line, so three lines give three runs and, below,
    // three Code styles.
    EXPECT_EQ(runTexts(code.xml), (QStringList{QStringLiteral("a"), QStringLiteral("b & c"), QStringLiteral("d")}));
    EXPECT_EQ(attributeValues(code.xml, QStringLiteral("w:pStyle"), QStringLiteral("w:val")),
              QStringList(3, QStringLiteral("Code")));
    // The text is split at the newline and the empty remainder is kept: "x\n" gives "x" and "",
    // two runs and not one.
    EXPECT_EQ(runTexts(write({Node::makeCodeBlock({}, QStringLiteral("x\n"))}).xml).size(), 2);

    const Written inlineCode = write({Node::makeParagraph({Node::makeCode(QStringLiteral("k<"))})});
    // Font and shading have to stand in this order within w:rPr, and the "<" of the code is
    // escaped like other text.
    EXPECT_TRUE(body(inlineCode).contains(QLatin1String("<w:rPr>") + courier
                                          + QLatin1String("<w:shd w:val=\"clear\" w:fill=\"F5F5F5\"/></w:rPr>"
                                                          "<w:t xml:space=\"preserve\">k&lt;</w:t>")));
}

TEST(DocxDocumentWriterTest, documentTextIsEscapedOnceEverywhere)
{
    // The same words take four routes through the writer: a list item, a task item, a table cell
    // and a link text. Escaping belongs to exactly one step on each route, so a second pass would
    // show up as "&amp;amp;" and a skipped one would lower the count below 4.
    const Written written = writeText(QStringLiteral("- a & b < c\n\n"
                                                     "- [ ] a & b < c\n\n"
                                                     "| h |\n|---|\n| a & b < c |\n\n"
                                                     "[a & b < c](u?x=1&y=2)\n"));
    const QString xml = QString::fromUtf8(written.xml);
    EXPECT_EQ(xml.count(QLatin1String("a &amp; b &lt; c")), 4);
    EXPECT_FALSE(xml.contains(QLatin1String("&amp;amp;")));
    // The link target is escaped too, even though it is printed as plain text after the link's
    // words.
    EXPECT_TRUE(xml.contains(QLatin1String("(u?x=1&amp;y=2)")));
}

TEST(DocxDocumentWriterTest, rightToLeftPropertiesOnlyWherePlaced)
{
    // One source holds each construct whose right-to-left handling differs. The same text is
    // written in both directions, so the differences come from the direction alone.
    const QString markdown = QStringLiteral("# Title\n\nText\n\n- item\n\n- [x] done\n\n"
                                            "| l | c | r |\n|:--|:-:|--:|\n| 1 | 2 | 3 |\n\n"
                                            "> quoted\n\n```\ncode\n```\n\n---\n");
    const Written rtl = writeText(markdown, TextDirection::rtl);
    const QString rtlBody = body(rtl);
    // A right-to-left paragraph starts at the right by itself; "right"
    // would mean its end.
    const QString rtlProps = QStringLiteral("<w:bidi/>");
    EXPECT_TRUE(rtlBody.contains(QLatin1String("<w:pStyle w:val=\"Heading1\"/>") + rtlProps + QLatin1String("</w:pPr>")));
    EXPECT_TRUE(rtlBody.contains(QLatin1String("<w:p><w:pPr>") + rtlProps + QLatin1String("</w:pPr><w:r><w:t xml:space=\"preserve\">Text")));
    EXPECT_TRUE(rtlBody.contains(QLatin1String("</w:numPr>") + rtlProps + QLatin1String("</w:pPr>")));
    // This is the task item: it takes the list style with an indent of 720 instead of numbering,
    // and w:bidi comes before w:ind.
    EXPECT_TRUE(rtlBody.contains(QLatin1String("<w:pStyle w:val=\"ListParagraph\"/><w:bidi/><w:ind w:left=\"720\"/></w:pPr>")));
    EXPECT_TRUE(rtlBody.contains(QLatin1String("<w:tblStyle w:val=\"TableGrid\"/><w:bidiVisual/><w:tblW")));
    // Cells stay on the side the preview shows: Word reads left and right of
    // a right-to-left cell as its start and end, so the sides swap.
    EXPECT_EQ(attributeValues(rtl.xml, QStringLiteral("w:jc"), QStringLiteral("w:val")),
              (QStringList{QStringLiteral("right"), QStringLiteral("center"), QStringLiteral("left"),
                           QStringLiteral("right"), QStringLiteral("center"), QStringLiteral("left")}));
    // Four come from the heading, the text, the list item and the task item, and six from the
    // cells, three in each of two rows. body() stops before the section, so its w:bidi is not
    // counted, and w:bidiVisual does not match the closed tag.
    EXPECT_EQ(rtlBody.count(QLatin1String("<w:bidi/>")), 4 + 6);
    // Quote, code and rule paragraphs carry none; the section does.
    EXPECT_TRUE(rtl.xml.contains("<w:cols w:space=\"720\"/><w:bidi/></w:sectPr>"));
    EXPECT_TRUE(rtlBody.contains(QLatin1String("<w:ind w:left=\"720\"/></w:pPr><w:r><w:t xml:space=\"preserve\">quoted")));
    EXPECT_TRUE(rtlBody.contains(QLatin1String("<w:pStyle w:val=\"Code\"/></w:pPr>")));

    const Written ltr = writeText(markdown, TextDirection::ltr);
    // The bare word also covers w:bidiVisual, so this one check rules out marks on paragraphs, the
    // table and the section.
    EXPECT_FALSE(ltr.xml.contains("bidi"));
}

TEST(DocxDocumentWriterTest, pageBreaksFollowThePreviewsRule)
{
    // A paragraph that is the marker alone is the break; words around a
    // marker stay words.
    EXPECT_EQ(body(writeText(QStringLiteral("  [pagebreak]  "))), pageBreakParagraph);
    EXPECT_EQ(body(writeText(QStringLiteral("<!-- pagebreak -->"))), pageBreakParagraph);
    const Written among = writeText(QStringLiteral("before [pagebreak] after"));
    EXPECT_EQ(runTexts(among.xml), QStringList{QStringLiteral("before [pagebreak] after")});
    EXPECT_FALSE(among.xml.contains("w:type=\"page\""));

    // Where runs stand (heading, quote, list item) the break is a run.
    for (const QString &markdown : {QStringLiteral("# [pagebreak]"), QStringLiteral("> [pagebreak]"),
                                    QStringLiteral("- [pagebreak]"), QStringLiteral("- [ ] x\n\n  [pagebreak]")}) {
        SCOPED_TRACE(markdown.toStdString());
        // In the last source the marker is a second paragraph of a task item, which must still
        // give a run with the break and not a bare page break paragraph.
        const Written written = writeText(markdown);
        EXPECT_TRUE(written.xml.contains("<w:r><w:br w:type=\"page\"/></w:r>"));
        EXPECT_FALSE(body(written).contains(pageBreakParagraph));
    }
}

TEST(DocxDocumentWriterTest, everyListHasItsOwnNumberingAndLevel)
{
    // Two ordered lists parted by a paragraph are followed by a bullet list nested three deep.
    // That makes five lists in the order they open, numbered 1 to 5.
    const Written written = writeText(QStringLiteral("1. one\n2. two\n\npara\n\n5. five\n6. six\n\n"
                                                     "- a\n  - b\n    1. c\n"));
    // Items of one list share its number, and the second ordered list gets 2 so that it does not
    // continue the first. A nested list gets a number of its own as well as a deeper level.
    EXPECT_EQ(attributeValues(written.xml, QStringLiteral("w:numId"), QStringLiteral("w:val")),
              (QStringList{"1", "1", "2", "2", "3", "4", "5"}));
    EXPECT_EQ(attributeValues(written.xml, QStringLiteral("w:ilvl"), QStringLiteral("w:val")),
              (QStringList{"0", "0", "0", "0", "0", "1", "2"}));
    // An assertion and not an expectation, because the indexing below would run past the end of a
    // shorter vector. The entry at index n belongs to w:numId n + 1.
    ASSERT_EQ(written.lists.size(), 5u);
    EXPECT_EQ(written.lists[0].start, 1);
    EXPECT_EQ(written.lists[1].start, 5);
    EXPECT_TRUE(written.lists[4].ordered);
    EXPECT_EQ(written.lists[4].level, 2);

    // The writer's result goes straight into the numbering part, which shows that the two agree on
    // ids and levels.
    const QByteArray numbering = DocxPackageParts::numberingXML(written.lists).toUtf8();
    EXPECT_EQ(xmlError(numbering), QString());
    EXPECT_EQ(attributeValues(numbering, QStringLiteral("w:num"), QStringLiteral("w:numId")),
              (QStringList{"1", "2", "3", "4", "5"}));
    // Lists share two definitions, 1 for ordered and 0 for bullets. The numbers above are what
    // keep them apart.
    EXPECT_EQ(attributeValues(numbering, QStringLiteral("w:abstractNumId"), QStringLiteral("w:val")),
              (QStringList{"1", "1", "0", "0", "1"}));
    // Only ordered lists carry a start, so the two bullet lists are absent: lists 1, 2 and 5 give
    // 1, 5 and 1. The override sits at the list's own level, which is why the last w:ilvl below is
    // 2.
    EXPECT_EQ(attributeValues(numbering, QStringLiteral("w:startOverride"), QStringLiteral("w:val")),
              (QStringList{"1", "5", "1"}));
    EXPECT_EQ(attributeValues(numbering, QStringLiteral("w:lvlOverride"), QStringLiteral("w:ilvl")),
              (QStringList{"0", "0", "2"}));
    // Nine levels per definition, the three-level pattern repeated.
    const QStringList formats = attributeValues(numbering, QStringLiteral("w:numFmt"), QStringLiteral("w:val"));
    // Two definitions of nine levels make 18 entries with the bullets first, so index 9 is the
    // first level of the ordered one.
    ASSERT_EQ(formats.size(), 18);
    EXPECT_EQ(formats.mid(9, 4), (QStringList{"decimal", "lowerLetter", "lowerRoman", "decimal"}));
    const QStringList texts = attributeValues(numbering, QStringLiteral("w:lvlText"), QStringLiteral("w:val"));
    EXPECT_EQ(texts.mid(0, 4), (QStringList{"\u2022", "\u25CB", "\u25A0", "\u2022"}));
    EXPECT_EQ(texts.mid(9, 4), (QStringList{"%1.", "%2.", "%3.", "%4."}));

    // Ten levels deep: the deepest lists stay at level 8.
    QString deep;
    // Two more spaces on each line nest each item in the one before, giving levels 0 to 9.
    // WordprocessingML has only levels 0 to 8, so the tenth must not be written as 9.
    for (int level = 0; level < 10; ++level)
        deep += QString(level * 2, QLatin1Char(' ')) + QStringLiteral("- l\n");
    const QStringList levels =
        attributeValues(writeText(deep).xml, QStringLiteral("w:ilvl"), QStringLiteral("w:val"));
    EXPECT_EQ(levels.last(), QStringLiteral("8"));
}

TEST(DocxDocumentWriterTest, taskItemsInListsAreOneParagraphEach)
{
    const Written written = writeText(QStringLiteral("- [ ] open & shut\n- [x] done\n  - nested\n"));
    EXPECT_FALSE(written.xml.contains("<w:numPr><w:ilvl w:val=\"0\"/>"));   // no empty numbered paragraph
    // The box is a run of its own in front of the item's text, checked or not.
    EXPECT_EQ(runTexts(written.xml),
              (QStringList{"\u2610 ", "open & shut", "\u2611 ", "done", "nested"}));
    // The task items carry no w:ilvl, yet the list around them still counts as a level, so the
    // nested bullet stands at 1 and not at 0.
    EXPECT_EQ(attributeValues(written.xml, QStringLiteral("w:ilvl"), QStringLiteral("w:val")), QStringList{"1"});
}

TEST(DocxDocumentWriterTest, tableCellsKeepLinksAndStruckLinkText)
{
    // Links sit inside bold and italic text here, and a struck text sits inside a link. Each link
    // must keep its target when its surroundings are flattened to runs.
    const Written cells = writeText(QStringLiteral("| **bold [l](u)** | *it [m](v)* |\n|---|---|\n| x | y |\n\n"
                                                   "[~~gone~~](x.md)\n"));
    EXPECT_EQ(runTexts(cells.xml),
              (QStringList{"bold ", "l (u)", "it ", "m (v)", "x", "y", "gone (x.md)"}));
    // Header runs are bold; italic header text is bold and italic.
    EXPECT_TRUE(cells.xml.contains("<w:rPr><w:b/><w:i/></w:rPr><w:t xml:space=\"preserve\">it </w:t>"));
    EXPECT_EQ(attributeValues(cells.xml, QStringLiteral("w:gridCol"), QStringLiteral("w:w")).size(), 2);
}

TEST(DocxDocumentWriterTest, nothingThatFormsAParagraphLandsInsideOne)
{
    // The item is built by hand, so a paragraph, a heading and a rule are sure to be its direct
    // children. Only the lead paragraph takes the number; the others follow as siblings with their
    // usual form.
    MarkdownNodes item = {Node::makeParagraph({Node::makeText(QStringLiteral("lead"))}),
                          Node::makeHeading(2, {Node::makeText(QStringLiteral("Inner"))}), Node::makeThematicBreak()};
    const Written list = write({Node::makeUnorderedList({item})});
    EXPECT_EQ(body(list),
              QStringLiteral("<w:p><w:pPr><w:pStyle w:val=\"ListParagraph\"/><w:numPr><w:ilvl w:val=\"0\"/>"
                             "<w:numId w:val=\"1\"/></w:numPr></w:pPr><w:r><w:t xml:space=\"preserve\">lead</w:t>"
                             "</w:r></w:p><w:p><w:pPr><w:pStyle w:val=\"Heading2\"/></w:pPr><w:r>"
                             "<w:t xml:space=\"preserve\">Inner</w:t></w:r></w:p><w:p><w:pPr><w:pBdr><w:bottom "
                             "w:val=\"single\" w:sz=\"6\" w:space=\"1\" w:color=\"auto\"/></w:pBdr></w:pPr></w:p>"));
    // The result is dropped on purpose: the nesting check inside write() is the test. The task
    // item holds a heading and a rule next to inline text, which would land inside its paragraph
    // if they were written in place.
    write({Node::makeUnorderedList({{Node::makeTaskListItem(false, {Node::makeText(QStringLiteral("t")),
                                                                    Node::makeHeading(1, {}),
                                                                    Node::makeThematicBreak()})}})});
    // A list item outside any list is a paragraph of its own.
    EXPECT_EQ(body(write({Node::makeListItem({Node::makeParagraph({Node::makeText(QStringLiteral("loose"))})})})),
              QStringLiteral("<w:p><w:r><w:t xml:space=\"preserve\">loose</w:t></w:r></w:p>"));
}

TEST(DocxDocumentWriterTest, everyConstructGivesWellFormedFlatParagraphs)
{
    const MarkdownAST ast = MarkdownParser().parse(everyConstructMarkdown());
    DocxDiagrams diagrams;
    // The blocks come from the same tree that is written below, so the writer can find each one's
    // number, and through the number its picture. The assertion guards the use of blocks[0].
    const auto blocks = DocxDiagrams::collect(ast.nodes);
    ASSERT_EQ(blocks.size(), 1u);
    diagrams.numberOf.insert(blocks[0], 0);
    // These bytes have no readable picture size, so the writer falls back to 3810000 by 2857500
    // EMU. At 12700 EMU to the point that is 300 by 225 points.
    diagrams.png.insert(0, QByteArrayLiteral("not really a png"));
    for (const TextDirection direction : {TextDirection::ltr, TextDirection::rtl}) {
        const Written written = write(ast.nodes, direction, ExportSettings::defaults(), diagrams);
        EXPECT_TRUE(written.xml.contains("<wp:extent cx=\"3810000\" cy=\"2857500\"/>"));
        // Diagram 0 keeps its number in the relationship id and the file name, while the id and
        // the name that Word shows count from 1.
        EXPECT_TRUE(written.xml.contains("<wp:docPr id=\"1\" name=\"Mermaid Diagram 1\"/>"));
        EXPECT_TRUE(written.xml.contains("<a:blip r:embed=\"rIdMermaid0\"/>"));
        EXPECT_TRUE(written.xml.contains("name=\"mermaid_0.png\""));
        // XML 1.0 has no way to write this control character, not even as a reference, so it must
        // be dropped and not escaped.
        EXPECT_FALSE(written.xml.contains("\u0001"));
    }
}

} // namespace
