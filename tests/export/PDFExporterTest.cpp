// The whole PDF export on small hand-written print pages, in the off-screen
// web engine: what comes out, its waits and limits, cancelling, and what the
// page's own scripts cannot do.
#include "document/HTMLRenderer.h"
#include "document/MarkdownParser.h"
#include "document/ThemeManager.h"
#include "export/PDFExporter.h"
#include "export/settings/ExportSettings.h"
#include "vault/VaultManager.h"

#include "PdfTestPages.h"
#include "TestSupport.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <memory>
#include <optional>

namespace {

// A print page: fixed-size blocks on the theme's dark page colour.
QString printPage(const QString &body, const QString &head = {})
{
    return QStringLiteral("<!DOCTYPE html><html><head><meta charset=\"UTF-8\"><style>"
                          "html, body { margin: 0; padding: 0; }"
                          "body { background: #10141a; color: #e8e9f3; font: 12px/16px 'DejaVu Sans', sans-serif; }"
                          "p { margin: 0; page-break-inside: avoid; }"
                          ".block { height: 100px; }"
                          ".page-break { height: 0; break-after: page; visibility: hidden; }"
                          "</style>")
        + head + QStringLiteral("</head><body><article class=\"markdown-body\">") + body
        + QStringLiteral("</article></body></html>");
}

// Short waits: nothing in these pages needs the long ones.
PDFExportTimings quickTimings()
{
    PDFExportTimings timings;
    timings.settleLimit = 100;
    timings.diagramPoll = 20;
    timings.diagramPolls = 5;
    timings.diagramSettle = 10;
    return timings;
}

struct Export
{
    std::optional<ExportResult> result;
    QList<ExportProgress> progress;
};

// Runs one export to its end (bounded), cancelling it once `cancelWhen` holds.
std::shared_ptr<Export> runExport(const QString &html, const ExportSettings &settings,
                                  const PDFExportTimings &timings = quickTimings(),
                                  std::function<bool(const Export &)> cancelWhen = {})
{
    auto run = std::make_shared<Export>();
    QObject context;
    PDFExporter exporter;
    exporter.setTimings(timings);
    exporter.progressHandler = [run](const ExportProgress &progress) { run->progress.append(progress); };
    ExportCancelToken cancel;
    exporter.exportToPDF(html, settings,
                         ExportReply(&context, [run](const ExportResult &result) { run->result = result; }, cancel));
    waitUntil(
        [&] {
            if (cancelWhen && cancelWhen(*run))
                cancel.cancel();
            return run->result.has_value();
        },
        60000);
    return run;
}

QByteArray exported(const QString &html, const ExportSettings &settings = smallPaper())
{
    const auto run = runExport(html, settings);
    EXPECT_TRUE(run->result && run->result->hasBytes())
        << (run->result && !run->result->hasBytes() ? qPrintable(run->result->error().errorDescription()) : "");
    return run->result && run->result->hasBytes() ? run->result->bytes() : QByteArray();
}

// The first page of `pdf` as Poppler's pdftoppm draws it at `dpi`; a null
// image when that fails.
QImage renderedByPoppler(const QByteArray &pdf, int dpi)
{
    QTemporaryDir dir;
    QFile file(dir.filePath(QStringLiteral("page.pdf")));
    if (!dir.isValid() || !file.open(QIODevice::WriteOnly) || file.write(pdf) != pdf.size())
        return {};
    file.close();
    QProcess render;
    render.start(QStringLiteral("pdftoppm"), {QStringLiteral("-png"), QStringLiteral("-singlefile"),
                                             QStringLiteral("-r"), QString::number(dpi), file.fileName(),
                                             dir.filePath(QStringLiteral("page"))});
    if (!render.waitForFinished(60000) || render.exitCode() != 0) {
        ADD_FAILURE() << "pdftoppm (poppler-utils) did not draw the page: "
                      << render.readAllStandardError().toStdString() << render.errorString().toStdString();
        return {};
    }
    return QImage(dir.filePath(QStringLiteral("page.png")));
}

QString blocks(int count, const QString &prefix = QStringLiteral("Block"))
{
    QString body;
    for (int i = 1; i <= count; ++i)
        body += QStringLiteral("<div class=\"block\"><p>%1%2 text</p></div>").arg(prefix).arg(i);
    return body;
}

} // namespace

