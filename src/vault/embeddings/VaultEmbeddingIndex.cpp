#include "vault/embeddings/VaultEmbeddingIndex.h"

#include <QDir>
#include <QFile>
#include <QStringDecoder>
#include <QTemporaryFile>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace VaultEmbeddingIndexFile {

namespace {

// 2001-01-01 00:00:00 UTC in milliseconds since the Unix epoch.
constexpr qint64 ReferenceEpochMs = 978307200000LL;
constexpr int MaxSkippedDepth = 64;

// ---- writing ----

// Writes into memory, or through a buffer of a megabyte into a file: the
// index of a large vault is never held twice in memory.
class Writer
{
public:
    static constexpr qsizetype SpillSize = 1 << 20;

    explicit Writer(qsizetype expectedSize, QIODevice *sink = nullptr)
        : m_sink(sink)
    {
        m_out.reserve(sink ? SpillSize + (64 << 10) : expectedSize);
    }

    QByteArray take() { return std::move(m_out); }

    // Passes what is buffered on to the file once it is large (always when
    // `all`); false once a write failed.
    bool spill(bool all = false)
    {
        if (!m_sink || (!all && m_out.size() < SpillSize))
            return m_ok;
        m_ok = m_ok && m_sink->write(m_out) == m_out.size();
        m_out.resize(0);
        return m_ok;
    }

    void raw(const char *text) { m_out.append(text); }
    void raw(char c) { m_out.append(c); }

    // A member after the first of its object.
    void member(const char *name)
    {
        m_out.append(',');
        key(name);
    }

    void key(const char *name)
    {
        m_out.append('"');
        m_out.append(name);
        m_out.append("\":");
    }

    void string(const QString &text)
    {
        const QByteArray utf8 = text.toUtf8();
        m_out.append('"');
        // Runs of bytes that need no escape go in whole.
        const char *run = utf8.constData();
        const char *const end = run + utf8.size();
        for (const char *p = run; p != end; ++p) {
            const auto byte = static_cast<unsigned char>(*p);
            if (byte >= 0x20 && byte != '"' && byte != '\\')
                continue;
            m_out.append(run, p - run);
            run = p + 1;
            switch (byte) {
            case '"': m_out.append("\\\""); break;
            case '\\': m_out.append("\\\\"); break;
            case '\n': m_out.append("\\n"); break;
            case '\r': m_out.append("\\r"); break;
            case '\t': m_out.append("\\t"); break;
            case '\b': m_out.append("\\b"); break;
            case '\f': m_out.append("\\f"); break;
            default: {
                static const char hex[] = "0123456789abcdef";
                const char escaped[] = {'\\', 'u', '0', '0', hex[byte >> 4], hex[byte & 15]};
                m_out.append(escaped, sizeof escaped);
            }
            }
        }
        m_out.append(run, end - run);
        m_out.append('"');
    }

    // A whole vector at once: shortest texts that read back as the same 32-bit
    // values. False for a value JSON cannot hold.
    bool vector(const QList<float> &values)
    {
        const qsizetype start = m_out.size();
        m_out.resize(start + 2 + values.size() * 16);
        char *p = m_out.data() + start;
        char *const end = m_out.data() + m_out.size();
        *p++ = '[';
        for (qsizetype i = 0; i < values.size(); ++i) {
            if (!std::isfinite(values[i]))
                return false;
            if (i > 0)
                *p++ = ',';
            p = std::to_chars(p, end, values[i]).ptr;
        }
        *p++ = ']';
        m_out.truncate(p - m_out.constData());
        return true;
    }

    void integer(qint64 value)
    {
        char buffer[24];
        const auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
        m_out.append(buffer, result.ptr - buffer);
    }

    // Exact decimal seconds with three places: no binary rounding on the way out.
    void date(const QDateTime &value)
    {
        const qint64 ms = referenceMilliseconds(value);
        const qint64 magnitude = ms < 0 ? -ms : ms;
        if (ms < 0)
            m_out.append('-');
        integer(magnitude / 1000);
        const int fraction = int(magnitude % 1000);
        const char digits[] = {'.', char('0' + fraction / 100), char('0' + fraction / 10 % 10),
                               char('0' + fraction % 10), 0};
        m_out.append(digits);
    }

private:
    QIODevice *m_sink = nullptr;
    bool m_ok = true;
    QByteArray m_out;
};

// ---- reading ----

class Reader
{
public:
    explicit Reader(QByteArrayView bytes)
        : m_p(bytes.data())
        , m_end(bytes.data() + bytes.size())
    {
    }

