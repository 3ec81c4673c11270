/*
 * Answers the names and sizes of paper formats from one constant table. Each public function finds
 * its row with the same search and converts the row's fields to Qt types on return.
 */
#include "export/settings/PaperSize.h"

#include <QSizeF>
#include <QString>

namespace {

struct PaperRow
{
    PaperSize paper;
    const char16_t *displayName;
    const char16_t *fullDisplayName;
    double width;
    double height;
};

// The "×" is the multiplication sign, U+00D7.
constexpr PaperRow paperTable[] = {
    {PaperSize::letter, u"Letter", u"US Letter (8.5 \u00D7 11 in)", 612, 792},
    {PaperSize::legal, u"Legal", u"US Legal (8.5 \u00D7 14 in)", 612, 1008},
    {PaperSize::tabloid, u"Tabloid", u"Tabloid (11 \u00D7 17 in)", 792, 1224},
    {PaperSize::executive, u"Executive", u"Executive (7.25 \u00D7 10.5 in)", 522, 756},
    {PaperSize::statement, u"Statement", u"Statement (5.5 \u00D7 8.5 in)", 396, 612},
    {PaperSize::folio, u"Folio", u"Folio (8.5 \u00D7 13 in)", 612, 936},
    {PaperSize::a3, u"A3", u"A3 (297 \u00D7 420 mm)", 842, 1191},
    {PaperSize::a4, u"A4", u"A4 (210 \u00D7 297 mm)", 595, 842},
    {PaperSize::a5, u"A5", u"A5 (148 \u00D7 210 mm)", 420, 595},
    {PaperSize::a6, u"A6", u"A6 (105 \u00D7 148 mm)", 298, 420},
    {PaperSize::b4, u"B4", u"B4 (250 \u00D7 353 mm)", 709, 1001},
    {PaperSize::b5, u"B5", u"B5 (176 \u00D7 250 mm)", 499, 709},
    {PaperSize::b6, u"B6", u"B6 (125 \u00D7 176 mm)", 354, 499},
    {PaperSize::custom, u"Custom", u"Custom", 612, 792},
};

// A value without a row gets the first one, so Letter has to stay at the top of the table. The
// reference points into static data and stays valid.
const PaperRow &row(PaperSize paper)
{
    for (const PaperRow &candidate : paperTable) {
        if (candidate.paper == paper)
            return candidate;
    }
    return paperTable[0];
}

} // namespace

QString displayName(PaperSize paper)
{
    return QString::fromUtf16(row(paper).displayName);
}

QString fullDisplayName(PaperSize paper)
{
    return QString::fromUtf16(row(paper).fullDisplayName);
}

QSizeF portraitSize(PaperSize paper)
{
    const PaperRow &r = row(paper);
    return QSizeF(r.width, r.height);
}
