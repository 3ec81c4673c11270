/*
 * Compares the Markdown report that vaultMapMarkdown makes from an Input with exact expected text,
 * and checks the helpers for ages and script labels on their own. The chunk and input helpers
 * build the data around one fixed time, so ages and the date line come out the same on every run.
 * Only the index size depends on the disk: it is read from the index file in the vault folder, and
 * shows as 0.00 MB where there is none.
 */
#include "vault/embeddings/VaultMapReport.h"

#include "QStringPrinter.h"
#include "TestSupport.h"

#include <gtest/gtest.h>

#include <QTemporaryDir>

#include <limits>

namespace {

// UTC keeps the "Generated" line the same in every time zone.
const QDateTime generated = QDateTime(QDate(2026, 3, 4), QTime(5, 6, 7), Qt::UTC);

// The age is subtracted from the fixed time, so a larger ageSeconds means an older source file.
VaultChunk chunk(const QString &path, const QString &text, qint64 ageSeconds = 30, const QString &language = "en")
{
    VaultChunk c;
    c.fileRelativePath = path;
    c.text = text;
    c.modifiedAt = generated.addSecs(-ageSeconds);
    c.language = language;
    return c;
}

VaultMapReport::Input input(const QString &folder, const QList<VaultChunk> &chunks)
{
    VaultMapReport::Input in;
    in.modelIdentifier = QStringLiteral("hashed-ngram-256");
    in.dimension = 256;
    in.chunks = chunks;
    in.vaultFolder = folder;
    in.generatedAt = generated;
    // Because now equals the time the chunks are dated from, each age in the report is exactly the
    // ageSeconds given to chunk().
    in.now = generated;
    return in;
}

} // namespace

TEST(VaultMapReportTest, EmptyIndexAndOneFile)
{
    const QString head = "# Vault Embeddings Map\n\n**Generated:** 2026-03-04T05:06:07Z\n**Vault:** Notes\n";
    // With no chunks the average must come out as 0.0 and not as a division by zero, and the build
    // time row is absent because no duration was set.
    EXPECT_EQ(VaultMapReport::vaultMapMarkdown(input("/nowhere/Notes", {})),
              head +
                  "**Model:** `hashed-ngram-256` · Latin script · 256-dim\n"
                  "**Index file:** `/nowhere/Notes/.vault.embeddings.json` · 0.00 MB\n\n"
                  "## Summary\n\n| Metric | Value |\n|---|---|\n| Files embedded | 0 |\n| Files skipped | 0 |\n"
                  "| Total chunks | 0 |\n| Avg chunks / file | 0.0 |\n\n## Embedded files\n");

    // The chunks of b.md are not adjacent, yet they share one section, and A.md comes before a.md.
    // "Chars" counts the raw text: "a|b\nc" has 5 characters although its preview escapes the pipe
    // and turns the line break into a space, and "  second  " counts 10 although it is trimmed.
    // Four chunks in three files give 1.3, and 90000 seconds are 25 hours, shown as 1 d.
    VaultMapReport::Input one = input("/nowhere/Notes", {chunk("b.md", "a|b\nc", 59, "ru"), chunk("A.md", "x", 3600),
                                                          chunk("b.md", "  second  ", 0, "ru"), chunk("a.md", "y", 90000)});
    one.buildDurationSeconds = 2.24;
    one.skippedFiles = {{"big.md", "too large"}};
    EXPECT_EQ(VaultMapReport::vaultMapMarkdown(one),
              head +
                  "**Model:** `hashed-ngram-256` · Cyrillic script · 256-dim\n"
                  "**Index file:** `/nowhere/Notes/.vault.embeddings.json` · 0.00 MB\n\n"
                  "## Summary\n\n| Metric | Value |\n|---|---|\n| Files embedded | 3 |\n| Files skipped | 1 |\n"
                  "| Total chunks | 4 |\n| Avg chunks / file | 1.3 |\n| Build time | 2.2 s |\n\n## Embedded files\n\n"
                  "### A.md\n*1 chunk · source modified 1 h ago*\n\n| # | Chars | Preview |\n|---|---|---|\n| 1 | 1 | x |\n\n"
                  "### a.md\n*1 chunk · source modified 1 d ago*\n\n| # | Chars | Preview |\n|---|---|---|\n| 1 | 1 | y |\n\n"
                  "### b.md\n*2 chunks · source modified just now*\n\n| # | Chars | Preview |\n|---|---|---|\n"
                  "| 1 | 5 | a\\|b c |\n| 2 | 10 | second |\n\n"
                  "## Skipped files\n\n| File | Reason |\n|---|---|\n| `big.md` | too large |\n");
}

