// Text-level helpers of the renderer: escaping, heading ids and the inline
// extensions of plain text (highlight marks, superscripts, footnote references).
// They run for every text node of every render, so they scan by hand instead of
// running regular expressions, and they leave texts that need nothing untouched.
#include "document/HTMLRenderer.h"

#include <QUrl>

namespace {

bool needsEscaping(QChar c)
{
    switch (c.unicode()) {
    case u'&':
    case u'<':
    case u'>':
    case u'"':
    case u'\'':
        return true;
    default:
        return false;
    }
}

} // namespace

// Escaping goes code unit by code unit: the five characters are ASCII and never
// part of a surrogate pair, so this is escaping per code point. A quote followed
// by a combining mark is escaped like any other quote and cannot close an
// attribute.
void HTMLRenderer::appendEscaped(QString &out, QStringView text)
{
    qsizetype runStart = 0;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        if (!needsEscaping(c))
            continue;
        out += text.mid(runStart, i - runStart);
        switch (c.unicode()) {
        case u'&': out += QLatin1String("&amp;"); break;
        case u'<': out += QLatin1String("&lt;"); break;
        case u'>': out += QLatin1String("&gt;"); break;
        case u'"': out += QLatin1String("&quot;"); break;
        default: out += QLatin1String("&#39;"); break;
        }
        runStart = i + 1;
    }
    out += text.mid(runStart);
}

QString HTMLRenderer::escapeHTML(const QString &text)
{
    if (std::none_of(text.begin(), text.end(), needsEscaping))
        return text;
    QString out;
    out.reserve(text.size() + 20);
    appendEscaped(out, text);
    return out;
}

bool HTMLRenderer::isExternalURL(const QString &text)
{
    if (!text.startsWith(QLatin1String("http:")) && !text.startsWith(QLatin1String("https:")))
        return false;
    return QUrl(text, QUrl::StrictMode).isValid();
}

QString HTMLRenderer::alignmentStyle(TableAlignment alignment)
{
    switch (alignment) {
    case TableAlignment::left: return QStringLiteral(" style=\"text-align: left\"");
    case TableAlignment::center: return QStringLiteral(" style=\"text-align: center\"");
    case TableAlignment::right: return QStringLiteral(" style=\"text-align: right\"");
    case TableAlignment::none: break;
    }
    return {};
}

QLatin1String HTMLRenderer::pageBreakDiv()
{
    return QLatin1String(
        "<div class=\"page-break\" style=\"page-break-after: always; height: 0; margin: 0; padding: 0;\"></div>");
}

namespace {

bool isIdCharacter(char32_t c)
{
    if (c == U'-')
        return true;
    switch (QChar::category(c)) {
    case QChar::Letter_Uppercase:
    case QChar::Letter_Lowercase:
    case QChar::Letter_Titlecase:
    case QChar::Letter_Modifier:
    case QChar::Letter_Other:
    case QChar::Mark_NonSpacing:
    case QChar::Mark_SpacingCombining:
    case QChar::Mark_Enclosing:
    case QChar::Number_DecimalDigit:
    case QChar::Number_Letter:
    case QChar::Number_Other:
        return true;
    default:
        return false;
    }
}

} // namespace

QString HTMLRenderer::headingSlug(const QString &plainText)
{
    const QString lowered = plainText.toLower();
    QString slug;
    slug.reserve(lowered.size());
    bool lastWasHyphen = false;
    for (qsizetype at = 0; at < lowered.size();) {
        const bool pair = lowered.at(at).isHighSurrogate() && at + 1 < lowered.size()
                          && lowered.at(at + 1).isLowSurrogate();
        const qsizetype width = pair ? 2 : 1;
        char32_t c = pair ? QChar::surrogateToUcs4(lowered.at(at), lowered.at(at + 1)) : lowered.at(at).unicode();
        const QStringView character = QStringView(lowered).mid(at, width);
        at += width;
        if (c == U' ')
            c = U'-';
        if (!isIdCharacter(c))
            continue;
        // Runs of hyphens collapse into one.
        if (c == U'-' && lastWasHyphen)
            continue;
        lastWasHyphen = c == U'-';
        if (c == U'-')
            slug += QLatin1Char('-');
        else
            slug += character;
    }
    while (slug.startsWith(QLatin1Char('-')))
        slug.remove(0, 1);
    while (slug.endsWith(QLatin1Char('-')))
        slug.chop(1);
    if (slug.isEmpty())
        slug = QStringLiteral("heading");
    return slug;
}

QString HTMLRenderer::headingId(const MarkdownNodes &content)
{
    return registerHeadingSlug(headingSlug(MarkdownNode::plainTextOfNodes(content)));
}

QString HTMLRenderer::registerHeadingSlug(const QString &slug)
{
    m_headingSlugs.append(slug);
    const auto used = [this](const QString &id) { return m_usedIds.contains(id) || m_usedIdsBefore.contains(id); };
    QString id = slug;
    if (used(id)) {
        // Ids are only ever added during a render, so suffixes tried before for
        // this slug are still taken: go on from the last one instead of from 1
        // (a document with many equal headings would otherwise take quadratic time).
        auto last = m_nextIdSuffix.find(slug);
        if (last == m_nextIdSuffix.end())
            last = m_nextIdSuffix.insert(slug, m_nextIdSuffixBefore.value(slug, 0));
        int &suffix = *last;
        do {
            ++suffix;
            id = slug + QLatin1Char('-') + QString::number(suffix);
        } while (used(id));
    }
    m_usedIds.insert(id);
    return id;
}