    bool atEnd()
    {
        skipSpace();
        return m_p == m_end;
    }

    bool consume(char c)
    {
        skipSpace();
        if (m_p == m_end || *m_p != c)
            return false;
        ++m_p;
        return true;
    }

    bool peek(char c)
    {
        skipSpace();
        return m_p != m_end && *m_p == c;
    }

    // Members of an object, one call per member with its key; stops at the
    // first failure. Duplicate keys are the callback's to reject.
    template <typename OnMember>
    bool object(OnMember onMember)
    {
        if (!consume('{'))
            return false;
        if (consume('}'))
            return true;
        std::string scratch;
        do {
            std::string_view name;
            if (!rawString(scratch, name) || !consume(':') || !onMember(name))
                return false;
        } while (consume(','));
        return consume('}');
    }

    template <typename OnElement>
    bool array(OnElement onElement)
    {
        if (!consume('['))
            return false;
        if (consume(']'))
            return true;
        do {
            if (!onElement())
                return false;
        } while (consume(','));
        return consume(']');
    }

    bool string(QString &out)
    {
        std::string scratch;
        std::string_view bytes;
        return rawString(scratch, bytes) && decodeUtf8(QByteArrayView(bytes.data(), qsizetype(bytes.size())), out);
    }

    // A JSON string's bytes with escapes resolved, not yet checked as UTF-8:
    // a view of the input when it holds no escape, else built in `scratch`.
    bool rawString(std::string &scratch, std::string_view &out)
    {
        skipSpace();
        if (m_p == m_end || *m_p != '"')
            return false;
        ++m_p;
        const char *start = m_p;
        while (m_p != m_end && *m_p != '"' && *m_p != '\\' && static_cast<unsigned char>(*m_p) >= 0x20)
            ++m_p;
        if (m_p != m_end && *m_p == '"') {
            out = std::string_view(start, std::size_t(m_p - start));
            ++m_p;
            return true;
        }
        scratch.assign(start, std::size_t(m_p - start));
        while (true) {
            if (m_p == m_end)
                return false;
            const char c = *m_p++;
            if (c == '"')
                break;
            if (static_cast<unsigned char>(c) < 0x20)
                return false;
            if (c != '\\') {
                scratch.push_back(c);
                continue;
            }
            if (m_p == m_end)
                return false;
            switch (*m_p++) {
            case '"': scratch.push_back('"'); break;
            case '\\': scratch.push_back('\\'); break;
            case '/': scratch.push_back('/'); break;
            case 'b': scratch.push_back('\b'); break;
            case 'f': scratch.push_back('\f'); break;
            case 'n': scratch.push_back('\n'); break;
            case 'r': scratch.push_back('\r'); break;
            case 't': scratch.push_back('\t'); break;
            case 'u': {
                char32_t unit = 0;
                if (!hex4(unit))
                    return false;
                if (unit >= 0xD800 && unit <= 0xDBFF) {
                    char32_t low = 0;
                    if (m_end - m_p < 2 || m_p[0] != '\\' || m_p[1] != 'u')
                        return false;
                    m_p += 2;
                    if (!hex4(low) || low < 0xDC00 || low > 0xDFFF)
                        return false;
                    unit = 0x10000 + ((unit - 0xD800) << 10) + (low - 0xDC00);
                } else if (unit >= 0xDC00 && unit <= 0xDFFF) {
                    return false;
                }
                appendUtf8(scratch, unit);
                break;
            }
            default:
                return false;
            }
        }
        out = scratch;
        return true;
    }

    // An integer as JSON writes one: no fraction, no exponent.
    bool integer(qint64 &out)
    {
        const char *start = nullptr;
        const char *stop = nullptr;
        if (!numberToken(start, stop, true))
            return false;
        const auto result = std::from_chars(start, stop, out);
        return result.ec == std::errc() && result.ptr == stop;
    }

    template <typename Number>
    bool number(Number &out)
    {
        const char *start = nullptr;
        const char *stop = nullptr;
        if (!numberToken(start, stop, false))
            return false;
        const auto result = std::from_chars(start, stop, out);
        return result.ec == std::errc() && result.ptr == stop && std::isfinite(out);
    }

