#pragma once

#include "platform/RawValueTable.h"

// Paper formats of a paginated export.
enum class PaperSize { letter, legal, tabloid, executive, statement, folio, a3, a4, a5, a6, b4, b5, b6, custom };

template <>
struct RawValues<PaperSize>
{
    static constexpr std::array<std::pair<PaperSize, const char *>, 14> table{{
        {PaperSize::letter, "letter"},
        {PaperSize::legal, "legal"},
        {PaperSize::tabloid, "tabloid"},
        {PaperSize::executive, "executive"},
        {PaperSize::statement, "statement"},
        {PaperSize::folio, "folio"},
        {PaperSize::a3, "a3"},
        {PaperSize::a4, "a4"},
        {PaperSize::a5, "a5"},
        {PaperSize::a6, "a6"},
        {PaperSize::b4, "b4"},
        {PaperSize::b5, "b5"},
        {PaperSize::b6, "b6"},
        {PaperSize::custom, "custom"},
    }};
};

class QString;
class QSizeF;

// Short name, as the preview bar shows it: "Letter", "A4", "Custom".
QString displayName(PaperSize paper);
// Name with dimensions, as the paper pickers show it: "US Letter (8.5 × 11 in)".
QString fullDisplayName(PaperSize paper);
// Portrait width × height in points (1/72 in); metric formats rounded to whole
// points. Custom paper has no size of its own: it answers Letter's, and
// ExportSettings::paperWidth/paperHeight read the custom fields instead.
QSizeF portraitSize(PaperSize paper);
