#pragma once

#include "editor/EditorTheme.h"

#include <QString>
#include <QStringList>

class UserDefaults;

// The user settings the editor is built from, as the document window reads
// them (key names and defaults are shared with the settings window).
namespace EditorSettingKeys {
inline const QString showLineNumbers = QStringLiteral("showLineNumbers");
inline const QString editorFontSize = QStringLiteral("editorFontSize");
inline const QString editorFontFamily = QStringLiteral("editorFontFamily");
inline const QString editorThemeRawValue = QStringLiteral("editorThemeRawValue");
inline const QString scrollPastEnd = QStringLiteral("scrollPastEnd");
inline const QString spellCheckEnabled = QStringLiteral("spellCheckEnabled");
inline const QString collapseHexColors = QStringLiteral("collapseHexColors");
inline const QString textDirection = QStringLiteral("textDirection");
inline const QString debugDisableHighlighting = QStringLiteral("debugDisableHighlighting");
inline const QString scrollSyncEnabled = QStringLiteral("scrollSyncEnabled");
inline const QString useLineBasedScrollSync = QStringLiteral("useLineBasedScrollSync");

// Every key above, for observers of UserDefaults::valueChanged.
const QStringList &all();
} // namespace EditorSettingKeys

struct EditorSettings
{
    // The font sizes the settings and the font commands allow.
    static constexpr double minimumFontSize = 8;
    static constexpr double maximumFontSize = 32;

    bool showLineNumbers = true;
    double fontSize = 14;
    QString fontFamily;
    EditorTheme editorTheme = EditorTheme::veskDark;
    bool scrollPastEnd = true;
    bool spellCheckEnabled = true;
    bool collapseHexColors = false;
    bool rightToLeft = false;
    bool disableHighlighting = false;
    bool scrollSyncEnabled = true;
    bool useLineBasedScrollSync = false;

    // Reads every key with its default; a theme name that is no theme gives `system`,
    // the text direction is right-to-left exactly for "rtl", and a font size
    // outside the allowed sizes is taken as the nearest one.
    static EditorSettings read(const UserDefaults &defaults);

    bool operator==(const EditorSettings &) const = default;
};