    bool skipValue(int depth = 0)
    {
        if (depth > MaxSkippedDepth)
            return false;
        skipSpace();
        if (m_p == m_end)
            return false;
        switch (*m_p) {
        case '{':
            return object([&](std::string_view) { return skipValue(depth + 1); });
        case '[':
            return array([&] { return skipValue(depth + 1); });
        case '"': {
            QString ignored;
            return string(ignored);
        }
        case 't': return literal("true");
        case 'f': return literal("false");
        case 'n': return literal("null");
        default: {
            double ignored = 0;
            return number(ignored);
        }
        }
    }

private:
    void skipSpace()
    {
        while (m_p != m_end && (*m_p == ' ' || *m_p == '\n' || *m_p == '\r' || *m_p == '\t'))
            ++m_p;
    }

    bool literal(std::string_view word)
    {
        if (std::size_t(m_end - m_p) < word.size() || std::string_view(m_p, word.size()) != word)
            return false;
        m_p += word.size();
        return true;
    }

    bool hex4(char32_t &out)
    {
        if (m_end - m_p < 4)
            return false;
        out = 0;
        for (int i = 0; i < 4; ++i) {
            const char c = *m_p++;
            out <<= 4;
            if (c >= '0' && c <= '9')
                out |= char32_t(c - '0');
            else if (c >= 'a' && c <= 'f')
                out |= char32_t(c - 'a' + 10);
            else if (c >= 'A' && c <= 'F')
                out |= char32_t(c - 'A' + 10);
            else
                return false;
        }
        return true;
    }

    static bool isDigit(char c) { return c >= '0' && c <= '9'; }

    // The JSON number grammar, checked exactly; from_chars alone accepts more
    // ("inf", "nan", leading zeros).
    bool numberToken(const char *&start, const char *&stop, bool integerOnly)
    {
        skipSpace();
        start = m_p;
        const char *p = m_p;
        if (p != m_end && *p == '-')
            ++p;
        if (p == m_end || !isDigit(*p))
            return false;
        if (*p == '0')
            ++p;
        else
            while (p != m_end && isDigit(*p))
                ++p;
        if (p != m_end && *p == '.') {
            if (integerOnly)
                return false;
            ++p;
            if (p == m_end || !isDigit(*p))
                return false;
            while (p != m_end && isDigit(*p))
                ++p;
        }
        if (p != m_end && (*p == 'e' || *p == 'E')) {
            if (integerOnly)
                return false;
            ++p;
            if (p != m_end && (*p == '+' || *p == '-'))
                ++p;
            if (p == m_end || !isDigit(*p))
                return false;
            while (p != m_end && isDigit(*p))
                ++p;
        }
        stop = p;
        m_p = p;
        return true;
    }

