/*
 * Reads and writes the General page's settings in a shared store, holding no copy of its own, so a
 * getter asks the store again each time. Getters pass a fallback beside the key, and setters hand
 * the value on unchecked. When the store reports a changed key, the constructor's connection
 * passes it on as changed, provided it is in keys(). The step and subtitle methods build on the
 * getters, so they work from the stored value and its fallbacks.
 */
#include "settings/GeneralSettingsModel.h"

#include "editor/EditorSettings.h"
#include "editor/EditorTheme.h"
#include "platform/UserDefaults.h"

#include <QCoreApplication>
#include <QLocale>

#include <cmath>

namespace {

const QString scrollSyncKey = EditorSettingKeys::scrollSyncEnabled;
const QString defaultViewModeKey = QStringLiteral("defaultViewMode");
const QString showWelcomeKey = QStringLiteral("showWelcomeOnLaunch");
const QString defaultEditorTheme = QStringLiteral("vesk-dark");

// Whole points as the page shows them: cut toward zero.
double wholePoints(double size)
{
    // 14.9 becomes 14, not 15; only the shown text is cut, the stored size keeps its fraction.
    return std::trunc(size);
}

} // namespace

GeneralSettingsModel::GeneralSettingsModel(UserDefaults &defaults, QObject *parent)
    : QObject(parent)
    , m_defaults(defaults)
{
    // The store's signal carries whichever key changed, so keys of other pages are dropped here.
    // The setters emit nothing themselves: changed comes only through this connection.
    connect(&m_defaults, &UserDefaults::valueChanged, this, [this](const QString &key) {
        if (keys().contains(key))
            Q_EMIT changed(key);
    });
}

const QStringList &GeneralSettingsModel::keys()
{
    // Built on the first call and shared afterwards, which makes the returned reference valid to
    // keep. A key left out would never reach changed, and the page would neither fill nor update
    // its control.
    static const QStringList all = {
        EditorSettingKeys::showLineNumbers, EditorSettingKeys::editorFontSize, EditorSettingKeys::editorFontFamily,
        EditorSettingKeys::editorThemeRawValue, scrollSyncKey, EditorSettingKeys::scrollPastEnd,
        defaultViewModeKey, EditorSettingKeys::spellCheckEnabled, EditorSettingKeys::collapseHexColors,
        showWelcomeKey};
    return all;
}

bool GeneralSettingsModel::showLineNumbers() const
{
    return m_defaults.boolValue(EditorSettingKeys::showLineNumbers, true);
}

double GeneralSettingsModel::editorFontSize() const
{
    const double size = m_defaults.doubleValue(EditorSettingKeys::editorFontSize, defaultFontSize);
    // Infinity or NaN would pass through the arithmetic and the text below, so it is replaced
    // here, once for the callers in this class. Zero, negative and very large sizes are finite and
    // come back as stored.
    return std::isfinite(size) ? size : defaultFontSize;
}

QString GeneralSettingsModel::editorFontFamily() const
{
    return m_defaults.stringValue(EditorSettingKeys::editorFontFamily);
}

QString GeneralSettingsModel::editorThemeRawValue() const
{
    return m_defaults.stringValue(EditorSettingKeys::editorThemeRawValue, defaultEditorTheme);
}

bool GeneralSettingsModel::scrollSyncEnabled() const
{
    return m_defaults.boolValue(scrollSyncKey, true);
}

bool GeneralSettingsModel::scrollPastEnd() const
{
    return m_defaults.boolValue(EditorSettingKeys::scrollPastEnd, true);
}

int GeneralSettingsModel::defaultViewMode() const
{
    // The number is a segment index on the page: 0 is Editor, 1 is Split, 2 is Preview, so the
    // fallback is Split.
    return m_defaults.intValue(defaultViewModeKey, 1);
}

bool GeneralSettingsModel::spellCheckEnabled() const
{
    return m_defaults.boolValue(EditorSettingKeys::spellCheckEnabled, true);
}

bool GeneralSettingsModel::collapseHexColors() const
{
    return m_defaults.boolValue(EditorSettingKeys::collapseHexColors, false);
}

bool GeneralSettingsModel::showWelcomeOnLaunch() const
{
    return m_defaults.boolValue(showWelcomeKey, false);
}

void GeneralSettingsModel::setShowLineNumbers(bool on)
{
    m_defaults.setValue(EditorSettingKeys::showLineNumbers, on);
}

void GeneralSettingsModel::setEditorFontSize(double size)
{
    m_defaults.setValue(EditorSettingKeys::editorFontSize, size);
}

void GeneralSettingsModel::setEditorFontFamily(const QString &family)
{
    m_defaults.setValue(EditorSettingKeys::editorFontFamily, family);
}

void GeneralSettingsModel::setEditorThemeRawValue(const QString &raw)
{
    m_defaults.setValue(EditorSettingKeys::editorThemeRawValue, raw);
}

void GeneralSettingsModel::setScrollSyncEnabled(bool on)
{
    m_defaults.setValue(scrollSyncKey, on);
}

void GeneralSettingsModel::setScrollPastEnd(bool on)
{
    m_defaults.setValue(EditorSettingKeys::scrollPastEnd, on);
}

void GeneralSettingsModel::setDefaultViewMode(int mode)
{
    m_defaults.setValue(defaultViewModeKey, mode);
}

void GeneralSettingsModel::setSpellCheckEnabled(bool on)
{
    m_defaults.setValue(EditorSettingKeys::spellCheckEnabled, on);
}

void GeneralSettingsModel::setCollapseHexColors(bool on)
{
    m_defaults.setValue(EditorSettingKeys::collapseHexColors, on);
}

void GeneralSettingsModel::setShowWelcomeOnLaunch(bool on)
{
    m_defaults.setValue(showWelcomeKey, on);
}

void GeneralSettingsModel::increaseFontSize()
{
    const double size = editorFontSize();
    // The test looks at the size before the step, so a fraction can pass the limit once: 31.5
    // becomes 32.5, and the next call does nothing. A stored 40 stays at 40.
    if (size < largestSteppedSize)
        setEditorFontSize(size + 1);
}

void GeneralSettingsModel::decreaseFontSize()
{
    const double size = editorFontSize();
    // The mirror case: 10.5 becomes 9.5 and then stays, while a stored 40 steps down to 39.
    if (size > smallestSteppedSize)
        setEditorFontSize(size - 1);
}

QString GeneralSettingsModel::fontSizeNumber() const
{
    const double whole = wholePoints(editorFontSize());
    // Converting a double outside the range of qint64 is undefined, so larger sizes take the text
    // route below, without the locale's digits.
    if (std::abs(whole) < 1e15)
        return QLocale().toString(qint64(whole));
    return QString::number(whole, 'f', 0);
}

QString GeneralSettingsModel::fontSizeSubtitle() const
{
    return QString::number(wholePoints(editorFontSize()), 'f', 0) + QStringLiteral(" pt");
}

QString GeneralSettingsModel::editorFontSubtitle() const
{
    const QString family = editorFontFamily();
    // An empty family is a valid stored state meaning the system font, so only the shown text is
    // replaced, not the setting.
    return family.isEmpty() ? QCoreApplication::translate("GeneralSettings", "System Mono") : family;
}

QString GeneralSettingsModel::colorThemeSubtitle() const
{
    return EditorThemes::displayName(EditorThemes::fromStoredRaw(editorThemeRawValue()));
}
