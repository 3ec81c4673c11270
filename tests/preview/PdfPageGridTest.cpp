/*
 * Checks how a PDF becomes an HTML grid of page pictures, first in separate steps (picture size,
 * JPEG data URLs in page order, the page's markup) and then through the asynchronous loader. The
 * PDFs are built in memory, so the expected sizes follow from the point sizes given here. The
 * loader tests start jobs, wait on signal spies and count the page cells in the delivered HTML.
 */
#include "preview/PdfGridLoader.h"
#include "preview/PdfPageGrid.h"

#include "PdfTestSupport.h"
#include "QStringPrinter.h"
#include "TestSupport.h"

#include <gtest/gtest.h>

#include <QImage>
#include <QSignalSpy>
#include <QThreadPool>

namespace {

// Measures the decoded picture itself. A wrong prefix or undecodable bytes give a size that equals
// none of the expected ones.
QSize imageSize(const QString &dataURL)
{
    const QString prefix = QStringLiteral("data:image/jpeg;base64,");
    if (!dataURL.startsWith(prefix))
        return {};
    return QImage::fromData(QByteArray::fromBase64(dataURL.mid(prefix.size()).toLatin1()), "JPEG").size();
}

} // namespace

TEST(PdfPageGridTest, PageImageSizeGivesTheLongerSide800)
{
    const struct
    {
        QSizeF points;
        QSize pixels;
    } cases[] = {
        {{595, 842}, {565, 800}},
        {{842, 595}, {800, 565}},
        {{400, 400}, {800, 800}},
        {{2000, 1}, {800, 1}},
        {{0, 0}, {}},
    };
    for (const auto &c : cases)
        EXPECT_EQ(PdfPageGrid::pageImageSize(c.points), c.pixels) << c.points.width() << "x" << c.points.height();
}

TEST(PdfPageGridTest, PageImagesComeInPageOrderUpToTheCap)
{
    const QByteArray pdf = makeTestPdf({{595, 842}, {842, 595}, {300, 300}});
    const std::optional<QStringList> images = PdfPageGrid::pageImages(pdf);
    ASSERT_TRUE(images);
    ASSERT_EQ(images->size(), 3);
    EXPECT_EQ(imageSize(images->at(0)), QSize(565, 800));
    EXPECT_EQ(imageSize(images->at(1)), QSize(800, 565));
    EXPECT_EQ(imageSize(images->at(2)), QSize(800, 800));

    const std::optional<QStringList> capped = PdfPageGrid::pageImages(pdf, {}, 2);
    ASSERT_TRUE(capped);
    EXPECT_EQ(capped->size(), 2);

    EXPECT_EQ(PdfPageGrid::pageImages(QByteArray("not a pdf")), std::nullopt);
    // A callback that answers true yields no list at all, not a partial one.
    EXPECT_EQ(PdfPageGrid::pageImages(pdf, [] { return true; }), std::nullopt);
}

TEST(PdfPageGridTest, GridPageNumbersTheImagesInOrder)
{
    const QString html = PdfPageGrid::pdfGridHTML({QStringLiteral("data:a"), QStringLiteral("data:b")});
    EXPECT_TRUE(html.startsWith(QStringLiteral("<!DOCTYPE html>")));
    EXPECT_TRUE(html.contains(QStringLiteral("<meta charset=\"UTF-8\">")));
    EXPECT_TRUE(html.contains(QStringLiteral("grid-template-columns: repeat(auto-fill, minmax(180px, 1fr))")));
    EXPECT_TRUE(html.endsWith(
        QStringLiteral("<body>\n<div class=\"grid-container\"><div class=\"page\">\n    <img src=\"data:a\" alt=\"Page 1\">\n"
                       "    <span class=\"page-number\">1</span>\n</div><div class=\"page\">\n    <img src=\"data:b\" "
                       "alt=\"Page 2\">\n    <span class=\"page-number\">2</span>\n</div>\n    </div>\n</body>\n</html>")));
}

TEST(PdfPageGridTest, LoaderDeliversOnlyTheNewestGeneration)
{
    PdfGridLoader loader;
    QSignalSpy ready(&loader, &PdfGridLoader::gridReady);
    QSignalSpy failed(&loader, &PdfGridLoader::gridFailed);

    // Forty pages against two: the cell count below tells which job's result was delivered.
    QList<QSizeF> many(40, QSizeF(595, 842));
    loader.start(makeTestPdf(many));
    loader.start(makeTestPdf({{300, 300}, {300, 300}}));
    ASSERT_TRUE(waitUntil([&] { return ready.count() + failed.count() > 0; }, 20000));
    // Give a late older result every chance to arrive.
    QThreadPool::globalInstance()->waitForDone();
    // Waiting for the pool only ends the jobs; what they queued for this thread arrives when its
    // events run.
    QCoreApplication::processEvents();
    QCoreApplication::processEvents();
    ASSERT_EQ(ready.count(), 1);
    EXPECT_EQ(failed.count(), 0);
    EXPECT_EQ(ready.at(0).at(0).toString().count(QStringLiteral("class=\"page\"")), 2);

    loader.start(QByteArray("broken"));
    ASSERT_TRUE(waitUntil([&] { return failed.count() == 1; }));
    EXPECT_EQ(ready.count(), 1);
}

// The loader's job runs on Qt's shared pool and waits for its pages: they are
// drawn elsewhere, so two jobs at once, or one on a single thread, still end.
TEST(PdfPageGridTest, LoaderFinishesWhenTheSharedPoolHasASingleThread)
{
    PdfGridLoader loader;
    QSignalSpy ready(&loader, &PdfGridLoader::gridReady);
    QThreadPool *shared = QThreadPool::globalInstance();
    const int threads = shared->maxThreadCount();
    shared->setMaxThreadCount(1);
    loader.start(makeTestPdf(QList<QSizeF>(8, QSizeF(595, 842))));
    // Kept in a variable, since a failing assertion here would return with the process-wide pool
    // still at one thread.
    const bool finished = waitUntil([&] { return ready.count() > 0; }, 60000);
    // Given back in any case, so that a job that waited forever ends now.
    shared->setMaxThreadCount(threads);
    ASSERT_TRUE(finished);
    EXPECT_EQ(ready.at(0).at(0).toString().count(QStringLiteral("class=\"page\"")), 8);
}
