#include "platform/HighlightMarkup.h"

#include <QHash>

namespace {

// The character an entity at html[at] stands for, and how long the entity is.
std::optional<std::pair<char32_t, qsizetype>> readEntity(QStringView html, qsizetype at)
{
    const qsizetype semicolon = html.indexOf(u';', at);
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

    HighlightScopes scopes;
    QString &text = scopes.text;
    text.reserve(html.size());
    QHash<std::pair<int, QString>, int> interned;
    QVector<int> stack{0};
    qsizetype runStart = 0;

    auto endRun = [&] {
        if (text.size() > runStart)
            scopes.runs.append({int(runStart), int(text.size() - runStart), stack.last()});
        runStart = text.size();
    };

    const QChar *data = html.data();
    const qsizetype size = html.size();
    qsizetype i = 0;
    while (i < size) {
        qsizetype plain = i;
        while (plain < size && data[plain] != u'<' && data[plain] != u'&')
            ++plain;
        if (plain > i)
            text.append(data + i, plain - i);
        i = plain;
        if (i >= size)
            break;
        if (data[i] == u'&') {
            const auto entity = readEntity(html, i);
            if (!entity)
                return std::nullopt;
            const char32_t code = entity->first;
            if (QChar::requiresSurrogates(code)) {
                text.append(QChar(QChar::highSurrogate(code)));
                text.append(QChar(QChar::lowSurrogate(code)));
            } else {
                text.append(QChar(char16_t(code)));
            }
            i += entity->second;
        } else if (html.mid(i, open.size()) == open) {
            const qsizetype classStart = i + open.size();
            const qsizetype quote = html.indexOf(u'"', classStart);
            if (quote < 0 || quote + 1 >= size || data[quote + 1] != u'>')
                return std::nullopt;
            endRun();
            const QString classAttribute = html.mid(classStart, quote - classStart).toString();
            const int parent = stack.last();
            int &path = interned[{parent, classAttribute}];
            if (path == 0) {
                path = int(scopes.paths.size());
                scopes.paths.append({parent, classAttribute.split(u' ', Qt::SkipEmptyParts)});
            }
            stack.append(path);
            i = quote + 2;
        } else if (html.mid(i, close.size()) == close) {
            if (stack.size() < 2)
                return std::nullopt;
            endRun();
            stack.removeLast();
            i += close.size();
        } else {
            return std::nullopt;
        }
    }
    if (stack.size() != 1)
        return std::nullopt;
    endRun();
    return scopes;
}
