#include "document/HTMLPostProcessor.h"

#include "document/EmbedRenderer.h"
#include "document/HTMLEntities.h"
#include "document/HTMLRenderer.h"
#include "document/HtmlSanitizer.h"
#include "document/MathSpans.h"
#include "platform/PageAssets.h"
#include "platform/TextTrim.h"

#include <QList>
#include <QRegularExpression>
#include <QStringMatcher>
#include <QStringList>

namespace {

using Match = QRegularExpressionMatch;

QRegularExpression compiled(const QString &pattern, QRegularExpression::PatternOptions options = {})
{
    // Unicode classes so that \w and \s mean what they mean for the text's
    // letters and spaces, not only ASCII.
    QRegularExpression re(pattern, options | QRegularExpression::UseUnicodePropertiesOption);
    re.optimize();
    return re;
}

// Walks the text once, forward, up to each position a guard asks about, and
// keeps what the guards of the passes need to know about the text before it:
// the "<pre", "</pre", "<code" and "</code" elements and the last "<" and ">"
// (a formula's marks count as these: nothing is made inside a formula).
// (The guards ask at the start of a match, which is never inside one of these
// element names.) Sweeping forward once keeps a pass linear on a large page.
class PrefixScanner
{
public:
    enum class Closings { ignored, tracked };

    explicit PrefixScanner(const QString &text, Closings closings = Closings::ignored)
        : m_text(text)
        , m_tracksClosings(closings == Closings::tracked)
    {
    }

    void advanceTo(qsizetype position)
    {
        const QChar *chars = m_text.constData();
        if (!m_tracksClosings) {
            // Only elements matter: jump from "<" to "<". The next "<" is
            // remembered, so that asking at many positions before it (a long
            // paragraph of formulas) searches the text once, not once a time.
            if (m_nextOpening == NotSearched || (m_nextOpening >= 0 && m_nextOpening < m_scanned))
                m_nextOpening = m_text.indexOf(QLatin1Char('<'), m_scanned);
            while (m_nextOpening >= 0 && m_nextOpening < position) {
                const qsizetype at = m_nextOpening;
                m_scanned = at;
                m_lastOpening = at;
                element(QStringView(chars + at, m_text.size() - at));
                m_nextOpening = m_text.indexOf(QLatin1Char('<'), at + 1);
            }
            m_scanned = qMax(m_scanned, position);
            return;
        }
        for (; m_scanned < position; ++m_scanned) {
            const QChar c = chars[m_scanned];
            if (c == QLatin1Char('>') || c == MathSpans::close) {
                m_lastClosing = m_scanned;
            } else if (c == QLatin1Char('<')) {
                m_lastOpening = m_scanned;
                element(QStringView(chars + m_scanned, m_text.size() - m_scanned));
            } else if (c == MathSpans::open) {
                m_lastOpening = m_scanned;
            }
        }
    }

    qsizetype preOpenings = 0;     // "<pre"
    qsizetype preClosings = 0;     // "</pre"
    qsizetype codeOpenings = 0;    // "<code"
    qsizetype codeClosings = 0;    // "</code"
    qsizetype lastCodeOpening = -1;
    qsizetype lastCodeClosing = -1; // start of the last whole "</code>"

    qsizetype lastOpening() const { return m_lastOpening; }
    qsizetype lastClosing() const { return m_lastClosing; }

private:
    void element(QStringView rest)
    {
        if (rest.size() < 4)
            return;
        const QChar next = rest.at(1) == QLatin1Char('/') ? rest.at(2) : rest.at(1);
        if (next != QLatin1Char('p') && next != QLatin1Char('c'))
            return;
        if (rest.startsWith(u"<pre")) {
            ++preOpenings;
        } else if (rest.startsWith(u"</pre")) {
            ++preClosings;
        } else if (rest.startsWith(u"<code")) {
            ++codeOpenings;
            lastCodeOpening = m_scanned;
        } else if (rest.startsWith(u"</code")) {
            ++codeClosings;
            if (rest.startsWith(u"</code>"))
                lastCodeClosing = m_scanned;
        }
    }

