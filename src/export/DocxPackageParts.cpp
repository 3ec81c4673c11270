/*
 * Builds the XML parts that surround the document body in a DOCX package: content types,
 * relationships, styles, numbering and properties. Each function returns a whole part as a string
 * made from its arguments and fixed text. What ties the parts to the body is names and numbers
 * alone: style ids, picture relationship ids and list positions have to equal those
 * DocxDocumentWriter writes. The numbering is built from the lists that writer collected, so the
 * body has to be written first.
 */
#include "export/DocxPackageParts.h"

#include "document/DocumentTheme.h"
#include "export/DocxXml.h"
#include "export/settings/ExportSettings.h"

namespace DocxPackageParts {

namespace {

// Every part begins with it, since an XML declaration is allowed only at the very start.
const QLatin1String declaration("<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n");
const QLatin1String mainNamespace("http://schemas.openxmlformats.org/wordprocessingml/2006/main");
const QLatin1String relationshipsNamespace("http://schemas.openxmlformats.org/package/2006/relationships");

// The values go into the attributes unescaped. That holds because the callers here pass literals
// and numbers; text from a user would need escaping first.
QString relationship(const QString &id, QLatin1String type, const QString &target)
{
    return QLatin1String("  <Relationship Id=\"") + id + QLatin1String("\" Type=\"") + type
           + QLatin1String("\" Target=\"") + target + QLatin1String("\"/>\n");
}

// Spacing is in twips and the font size in half-points. The callers must keep level within 1 to 6,
// the range the document writer clamps to.
QString headingStyle(int level, int before, int after, int halfPoints, bool grey)
{
    const QString n = QString::number(level);
    const QString size = QString::number(halfPoints);
    // w:outlineLvl counts from 0, so Heading 1 has outline level 0. keepNext holds a heading on
    // the same page as the paragraph after it, and keepLines stops the heading itself from being
    // split.
    return QLatin1String("  <w:style w:type=\"paragraph\" w:styleId=\"Heading") + n
           + QLatin1String("\">\n    <w:name w:val=\"Heading ") + n
           + QLatin1String("\"/>\n    <w:basedOn w:val=\"Normal\"/>\n    <w:next w:val=\"Normal\"/>\n"
                           "    <w:qFormat/>\n    <w:pPr>\n      <w:keepNext/>\n      <w:keepLines/>\n"
                           "      <w:spacing w:before=\"")
           + QString::number(before) + QLatin1String("\" w:after=\"") + QString::number(after)
           + QLatin1String("\"/>\n      <w:outlineLvl w:val=\"") + QString::number(level - 1)
           + QLatin1String("\"/>\n    </w:pPr>\n    <w:rPr>\n      <w:b/>\n")
           + (grey ? QLatin1String("      <w:color w:val=\"666666\"/>\n") : QLatin1String())
           + QLatin1String("      <w:sz w:val=\"") + size + QLatin1String("\"/>\n      <w:szCs w:val=\"") + size
           + QLatin1String("\"/>\n    </w:rPr>\n  </w:style>\n");
}

// Nine levels, the three-level pattern repeated, each a step further in.
QString abstractNumbering(int id, const char *nsid, const char *const formats[3], const char16_t *const texts[3])
{
    QString out = QLatin1String("  <w:abstractNum w:abstractNumId=\"") + QString::number(id)
                  + QLatin1String("\">\n    <w:nsid w:val=\"") + QLatin1String(nsid)
                  + QLatin1String("\"/>\n    <w:multiLevelType w:val=\"hybridMultilevel\"/>\n");
    // Format and text repeat every three levels, while the placeholder and indent follow the real
    // level. Level 4 of the numbered definition takes entry 1, lowerLetter, with the text "%5."
    // and an indent of 3600; level 8 takes entry 2 with "%9." and 6480.
    for (int level = 0; level <= DocxDocumentWriter::maxListLevel; ++level) {
        QString text = QString::fromUtf16(texts[level % 3]);
        // Word replaces %1 to %9 by the counter of that level, counted from 1, hence the added
        // one. Bullet texts hold no placeholder and stay as they are.
        text.replace(QLatin1String("%n"), QLatin1Char('%') + QString::number(level + 1));
        out += QLatin1String("    <w:lvl w:ilvl=\"") + QString::number(level)
               + QLatin1String("\">\n      <w:start w:val=\"1\"/>\n      <w:numFmt w:val=\"")
               + QLatin1String(formats[level % 3]) + QLatin1String("\"/>\n      <w:lvlText w:val=\"") + text
               + QLatin1String("\"/>\n      <w:lvlJc w:val=\"left\"/>\n      <w:pPr>\n        <w:ind w:left=\"")
               + QString::number(720 * (level + 1))
               + QLatin1String("\" w:hanging=\"360\"/>\n      </w:pPr>\n    </w:lvl>\n");
    }
    out += QLatin1String("  </w:abstractNum>\n");
    return out;
}

} // namespace

QString contentTypesXML(bool hasPictures)
{
    QString out = declaration;
    out += QLatin1String(
        "<Types xmlns=\"http://schemas.openxmlformats.org/package/2006/content-types\">\n"
        "  <Default Extension=\"rels\" ContentType=\"application/vnd.openxmlformats-package.relationships+xml\"/>\n"
        "  <Default Extension=\"xml\" ContentType=\"application/xml\"/>\n");
    // Without this type Word could not tell what the picture parts are, so it has to be asked for
    // whenever a PNG goes into the package.
    if (hasPictures)
        out += QLatin1String("  <Default Extension=\"png\" ContentType=\"image/png\"/>\n");
    // An Override goes before the xml Default for the part it names. The names have to equal the
    // paths under which the parts are stored, with a leading slash.
    out += QLatin1String(
        "  <Override PartName=\"/word/document.xml\" "
        "ContentType=\"application/vnd.openxmlformats-officedocument.wordprocessingml.document.main+xml\"/>\n"
        "  <Override PartName=\"/word/styles.xml\" "
        "ContentType=\"application/vnd.openxmlformats-officedocument.wordprocessingml.styles+xml\"/>\n"
        "  <Override PartName=\"/word/numbering.xml\" "
        "ContentType=\"application/vnd.openxmlformats-officedocument.wordprocessingml.numbering+xml\"/>\n"
        "  <Override PartName=\"/docProps/core.xml\" "
        "ContentType=\"application/vnd.openxmlformats-package.core-properties+xml\"/>\n"
        "  <Override PartName=\"/docProps/app.xml\" "
        "ContentType=\"application/vnd.openxmlformats-officedocument.extended-properties+xml\"/>\n"
        "</Types>\n");
    return out;
}

// These targets are relative to the root of the package, hence the word/ and docProps/ folders in
// them. Word finds the main document through the first entry.
QString packageRelationshipsXML()
{
    QString out = declaration;
    out += QLatin1String("<Relationships xmlns=\"") + relationshipsNamespace + QLatin1String("\">\n");
    out += relationship(QStringLiteral("rId1"),
                        QLatin1String("http://schemas.openxmlformats.org/officeDocument/2006/relationships/"
                                      "officeDocument"),
                        QStringLiteral("word/document.xml"));
    out += relationship(QStringLiteral("rId2"),
                        QLatin1String("http://schemas.openxmlformats.org/package/2006/relationships/metadata/"
                                      "core-properties"),
                        QStringLiteral("docProps/core.xml"));
    out += relationship(QStringLiteral("rId3"),
                        QLatin1String("http://schemas.openxmlformats.org/officeDocument/2006/relationships/"
                                      "extended-properties"),
                        QStringLiteral("docProps/app.xml"));
    out += QLatin1String("</Relationships>\n");
    return out;
}

// The targets are relative to the folder of document.xml, so "styles.xml" here means
// word/styles.xml and the pictures lie in word/media.
QString documentRelationshipsXML(const QList<int> &diagramNumbers)
{
    QString out = declaration;
    out += QLatin1String("<Relationships xmlns=\"") + relationshipsNamespace + QLatin1String("\">\n");
    out += relationship(QStringLiteral("rId1"),
                        QLatin1String("http://schemas.openxmlformats.org/officeDocument/2006/relationships/styles"),
                        QStringLiteral("styles.xml"));
    out += relationship(
        QStringLiteral("rId2"),
        QLatin1String("http://schemas.openxmlformats.org/officeDocument/2006/relationships/numbering"),
        QStringLiteral("numbering.xml"));
    // The number 0 gives the id rIdMermaid0 and the target media/mermaid_0.png, the id
    // DocxDocumentWriter::diagram refers to. The prefix keeps picture ids apart from rId1 and
    // rId2. The list should name just the diagrams whose PNG is stored, as an entry without its
    // file points nowhere.
    for (const int number : diagramNumbers) {
        out += relationship(QLatin1String("rIdMermaid") + QString::number(number),
                            QLatin1String("http://schemas.openxmlformats.org/officeDocument/2006/relationships/image"),
                            QLatin1String("media/mermaid_") + QString::number(number) + QLatin1String(".png"));
    }
    out += QLatin1String("</Relationships>\n");
    return out;
}

QString stylesXML(const DocumentTheme &theme)
{
    using DocxXml::clamped;
    // Theme sizes are points: half-points for the font, twips for spacing,
    // each kept within what Word accepts.
    const QString size = QString::number(
        clamped(theme.baseFontSize, DocxXml::minHalfPoints / 2, DocxXml::maxHalfPoints / 2) * 2);
    // Limited in points and scaled afterwards, like the font size, so the product stays in range:
    // 10 points become 200 twips and a negative spacing becomes 0.
    const QString after = QString::number(clamped(theme.paragraphSpacing, 0, DocxXml::maxTwips / 20) * 20);

    QString out = declaration;
    out.reserve(6000);
    out += QLatin1String("<w:styles xmlns:w=\"") + mainNamespace + QLatin1String("\">\n");
    // The theme acts through these defaults alone. Headings and code set their own size and
    // spacing below, so a larger base font changes body text, quotes, lists and tables but not
    // them. The line value of 276 means 1.15 lines, since "auto" counts in 240ths.
    out += QLatin1String("  <w:docDefaults>\n    <w:rPrDefault>\n      <w:rPr>\n"
                         "        <w:rFonts w:ascii=\"Arial\" w:hAnsi=\"Arial\" w:cs=\"Arial\"/>\n"
                         "        <w:sz w:val=\"")
           + size + QLatin1String("\"/>\n        <w:szCs w:val=\"") + size
           + QLatin1String("\"/>\n      </w:rPr>\n    </w:rPrDefault>\n    <w:pPrDefault>\n      <w:pPr>\n"
                           "        <w:spacing w:after=\"")
           + after
           + QLatin1String("\" w:line=\"276\" w:lineRule=\"auto\"/>\n      </w:pPr>\n    </w:pPrDefault>\n"
                           "  </w:docDefaults>\n");
    // The default paragraph style: paragraphs without a w:pStyle, such as plain text, use it, and
    // the other paragraph styles are based on it.
    out += QLatin1String("  <w:style w:type=\"paragraph\" w:default=\"1\" w:styleId=\"Normal\">\n"
                         "    <w:name w:val=\"Normal\"/>\n    <w:qFormat/>\n  </w:style>\n");
    // The arguments are level, space before, space after, size and grey: Heading 1 gets 24 points
    // before, 6 after and a 24 point font. Heading 6 is as small as code text, at 10 points, and
    // is set apart by its grey.
    out += headingStyle(1, 480, 120, 48, false);
    out += headingStyle(2, 360, 80, 36, false);
    out += headingStyle(3, 280, 80, 28, false);
    out += headingStyle(4, 240, 60, 24, false);
    out += headingStyle(5, 200, 40, 22, false);
    out += headingStyle(6, 200, 40, 20, true);
    // The document writer refers to Code, Quote, ListParagraph and TableGrid by these ids, so
    // renaming one here means renaming it there; Word shows a paragraph with an unknown style as
    // Normal. Code has no space after it because each line of a block is a paragraph, and a gap
    // would cut the shading into strips.
    out += QLatin1String(
        "  <w:style w:type=\"paragraph\" w:styleId=\"Code\">\n    <w:name w:val=\"Code\"/>\n"
        "    <w:basedOn w:val=\"Normal\"/>\n    <w:qFormat/>\n    <w:pPr>\n"
        "      <w:shd w:val=\"clear\" w:fill=\"F5F5F5\"/>\n"
        "      <w:spacing w:after=\"0\" w:line=\"240\" w:lineRule=\"auto\"/>\n    </w:pPr>\n    <w:rPr>\n"
        "      <w:rFonts w:ascii=\"Courier New\" w:hAnsi=\"Courier New\" w:cs=\"Courier New\"/>\n"
        "      <w:sz w:val=\"20\"/>\n      <w:szCs w:val=\"20\"/>\n    </w:rPr>\n  </w:style>\n"
        "  <w:style w:type=\"paragraph\" w:styleId=\"Quote\">\n    <w:name w:val=\"Quote\"/>\n"
        "    <w:basedOn w:val=\"Normal\"/>\n    <w:qFormat/>\n    <w:pPr>\n      <w:ind w:left=\"720\"/>\n"
        "    </w:pPr>\n    <w:rPr>\n      <w:i/>\n      <w:color w:val=\"666666\"/>\n    </w:rPr>\n  </w:style>\n"
        "  <w:style w:type=\"paragraph\" w:styleId=\"ListParagraph\">\n    <w:name w:val=\"List Paragraph\"/>\n"
        "    <w:basedOn w:val=\"Normal\"/>\n    <w:qFormat/>\n    <w:pPr>\n      <w:ind w:left=\"720\"/>\n"
        "    </w:pPr>\n  </w:style>\n"
        "  <w:style w:type=\"table\" w:default=\"1\" w:styleId=\"TableNormal\">\n"
        "    <w:name w:val=\"Normal Table\"/>\n    <w:tblPr>\n      <w:tblInd w:w=\"0\" w:type=\"dxa\"/>\n"
        "      <w:tblCellMar>\n        <w:top w:w=\"0\" w:type=\"dxa\"/>\n"
        "        <w:left w:w=\"108\" w:type=\"dxa\"/>\n        <w:bottom w:w=\"0\" w:type=\"dxa\"/>\n"
        "        <w:right w:w=\"108\" w:type=\"dxa\"/>\n      </w:tblCellMar>\n    </w:tblPr>\n  </w:style>\n"
        "  <w:style w:type=\"table\" w:styleId=\"TableGrid\">\n    <w:name w:val=\"Table Grid\"/>\n"
        "    <w:basedOn w:val=\"TableNormal\"/>\n    <w:tblPr>\n      <w:tblBorders>\n"
        "        <w:top w:val=\"single\" w:sz=\"4\" w:color=\"auto\"/>\n"
        "        <w:left w:val=\"single\" w:sz=\"4\" w:color=\"auto\"/>\n"
        "        <w:bottom w:val=\"single\" w:sz=\"4\" w:color=\"auto\"/>\n"
        "        <w:right w:val=\"single\" w:sz=\"4\" w:color=\"auto\"/>\n"
        "        <w:insideH w:val=\"single\" w:sz=\"4\" w:color=\"auto\"/>\n"
        "        <w:insideV w:val=\"single\" w:sz=\"4\" w:color=\"auto\"/>\n"
        "      </w:tblBorders>\n    </w:tblPr>\n  </w:style>\n"
        "</w:styles>\n");
    return out;
}

QString numberingXML(const std::vector<DocxListNumbering> &lists)
{
    // One entry for each step of the three-level pattern. Bullets differ only in their character,
    // numbers only in their format.
    static const char *const bulletFormats[3] = {"bullet", "bullet", "bullet"};
    static const char16_t *const bulletTexts[3] = {u"\u2022", u"\u25CB", u"\u25A0"};
    static const char *const numberFormats[3] = {"decimal", "lowerLetter", "lowerRoman"};
    static const char16_t *const numberTexts[3] = {u"%n.", u"%n.", u"%n."};

    QString out = declaration;
    out.reserve(8000 + qsizetype(lists.size()) * 160);
    out += QLatin1String("<w:numbering xmlns:w=\"") + mainNamespace + QLatin1String("\">\n");
    // The schema wants all abstract definitions before the first w:num. Two are enough for the
    // whole document, as the lists differ only in kind and start.
    out += abstractNumbering(0, "00000001", bulletFormats, bulletTexts);
    out += abstractNumbering(1, "00000002", numberFormats, numberTexts);
    // The id is the position plus one, the same rule by which DocxDocumentWriter::list numbers its
    // items. Reordering or filtering the lists in between would join items to the wrong list.
    for (size_t i = 0; i < lists.size(); ++i) {
        const DocxListNumbering &list = lists[i];
        out += QLatin1String("  <w:num w:numId=\"") + QString::number(i + 1)
               + QLatin1String("\">\n    <w:abstractNumId w:val=\"") + QLatin1Char(list.ordered ? '1' : '0')
               + QLatin1String("\"/>\n");
        // Without an override Word continues the count of earlier lists of
        // the same definition; each ordered list starts at its own number.
        if (list.ordered) {
            // The override touches just the level this list uses. A numbered list nested one deep
            // that starts at 3 gets ilvl 1 and a start of 3, and as that level counts in letters
            // its first item shows "c.".
            out += QLatin1String("    <w:lvlOverride w:ilvl=\"") + QString::number(list.level)
                   + QLatin1String("\">\n      <w:startOverride w:val=\"") + QString::number(list.start)
                   + QLatin1String("\"/>\n    </w:lvlOverride>\n");
        }
        out += QLatin1String("  </w:num>\n");
    }
    out += QLatin1String("</w:numbering>\n");
    return out;
}

QString corePropertiesXML(const ExportSettings &settings, const QDateTime &now)
{
    const PDFExportOptions &options = settings.pdfOptions;
    // The title and author come from the PDF options, so both formats share them. The default
    // applies only when the value is absent; one set to empty text stays empty. They are escaped
    // because they go straight into element text.
    const QString title = options.title ? DocxXml::escapeXML(*options.title) : QStringLiteral("Document");
    const QString creator = options.author ? DocxXml::escapeXML(*options.author) : QStringLiteral("tallowPress");
    // Converted to UTC first, so that Qt's ISO form ends in Z and names an exact moment, as the
    // W3CDTF type on the elements requires. Creation and modification get the same stamp, because
    // every export makes a new document.
    const QString stamp = now.toUTC().toString(Qt::ISODate);
    QString out = declaration;
    out += QLatin1String(
        "<cp:coreProperties "
        "xmlns:cp=\"http://schemas.openxmlformats.org/package/2006/metadata/core-properties\" "
        "xmlns:dc=\"http://purl.org/dc/elements/1.1/\" xmlns:dcterms=\"http://purl.org/dc/terms/\" "
        "xmlns:xsi=\"http://www.w3.org/2001/XMLSchema-instance\">\n");
    out += QLatin1String("  <dc:title>") + title + QLatin1String("</dc:title>\n");
    out += QLatin1String("  <dc:creator>") + creator + QLatin1String("</dc:creator>\n");
    out += QLatin1String("  <cp:lastModifiedBy>") + creator + QLatin1String("</cp:lastModifiedBy>\n");
    out += QLatin1String("  <dcterms:created xsi:type=\"dcterms:W3CDTF\">") + stamp
           + QLatin1String("</dcterms:created>\n");
    out += QLatin1String("  <dcterms:modified xsi:type=\"dcterms:W3CDTF\">") + stamp
           + QLatin1String("</dcterms:modified>\n");
    out += QLatin1String("</cp:coreProperties>\n");
    return out;
}

QString appPropertiesXML()
{
    QString out = declaration;
    out += QLatin1String(
        "<Properties xmlns=\"http://schemas.openxmlformats.org/officeDocument/2006/extended-properties\">\n"
        "  <Application>tallowPress</Application>\n  <AppVersion>1.0</AppVersion>\n</Properties>\n");
    return out;
}

} // namespace DocxPackageParts
