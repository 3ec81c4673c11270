/*
 * Keeps the id of the theme in use in the defaults and the user's themes in the store, and tells
 * its listeners by signal when to read them again. A new theme exists only as the editor's draft
 * until saveEditedTheme stores it, while a duplicate is stored first and then opened. In both
 * cases storing comes before selecting, so the selected id already names a theme.
 */
#include "settings/ThemeSettingsModel.h"

#include "document/CustomThemeManager.h"
#include "document/ThemeManager.h"
#include "platform/UserDefaults.h"

#include <QUuid>

namespace {

QString uuidSuffix()
{
    // Four hexadecimal digits allow 65,536 suffixes, few enough for newThemeId to check for a
    // clash.
    return QUuid::createUuid().toString(QUuid::WithoutBraces).left(4).toUpper();
}

// What a new theme starts from when the selected id names no theme.
DocumentTheme modernValues()
{
    for (const DocumentTheme &theme : ThemeManager::builtInThemes()) {
        if (theme.id == QLatin1String("modern"))
            return theme;
    }
    return ThemeManager::defaultTheme();
}

} // namespace

ThemeSettingsModel::ThemeSettingsModel(UserDefaults &defaults, CustomThemeManager &store,
                                       std::function<QString()> suffix, QObject *parent)
    : QObject(parent)
    , m_defaults(defaults)
    , m_store(store)
    , m_suffix(suffix ? std::move(suffix) : uuidSuffix)
{
    // The signal comes from the defaults and not from selectTheme, so a selection written
    // elsewhere is noticed too.
    connect(&m_defaults, &UserDefaults::valueChanged, this, [this](const QString &key) {
        if (key == selectedThemeKey)
            Q_EMIT selectionChanged();
    });
}

QString ThemeSettingsModel::selectedThemeId() const
{
    return m_defaults.stringValue(selectedThemeKey, ThemeManager::defaultThemeId());
}

std::optional<DocumentTheme> ThemeSettingsModel::selectedTheme() const
{
    const QString id = selectedThemeId();
    for (const DocumentTheme &theme : gridThemes()) {
        if (theme.id == id)
            return theme;
    }
    // The stored id may name no theme at all; callers must expect an empty result.
    return std::nullopt;
}

QList<DocumentTheme> ThemeSettingsModel::gridThemes() const
{
    return ThemeManager::builtInThemes() + m_store.themes;
}

bool ThemeSettingsModel::isThemeSelected(const DocumentTheme &theme) const
{
    return theme.id == selectedThemeId();
}

bool ThemeSettingsModel::isCustom(const DocumentTheme &theme)
{
    return theme.id.startsWith(customPrefix);
}

void ThemeSettingsModel::selectTheme(const QString &id)
{
    m_defaults.setValue(selectedThemeKey, id);
}

void ThemeSettingsModel::openThemeEditor(const DocumentTheme &theme)
{
    m_editingTheme = theme;
    m_showCustomEditor = true;
    Q_EMIT editorChanged();
}

void ThemeSettingsModel::createCustomTheme()
{
    // The theme in use lends its colours; only its names and id are replaced.
    DocumentTheme theme = selectedTheme().value_or(modernValues());
    theme.displayName = tr("My Theme");
    theme.id = newThemeId(theme.displayName);
    theme.name = theme.id;
    openThemeEditor(theme);
}

QString ThemeSettingsModel::duplicateAsCustom(const DocumentTheme &source)
{
    DocumentTheme copy = source;
    copy.displayName = source.displayName + tr(" Copy");
    copy.id = newThemeId(copy.displayName);
    copy.name = copy.id;
    // A refused copy returns here, before the selection or the editor has changed.
    const QString error = m_store.saveTheme(copy);
    if (!error.isEmpty())
        return error;
    selectTheme(copy.id);
    openThemeEditor(copy);
    Q_EMIT refresh();
    return {};
}

void ThemeSettingsModel::deleteCustomTheme(const QString &id)
{
    // The selection moves away while the theme is still in the store, so it is not left on an id
    // that names nothing.
    if (selectedThemeId() == id)
        selectTheme(ThemeManager::defaultThemeId());
    m_store.themes.removeIf([&id](const DocumentTheme &theme) { return theme.id == id; });
    m_store.persist();
    Q_EMIT refresh();
}

QString ThemeSettingsModel::saveEditedTheme(const DocumentTheme &theme)
{
    const QString error = m_store.saveTheme(theme);
    if (!error.isEmpty())
        return error;
    selectTheme(theme.id);
    // The editing state is cleared before editorChanged goes out, because listeners read it to
    // decide whether an editor is shown.
    m_editingTheme.reset();
    m_showCustomEditor = false;
    Q_EMIT editorChanged();
    Q_EMIT refresh();
    return {};
}

void ThemeSettingsModel::cancelThemeEditing()
{
    m_editingTheme.reset();
    m_showCustomEditor = false;
    Q_EMIT editorChanged();
}

QString ThemeSettingsModel::slug(const QString &displayName)
{
    QString slug = displayName.toLower();
    slug.replace(QLatin1Char(' '), QLatin1Char('-'));
    return slug;
}

bool ThemeSettingsModel::isTaken(const QString &id) const
{
    const QList<DocumentTheme> all = gridThemes();
    return std::any_of(all.begin(), all.end(), [&id](const DocumentTheme &theme) { return theme.id == id; });
}

// With the suffix 3F9A, "My Theme" becomes "custom-my-theme-3F9A".
QString ThemeSettingsModel::newThemeId(const QString &displayName) const
{
    // Four characters are a thin guard: a clash would replace another theme.
    const QString stem = customPrefix + slug(displayName) + QLatin1Char('-');
    QString id = stem + m_suffix();
    // The limit keeps a suffix source that repeats itself from looping forever.
    for (int attempt = 0; isTaken(id) && attempt < 1000; ++attempt)
        id = stem + m_suffix();
    return id;
}
