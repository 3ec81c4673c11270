#include "presentation/SlidePage.h"

#include "document/HTMLRenderer.h"
#include "document/MarkdownParser.h"
#include "document/PageResources.h"
#include "document/ThemeManager.h"
#include "presentation/SlideDeck.h"

#include <QFileInfo>

#include <exception>

namespace SlidePage {

namespace {

const QLatin1String fixedStyleSheet(R"CSS(
html, body { margin: 0 !important; padding: 0 !important; background: transparent !important; max-width: 100% !important; width: 100% !important; min-height: 100vh; display: flex; justify-content: center; overflow-y: auto; overflow-x: hidden; box-sizing: border-box; }
.markdown-body { background: transparent !important; max-width: %WIDTH% !important; width: 100% !important; padding: 40px 60px !important; margin-top: auto; margin-bottom: auto; box-sizing: border-box; font-size: %SIZE%; line-height: 1.7; color: rgba(255, 255, 255, 0.92); }
.markdown-body h1, .markdown-body h2, .markdown-body h3, .markdown-body h4, .markdown-body h5, .markdown-body h6 { color: rgba(255, 255, 255, 0.97); }
.markdown-body p, .markdown-body li { color: rgba(255, 255, 255, 0.88); }
.markdown-body code { background: rgba(255, 255, 255, 0.08); color: rgba(255, 255, 255, 0.85); }
.markdown-body pre { background: rgba(255, 255, 255, 0.05) !important; border: 1px solid rgba(255, 255, 255, 0.1); }
.markdown-body blockquote { border-left-color: rgba(255, 255, 255, 0.3); color: rgba(255, 255, 255, 0.7); }
.markdown-body strong { color: rgba(255, 255, 255, 0.95); }
.markdown-body a { color: #60adee; }
.markdown-body img { max-width: 100%; max-height: 60vh; border-radius: 8px; }
.markdown-body table { border-color: rgba(255, 255, 255, 0.15); }
.markdown-body th { background: rgba(255, 255, 255, 0.08); color: rgba(255, 255, 255, 0.9); }
.markdown-body td { border-color: rgba(255, 255, 255, 0.1); color: rgba(255, 255, 255, 0.8); }
.flashcard-question, .flashcard-answer { background: rgba(255, 255, 255, 0.04); border: 1px solid rgba(255, 255, 255, 0.1); border-radius: 16px; padding: 32px 40px; }
.flashcard-question { border-color: rgba(96, 173, 238, 0.2); }
.flashcard-answer { border-color: rgba(80, 231, 100, 0.2); background: rgba(80, 231, 100, 0.03); }
.flashcard-divider { height: 1px; background: rgba(255, 255, 255, 0.08); margin: 20px 0; }
.scroll-indicator { position: fixed; bottom: 0; left: 0; right: 0; height: 60px; background: linear-gradient(transparent, rgba(0,0,0,0.8)); display: flex; align-items: flex-end; justify-content: center; padding-bottom: 12px; pointer-events: none; opacity: 0; transition: opacity 0.3s ease; }
.scroll-indicator.visible { opacity: 1; }
.scroll-indicator svg { width: 20px; height: 20px; fill: none; stroke: rgba(255,255,255,0.5); stroke-width: 2; animation: bounce 1.5s ease infinite; }
@keyframes bounce { 0%, 100% { transform: translateY(0); } 50% { transform: translateY(4px); } }
)CSS");

const QLatin1String scrollHintScript(R"JS((function () {
  var hint = document.getElementById('scrollHint');
  function check() {
    if (!hint) return;
    var scrollable = document.body.scrollHeight > window.innerHeight + 10;
    var atBottom = window.innerHeight + window.scrollY >= document.body.scrollHeight - 20;
    hint.className = 'scroll-indicator' + (scrollable && !atBottom ? ' visible' : '');
  }
  window.addEventListener('scroll', check);
  window.addEventListener('resize', check);
  window.addEventListener('load', function () { setTimeout(check, 100); });
})();)JS");

const QLatin1String mermaidStartScript(R"JS(if (window.mermaid) { mermaid.initialize({ startOnLoad: false, theme: 'dark' }); mermaid.run(); })JS");

const QLatin1String katexStartScript(R"JS(if (window.katex) {
  document.querySelectorAll('.math-display').forEach(function (el) { katex.render(el.textContent, el, { displayMode: true, throwOnError: false }); });
  document.querySelectorAll('.math-inline').forEach(function (el) { katex.render(el.textContent, el, { displayMode: false, throwOnError: false }); });
})JS");