TEST(PDFExporterTest, PagesOfThePaperWithTheWordsOfThePage)
{
    // Five blocks of 100 in a content area 200 tall: three pages.
    OpenedTestPdf pdf(exported(printPage(blocks(5))));
    ASSERT_EQ(pdf.pageCount(), 3);
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(pdf.pageSize(i), QSizeF(400, 300));
    EXPECT_TRUE(pdf.text(0).contains(QStringLiteral("Block1 text")));
    EXPECT_TRUE(pdf.text(0).contains(QStringLiteral("Block2 text")));
    EXPECT_TRUE(pdf.text(1).contains(QStringLiteral("Block3 text")));
    EXPECT_TRUE(pdf.text(2).contains(QStringLiteral("Block5 text")));
    EXPECT_FALSE(pdf.text(2).contains(QStringLiteral("Block4")));
    // The first block's text sits at the top margin, at the left margin.
    const QRectF first = pdf.document.getAllText(0).boundingRectangle();
    EXPECT_NEAR(first.left(), 50, 3);
    EXPECT_NEAR(first.top(), 50, 6);
    EXPECT_TRUE(qpdfCheckPasses(pdf.bytes));
}

TEST(PDFExporterTest, ACalloutKeepsItsTintedBoxAndAccentBorder)
{
    // The print page of a real document, as every PDF export makes it.
    const DocumentTheme sepia = *ThemeManager::shared().theme(QStringLiteral("sepia"));
    ExportSettings settings = smallPaper();
    settings.themeId = sepia.id;
    const MarkdownAST ast = MarkdownParser().parse(QStringLiteral("> [!warning] Careful\n> Mind the step.\n"));
    const QString page = HTMLRenderer(HTMLRenderingOptions::defaultOptions()).renderForPDF(ast, sepia, settings);
    OpenedTestPdf pdf(exported(page, settings));
    ASSERT_EQ(pdf.pageCount(), 1);
    EXPECT_TRUE(pdf.text(0).contains(QStringLiteral("Mind the step")));

    const QImage image = pdf.document.render(0, (pdf.pageSize(0) * 2).toSize());
    const auto near = [](const QColor &a, const QColor &b) {
        return std::abs(a.red() - b.red()) + std::abs(a.green() - b.green()) + std::abs(a.blue() - b.blue()) < 24;
    };
    int border = 0;
    int tint = 0;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            const QColor pixel = image.pixelColor(x, y);
            border += near(pixel, QColor(0xf5, 0x9e, 0x0b)) ? 1 : 0; // the warning accent
            tint += pixel == QColor(0xED, 0xE4, 0xD1) ? 1 : 0;       // the theme's box colour
        }
    }
    EXPECT_GT(border, 40);
    EXPECT_GT(tint, 1000);
}

