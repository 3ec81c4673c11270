/*
 * Finds the style sheet that belongs to a theme name and loads it. sheetFor() looks through
 * kNamedSheets first and takes any other name as the stem of a file in the classic folder; load()
 * parses the file found. The vocabulary travels with the path, because it depends on which of the
 * two folders the sheet came from.
 */
#include "platform/HighlightThemeCatalog.h"

#include "platform/Resources.h"

#include <QFile>
#include <QFileInfo>

namespace {

struct NamedSheet
{
    const char *name;
    const char *modern;  // file stem in highlight/styles-modern, or null
    const char *classic; // file stem in highlight/styles
};

// Names whose sheet is not the bundled sheet of the same name.
constexpr NamedSheet kNamedSheets[] = {
    {"odsibian", nullptr, "obsidian"},
    {"onedark", "base16/onedark", "atom-one-dark"},
    {"one-light", "base16/one-light", "atom-one-light"},
    {"material-darker", "base16/material-darker", "atom-one-dark"},
    {"material-palenight", "base16/material-palenight", "night-owl"},
    {"tokyo-night-dark", "tokyo-night-dark", "night-owl"},
    {"tokyo-night-light", "tokyo-night-light", "atom-one-light"},
    {"rose-pine", "rose-pine", "shades-of-purple"},
    {"rose-pine-dawn", "rose-pine-dawn", "solarized-light"},
    {"synth-midnight-terminal-dark", "base16/synth-midnight-terminal-dark", "ir-black"},
    {"panda-syntax-dark", "panda-syntax-dark", "monokai-sublime"},
    {"github-dark", "github-dark", "stackoverflow-dark"},
    {"horizon-dark", "base16/horizon-dark", "atom-one-dark"},
    {"decaf", "base16/decaf", "tomorrow-night-eighties"},
    {"outrun-dark", "base16/outrun-dark", "shades-of-purple"},
    // The newer set has no Xcode dark sheet; Xcode's "Dusk" is its dark look.
    {"xcode-dark", "base16/xcode-dusk", "xcode"},
};

// An empty result means that the folder or the file is not there, and makes sheetFor() go on to
// its next choice or give up.
QString sheetPath(const QString &folder, const QString &stem)
{
    const QString root = Resources::directory(folder);
    if (root.isEmpty())
        return {};
    const QString path = root + QLatin1Char('/') + stem + QStringLiteral(".min.css");
    return QFileInfo(path).isFile() ? path : QString();
}

// The name becomes part of a file path, so something like "../x" must not lead out of the styles
// folder. The stems in kNamedSheets are not tested, and some do hold a slash ("base16/onedark").
bool isPlainStem(const QString &name)
{
    return !name.isEmpty() && !name.startsWith(QLatin1Char('.')) && !name.contains(QLatin1Char('/'))
           && !name.contains(QLatin1Char('\\'));
}

} // namespace

namespace HighlightThemeCatalog {

std::optional<Sheet> sheetFor(const QString &themeName)
{
    if (!isPlainStem(themeName))
        return std::nullopt;
    const QString classicFolder = QStringLiteral("highlight/styles");
    for (const NamedSheet &entry : kNamedSheets) {
        if (themeName != QLatin1String(entry.name))
            continue;
        if (entry.modern) {
            const QString path = sheetPath(QStringLiteral("highlight/styles-modern"),
                                           QString::fromLatin1(entry.modern));
            if (!path.isEmpty())
                return Sheet{path, HighlightTheme::Vocabulary::Modern};
        }
        // Reached when the entry has no newer sheet or its file is missing. "onedark" then uses
        // "atom-one-dark", with the older class names.
        const QString path = sheetPath(classicFolder, QString::fromLatin1(entry.classic));
        // A listed name ends here and is not tried as a file stem of its own.
        if (path.isEmpty())
            return std::nullopt;
        return Sheet{path, HighlightTheme::Vocabulary::Classic};
    }
    const QString path = sheetPath(classicFolder, themeName);
    if (path.isEmpty())
        return std::nullopt;
    return Sheet{path, HighlightTheme::Vocabulary::Classic};
}

std::optional<HighlightTheme> load(const QString &themeName)
{
    const auto sheet = sheetFor(themeName);
    if (!sheet)
        return std::nullopt;
    QFile file(sheet->path);
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    // A file that opens always gives a theme, even if no rule in it could be used; hasRules()
    // tells the difference.
    return HighlightTheme::fromStyleSheet(QString::fromUtf8(file.readAll()), sheet->vocabulary);
}

} // namespace HighlightThemeCatalog