    static constexpr qsizetype NotSearched = -2;

    const QString &m_text;
    const bool m_tracksClosings;
    qsizetype m_scanned = 0;
    // The first "<" at or after the scanned prefix; -1 when there is none.
    qsizetype m_nextOpening = NotSearched;
    qsizetype m_lastOpening = -1;
    qsizetype m_lastClosing = -1;
};

// The count test over a growing prefix.
class InsidePreOrCode
{
public:
    explicit InsidePreOrCode(const QString &text)
        : m_scanner(text)
    {
    }

    bool operator()(qsizetype prefixEnd)
    {
        m_scanner.advanceTo(prefixEnd);
        return m_scanner.preClosings < m_scanner.preOpenings || m_scanner.codeClosings < m_scanner.codeOpenings;
    }

private:
    PrefixScanner m_scanner;
};

// The last-code test: a match is allowed unless the last "<code" before it is
// still open (no "</code>" after it).
class OutsideLastCode
{
public:
    explicit OutsideLastCode(const QString &text)
        : m_scanner(text)
    {
    }

    bool operator()(qsizetype prefixEnd)
    {
        m_scanner.advanceTo(prefixEnd);
        return m_scanner.codeOpenings == 0 || m_scanner.lastCodeClosing > m_scanner.lastCodeOpening;
    }

private:
    PrefixScanner m_scanner;
};

// A match that starts or ends inside a tag (between its "<" and ">", attribute
// values included) or inside a formula is left alone: markup put there would
// end the attribute and turn text into markup, or break the TeX. Asked with ascending positions, as the driver
// visits matches.
class OutsideTags
{
public:
    explicit OutsideTags(const QString &text)
        : m_scanner(text, PrefixScanner::Closings::tracked)
    {
    }

    bool operator()(const Match &m)
    {
        return outsideAt(m.capturedStart()) && outsideAt(m.capturedEnd());
    }

private:
    bool outsideAt(qsizetype position)
    {
        m_scanner.advanceTo(position);
        return m_scanner.lastOpening() < 0 || m_scanner.lastClosing() > m_scanner.lastOpening();
    }