TEST(PDFExporterTest, HighlightsAndCalloutIconsPrintAsThePreviewShowsThem)
{
    // The callout's icon sits in its bold title; the highlight has the
    // preview's soft yellow, not the engine's own.
    const DocumentTheme sepia = *ThemeManager::shared().theme(QStringLiteral("sepia"));
    ExportSettings settings = smallPaper();
    settings.themeId = sepia.id;
    const MarkdownAST ast =
        MarkdownParser().parse(QStringLiteral("Some ==marked words== here.\n\n> [!tip] Bright idea\n> Body.\n"));
    const QString page = HTMLRenderer(HTMLRenderingOptions::defaultOptions()).renderForPDF(ast, sepia, settings);
    OpenedTestPdf pdf(exported(page, settings));
    ASSERT_EQ(pdf.pageCount(), 1);

    // Viewers differ in what they draw of an emoji the engine made bold
    // itself: QtPdf drew it, Poppler (and so most Linux viewers) did not.
    const QList<std::pair<const char *, QImage>> renders{
        {"QtPdf", pdf.document.render(0, (pdf.pageSize(0) * 3).toSize())},
        {"Poppler", renderedByPoppler(pdf.bytes, 216)}};
    for (const auto &[renderer, image] : renders) {
        SCOPED_TRACE(renderer);
        ASSERT_FALSE(image.isNull());
        int highlight = 0;
        int engineYellow = 0;
        int bulb = 0; // the light bulb's glass, #FFD600
        for (int y = 0; y < image.height(); ++y) {
            for (int x = 0; x < image.width(); ++x) {
                const QColor pixel = image.pixelColor(x, y);
                highlight += pixel == QColor(0xff, 0xf3, 0xcd) ? 1 : 0;
                engineYellow += pixel.red() > 240 && pixel.green() > 240 && pixel.blue() < 40 ? 1 : 0;
                bulb += pixel.red() > 240 && pixel.green() > 190 && pixel.green() < 235 && pixel.blue() < 40 ? 1 : 0;
            }
        }
        EXPECT_GT(highlight, 500);
        EXPECT_EQ(engineYellow, 0);
        EXPECT_GT(bulb, 20);
    }
}

TEST(PDFExporterTest, ProgressIsReportedInOrder)
{
    const auto run = runExport(printPage(blocks(1)), smallPaper());
    ASSERT_TRUE(run->result && run->result->hasBytes());
    const QList<ExportProgress> expected{
        {ExportPhase::preparing, 0.0, QStringLiteral("Preparing document...")},
        {ExportPhase::rendering, 0.0, QStringLiteral("Loading content...")},
        {ExportPhase::rendering, 0.5, QStringLiteral("Content loaded...")},
        {ExportPhase::generating, 0.0, QStringLiteral("Generating PDF...")},
        {ExportPhase::complete, 1.0, QStringLiteral("PDF generated successfully")},
    };
    EXPECT_EQ(run->progress, expected);
}

TEST(PDFExporterTest, APageBreakMarkerStartsANewPage)
{
    OpenedTestPdf pdf(exported(printPage(QStringLiteral("<p>Before the break</p><div class=\"page-break\"></div>"
                                                        "<p>After the break</p>"))));
    ASSERT_EQ(pdf.pageCount(), 2);
    EXPECT_TRUE(pdf.text(0).contains(QStringLiteral("Before")));
    EXPECT_TRUE(pdf.text(1).contains(QStringLiteral("After")));
}

TEST(PDFExporterTest, AShortParagraphIsNeverSplitAcrossPages)
{
    // 180 pixels of blocks, then a paragraph of three lines (48 pixels): it
    // does not fit below them and moves whole to the next page.
    const QString body = QStringLiteral("<div style=\"height: 180px\"></div>"
                                        "<p>Alpha line one<br>Alpha line two<br>Alpha line three</p>");
    OpenedTestPdf pdf(exported(printPage(body)));
    ASSERT_EQ(pdf.pageCount(), 2);
    EXPECT_FALSE(pdf.text(0).contains(QStringLiteral("Alpha")));
    EXPECT_TRUE(pdf.text(1).contains(QStringLiteral("Alpha line one")));
    EXPECT_TRUE(pdf.text(1).contains(QStringLiteral("Alpha line three")));
}