QString scriptElement(QLatin1String body, const QString &nonce)
{
    const QString open = nonce.isEmpty() ? QStringLiteral("<script>")
                                         : QStringLiteral("<script nonce=\"%1\">").arg(nonce.toHtmlEscaped());
    return open + body + QStringLiteral("</script>");
}

} // namespace

QString contentWidth(PresentationLayout layout)
{
    switch (layout) {
    case PresentationLayout::standard:
        return QStringLiteral("1100px");
    case PresentationLayout::wide:
        return QStringLiteral("100%");
    case PresentationLayout::card:
        return QStringLiteral("700px");
    }
    return QStringLiteral("1100px");
}

std::optional<QUrl> baseFolder(const QString &documentPath, const std::optional<QUrl> &vaultURL)
{
    if (!documentPath.isEmpty())
        return QUrl::fromLocalFile(QFileInfo(documentPath).absolutePath());
    if (vaultURL && vaultURL->isLocalFile())
        return vaultURL;
    return std::nullopt;
}

QString markdownToHTML(const QString &markdown, const std::optional<QUrl> &folder)
{
    try {
        // A fresh renderer per item: nothing of one slide leaks into the next.
        HTMLRenderer renderer(HTMLRenderingOptions::defaultOptions());
        renderer.documentBaseURL = folder;
        return renderer.renderBody(MarkdownParser().parse(markdown), ThemeManager::fixedEditorialTheme());
    } catch (const std::exception &) {
        // The page runs scripts: the raw text goes in as text, never as markup.
        return QStringLiteral("<p>") + HTMLRenderer::escapeHTML(markdown) + QStringLiteral("</p>");
    }
}

QString itemFragment(const SlideDeckContent &deck, int index, bool isAnswerRevealed,
                     const std::optional<QUrl> &folder)
{
    if (deck.cards.isEmpty() || index < 0 || index >= deck.cards.size())
        return {};
    if (deck.flashCards.isEmpty())
        return markdownToHTML(deck.cards.at(index), folder);
    const FlashCard &card = deck.flashCards.at(index);
    QString fragment = QStringLiteral("<div class=\"flashcard-question\">") + markdownToHTML(card.question, folder)
                       + QStringLiteral("</div>");
    if (isAnswerRevealed && !card.answer.isEmpty()) {
        fragment += QStringLiteral("<div class=\"flashcard-divider\"></div><div class=\"flashcard-answer\">")
                    + markdownToHTML(card.answer, folder) + QStringLiteral("</div>");
    }
    return fragment;
}

bool hasDiagram(const QString &fragment)
{
    return fragment.contains(QLatin1String("class=\"mermaid\""));
}

bool hasMath(const QString &fragment)
{
    return fragment.contains(QLatin1String("class=\"math-display\""))
           || fragment.contains(QLatin1String("class=\"math-inline\""));
}

QString slidePageHTML(const QString &fragment, PresentationLayout layout, double zoomLevel, const QString &nonce)
{
    const bool diagram = hasDiagram(fragment);
    const bool math = hasMath(fragment);
    // "%.2f" always writes a full stop, whatever the user's locale: CSS needs one.
    const QString fontSize = QString::asprintf("%.2fem", zoomLevel * 1.3);
    QString styles = QString(fixedStyleSheet);
    styles.replace(QLatin1String("%WIDTH%"), contentWidth(layout));
    styles.replace(QLatin1String("%SIZE%"), fontSize);

    QString page;
    page.reserve(fragment.size() + 16384);
    page += QStringLiteral("<!DOCTYPE html>\n<html>\n<head>\n<meta charset=\"UTF-8\">\n<style>\n");
    page += ThemeManager::fixedEditorialTheme().css();
    page += QLatin1Char('\n');
    if (math)
        page += PageResources::katexCSS();
    page += styles;
    page += QStringLiteral("</style>\n</head>\n<body>\n<article class=\"markdown-body\">");
    page += fragment;
    page += QStringLiteral("</article>\n<div class=\"scroll-indicator\" id=\"scrollHint\"><svg viewBox=\"0 0 24 24\">"
                           "<polyline points=\"6 9 12 15 18 9\"></polyline></svg></div>\n");
    page += scriptElement(scrollHintScript, nonce);
    if (diagram)
        page += scriptElement(mermaidStartScript, nonce);
    page += QLatin1Char('\n');
    if (math)
        page += scriptElement(katexStartScript, nonce);
    page += QStringLiteral("\n</body>\n</html>\n");
    return page;
}

} // namespace SlidePage
