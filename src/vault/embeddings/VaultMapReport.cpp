/*
 * Builds the report as a list of lines that is joined with line feeds at the end, so each empty
 * string in the list becomes a blank line. The main function first groups the chunks by file, then
 * writes the header, the summary, one table per file and the skipped files. The file count and the
 * average in the summary come from that same grouping. Ages are computed in seconds and then
 * worded, and chunk text passes through a shortening step that keeps it inside one table cell.
 */
#include "vault/embeddings/VaultMapReport.h"

#include "platform/Graphemes.h"
#include "platform/TextTrim.h"

#include <QDir>
#include <QFileInfo>
#include <QSet>

#include <algorithm>
#include <limits>

namespace {

const QString indexFileName = QStringLiteral(".vault.embeddings.json");

// printf-style numbers with a point, whatever the locale.
QString fixed(double value, int decimals)
{
    return QString::number(value, 'f', decimals);
}

// A line feed needs no mention here, because the preview has already turned it into a space before
// trimming.
bool isSpaceToTrim(QChar c)
{
    return c == QLatin1Char('\t') || c.category() == QChar::Separator_Space;
}

QString preview(const QString &text)
{
    // A table row has to stay on one line and an unescaped pipe would end its cell, so both are
    // dealt with first. The escaping precedes the cut, so the added backslash counts towards the
    // 80 graphemes.
    QString flat = text;
    flat.replace(QLatin1Char('\n'), QLatin1Char(' '));
    flat.replace(QLatin1Char('|'), QStringLiteral("\\|"));
    const QString trimmed = trimmedBy(flat, isSpaceToTrim).toString();
    const QStringView head = Graphemes::prefix(trimmed, 80);
    // Equal sizes mean that nothing was cut off, so the ellipsis marks shortened text only.
    if (head.size() == trimmed.size())
        return trimmed;
    return head.toString() + QStringLiteral("\u2026");
}

} // namespace

