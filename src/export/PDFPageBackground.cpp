/*
 * Turns hex text from the settings or their theme into the page's fill colour.
 */
#include "export/PDFPageBackground.h"

#include "document/ThemeManager.h"
#include "export/settings/ExportSettings.h"
#include "platform/HexColor.h"

std::optional<QColor> cgColorFromHex(const QString &text)
{
    QString digits = text.trimmed();
    digits.remove(QLatin1Char('#'));
    // Each digit is doubled, so "1af" becomes "11aaff".
    if (digits.size() == 3)
        digits = QString(digits[0]).repeated(2) + QString(digits[1]).repeated(2) + QString(digits[2]).repeated(2);
    if (digits.size() != 6)
        return std::nullopt;
    // For "3366cc" the shifts give red 51, green 102 and blue 204.
    const quint64 value = scanHexNumber(digits).value_or(0);
    return QColor::fromRgb(int((value >> 16) & 0xff), int((value >> 8) & 0xff), int(value & 0xff));
}

std::optional<QColor> pageBackgroundColor(const ExportSettings &settings)
{
    // An override that is no colour gives none; the theme is not tried.
    if (settings.pdfOptions.backgroundColorOverride)
        return cgColorFromHex(*settings.pdfOptions.backgroundColorOverride);
    return cgColorFromHex(ThemeManager::shared().themeOrDefault(settings.themeId).backgroundColor);
}
