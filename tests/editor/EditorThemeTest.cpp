/*
 * Pins the editor themes: their stored names, display names, darkness, palettes and code
 * highlighting themes, and how settings read them back. A table in declaration order is compared
 * index by index with the full theme list, while the system theme is tested apart because its
 * darkness follows the application palette. The settings test writes to an ini file in a temporary
 * folder and reads it through the same name lookup rules, where an unknown name becomes the system
 * theme.
 */
#include "editor/EditorSettings.h"
#include "editor/EditorTheme.h"

#include "platform/UserDefaults.h"

#include <QApplication>
#include <QPalette>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// One expected row; its position in the table matters as much as its values, since the test
// matches rows to themes by index.
struct ThemeCase
{
    // The exact string a theme is stored under, which need not resemble the enumerator's name.
    const char *raw;
    const char *display;
    bool dark;
};

// raw value → display name, dark flag; in declaration order (system last, by appearance).
const ThemeCase kThemeTable[] = {
    {"vesk-dark", "tallowPress Dark", true},
    {"vesk-light", "tallowPress Light", false},
    {"atom-one-dark", "Atom One Dark", true},
    {"monokai", "Monokai", true},
    {"dracula", "Dracula", true},
    {"nord", "Nord", true},
    {"tomorrow-night", "Tomorrow Night", true},
    {"solarized-dark", "Solarized Dark", true},
    {"vs2015", "VS 2015 Dark", true},
    {"odsibian", "Odsibian", true},
    {"androidstudio", "Android Studio", true},
    {"gruvbox-dark", "Gruvbox Dark", true},
    {"a11y-dark", "A11y Dark", true},
    {"zenburn", "Zenburn", true},
    {"ir-black", "IR Black", true},
    {"agate", "Agate", true},
    {"hybrid", "Hybrid", true},
    {"night-owl", "Night Owl", true},
    {"onedark", "One Dark", true},
    {"material-darker", "Material Darker", true},
    {"material-palenight", "Material Palenight", true},
    {"tokyo-night-dark", "Tokyo Night Dark", true},
    {"rose-pine", "Ros\u00e9 Pine", true},
    {"synth-midnight-terminal-dark", "Synth Midnight", true},
    {"shades-of-purple", "Shades of Purple", true},
    {"panda-syntax-dark", "Panda Syntax", true},
    {"github-dark", "GitHub Dark", true},
    {"horizon-dark", "Horizon Dark", true},
    {"decaf", "Decaf", true},
    {"outrun-dark", "Outrun Dark", true},
    {"darcula", "Darcula", true},
    {"xcode-dark", "Xcode Dark", true},
    {"atom-one-light", "Atom One Light", false},
    {"github", "GitHub", false},
    {"xcode", "Xcode", false},
    {"solarized-light", "Solarized Light", false},
    {"tomorrow", "Tomorrow", false},
    {"vs", "Visual Studio", false},
    {"idea", "IntelliJ IDEA", false},
    {"a11y-light", "A11y Light", false},
    {"googlecode", "Google Code", false},
    {"github-gist", "GitHub Gist", false},
    {"one-light", "One Light", false},
    {"rose-pine-dawn", "Ros\u00e9 Pine Dawn", false},
    {"tokyo-night-light", "Tokyo Night Light", false},
    {"stackoverflow-light", "StackOverflow Light", false},
};

// Sets the application palette's window colour for the appearance test.
class AppearanceScope
{
public:
    // Saves the current palette before replacing it, and changes only the window colour: near
    // black (30) for dark, near white (240) for light. A QApplication must already exist.
    explicit AppearanceScope(bool dark)
        : m_saved(QApplication::palette())
    {
        QPalette palette = m_saved;
        palette.setColor(QPalette::Window, dark ? QColor(30, 30, 30) : QColor(240, 240, 240));
        QApplication::setPalette(palette);
    }
    // Restores the palette even when a failed assertion leaves the test early, so later tests see
    // the original appearance.
    ~AppearanceScope() { QApplication::setPalette(m_saved); }

private:
    QPalette m_saved;
};

} // namespace

