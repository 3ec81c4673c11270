#include "document/DocumentStyleFilter.h"

#include "document/CssTokenizer.h"
#include "document/DocumentTheme.h"
#include "document/ThemeManager.h"
#include "platform/PreviewScheme.h"

#include <QList>
#include <QSet>

#include <algorithm>
#include <cmath>
#include <utility>

namespace {

using CssTokenizer::Kind;
using CssTokenizer::nameIs;
using CssTokenizer::Token;

bool isOpener(Kind kind)
{
    return kind == Kind::function || kind == Kind::openParen || kind == Kind::openSquare || kind == Kind::openCurly;
}

Kind closerOf(Kind opener)
{
    switch (opener) {
    case Kind::openSquare:
        return Kind::closeSquare;
    case Kind::openCurly:
        return Kind::closeCurly;
    default:
        return Kind::closeParen;
    }
}

bool isOneOf(const QString &name, std::initializer_list<const char *> names)
{
    return std::any_of(names.begin(), names.end(), [&](const char *n) { return nameIs(name, QLatin1StringView(n)); });
}

// What a declaration's value holds that concerns addresses: url() and src()
// take one, image-set() and its kin take their strings as addresses.
struct AddressContext
{
    bool urlFunction = false;
    bool stringsAreAddresses = false;
    // Whether the value's blocks ("{…}") are part of it.
    bool withBlocks = false;
    bool any() const { return urlFunction || stringsAreAddresses; }
};

// The family names a list of them names ("'Space Grotesk', -apple-system,
// sans-serif"), as a browser reads them: a string, or identifiers joined by
// one space each.
QStringList familyNamesOf(const QList<Token> &tokens, qsizetype from, qsizetype to)
{
    QStringList names;
    QString name;
    bool open = false;
    const auto finish = [&] {
        if (open)
            names.append(name);
        name.clear();
        open = false;
    };
    for (qsizetype at = from; at < to; ++at) {
        const Token &token = tokens.at(at);
        switch (token.kind) {
        case Kind::whitespace:
            break;
        case Kind::comma:
            finish();
            break;
        case Kind::string:
            name += token.value;
            open = true;
            break;
        case Kind::ident:
            if (open && !name.isEmpty())
                name += QLatin1Char(' ');
            name += token.value;
            open = true;
            break;
        default:
            // No part of a family name: the name then matches none.
            name += QStringView(u"\uFFFD");
            open = true;
            break;
        }
    }
    finish();
    return names;
}

class Filter
{
public:
    explicit Filter(QStringView css)
        : m_css(css)
        , m_tokens(CssTokenizer::tokenize(css))
        , m_closeOf(m_tokens.size(), m_tokens.size())
    {
        // Each block ends at the first closer of its own kind that is not
        // inside a block opened within it; any other closer is a plain token
        // in it. One left open ends with the text.
        QList<qsizetype> open;
        for (qsizetype i = 0; i < m_tokens.size(); ++i) {
            const Kind kind = m_tokens.at(i).kind;
            if (isOpener(kind)) {
                open.append(i);
            } else if (!open.isEmpty() && kind == closerOf(m_tokens.at(open.constLast()).kind)) {
                m_closeOf[open.constLast()] = i;
                open.removeLast();
            }
        }
    }

    QString run()
    {
        items(0, m_tokens.size());
        if (m_removals.isEmpty())
            return m_css.toString();
        std::sort(m_removals.begin(), m_removals.end());
        QString out;
        out.reserve(m_css.size());
        qsizetype kept = 0;
        for (const auto &[start, end] : std::as_const(m_removals)) {
            if (start > kept)
                out += m_css.mid(kept, start - kept);
            kept = std::max(kept, end);
        }
        out += m_css.mid(kept);
        return out;
    }

private:
    qsizetype closeOf(qsizetype opener, qsizetype limit) const { return std::min(m_closeOf.at(opener), limit); }