TEST(PDFExporterTest, AShortTableMovesWholeALongOneSplits)
{
    // The page's sheet lets tables break, as the print sheet does. A table of
    // at most a third of a page (200 pixels here) goes whole to the next page;
    // a longer one starts where it stands, leaving no page half empty.
    const auto table = [](int rows, int rowHeight) {
        QString body = QStringLiteral("<div style=\"height: 150px\"></div>"
                                      "<table style=\"page-break-inside: auto\"><thead><tr><th>Head</th></tr></thead>");
        for (int i = 1; i <= rows; ++i)
            body += QStringLiteral("<tr style=\"height: %1px\"><td>Row%2</td></tr>").arg(rowHeight).arg(i);
        return body + QStringLiteral("</table>");
    };
    OpenedTestPdf whole(exported(printPage(table(2, 14))));
    ASSERT_EQ(whole.pageCount(), 2);
    EXPECT_FALSE(whole.text(0).contains(QStringLiteral("Head")));
    EXPECT_FALSE(whole.text(0).contains(QStringLiteral("Row")));
    EXPECT_TRUE(whole.text(1).contains(QStringLiteral("Row2")));

    OpenedTestPdf split(exported(printPage(table(6, 20))));
    ASSERT_EQ(split.pageCount(), 2);
    EXPECT_TRUE(split.text(0).contains(QStringLiteral("Row1")));
    EXPECT_TRUE(split.text(1).contains(QStringLiteral("Row6")));
}

TEST(PDFExporterTest, AHeadingStaysWithTheBlockAfterIt)
{
    // 150 pixels of page, then a heading and a block that does not fit below
    // it: a short block takes the heading along to the next page, a long one
    // starts under the heading.
    const QString heading = QStringLiteral("<div style=\"height: 150px\"></div><h2 style=\"margin: 0\">Heading</h2>");
    OpenedTestPdf shortBlock(exported(printPage(
        heading + QStringLiteral("<p>Line one<br>Line two<br>Line three<br>Line four</p>"))));
    ASSERT_EQ(shortBlock.pageCount(), 2);
    EXPECT_FALSE(shortBlock.text(0).contains(QStringLiteral("Heading")));
    EXPECT_TRUE(shortBlock.text(1).contains(QStringLiteral("Heading")));
    EXPECT_TRUE(shortBlock.text(1).contains(QStringLiteral("Line four")));

    QString lines;
    for (int i = 1; i <= 14; ++i)
        lines += QStringLiteral("Listing line %1\n").arg(i);
    OpenedTestPdf longBlock(exported(printPage(heading + QStringLiteral("<pre style=\"margin: 0\">") + lines
                                               + QStringLiteral("</pre>"))));
    ASSERT_EQ(longBlock.pageCount(), 2);
    EXPECT_TRUE(longBlock.text(0).contains(QStringLiteral("Heading")));
    EXPECT_TRUE(longBlock.text(0).contains(QStringLiteral("Listing line 1")));
    EXPECT_TRUE(longBlock.text(1).contains(QStringLiteral("Listing line 14")));
}

TEST(PDFExporterTest, NotPaginatedGivesOnePageOfTheContent)
{
    ExportSettings settings = smallPaper();
    settings.pdfOptions.paginated = false;
    // A page-break marker has no place on one page: it leaves no gap.
    const QString body = blocks(2) + QStringLiteral("<div class=\"page-break\"></div>") + blocks(3, QStringLiteral("Later"));
    OpenedTestPdf pdf(exported(printPage(body), settings));
    ASSERT_EQ(pdf.pageCount(), 1);
    EXPECT_NEAR(pdf.pageSize(0).width(), 300, 0.01);
    EXPECT_NEAR(pdf.pageSize(0).height(), 5 * 100 + 1, 2);
    EXPECT_TRUE(pdf.text(0).contains(QStringLiteral("Block1 text")));
    EXPECT_TRUE(pdf.text(0).contains(QStringLiteral("Later3 text")));
    EXPECT_TRUE(qpdfCheckPasses(pdf.bytes));
}

TEST(PDFExporterTest, NotPaginatedTallContentIsPrintedInSlicesAndJoined)
{
    ExportSettings settings = smallPaper();
    settings.pdfOptions.paginated = false;
    const QString body = QStringLiteral("<p>Very first line</p><div style=\"height: 20000px\"></div>"
                                        "<p>Very last line</p>");
    OpenedTestPdf pdf(exported(printPage(body), settings));
    ASSERT_EQ(pdf.pageCount(), 1);
    // Taller than a PDF page may be: the page says so with a larger unit.
    const QString text = pdf.text(0);
    EXPECT_TRUE(text.contains(QStringLiteral("Very first line")));
    EXPECT_TRUE(text.contains(QStringLiteral("Very last line")));
    EXPECT_TRUE(qpdfCheckPasses(pdf.bytes));
}

