#pragma once

#include <QColor>
#include <QString>
#include <QStringList>

#include <cstdint>
#include <optional>

// Theme colours and export colour overrides are read one way: trim, drop every
// "#", scan one hexadecimal number (an optional "0x" prefix, digits up to the
// first other character; no digit gives 0). Red is bits 16-23, green 8-15,
// blue 0-7.
namespace ThemeColor {

uint64_t scanHexNumber(const QString &text);

struct Rgb
{
    double red = 0;
    double green = 0;
    double blue = 0;
};

// The scanned number's three bytes, each divided by 255.
Rgb rgb(const QString &text);

// 0.299 R + 0.587 G + 0.114 B: the Light/Dark badge of a theme.
double perceivedBrightness(const QString &text);

// 0.2126 R + 0.7152 G + 0.0722 B: code colours, the Mermaid theme and print
// headings. Here the short forms "#RGB" and "#RGBA" are first widened to
// "#RRGGBB", so "#fff" counts as white rather than as the number 0xfff.
double relativeLuminance(const QString &text);

// relativeLuminance below one half.
bool isDarkForPage(const QString &text);

// Whether code shown on `codeBackground` gets the dark code colours: decided
// by the surface the code sits on; by the page's `background` when the code
// surface is not a colour that can be told (a colour function).
bool isDarkForCode(const QString &codeBackground, const QString &background);

// "#" and 3, 4, 6 or 8 hexadecimal digits, nothing else.
bool isHexColor(const QString &text);

// A CSS colour value as a theme may store it: a hex colour, a colour name
// ("rebeccapurple", "transparent", "currentColor"), or rgb(), rgba(), hsl(),
// hsla(), hwb(), lab(), lch(), oklab() or oklch() of plain numbers, percentages,
// angles and "none". Anything else is refused, so the value can neither end
// its declaration nor load something ("url(", comments, "expression").
bool isCssColor(const QString &text);

// The opaque colour a page shows for a theme's colour text: a hex colour (its
// alpha, if any, left out) or a colour name. None for what cannot be told
// without the page (colour functions, "transparent", "currentColor").
std::optional<QColor> pageColor(const QString &text);

// WCAG contrast ratio of two opaque colours, 1 to 21.
double contrastRatio(const QColor &a, const QColor &b);

// The readable minimum for body-sized text.
inline constexpr double readableContrast = 4.5;

// The text colour for a surface: the first of `candidates` that reads on
// `background` at `readableContrast`, else black or white, whichever reads
// better. A surface or first candidate that cannot be told is taken at its
// word: the first candidate.
QString readableOn(const QString &background, const QStringList &candidates);

// A coloured text (a link, a footnote mark, code) for a surface: `colour`
// where it reads on `background` at `readableContrast`, else the same hue
// made darker or lighter (towards whichever of black and white reads better
// there) just until it reads, so a link still looks like a link. A colour or
// surface that cannot be told is taken at its word.
QString readableShade(const QString &background, const QString &colour);

// The colour halfway between two page colours (as "#rrggbb"): a quieter
// text on a surface. `colour` itself when either cannot be told.
QString halfway(const QString &colour, const QString &other);

} // namespace ThemeColor
