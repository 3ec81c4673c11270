#include "document/RTFPlainText.h"

#include <QSet>
#include <QVector>

namespace {

// Saved at "{" and restored at "}". A nested group starts with a copy, so whatever lies inside a
// skipped group is skipped too.
struct GroupState
{
    bool skip = false;     // inside a group whose text is not document text
    int unicodeSkip = 1;   // characters that stand in for each \u character (\uc)
};

QChar windows1252(uchar byte)
{
    // Indexed from byte 0x80: 0x93 is entry 19, the quote 0x201C. The 0xFFFD entries stand at the
    // bytes without a character (0x81, 0x8D, 0x8F, 0x90, 0x9D).
    static const char16_t high[32] = {
        0x20AC, 0xFFFD, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
        0x2039, 0x0152, 0xFFFD, 0x017D, 0xFFFD, 0xFFFD, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
        0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0xFFFD, 0x017E, 0x0178};
    if (byte >= 0x80 && byte < 0xA0)
        return QChar(high[byte - 0x80]);
    return QChar(byte);
}

const QSet<QByteArray> &skippedDestinations()
{
    static const QSet<QByteArray> names{
        "fonttbl", "colortbl", "stylesheet", "info", "pict", "object", "header", "headerl",
        "headerr", "headerf", "footer", "footerl", "footerr", "footerf", "fldinst", "themedata",
        "colorschememapping", "latentstyles", "datastore", "xmlnstbl", "listtable",
        "listoverridetable", "rsidtbl", "generator", "filetbl", "revtbl", "expandedcolortbl",
        "listtext", "pgdsctbl", "operator", "author", "title", "comment", "nonshppict", "bkmkstart",
        "bkmkend"};
    return names;
}

int hexValue(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

bool isLetter(char c)
{
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}

bool isDigit(char c)
{
    return c >= '0' && c <= '9';
}

class Reader
{
public:
    explicit Reader(const QByteArray &data)
        : m_data(data)
    {
    }

    QString run()
    {
        while (m_pos < m_data.size()) {
            const char c = m_data.at(m_pos++);
            switch (c) {
            case '{':
                m_stack.push_back(m_state);
                break;
            case '}':
                // A closing brace with no open group ends the reading; whatever follows it is
                // ignored.
                if (m_stack.isEmpty())
                    return m_text;
                m_state = m_stack.takeLast();
                break;
            case '\\':
                control();
                break;
            case '\r':
            case '\n':
                break;
            default:
                put(windows1252(uchar(c)));
            }
        }
        return m_text;
    }

private:
    void put(QChar c)
    {
        if (m_pendingSkip > 0) {
            --m_pendingSkip;
            return;
        }
        if (!m_state.skip)
            m_text += c;
    }

    void control()
    {
        if (m_pos >= m_data.size())
            return;
        const char c = m_data.at(m_pos);
        if (!isLetter(c)) {
            ++m_pos;
            symbol(c);
            return;
        }
        const qsizetype wordStart = m_pos;
        while (m_pos < m_data.size() && isLetter(m_data.at(m_pos)))
            ++m_pos;
        const QByteArray word = m_data.mid(wordStart, m_pos - wordStart);
        bool hasParameter = false;
        long long parameter = 0;
        bool negative = false;
        if (m_pos < m_data.size() && m_data.at(m_pos) == '-') {
            negative = true;
            ++m_pos;
        }
        while (m_pos < m_data.size() && isDigit(m_data.at(m_pos))) {
            hasParameter = true;
            // The value stops growing once it reaches a million, so a long run of digits cannot
            // overflow it, yet the digits are still consumed and do not end up in the text.
            if (parameter < 1'000'000)
                parameter = parameter * 10 + (m_data.at(m_pos) - '0');
            ++m_pos;
        }
        if (negative)
            parameter = -parameter;
        // One space after a control word is its delimiter and not text; a second one is kept.
        if (m_pos < m_data.size() && m_data.at(m_pos) == ' ')
            ++m_pos;
        controlWord(word, hasParameter ? parameter : 0, hasParameter);
    }

    void symbol(char c)
    {
        switch (c) {
        case '\\':
        case '{':
        case '}':
            put(QLatin1Char(c));
            break;
        case '~':
            put(QChar(0x00A0));
            break;
        case '_':
            put(QLatin1Char('-'));
            break;
        // Nothing sets this back within the group: the skipping lasts until the closing brace
        // restores the outer state.
        case '*':
            m_state.skip = true;
            break;
        case '\r':
        case '\n':
            put(QLatin1Char('\n'));
            break;
        case '\'': {
            if (m_pos + 1 < m_data.size()) {
                const int high = hexValue(m_data.at(m_pos));
                const int low = hexValue(m_data.at(m_pos + 1));
                // Without two hex digits nothing is consumed, and the characters are read as
                // ordinary text. With them, \'e9 gives 14 * 16 + 9 = 233, "é".
                if (high >= 0 && low >= 0) {
                    m_pos += 2;
                    put(windows1252(uchar(high * 16 + low)));
                }
            }
            break;
        }
        default: // "\-" (optional hyphen) and unknown symbols show nothing
            break;
        }
    }

    void controlWord(const QByteArray &word, long long parameter, bool hasParameter)
    {
        if (word == "par" || word == "line" || word == "sect" || word == "page")
            put(QLatin1Char('\n'));
        else if (word == "tab")
            put(QLatin1Char('\t'));
        else if (word == "emdash")
            put(QChar(0x2014));
        else if (word == "endash")
            put(QChar(0x2013));
        else if (word == "bullet")
            put(QChar(0x2022));
        else if (word == "lquote")
            put(QChar(0x2018));
        else if (word == "rquote")
            put(QChar(0x2019));
        else if (word == "ldblquote")
            put(QChar(0x201C));
        else if (word == "rdblquote")
            put(QChar(0x201D));
        else if (word == "uc" && hasParameter)
            m_state.unicodeSkip = int(qBound(0LL, parameter, 8LL));
        else if (word == "u" && hasParameter) {
            const char16_t unit = char16_t(parameter < 0 ? parameter + 65536 : parameter);
            put(QChar(unit));
            m_pendingSkip = m_state.unicodeSkip;
        } else if (skippedDestinations().contains(word))
            m_state.skip = true;
    }

    // Held by reference, so the bytes must outlive the reader, as they do in read().
    const QByteArray &m_data;
    qsizetype m_pos = 0;
    QString m_text;
    GroupState m_state;
    QVector<GroupState> m_stack;
    int m_pendingSkip = 0;
};

} // namespace

namespace RTFPlainText {

std::optional<QString> read(const QByteArray &rtf)
{
    if (!rtf.trimmed().startsWith("{\\rtf"))
        return std::nullopt;
    return Reader(rtf).run();
}

} // namespace RTFPlainText
