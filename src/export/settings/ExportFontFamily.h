#pragma once

#include "platform/RawValueTable.h"

#include <QString>

// Body font that may stand in for a theme's font in an export.
enum class ExportFontFamily {
    system,
    spaceGrotesk,
    serif,
    sansSerif,
    georgia,
    palatino,
    times,
    helvetica,
    arial,
    verdana,
    jetbrainsMono,
    firaCode,
    cascadiaCode,
};

template <>
struct RawValues<ExportFontFamily>
{
    static constexpr std::array<std::pair<ExportFontFamily, const char *>, 13> table{{
        {ExportFontFamily::system, "system"},
        {ExportFontFamily::spaceGrotesk, "spaceGrotesk"},
        {ExportFontFamily::serif, "serif"},
        {ExportFontFamily::sansSerif, "sans-serif"},
        {ExportFontFamily::georgia, "georgia"},
        {ExportFontFamily::palatino, "palatino"},
        {ExportFontFamily::times, "times"},
        {ExportFontFamily::helvetica, "helvetica"},
        {ExportFontFamily::arial, "arial"},
        {ExportFontFamily::verdana, "verdana"},
        {ExportFontFamily::jetbrainsMono, "jetbrainsMono"},
        {ExportFontFamily::firaCode, "firaCode"},
        {ExportFontFamily::cascadiaCode, "cascadiaCode"},
    }};
};

// The name shown in font pickers.
QString displayName(ExportFontFamily family);

// The CSS font-family value, ready to follow "font-family:" in a style sheet.
QString cssFontStack(ExportFontFamily family);