    static void appendUtf8(std::string &out, char32_t c)
    {
        if (c < 0x80) {
            out.push_back(char(c));
        } else if (c < 0x800) {
            out.push_back(char(0xC0 | (c >> 6)));
            out.push_back(char(0x80 | (c & 0x3F)));
        } else if (c < 0x10000) {
            out.push_back(char(0xE0 | (c >> 12)));
            out.push_back(char(0x80 | ((c >> 6) & 0x3F)));
            out.push_back(char(0x80 | (c & 0x3F)));
        } else {
            out.push_back(char(0xF0 | (c >> 18)));
            out.push_back(char(0x80 | ((c >> 12) & 0x3F)));
            out.push_back(char(0x80 | ((c >> 6) & 0x3F)));
            out.push_back(char(0x80 | (c & 0x3F)));
        }
    }

public:
    static bool decodeUtf8(QByteArrayView bytes, QString &out)
    {
        if (std::all_of(bytes.begin(), bytes.end(), [](char c) { return static_cast<unsigned char>(c) < 0x80; })) {
            out = QString::fromLatin1(bytes);
            return true;
        }
        QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
        out = decoder.decode(bytes);
        return !decoder.hasError();
    }

private:
    const char *m_p;
    const char *m_end;
};

// Marks each key of a record once; a repeated or missing key fails the file.
class KeySet
{
public:
    bool mark(int bit)
    {
        if (m_seen & (1u << bit))
            return false;
        m_seen |= 1u << bit;
        return true;
    }
    bool all(int count) const { return m_seen == (1u << count) - 1; }

private:
    unsigned m_seen = 0;
};

bool readDate(Reader &reader, QDateTime &out)
{
    double seconds = 0;
    if (!reader.number(seconds))
        return false;
    const double ms = std::round(seconds * 1000.0);
    if (!(std::fabs(ms) < 1e15))
        return false;
    out = fromReferenceMilliseconds(qint64(ms));
    return true;
}

bool readChunk(Reader &reader, VaultChunk &chunk)
{
    KeySet keys;
    const bool parsed = reader.object([&](std::string_view name) {
        if (name == "id") {
            QString text;
            if (!keys.mark(0) || !reader.string(text) || text.size() != 36)
                return false;
            chunk.id = QUuid::fromString(text);
            return !chunk.id.isNull() || text == u"00000000-0000-0000-0000-000000000000";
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
            return keys.mark(6) && readDate(reader, chunk.modifiedAt);
        if (name == "language")
            return keys.mark(7) && reader.string(chunk.language);
        return reader.skipValue();
    });
    return parsed && keys.all(8);
}

} // namespace

qint64 referenceMilliseconds(const QDateTime &date)
{
    return date.toMSecsSinceEpoch() - ReferenceEpochMs;
}

QDateTime fromReferenceMilliseconds(qint64 milliseconds)
{
    return QDateTime::fromMSecsSinceEpoch(milliseconds + ReferenceEpochMs, Qt::UTC);
}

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
bool writeIndex(const VaultEmbeddingIndex &index, Writer &out)
{
    out.raw('{');
    out.key("version");
    out.integer(index.version);
    out.member("modelIdentifier");
    out.string(index.modelIdentifier);
    out.member("dimension");
    out.integer(index.dimension);
    out.member("chunks");
    out.raw('[');
    for (qsizetype i = 0; i < index.chunks.size(); ++i) {
        const VaultChunk &chunk = index.chunks[i];
        if (i > 0)
            out.raw(',');
        out.raw('{');
        out.key("id");
        out.string(chunk.id.toString(QUuid::WithoutBraces).toUpper());
        out.member("fileRelativePath");
        out.string(chunk.fileRelativePath);
        out.member("byteOffset");
        out.integer(chunk.byteOffset);
        out.member("byteLength");
        out.integer(chunk.byteLength);
        out.member("text");
        out.string(chunk.text);
        out.member("vector");
        if (!out.vector(chunk.vector))
            return false;
        out.member("modifiedAt");
        out.date(chunk.modifiedAt);
        out.member("language");
        out.string(chunk.language);
        out.raw('}');
        if (!out.spill())
            return false;
    }
    out.raw(']');
    out.member("fileMTimes");
    out.raw('{');
    bool first = true;
    for (auto it = index.fileMTimes.cbegin(); it != index.fileMTimes.cend(); ++it) {
        if (!first)
            out.raw(',');
        first = false;
        out.string(it.key());
        out.raw(':');
        out.date(it.value());
    }
    out.raw('}');
    out.raw('}');
    return out.spill(true);
}

} // namespace

std::optional<QByteArray> encode(const VaultEmbeddingIndex &index)
{
    qsizetype expected = 256;
    for (const VaultChunk &chunk : index.chunks)
        expected += chunk.text.size() + chunk.fileRelativePath.size() + chunk.vector.size() * 7 + 200;
    Writer out(expected);
    if (!writeIndex(index, out))
        return std::nullopt;
    return out.take();
}

std::optional<VaultEmbeddingIndex> decode(QByteArrayView bytes)
{
    Reader reader(bytes);
    VaultEmbeddingIndex index;
    KeySet keys;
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
                if (!Reader::decodeUtf8(QByteArrayView(key.data(), qsizetype(key.size())), path) ||
                    index.fileMTimes.contains(path) || !readDate(reader, date))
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

std::optional<Loaded> load(const QString &vaultFolder)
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
    QTemporaryFile file(QDir(vaultFolder).filePath(fileName() + QStringLiteral(".XXXXXX")));
    if (!file.open())
        return false;
    Writer out(0, &file);
    if (!writeIndex(index, out) || !file.flush() || ::fsync(file.handle()) != 0)
        return false;
    file.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup | QFile::ReadOther);
    const QByteArray from = QFile::encodeName(file.fileName());
    const QByteArray to = QFile::encodeName(pathIn(vaultFolder));
    if (::rename(from.constData(), to.constData()) != 0)
        return false;
    file.setAutoRemove(false);
    return true;
}

void remove(const QString &vaultFolder)
{
    QFile::remove(pathIn(vaultFolder));
}

} // namespace VaultEmbeddingIndexFile
