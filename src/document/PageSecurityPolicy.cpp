#include "document/PageSecurityPolicy.h"

#include <QByteArray>
#include <QRandomGenerator>

#include <array>
#include <optional>

namespace {

qsizetype indexOfHeadEnd(const QString &html)
{
    qsizetype from = 0;
    while (true) {
        const qsizetype at = html.indexOf(QLatin1String("<head"), from, Qt::CaseInsensitive);
        if (at < 0)
            return -1;
        const qsizetype after = at + 5;
        if (after < html.size() && (html.at(after) == QLatin1Char('>') || html.at(after).isSpace())) {
            const qsizetype close = html.indexOf(QLatin1Char('>'), after);
            return close < 0 ? -1 : close + 1;
        }
        from = after;
    }
}

qsizetype indexAfterDoctype(const QString &html)
{
    const QString trimmedStart = html.left(64).trimmed();
    if (!trimmedStart.startsWith(QLatin1String("<!doctype"), Qt::CaseInsensitive))
        return 0;
    const qsizetype close = html.indexOf(QLatin1Char('>'));
    return close < 0 ? 0 : close + 1;
}

// What every policy of ours forbids: plugins, forms, a base address, frames,
// and any script but the page's own.
QString commonRules(const QString &nonce)
{
    return QStringLiteral("script-src 'nonce-%1'; connect-src 'none'; frame-src 'none'; child-src 'none'; "
                          "worker-src 'none'; object-src 'none'; form-action 'none'; base-uri 'none'")
        .arg(nonce);
}

const QLatin1String PolicyMetaStart("<meta http-equiv=\"Content-Security-Policy\" content=\"");

QString withPolicyMetaAt(const QString &html, qsizetype at, const QString &policy)
{
    const QString meta = PolicyMetaStart + policy + QLatin1String("\">");
    QString page;
    page.reserve(html.size() + meta.size());
    page += QStringView(html).left(at);
    page += meta;
    page += QStringView(html).mid(at);
    return page;
}

// The nonce of the policy the program put first into a page's head, if any.
std::optional<QString> existingNonce(const QString &html)
{
    const qsizetype head = indexOfHeadEnd(html);
    if (head < 0 || !QStringView(html).mid(head).startsWith(PolicyMetaStart))
        return std::nullopt;
    const qsizetype policyEnd = html.indexOf(QLatin1Char('"'), head + PolicyMetaStart.size());
    const QLatin1String marker("script-src 'nonce-");
    const qsizetype at = html.indexOf(marker, head);
    if (policyEnd < 0 || at < 0 || at > policyEnd)
        return std::nullopt;
    const qsizetype start = at + marker.size();
    const qsizetype end = html.indexOf(QLatin1Char('\''), start);
    if (end < 0 || end > policyEnd)
        return std::nullopt;
    return html.mid(start, end - start);
}

} // namespace

