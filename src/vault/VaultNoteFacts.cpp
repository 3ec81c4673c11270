/*
 * Extracts the link targets and tags of one note. Raw bytes are decoded as UTF-8 first, and a note
 * that fails to decode yields no facts at all; the text then goes through the link pattern, the
 * inline tag pattern and the front matter reader. Both kinds of tag end up lower-cased in one set,
 * so repeats merge.
 */
#include "vault/VaultNoteFacts.h"

#include "platform/TextTrim.h"

#include <QRegularExpression>
#include <QStringDecoder>

namespace {

const QRegularExpression &wikilinkRegex()
{
    // A function-local static is initialised once even when several threads arrive together, and
    // optimize() compiles the pattern here instead of during a match.
    static const QRegularExpression regex = [] {
        // The capture stops at "|", so "[[Plan|our plan]]" gives "Plan".
        QRegularExpression r(QStringLiteral("\\[\\[([^\\]|]+?)(?:\\|[^\\]]*)?\\]\\]"));
        r.optimize();
        return r;
    }();
    return regex;
}

// \w and \s are meant in their Unicode sense, so a tag may hold any letter.
const QRegularExpression &inlineTagRegex()
{
    static const QRegularExpression regex = [] {
        // The "#" must start a line or follow white space, and a letter must come next: "a#b",
        // "#1" and "# Title" give no tag.
        QRegularExpression r(QStringLiteral("(?:^|\\s)#([a-zA-Z][\\w-]*)"),
                             QRegularExpression::MultilineOption | QRegularExpression::UseUnicodePropertiesOption);
        r.optimize();
        return r;
    }();
    return regex;
}

const QRegularExpression &frontMatterTagsRegex()
{
    static const QRegularExpression regex = [] {
        QRegularExpression r(QStringLiteral("^tags:\\s*\\[?([^\\]\\n]+)\\]?"),
                             QRegularExpression::MultilineOption | QRegularExpression::UseUnicodePropertiesOption);
        r.optimize();
        return r;
    }();
    return regex;
}

constexpr qsizetype frontMatterSearchLimit = 2000;

// #fff, #a0b1 and #a0b1c2 are colours, not tags.
bool looksLikeColourCode(QStringView tag)
{
    const qsizetype n = tag.size();
    // Only these lengths can be a colour, so "face" is rejected as a tag while "facet", with five
    // characters, stays.
    if (n != 3 && n != 4 && n != 6 && n != 8)
        return false;
    for (QChar c : tag) {
        const char16_t u = c.unicode();
        const bool hex = (u >= '0' && u <= '9') || (u >= 'a' && u <= 'f') || (u >= 'A' && u <= 'F');
        if (!hex)
            return false;
    }
    return true;
}

QString trimQuotes(QStringView text)
{
    return trimmedBy(text, [](QChar c) { return c == QLatin1Char('"') || c == QLatin1Char('\''); }).toString();
}

void addFrontMatterTags(const QString &text, QSet<QString> &tags)
{
    if (!text.startsWith(QLatin1String("---")))
        return;
    const qsizetype close = text.indexOf(QLatin1String("---"), 3);
    // For "---\ntags: a\n---" the second marker is at 12 and the region is 15 characters long.
    // Without a second marker the search is capped, so a "tags:" line deep in the body is not
    // taken.
    const qsizetype regionEnd = close >= 0 ? close + 3 : qMin(text.size(), frontMatterSearchLimit);
    const QStringView region = QStringView(text).left(regionEnd);
    auto matches = frontMatterTagsRegex().globalMatch(region);
    while (matches.hasNext()) {
        const QRegularExpressionMatch match = matches.next();
        const QStringView list = match.capturedView(1);
        for (QStringView item : list.split(QLatin1Char(','))) {
            // Blanks go before quotes, because a blank outside a quote would shield it: the list
            // `work, "Home"` gives "work" and "home".
            const QString tag = trimQuotes(trimSpacesAndTabs(item)).toLower();
            if (!tag.isEmpty())
                tags.insert(tag);
        }
    }
}

} // namespace

namespace VaultNoteParser {

QString normalizedLinkTarget(QStringView captured)
{
    QString target = trimSpacesAndTabs(captured);
    // The heading is cut before the extension, which is only recognised at the end:
    // "Notes/Plan.md#Goals" becomes "Notes/Plan.md", then "Notes/Plan", then "plan".
    const qsizetype hash = target.indexOf(QLatin1Char('#'));
    if (hash >= 0)
        target.truncate(hash);
    if (target.endsWith(QLatin1String(".md")))
        target.chop(3);
    const qsizetype slash = target.lastIndexOf(QLatin1Char('/'));
    if (slash >= 0)
        target.remove(0, slash + 1);
    return target.toLower();
}

VaultNoteFacts parse(const QString &text)
{
    VaultNoteFacts facts;
    auto links = wikilinkRegex().globalMatch(text);
    while (links.hasNext())
        facts.links.insert(normalizedLinkTarget(links.next().capturedView(1)));

    auto inlineTags = inlineTagRegex().globalMatch(text);
    while (inlineTags.hasNext()) {
        const QStringView tag = inlineTags.next().capturedView(1);
        if (!looksLikeColourCode(tag))
            facts.tags.insert(tag.toString().toLower());
    }
    addFrontMatterTags(text, facts.tags);
    return facts;
}

std::optional<VaultNoteFacts> parse(const QByteArray &bytes)
{
    // fromUtf8 never fails (it substitutes), so decode with error tracking.
    QStringDecoder decoder(QStringConverter::Utf8);
    // The decoder works lazily, converting only when its result becomes a QString, so the explicit
    // type matters: with auto, hasError() would be asked before anything was decoded.
    const QString text = decoder(bytes);
    if (decoder.hasError())
        return std::nullopt;
    return parse(text);
}

} // namespace VaultNoteParser