namespace VaultMapReport {

QMap<QString, QList<VaultChunk>> groupChunksByFile(const QList<VaultChunk> &chunks)
{
    QMap<QString, QList<VaultChunk>> files;
    // The map creates a list only when a chunk is about to be appended to it, so no file here ever
    // has an empty list. The report relies on this when it reads a file's first chunk.
    for (const VaultChunk &chunk : chunks)
        files[chunk.fileRelativePath].append(chunk);
    return files;
}

QString languageScriptLabel(const QString &code)
{
    // Codes are compared exactly, in lower case. One that is in none of the sets is shown in
    // capitals, so "ar" gives "AR".
    static const QSet<QString> latin = {"en", "fr", "de", "es", "it", "pt", "nl", "sv", "no", "da",
                                        "pl", "fi", "cs", "ro", "hu", "tr", "vi", "id", "ms", "fil"};
    static const QSet<QString> cyrillic = {"ru", "uk", "bg", "sr"};
    static const QSet<QString> cjk = {"zh", "ja", "ko"};
    if (latin.contains(code))
        return QStringLiteral("Latin script");
    if (cyrillic.contains(code))
        return QStringLiteral("Cyrillic script");
    if (cjk.contains(code))
        return QStringLiteral("CJK");
    return code.toUpper();
}

QString relativeAgeText(qint64 seconds)
{
    if (seconds < 60)
        return QStringLiteral("just now");
    // Division drops the remainder: 3599 seconds give "59 min ago", 86399 give "23 h ago" and
    // 90000 give "1 d ago".
    if (seconds < 3600)
        return QString::number(seconds / 60) + QStringLiteral(" min ago");
    if (seconds < 86400)
        return QString::number(seconds / 3600) + QStringLiteral(" h ago");
    return QString::number(seconds / 86400) + QStringLiteral(" d ago");
}

qint64 ageInSeconds(const QDateTime &modifiedAt, const QDateTime &now)
{
    if (!modifiedAt.isValid() || !now.isValid())
        return 0;
    qint64 difference = 0;
    // After an overflow the difference has wrapped and even its sign is useless, so the direction
    // comes from comparing the dates themselves. The limits are divided by 1000 to stay in
    // seconds, like the normal result.
    if (__builtin_sub_overflow(now.toMSecsSinceEpoch(), modifiedAt.toMSecsSinceEpoch(), &difference))
        return now > modifiedAt ? std::numeric_limits<qint64>::max() / 1000 : std::numeric_limits<qint64>::min() / 1000;
    return difference / 1000;
}

QString vaultMapMarkdown(const Input &input)
{
    const QMap<QString, QList<VaultChunk>> files = groupChunksByFile(input.chunks);
    const QString indexPath = QDir(input.vaultFolder).filePath(indexFileName);
    const QFileInfo indexInfo(indexPath);
    // Without an index file on disk the size is reported as 0.00 MB.
    const qint64 indexBytes = indexInfo.isFile() ? indexInfo.size() : 0;
    // The first chunk's language stands for the whole vault; a vault without chunks is labelled as
    // "en", which gives "Latin script".
    const QString language = input.chunks.isEmpty() ? QStringLiteral("en") : input.chunks.constFirst().language;
    const qsizetype fileCount = files.size();
    const qsizetype chunkCount = input.chunks.size();

    QStringList lines;
    // Cleaning the path removes a trailing slash, without which fileName() would return an empty
    // name for "/a/Notes/". The average is guarded against division by zero; 7 chunks in 2 files
    // give "3.5".
    lines << QStringLiteral("# Vault Embeddings Map") << QString()
          << QStringLiteral("**Generated:** ") + input.generatedAt.toUTC().toString(Qt::ISODate)
          << QStringLiteral("**Vault:** ") + QFileInfo(QDir::cleanPath(input.vaultFolder)).fileName()
          << QStringLiteral("**Model:** `%1` · %2 · %3-dim")
                 .arg(input.modelIdentifier, languageScriptLabel(language), QString::number(input.dimension))
          << QStringLiteral("**Index file:** `%1` · %2 MB").arg(indexPath, fixed(double(indexBytes) / 1048576.0, 2))
          << QString() << QStringLiteral("## Summary") << QString() << QStringLiteral("| Metric | Value |")
          << QStringLiteral("|---|---|") << QStringLiteral("| Files embedded | %1 |").arg(fileCount)
          << QStringLiteral("| Files skipped | %1 |").arg(input.skippedFiles.size())
          << QStringLiteral("| Total chunks | %1 |").arg(chunkCount)
          << QStringLiteral("| Avg chunks / file | %1 |")
                 .arg(fixed(fileCount > 0 ? double(chunkCount) / double(fileCount) : 0.0, 1));
    if (input.buildDurationSeconds > 0)
        lines << QStringLiteral("| Build time | %1 s |").arg(fixed(input.buildDurationSeconds, 1));
    lines << QString() << QStringLiteral("## Embedded files") << QString();

    // QMap keeps its keys in code-point order, as the report lists them.
    qsizetype rows = 0;
    qsizetype sections = 0;
    for (auto file = files.constBegin(); file != files.constEnd(); ++file) {
        // The cap is tested only between files. With files of 4999, 300 and 10 chunks, the second
        // still starts because 4999 is below 5000; the third is then replaced by a note about 10
        // more chunks across 1 file.
        if (rows >= chunkRowCap) {
            lines << QString()
                  << QStringLiteral("> _\u2026 and %1 more chunks across %2 files not shown (vault map cap)._")
                         .arg(QString::number(chunkCount - rows), QString::number(fileCount - sections));
            break;
        }
        const QList<VaultChunk> &chunks = file.value();
        // Ages count from the moment each file is written, as asked.
        const QDateTime now = input.now.isValid() ? input.now : QDateTime::currentDateTimeUtc();
        lines << QStringLiteral("### ") + file.key()
              << QStringLiteral("*%1 chunk%2 · source modified %3*")
                     .arg(QString::number(chunks.size()), chunks.size() == 1 ? QString() : QStringLiteral("s"),
                          relativeAgeText(ageInSeconds(chunks.constFirst().modifiedAt, now)))
              << QString() << QStringLiteral("| # | Chars | Preview |") << QStringLiteral("|---|---|---|");
        // The character count covers the chunk's full text in graphemes, not the shortened and
        // escaped preview beside it.
        for (qsizetype i = 0; i < chunks.size(); ++i) {
            // One pass of arg(): a preview holding "%1" stays as it is.
            lines << QStringLiteral("| %1 | %2 | %3 |")
                         .arg(QString::number(i + 1), QString::number(Graphemes::count(chunks.at(i).text)),
                              preview(chunks.at(i).text));
        }
        lines << QString();
        rows += chunks.size();
        ++sections;
    }

    // This stands outside the loop over the files, so reaching the row cap does not hide the
    // skipped ones.
    if (!input.skippedFiles.isEmpty()) {
        lines << QStringLiteral("## Skipped files") << QString() << QStringLiteral("| File | Reason |")
              << QStringLiteral("|---|---|");
        for (const VaultEmbeddingsBuild::SkippedFile &skipped : input.skippedFiles)
            lines << QStringLiteral("| `%1` | %2 |").arg(skipped.path, skipped.reason);
        lines << QString();
    }
    return lines.join(QLatin1Char('\n'));
}

} // namespace VaultMapReport
