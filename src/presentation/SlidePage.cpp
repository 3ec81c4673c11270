/*
 * Turns deck items into HTML fragments and wraps a fragment in a complete page. itemFragment()
 * picks the Markdown for an index and has markdownToHTML() render it; slidePageHTML() then looks
 * for class names in the finished fragment to decide which styles and scripts the page carries.
 * The folder and the style choice are worked out per document by baseFolder() and
 * leavesOutStyles() and passed in with each item, so no state is held here.
 */
#include "presentation/SlidePage.h"

#include "document/HTMLRenderer.h"
#include "document/MarkdownParser.h"
#include "document/MermaidPage.h"
#include "document/PageResources.h"
#include "document/ThemeManager.h"
#include "platform/PageAssets.h"
#include "presentation/SlideDeck.h"

#include <QFileInfo>

#include <exception>

namespace SlidePage {

namespace {

// A script of resources/pages as a script element of the page, with the
// page's nonce when it has one.
QString scriptElement(QLatin1StringView fileName, const QString &nonce)
{
    // The nonce is escaped because it sits inside a quoted attribute, which a quote character
    // would end early.
    const QString open = nonce.isEmpty() ? QStringLiteral("<script>")
                                         : QStringLiteral("<script nonce=\"%1\">").arg(nonce.toHtmlEscaped());
    return open + PageAssets::text(fileName) + QStringLiteral("</script>");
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
    // Reached only by a value outside the enumerators, which then gets the standard width.
    return QStringLiteral("1100px");
}

std::optional<QUrl> baseFolder(const QString &documentPath, const std::optional<QUrl> &vaultURL)
{
    // The document's own folder wins over the vault, so relative paths resolve beside the file
    // even when it lies in a subfolder.
    if (!documentPath.isEmpty())
        return QUrl::fromLocalFile(QFileInfo(documentPath).absolutePath());
    if (vaultURL && vaultURL->isLocalFile())
        return vaultURL;
    return std::nullopt;
}

bool leavesOutStyles(const QString &markdown)
{
    try {
        HTMLRenderer renderer(HTMLRenderingOptions::defaultOptions());
        // The whole document is examined at once, so its slides share one answer instead of
        // differing by what each happens to embed.
        return renderer.embedsFileText(MarkdownParser().parse(markdown), ThemeManager::fixedEditorialTheme());
    } catch (const std::exception &) {
        // Its items cannot be rendered either (they show as text).
        return true;
    }
}

QString markdownToHTML(const QString &markdown, const std::optional<QUrl> &folder, bool withoutStyles)
{
    try {
        // A fresh renderer per item: nothing of one slide leaks into the next.
        HTMLRenderer renderer(HTMLRenderingOptions::defaultOptions());
        // Both settings have to be in place before renderBody() runs.
        renderer.documentBaseURL = folder;
        renderer.withoutDocumentStyles = withoutStyles;
        return renderer.renderBody(MarkdownParser().parse(markdown), ThemeManager::fixedEditorialTheme());
    } catch (const std::exception &) {
        // The page runs scripts: the raw text goes in as text, never as markup.
        return QStringLiteral("<p>") + HTMLRenderer::escapeHTML(markdown) + QStringLiteral("</p>");
    }
}

QString itemFragment(const SlideDeckContent &deck, int index, bool isAnswerRevealed,
                     const std::optional<QUrl> &folder, bool withoutStyles)
{
    // An index outside the deck gives an empty fragment rather than a failed lookup.
    if (deck.cards.isEmpty() || index < 0 || index >= deck.cards.size())
        return {};
    // An empty flash-card list marks a deck of slides. Past this point the index is valid for both
    // lists, because parseDocument() fills them in step.
    if (deck.flashCards.isEmpty())
        return markdownToHTML(deck.cards.at(index), folder, withoutStyles);
    const FlashCard &card = deck.flashCards.at(index);
    QString fragment = QStringLiteral("<div class=\"flashcard-question\">")
                       + markdownToHTML(card.question, folder, withoutStyles) + QStringLiteral("</div>");
    // A card without an answer gets no divider either, so revealing it leaves the page unchanged.
    if (isAnswerRevealed && !card.answer.isEmpty()) {
        fragment += QStringLiteral("<div class=\"flashcard-divider\"></div><div class=\"flashcard-answer\">")
                    + markdownToHTML(card.answer, folder, withoutStyles) + QStringLiteral("</div>");
    }
    return fragment;
}

bool hasDiagram(const QString &fragment)
{
    // Matches the attribute exactly as written; an element with further classes in the same
    // attribute would not count. hasMath() works the same way.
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
    // Zoom 1.0 gives "1.30em" and zoom 2.0 gives "2.60em". The placeholders are filled before the
    // fragment joins the page, so the slide's own text is never searched for them.
    const QString styles = PageAssets::filled(u'\n' + PageAssets::text(QLatin1StringView("slide-page.css")) + u'\n',
                                              {{QLatin1StringView("WIDTH"), contentWidth(layout)},
                                               {QLatin1StringView("SIZE"), fontSize}});

    QString page;
    // Room for the fragment and some surrounding markup cuts down on reallocation; a longer page
    // still grows as needed.
    page.reserve(fragment.size() + 16384);
    page += QStringLiteral("<!DOCTYPE html>\n<html>\n<head>\n<meta charset=\"UTF-8\">\n<style>\n");
    page += ThemeManager::fixedEditorialTheme().css();
    page += QLatin1Char('\n');
    if (math)
        page += PageResources::katexCSS();
    // The slide rules come last, so they win over theme and math rules of equal specificity.
    page += styles;
    page += QStringLiteral("</style>\n</head>\n<body>\n<article class=\"markdown-body\">");
    page += fragment;
    page += QStringLiteral("</article>\n<div class=\"scroll-indicator\" id=\"scrollHint\"><svg viewBox=\"0 0 24 24\">"
                           "<polyline points=\"6 9 12 15 18 9\"></polyline></svg></div>\n");
    // The scripts follow the article because inline scripts run as soon as they are parsed, and
    // the elements before them already exist by then.
    page += scriptElement(QLatin1StringView("slide-scroll-hint.js"), nonce);
    // The PDF, diagram and math scripts are added only when the fragment has something for them to
    // work on, which keeps plain slides small.
    if (fragment.contains(QLatin1String("class=\"embed-pdf\"")))
        page += scriptElement(QLatin1StringView("embed-pdf-pages.js"), nonce);
    if (diagram)
        page += PageAssets::filled(scriptElement(QLatin1StringView("slide-diagrams.js"), nonce),
                                   {{QLatin1StringView("SECURE_KEYS"), diagramSecureKeys()}});
    page += QLatin1Char('\n');
    if (math)
        page += scriptElement(QLatin1StringView("slide-math.js"), nonce);
    page += QStringLiteral("\n</body>\n</html>\n");
    return page;
}

} // namespace SlidePage