namespace PageSecurityPolicy {

QString newNonce()
{
    std::array<quint32, 4> words;
    QRandomGenerator::system()->fillRange(words.data(), words.size());
    return QString::fromLatin1(
        QByteArray(reinterpret_cast<const char *>(words.data()), int(words.size() * sizeof(quint32))).toBase64());
}

QString servedPolicy(const QString &nonce)
{
    return QStringLiteral("default-src 'none'; img-src tallowpress: data: blob: http: https:; "
                          "media-src tallowpress: data: blob:; style-src tallowpress: data: 'unsafe-inline'; "
                          "font-src tallowpress: data:; ")
        + commonRules(nonce);
}

QString servedOfflinePolicy(const QString &nonce)
{
    return QStringLiteral("default-src 'none'; img-src tallowpress: data: blob:; "
                          "media-src tallowpress: data: blob:; style-src tallowpress: data: 'unsafe-inline'; "
                          "font-src tallowpress: data:; ")
        + commonRules(nonce);
}

QString exportedPolicy(const QString &nonce)
{
    // Remote images stay: READMEs show their badges. Style sheets, fonts and
    // media travel inside the page.
    return QStringLiteral("default-src 'none'; img-src data: blob: http: https:; media-src data: blob:; "
                          "style-src 'unsafe-inline'; font-src data:; ")
        + commonRules(nonce);
}

QString withPolicy(const QString &html, const QString &policy)
{
    qsizetype at = indexOfHeadEnd(html);
    if (at < 0)
        at = indexAfterDoctype(html);
    return withPolicyMetaAt(html, at, policy);
}

namespace {

// Where a comment starting at `at` ("<!--") ends, as the browser's tokenizer
// ends it: "<!-->" and "<!--->" are whole comments, and "--!>" ends one as
// "-->" does. -1 when it runs to the end of the text.
qsizetype commentEnd(const QString &html, qsizetype at)
{
    const QStringView rest = QStringView(html).mid(at + 4);
    if (rest.startsWith(u'>'))
        return at + 5;
    if (rest.startsWith(QLatin1String("->")))
        return at + 6;
    const qsizetype plain = html.indexOf(QLatin1String("-->"), at + 4);
    const qsizetype bang = html.indexOf(QLatin1String("--!>"), at + 4);
    if (plain < 0 && bang < 0)
        return -1;
    if (bang < 0 || (plain >= 0 && plain < bang))
        return plain + 3;
    return bang + 4;
}

} // namespace

QString withPolicyAtStart(const QString &html, const QString &policy)
{
    // Past a byte order mark, blanks and comments, to a document type if one
    // comes next: the page keeps its mode. Comments end where the browser
    // ends them; without a document type after them the policy goes first of
    // all, before the comments too.
    // Only a byte order mark at the very start is no character of the page,
    // and only ASCII blanks are passed over before the document type.
    const auto isBlank = [](QChar c) {
        return c == u' ' || c == u'\t' || c == u'\n' || c == u'\r' || c == u'\f';
    };
    qsizetype at = html.startsWith(QChar(0xFEFF)) ? 1 : 0;
    const qsizetype n = html.size();
    while (true) {
        while (at < n && isBlank(html.at(at)))
            ++at;
        if (!QStringView(html).mid(at).startsWith(QLatin1String("<!--")))
            break;
        const qsizetype end = commentEnd(html, at);
        if (end < 0)
            break;
        at = end;
    }
    qsizetype insertAt = 0;
    if (QStringView(html).mid(at).startsWith(QLatin1String("<!doctype"), Qt::CaseInsensitive)) {
        const qsizetype close = html.indexOf(QLatin1Char('>'), at);
        if (close >= 0)
            insertAt = close + 1;
    }
    return withPolicyMetaAt(html, insertAt, policy);
}

QString withScriptNonce(const QString &html, const QString &nonce, qsizetype from, qsizetype to)
{
    static const QLatin1String plain("<script>");
    const QString stamped = QLatin1String("<script nonce=\"") + nonce + QLatin1String("\">");
    QString page;
    page.reserve(html.size() + 256);
    qsizetype position = 0;
    for (qsizetype at = html.indexOf(plain); at >= 0; at = html.indexOf(plain, at + plain.size())) {
        if (at >= from && at < to) {
            at = to - plain.size();
            continue;
        }
        page += QStringView(html).mid(position, at - position);
        page += stamped;
        position = at + plain.size();
    }
    page += QStringView(html).mid(position);
    return page;
}

QString withScriptNonceOutsideArticle(const QString &html, const QString &nonce)
{
    const qsizetype start = html.indexOf(QLatin1String("<article"));
    if (start < 0)
        return withScriptNonce(html, nonce, html.size(), html.size());
    const qsizetype end = html.lastIndexOf(QLatin1String("</article>"));
    return withScriptNonce(html, nonce, start, end < start ? html.size() : end);
}

QString securedServedPage(const QString &html)
{
    // A page made to be saved carries a policy and a nonce of its own: shown
    // here, its scripts keep that nonce, so that both policies let them run.
    const QString nonce = existingNonce(html).value_or(newNonce());
    return withPolicy(withScriptNonceOutsideArticle(html, nonce), servedPolicy(nonce));
}

} // namespace PageSecurityPolicy
