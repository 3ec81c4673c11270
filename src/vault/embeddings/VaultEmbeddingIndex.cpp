#include "vault/embeddings/VaultEmbeddingIndex.h"

#include "platform/AtomicFileWrite.h"
#include "platform/StrictJsonReader.h"
#include "platform/StrictJsonWriter.h"

#include <QDir>
#include <QFile>
#include <QTemporaryFile>

#include <algorithm>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace VaultEmbeddingIndexFile {

namespace {

bool readChunk(StrictJsonReader &reader, VaultChunk &chunk)
{
    JsonKeySet keys;
    const bool parsed = reader.object([&](std::string_view name) {
        if (name == "id") {
            return keys.mark(0) && reader.uuid(chunk.id);
        }
        if (name == "fileRelativePath")
            return keys.mark(1) && reader.string(chunk.fileRelativePath);
        if (name == "byteOffset")
            return keys.mark(2) && reader.integer(chunk.byteOffset);
        if (name == "byteLength")
            return keys.mark(3) && reader.integer(chunk.byteLength);
        if (name == "text")
            return keys.mark(4) && reader.string(chunk.text);
        if (name == "vector") {
            if (!keys.mark(5))
                return false;
            return reader.array([&] {
                float value = 0;
                if (!reader.number(value))
                    return false;
                chunk.vector.append(value);
                return true;
            });
        }
        if (name == "modifiedAt")
            return keys.mark(6) && reader.date(chunk.modifiedAt);
        if (name == "language")
            return keys.mark(7) && reader.string(chunk.language);
        return reader.skipValue();
    });
    return parsed && keys.all(8);
}

} // namespace

QString fileName()
{
    return QStringLiteral(".vault.embeddings.json");
}

QString pathIn(const QString &vaultFolder)
{
    return QDir(vaultFolder).filePath(fileName());
}

namespace {

// False when a value cannot be written (not a number, infinity) or the file
// refused a write.
bool writeIndex(const VaultEmbeddingIndex &index, StrictJsonWriter &out)
{
    out.beginObject();
    out.key("version");
    out.integer(index.version);
    out.key("modelIdentifier");
    out.string(index.modelIdentifier);
    out.key("dimension");
    out.integer(index.dimension);
    out.key("chunks");
    out.beginArray();
    for (const VaultChunk &chunk : index.chunks) {
        out.beginObject();
        out.key("id");
        out.uuid(chunk.id);
        out.key("fileRelativePath");
        out.string(chunk.fileRelativePath);
        out.key("byteOffset");
        out.integer(chunk.byteOffset);
        out.key("byteLength");
        out.integer(chunk.byteLength);
        out.key("text");
        out.string(chunk.text);
        out.key("vector");
        if (!out.floatArray(chunk.vector))
            return false;
        out.key("modifiedAt");
        out.date(chunk.modifiedAt);
        out.key("language");
        out.string(chunk.language);
        out.endObject();
        if (!out.spill())
            return false;
    }
    out.endArray();
    out.key("fileMTimes");
    out.beginObject();
    for (auto it = index.fileMTimes.cbegin(); it != index.fileMTimes.cend(); ++it) {
        out.key(it.key());
        out.date(it.value());
    }
    out.endObject();
    out.endObject();
    return out.spill(true);
}

} // namespace

std::optional<QByteArray> encode(const VaultEmbeddingIndex &index)
{
    qsizetype expected = 256;
    for (const VaultChunk &chunk : index.chunks)
        expected += chunk.text.size() + chunk.fileRelativePath.size() + chunk.vector.size() * 7 + 200;
    StrictJsonWriter out(StrictJsonWriter::Layout::Compact, expected);
    if (!writeIndex(index, out))
        return std::nullopt;
    return out.take();
}

