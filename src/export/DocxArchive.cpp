/*
 * Builds a ZIP archive in memory with libzip. A growable buffer source plays the part of the
 * archive file: entries are first registered as sources pointing at the caller's bytes, zip_close
 * then compresses them into the buffer, and the buffer is read back last. Reference counts tie
 * these steps together, since the archive drops its hold on the buffer when it is closed or
 * discarded.
 */
#include "export/DocxArchive.h"

#include <zip.h>

#include <ctime>
#include <memory>

namespace {

struct SourceFree
{
    void operator()(zip_source_t *source) const { zip_source_free(source); }
};
using SourcePtr = std::unique_ptr<zip_source_t, SourceFree>;

QString zipMessage(zip_t *archive)
{
    return QString::fromUtf8(zip_strerror(archive));
}

// The bytes the archive was written into.
std::optional<QByteArray> readAll(zip_source_t *source)
{
    // An unknown size, a size of zero and a short read all end in an empty array, which
    // makeZipArchive reports as a failure just like a source that does not open.
    if (zip_source_open(source) < 0)
        return std::nullopt;
    zip_stat_t stat;
    zip_stat_init(&stat);
    QByteArray bytes;
    if (zip_source_stat(source, &stat) == 0 && (stat.valid & ZIP_STAT_SIZE) && stat.size > 0) {
        bytes.resize(qsizetype(stat.size));
        const zip_int64_t read = zip_source_read(source, bytes.data(), stat.size);
        if (read != zip_int64_t(stat.size))
            bytes.clear();
    }
    zip_source_close(source);
    return bytes;
}

} // namespace

ExportResult makeZipArchive(const QList<DocxArchiveEntry> &entries)
{
    const ExportError zipFailed(ExportError::Kind::zipCompressionFailed);
    zip_error_t error;
    zip_error_init(&error);
    SourcePtr buffer(zip_source_buffer_create(nullptr, 0, 0, &error));
    zip_error_fini(&error);
    if (!buffer)
        return zipFailed;
    zip_error_init(&error);
    zip_t *archive = zip_open_from_source(buffer.get(), ZIP_TRUNCATE, &error);
    zip_error_fini(&error);
    if (!archive)
        return zipFailed;
    // The archive frees its source on close; keep ours to read the result.
    zip_source_keep(buffer.get());

    for (const DocxArchiveEntry &entry : entries) {
        // The data outlive the archive (zip_close reads them), so no copy.
        zip_source_t *data = zip_source_buffer(archive, entry.data.constData(), zip_uint64_t(entry.data.size()), 0);
        const QByteArray path = entry.path.toUtf8();
        const zip_int64_t index = data ? zip_file_add(archive, path.constData(), data, ZIP_FL_ENC_UTF_8) : -1;
        if (index < 0) {
            // Copied out before zip_discard, which frees the archive and its error text with it.
            const QString message = zipMessage(archive);
            // The archive owns a source only once zip_file_add has succeeded; until then it is
            // ours to free.
            if (data)
                zip_source_free(data);
            zip_discard(archive);
            return ExportError::docxGenerationFailed(message);
        }
        if (zip_set_file_compression(archive, zip_uint64_t(index), ZIP_CM_DEFLATE, 0) < 0
            || zip_file_set_mtime(archive, zip_uint64_t(index), std::time(nullptr), 0) < 0) {
            const QString message = zipMessage(archive);
            zip_discard(archive);
            return ExportError::docxGenerationFailed(message);
        }
    }
    // A failed zip_close leaves the archive allocated, so it still has to be discarded.
    if (zip_close(archive) < 0) {
        const QString message = zipMessage(archive);
        zip_discard(archive);
        return ExportError::docxGenerationFailed(message);
    }
    const std::optional<QByteArray> bytes = readAll(buffer.get());
    if (!bytes || bytes->isEmpty())
        return zipFailed;
    return *bytes;
}
