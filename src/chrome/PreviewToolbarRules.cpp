/*
 * Turns plain values such as a zoom, a margin, a font scale or a document type into the labels,
 * limits and control order of the preview bar. Nothing here holds changing state: the lists are
 * constant tables, built on first use and handed out by reference. The stepping functions clamp
 * their own results, and the matching checks tell a caller when a limit is reached. One set of
 * presence flags decides which controls appear and in what order.
 */
#include "chrome/PreviewToolbarRules.h"

#include "platform/CommandShortcuts.h"
#include "preview/DocumentTypeRules.h"

#include <algorithm>
#include <cmath>

namespace PreviewToolbarRules {

double zoomedOut(double zoom)
{
    return std::max(zoom - zoomStep, minimumZoom);
}

double zoomedIn(double zoom)
{
    return std::min(zoom + zoomStep, maximumZoom);
}

bool canZoomOut(double zoom)
{
    // Strict, so it is false at the limit itself, where zoomedOut() would return the value
    // unchanged.
    return zoom > minimumZoom;
}

bool canZoomIn(double zoom)
{
    return zoom < maximumZoom;
}

QString zoomPercent(double zoom)
{
    return QString::number(std::lround(zoom * 100)) + QLatin1Char('%');
}

const QList<PaperSizeGroup> &paperSizeGroups()
{
    using P = PaperSize;
    static const QList<PaperSizeGroup> groups{
        {QStringLiteral("US Standard"), {P::letter, P::legal, P::tabloid, P::executive, P::statement, P::folio}},
        {QStringLiteral("ISO A Series"), {P::a3, P::a4, P::a5, P::a6}},
        {QStringLiteral("ISO B Series"), {P::b4, P::b5, P::b6}},
        {QStringLiteral("Custom"), {P::custom}},
    };
    return groups;
}

const QList<MarginPreset> &marginPresets()
{
    static const QList<MarginPreset> presets{
        {QStringLiteral("Very Narrow (20pt)"), 20},
        {QStringLiteral("Narrow (36pt)"), 36},
        {QStringLiteral("Normal (54pt)"), 54},
        {QStringLiteral("Wide (72pt)"), 72},
    };
    return presets;
}

QString marginLabel(qint64 marginTop)
{
    const QChar inch = QLatin1Char('"');
    // Whole inches are settled first, so 0, 72 and 144 give 0, 1 and 2, and the switch never sees
    // a multiple of 72.
    if (marginTop % 72 == 0)
        return QString::number(marginTop / 72) + inch;
    switch (marginTop) {
    // 20 pt is about 0.28 inch, so this sign is an approximation; 36 and 54 pt are exact
    // fractions.
    case 20:
        return QString(QChar(0x00BC)) + inch;
    case 36:
        return QString(QChar(0x00BD)) + inch;
    case 54:
        return QString(QChar(0x00BE)) + inch;
    default:
        // asprintf ignores the locale: always a decimal point.
        return QString::asprintf("%.1f", double(marginTop) / 72.0) + inch;
    }
}

double fontScaleDecreased(double scale)
{
    // Rounding to a whole percentage keeps repeated steps from piling up binary fractions. A scale
    // of 0.72 becomes 67, then 0.67, which the clamp raises to 0.7.
    return std::max(minimumFontScale, double(std::lround(scale * 100 - 5)) / 100);
}

double fontScaleIncreased(double scale)
{
    return std::min(maximumFontScale, double(std::lround(scale * 100 + 5)) / 100);
}

QString fontScalePercent(double scale)
{
    return QString::number(std::lround(scale * 100)) + QLatin1Char('%');
}

QString previewFontLabel(const std::optional<ExportFontFamily> &family)
{
    return family ? displayName(*family) : QStringLiteral("Font");
}

QString documentTypeSymbol(DocumentType type)
{
    switch (type) {
    case DocumentType::markdown:
        return QStringLiteral("text.document");
    case DocumentType::html:
        return QStringLiteral("globe");
    case DocumentType::code:
        return QStringLiteral("chevron.left.forwardslash.chevron.right");
    case DocumentType::plainText:
        return QStringLiteral("doc.text");
    }
    // Reached only when the value matches no case above; without a default label, compilers can
    // warn about an unhandled enumerator.
    return QStringLiteral("doc.text");
}

QString documentTypeMenuHelp()
{
    return QStringLiteral("Document type (affects preview rendering). Click to override auto-detection.");
}

QString suggestionItemText(DocumentType suggested)
{
    return QStringLiteral("Switch to ") + DocumentTypeRules::displayName(suggested);
}

QString suggestionButtonHelp(DocumentType suggested)
{
    return suggestionItemText(suggested) + QStringLiteral(" format");
}

QList<Child> children(const Presence &p)
{
    // An HTML document gets neither page setup nor the grid button, even with showPDFPreview set,
    // and its last slot holds openInBrowser instead of the toggle.
    const bool pageSetup = p.showPDFPreview && p.documentType != DocumentType::html;
    QList<Child> shown;
    if (p.hasReload)
        shown << Child::reload;
    shown << Child::documentType;
    if (pageSetup)
        shown << Child::pageSetup;
    shown << Child::flexibleSpace << Child::zoom << Child::exportMenu;
    if (p.hasToggleMaximize)
        shown << Child::maximize;
    if (pageSetup)
        shown << Child::gridLayout;
    shown << (p.documentType == DocumentType::html ? Child::openInBrowser : Child::pdfPreviewToggle);
    return shown;
}

QString pdfPreviewToggleHelp()
{
    return CommandShortcuts::withHint(QStringLiteral("Toggle PDF preview mode - shows actual exported PDF"),
                                      ShortcutCommand::togglePDFPreview);
}

} // namespace PreviewToolbarRules
