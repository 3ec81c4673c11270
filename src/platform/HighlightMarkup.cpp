/*
 * Walks the HTML once from left to right, copying plain runs and decoded entities into a builder,
 * each tagged with the scope on top of a stack. An opening span pushes a scope made from its
 * parent and its class text; a closing one pops it. The first thing that does not fit ends the
 * read with none, so a partly read result never gets out.
 */
#include "platform/HighlightMarkup.h"

namespace {

// The character an entity at html[at] stands for, and how long the entity is.
std::optional<std::pair<char32_t, qsizetype>> readEntity(QStringView html, qsizetype at)
{
    const qsizetype semicolon = html.indexOf(u';', at);
    // The limit keeps a stray ampersand from pairing with a semicolon far off. For &#x41; the
    // semicolon is 5 along, the name is #x41 and the length is 6, both delimiters included.
    if (semicolon < 0 || semicolon - at > 12)
        return std::nullopt;
    const QStringView name = html.mid(at + 1, semicolon - at - 1);
    const qsizetype length = semicolon - at + 1;
    if (name == u"amp")
        return std::pair{char32_t('&'), length};
    if (name == u"lt")
        return std::pair{char32_t('<'), length};
    if (name == u"gt")
        return std::pair{char32_t('>'), length};
    if (name == u"quot")
        return std::pair{char32_t('"'), length};
    if (name == u"apos")
        return std::pair{char32_t('\''), length};
    if (name.startsWith(u'#')) {
        bool ok = false;
        const bool hex = name.size() > 1 && (name[1] == u'x' || name[1] == u'X');
        const uint code = hex ? name.mid(2).toUInt(&ok, 16) : name.mid(1).toUInt(&ok, 10);
        if (ok && code <= 0x10FFFF)
            return std::pair{char32_t(code), length};
    }
    return std::nullopt;
}

} // namespace

std::optional<HighlightScopes> readHighlightMarkup(QStringView html)
{
    static constexpr QStringView open = u"<span class=\"";
    static constexpr QStringView close = u"</span>";

    HighlightScopesBuilder builder;
    builder.reserve(html.size());
    // Scope 0 is the bottom entry, for text outside any span; it is never popped, so last() always
    // has something to return.
    QVector<int> stack{0};

    const QChar *data = html.data();
    const qsizetype size = html.size();
    qsizetype i = 0;
    while (i < size) {
        qsizetype plain = i;
        while (plain < size && data[plain] != u'<' && data[plain] != u'&')
            ++plain;
        builder.append(html.mid(i, plain - i), stack.last());
        i = plain;
        if (i >= size)
            break;
        if (data[i] == u'&') {
            const auto entity = readEntity(html, i);
            if (!entity)
                return std::nullopt;
            const char32_t code = entity->first;
            // QString holds UTF-16, so a character above U+FFFF goes in as two units: U+1F600 as
            // D83D DE00.
            if (QChar::requiresSurrogates(code)) {
                const QChar pair[2] = {QChar(QChar::highSurrogate(code)), QChar(QChar::lowSurrogate(code))};
                builder.append(QStringView(pair, 2), stack.last());
            } else {
                builder.append(QChar(char16_t(code)), stack.last());
            }
            i += entity->second;
        } else if (html.mid(i, open.size()) == open) {
            const qsizetype classStart = i + open.size();
            const qsizetype quote = html.indexOf(u'"', classStart);
            if (quote < 0 || quote + 1 >= size || data[quote + 1] != u'>')
                return std::nullopt;
            stack.append(builder.path(stack.last(), html.mid(classStart, quote - classStart).toString()));
            i = quote + 2;
        } else if (html.mid(i, close.size()) == close) {
            if (stack.size() < 2)
                return std::nullopt;
            stack.removeLast();
            i += close.size();
        } else {
            return std::nullopt;
        }
    }
    // A span still open at the end leaves more than scope 0 on the stack.
    if (stack.size() != 1)
        return std::nullopt;
    return builder.take();
}
