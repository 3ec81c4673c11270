/*
 * Turns CSS text into tokens in one forward pass. tokenize() runs a Reader whose position moves
 * over the text; its loop drops comments, then lets read() pick a token kind from the next
 * character and pass on to the method for names, numbers, strings or url(). Those look ahead with
 * peek() without moving, so the position they leave behind becomes the token's end. Values are
 * copied with escapes undone, while start and end stay offsets into the text as given.
 */
#include "document/CssTokenizer.h"

#include <cmath>
#include <optional>

namespace CssTokenizer {
namespace {

constexpr char32_t Replacement = 0xFFFD;
// Larger than any Unicode character, so no text can produce it. It would pass the beyond-ASCII
// test, which is why isNameStart() rules it out explicitly.
constexpr char32_t End = 0xFFFFFFFF;

bool isDigit(char32_t c)
{
    return c >= U'0' && c <= U'9';
}

bool isHexDigit(char32_t c)
{
    return isDigit(c) || (c >= U'a' && c <= U'f') || (c >= U'A' && c <= U'F');
}

// Expects a hex digit; the caller checks first. Setting bit 0x20 turns an upper-case letter into
// lower case: "B" (0x42) becomes "b" (0x62), giving 1 + 10 = 11.
int hexValue(char32_t c)
{
    if (isDigit(c))
        return int(c - U'0');
    return int((c | 0x20) - U'a' + 10);
}

bool isLetter(char32_t c)
{
    return (c >= U'a' && c <= U'z') || (c >= U'A' && c <= U'Z');
}

// Characters a name starts with: letters, "_" and everything beyond ASCII
// (a NUL reads as U+FFFD, which is beyond ASCII too).
bool isNameStart(char32_t c)
{
    return c != End && (isLetter(c) || c == U'_' || c >= 0x80 || c == 0);
}

bool isNameChar(char32_t c)
{
    return isNameStart(c) || isDigit(c) || c == U'-';
}

bool isNonPrintable(char32_t c)
{
    return c <= 0x08 || c == 0x0B || (c >= 0x0E && c <= 0x1F) || c == 0x7F;
}

bool isNewline(char32_t c)
{
    return c == U'\n' || c == U'\r' || c == U'\f';
}

bool isWhitespace(char32_t c)
{
    return isNewline(c) || c == U' ' || c == U'\t';
}

// The tokens that are one character, whatever follows it.
std::optional<Kind> oneCharacterKind(char32_t c)
{
    switch (c) {
    case U'(': return Kind::openParen;
    case U')': return Kind::closeParen;
    case U'[': return Kind::openSquare;
    case U']': return Kind::closeSquare;
    case U'{': return Kind::openCurly;
    case U'}': return Kind::closeCurly;
    case U',': return Kind::comma;
    case U':': return Kind::colon;
    case U';': return Kind::semicolon;
    default: return std::nullopt;
    }
}

// Holds a view of the text and the position of the next unread unit. Good for one run(), since
// nothing resets the position, and the text has to outlive it.
class Reader
{
public:
    explicit Reader(QStringView css)
        : m_css(css)
    {
    }

    QList<Token> run()
    {
        QList<Token> tokens;
        while (true) {
            // Comments go before the end test, since a text may finish with one. Every read()
            // takes at least one unit, which is what makes the loop end.
            skipComments();
            if (m_at >= m_css.size())
                break;
            Token token;
            token.start = m_at;
            read(token);
            token.end = m_at;
            tokens.append(std::move(token));
        }
        return tokens;
    }

private:
    // The code unit `ahead` units on; End past the text. Units of a
    // surrogate pair are both beyond ASCII, which is all that is asked of them.
    char32_t peek(qsizetype ahead = 0) const
    {
        const qsizetype at = m_at + ahead;
        return at < m_css.size() ? char32_t(m_css.at(at).unicode()) : End;
    }

    // How many units the line break at `ahead` takes (a CR LF pair is one
    // line break to the browser), 0 when there is none.
    qsizetype newlineLength(qsizetype ahead = 0) const
    {
        const char32_t c = peek(ahead);
        if (c == U'\r' && peek(ahead + 1) == U'\n')
            return 2;
        return isNewline(c) ? 1 : 0;
    }