HTMLRenderer::HeadingIds HTMLRenderer::headingIds() const
{
    if (m_usedIdsBefore.isEmpty() && m_nextIdSuffixBefore.isEmpty())
        return {m_headingSlugs, m_usedIds, m_nextIdSuffix};
    if (m_usedIds.isEmpty() && m_nextIdSuffix.isEmpty())
        return {m_headingSlugs, m_usedIdsBefore, m_nextIdSuffixBefore};
    HeadingIds state{m_headingSlugs, m_usedIdsBefore, m_nextIdSuffixBefore};
    state.usedIds.unite(m_usedIds);
    state.nextIdSuffix.insert(m_nextIdSuffix);
    return state;
}

void HTMLRenderer::beginBlocks(const HeadingIds &state)
{
    resetRenderState();
    m_headingSlugs = state.slugs;
    m_usedIdsBefore = state.usedIds;
    m_nextIdSuffixBefore = state.nextIdSuffix;
}

namespace {

// Every non-overlapping `open X close` with X a non-empty run free of `stop`,
// left to right, becomes `<tag>X</tag>`: the hand-written form of ==([^=]+)==
// and \^([^\^]+)\^.
// Wraps delimiter-enclosed runs in tags. A delimiter right after notAfter is
// no delimiter at all: footnote references ("[^1]") must stay out of
// superscripts, or "A[^1] and B[^2]" loses both references.
QString wrapDelimited(QStringView text, QStringView delimiter, QChar stop, QLatin1String openTag,
                      QLatin1String closeTag, QChar notAfter = QChar())
{
    QString out;
    qsizetype copied = 0;
    qsizetype i = 0;
    const qsizetype d = delimiter.size();
    while ((i = text.indexOf(delimiter, i)) >= 0) {
        const qsizetype innerStart = i + d;
        const qsizetype stopAt = text.indexOf(stop, innerStart);
        if (stopAt < 0)
            break;
        const auto follows = [&](qsizetype at) { return !notAfter.isNull() && at > 0 && text.at(at - 1) == notAfter; };
        if (stopAt == innerStart || text.mid(stopAt, d) != delimiter || follows(i) || follows(stopAt)) {
            ++i;
            continue;
        }
        if (out.isEmpty())
            out.reserve(text.size() + 32);
        out += text.mid(copied, i - copied);
        out += openTag;
        out += text.mid(innerStart, stopAt - innerStart);
        out += closeTag;
        i = stopAt + d;
        copied = i;
    }
    if (copied == 0)
        return text.toString();
    out += text.mid(copied);
    return out;
}

} // namespace

QString HTMLRenderer::renderInlineExtensions(const QString &escapedText)
{
    QString out;
    appendInlineExtensions(out, escapedText);
    return out;
}

void HTMLRenderer::appendInlineExtensions(QString &out, QStringView escaped)
{
    const bool mayHighlight = escaped.contains(QLatin1String("=="));
    const bool mayHaveCarets = escaped.count(QLatin1Char('^')) >= 1;
    if (!mayHighlight && !mayHaveCarets) {
        out += escaped;
        return;
    }
    QString text = mayHighlight ? wrapDelimited(escaped, u"==", QLatin1Char('='), QLatin1String("<mark>"),
                                                QLatin1String("</mark>"))
                                : escaped.toString();
    text = wrapDelimited(text, u"^", QLatin1Char('^'), QLatin1String("<sup>"), QLatin1String("</sup>"), QLatin1Char('['));

    // Footnote references: \[\^([^\]]+)\](?!:)
    qsizetype copied = 0;
    qsizetype i = 0;
    while ((i = text.indexOf(QLatin1String("[^"), i)) >= 0) {
        const qsizetype labelStart = i + 2;
        const qsizetype close = text.indexOf(QLatin1Char(']'), labelStart);
        if (close < 0)
            break;
        if (close == labelStart || (close + 1 < text.size() && text.at(close + 1) == QLatin1Char(':'))) {
            ++i;
            continue;
        }
        const QString label = text.mid(labelStart, close - labelStart);
        qsizetype number = m_footnoteReferences.indexOf(label);
        if (number < 0) {
            m_footnoteReferences.append(label);
            number = m_footnoteReferences.size() - 1;
        }
        out += QStringView(text).mid(copied, i - copied);
        out += QLatin1String("<sup class=\"footnote-ref\"><a href=\"#");
        out += idPrefix;
        out += QLatin1String("fn-");
        out += label;
        out += QLatin1String("\" id=\"");
        out += idPrefix;
        out += QLatin1String("fnref-");
        out += label;
        out += QLatin1String("\">[");
        out += QString::number(number + 1);
        out += QLatin1String("]</a></sup>");
        i = close + 1;
        copied = i;
    }
    out += QStringView(text).mid(copied);
}