TEST(EditorThemeTest, TableOfRawValuesNamesAndDarkness)
{
    const QList<EditorTheme> &all = EditorThemes::allCases();
    // The 46 table rows plus the system theme, which comes last.
    ASSERT_EQ(all.size(), 47);
    EXPECT_EQ(all.first(), EditorTheme::veskDark);
    EXPECT_EQ(all.last(), EditorTheme::system);
    // Stops before index 46, the system theme, which has no table row. A new theme needs a row at
    // the same position as its enumerator, and both counts raised.
    for (int i = 0; i < 46; ++i) {
        const ThemeCase &row = kThemeTable[i];
        SCOPED_TRACE(row.raw);
        const EditorTheme theme = all[i];
        EXPECT_EQ(EditorThemes::rawValue(theme), QString::fromUtf8(row.raw));
        EXPECT_EQ(EditorThemes::id(theme), QString::fromUtf8(row.raw));
        // Some names hold a non-ASCII letter, as in "Rosé Pine", so the bytes have to be decoded
        // as UTF-8.
        EXPECT_EQ(EditorThemes::displayName(theme), QString::fromUtf8(row.display));
        EXPECT_EQ(EditorThemes::isDark(theme), row.dark);
        // The lookup returns an optional; comparing it with the theme also fails when it is empty,
        // so this covers the full round trip.
        EXPECT_EQ(EditorThemes::fromRaw(QString::fromUtf8(row.raw)), theme);
    }
    EXPECT_EQ(EditorThemes::rawValue(EditorTheme::system), QStringLiteral("system"));
    EXPECT_EQ(EditorThemes::displayName(EditorTheme::system), QStringLiteral("System"));
}

TEST(EditorThemeTest, CrossedNamesResolveToTheirCases)
{
    // Names and enumerators cross here: "tomorrow" is the light theme tomorrowLight, while the
    // enumerator tomorrow is the dark "tomorrow-night". Deriving a stored name from its enumerator
    // would swap the two.
    EXPECT_EQ(EditorThemes::fromRaw(QStringLiteral("tomorrow")), EditorTheme::tomorrowLight);
    EXPECT_FALSE(EditorThemes::isDark(EditorTheme::tomorrowLight));
    EXPECT_EQ(EditorThemes::fromRaw(QStringLiteral("tomorrow-night")), EditorTheme::tomorrow);
    EXPECT_TRUE(EditorThemes::isDark(EditorTheme::tomorrow));
    EXPECT_EQ(EditorThemes::fromRaw(QStringLiteral("decaf")), EditorTheme::catppuccin);
    EXPECT_EQ(EditorThemes::fromRaw(QStringLiteral("xcode-dark")), EditorTheme::xcodeD);
}

TEST(EditorThemeTest, UnknownOrDifferentlyWrittenNamesGiveSystem)
{
    // Matching is exact: different letter case or a leading space is enough to miss.
    for (const char *raw : {"Vesk-Dark", "MONOKAI", "no-such-theme", "", " vesk-dark"}) {
        SCOPED_TRACE(raw);
        EXPECT_FALSE(EditorThemes::fromRaw(QString::fromUtf8(raw)).has_value());
        // The plain lookup reports a miss as an empty optional, while the lookup for stored values
        // turns the same miss into the system theme.
        EXPECT_EQ(EditorThemes::fromStoredRaw(QString::fromUtf8(raw)), EditorTheme::system);
    }
}

