/*
 * Builds the final PDF by placing the engine's printed pages, as form XObjects, on new pages whose
 * content streams are assembled as text. The print is read twice: qpdf supplies the pages to copy,
 * and QtPdf finds where their content ends, so that empty trailing pages can go. The work then
 * splits into one sheet per printed page, with margins and page numbers, or all slices stacked on
 * a single sheet. Joining separate chunks reuses the stacking. Failures and cancellation come back
 * as error results.
 */
#include "export/PDFPageComposer.h"

#include "export/PDFPageContent.h"
#include "export/PDFPageLayout.h"
#include "export/PDFPageNumbers.h"

#include <QBuffer>
#include <QPdfDocument>

#include <qpdf/Buffer.hh>
#include <qpdf/QPDF.hh>
#include <qpdf/QPDFPageDocumentHelper.hh>
#include <qpdf/QPDFPageObjectHelper.hh>
#include <qpdf/QPDFWriter.hh>

#include <algorithm>
#include <cmath>
#include <exception>
#include <memory>
#include <vector>

namespace PDFPageComposer {

namespace {

// Above this many units a side, readers refuse a page; taller pages scale
// their unit instead (PDF's /UserUnit).
constexpr double largestPageSide = 14400;

// PDF numbers have no exponent form, so the value is written with four fixed decimals and then
// shortened: 0.7500 becomes 0.75. The decimal point stops the loop, so 100.0000 ends as 100 and
// not as 1.
QByteArray number(double value)
{
    QByteArray text = QByteArray::number(value, 'f', 4);
    while (text.endsWith('0'))
        text.chop(1);
    if (text.endsWith('.'))
        text.chop(1);
    // A tiny negative such as -0.00001 is shortened to "-0", which is written as plain zero.
    return text == "-0" ? QByteArray("0") : text;
}

// Writes a PDF literal string. Parentheses and backslashes are escaped because they delimit or
// alter such a string, so a(b becomes (a\(b). Latin-1 gives one byte per character, as the simple
// font used for page numbers expects.
QByteArray pdfString(const QString &text)
{
    QByteArray out("(");
    for (const char c : text.toLatin1()) {
        if (c == '(' || c == ')' || c == '\\')
            out += '\\';
        out += c;
    }
    return out + ')';
}

// The operator that makes `colour` the fill colour.
QByteArray fillColour(const QColor &colour)
{
    return number(colour.redF()) + ' ' + number(colour.greenF()) + ' ' + number(colour.blueF()) + " rg";
}

// The q and Q around the rectangle keep its fill colour from carrying over to whatever is drawn
// next.
QByteArray fillPage(const QColor &colour, double width, double height)
{
    return "q " + fillColour(colour) + " 0 0 " + number(width) + ' ' + number(height) + " re f Q\n";
}

// One printed page, as a form XObject of the output document.
struct PlacedPage
{
    QPDFObjectHandle form;
    QPDFObjectHandle::Rectangle box; // its bounding box in its own units
};

// The box is read from the form's own dictionary, since the placing code needs its edges as well
// as its size. The form itself is copied because an object of one qpdf document cannot be used
// directly in another.
PlacedPage placeable(QPDF &output, QPDFPageObjectHelper page)
{
    QPDFObjectHandle form = page.getFormXObjectForPage();
    const QPDFObjectHandle::Rectangle box = form.getDict().getKey("/BBox").getArrayAsRectangle();
    return {output.copyForeignObject(form), box};
}

// Content that draws `page` scaled by `scale` with its top-left corner at
// (x, top), clipped to the rectangle (x, top - height, width, height).
QByteArray drawPlaced(const PlacedPage &page, const QByteArray &name, double scale, double x, double top,
                      double width, double height)
{
    // The offsets move the scaled box's left edge to x and its upper edge to top. With a scale of
    // 4/3, an upper edge at 600 and top at 800, ty is 800 - 800 = 0.
    const double tx = x - scale * page.box.llx;
    const double ty = top - scale * page.box.ury;
    // The clip comes before the cm matrix, so its rectangle is in unscaled page units.
    return "q " + number(x) + ' ' + number(top - height) + ' ' + number(width) + ' ' + number(height) + " re W n "
        + number(scale) + " 0 0 " + number(scale) + ' ' + number(tx) + ' ' + number(ty) + " cm /" + name
        + " Do Q\n";
}

QPDFObjectHandle rectangleArray(double width, double height)
{
    return QPDFObjectHandle::newArray(std::vector<QPDFObjectHandle>{
        QPDFObjectHandle::newInteger(0), QPDFObjectHandle::newInteger(0), QPDFObjectHandle::newReal(width, 4),
        QPDFObjectHandle::newReal(height, 4)});
}

// Adds a page of width × height points holding `content`, with the forms and
// fonts it names. Sides beyond what readers accept get a larger user unit.
void addPage(QPDF &output, double width, double height, const QByteArray &content, QPDFObjectHandle xobjects,
             QPDFObjectHandle fonts)
{
    QPDFObjectHandle resources = QPDFObjectHandle::newDictionary();
    resources.replaceKey("/XObject", xobjects);
    if (fonts.isDictionary())
        resources.replaceKey("/Font", fonts);

    QByteArray stream = content;
    QPDFObjectHandle page = QPDFObjectHandle::newDictionary();
    const double longest = std::max(width, height);
    if (longest > largestPageSide) {
        // Rounded up to three decimals so that the divided side stays within the limit: a side of
        // 20,000 gives 1.389, and 20,000 / 1.389 is about 14,399.
        const double unit = std::ceil(longest / largestPageSide * 1000) / 1000;
        // The content is written in full-size points, so it is shrunk by the same unit as the page
        // box; the user unit enlarges both again for the reader.
        stream = number(1 / unit) + " 0 0 " + number(1 / unit) + " 0 0 cm\n" + content;
        page.replaceKey("/UserUnit", QPDFObjectHandle::newReal(unit, 3));
        width /= unit;
        height /= unit;
    }
    page.replaceKey("/Type", QPDFObjectHandle::newName("/Page"));
    page.replaceKey("/MediaBox", rectangleArray(width, height));
    page.replaceKey("/Resources", resources);
    page.replaceKey("/Contents",
                    QPDFObjectHandle::newStream(&output, std::string(stream.constData(), size_t(stream.size()))));
    // The false appends the page at the end, which keeps the output in the order of the calls.
    QPDFPageDocumentHelper(output).addPage(QPDFPageObjectHelper(output.makeIndirectObject(page)), false);
}

// Helvetica is one of PDF's standard fonts, so it is named here without embedding a font file. The
// key /F1 must match the name that the page number content selects.
QPDFObjectHandle helveticaFonts(QPDF &output)
{
    QPDFObjectHandle font = QPDFObjectHandle::parse(
        "<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica /Encoding /WinAnsiEncoding >>");
    QPDFObjectHandle fonts = QPDFObjectHandle::newDictionary();
    fonts.replaceKey("/F1", output.makeIndirectObject(font));
    return fonts;
}

QByteArray pageNumberContent(const ExportSettings &settings, int64_t pageIndex, const PDFPageLayout &layout,
                             const QColor &colour)
{
    const PageNumberConfig &config = settings.pageNumbers;
    const QString text = pageNumberText(pageNumberFor(config, pageIndex), config.format);
    if (text.isEmpty())
        return {};
    // The clamped size serves both the position and the drawing, so the two agree; a configured 0
    // is drawn at 1.
    const double size = double(std::clamp<int64_t>(config.fontSize, 1, 1000));
    const QPointF origin =
        pageNumberOrigin(text, size, config.position, settings.textDirection, layout.pageSize, layout.margins);
    return "q BT /F1 " + number(size) + " Tf " + fillColour(colour) + ' ' + number(origin.x()) + ' '
        + number(origin.y()) + " Td " + pdfString(text) + " Tj ET Q\n";
}

// Stacks `pages` top to bottom on one page `width` wide, each shown `heights`
// tall (points of the output; a page's lower part is cut off when shorter).
void addStackedPage(QPDF &output, const std::vector<PlacedPage> &pages, const std::vector<double> &heights,
                    double scale, double width, const std::optional<QColor> &background)
{
    double total = 0;
    for (const double height : heights)
        total += height;
    QByteArray content;
    // The background goes first, because later content paints over earlier content.
    if (background)
        content += fillPage(*background, width, total);
    QPDFObjectHandle xobjects = QPDFObjectHandle::newDictionary();
    // PDF's y axis points up, so drawing starts at the total height and steps down. Heights of 300
    // and 200 give tops of 500 and 200.
    double top = total;
    for (size_t i = 0; i < pages.size(); ++i) {
        // The same name goes into the resources and the content stream; it is how the drawing
        // operator finds its form.
        const QByteArray name = "P" + QByteArray::number(qulonglong(i));
        xobjects.replaceKey("/" + name.toStdString(), pages[i].form);
        content += drawPlaced(pages[i], name, scale, 0, top, width, heights[i]);
        top -= heights[i];
    }
    addPage(output, width, total, content, xobjects, QPDFObjectHandle::newNull());
}

QByteArray written(QPDF &output)
{
    QPDFWriter writer(output);
    writer.setOutputMemory();
    // Object streams let small objects be compressed together, which makes the file smaller.
    writer.setObjectStreamMode(qpdf_o_generate);
    writer.write();
    const std::shared_ptr<Buffer> buffer = writer.getBufferSharedPointer();
    // This constructor copies the bytes, so the result outlives the writer's buffer.
    return QByteArray(reinterpret_cast<const char *>(buffer->getBuffer()), qsizetype(buffer->getSize()));
}

// Pages of the print that hold content: trailing pages with nothing on them
// go (at least one page stays). Also the content bottom of the last kept
// page, in its own points from the top.
struct PrintedPages
{
    int count = 0;
    double lastContentBottom = 0;
};

PrintedPages printedPages(const QByteArray &printed, int pageCount)
{
    // The bytes and the device are declared before the document, so they outlive the document that
    // reads from them.
    QByteArray bytes = printed;
    QBuffer device(&bytes);
    device.open(QIODevice::ReadOnly);
    QPdfDocument document;
    document.load(&device);
    // If QtPdf cannot read the print, or counts its pages differently from qpdf, no page is
    // dropped. The bottom of 0 then leaves the last slice's height to the measured content.
    if (document.status() != QPdfDocument::Status::Ready || document.pageCount() != pageCount)
        return {pageCount, 0};
    // Searches backwards and stops at the first page with content, so empty pages in the middle
    // stay. With five pages and the last content at index 2, three are kept.
    for (int page = pageCount - 1; page > 0; --page) {
        if (const std::optional<double> bottom = printedContentBottom(document, page))
            return {page + 1, *bottom};
    }
    return {1, printedContentBottom(document, 0).value_or(0)};
}

ExportResult composePaginated(const Input &input, const std::vector<QPDFPageObjectHelper> &printed, int keep,
                              const PDFPageLayout &layout, const ExportCancelToken &cancel)
{
    QPDF output;
    output.emptyPDF();
    const QPDFObjectHandle fonts = helveticaFonts(output);
    const QSizeF page = layout.pageSize;
    const QColor numberColour = pageNumberColour(input.background);
    for (int i = 0; i < keep; ++i) {
        if (cancel.isCancelled())
            return ExportError(ExportError::Kind::cancelled);
        const PlacedPage placed = placeable(output, printed[size_t(i)]);
        QByteArray content;
        if (input.background)
            content += fillPage(*input.background, page.width(), page.height());
        // The print's top-left corner goes to the corner of the margins. As y counts from the
        // bottom, a page 842 high with a top margin of 72 has its content start at 770.
        content += drawPlaced(placed, "P0", printScale, layout.margins.left(), page.height() - layout.margins.top(),
                              layout.contentWidth(), layout.usableHeight());
        if (input.settings.pageNumbers.enabled)
            content += pageNumberContent(input.settings, i, layout, numberColour);
        QPDFObjectHandle xobjects = QPDFObjectHandle::newDictionary();
        xobjects.replaceKey("/P0", placed.form);
        addPage(output, page.width(), page.height(), content, xobjects, fonts);
    }

    // The range is applied after numbering, so a page left in the output has the number of its
    // place in the whole document, not in the selection.
    if (const auto selected = input.settings.selectedPageIndices(keep)) {
        QPDFPageDocumentHelper pages(output);
        const std::vector<QPDFPageObjectHelper> all = pages.getAllPages();
        // The list was taken before the first removal, so its indices keep matching the selected
        // ones as pages go.
        for (size_t i = 0; i < all.size(); ++i) {
            if (!selected->count(int64_t(i)))
                pages.removePage(all[i]);
        }
    }
    return written(output);
}

ExportResult composeSinglePage(const Input &input, const std::vector<QPDFPageObjectHelper> &printed,
                               const PrintedPages &kept, const PDFPageLayout &layout,
                               const ExportCancelToken &cancel)
{
    QPDF output;
    output.emptyPDF();
    std::vector<PlacedPage> pages;
    std::vector<double> heights;
    for (int i = 0; i < kept.count; ++i) {
        if (cancel.isCancelled())
            return ExportError(ExportError::Kind::cancelled);
        pages.push_back(placeable(output, printed[size_t(i)]));
        // Heights are converted from the print's points to output points, the unit in which the
        // stack is laid out.
        heights.push_back((pages.back().box.ury - pages.back().box.lly) * printScale);
    }
    // The last slice ends where its content does: at the measured height, or
    // lower where the print's own layout ran longer.
    const double measuredRest = input.contentHeight - double(kept.count - 1) * input.sliceHeight;
    const double contentRest = kept.lastContentBottom * printScale + 1;
    // The larger estimate wins, within the slice's own height. With 2,000 measured and a content
    // bottom of 1,560, 1,560 × 4/3 + 1 = 2,081 is used.
    heights.back() = std::clamp(std::max(measuredRest, contentRest), 1.0, heights.back());
    addStackedPage(output, pages, heights, printScale, layout.contentWidth(), input.background);
    // One page: a range can only keep it.
    return written(output);
}

} // namespace

ExportResult compose(const Input &input, const ExportCancelToken &cancel)
{
    const PDFPageLayout layout(input.settings);
    if (!layout.isUsable())
        return ExportError::pdfGenerationFailed(PDFPageLayout::unusableMessage());
    try {
        // Must stay alive until a branch below has written its output, since copied pages may
        // still draw their stream data from it. The printed bytes are read in place and must last
        // as long.
        QPDF source;
        source.setSuppressWarnings(true);
        // The inner try gives an unreadable print its own message; later exceptions reach the
        // outer one and are reported with their own text.
        try {
            source.processMemoryFile("print", input.printed.constData(), size_t(input.printed.size()));
        } catch (const std::exception &) {
            return ExportError::pdfGenerationFailed(QStringLiteral("Failed to read source PDF"));
        }
        const std::vector<QPDFPageObjectHelper> printed = QPDFPageDocumentHelper(source).getAllPages();
        if (printed.empty())
            return ExportError::pdfGenerationFailed(QStringLiteral("Failed to read source PDF page"));
        const PrintedPages kept = printedPages(input.printed, int(printed.size()));
        if (cancel.isCancelled())
            return ExportError(ExportError::Kind::cancelled);
        if (input.settings.pdfOptions.paginated)
            return composePaginated(input, printed, kept.count, layout, cancel);
        return composeSinglePage(input, printed, kept, layout, cancel);
    } catch (const std::exception &error) {
        return ExportError::pdfGenerationFailed(QString::fromLocal8Bit(error.what()));
    }
}

ExportResult combinePDFChunks(const QList<QByteArray> &chunks, double width)
{
    if (chunks.isEmpty())
        return ExportError::pdfGenerationFailed(QStringLiteral("No PDF chunks to combine"));
    // A single chunk is returned as it came, without being parsed or fitted to the width.
    if (chunks.size() == 1)
        return chunks.first();
    try {
        QPDF output;
        output.emptyPDF();
        // Keeps each source open until the output is written, because copied streams may still
        // read from it.
        std::vector<std::unique_ptr<QPDF>> sources;
        std::vector<PlacedPage> pages;
        std::vector<double> heights;
        for (qsizetype i = 0; i < chunks.size(); ++i) {
            auto source = std::make_unique<QPDF>();
            source->setSuppressWarnings(true);
            std::vector<QPDFPageObjectHelper> sourcePages;
            try {
                source->processMemoryFile("chunk", chunks[i].constData(), size_t(chunks[i].size()));
                sourcePages = QPDFPageDocumentHelper(*source).getAllPages();
            } catch (const std::exception &) {
            }
            // Covers both an unreadable chunk, for which the empty catch leaves no pages, and one
            // that has none. The number in the message counts from zero.
            if (sourcePages.empty())
                return ExportError::pdfGenerationFailed(QStringLiteral("Failed to load PDF chunk %1").arg(i));
            // Only the first page of a chunk is used, at its own size.
            pages.push_back(placeable(output, sourcePages.front()));
            heights.push_back(pages.back().box.ury - pages.back().box.lly);
            sources.push_back(std::move(source));
        }
        addStackedPage(output, pages, heights, 1.0, width, std::nullopt);
        return written(output);
    } catch (const std::exception &error) {
        return ExportError::pdfGenerationFailed(QString::fromLocal8Bit(error.what()));
    }
}

} // namespace PDFPageComposer
