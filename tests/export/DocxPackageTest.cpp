/*
 * Runs the DOCX generator from Markdown to the finished ZIP package, then unpacks it and checks
 * the parts, their relationships and the pictures. A fake renderer stands in for the diagram
 * drawing and answers through the event loop, so the tests see the order, the failures and the
 * cancelling of an asynchronous run. generateAndWait() turns such a run into a plain call, and
 * generatedPackage() adds the checks that hold for each XML part. The style, core property and
 * compression tests call the static builders directly and need no event loop.
 */
#include "DocxTestSupport.h"
#include "QStringPrinter.h"
#include "TestSupport.h"
#include "document/DocumentTheme.h"
#include "document/MarkdownParser.h"
#include "document/ThemeManager.h"
#include "export/DOCXGenerator.h"
#include "export/DocxPackageParts.h"
#include "export/settings/ExportSettings.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QTimer>

#include <gtest/gtest.h>

namespace {

// The order counts as well as the names, because the tests compare it with the order of the
// entries in the ZIP. Pictures are expected after these.
const QStringList eightParts = {
    QStringLiteral("[Content_Types].xml"), QStringLiteral("_rels/.rels"),
    QStringLiteral("word/document.xml"), QStringLiteral("word/styles.xml"),
    QStringLiteral("word/numbering.xml"), QStringLiteral("word/_rels/document.xml.rels"),
    QStringLiteral("docProps/core.xml"), QStringLiteral("docProps/app.xml"),
};

// Encodes a plain white picture in memory. The same size gives the same bytes, so a test can
// compare a stored picture with a new call.
QByteArray pngOf(QSize size)
{
    QImage image(size, QImage::Format_RGB32);
    image.fill(Qt::white);
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return png;
}

// A diagram renderer that answers later through the event loop, like the real
// one: a PNG header of the source's length in pixels, or nothing for sources
// that contain "fail". Counts the calls and checks they never overlap.
struct FakeDiagrams
{
    int calls = 0;
    int running = 0;
    bool overlapped = false;
    QStringList sources;