    qsizetype skipWhitespace(qsizetype at, qsizetype end) const
    {
        while (at < end && m_tokens.at(at).kind == Kind::whitespace)
            ++at;
        return at;
    }

    // Where a rule of the tokens [at, end) starts: a sheet's top level passes
    // over "<!--" and "-->" as it passes over white space.
    qsizetype ruleStart(qsizetype at, qsizetype end) const
    {
        while (at < end
               && (m_tokens.at(at).kind == Kind::whitespace || m_tokens.at(at).kind == Kind::cdo
                   || m_tokens.at(at).kind == Kind::cdc))
            ++at;
        return at;
    }

    // Whether the block of the at-rule whose name is at `head` names, in a
    // font-family descriptor, a family the program draws its own text with.
    bool namesProgramFontFamily(qsizetype head, qsizetype to) const
    {
        qsizetype open = head + 1;
        while (open < to && m_tokens.at(open).kind != Kind::openCurly)
            ++open;
        if (open >= to)
            return false;
        const qsizetype close = closeOf(open, to);
        qsizetype at = open + 1;
        while (at < close) {
            qsizetype next = at;
            while (next < close && m_tokens.at(next).kind != Kind::semicolon)
                next = isOpener(m_tokens.at(next).kind) ? closeOf(next, close) + 1 : next + 1;
            const qsizetype name = skipWhitespace(at, next);
            if (name < next && m_tokens.at(name).kind == Kind::ident
                && nameIs(m_tokens.at(name).value, QLatin1StringView("font-family"))) {
                const qsizetype colon = skipWhitespace(name + 1, next);
                if (colon < next && m_tokens.at(colon).kind == Kind::colon) {
                    const QStringList families = familyNamesOf(m_tokens, colon + 1, next);
                    if (std::any_of(families.begin(), families.end(), DocumentStyleFilter::isProgramFontFamily))
                        return true;
                }
            }
            at = next + 1;
        }
        return false;
    }

    // Every item of the tokens [from, to): a browser reads declarations in a
    // block from its start, after each ";" and after each nested block, so
    // every such place starts an item here, whatever the block is (a rule's
    // declarations, the rules of an @media block, a value's block).
    void items(qsizetype from, qsizetype to)
    {
        qsizetype itemStart = from;
        qsizetype at = from;
        while (at < to) {
            const Kind kind = m_tokens.at(at).kind;
            if (kind == Kind::semicolon) {
                item(itemStart, at, at);
                itemStart = ++at;
            } else if (isOpener(kind)) {
                const qsizetype close = closeOf(at, to);
                items(at + 1, close);
                at = std::min(close + 1, to);
                if (kind == Kind::openCurly) {
                    item(itemStart, at, -1);
                    itemStart = at;
                }
            } else {
                ++at;
            }
        }
        if (itemStart < to)
            item(itemStart, to, -1);
    }

    // One item [from, to), ended by the ";" at `semicolon` (or -1).
    void item(qsizetype from, qsizetype to, qsizetype semicolon)
    {
        const qsizetype first = skipWhitespace(from, to);
        if (first >= to)
            return;
        qsizetype last = to - 1;
        while (last > first && m_tokens.at(last).kind == Kind::whitespace)
            --last;
        const qsizetype end = semicolon >= 0 ? m_tokens.at(semicolon).end : m_tokens.at(last).end;
        // An item goes with the white space before it and the ";" after it.
        const qsizetype start = m_tokens.at(from).start;
        const qsizetype rule = ruleStart(from, to);
        if (rule < to && m_tokens.at(rule).kind == Kind::atKeyword) {
            // A face of a family the program draws its own text with would
            // draw text of the program's (another note's, in a hover card)
            // with the note's glyphs.
            const QString &name = m_tokens.at(rule).value;
            if (nameIs(name, QLatin1StringView("import"))
                || (nameIs(name, QLatin1StringView("font-face")) && namesProgramFontFamily(rule, to)))
                m_removals.append({start, end});
            return;
        }
        const Token &head = m_tokens.at(first);
        if (head.kind != Kind::ident)
            return;
        const qsizetype colon = skipWhitespace(first + 1, to);
        if (colon >= to || m_tokens.at(colon).kind != Kind::colon)
            return;
        if (!isAllowedDeclaration(head.value, colon + 1, to))
            m_removals.append({start, end});
    }

