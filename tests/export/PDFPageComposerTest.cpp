// The qpdf stage on made-up prints: placement on the paper, page colour, page
// numbers, page ranges, the single-page form and joining slices.
#include "export/PDFPageComposer.h"

#include "document/ThemeColor.h"
#include "document/ThemeManager.h"
#include "export/PDFPageBackground.h"
#include "export/PDFPageNumbers.h"

#include "PdfTestPages.h"

#include <gtest/gtest.h>

namespace {

// Builds small PDFs in memory, runs them through PDFPageComposer and reopens the output to check
// its size, text and pixels. Most tests go through input(), which makes the print and its
// settings, then composed(), which turns a refusal into a test failure, then OpenedTestPdf. Tests
// of refusals and of combinePDFChunks look at the ExportResult directly. The expected positions
// rest on paper of 400 by 300 points with margins of 50, which leaves 300 by 200 for a print of
// 225 by 150 enlarged by 4/3.
const QSizeF printedPage(225, 150);
const QColor pageColour(0x10, 0x14, 0x1a);

// The print is painted in the same colour the composer is given as background, so a test that must
// tell paper from print changes one of them afterwards. The slice and content heights stay at
// their defaults, and the single-page test sets them itself.
PDFPageComposer::Input input(const QList<TestPage> &pages, const ExportSettings &settings = smallPaper())
{
    PDFPageComposer::Input in;
    in.printed = makePrintedPdf(pages, pageColour);
    in.settings = settings;
    in.background = pageColour;
    return in;
}

QList<TestPage> wordPages(const QStringList &words)
{
    QList<TestPage> pages;
    for (const QString &word : words)
        pages.append({printedPage, word});
    return pages;
}

// A failure is recorded with EXPECT because ASSERT cannot be used in a function that returns a
// value. The test then goes on with empty bytes, which is why many callers assert the page count
// before they look at a page.
QByteArray composed(const PDFPageComposer::Input &in)
{
    const ExportResult result = PDFPageComposer::compose(in);
    EXPECT_TRUE(result.hasBytes()) << (result.hasBytes() ? "" : qPrintable(result.error().errorDescription()));
    return result.hasBytes() ? result.bytes() : QByteArray();
}

// The page's text without the page's word: its page number.
QString numberOn(OpenedTestPdf &pdf, int page, const QString &word)
{
    QString text = pdf.text(page);
    // Removes each occurrence of the word, so the word must not share its text with the expected
    // number, or part of the number would vanish too.
    text.remove(word);
    return text.trimmed();
}

} // namespace

TEST(PDFPageComposerTest, PrintedPagesGoOnThePaperInsideTheMargins)
{
    OpenedTestPdf pdf(composed(input(wordPages({"alpha", "beta", "gamma"}))));
    ASSERT_EQ(pdf.pageCount(), 3);
    const QStringList words{"alpha", "beta", "gamma"};
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(pdf.pageSize(i), QSizeF(400, 300));
        EXPECT_TRUE(pdf.text(i).contains(words[i])) << pdf.text(i).toStdString();
        EXPECT_EQ(numberOn(pdf, i, words[i]), QString::number(i + 1));
    }
    // The word stood 4 points from the printed page's left edge, drawn at
    // 4/3 from the content area's top-left corner.
    ExportSettings unnumbered = smallPaper();
    // With numbers on, the text bounds would stretch from the word down to the number in the
    // bottom margin, and the checks on the word's place would fail.
    unnumbered.pageNumbers.enabled = false;
    OpenedTestPdf word(composed(input(wordPages({"alpha"}), unnumbered)));
    // The left edge is expected at 50 + 5.33 = 55.33 points, give or take 1.5.
    EXPECT_NEAR(word.textBounds(0).left(), 50 + 4 * 4.0 / 3, 1.5);
    EXPECT_GT(word.textBounds(0).top(), 50);
    // The lower limit is 50 + 18.67 + 3 = 71.67 points, so the word has to sit at the top of the
    // content area and not merely somewhere inside it.
    EXPECT_LT(word.textBounds(0).bottom(), 50 + 14 * 4.0 / 3 + 3);
    EXPECT_TRUE(qpdfCheckPasses(pdf.bytes));
}