    // A "\" at the very end of the text counts as valid, since End is no line break; readEscape()
    // then yields U+FFFD for it. Strings handle that case themselves.
    bool isValidEscape(qsizetype ahead = 0) const
    {
        return peek(ahead) == U'\\' && !isNewline(peek(ahead + 1));
    }

    bool startsIdent(qsizetype ahead = 0) const
    {
        const char32_t c = peek(ahead);
        if (c == U'-')
            return isNameStart(peek(ahead + 1)) || peek(ahead + 1) == U'-' || isValidEscape(ahead + 1);
        if (isNameStart(c))
            return true;
        return isValidEscape(ahead);
    }

    // Looks up to three characters ahead: "5", ".5", "+5" and "-.5" start a number; "+", "." and
    // "-." do not.
    bool startsNumber(qsizetype ahead = 0) const
    {
        const char32_t c = peek(ahead);
        if (c == U'+' || c == U'-') {
            if (isDigit(peek(ahead + 1)))
                return true;
            return peek(ahead + 1) == U'.' && isDigit(peek(ahead + 2));
        }
        if (c == U'.')
            return isDigit(peek(ahead + 1));
        return isDigit(c);
    }

    void skipComments()
    {
        while (peek() == U'/' && peek(1) == U'*') {
            const qsizetype end = m_css.indexOf(QLatin1String("*/"), m_at + 2);
            m_at = end < 0 ? m_css.size() : end + 2;
        }
    }

    void skipWhitespace()
    {
        while (isWhitespace(peek()))
            ++m_at;
    }

    static void append(QString &out, char32_t c)
    {
        if (c == 0)
            c = Replacement;
        if (c > 0xFFFF)
            out += QString::fromUcs4(&c, 1);
        else
            out += QChar(char16_t(c));
    }

    // After a "\" that starts a valid escape.
    char32_t readEscape()
    {
        const char32_t c = peek();
        if (c == End)
            return Replacement;
        if (isHexDigit(c)) {
            char32_t value = 0;
            int digits = 0;
            // At most six hex digits belong to the escape: "\000026B" reads 0x26, which is "&",
            // and leaves the "B" as ordinary text.
            while (digits < 6 && isHexDigit(peek())) {
                value = value * 16 + char32_t(hexValue(peek()));
                ++m_at;
                ++digits;
            }
            // One whitespace after the digits belongs to the escape, so "\26 B" gives "&B" with no
            // space between; a CR LF pair counts as one.
            if (const qsizetype length = newlineLength())
                m_at += length;
            else if (isWhitespace(peek()))
                ++m_at;
            if (value == 0 || value > 0x10FFFF || (value >= 0xD800 && value <= 0xDFFF))
                return Replacement;
            return value;
        }
        // A surrogate pair escapes as one character.
        if (QChar::isHighSurrogate(char16_t(c)) && m_at + 1 < m_css.size() && m_css.at(m_at + 1).isLowSurrogate()) {
            const char32_t whole = QChar::surrogateToUcs4(m_css.at(m_at), m_css.at(m_at + 1));
            m_at += 2;
            return whole;
        }
        ++m_at;
        return c;
    }

    // Stops at the first character that cannot belong to a name, so callers check beforehand that
    // one starts here. An escaped character joins the name whatever it is: "a\:b" gives "a:b".
    QString readName()
    {
        QString name;
        while (true) {
            const char32_t c = peek();
            if (isNameChar(c)) {
                name += QChar(c == 0 ? char16_t(Replacement) : char16_t(c));
                ++m_at;
            } else if (isValidEscape()) {
                ++m_at;
                append(name, readEscape());
            } else {
                return name;
            }
        }
    }

