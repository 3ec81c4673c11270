// The reporting wrapper: its page estimate, and the delegate told of the end
// before the caller.
#include "export/PDFExporterWithProgress.h"
#include "export/settings/ExportSettings.h"

#include "TestSupport.h"

#include <gtest/gtest.h>

#include <optional>

namespace {

// Checks how one export through PDFExporterWithProgress turns into two notifications. run() starts
// the export and waits for the caller's reply, while RecordingDelegate keeps the result or error
// it was handed. Both append to the same QStringList, so the order of its entries is the order of
// the calls. The delegate holds that list by reference, so the list has to outlive it.
struct RecordingDelegate : ExportDelegate
{
    void exportDidComplete(const Completed &c) override
    {
        completed = c;
        events.append(QStringLiteral("complete"));
    }
    void exportDidFail(const ExportError &e) override
    {
        failed = e;
        events.append(QStringLiteral("fail"));
    }
    std::optional<Completed> completed;
    std::optional<ExportError> failed;
    QStringList &events;
    explicit RecordingDelegate(QStringList &log) : events(log) {}
};

// Gives back an empty optional if no reply comes before the wait runs out, so callers test the
// optional before they look at the result inside.
std::optional<ExportResult> run(PDFExporterWithProgress &exporter, QStringList &events, int loadTimeout = 30000)
{
    PDFExportTimings timings;
    timings.loadTimeout = loadTimeout;
    timings.settleLimit = 50;
    exporter.baseExporter().setTimings(timings);
    std::optional<ExportResult> result;
    QObject context;
    ExportSettings settings;
    exporter.exportToPDF(QStringLiteral("<html><body><p>Reported</p></body></html>"), settings,
                         ExportReply(&context, [&](const ExportResult &r) {
                             events.append(QStringLiteral("caller"));
                             result = r;
                         }));
    waitUntil([&] { return result.has_value(); }, 60000);
    return result;
}

} // namespace

TEST(PDFExporterWithProgressTest, EstimatesOnePagePerFiftyThousandBytes)
{
    // The estimate drops the remainder but does not fall below 1: 99999 bytes give 1 and 100000
    // give 2, while 0 and 49999 give 1 rather than 0.
    const struct {
        qsizetype bytes;
        int64_t pages;
    } cases[] = {{0, 1}, {49999, 1}, {50000, 1}, {99999, 1}, {100000, 2}, {149999, 2}, {150000, 3}};
    for (const auto &c : cases)
        EXPECT_EQ(PDFExporterWithProgress::estimatedPageCount(c.bytes), c.pages) << c.bytes;
}

TEST(PDFExporterWithProgressTest, TheDelegateHearsFirstOfSuccessAndOfFailure)
{
    QStringList events;
    auto delegate = std::make_shared<RecordingDelegate>(events);
    PDFExporterWithProgress exporter(delegate);

    const auto done = run(exporter, events);
    ASSERT_TRUE(done && done->hasBytes());
    ASSERT_TRUE(delegate->completed);
    EXPECT_EQ(delegate->completed->data, done->bytes());
    EXPECT_EQ(delegate->completed->estimatedPageCount, PDFExporterWithProgress::estimatedPageCount(done->bytes().size()));
    EXPECT_GT(delegate->completed->elapsedSeconds, 0);
    EXPECT_EQ(events, (QStringList{"complete", "caller"}));

    // run() appends to the log, so without this the second comparison would also see the entries
    // of the first export.
    events.clear();
    // A load timeout of 1 makes the load expire, which drives the failure path.
    const auto timedOut = run(exporter, events, 1);
    ASSERT_TRUE(timedOut && !timedOut->hasBytes());
    const ExportError expected = ExportError::webViewLoadFailed(QStringLiteral("Timeout loading content"));
    EXPECT_EQ(timedOut->error(), expected);
    EXPECT_EQ(delegate->failed, expected);
    EXPECT_EQ(events, (QStringList{"fail", "caller"}));
}

TEST(PDFExporterWithProgressTest, AReleasedDelegateSilencesOnlyTheReports)
{
    QStringList events;
    auto delegate = std::make_shared<RecordingDelegate>(events);
    PDFExporterWithProgress exporter(delegate);
    // Drops the test's only owning pointer. The exporter must not keep the delegate alive itself,
    // and must still answer the caller without it.
    delegate.reset();
    const auto done = run(exporter, events);
    ASSERT_TRUE(done && done->hasBytes());
    EXPECT_EQ(events, (QStringList{"caller"}));
}