TEST(EditorThemeTest, PalettesAndCodeThemes)
{
    EXPECT_EQ(EditorThemes::palette(EditorTheme::veskDark)->background, VeskThemeCSS::ColorPalette::dark().background);
    EXPECT_EQ(EditorThemes::palette(EditorTheme::veskLight)->text, VeskThemeCSS::ColorPalette::light().text);
    // A theme can lack a palette, so callers have to check the optional before using it; this one
    // still has a highlight theme name, checked below.
    EXPECT_FALSE(EditorThemes::palette(EditorTheme::atomOneDark).has_value());
    // The two vesk themes borrow the Atom One highlight themes for code, whereas atomOneDark and
    // tomorrow use their own stored names.
    EXPECT_EQ(EditorThemes::highlightThemeName(EditorTheme::veskDark), QStringLiteral("atom-one-dark"));
    EXPECT_EQ(EditorThemes::highlightThemeName(EditorTheme::veskLight), QStringLiteral("atom-one-light"));
    EXPECT_EQ(EditorThemes::highlightThemeName(EditorTheme::atomOneDark), QStringLiteral("atom-one-dark"));
    EXPECT_EQ(EditorThemes::highlightThemeName(EditorTheme::tomorrow), QStringLiteral("tomorrow-night"));
    EXPECT_EQ(VeskThemeCSS::ColorPalette::dark().background.name(), QStringLiteral("#10141a"));
    EXPECT_EQ(VeskThemeCSS::ColorPalette::light().special.name(), QStringLiteral("#bd8d39"));
}

TEST(EditorThemeTest, SystemFollowsTheApplicationAppearance)
{
    {
        // Each appearance lives in its own block, so the first palette is restored before the
        // second is set. Darkness, palette and highlight theme are all asked for again after the
        // switch, so a value cached from the dark block would fail in the light one.
        AppearanceScope dark(true);
        EXPECT_TRUE(EditorThemes::isDark(EditorTheme::system));
        EXPECT_EQ(EditorThemes::palette(EditorTheme::system)->background, VeskThemeCSS::ColorPalette::dark().background);
        EXPECT_EQ(EditorThemes::highlightThemeName(EditorTheme::system), QStringLiteral("atom-one-dark"));
    }
    {
        AppearanceScope light(false);
        EXPECT_FALSE(EditorThemes::isDark(EditorTheme::system));
        EXPECT_EQ(EditorThemes::palette(EditorTheme::system)->background, VeskThemeCSS::ColorPalette::light().background);
        EXPECT_EQ(EditorThemes::highlightThemeName(EditorTheme::system), QStringLiteral("atom-one-light"));
    }
}

TEST(EditorThemeTest, SettingsReadWithDefaults)
{
    // Declared before the defaults object, so the folder is removed only after that object is
    // destroyed.
    QTemporaryDir folder;
    UserDefaults defaults(folder.filePath(QStringLiteral("settings.ini")));
    const EditorSettings initial = EditorSettings::read(defaults);
    // With nothing stored, reading gives the same values as a default-constructed settings object.
    EXPECT_EQ(initial, EditorSettings{});
    EXPECT_EQ(initial.editorTheme, EditorTheme::veskDark);

    // "Dracula" is the display name; the stored name is "dracula". The lookup therefore misses and
    // gives the system theme, not the veskDark default used when the key is absent.
    defaults.setValue(EditorSettingKeys::editorThemeRawValue, QStringLiteral("Dracula"));
    defaults.setValue(EditorSettingKeys::textDirection, QStringLiteral("rtl"));
    defaults.setValue(EditorSettingKeys::editorFontSize, 17.5);
    const EditorSettings changed = EditorSettings::read(defaults);
    EXPECT_EQ(changed.editorTheme, EditorTheme::system);
    EXPECT_TRUE(changed.rightToLeft);
    // 17.5 is exact in binary, so the comparison needs no tolerance.
    EXPECT_EQ(changed.fontSize, 17.5);
    // The direction value is case-sensitive too: "RTL" does not count as right to left.
    defaults.setValue(EditorSettingKeys::textDirection, QStringLiteral("RTL"));
    EXPECT_FALSE(EditorSettings::read(defaults).rightToLeft);
}
