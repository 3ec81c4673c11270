/*
 * Parses JSON by moving one cursor, m_p, through the input towards m_end, without building a tree.
 * Value readers skip white space, check the grammar and then convert: strings go through
 * rawString() and decodeUtf8(), numbers through numberToken() and from_chars. uuid() and date()
 * build on those, and skipValue() walks whole values with the same readers. Failure is a false
 * return that may leave the cursor part way into a value, so a caller either stops or calls
 * rewind().
 */
#include "platform/StrictJsonReader.h"

#include "platform/UuidText.h"

#include <QStringDecoder>

#include <algorithm>
#include <charconv>
#include <cmath>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace {

// Bounds the recursion of skipValue(), so deeply nested input cannot exhaust the stack. The
// outermost value has depth 0; a value inside 64 containers is still read, one inside 65 fails.
constexpr int MaxSkippedDepth = 64;
// 2001-01-01 00:00:00 UTC in milliseconds since the Unix epoch.
constexpr qint64 ReferenceEpochMs = 978307200000LL;

bool isDigit(char c)
{
    return c >= '0' && c <= '9';
}

// Encodes one code point as one to four UTF-8 bytes. U+00E9 takes the second branch: 0xC0 | 3
// gives C3, 0x80 | 0x29 gives A9. The caller has already joined or refused surrogates, which must
// not be encoded by themselves.
void appendUtf8(std::string &out, char32_t c)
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

// The first byte from p on that ends a run of plain string bytes: a quote, a
// backslash or a control character. Chat histories are mostly long message texts,
// so the scan goes sixteen bytes at a time where the processor allows.
const char *plainRunEnd(const char *p, const char *end)
{
#if defined(__SSE2__)
    const __m128i quote = _mm_set1_epi8('"');
    const __m128i backslash = _mm_set1_epi8('\\');
    // SSE2 compares bytes only as signed, where a UTF-8 byte such as 0xC3 is -61 and would pass
    // for a control character. Flipping the top bit keeps the unsigned order under a signed
    // comparison.
    const __m128i signFlip = _mm_set1_epi8(char(0x80));
    // Unsigned c < 0x20 is signed (c ^ 0x80) < (0x20 ^ 0x80).
    const __m128i controlLimit = _mm_set1_epi8(char(0x20 ^ 0x80));
    while (end - p >= 16) {
        const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i *>(p));
        const __m128i special = _mm_or_si128(
            _mm_or_si128(_mm_cmpeq_epi8(bytes, quote), _mm_cmpeq_epi8(bytes, backslash)),
            _mm_cmplt_epi8(_mm_xor_si128(bytes, signFlip), controlLimit));
        // Bit n of the mask stands for byte n, so the count of trailing zeros is the distance to
        // the first special byte.
        if (const int mask = _mm_movemask_epi8(special))
            return p + __builtin_ctz(unsigned(mask));
        p += 16;
    }
#endif
    // Handles the last bytes, fewer than sixteen, or the whole run without SSE2. The cast matters
    // where char is signed: bytes from 0x80 up would otherwise compare below 0x20.
    while (p != end && *p != '"' && *p != '\\' && static_cast<unsigned char>(*p) >= 0x20)
        ++p;
    return p;
}

} // namespace

namespace ReferenceDate {

qint64 milliseconds(const QDateTime &date)
{
    return date.toMSecsSinceEpoch() - ReferenceEpochMs;
}

QDateTime fromMilliseconds(qint64 milliseconds)
{
    return QDateTime::fromMSecsSinceEpoch(milliseconds + ReferenceEpochMs, Qt::UTC);
}

} // namespace ReferenceDate

// Keeps pointers into the caller's bytes and copies nothing, so those bytes must outlive the
// reader and the views it hands out.
StrictJsonReader::StrictJsonReader(QByteArrayView bytes)
    : m_begin(bytes.data())
    , m_p(bytes.data())
    , m_end(bytes.data() + bytes.size())
{
}

bool StrictJsonReader::atEnd()
{
    skipSpace();
    return m_p == m_end;
}

bool StrictJsonReader::consume(char c)
{
    skipSpace();
    if (m_p == m_end || *m_p != c)
        return false;
    ++m_p;
    return true;
}

bool StrictJsonReader::peek(char c)
{
    skipSpace();
    return m_p != m_end && *m_p == c;
}

qsizetype StrictJsonReader::offset()
{
    skipSpace();
    return m_p - m_begin;
}

QByteArrayView StrictJsonReader::bytesBetween(qsizetype from, qsizetype to) const
{
    return QByteArrayView(m_begin + from, to - from);
}

bool StrictJsonReader::string(QString &out)
{
    std::string scratch;
    std::string_view bytes;
    return rawString(scratch, bytes) && decodeUtf8(QByteArrayView(bytes.data(), qsizetype(bytes.size())), out);
}