    // The returned function keeps a pointer to this object, so the fake has to outlive the
    // generator and its pending runs. The tests declare it before the generator for that reason.
    DOCXGenerator::DiagramRenderer renderer()
    {
        return [this](const QString &source, double width, QObject *context, DOCXGenerator::DiagramCompletion done) {
            EXPECT_EQ(width, 800);
            ++calls;
            // Looks at the counter before raising it: a value above 0 means an earlier diagram has
            // not answered yet. The flag is never reset, so one overlap anywhere in a run remains
            // visible.
            overlapped = overlapped || running > 0;
            ++running;
            sources << source;
            // Zero delay still means a later turn of the event loop, never an answer inside the
            // call. The context ties the timer to the caller, so nothing fires once that object is
            // gone.
            QTimer::singleShot(0, context, [this, source, done] {
                // Must come before done(), because the completion may ask for the next diagram at
                // once, and that request would otherwise count as an overlap.
                --running;
                if (source.contains(QLatin1String("fail"))) {
                    // No picture is the sign for a failed drawing; the run is expected to go on
                    // with the next diagram.
                    done(std::nullopt);
                    return;
                }
                // Each picture measures 1600 by 1200 pixels whatever the source says, and the
                // extents checked further down follow from that.
                done(pngOf(QSize(1600, 1200)));
            });
        };
    }
};

// Starts a run and turns the event loop until the reply has come or 30 seconds have passed. On a
// timeout the expectation fails and the result stays empty, so callers have to test it before use.
std::optional<ExportResult> generateAndWait(DOCXGenerator &generator, const QString &markdown,
                                            const ExportSettings &settings = ExportSettings::defaults(),
                                            const DocumentTheme &theme = ThemeManager::defaultTheme())
{
    // The reply is bound to this object and writes to the local result, so both must live until
    // the wait is over.
    QObject context;
    std::optional<ExportResult> result;
    generator.generate(MarkdownParser().parse(markdown), theme, settings,
                       ExportReply(&context, [&](const ExportResult &r) { result = r; }));
    EXPECT_FALSE(result.has_value());   // never inside the call
    EXPECT_TRUE(waitUntil([&] { return result.has_value(); }, 30000));
    return result;
}

UnzippedPackage generatedPackage(DOCXGenerator &generator, const QString &markdown,
                                 const ExportSettings &settings = ExportSettings::defaults())
{
    const std::optional<ExportResult> result = generateAndWait(generator, markdown, settings);
    // A missing answer and an error are reported apart, and an empty package goes back. The
    // caller's own checks then fail on missing parts instead of reading bytes that do not exist.
    if (!result || !result->hasBytes()) {
        ADD_FAILURE() << (result ? result->error().errorDescription().toStdString() : "no answer");
        return {};
    }
    UnzippedPackage package = unzip(result->bytes());
    EXPECT_TRUE(package.ok);
    // Looks at the names found in the ZIP and not at a fixed list, so a new XML part is checked
    // without a change here. Each has to start with the declaration, with nothing before it.
    for (const QString &name : package.names) {
        if (name.endsWith(QLatin1String(".xml")) || name.endsWith(QLatin1String(".rels"))) {
            EXPECT_EQ(xmlError(package.parts.value(name)), QString()) << name.toStdString();
            EXPECT_TRUE(package.parts.value(name).startsWith(
                "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n"));
        }
    }
    return package;
}

TEST(DocxPackageTest, packageWithoutDiagramsHoldsTheEightPartsInOrder)
{
    FakeDiagrams fake;
    DOCXGenerator generator(fake.renderer());
    // The code block is marked js, so the renderer must not be called at all and the package gets
    // neither a picture nor a png content type.
    const UnzippedPackage package = generatedPackage(generator, QStringLiteral("# Hello\n\n```js\nx\n```\n"));
    EXPECT_EQ(package.names, eightParts);
    EXPECT_EQ(fake.calls, 0);
    const QByteArray types = package.parts.value(QStringLiteral("[Content_Types].xml"));
    EXPECT_FALSE(types.contains("png"));
    EXPECT_EQ(attributeValues(types, QStringLiteral("Override"), QStringLiteral("PartName")),
              (QStringList{"/word/document.xml", "/word/styles.xml", "/word/numbering.xml", "/docProps/core.xml",
                           "/docProps/app.xml"}));
    // Without pictures the document refers only to its styles and its numbering; picture
    // relationships come after these two.
    EXPECT_EQ(attributeValues(package.parts.value(QStringLiteral("word/_rels/document.xml.rels")),
                              QStringLiteral("Relationship"), QStringLiteral("Target")),
              (QStringList{"styles.xml", "numbering.xml"}));
    EXPECT_EQ(attributeValues(package.parts.value(QStringLiteral("_rels/.rels")), QStringLiteral("Relationship"),
                              QStringLiteral("Type")),
              (QStringList{"http://schemas.openxmlformats.org/officeDocument/2006/relationships/officeDocument",
                           "http://schemas.openxmlformats.org/package/2006/relationships/metadata/core-properties",
                           "http://schemas.openxmlformats.org/officeDocument/2006/relationships/extended-properties"}));
    const QByteArray app = package.parts.value(QStringLiteral("docProps/app.xml"));
    EXPECT_TRUE(app.contains("<Application>tallowPress</Application>"));
}

TEST(DocxPackageTest, diagramsAreDrawnInOrderOneAtATimeAndAFailureFallsBackToCode)
{
    FakeDiagrams fake;
    DOCXGenerator generator(fake.renderer());
    // Three blocks count as diagrams, whatever the case of the word and even inside a list item or
    // a task item. "mermaidjs" only begins with the word and stays code, like the block without a
    // language.
    const UnzippedPackage package = generatedPackage(
        generator, QStringLiteral("```Mermaid\ngraph A\n```\n\n- item\n\n  ```mermaid\n  fail B\n  ```\n\n"
                                  "- [ ] task\n\n  ```MERMAID\n  graph C\n  ```\n\n```mermaidjs\nnot one\n```\n\n"
                                  "```\nplain\n```\n"));
    // The sources arrive in document order without the indent of their list items, and each keeps
    // its final newline.
    EXPECT_EQ(fake.sources, (QStringList{"graph A\n", "fail B\n", "graph C\n"}));
    EXPECT_FALSE(fake.overlapped);
    QStringList expected = eightParts;
    // A number belongs to the block and not to the finished picture. The second diagram fails, so
    // 1 stays unused and the third is still mermaid_2. The relationship ids and the names in the
    // document show the same gap.
    expected << QStringLiteral("word/media/mermaid_0.png") << QStringLiteral("word/media/mermaid_2.png");
    EXPECT_EQ(package.names, expected);
    EXPECT_TRUE(package.parts.value(QStringLiteral("[Content_Types].xml"))
                    .contains("<Default Extension=\"png\" ContentType=\"image/png\"/>"));
    const QByteArray rels = package.parts.value(QStringLiteral("word/_rels/document.xml.rels"));
    EXPECT_EQ(attributeValues(rels, QStringLiteral("Relationship"), QStringLiteral("Id")),
              (QStringList{"rId1", "rId2", "rIdMermaid0", "rIdMermaid2"}));
    // Skips the first two targets, the styles and the numbering.
    EXPECT_EQ(attributeValues(rels, QStringLiteral("Relationship"), QStringLiteral("Target")).mid(2),
              (QStringList{"media/mermaid_0.png", "media/mermaid_2.png"}));
    const QByteArray document = package.parts.value(QStringLiteral("word/document.xml"));
    EXPECT_EQ(attributeValues(document, QStringLiteral("a:blip"), QStringLiteral("r:embed")),
              (QStringList{"rIdMermaid0", "rIdMermaid2"}));
    EXPECT_EQ(attributeValues(document, QStringLiteral("wp:docPr"), QStringLiteral("name")),
              (QStringList{"Mermaid Diagram 1", "Mermaid Diagram 3"}));
    // At 914400 EMU to the inch this is 6 by 4.5 inches: the width is held at 5486400 and the
    // height follows from the pixels, 5486400 * 1200 / 1600 = 4114800.
    EXPECT_TRUE(document.contains("<wp:extent cx=\"5486400\" cy=\"4114800\"/>"));
    // The failed source appears as code text, so the reader still gets its content.
    EXPECT_TRUE(runTexts(document).contains(QStringLiteral("fail B")));
    EXPECT_TRUE(runTexts(document).contains(QStringLiteral("not one")));
    // The picture goes into the package byte for byte, without being encoded again.
    EXPECT_EQ(package.parts.value(QStringLiteral("word/media/mermaid_0.png")), pngOf(QSize(1600, 1200)));
}

TEST(DocxPackageTest, twoRunsOnOneGeneratorShareNothing)
{
    FakeDiagrams fake;
    DOCXGenerator generator(fake.renderer());
    QObject context;
    std::optional<ExportResult> first;
    std::optional<ExportResult> second;
    // Neither call waits, so the second run starts while the first has yet to answer. Pictures and
    // numbers therefore have to belong to the run and not to the generator.
    generator.generate(MarkdownParser().parse(QStringLiteral("```mermaid\none\n```\n\n```mermaid\ntwo\n```\n")),
                       ThemeManager::defaultTheme(), ExportSettings::defaults(),
                       ExportReply(&context, [&](const ExportResult &r) { first = r; }));
    generator.generate(MarkdownParser().parse(QStringLiteral("```mermaid\nthree\n```\n")),
                       ThemeManager::defaultTheme(), ExportSettings::defaults(),
                       ExportReply(&context, [&](const ExportResult &r) { second = r; }));
    ASSERT_TRUE(waitUntil([&] { return first && second; }, 30000));
    const UnzippedPackage a = unzip(first->bytes());
    const UnzippedPackage b = unzip(second->bytes());
    // Eight fixed parts plus two pictures make 10, and the second run with its single picture
    // makes 9.
    EXPECT_EQ(a.names.size(), 10);
    EXPECT_EQ(b.names.size(), 9);
    // Numbering starts at 0 again. Had the runs shared a counter, this picture would carry a
    // higher number.
    EXPECT_TRUE(b.names.contains(QStringLiteral("word/media/mermaid_0.png")));
    // The diagram is the whole document and was drawn, so no source text is left as code.
    EXPECT_TRUE(runTexts(b.parts.value(QStringLiteral("word/document.xml"))).isEmpty());
}

TEST(DocxPackageTest, cancelledAndAbandonedRuns)
{
    FakeDiagrams fake;
    DOCXGenerator generator(fake.renderer());
    QObject context;
    std::optional<ExportResult> result;
    ExportCancelToken token;
    generator.generate(MarkdownParser().parse(QStringLiteral("```mermaid\na\n```\n\n```mermaid\nb\n```\n")),
                       ThemeManager::defaultTheme(), ExportSettings::defaults(),
                       ExportReply(&context, [&](const ExportResult &r) { result = r; }, token));
    // Cancels after the run has begun but before the event loop has delivered the first picture.
    // The run must still answer, with an error of kind cancelled, so that whoever waits for it is
    // not left hanging.
    token.cancel();
    ASSERT_TRUE(waitUntil([&] { return result.has_value(); }, 30000));
    ASSERT_FALSE(result->hasBytes());
    EXPECT_EQ(result->error().kind(), ExportError::Kind::cancelled);
    EXPECT_EQ(fake.calls, 1);   // stopped before the second diagram

    bool called = false;
    {
        // The context dies at the end of this block, before the event loop turns again, so the
        // reply has nobody left to go to and must stay silent.
        QObject gone;
        generator.generate(MarkdownParser().parse(QStringLiteral("text")), ThemeManager::defaultTheme(),
                           ExportSettings::defaults(), ExportReply(&gone, [&](const ExportResult &) { called = true; }));
    }
    QTimer::singleShot(200, &context, [] {});
    // The condition never holds, so this just lets events run until the time is up and gives a
    // stray reply the chance to arrive before the check.
    waitUntil([] { return false; }, 300);
    EXPECT_FALSE(called);
}

TEST(DocxPackageTest, stylesTakeTheThemesSizes)
{
    DocumentTheme theme = ThemeManager::defaultTheme();
    // Sizes in the styles are half-points, so 11 becomes 22. Spacing is in twentieths of a point,
    // so 10 becomes 200.
    theme.baseFontSize = 11;
    theme.paragraphSpacing = 10;
    const QByteArray styles = DocxPackageParts::stylesXML(theme).toUtf8();
    EXPECT_EQ(xmlError(styles), QString());
    EXPECT_TRUE(styles.contains("<w:sz w:val=\"22\"/>\n        <w:szCs w:val=\"22\"/>"));
    EXPECT_TRUE(styles.contains("<w:spacing w:after=\"200\" w:line=\"276\" w:lineRule=\"auto\"/>"));
    // The document refers to paragraph and table styles by these ids. Renaming one here without
    // changing the writer would leave its paragraphs without their style.
    EXPECT_EQ(attributeValues(styles, QStringLiteral("w:style"), QStringLiteral("w:styleId")),
              (QStringList{"Normal", "Heading1", "Heading2", "Heading3", "Heading4", "Heading5", "Heading6", "Code",
                           "Quote", "ListParagraph", "TableNormal", "TableGrid"}));
    QStringList sizes = attributeValues(styles, QStringLiteral("w:sz"), QStringLiteral("w:val"));
    EXPECT_EQ(sizes, (QStringList{"22", "48", "36", "28", "24", "22", "20", "20"}));

    // Extreme theme values are brought into range: the size stops at 3276 half-points, which is
    // 1638 points, though doubling INT64_MAX would overflow. A negative spacing becomes 0.
    theme.baseFontSize = INT64_MAX;
    theme.paragraphSpacing = -4;
    const QByteArray extreme = DocxPackageParts::stylesXML(theme).toUtf8();
    EXPECT_TRUE(extreme.contains("<w:sz w:val=\"3276\"/>"));
    EXPECT_TRUE(extreme.contains("<w:spacing w:after=\"0\" w:line"));
}

TEST(DocxPackageTest, coreProperties)
{
    // The 500 milliseconds are there to be dropped: the expected stamps end in whole seconds with
    // a Z for UTC. Passing the time in keeps the result the same on each run.
    const QDateTime now(QDate(2025, 3, 1), QTime(9, 30, 0, 500), Qt::UTC);
    ExportSettings settings;
    QByteArray core = DocxPackageParts::corePropertiesXML(settings, now).toUtf8();
    EXPECT_TRUE(core.contains("<dc:title>Document</dc:title>"));
    EXPECT_TRUE(core.contains("<dc:creator>tallowPress</dc:creator>"));
    EXPECT_TRUE(core.contains("<cp:lastModifiedBy>tallowPress</cp:lastModifiedBy>"));
    EXPECT_TRUE(core.contains("<dcterms:created xsi:type=\"dcterms:W3CDTF\">2025-03-01T09:30:00Z</dcterms:created>"));
    EXPECT_TRUE(core.contains("<dcterms:modified xsi:type=\"dcterms:W3CDTF\">2025-03-01T09:30:00Z</dcterms:modified>"));

    // An empty title stays empty and does not turn back into "Document".
    settings.pdfOptions.title = QString();
    // Holds the five characters XML escapes and one control character XML 1.0 cannot carry. The
    // five come out as entities and the last one disappears.
    settings.pdfOptions.author = QStringLiteral("A & B <c> \"d\" 'e'\u0001");
    core = DocxPackageParts::corePropertiesXML(settings, now).toUtf8();
    EXPECT_EQ(xmlError(core), QString());
    EXPECT_TRUE(core.contains("<dc:title></dc:title>"));
    EXPECT_TRUE(core.contains("<dc:creator>A &amp; B &lt;c&gt; &quot;d&quot; &apos;e&apos;</dc:creator>"));
}

TEST(DocxPackageTest, buildPackageIsDeflatedZip)
{
    // The word and its space repeated 2000 times are 10000 bytes of text, so a package that merely
    // stored its parts could not stay below the limit checked further down.
    const MarkdownAST ast = MarkdownParser().parse(QStringLiteral("# T\n\n") + QStringLiteral("word ").repeated(2000));
    const ExportResult result = DOCXGenerator::buildPackage(ast, ThemeManager::defaultTheme(),
                                                            ExportSettings::defaults(), {}, QDateTime::currentDateTimeUtc());
    ASSERT_TRUE(result.hasBytes());
    // These four bytes open a local file header, so the first entry starts at the very beginning
    // of the data.
    EXPECT_TRUE(result.bytes().startsWith("PK\x03\x04"));
    EXPECT_LT(result.bytes().size(), 10000);   // 10 KB of words compress well
    EXPECT_TRUE(unzip(result.bytes()).ok);
}

// The fixtures tests/export/check_docx_with_libreoffice.sh opens: written to
// $TP_DOCX_FIXTURE_DIR when set, checked for well-formed flat parts always.
TEST(DocxPackageTest, fixturesForOtherWordProcessors)
{
    struct Fixture { const char *name; TextDirection direction; PageOrientation orientation; };
    const Fixture fixtures[] = {
        {"every-construct", TextDirection::ltr, PageOrientation::portrait},
        {"every-construct-rtl", TextDirection::rtl, PageOrientation::portrait},
        {"every-construct-landscape", TextDirection::ltr, PageOrientation::landscape},
    };
    // Empty when the variable is not set, in which case the files are not written but the checks
    // still run.
    const QString folder = qEnvironmentVariable("TP_DOCX_FIXTURE_DIR");
    FakeDiagrams fake;
    DOCXGenerator generator(fake.renderer());
    for (const Fixture &fixture : fixtures) {
        SCOPED_TRACE(fixture.name);
        ExportSettings settings;
        // Here the direction travels in the settings through the whole generator, not as an
        // argument to the writer.
        settings.textDirection = fixture.direction;
        settings.orientation = fixture.orientation;
        // The ampersand makes the core properties depend on escaping in these files as well.
        settings.pdfOptions.title = QStringLiteral("Every construct & more");
        const std::optional<ExportResult> result = generateAndWait(generator, everyConstructMarkdown(), settings);
        ASSERT_TRUE(result && result->hasBytes());
        const UnzippedPackage package = unzip(result->bytes());
        // The eight fixed parts and one picture: the sample text has a single diagram, and the
        // fake renderer draws it.
        EXPECT_EQ(package.names.size(), 9);
        for (const QString &name : package.names) {
            if (!name.endsWith(QLatin1String(".png")))
                EXPECT_EQ(xmlError(package.parts.value(name)), QString()) << name.toStdString();
        }
        EXPECT_EQ(paragraphNesting(package.parts.value(QStringLiteral("word/document.xml"))), 1);
        if (!folder.isEmpty()) {
            QDir().mkpath(folder);
            // The file object ends with the loop body, which closes it and flushes its data before
            // the next fixture is built.
            QFile file(folder + QLatin1Char('/') + QLatin1String(fixture.name) + QLatin1String(".docx"));
            ASSERT_TRUE(file.open(QIODevice::WriteOnly));
            file.write(result->bytes());
        }
    }
}

} // namespace