TEST(PDFPageComposerTest, TheWholePageTakesThePageColour)
{
    PDFPageComposer::Input in = input(wordPages({"one"}));
    // Differs from the colour of the print, so the pixels below show which of the two painted each
    // spot.
    in.background = QColor(0x20, 0x80, 0x40);
    OpenedTestPdf pdf(composed(in));
    ASSERT_EQ(pdf.pageCount(), 1);
    EXPECT_EQ(pdf.pixelAt(0, {1, 1}).rgb(), qRgb(0x20, 0x80, 0x40));        // margin corner
    EXPECT_EQ(pdf.pixelAt(0, {398, 298}).rgb(), qRgb(0x20, 0x80, 0x40));    // opposite corner
    // The content area runs from 50 to 350 across and from 50 to 250 down, so this point lies in
    // the print and well below its word.
    EXPECT_EQ(pdf.pixelAt(0, {200, 200}).rgb(), pageColour.rgb());         // the print inside
}

TEST(PDFPageComposerTest, TrailingPagesWithNothingOnThemAreDropped)
{
    QList<TestPage> pages = wordPages({"first", "second"});
    pages.append({printedPage, QString(), 40});  // a spilled margin: painted a little, nothing on it
    pages.append({printedPage, QString(), 0});   // a break at the very end: not even painted
    OpenedTestPdf pdf(composed(input(pages)));
    EXPECT_EQ(pdf.pageCount(), 2);
    EXPECT_TRUE(qpdfCheckPasses(pdf.bytes));

    // A page of nothing alone still gives a page.
    OpenedTestPdf empty(composed(input({{printedPage, QString()}})));
    // Dropping blank pages stops at one, so the result is still a document with a page.
    EXPECT_EQ(empty.pageCount(), 1);
}

TEST(PDFPageComposerTest, BlankPagesAreToldByWhatWasDrawnNotByThePageColour)
{
    // The same print, painted white or dark, composed on a page colour that
    // matches it, differs from it, or is none: its two blank pages go.
    const QColor white(Qt::white);
    for (const QColor &printed : {white, pageColour}) {
        QList<TestPage> pages = wordPages({"first", "second"});
        pages.append({printedPage, QString(), 40});
        pages.append({printedPage, QString()});
        for (const std::optional<QColor> &background : {std::optional(white), std::optional(pageColour),
                                                        std::optional<QColor>()}) {
            // Filled in by hand because input() ties both the print and the background to
            // pageColour, and here the two have to vary separately.
            PDFPageComposer::Input in;
            in.printed = makePrintedPdf(pages, printed);
            in.settings = smallPaper();
            in.background = background;
            OpenedTestPdf pdf(composed(in));
            // All six pairings must give 2. With a dark print on a white background, the blank
            // pages differ from the background in every painted pixel and still have to go, so
            // comparing pixels with the page colour would not be enough.
            EXPECT_EQ(pdf.pageCount(), 2) << printed.name().toStdString() << " print on "
                                          << (background ? background->name().toStdString() : "no colour");
        }
    }
}