    // Takes sign, digits, fraction and exponent. The integer flag tells how the number was
    // written, not its value: "2e3" and "1.0" clear it, though both are whole.
    void readNumber(Token &token)
    {
        const qsizetype start = m_at;
        token.integer = true;
        if (peek() == U'+' || peek() == U'-')
            ++m_at;
        while (isDigit(peek()))
            ++m_at;
        if (peek() == U'.' && isDigit(peek(1))) {
            token.integer = false;
            m_at += 2;
            while (isDigit(peek()))
                ++m_at;
        }
        const char32_t e = peek();
        if (e == U'e' || e == U'E') {
            // Offset of the first exponent digit: 1 in "1e3", 2 in "1e+3". Without a digit there,
            // as in "1em", the "e" is left for the unit.
            const qsizetype digit = (peek(1) == U'+' || peek(1) == U'-') ? 2 : 1;
            if (isDigit(peek(digit))) {
                token.integer = false;
                m_at += digit;
                while (isDigit(peek()))
                    ++m_at;
            }
        }
        bool ok = false;
        token.number = m_css.mid(start, m_at - start).toDouble(&ok);
        // Out of range: as large as it gets, with its sign.
        if (!ok || !std::isfinite(token.number))
            token.number = m_css.at(start) == QLatin1Char('-') ? -HUGE_VAL : HUGE_VAL;
    }

    void readNumeric(Token &token)
    {
        readNumber(token);
        if (startsIdent()) {
            token.kind = Kind::dimension;
            token.value = readName();
        } else if (peek() == U'%') {
            ++m_at;
            token.kind = Kind::percentage;
        } else {
            token.kind = Kind::number;
        }
    }

    // Starts after the opening quote. Text that runs out leaves an ordinary string, while a bare
    // line break makes it a badString.
    void readString(Token &token, char32_t quote)
    {
        token.kind = Kind::string;
        while (true) {
            const char32_t c = peek();
            if (c == End)
                return;
            if (c == quote) {
                ++m_at;
                return;
            }
            if (isNewline(c)) {
                // Left for the next token.
                token.kind = Kind::badString;
                return;
            }
            // At the end of the text the "\" is dropped. Before a line break both vanish and the
            // string goes on; elsewhere the "\" starts an escape.
            if (c == U'\\') {
                if (peek(1) == End) {
                    ++m_at;
                } else if (const qsizetype length = newlineLength(1)) {
                    m_at += 1 + length;
                } else {
                    ++m_at;
                    append(token.value, readEscape());
                }
                continue;
            }
            token.value += QChar(c == 0 ? char16_t(Replacement) : char16_t(c));
            ++m_at;
        }
    }

    // Whether a url() ends here, its ")" then read (one left open ends
    // with the text).
    bool readUrlEnd()
    {
        if (peek() == End)
            return true;
        if (peek() != U')')
            return false;
        ++m_at;
        return true;
    }

    // Skips to the closing ")" or the end of the text, so a ";" or "}" inside a broken url yields
    // no token of its own. An escaped ")" is stepped over and does not close it.
    void readBadUrlRemnants()
    {
        while (!readUrlEnd()) {
            if (isValidEscape()) {
                ++m_at;
                readEscape();
            } else {
                ++m_at;
            }
        }
    }

    // After "url(".
    void readUrl(Token &token)
    {
        token.kind = Kind::url;
        skipWhitespace();
        while (!readUrlEnd()) {
            const char32_t c = peek();
            // Once the address has begun, whitespace may stand only before the closing ")": "url(a
            // )" is good, "url(a b)" turns bad and keeps the "a" read so far as its value.
            if (isWhitespace(c)) {
                skipWhitespace();
                if (readUrlEnd())
                    return;
                token.kind = Kind::badUrl;
                readBadUrlRemnants();
                return;
            }
            if (c == U'"' || c == U'\'' || c == U'(' || isNonPrintable(c)) {
                token.kind = Kind::badUrl;
                readBadUrlRemnants();
                return;
            }
            if (c == U'\\') {
                if (isValidEscape()) {
                    ++m_at;
                    append(token.value, readEscape());
                    continue;
                }
                token.kind = Kind::badUrl;
                readBadUrlRemnants();
                return;
            }
            token.value += QChar(c == 0 ? char16_t(Replacement) : char16_t(c));
            ++m_at;
        }
    }

