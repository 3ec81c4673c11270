#include "preview/PreviewPageScripts.h"

#include "document/DocumentTheme.h"
#include "document/HTMLPageWrapper.h"
#include "document/PageSecurityPolicy.h"
#include "document/ThemeManager.h"
#include "platform/PageAssets.h"

#include <QFile>
#include <QHash>
#include <QLocale>

#include <algorithm>
#include <cmath>

namespace PreviewPageScripts {
namespace {

// A style element of the page made from a style sheet of resources/pages.
QString styleElement(QLatin1StringView fileName)
{
    return QLatin1String("<style>") + PageAssets::text(fileName) + QLatin1String("</style>\n");
}

// A script element of the page made from a script of resources/pages.
QString scriptElement(QLatin1StringView fileName)
{
    return QLatin1String("<script>\n") + PageAssets::text(fileName) + QLatin1String("\n</script>");
}

// A function expression of resources/pages called with `arguments`.
QString call(QLatin1StringView fileName, const QString &arguments)
{
    return PageAssets::text(fileName) + u'(' + arguments + u')';
}

// No script source at all: default-src stands for it. Files come from the
// document's own folder (the only folder the page is served from) or inline.
const QString DocumentPagePolicy = QStringLiteral(
    "default-src 'none'; img-src tallowpress: data:; media-src tallowpress: data:; "
    "style-src tallowpress: data: 'unsafe-inline'; font-src tallowpress: data:; connect-src 'none'; "
    "frame-src 'none'; child-src 'none'; worker-src 'none'; object-src 'none'; form-action 'none'; "
    "base-uri 'none'");

QString readQtWebChannelScript()
{
    QFile file(QStringLiteral(":/qtwebchannel/qwebchannel.js"));
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return QString::fromUtf8(file.readAll());
}

} // namespace

QString injectedBlock(bool scrollPastEnd)
{
    // Scroll synchronisation both ways and the in-place body update. It comes
    // first: the style sheets after it are the page's own, which an update in
    // place keeps, while the note's own sheets come and go with its markup.
    QString block = PageAssets::filled(scriptElement(QLatin1StringView("preview-update.js")),
                                       {{QLatin1StringView("RUN_MIN_BLOCKS"), QString::number(LongArticleBlocks)},
                                        {QLatin1StringView("RUN_BLOCKS"), QString::number(RunBlocks)}});
    block += QLatin1Char('\n');
    if (scrollPastEnd) {
        block += QLatin1String("<style>:root { --scroll-past-end: 70vh; } ");
        block += PageAssets::text(QLatin1StringView("preview-scroll-past-end.css"));
        block += QLatin1String("</style>");
    } else {
        block += QLatin1String("<style>:root { --scroll-past-end: 0px; }</style>");
    }
    block += QLatin1Char('\n');
    // The page's scroll bars take the page's own background and a neutral
    // thumb, so a dark theme never shows the engine's light scroll bar (and a
    // light one keeps a light bar).
    block += styleElement(QLatin1StringView("preview-scrollbars.css"));
    // A word with no break chance in it (a long address) wraps at the pane's
    // edge instead of running past it.
    block += styleElement(QLatin1StringView("preview-long-words.css"));
    // The runs a long article's blocks are grouped in (see the update script).
    block += styleElement(QLatin1StringView("preview-block-runs.css"));
    // The pieces a long paragraph is shown in (see LongParagraphs): laid out
    // only near the view, a little room at their sides for what overhangs.
    block += styleElement(QLatin1StringView("preview-long-paragraphs.css"));
    // Clicks on and hovers over the wikilinks the renderer made go to the
    // program; the hover card the program answers with is its own.
    block += scriptElement(QLatin1StringView("preview-wikilinks.js"));
    block += scriptElement(QLatin1StringView("preview-math.js"));
    // Embedded PDFs ask for their pages' pictures near the view only.
    block += scriptElement(QLatin1StringView("embed-pdf-pages.js"));
    return block;
}

QString injectPreviewAssets(const QString &html, bool scrollPastEnd)
{
    const QString block = injectedBlock(scrollPastEnd);
    // The last end tag is the page's own: a note's markup may hold one too,
    // and what stands before the page's is the note's.
    const qsizetype at = html.lastIndexOf(QLatin1String("</body>"), -1, Qt::CaseInsensitive);
    if (at < 0)
        return html + block;
    QString page;
    page.reserve(html.size() + block.size());
    page += QStringView(html).left(at);
    page += block;
    page += QStringView(html).mid(at);
    return page;
}

QString parkedLongArticle(const PreviewBlockDiff::PageBlocks &blocks)
{
    const QString &page = blocks.page;
    const qsizetype count = blocks.blocks.size();
    QString out;
    out.reserve(blocks.contentStart + (page.size() - blocks.contentStart) * 4 / 3 + count * 4);
    out += QStringView(page).left(blocks.contentStart);
    // Each run takes the text from its first block to the next run's first
    // block, so that what lies between blocks travels with them.
    for (qsizetype first = 0; first < count;) {
        qsizetype next = first + 1;
        while (next < count && next - first < RunBlocks
               && blocks.blocks[next].first - blocks.blocks[first].first < RunCharacters)
            ++next;
        const qsizetype from = first == 0 ? blocks.contentStart : blocks.blocks[first].first;
        const qsizetype to = next < count ? blocks.blocks[next].first : blocks.contentEnd;
        out += QStringLiteral("<div class=\"tp-run\" data-tp-blocks=\"%1\"><script type=\"text/x-tp-run\">")
                   .arg(next - first);
        out += base64UTF8(page.mid(from, to - from));
        out += QLatin1String("</script></div>");
        first = next;
    }
    out += QStringView(page).mid(blocks.contentEnd);
    return out;
}

bool isLongArticle(const PreviewBlockDiff::PageBlocks &blocks)
{
    return blocks.blocks.size() >= LongArticleBlocks
        || (blocks.blocks.size() > 1 && blocks.contentEnd - blocks.contentStart >= LongArticleCharacters);
}

size_t styleHash(const QString &html)
{
    const QLatin1String open("<style>");
    const qsizetype start = html.indexOf(open);
    if (start < 0)
        return 0;
    const qsizetype contentStart = start + open.size();
    const qsizetype end = html.indexOf(QLatin1String("</style>"), contentStart);
    if (end < 0)
        return 0;
    return qHash(QStringView(html).mid(contentStart, end - contentStart));
}

QString contentSecurityPolicy()
{
    return QLatin1String("<meta http-equiv=\"Content-Security-Policy\" content=\"") + DocumentPagePolicy
        + QLatin1String("\">");
}

QString withContentSecurityPolicy(const QString &html)
{
    // Before anything of the document's own, so that nothing it holds is
    // read before the policy (a policy met in the body counts for nothing).
    // A policy a document brings of its own can only narrow this one further.
    return PageSecurityPolicy::withPolicyAtStart(html, DocumentPagePolicy);
}

QString hoverCardScript()
{
    static const QString themeStyle = [] {
        const DocumentTheme &theme = ThemeManager::fixedEditorialTheme();
        // The hover theme's sheet, its variables on the card's host.
        QString style = theme.css().replace(QLatin1String(":root"), QLatin1String(":host"));
        style += HTMLPageWrapper::syntaxHighlightingCSS(theme, theme.codeBackgroundColor);
        style += QLatin1String(":host > .box { font-family: ") + theme.bodyFontFamily + QLatin1String("; }");
        return style;
    }();
    // The card is a host element whose own style the page cannot change
    // (every property set inline and important), holding a closed shadow root
    // with the card and its own rules: the page's style sheets cannot select
    // anything inside it, so no note's style reads another note's text, and
    // the card's rules never reach the page. The card's own box is the
    // shadow root's child, where no note's markup stands: its rules select it
    // so, never by its class alone, which a note may give an element too.
    const QString style = themeStyle + PageAssets::text(QLatin1StringView("preview-hover-card.css"));
    return PageAssets::filled(PageAssets::text(QLatin1StringView("preview-hover-card.js")),
                              {{QLatin1StringView("STYLE"), base64UTF8(style)}});
}

QString clickTargetScript(double x, double y, bool focused)
{
    // What the user's click landed on (or the focused element, for Enter): the
    // address of the link there or a video card's, inside the hover card too.
    return call(QLatin1StringView("preview-click-target.js"),
                jsNumber(x) + QLatin1String(", ") + jsNumber(y) + QLatin1String(", ")
                    + (focused ? QLatin1String("true") : QLatin1String("false")));
}

QString releasedOnPressedLinkScript(double x, double y, int pressesHeard)
{
    return call(QLatin1StringView("preview-click-target.js"),
                jsNumber(x) + QLatin1String(", ") + jsNumber(y) + QLatin1String(", false, ")
                    + QString::number(pressesHeard));
}

QString selectWordScript(double x, double y)
{
    return call(QLatin1StringView("preview-select-word.js"), jsNumber(x) + QLatin1String(", ") + jsNumber(y));
}

QString linkSightScript(const QString &step, double x, double y, const QString &colour)
{
    // Both texts are the program's own words; quoted all the same.
    auto quoted = [](const QString &text) { return QLatin1String("atob('") + base64UTF8(text) + QLatin1String("')"); };
    return call(QLatin1StringView("preview-link-sight.js"),
                quoted(step) + QLatin1String(", ") + jsNumber(x) + QLatin1String(", ") + jsNumber(y)
                    + QLatin1String(", ") + quoted(colour));
}

QWebEngineScript linkSightMarkScript()
{
    QWebEngineScript script;
    script.setName(QStringLiteral("tallowpress-link-sight-mark"));
    script.setSourceCode(linkSightScript(QStringLiteral("prepare"), 0, 0, QString()));
    script.setInjectionPoint(QWebEngineScript::DocumentReady);
    script.setWorldId(QWebEngineScript::ApplicationWorld);
    script.setRunsOnSubFrames(false);
    return script;
}

QString base64UTF8(const QString &text)
{
    return QString::fromLatin1(text.toUtf8().toBase64());
}

QString jsNumber(double value)
{
    if (!std::isfinite(value))
        return QStringLiteral("0");
    return QString::number(value, 'g', QLocale::FloatingPointShortest);
}

QString updateBodyCall(const QString &html)
{
    return QLatin1String("window.updateBodyContentBase64('") + base64UTF8(html) + QLatin1String("');");
}

QString patchBlocksCall(int start, int oldCount, int removeCount, const QString &html)
{
    return QStringLiteral("window._patchBlocksBase64(%1, %2, %3, '").arg(start).arg(oldCount).arg(removeCount)
        + base64UTF8(html) + QLatin1String("');");
}

QString scrollToPercentCall(double fraction)
{
    return QLatin1String("window._scrollToPercent(") + jsNumber(std::clamp(fraction, 0.0, 1.0))
        + QLatin1String(");");
}

QString scrollToSourceLineScript(int line)
{
    return call(QLatin1StringView("preview-scroll-to-line.js"), QString::number(line)) + u';';
}

QString scrollPositionScript()
{
    return PageAssets::text(QLatin1StringView("preview-scroll-position.js"));
}

QString programScrollPositionScript()
{
    // A page whose update script did not run is measured as any page.
    return QLatin1String("typeof window._scrollFraction === 'function' ? window._scrollFraction() : ")
        + scrollPositionScript();
}

QString programScrollPlaceScript()
{
    // The position's script as an expression: without its closing semicolon.
    QString fraction = programScrollPositionScript().trimmed();
    if (fraction.endsWith(u';'))
        fraction.chop(1);
    return call(QLatin1StringView("preview-scroll-place.js"), u'(' + fraction + u')') + u';';
}

ScrollPlace scrollPlace(const QVariant &answer)
{
    ScrollPlace place;
    const QVariantList parts = answer.toList();
    if (parts.isEmpty())
        return place;
    place.fraction = parts.at(0).toDouble();
    if (parts.size() == 4) {
        place.block = parts.at(1).toInt();
        place.text = parts.at(2).toString();
        place.into = parts.at(3).toDouble();
    }
    return place;
}

QString scrollToPlaceCall(const ScrollPlace &place)
{
    if (place.block < 0)
        return scrollToPercentCall(place.fraction);
    return call(QLatin1StringView("preview-scroll-to-place.js"),
                jsNumber(std::clamp(place.fraction, 0.0, 1.0)) + QLatin1String(", ") + QString::number(place.block)
                    + QLatin1String(", '") + base64UTF8(place.text) + QLatin1String("', ") + jsNumber(place.into))
        + u';';
}

QString scrollToFractionScript(double fraction)
{
    return call(QLatin1StringView("preview-scroll-to-fraction.js"), jsNumber(std::clamp(fraction, 0.0, 1.0)))
        + u';';
}

QString framesMarkCall(const QColor &colour)
{
    const QString argument = colour.isValid() ? QLatin1String("'") + colour.name() + QLatin1String("'")
                                              : QStringLiteral("''");
    return call(QLatin1StringView("preview-frames-drawn.js"), argument) + u';';
}

QString scriptingEnabledScript()
{
    return PageAssets::text(QLatin1StringView("preview-scripting-enabled.js"));
}

QString showWikilinkPreviewCall(const QString &html, double x, double y)
{
    return QLatin1String("window.showWikilinkPreviewB64('") + base64UTF8(html) + QLatin1String("', ") + jsNumber(x)
        + QLatin1String(", ") + jsNumber(y) + QLatin1String(");");
}

QString messageHandlerShim()
{
    // The page's own bridge: the names the page scripts post to, each a queue
    // until the channel to the program is up. Only the top frame gets it.
    return readQtWebChannelScript() + u'\n' + PageAssets::text(QLatin1StringView("preview-bridge.js")) + u'\n';
}

} // namespace PreviewPageScripts