TEST(PDFPageComposerTest, NumbersInEveryFormatAndFromZero)
{
    // Page i shows start + i in the chosen format. Roman numerals have no zero, so a start of 0
    // leaves the first page without a number and the next one gets I. Letters carry over after Z:
    // 26, 27 and 28 give Z, AA and AB.
    const struct {
        PageNumberFormat format;
        int64_t start;
        QStringList numbers;
    } cases[] = {
        {PageNumberFormat::arabic, 1, {"1", "2", "3"}},
        {PageNumberFormat::arabic, 0, {"0", "1", "2"}},
        {PageNumberFormat::romanUpper, 0, {"", "I", "II"}},
        {PageNumberFormat::romanLower, 3, {"iii", "iv", "v"}},
        {PageNumberFormat::letterUpper, 26, {"Z", "AA", "AB"}},
        {PageNumberFormat::letterLower, 1, {"a", "b", "c"}},
    };
    for (const auto &c : cases) {
        ExportSettings settings = smallPaper();
        settings.pageNumbers.format = c.format;
        settings.pageNumbers.startNumber = c.start;
        OpenedTestPdf pdf(composed(input(wordPages({"w", "w", "w"}), settings)));
        ASSERT_EQ(pdf.pageCount(), 3);
        for (int i = 0; i < 3; ++i)
            EXPECT_EQ(numberOn(pdf, i, QStringLiteral("w")), c.numbers[i]) << int(c.format) << " page " << i;
    }

    ExportSettings off = smallPaper();
    off.pageNumbers.enabled = false;
    OpenedTestPdf pdf(composed(input(wordPages({"w"}), off)));
    EXPECT_EQ(numberOn(pdf, 0, QStringLiteral("w")), QString());
}

TEST(PDFPageComposerTest, NumbersAreReadableOnTheColourOfEveryBuiltInTheme)
{
    for (const DocumentTheme &theme : ThemeManager::builtInThemes()) {
        SCOPED_TRACE(theme.id.toStdString());
        ExportSettings settings = smallPaper();
        // Has to be set before pageBackgroundColor() is called below, since the background is
        // worked out from these settings.
        settings.themeId = theme.id;
        settings.pageNumbers.fontSize = 24;
        // The print carries no text, so the text bounds taken later belong to the number alone.
        PDFPageComposer::Input in = input({{printedPage, QString()}}, settings);
        in.background = pageBackgroundColor(settings);
        ASSERT_TRUE(in.background);
        OpenedTestPdf pdf(composed(in));
        ASSERT_EQ(pdf.pageCount(), 1);
        // The ink of the number: the pixel of its box that stands out most
        // from the page (its glyphs' cores, drawn at twice the size).
        const QRectF box = pdf.textBounds(0);
        ASSERT_FALSE(box.isEmpty());
        const QImage image = pdf.document.render(0, (pdf.pageSize(0) * 2).toSize());
        // 1 is the lowest contrast ratio there is, that of a colour against itself, so a number
        // that left no visible ink fails the check.
        double best = 1;
        // The box is in points and the image has two pixels to a point, hence the doubling. The
        // maximum is taken because pixels at the edge of a glyph blend into the page and would
        // understate its contrast.
        for (int y = int(box.top() * 2); y < int(box.bottom() * 2); ++y) {
            for (int x = int(box.left() * 2); x < int(box.right() * 2); ++x)
                best = std::max(best, ThemeColor::contrastRatio(image.pixelColor(x, y), *in.background));
        }
        EXPECT_GE(best, 4.5) << "on " << in.background->name().toStdString();
    }
}