TEST(PDFExporterTest, MarginsThatLeaveNoRoomAreRefusedBeforeLoading)
{
    ExportSettings settings = smallPaper();
    settings.marginTop = 200;
    settings.marginBottom = 100;
    const auto run = runExport(printPage(blocks(1)), settings);
    ASSERT_TRUE(run->result);
    ASSERT_FALSE(run->result->hasBytes());
    EXPECT_EQ(run->result->error().kind(), ExportError::Kind::pdfGenerationFailed);
    EXPECT_EQ(run->progress.size(), 1); // never got to loading
}

TEST(PDFExporterTest, LoadTimeOut)
{
    PDFExportTimings timings = quickTimings();
    timings.loadTimeout = 1;
    const auto run = runExport(printPage(blocks(1)), smallPaper(), timings);
    ASSERT_TRUE(run->result);
    ASSERT_FALSE(run->result->hasBytes());
    EXPECT_EQ(run->result->error(), ExportError::webViewLoadFailed(QStringLiteral("Timeout loading content")));
    EXPECT_EQ(run->result->error().errorDescription(),
              QStringLiteral("WebView failed to load content: Timeout loading content"));
}

TEST(PDFExporterTest, APageWhoseWebProcessWorksPastTheLoadTimeOutIsWaitedFor)
{
    // A page that shows no sign of loading while its process works for three
    // times the limit (a busy machine laying out a long note, its scripts
    // given little time): the process at work is progress.
    PDFExportTimings timings = quickTimings();
    timings.loadTimeout = 1000;
    const QString busy = QStringLiteral("<script>for (const end = Date.now() + 3000; Date.now() < end;) {}</script>");
    const auto run = runExport(printPage(QStringLiteral("<p>Laid out at last</p>"), busy), smallPaper(), timings);
    ASSERT_TRUE(run->result);
    ASSERT_TRUE(run->result->hasBytes()) << run->result->error().errorDescription().toStdString();
    EXPECT_TRUE(OpenedTestPdf(run->result->bytes()).text(0).contains(QStringLiteral("Laid out at last")));
}

// A diagram block that nothing draws: the page turns Mermaid's drawing on
// load off (and without Mermaid the call fails: nothing draws either).
QString undrawnDiagramPage()
{
    return printPage(QStringLiteral("<pre class=\"mermaid\">graph TD; NeverDrawn--&gt;B</pre>"),
                     QStringLiteral("<script>mermaid.initialize({ startOnLoad: false });</script>"));
}

TEST(PDFExporterTest, ADiagramThatNeverDrawsIsPrintedAsItStands)
{
    // The checks run out (5 here) and the source is printed as it stands.
    const auto run = runExport(undrawnDiagramPage(), smallPaper());
    ASSERT_TRUE(run->result && run->result->hasBytes());
    OpenedTestPdf pdf(run->result->bytes());
    EXPECT_TRUE(pdf.text(0).contains(QStringLiteral("NeverDrawn-->B")));
}

TEST(PDFExporterTest, ADiagramIsWaitedForAndPrintedDrawn)
{
    const auto run = runExport(printPage(QStringLiteral("<pre class=\"mermaid\">graph TD; Drawn--&gt;Target</pre>")),
                               smallPaper());
    ASSERT_TRUE(run->result && run->result->hasBytes());
    OpenedTestPdf pdf(run->result->bytes());
    const QString text = pdf.text(0);
    EXPECT_TRUE(text.contains(QStringLiteral("Drawn")));
    EXPECT_TRUE(text.contains(QStringLiteral("Target")));
    EXPECT_FALSE(text.contains(QStringLiteral("-->"))); // the drawing, not its source
}