    PrefixScanner m_scanner;
};

// Whether the text holds the literal at all, so that a pass whose marker is
// absent steps aside at once. Short markers start with a character that is rare
// in HTML ("$", "!", "[") and are found by that character; longer ones with a
// skip table.
bool holds(const QString &text, QStringView literal)
{
    if (literal.size() <= 3) {
        const QChar first = literal.front();
        for (qsizetype at = text.indexOf(first); at >= 0; at = text.indexOf(first, at + 1)) {
            if (QStringView(text).mid(at).startsWith(literal))
                return true;
        }
        return false;
    }
    return QStringMatcher(literal).indexIn(text) >= 0;
}

// The match driver shared by every pattern pass: all matches of the snapshot are
// collected first, the guard sees them front to back (it reads only the
// snapshot), the replacements are built from the last match to the first, and
// the result is assembled in one go instead of rebuilding the text per match.
template <typename Guard, typename Replace>
QString runPass(const QString &text, const QRegularExpression &re, Guard guard, Replace replace)
{
    if (!re.isValid())
        return text;
    QList<Match> matches;
    for (auto it = re.globalMatch(text); it.hasNext();)
        matches.append(it.next());
    if (matches.isEmpty())
        return text;

    QList<bool> accepted(matches.size());
    for (qsizetype i = 0; i < matches.size(); ++i)
        accepted[i] = guard(matches.at(i));

    QStringList replacements(matches.size());
    qsizetype grows = 0;
    for (qsizetype i = matches.size() - 1; i >= 0; --i) {
        if (!accepted.at(i))
            continue;
        replacements[i] = replace(matches.at(i));
        grows += replacements.at(i).size() - matches.at(i).capturedLength();
    }

    QString result;
    result.reserve(text.size() + qMax<qsizetype>(grows, 0));
    qsizetype position = 0;
    for (qsizetype i = 0; i < matches.size(); ++i) {
        if (!accepted.at(i))
            continue;
        const Match &m = matches.at(i);
        result += QStringView(text).mid(position, m.capturedStart() - position);
        result += replacements.at(i);
        position = m.capturedEnd();
    }
    result += QStringView(text).mid(position);
    return result;
}

const auto noGuard = [](const Match &) { return true; };

constexpr QStringView markerStart = u"<!--PRE_BLOCK_";
constexpr QStringView markerEnd = u"-->";

QString marker(qsizetype position)
{
    return markerStart.toString() + QString::number(position) + markerEnd.toString();
}

// Pass 1: every <pre> element waits as a marker; the last element gets 0.
// So does every style sheet: its text is CSS, where "#name" is a selector and
// "$" or "[[" mean nothing, and no pass may turn it into markup. (Whatever
// keeps a sheet reached this point whole, with its end tag.)
QString protectPreformatted(const QString &text, QStringList &preBlocks)
{
    if (!holds(text, u"<pre") && !text.contains(QLatin1String("<style"), Qt::CaseInsensitive))
        return text;
    static const QRegularExpression re =
        compiled(QStringLiteral("<pre[^>]*>.*?</pre>|<(?i:style)(?=[\\s/>])[^>]*>.*?</(?i:style)(?=[\\s/>])[^>]*>"),
                 QRegularExpression::DotMatchesEverythingOption);
    return runPass(text, re, noGuard, [&preBlocks](const Match &m) {
        preBlocks.append(m.captured(0));
        return marker(preBlocks.size() - 1);
    });
}

// Pass 4. The output of an embed is protected like a <pre> element: it is a
// finished page fragment (a nested render ran every pass over it already), and
// running the later passes over it again would wrap its tags twice and turn
// "#include" in its code into tags.
// `render` gives the HTML of an embed by its name.
template <typename Render>
QString embeds(const QString &text, const Render &render, QStringList &preBlocks)
{
    if (!holds(text, u"![["))
        return text;
    static const QRegularExpression re = compiled(QStringLiteral(R"(!\[\[([^\]]+?)\]\])"));
    OutsideLastCode outside(text);
    OutsideTags outsideTags(text);
    return runPass(
        text, re, [&](const Match &m) { return outsideTags(m) && outside(m.capturedStart()); },
        [&render, &preBlocks](const Match &m) {
            preBlocks.append(render(m.captured(1)));
            return marker(preBlocks.size() - 1);
        });
}

QString youTubeCard(const QString &url, const QString &label)
{
    // The address travels in an attribute; the preview's own script opens it
    // on a click (pages run no inline handlers). The label is HTML text of the
    // document already.
    return PageAssets::filled(PageAssets::text(QLatin1StringView("youtube-card.html")),
                              {{QLatin1StringView("URL"), HTMLRenderer::escapeHTML(url)},
                               {QLatin1StringView("LABEL"), label}});
}

QString youTubeCards(const QString &text)
{
    if (!holds(text, u"youtu"))
        return text;
    static const QRegularExpression re = compiled(QStringLiteral(
        R"re(<a[^>]*href="(https?://(?:www\.)?(?:youtube\.com/watch\?v=|youtu\.be/)([\w-]+)[^"]*)"[^>]*>([^<]*)</a>)re"));
    return runPass(text, re, noGuard, [](const Match &m) {
        QString label = trimSpacesAndTabs(m.capturedView(3));
        if (label.isEmpty())
            label = m.captured(2);
        // The attribute value as written is HTML text; the page reads it back plain.
        return youTubeCard(unescapeHTML(m.captured(1)), label);
    });
}

// Passes 6 and 7: [[target|alias]] first, then [[target]]; the link reads the
// group `labelGroup` of the match. The target goes into an attribute: text from
// the emitters is escaped already, but raw HTML of the document is not, and a
// quote there would end the attribute; so it is escaped again from its plain
// form (which leaves escaped text as it was). A target is always a note's
// path relative to the page, never a web address or a script.
QString wikilinks(const QString &text, const QRegularExpression &re, int labelGroup)
{
    if (!holds(text, u"[["))
        return text;
    OutsideLastCode outside(text);
    OutsideTags outsideTags(text);
    return runPass(
        text, re, [&](const Match &m) { return outsideTags(m) && outside(m.capturedStart()); },
        [labelGroup](const Match &m) {
            const QString target = HtmlSanitizer::relativeReference(
                MathSpans::withoutMarks(unescapeHTML(m.captured(1))) + QLatin1StringView(".md"));
            return QLatin1StringView("<a class=\"wikilink\" href=\"") + HTMLRenderer::escapeHTML(target)
                + QLatin1StringView("\">") + m.captured(labelGroup) + QLatin1StringView("</a>");
        });
}

QString aliasWikilinks(const QString &text)
{
    static const QRegularExpression re = compiled(QStringLiteral(R"(\[\[([^\]|]+?)\|([^\]]+?)\]\])"));
    return wikilinks(text, re, 2);
}

QString plainWikilinks(const QString &text)
{
    static const QRegularExpression re = compiled(QStringLiteral(R"(\[\[([^\]]+?)\]\])"));
    return wikilinks(text, re, 1);
}

QString tags(const QString &text)
{
    if (!text.contains(QLatin1Char('#')))
        return text;
    static const QRegularExpression re = compiled(QStringLiteral(R"((?<=[\s>])#([a-zA-Z][a-zA-Z0-9_/-]*))"));
    PrefixScanner angles(text, PrefixScanner::Closings::tracked);
    auto guard = [&](const Match &m) {
        const QStringView name = m.capturedView(1);
        const qsizetype length = name.size();
        if (HTMLPostProcessor::isAllHexDigits(name) && (length == 3 || length == 4 || length == 6 || length == 8))
            return false;
        const qsizetype start = m.capturedStart();
        if (start >= 2) {
            const QChar before = text.at(start - 2);
            if (before == QLatin1Char(':') || before == QLatin1Char(';'))
                return false;
        }
        angles.advanceTo(start);
        if (angles.lastOpening() < 0)
            return true;
        return angles.lastClosing() > angles.lastOpening();
    };
    return runPass(text, re, guard, [](const Match &m) {
        return QLatin1StringView("<span class=\"tag\">#") + m.captured(1) + QLatin1StringView("</span>");
    });
}

// The title is the rest of the first line of the quote's first paragraph; the
// rest of that paragraph (a callout written as "[!note] Title", a line break,
// then the body) opens the content.
QString callouts(const QString &text)
{
    if (!holds(text, u"[!"))
        return text;
    static const QRegularExpression re = compiled(
        QStringLiteral(R"(<blockquote[^>]*>\s*<p[^>]*>\[!(\w+)\][-+]?[ \t]*(.*?)</p>\s*(.*?)</blockquote>)"),
        QRegularExpression::DotMatchesEverythingOption);
    return runPass(text, re, noGuard, [](const Match &m) {
        const QString type = m.captured(1).toLower();
        const QStringView paragraph = m.capturedView(2);
        const qsizetype lineEnd = paragraph.indexOf(QLatin1Char('\n'));
        QStringView titleLine = lineEnd < 0 ? paragraph : paragraph.left(lineEnd);
        if (titleLine.endsWith(QLatin1String("<br>")))
            titleLine.chop(4);
        QString title = trimSpacesAndTabs(titleLine);
        if (title.isEmpty() && !type.isEmpty())
            title = type.at(0).toUpper() + type.mid(1);
        QString content;
        const QStringView rest = lineEnd < 0 ? QStringView() : paragraph.mid(lineEnd + 1).trimmed();
        if (!rest.isEmpty())
            content = QLatin1StringView("<p>") + rest.toString() + QLatin1StringView("</p>\n");
        content += m.capturedView(3).trimmed();
        return QLatin1StringView("<div class=\"callout callout-") + type + QLatin1StringView("\">\n")
            + QLatin1StringView("<div class=\"callout-title\">") + HTMLPostProcessor::calloutIcon(type)
            + QLatin1Char(' ') + title + QLatin1StringView("</div>\n") + QLatin1StringView("<div class=\"callout-content\">")
            + content.trimmed() + QLatin1StringView("</div>\n</div>");
    });
}

QString dataviewCards(const QString &text)
{
    const QLatin1StringView plainOpening("<code class=\"language-dataview\">");
    if (!holds(text, u"<code class=\"language-dataview\""))
        return text;
    QString result = text;
    result.replace(plainOpening, QLatin1StringView("<code class=\"language-dataview\" style=\"color:#a9c7ff;\">"));
    static const QRegularExpression re =
        compiled(QStringLiteral(R"(<pre><code class="language-dataview"[^>]*>(.*?)</code></pre>)"),
                 QRegularExpression::DotMatchesEverythingOption);
    return runPass(result, re, noGuard, [](const Match &m) {
        return QStringLiteral("<div class=\"embed-link\" style=\"font-family:monospace;font-size:11px;\">"
                              "\u2699\uFE0F Dataview Query<br><span style=\"opacity:0.6\">")
            + m.captured(1) + QLatin1StringView("</span></div>");
    });
}

// Passes 2 and 3. The parser found the formulas in the Markdown source and
// the emitters wrote each as written (dollar signs included, escaped once)
// between MathSpans::open and MathSpans::close; the passes in between leave
// them alone. "$$…$$" becomes a display element, "$…$" an inline one, holding
// the TeX. A formula inside a <pre> or <code> element stays as written.
void appendFormula(QString &out, QStringView written, bool insideCode)
{
    if (insideCode) {
        out += written;
        return;
    }
    const bool display = written.startsWith(u"$$") && written.size() >= 4;
    const qsizetype delimiter = display ? 2 : 1;
    out += display ? QLatin1StringView("<div class=\"math-display\">") : QLatin1StringView("<span class=\"math-inline\">");
    out += written.mid(delimiter, qMax<qsizetype>(written.size() - 2 * delimiter, 0));
    out += display ? QLatin1StringView("</div>") : QLatin1StringView("</span>");
}

// Pass 11, with the formulas of passes 2 and 3 made in the same sweep (one
// rebuild of a large page instead of two): every marker that names an entry
// gets the entry back, every formula its element. Entries are not searched
// for markers again: a marker inside a restored element is text the user
// wrote there; a formula inside one stays as written.
QString finish(const QString &text, const QStringList &preBlocks)
{
    const bool hasMarkers = !preBlocks.isEmpty() && holds(text, markerStart);
    const bool hasFormulas = text.contains(MathSpans::open);
    if (!hasMarkers && !hasFormulas)
        return text;
    qsizetype entriesSize = 0;
    for (const QString &entry : preBlocks)
        entriesSize += entry.size();
    QString result;
    result.reserve(text.size() + entriesSize + (hasFormulas ? text.size() / 4 : 0));
    InsidePreOrCode inside(text);
    qsizetype position = 0;
    qsizetype found = 0;
    // The next marker and formula from `found` on, each searched again only
    // once `found` has passed it: the text is searched once for each.
    qsizetype marker = -2;
    qsizetype formula = -2;
    while (found < text.size()) {
        if (marker != -1 && marker < found)
            marker = hasMarkers ? text.indexOf(markerStart, found) : -1;
        if (formula != -1 && formula < found)
            formula = hasFormulas ? text.indexOf(MathSpans::open, found) : -1;
        if (marker < 0 && formula < 0)
            break;
        if (formula >= 0 && (marker < 0 || formula < marker)) {
            const qsizetype end = text.indexOf(MathSpans::close, formula + 1);
            if (end < 0)
                break;
            result += QStringView(text).mid(position, formula - position);
            appendFormula(result, QStringView(text).mid(formula + 1, end - formula - 1), inside(formula));
            position = found = end + 1;
            continue;
        }
        qsizetype digitsEnd = marker + markerStart.size();
        while (digitsEnd < text.size() && text.at(digitsEnd).isDigit() && text.at(digitsEnd).unicode() < 128)
            ++digitsEnd;
        const QStringView digits = QStringView(text).mid(marker + markerStart.size(), digitsEnd - marker - markerStart.size());
        bool ok = false;
        const qsizetype number = digits.toLongLong(&ok);
        if (digits.isEmpty() || (digits.size() > 1 && digits.at(0) == QLatin1Char('0'))
            || !QStringView(text).mid(digitsEnd).startsWith(markerEnd) || !ok || number >= preBlocks.size()) {
            found = marker + 1;
            continue;
        }
        result += QStringView(text).mid(position, marker - position);
        result += MathSpans::withoutMarks(preBlocks.at(number));
        position = found = digitsEnd + markerEnd.size();
    }
    result += QStringView(text).mid(position);
    return result;
}

} // namespace

namespace HTMLPostProcessor {

QString postProcess(const QString &fragment, const EmbedRenderer &embedRenderer)
{
    return postProcess(fragment, [&embedRenderer](const QString &name) { return embedRenderer.render(name); });
}

QString postProcess(const QString &fragment, const std::function<QString(const QString &name)> &embed)
{
    QStringList preBlocks;
    QString text = protectPreformatted(fragment, preBlocks);
    text = embeds(text, embed, preBlocks);
    text = youTubeCards(text);
    text = aliasWikilinks(text);
    text = plainWikilinks(text);
    text = tags(text);
    text = callouts(text);
    text = dataviewCards(text);
    return finish(text, preBlocks);
}

QStringList embedNames(const QString &fragment)
{
    if (!fragment.contains(QLatin1String("![[")))
        return {};
    QStringList names;
    QStringList preBlocks;
    embeds(protectPreformatted(fragment, preBlocks),
           [&names](const QString &name) {
               names.append(name);
               return QString();
           },
           preBlocks);
    return names;
}

bool isInsidePreOrCode(QStringView prefix)
{
    const auto count = [prefix](QLatin1StringView needle) { return prefix.count(needle); };
    return count(QLatin1StringView("</pre")) < count(QLatin1StringView("<pre"))
        || count(QLatin1StringView("</code")) < count(QLatin1StringView("<code"));
}

QString calloutIcon(const QString &type)
{
    static const QList<std::pair<QStringList, QString>> icons{
        {{QStringLiteral("note")}, QStringLiteral("\U0001F4DD")},
        {{QStringLiteral("tip"), QStringLiteral("hint")}, QStringLiteral("\U0001F4A1")},
        {{QStringLiteral("important")}, QStringLiteral("\u2757")},
        {{QStringLiteral("warning"), QStringLiteral("caution"), QStringLiteral("attention")},
         QStringLiteral("\u26A0\uFE0F")},
        {{QStringLiteral("danger"), QStringLiteral("error")}, QStringLiteral("\U0001F534")},
        {{QStringLiteral("info")}, QStringLiteral("\u2139\uFE0F")},
        {{QStringLiteral("success"), QStringLiteral("check"), QStringLiteral("done")}, QStringLiteral("\u2705")},
        {{QStringLiteral("question"), QStringLiteral("help"), QStringLiteral("faq")}, QStringLiteral("\u2753")},
        {{QStringLiteral("quote"), QStringLiteral("cite")}, QStringLiteral("\U0001F4AC")},
        {{QStringLiteral("example")}, QStringLiteral("\U0001F4CB")},
        {{QStringLiteral("bug")}, QStringLiteral("\U0001F41B")},
        {{QStringLiteral("abstract"), QStringLiteral("summary"), QStringLiteral("tldr")},
         QStringLiteral("\U0001F4C4")},
    };
    for (const auto &[types, icon] : icons) {
        if (types.contains(type))
            return icon;
    }
    return QStringLiteral("\U0001F4CC");
}

bool isAllHexDigits(QStringView text)
{
    for (const QChar c : text) {
        const char16_t u = c.unicode();
        const bool hex = (u >= '0' && u <= '9') || (u >= 'a' && u <= 'f') || (u >= 'A' && u <= 'F');
        if (!hex)
            return false;
    }
    return true;
}

} // namespace HTMLPostProcessor