    // The value's tokens without white space and a closing "!important".
    QList<qsizetype> significantValue(qsizetype from, qsizetype to) const
    {
        QList<qsizetype> value;
        for (qsizetype at = from; at < to; ++at) {
            if (m_tokens.at(at).kind != Kind::whitespace)
                value.append(at);
        }
        const qsizetype n = value.size();
        if (n >= 2 && m_tokens.at(value.at(n - 1)).kind == Kind::ident
            && nameIs(m_tokens.at(value.at(n - 1)).value, QLatin1StringView("important"))
            && m_tokens.at(value.at(n - 2)).kind == Kind::delim && m_tokens.at(value.at(n - 2)).value == QLatin1String("!"))
            value.resize(n - 2);
        return value;
    }

    const Token *singleValue(qsizetype from, qsizetype to) const
    {
        const QList<qsizetype> value = significantValue(from, to);
        return value.size() == 1 ? &m_tokens.at(value.constFirst()) : nullptr;
    }

    bool isAllowedDeclaration(const QString &property, qsizetype from, qsizetype to) const
    {
        if (nameIs(property, QLatin1StringView("position"))) {
            // Only positions that stay within the page's flow; anything
            // computed (var() and the like) could stand for fixed.
            const Token *value = singleValue(from, to);
            if (!value || value->kind != Kind::ident
                || !isOneOf(value->value, {"static", "relative", "absolute", "inherit", "initial", "unset", "revert",
                                           "revert-layer"}))
                return false;
        } else if (nameIs(property, QLatin1StringView("z-index"))) {
            const Token *value = singleValue(from, to);
            if (!value)
                return false;
            const bool keyword = value->kind == Kind::ident
                && isOneOf(value->value, {"auto", "inherit", "initial", "unset", "revert", "revert-layer"});
            const bool small = value->kind == Kind::number && value->integer
                && std::abs(value->number) <= DocumentStyleFilter::MaxZIndex;
            if (!keyword && !small)
                return false;
        }
        // A custom property keeps blocks in its value as they are, to be
        // put in elsewhere; in any other property they make it invalid.
        const bool custom = property.startsWith(QLatin1String("--"));
        return loadsOnlyAllowedAddresses(from, to, {false, false, custom});
    }

    // Whether every address the tokens [from, to) name is allowed. Blocks
    // ("{…}") of any but a custom property are their own items and are
    // judged as such.
    bool loadsOnlyAllowedAddresses(qsizetype from, qsizetype to, AddressContext context) const
    {
        for (qsizetype at = from; at < to; ++at) {
            const Token &token = m_tokens.at(at);
            switch (token.kind) {
            case Kind::url:
                if (!DocumentStyleFilter::isAllowedAddress(token.value))
                    return false;
                break;
            case Kind::string:
                if (context.any() && !DocumentStyleFilter::isAllowedAddress(token.value))
                    return false;
                break;
            case Kind::function: {
                // An address made of a variable cannot be judged here.
                if (context.any() && isOneOf(token.value, {"var", "env", "attr"}))
                    return false;
                AddressContext inner = context;
                if (isOneOf(token.value, {"url", "src"}))
                    inner.urlFunction = true;
                if (isOneOf(token.value, {"image-set", "-webkit-image-set", "image", "cross-fade",
                                          "-webkit-cross-fade"}))
                    inner.stringsAreAddresses = true;
                const qsizetype close = closeOf(at, to);
                if (!loadsOnlyAllowedAddresses(at + 1, close, inner))
                    return false;
                at = close;
                break;
            }
            case Kind::openCurly:
                if (!context.withBlocks) {
                    at = closeOf(at, to);
                    break;
                }
                [[fallthrough]];
            case Kind::openParen:
            case Kind::openSquare: {
                const qsizetype close = closeOf(at, to);
                if (!loadsOnlyAllowedAddresses(at + 1, close, context))
                    return false;
                at = close;
                break;
            }
            default:
                break;
            }
        }
        return true;
    }

