/*
 * Holds the two built-in colour palettes and one constant table that describes each theme by its
 * stored name, shown name and darkness. Lookups by theme index the table directly, while lookups
 * by stored name scan it. Darkness comes from the table too, except for the `system` row, which
 * reads the application palette at the time of the call. The palette and the highlighter name are
 * both derived from these answers, so a caller that keeps them must ask again after the appearance
 * changes.
 */
#include "editor/EditorTheme.h"

#include <QGuiApplication>
#include <QPalette>

#include <array>

namespace VeskThemeCSS {

// The colours are given by position, in the field order of ColorPalette: background first, then
// text, heading and so on to special. Inserting or reordering a field there shifts the meaning of
// the values here, and the compiler won't object because they all have the same type. The object
// is built on the first call and lives until the program ends, so the reference can be kept.
const ColorPalette &ColorPalette::dark()
{
    static const ColorPalette palette{
        QColor::fromRgbF(0.063f, 0.078f, 0.102f), QColor::fromRgbF(0.89f, 0.886f, 0.902f),
        QColor::fromRgbF(1.0f, 0.667f, 0.969f),   QColor::fromRgbF(1.0f, 0.667f, 0.969f),
        QColor::fromRgbF(0.769f, 0.776f, 0.816f), QColor::fromRgbF(0.663f, 0.78f, 1.0f),
        QColor::fromRgbF(0.663f, 0.78f, 1.0f),    QColor::fromRgbF(1.0f, 0.667f, 0.969f),
        QColor::fromRgbF(0.353f, 0.369f, 0.408f), QColor::fromRgbF(1.0f, 0.667f, 0.969f),
        QColor::fromRgbF(0.596f, 0.765f, 0.475f), QColor::fromRgbF(0.353f, 0.369f, 0.408f),
        QColor::fromRgbF(0.91f, 0.722f, 0.471f),
    };
    return palette;
}

// Same positional layout as dark(), so a new field needs a value at the same place in both lists.
// A value left off the end would give a default QColor, which is invalid.
const ColorPalette &ColorPalette::light()
{
    static const ColorPalette palette{
        QColor::fromRgbF(0.992f, 0.984f, 0.961f), QColor::fromRgbF(0.118f, 0.227f, 0.373f),
        QColor::fromRgbF(0.612f, 0.482f, 0.086f), QColor::fromRgbF(0.118f, 0.227f, 0.373f),
        QColor::fromRgbF(0.173f, 0.31f, 0.486f),  QColor::fromRgbF(0.314f, 0.459f, 0.18f),
        QColor::fromRgbF(0.173f, 0.31f, 0.486f),  QColor::fromRgbF(0.612f, 0.482f, 0.086f),
        QColor::fromRgbF(0.416f, 0.416f, 0.416f), QColor::fromRgbF(0.118f, 0.227f, 0.373f),
        QColor::fromRgbF(0.314f, 0.459f, 0.18f),  QColor::fromRgbF(0.416f, 0.416f, 0.416f),
        QColor::fromRgbF(0.741f, 0.553f, 0.224f),
    };
    return palette;
}

} // namespace VeskThemeCSS