std::optional<VaultEmbeddingIndex> decode(QByteArrayView bytes)
{
    StrictJsonReader reader(bytes);
    VaultEmbeddingIndex index;
    JsonKeySet keys;
    const bool parsed = reader.object([&](std::string_view name) {
        if (name == "version") {
            qint64 version = 0;
            if (!keys.mark(0) || !reader.integer(version) || version != VaultEmbeddingIndex::CurrentVersion)
                return false;
            index.version = int(version);
            return true;
        }
        if (name == "modelIdentifier")
            return keys.mark(1) && reader.string(index.modelIdentifier);
        if (name == "dimension") {
            qint64 dimension = 0;
            if (!keys.mark(2) || !reader.integer(dimension) || dimension < 0 || dimension > 1'000'000)
                return false;
            index.dimension = int(dimension);
            return true;
        }
        if (name == "chunks") {
            if (!keys.mark(3))
                return false;
            return reader.array([&] {
                VaultChunk chunk;
                chunk.vector.reserve(index.dimension);
                if (!readChunk(reader, chunk))
                    return false;
                index.chunks.append(std::move(chunk));
                return true;
            });
        }
        if (name == "fileMTimes") {
            if (!keys.mark(4))
                return false;
            return reader.object([&](std::string_view key) {
                QString path;
                QDateTime date;
                if (!StrictJsonReader::decodeUtf8(QByteArrayView(key.data(), qsizetype(key.size())), path) ||
                    index.fileMTimes.contains(path) || !reader.date(date))
                    return false;
                index.fileMTimes.insert(path, date);
                return true;
            });
        }
        return reader.skipValue();
    });
    if (!parsed || !keys.all(5) || !reader.atEnd())
        return std::nullopt;
    return index;
}

qint64 sizeLimit(int noteCount)
{
    constexpr qint64 perNote = 64 * 1024;
    constexpr qint64 least = 64 * 1024 * 1024;
    return std::max(least, perNote * std::max(noteCount, 0));
}

std::optional<Loaded> load(const QString &vaultFolder, qint64 maxBytes, qint64 *refusedSize)
{
    const QByteArray path = QFile::encodeName(pathIn(vaultFolder));
    // O_NOFOLLOW and the check on the open descriptor: the index is read only
    // when it is itself a regular file, never through a link or from a device.
    const int fd = ::open(path.constData(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0)
        return std::nullopt;
    struct stat info = {};
    if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
        ::close(fd);
        return std::nullopt;
    }
    // An index far larger than the vault could need is not read into memory;
    // the file stays for the user to look at or rebuild.
    if (info.st_size > maxBytes) {
        ::close(fd);
        if (refusedSize)
            *refusedSize = info.st_size;
        return std::nullopt;
    }
    // Read straight into one buffer of the file's size (a mapping would turn a
    // file cut short by another program into a crash). A file that grew
    // meanwhile reads as far as its size then, and fails to decode.
    QByteArray bytes(qsizetype(info.st_size), Qt::Uninitialized);
    qsizetype filled = 0;
    while (filled < bytes.size()) {
        const ssize_t count = ::read(fd, bytes.data() + filled, std::size_t(bytes.size() - filled));
        if (count < 0 && errno == EINTR)
            continue;
        if (count <= 0)
            break;
        filled += count;
    }
    ::close(fd);
    bytes.truncate(filled);
    std::optional<VaultEmbeddingIndex> index = decode(bytes);
    if (!index)
        return std::nullopt;
    const qint64 ms = qint64(info.st_mtim.tv_sec) * 1000 + info.st_mtim.tv_nsec / 1'000'000;
    return Loaded{std::move(*index), QDateTime::fromMSecsSinceEpoch(ms, Qt::UTC)};
}

bool save(const VaultEmbeddingIndex &index, const QString &vaultFolder)
{
    // Not QSaveFile: it writes through a link in the index's place. A fresh
    // temporary file renamed over the name replaces the link itself; until
    // then (and when anything fails) the old file stays as it was.
    // The temporary file carries this program's marker, so that what a kill
    // leaves is recognised and removed, and nothing else ever is.
    QTemporaryFile file(AtomicFileWrite::temporaryPrefix(pathIn(vaultFolder)) + QStringLiteral("XXXXXX"));
    if (!file.open())
        return false;
    StrictJsonWriter out(StrictJsonWriter::Layout::Compact, 0, &file);
    if (!writeIndex(index, out) || !file.flush() || ::fsync(file.handle()) != 0)
        return false;
    file.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup | QFile::ReadOther);
    const QByteArray from = QFile::encodeName(file.fileName());
    const QByteArray to = QFile::encodeName(pathIn(vaultFolder));
    if (::rename(from.constData(), to.constData()) != 0)
        return false;
    file.setAutoRemove(false);
    AtomicFileWrite::removeLeftovers(pathIn(vaultFolder));
    return true;
}

void removeLeftovers(const QString &vaultFolder)
{
    AtomicFileWrite::removeLeftovers(pathIn(vaultFolder));
}

void remove(const QString &vaultFolder)
{
    QFile::remove(pathIn(vaultFolder));
}

} // namespace VaultEmbeddingIndexFile
