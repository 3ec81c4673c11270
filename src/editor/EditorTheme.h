#pragma once

#include <QColor>
#include <QList>
#include <QString>

#include <optional>

// The program's own colour palettes for the source editor and its Markdown colouring.
namespace VeskThemeCSS {
struct ColorPalette
{
    QColor background;
    QColor text;
    QColor heading;
    QColor bold;
    QColor italic;
    QColor code;
    QColor link;
    QColor listMarker;
    QColor blockquote;
    QColor keyword;
    QColor string;
    QColor comment;
    QColor special;

    static const ColorPalette &dark();
    static const ColorPalette &light();
};
} // namespace VeskThemeCSS

// The editor's colour themes, stored by raw value. Three carry an own palette;
// the others are colour themes of the code highlighter, named by their raw value.
enum class EditorTheme {
    veskDark,
    veskLight,
    atomOneDark,
    monokai,
    dracula,
    nord,
    tomorrow,
    solarizedDark,
    vs2015,
    odsibian,
    androidstudio,
    gruvboxDark,
    a11yDark,
    zenburn,
    irBlack,
    agate,
    hybrid,
    nightOwl,
    oneDark,
    materialDarker,
    materialPalenight,
    tokyoNightDark,
    rosePine,
    synthMidnight,
    shadesOfPurple,
    pandaSyntaxDark,
    githubDark,
    horizonDark,
    catppuccin,
    outrunDark,
    darcula,
    xcodeD,
    atomOneLight,
    github,
    xcode,
    solarizedLight,
    tomorrowLight,
    vs,
    idea,
    a11yLight,
    googlecode,
    githubGist,
    oneLight,
    rosePineDawn,
    tokyoNightLight,
    stackoverflowLight,
    system,
};

namespace EditorThemes {
// Every theme in declaration order (veskDark first, system last).
const QList<EditorTheme> &allCases();

// Exact, case-sensitive lookup; none for a name that is not a theme.
std::optional<EditorTheme> fromRaw(const QString &rawValue);
// The stored setting to a theme: a name that is no theme gives `system`.
EditorTheme fromStoredRaw(const QString &rawValue);

QString rawValue(EditorTheme theme);
QString id(EditorTheme theme);
QString displayName(EditorTheme theme);

// `system` asks the application's appearance each time.
bool isDark(EditorTheme theme);
std::optional<VeskThemeCSS::ColorPalette> palette(EditorTheme theme);
// The code highlighter theme: "atom-one-dark"/"atom-one-light" for palette
// themes by darkness, the raw value for every other theme.
QString highlightThemeName(EditorTheme theme);

// The application's effective appearance. Qt 6.4 has no colour-scheme query,
// so the window colour's lightness of the application palette decides.
bool applicationAppearanceIsDark();
} // namespace EditorThemes
