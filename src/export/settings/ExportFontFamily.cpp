/*
 * Maps a font family to its picker name and its CSS font stack through one constant table. Both
 * public functions use the same row lookup and turn the row's Latin-1 text into a QString, so a
 * family's two texts are kept side by side.
 */
#include "export/settings/ExportFontFamily.h"

namespace {

struct FontFamilyRow
{
    ExportFontFamily family;
    const char *displayName;
    const char *cssFontStack;
};

constexpr const char *systemSansStack =
    "-apple-system, BlinkMacSystemFont, 'Segoe UI', Helvetica, Arial, sans-serif";

// The lookup goes by the family field, so rows may stand in any order except the first, which is
// the fallback. The count must grow with a new row, or the initialiser does not compile.
constexpr std::array<FontFamilyRow, 13> fontFamilyRows{{
    {ExportFontFamily::system, "System Default", systemSansStack},
    {ExportFontFamily::spaceGrotesk, "Space Grotesk", "'Space Grotesk', -apple-system, sans-serif"},
    {ExportFontFamily::serif, "Serif", "Georgia, 'Times New Roman', Times, serif"},
    {ExportFontFamily::sansSerif, "Sans Serif", systemSansStack},
    {ExportFontFamily::georgia, "Georgia", "Georgia, 'Times New Roman', serif"},
    {ExportFontFamily::palatino, "Palatino", "Palatino, 'Palatino Linotype', Georgia, serif"},
    {ExportFontFamily::times, "Times New Roman", "'Times New Roman', Times, serif"},
    {ExportFontFamily::helvetica, "Helvetica", "Helvetica, Arial, sans-serif"},
    {ExportFontFamily::arial, "Arial", "Arial, Helvetica, sans-serif"},
    {ExportFontFamily::verdana, "Verdana", "Verdana, Geneva, sans-serif"},
    {ExportFontFamily::jetbrainsMono, "JetBrains Mono", "'JetBrains Mono', 'SF Mono', Menlo, monospace"},
    {ExportFontFamily::firaCode, "Fira Code", "'Fira Code', 'SF Mono', Menlo, monospace"},
    {ExportFontFamily::cascadiaCode, "Cascadia Code", "'Cascadia Code', 'SF Mono', Menlo, monospace"},
}};

const FontFamilyRow &rowFor(ExportFontFamily family)
{
    for (const auto &row : fontFamilyRows) {
        if (row.family == family)
            return row;
    }
    // Reached for a value with no row, such as an enumerator added without one.
    return fontFamilyRows.front();
}

} // namespace

QString displayName(ExportFontFamily family)
{
    return QString::fromLatin1(rowFor(family).displayName);
}

QString cssFontStack(ExportFontFamily family)
{
    return QString::fromLatin1(rowFor(family).cssFontStack);
}