namespace EditorThemes {
namespace {

// `byAppearance` marks a theme with no darkness of its own; isDark() then looks at the application
// palette instead of the table.
enum class Darkness { dark, light, byAppearance };

struct ThemeRow
{
    // Repeats the row's own index as an enumerator, which lets the scans in allCases() and
    // fromRaw() return a theme without casting a position.
    EditorTheme theme;
    // The name that settings and the highlighter use. It can't be worked out from the enumerator:
    // `catppuccin` has "decaf" and `tomorrow` has "tomorrow-night". Changing one makes settings
    // saved under the old name fall back to `system`. It is read as Latin-1, so keep it to ASCII.
    const char *raw;
    const char *display;
    Darkness darkness;
};

// One row per theme, in declaration order.
constexpr std::array<ThemeRow, 47> kThemes{{
    {EditorTheme::veskDark, "vesk-dark", "tallowPress Dark", Darkness::dark},
    {EditorTheme::veskLight, "vesk-light", "tallowPress Light", Darkness::light},
    {EditorTheme::atomOneDark, "atom-one-dark", "Atom One Dark", Darkness::dark},
    {EditorTheme::monokai, "monokai", "Monokai", Darkness::dark},
    {EditorTheme::dracula, "dracula", "Dracula", Darkness::dark},
    {EditorTheme::nord, "nord", "Nord", Darkness::dark},
    {EditorTheme::tomorrow, "tomorrow-night", "Tomorrow Night", Darkness::dark},
    {EditorTheme::solarizedDark, "solarized-dark", "Solarized Dark", Darkness::dark},
    {EditorTheme::vs2015, "vs2015", "VS 2015 Dark", Darkness::dark},
    {EditorTheme::odsibian, "odsibian", "Odsibian", Darkness::dark},
    {EditorTheme::androidstudio, "androidstudio", "Android Studio", Darkness::dark},
    {EditorTheme::gruvboxDark, "gruvbox-dark", "Gruvbox Dark", Darkness::dark},
    {EditorTheme::a11yDark, "a11y-dark", "A11y Dark", Darkness::dark},
    {EditorTheme::zenburn, "zenburn", "Zenburn", Darkness::dark},
    {EditorTheme::irBlack, "ir-black", "IR Black", Darkness::dark},
    {EditorTheme::agate, "agate", "Agate", Darkness::dark},
    {EditorTheme::hybrid, "hybrid", "Hybrid", Darkness::dark},
    {EditorTheme::nightOwl, "night-owl", "Night Owl", Darkness::dark},
    {EditorTheme::oneDark, "onedark", "One Dark", Darkness::dark},
    {EditorTheme::materialDarker, "material-darker", "Material Darker", Darkness::dark},
    {EditorTheme::materialPalenight, "material-palenight", "Material Palenight", Darkness::dark},
    {EditorTheme::tokyoNightDark, "tokyo-night-dark", "Tokyo Night Dark", Darkness::dark},
    {EditorTheme::rosePine, "rose-pine", "Ros\u00e9 Pine", Darkness::dark},
    {EditorTheme::synthMidnight, "synth-midnight-terminal-dark", "Synth Midnight", Darkness::dark},
    {EditorTheme::shadesOfPurple, "shades-of-purple", "Shades of Purple", Darkness::dark},
    {EditorTheme::pandaSyntaxDark, "panda-syntax-dark", "Panda Syntax", Darkness::dark},
    {EditorTheme::githubDark, "github-dark", "GitHub Dark", Darkness::dark},
    {EditorTheme::horizonDark, "horizon-dark", "Horizon Dark", Darkness::dark},
    {EditorTheme::catppuccin, "decaf", "Decaf", Darkness::dark},
    {EditorTheme::outrunDark, "outrun-dark", "Outrun Dark", Darkness::dark},
    {EditorTheme::darcula, "darcula", "Darcula", Darkness::dark},
    {EditorTheme::xcodeD, "xcode-dark", "Xcode Dark", Darkness::dark},
    {EditorTheme::atomOneLight, "atom-one-light", "Atom One Light", Darkness::light},
    {EditorTheme::github, "github", "GitHub", Darkness::light},
    {EditorTheme::xcode, "xcode", "Xcode", Darkness::light},
    {EditorTheme::solarizedLight, "solarized-light", "Solarized Light", Darkness::light},
    {EditorTheme::tomorrowLight, "tomorrow", "Tomorrow", Darkness::light},
    {EditorTheme::vs, "vs", "Visual Studio", Darkness::light},
    {EditorTheme::idea, "idea", "IntelliJ IDEA", Darkness::light},
    {EditorTheme::a11yLight, "a11y-light", "A11y Light", Darkness::light},
    {EditorTheme::googlecode, "googlecode", "Google Code", Darkness::light},
    {EditorTheme::githubGist, "github-gist", "GitHub Gist", Darkness::light},
    {EditorTheme::oneLight, "one-light", "One Light", Darkness::light},
    {EditorTheme::rosePineDawn, "rose-pine-dawn", "Ros\u00e9 Pine Dawn", Darkness::light},
    {EditorTheme::tokyoNightLight, "tokyo-night-light", "Tokyo Night Light", Darkness::light},
    {EditorTheme::stackoverflowLight, "stackoverflow-light", "StackOverflow Light", Darkness::light},
    {EditorTheme::system, "system", "System", Darkness::byAppearance},
}};

// The enumerator's value is the row's index: `monokai` has value 3 and finds the fourth row. This
// holds only while the table and the enum list the same themes in the same order, so add or move a
// theme in both. The index isn't checked, so the argument must be a declared enumerator.
const ThemeRow &row(EditorTheme theme)
{
    return kThemes[static_cast<size_t>(theme)];
}

} // namespace

const QList<EditorTheme> &allCases()
{
    // Filled once, on the first call, from the table; later calls return the same list, so
    // references and iterators into it stay valid.
    static const QList<EditorTheme> cases = [] {
        QList<EditorTheme> list;
        for (const ThemeRow &entry : kThemes)
            list << entry.theme;
        return list;
    }();
    return cases;
}

// Scans the rows in order and returns the first match, so raw names must be unique for rawValue()
// and this function to undo each other.
std::optional<EditorTheme> fromRaw(const QString &rawValue)
{
    for (const ThemeRow &entry : kThemes) {
        if (rawValue == QLatin1String(entry.raw))
            return entry.theme;
    }
    return std::nullopt;
}

// Being unknown isn't reported here; a caller that must tell a bad name from a stored "system"
// needs fromRaw().
EditorTheme fromStoredRaw(const QString &rawValue)
{
    return fromRaw(rawValue).value_or(EditorTheme::system);
}

QString rawValue(EditorTheme theme)
{
    return QString::fromLatin1(row(theme).raw);
}

QString id(EditorTheme theme)
{
    return rawValue(theme);
}

QString displayName(EditorTheme theme)
{
    return QString::fromUtf8(row(theme).display);
}

// Lightness here is the HSL one, the mean of the largest and smallest colour component. A window
// colour of #202020 gives about 0.13 and counts as dark, #f0f0f0 gives about 0.94 and counts as
// light; exactly 0.5 is light.
bool applicationAppearanceIsDark()
{
    const QColor window = QGuiApplication::palette().color(QPalette::Active, QPalette::Window);
    return window.lightnessF() < 0.5;
}

bool isDark(EditorTheme theme)
{
    // There is no default case, so compilers that check switches over enums can point out a new
    // Darkness value not handled here. The return after the switch covers values outside the enum.
    switch (row(theme).darkness) {
    case Darkness::dark:
        return true;
    case Darkness::light:
        return false;
    case Darkness::byAppearance:
        return applicationAppearanceIsDark();
    }
    return false;
}

// Returns a copy of the colours, so a result taken for `system` doesn't follow a later change of
// appearance. An empty result means the theme's colours come from the highlighter.
std::optional<VeskThemeCSS::ColorPalette> palette(EditorTheme theme)
{
    switch (theme) {
    case EditorTheme::veskDark:
        return VeskThemeCSS::ColorPalette::dark();
    case EditorTheme::veskLight:
        return VeskThemeCSS::ColorPalette::light();
    case EditorTheme::system:
        return isDark(theme) ? VeskThemeCSS::ColorPalette::dark() : VeskThemeCSS::ColorPalette::light();
    default:
        return std::nullopt;
    }
}

// Having a palette is what decides, so a theme newly given one in palette() also switches to an
// Atom One name here. `veskLight` gives "atom-one-light", while `nord` has no palette and gives
// "nord".
QString highlightThemeName(EditorTheme theme)
{
    if (palette(theme))
        return isDark(theme) ? QStringLiteral("atom-one-dark") : QStringLiteral("atom-one-light");
    return rawValue(theme);
}

} // namespace EditorThemes