TEST(PDFPageComposerTest, NumberPlacementFollowsPositionAndDirection)
{
    // Prints with nothing on them but colour, so the page's only text is its number.
    const double left = 50, right = 350, centre = 200;
    // Each band is a margin of 50 points, so its middle is 25 from the top, or 300 - 25 = 275 for
    // the bottom one.
    const double topBand = 25, bottomBand = 275; // band centres from the top
    // Right-to-left text swaps left and right and leaves the centre alone: bottomLeft with rtl
    // must end at 350, where bottomRight ends with ltr.
    const struct {
        PageNumberPosition position;
        TextDirection direction;
        double expectedX;  // left edge, right edge or centre of the number
        int edge;          // -1 left edge, 0 centre, 1 right edge
        double expectedY;  // centre of the number from the top
    } cases[] = {
        {PageNumberPosition::topLeft, TextDirection::ltr, left, -1, topBand},
        {PageNumberPosition::topCenter, TextDirection::ltr, centre, 0, topBand},
        {PageNumberPosition::topRight, TextDirection::ltr, right, 1, topBand},
        {PageNumberPosition::bottomLeft, TextDirection::ltr, left, -1, bottomBand},
        {PageNumberPosition::bottomCenter, TextDirection::ltr, centre, 0, bottomBand},
        {PageNumberPosition::bottomRight, TextDirection::ltr, right, 1, bottomBand},
        {PageNumberPosition::bottomLeft, TextDirection::rtl, right, 1, bottomBand},
        {PageNumberPosition::topRight, TextDirection::rtl, left, -1, topBand},
        {PageNumberPosition::bottomCenter, TextDirection::rtl, centre, 0, bottomBand},
    };
    for (const auto &c : cases) {
        ExportSettings settings = smallPaper();
        settings.pageNumbers.position = c.position;
        settings.textDirection = c.direction;
        settings.pageNumbers.startNumber = 47;
        OpenedTestPdf pdf(composed(input({{printedPage, QString()}}, settings)));
        ASSERT_EQ(pdf.pageCount(), 1);
        const QRectF box = pdf.textBounds(0);
        ASSERT_FALSE(box.isEmpty());
        // Compares the edge the number is aligned to, so the expected x does not depend on how
        // wide its digits are.
        const double x = c.edge < 0 ? box.left() : c.edge > 0 ? box.right() : box.center().x();
        EXPECT_NEAR(x, c.expectedX, 1.5) << int(c.position) << int(c.direction);
        EXPECT_NEAR(box.center().y(), c.expectedY, 1.5) << int(c.position) << int(c.direction);
    }
}

TEST(PDFPageComposerTest, PageRangeKeepsTheOriginalNumbers)
{
    ExportSettings settings = smallPaper();
    // The kept pages are numbered by their place in the whole print, so the output's first page
    // reads 2 and not 1.
    settings.pageRange = QStringLiteral("2-3");
    OpenedTestPdf pdf(composed(input(wordPages({"one", "two", "three", "four"}), settings)));
    ASSERT_EQ(pdf.pageCount(), 2);
    EXPECT_EQ(numberOn(pdf, 0, QStringLiteral("two")), QStringLiteral("2"));
    EXPECT_EQ(numberOn(pdf, 1, QStringLiteral("three")), QStringLiteral("3"));
    EXPECT_TRUE(qpdfCheckPasses(pdf.bytes));

    settings.pageRange = QStringLiteral("9");  // selects nothing: every page stays
    OpenedTestPdf all(composed(input(wordPages({"one", "two"}), settings)));
    EXPECT_EQ(all.pageCount(), 2);
}

TEST(PDFPageComposerTest, NotPaginatedJoinsTheSlicesOntoOnePage)
{
    ExportSettings settings = smallPaper();
    settings.pdfOptions.paginated = false;
    // Slices of 200 CSS pixels (150 points printed) for content 330 tall:
    // the second slice holds 130 of them and then the unpainted rest.
    PDFPageComposer::Input in = input({{QSizeF(225, 150), "top"}, {QSizeF(225, 150), "bottom", 97.5}}, settings);
    // The second slice covers 330 - 200 = 130 CSS pixels, which at 0.75 points each is the 97.5
    // points painted in its print.
    in.contentHeight = 330;
    in.sliceHeight = 200;
    OpenedTestPdf pdf(composed(in));
    ASSERT_EQ(pdf.pageCount(), 1);
    // The width is the print's 225 points times 4/3. The page is sized by the content and takes
    // neither the paper size nor its margins.
    EXPECT_NEAR(pdf.pageSize(0).width(), 300, 0.01);
    // Two full slices would make 400, so the 70 left over from the second one must be cut off.
    EXPECT_NEAR(pdf.pageSize(0).height(), 330, 0.5);
    EXPECT_TRUE(pdf.text(0).contains(QStringLiteral("top")));
    EXPECT_TRUE(pdf.text(0).contains(QStringLiteral("bottom")));
    EXPECT_LT(pdf.document.getAllText(0).boundingRectangle().top(), 30); // "top" at the top
    EXPECT_EQ(pdf.pixelAt(0, {299, 329}).rgb(), pageColour.rgb());      // no unpainted strip
    EXPECT_TRUE(qpdfCheckPasses(pdf.bytes));
}