TEST(VaultMapReportTest, PreviewsCutAtEightyCharactersAndTheIndexSize)
{
    QTemporaryDir vault;
    QFile index(vault.filePath(".vault.embeddings.json"));
    ASSERT_TRUE(index.open(QIODevice::WriteOnly));
    // 1.5 times 1048576 bytes, so the report counts a megabyte as 1024 * 1024 bytes and prints
    // 1.50.
    index.write(QByteArray(1048576 + 524288, 'x'));
    index.close();
    const QString eighty(80, QLatin1Char('e'));
    // Exactly 80 characters stay whole; at 81 the preview is cut to 80 and gets an ellipsis, while
    // the count still says 81. The "%1 %2" text must come through untouched, which chained
    // QString::arg calls could break.
    const QString report =
        VaultMapReport::vaultMapMarkdown(input(vault.path(), {chunk("n.md", eighty), chunk("n.md", eighty + "f"),
                                                              chunk("n.md", "%1 %2 stays")}));
    EXPECT_TRUE(report.contains("· 1.50 MB\n"));
    EXPECT_TRUE(report.contains("| 1 | 80 | " + eighty + " |\n"));
    EXPECT_TRUE(report.contains("| 2 | 81 | " + eighty + "\u2026 |\n"));
    EXPECT_TRUE(report.contains("| 3 | 11 | %1 %2 stays |\n"));
}

TEST(VaultMapReportTest, TheCapStopsAfterTheFileThatReachesIt)
{
    QList<VaultChunk> chunks;
    // 60 files of 100 chunks make 6000. The report shows f00 to f49 with 5000 chunks, which leaves
    // 1000 chunks in 10 files for the closing note. Names are padded to two digits so that sorted
    // order is also number order.
    for (int file = 0; file < 60; ++file) {
        for (int i = 0; i < 100; ++i)
            chunks.append(chunk(QStringLiteral("f%1.md").arg(file, 2, 10, QLatin1Char('0')), "t"));
    }
    VaultMapReport::Input in = input("/v", chunks);
    in.skippedFiles = {{"a.pdf", "not text"}, {"b.md", "empty"}};
    const QString report = VaultMapReport::vaultMapMarkdown(in);
    // The line break and three hashes match file headings only, not the "## " section headings.
    EXPECT_EQ(report.count("\n### "), 50);
    EXPECT_TRUE(report.contains("### f49.md\n"));
    EXPECT_FALSE(report.contains("### f50.md\n"));
    // Skipped files are still listed in full after the cap has cut the chunk tables.
    EXPECT_TRUE(report.endsWith("\n\n> _\u2026 and 1000 more chunks across 10 files not shown (vault map cap)._\n"
                                "## Skipped files\n\n| File | Reason |\n|---|---|\n| `a.pdf` | not text |\n"
                                "| `b.md` | empty |\n"));
}

TEST(VaultMapReportTest, AgesAndScriptLabels)
{
    // Each pair sits on either side of a unit change. Units are rounded down: 3599 / 60 gives 59
    // min, and 86399 / 3600 gives 23 h.
    struct Age
    {
        qint64 seconds;
        const char *text;
    } ages[] = {{-5, "just now"}, {59, "just now"}, {60, "1 min ago"}, {3599, "59 min ago"},
                {3600, "1 h ago"}, {86399, "23 h ago"}, {86400, "1 d ago"}};
    for (const Age &c : ages)
        EXPECT_EQ(VaultMapReport::relativeAgeText(c.seconds), QString::fromLatin1(c.text)) << c.seconds;

    // A corrupt date far from now: bounded, never an overflow.
    const QDateTime now = generated;
    // The two dates lie just over the largest qint64 apart in milliseconds, so a plain subtraction
    // would overflow.
    const QDateTime ancient = QDateTime::fromMSecsSinceEpoch(std::numeric_limits<qint64>::min() / 2 - 5, Qt::UTC);
    const QDateTime distant = QDateTime::fromMSecsSinceEpoch(std::numeric_limits<qint64>::max() / 2 + 5, Qt::UTC);
    EXPECT_GT(VaultMapReport::ageInSeconds(ancient, distant), 0);
    // An invalid date counts as age 0.
    EXPECT_EQ(VaultMapReport::ageInSeconds(QDateTime(), now), 0);
    EXPECT_EQ(VaultMapReport::relativeAgeText(VaultMapReport::ageInSeconds(distant, now)), QStringLiteral("just now"));
    EXPECT_TRUE(VaultMapReport::relativeAgeText(VaultMapReport::ageInSeconds(ancient, distant)).endsWith(" d ago"));

    // A code without a label of its own is shown in upper case. The lookup is case-sensitive, so
    // "EN" is not taken for "en".
    struct Label
    {
        const char *code, *label;
    } labels[] = {{"en", "Latin script"}, {"fil", "Latin script"}, {"uk", "Cyrillic script"}, {"ja", "CJK"},
                  {"ar", "AR"},           {"EN", "EN"}};
    for (const Label &c : labels)
        EXPECT_EQ(VaultMapReport::languageScriptLabel(QString::fromLatin1(c.code)), QString::fromLatin1(c.label));
}
