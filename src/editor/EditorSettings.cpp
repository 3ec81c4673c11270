/*
 * Turns the stored preferences into one plain EditorSettings value, which can be compared as a
 * whole with an earlier one.
 */
#include "editor/EditorSettings.h"

#include "platform/UserDefaults.h"

const QStringList &EditorSettingKeys::all()
{
    // Written out by hand: a key added to the namespace must be added here too, or observers going
    // by this list miss its changes.
    static const QStringList keys{showLineNumbers, editorFontSize,         editorFontFamily,
                                  editorThemeRawValue, scrollPastEnd,      spellCheckEnabled,
                                  collapseHexColors, textDirection,        debugDisableHighlighting,
                                  scrollSyncEnabled, useLineBasedScrollSync};
    return keys;
}

EditorSettings EditorSettings::read(const UserDefaults &defaults)
{
    namespace keys = EditorSettingKeys;
    // The fallbacks below match the struct's own initialisers, so a change to a default belongs in
    // both places.
    EditorSettings settings;
    settings.showLineNumbers = defaults.boolValue(keys::showLineNumbers, true);
    // The bounds go along with the fallback: a stored 40 is read as 32, a missing size as 14.
    settings.fontSize = defaults.doubleValue(keys::editorFontSize, 14, minimumFontSize, maximumFontSize);
    settings.fontFamily = defaults.stringValue(keys::editorFontFamily, QString());
    settings.editorTheme = EditorThemes::fromStoredRaw(defaults.stringValue(keys::editorThemeRawValue, QStringLiteral("vesk-dark")));
    settings.scrollPastEnd = defaults.boolValue(keys::scrollPastEnd, true);
    settings.spellCheckEnabled = defaults.boolValue(keys::spellCheckEnabled, true);
    settings.collapseHexColors = defaults.boolValue(keys::collapseHexColors, false);
    // The comparison is case-sensitive, so "RTL" reads as left-to-right.
    settings.rightToLeft = defaults.stringValue(keys::textDirection, QStringLiteral("ltr")) == QLatin1String("rtl");
    settings.disableHighlighting = defaults.boolValue(keys::debugDisableHighlighting, false);
    settings.scrollSyncEnabled = defaults.boolValue(keys::scrollSyncEnabled, true);
    settings.useLineBasedScrollSync = defaults.boolValue(keys::useLineBasedScrollSync, false);
    return settings;
}