TEST(PDFPageComposerTest, RefusesWhatItCannotUse)
{
    PDFPageComposer::Input unreadable = input(wordPages({"x"}));
    // Replaces a valid print, so the unreadable bytes are the only reason left for the refusal.
    unreadable.printed = QByteArrayLiteral("not a PDF");
    const ExportResult notPdf = PDFPageComposer::compose(unreadable);
    ASSERT_FALSE(notPdf.hasBytes());
    EXPECT_EQ(notPdf.error(), ExportError::pdfGenerationFailed(QStringLiteral("Failed to read source PDF")));

    ExportSettings noRoom = smallPaper();
    // The two margins add up to 300, the full height of the paper, which leaves no height for
    // content.
    noRoom.marginTop = 150;
    noRoom.marginBottom = 150;
    const ExportResult refused = PDFPageComposer::compose(input(wordPages({"x"}), noRoom));
    ASSERT_FALSE(refused.hasBytes());
    EXPECT_EQ(refused.error().kind(), ExportError::Kind::pdfGenerationFailed);

    ExportCancelToken cancel;
    // Cancelled before compose() starts, so even a print that would otherwise succeed must come
    // back as cancelled and without bytes.
    cancel.cancel();
    const ExportResult cancelled = PDFPageComposer::compose(input(wordPages({"x", "y"})), cancel);
    ASSERT_FALSE(cancelled.hasBytes());
    EXPECT_EQ(cancelled.error().kind(), ExportError::Kind::cancelled);
}

TEST(PDFPageComposerTest, CombiningChunks)
{
    const ExportResult none = PDFPageComposer::combinePDFChunks({}, 100);
    ASSERT_FALSE(none.hasBytes());
    EXPECT_EQ(none.error().errorDescription(), QStringLiteral("PDF generation failed: No PDF chunks to combine"));

    const QByteArray one = makePrintedPdf({{QSizeF(100, 80), "solo"}});
    const ExportResult single = PDFPageComposer::combinePDFChunks({one}, 100);
    ASSERT_TRUE(single.hasBytes());
    // A single chunk comes back byte for byte, not rewritten into a new document.
    EXPECT_EQ(single.bytes(), one);

    const ExportResult broken = PDFPageComposer::combinePDFChunks({one, QByteArrayLiteral("junk")}, 100);
    ASSERT_FALSE(broken.hasBytes());
    // Chunks are counted from 0 in the message, so 1 names the second entry. One bad chunk fails
    // the whole join, and the good one before it is not returned on its own.
    EXPECT_EQ(broken.error().message(), QStringLiteral("Failed to load PDF chunk 1"));

    const ExportResult joined = PDFPageComposer::combinePDFChunks(
        {makePrintedPdf({{QSizeF(100, 80), "upper"}}), makePrintedPdf({{QSizeF(100, 50), "lower"}})}, 100);
    ASSERT_TRUE(joined.hasBytes());
    OpenedTestPdf pdf(joined.bytes());
    ASSERT_EQ(pdf.pageCount(), 1);
    // The chunks are stacked into one page: the width stays 100 and the heights add up, 80 + 50 =
    // 130.
    EXPECT_EQ(pdf.pageSize(0), QSizeF(100, 130));
    const QString text = pdf.text(0);
    // The first chunk in the list goes at the top, so its word comes first in the page's text.
    EXPECT_LT(text.indexOf(QStringLiteral("upper")), text.indexOf(QStringLiteral("lower")));
    EXPECT_TRUE(qpdfCheckPasses(pdf.bytes));
}