bool StrictJsonReader::rawString(std::string &scratch, std::string_view &out)
{
    skipSpace();
    if (m_p == m_end || *m_p != '"')
        return false;
    ++m_p;
    const char *start = m_p;
    m_p = plainRunEnd(m_p, m_end);
    // Without an escape the result is a view straight into the input and `scratch` stays
    // untouched.
    if (m_p != m_end && *m_p == '"') {
        out = std::string_view(start, std::size_t(m_p - start));
        ++m_p;
        return true;
    }
    // assign() drops what an earlier string left behind, as object() uses one scratch for all its
    // keys. A key's view may therefore be overwritten when the next key is read.
    scratch.assign(start, std::size_t(m_p - start));
    while (true) {
        const char *run = m_p;
        m_p = plainRunEnd(m_p, m_end);
        scratch.append(run, std::size_t(m_p - run));
        if (m_p == m_end)
            return false;
        const char c = *m_p++;
        if (c == '"')
            break;
        if (c != '\\')
            return false; // a control character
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

bool StrictJsonReader::integer(qint64 &out)
{
    const char *start = nullptr;
    const char *stop = nullptr;
    if (!numberToken(start, stop, true))
        return false;
    // The token is already valid JSON, so what can still fail is the range: 9223372036854775808 is
    // one too large for qint64.
    const auto result = std::from_chars(start, stop, out);
    return result.ec == std::errc() && result.ptr == stop;
}

// Converts straight to the target type, so a float is rounded once and checked against its own
// range: 1e39 is fine as a double but fails as a float.
template <typename Number>
static bool finiteFromChars(const char *start, const char *stop, Number &out)
{
    const auto result = std::from_chars(start, stop, out);
    return result.ec == std::errc() && result.ptr == stop && std::isfinite(out);
}

bool StrictJsonReader::number(double &out)
{
    const char *start = nullptr;
    const char *stop = nullptr;
    return numberToken(start, stop, false) && finiteFromChars(start, stop, out);
}

bool StrictJsonReader::number(float &out)
{
    const char *start = nullptr;
    const char *stop = nullptr;
    return numberToken(start, stop, false) && finiteFromChars(start, stop, out);
}

bool StrictJsonReader::boolean(bool &out)
{
    skipSpace();
    // literal() moves the cursor only on a match, so the test for "false" starts at the same byte.
    if (literal("true")) {
        out = true;
        return true;
    }
    if (literal("false")) {
        out = false;
        return true;
    }
    return false;
}

bool StrictJsonReader::null()
{
    skipSpace();
    return literal("null");
}

bool StrictJsonReader::uuid(QUuid &out)
{
    QString text;
    if (!string(text))
        return false;
    const std::optional<QUuid> parsed = uuidFromText(text);
    if (!parsed)
        return false;
    out = *parsed;
    return true;
}

bool StrictJsonReader::date(QDateTime &out)
{
    double seconds = 0;
    if (!number(seconds))
        return false;
    // Rounding absorbs binary error: 1.005 * 1000.0 comes out just below 1005, and a plain cast
    // would give 1004.
    const double ms = std::round(seconds * 1000.0);
    // The product can overflow to infinity even though `seconds` is finite. The bound refuses that
    // and keeps both the cast and the epoch addition within qint64.
    if (!(std::fabs(ms) < 1e15))
        return false;
    out = ReferenceDate::fromMilliseconds(qint64(ms));
    return true;
}

bool StrictJsonReader::skipValue(int depth)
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
        // A skipped string is still decoded, so invalid UTF-8 in it fails the read.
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

bool StrictJsonReader::decodeUtf8(QByteArrayView bytes, QString &out)
{
    // Pure ASCII means the same in Latin-1 and UTF-8, so the common case avoids the decoder.
    if (std::all_of(bytes.begin(), bytes.end(), [](char c) { return static_cast<unsigned char>(c) < 0x80; })) {
        out = QString::fromLatin1(bytes);
        return true;
    }
    // Stateless makes a sequence cut off at the end an error; otherwise the decoder would wait for
    // the rest in a further call.
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    out = decoder.decode(bytes);
    return !decoder.hasError();
}

void StrictJsonReader::skipSpace()
{
    while (m_p != m_end && (*m_p == ' ' || *m_p == '\n' || *m_p == '\r' || *m_p == '\t'))
        ++m_p;
}

bool StrictJsonReader::literal(std::string_view word)
{
    // The length is compared first so that the view never reaches past m_end.
    if (std::size_t(m_end - m_p) < word.size() || std::string_view(m_p, word.size()) != word)
        return false;
    m_p += word.size();
    return true;
}

bool StrictJsonReader::hex4(char32_t &out)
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

// Finds the extent of a number and moves m_p only on success, so after a refusal offset() still
// points at the number's start. integerOnly refuses "1.0" and "1e3" outright instead of stopping
// before the fraction or exponent.
bool StrictJsonReader::numberToken(const char *&start, const char *&stop, bool integerOnly)
{
    skipSpace();
    start = m_p;
    const char *p = m_p;
    if (p != m_end && *p == '-')
        ++p;
    if (p == m_end || !isDigit(*p))
        return false;
    // A leading zero ends the integer part. In the array [012] the token is "0", and array() then
    // fails on the "1" where it needs a comma or bracket.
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