    void readIdentLike(Token &token)
    {
        const QString name = readName();
        if (peek() != U'(') {
            token.kind = Kind::ident;
            token.value = name;
            return;
        }
        ++m_at;
        // The name is compared with its escapes undone, so "u\72l(" is a url as well: 0x72 is "r".
        if (nameIs(name, QLatin1StringView("url"))) {
            // Quoted, the address is a string argument of a url function.
            qsizetype ahead = 0;
            // Stops one whitespace short of what follows, and a quoted url leaves that one for the
            // next token: with two spaces before the quote, ahead becomes 1 and the function token
            // covers just the first space.
            while (isWhitespace(peek(ahead)) && isWhitespace(peek(ahead + 1)))
                ++ahead;
            const char32_t next = peek(ahead);
            const char32_t after = peek(ahead + 1);
            const bool quoted = next == U'"' || next == U'\'' || (isWhitespace(next) && (after == U'"' || after == U'\''));
            if (!quoted) {
                readUrl(token);
                return;
            }
            m_at += ahead;
        }
        token.kind = Kind::function;
        token.value = name;
    }

    void read(Token &token)
    {
        const char32_t c = peek();
        if (isWhitespace(c)) {
            token.kind = Kind::whitespace;
            skipWhitespace();
            return;
        }
        if (const std::optional<Kind> kind = oneCharacterKind(c)) {
            token.kind = *kind;
            ++m_at;
            return;
        }
        switch (c) {
        case U'"':
        case U'\'':
            ++m_at;
            readString(token, c);
            return;
        case U'#':
            // A hash needs a name character, not a name start, so "#123" is a hash where "123" is
            // a number.
            if (isNameChar(peek(1)) || isValidEscape(1)) {
                ++m_at;
                token.kind = Kind::hash;
                token.value = readName();
                return;
            }
            break;
        case U'+':
        case U'.':
            if (startsNumber()) {
                readNumeric(token);
                return;
            }
            break;
        case U'-':
            if (startsNumber()) {
                readNumeric(token);
                return;
            }
            // Tested before startsIdent(), which accepts any "--" and would read "-->" as a name
            // followed by ">".
            if (peek(1) == U'-' && peek(2) == U'>') {
                token.kind = Kind::cdc;
                m_at += 3;
                return;
            }
            if (startsIdent()) {
                readIdentLike(token);
                return;
            }
            break;
        case U'<':
            if (peek(1) == U'!' && peek(2) == U'-' && peek(3) == U'-') {
                token.kind = Kind::cdo;
                m_at += 4;
                return;
            }
            break;
        case U'@':
            if (startsIdent(1)) {
                ++m_at;
                token.kind = Kind::atKeyword;
                token.value = readName();
                return;
            }
            break;
        case U'\\':
            if (isValidEscape()) {
                readIdentLike(token);
                return;
            }
            break;
        default:
            if (isDigit(c)) {
                readNumeric(token);
                return;
            }
            if (isNameStart(c)) {
                readIdentLike(token);
                return;
            }
            break;
        }
        // Reached when the character begins nothing longer, such as a "#" before a space or a "\"
        // before a line break.
        token.kind = Kind::delim;
        token.value = QString(QChar(c == 0 ? char16_t(Replacement) : char16_t(c)));
        ++m_at;
    }

    QStringView m_css;
    qsizetype m_at = 0;
};

} // namespace

QList<Token> tokenize(QStringView css)
{
    return Reader(css).run();
}

// Folds A to Z alone, which keeps letters such as the Kelvin sign from matching "k" as a full
// Unicode lower-casing would. The second argument must already be in lower case, as it is compared
// as given.
bool nameIs(const QString &name, QLatin1StringView lowerAscii)
{
    if (name.size() != lowerAscii.size())
        return false;
    for (qsizetype i = 0; i < name.size(); ++i) {
        char16_t u = name.at(i).unicode();
        if (u >= u'A' && u <= u'Z')
            u += 32;
        if (u != char16_t(lowerAscii.at(i).unicode()))
            return false;
    }
    return true;
}

} // namespace CssTokenizer