TEST(PDFExporterTest, CancelDuringAWaitEndsTheExport)
{
    PDFExportTimings timings = quickTimings();
    timings.diagramPoll = 60000; // would wait a minute between diagram checks
    const auto run = runExport(undrawnDiagramPage(), smallPaper(), timings, [](const Export &e) {
        return !e.progress.isEmpty() && e.progress.last().progress == 0.5;
    });
    ASSERT_TRUE(run->result);
    ASSERT_FALSE(run->result->hasBytes());
    EXPECT_EQ(run->result->error().kind(), ExportError::Kind::cancelled);
}

TEST(PDFExporterTest, PageScriptsCannotNavigateAwayOrReadLocalFiles)
{
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    const QString secretPath = folder.filePath(QStringLiteral("secret.txt"));
    QFile secret(secretPath);
    ASSERT_TRUE(secret.open(QIODevice::WriteOnly));
    secret.write("TOPSECRET");
    secret.close();
    const QString fileURL = QUrl::fromLocalFile(secretPath).toString();

    const QString script = QStringLiteral(
        "<script>"
        "fetch('%1').then(function (r) { return r.text(); }).then(function (t) {"
        "  document.body.insertAdjacentHTML('beforeend', '<p>LEAKED ' + t + '</p>'); }, function () {});"
        "var x = new XMLHttpRequest();"
        "try { x.open('GET', '%1', false); x.send();"
        "  document.body.insertAdjacentHTML('beforeend', '<p>LEAKED ' + x.responseText + '</p>'); } catch (e) {}"
        "setTimeout(function () { window.location.href = 'https://example.com/'; }, 0);"
        "window.location.replace('data:text/html,<p>REPLACED</p>');"
        "</script>")
                               .arg(fileURL);
    const QString body = QStringLiteral("<p>Original content</p><iframe src=\"%1\"></iframe>").arg(fileURL) + script;
    OpenedTestPdf pdf(exported(printPage(body)));
    ASSERT_GE(pdf.pageCount(), 1);
    const QString text = pdf.text(0);
    EXPECT_TRUE(text.contains(QStringLiteral("Original content")));
    EXPECT_FALSE(text.contains(QStringLiteral("TOPSECRET")));
    EXPECT_FALSE(text.contains(QStringLiteral("REPLACED")));
}

// A diagram inside an embedded note is drawn in the PDF as in the note
// itself, with the note's words around it.
TEST(PDFExporterTest, ADiagramInsideAnEmbeddedNoteIsPrintedDrawn)
{
    QTemporaryDir vaultFolder;
    ASSERT_TRUE(vaultFolder.isValid());
    QFile inner(vaultFolder.filePath(QStringLiteral("Inner.md")));
    ASSERT_TRUE(inner.open(QIODevice::WriteOnly));
    inner.write("Inner words.\n\n```mermaid\ngraph TD; Drawn-->Target\n```\n");
    inner.close();
    VaultManager &vault = VaultManager::shared();
    vault.openVault(QUrl::fromLocalFile(vaultFolder.path()));
    ASSERT_TRUE(waitUntil([&] { return !vault.isScanning(); }));
    const ExportSettings settings = smallPaper();
    const MarkdownAST ast = MarkdownParser().parse(QStringLiteral("Outer words.\n\n![[Inner]]\n"));
    const QString page =
        HTMLRenderer(HTMLRenderingOptions::defaultOptions()).renderForPDF(ast, ThemeManager::defaultTheme(), settings);
    vault.closeVault();
    const auto run = runExport(page, settings);
    ASSERT_TRUE(run->result && run->result->hasBytes());
    OpenedTestPdf pdf(run->result->bytes());
    QString text;
    for (int i = 0; i < pdf.pageCount(); ++i)
        text += pdf.text(i);
    for (const char *words : {"Outer words", "Inner words", "Drawn", "Target"})
        EXPECT_TRUE(text.contains(QLatin1String(words))) << words;
    EXPECT_FALSE(text.contains(QStringLiteral("-->"))); // the drawing, not its source
}