    QStringView m_css;
    QList<Token> m_tokens;
    // For each opening token, the index of its closing one (the token count
    // when the text ends first).
    QList<qsizetype> m_closeOf;
    QList<std::pair<qsizetype, qsizetype>> m_removals;
};

bool isSlash(QChar c)
{
    return c == QLatin1Char('/') || c == QLatin1Char('\\');
}

} // namespace

namespace DocumentStyleFilter {

QString filtered(QStringView css)
{
    const QString once = Filter(css).run();
    // Taking declarations out joins what stood around them; should that
    // ever read as something to take out, nothing of the text is kept.
    if (once.size() != css.size() && Filter(once).run() != once)
        return {};
    return once;
}

bool isProgramFontFamily(const QString &family)
{
    static const QSet<QString> reserved = [] {
        // The hover card's theme names these, and so do the program's own
        // rules the card may hold (a page break's label, a link card).
        const DocumentTheme &card = ThemeManager::fixedEditorialTheme();
        QSet<QString> names;
        const QString stacks[] = {card.bodyFontFamily, card.headingFontFamily, card.codeFontFamily,
                                  QStringLiteral("-apple-system, BlinkMacSystemFont, sans-serif")};
        for (const QString &stack : stacks) {
            const QList<Token> tokens = CssTokenizer::tokenize(stack);
            for (const QString &name : familyNamesOf(tokens, 0, tokens.size()))
                names.insert(name.toLower());
        }
        // The generic families: faces of these names stand for them in some
        // engines' lookups.
        for (const char *generic : {"serif", "sans-serif", "monospace", "cursive", "fantasy", "system-ui", "math",
                                    "emoji", "fangsong", "ui-serif", "ui-sans-serif", "ui-monospace", "ui-rounded"})
            names.insert(QLatin1String(generic));
        return names;
    }();
    // Compared as a browser matches family names: in any letter case, and
    // here also with blanks at the ends and runs of them as one.
    const QString name = family.simplified().toLower();
    // The engine's own names for the generic families.
    return reserved.contains(name) || name.startsWith(QLatin1String("-webkit-"));
}

bool isAllowedAddress(QStringView address)
{
    // What a URL parser reads: spaces and controls at the ends dropped,
    // tabs and line breaks dropped anywhere.
    QString seen;
    seen.reserve(address.size());
    for (const QChar c : address) {
        if (c != QLatin1Char('\t') && c != QLatin1Char('\n') && c != QLatin1Char('\r'))
            seen += c;
    }
    qsizetype start = 0;
    qsizetype end = seen.size();
    while (start < end && seen.at(start).unicode() <= 0x20)
        ++start;
    while (end > start && seen.at(end - 1).unicode() <= 0x20)
        --end;
    const QStringView url = QStringView(seen).mid(start, end - start);
    if (url.size() >= 2 && isSlash(url.at(0)) && isSlash(url.at(1)))
        return false;
    if (url.isEmpty() || !((url.at(0) >= QLatin1Char('a') && url.at(0) <= QLatin1Char('z'))
                           || (url.at(0) >= QLatin1Char('A') && url.at(0) <= QLatin1Char('Z'))))
        return true;
    for (qsizetype i = 1; i < url.size(); ++i) {
        const QChar c = url.at(i);
        if (c == QLatin1Char(':')) {
            const QString scheme = url.left(i).toString().toLower();
            return scheme == QLatin1String("data") || scheme == QLatin1String(PreviewScheme::name());
        }
        if (!(c.isLetterOrNumber() && c.unicode() < 0x80) && c != QLatin1Char('+') && c != QLatin1Char('-')
            && c != QLatin1Char('.'))
            break;
    }
    return true;
}

} // namespace DocumentStyleFilter
