/*
 * Keeps the user's document themes in memory and mirrors them to one settings value. The
 * constructor loads the list at once, sorting entries into usable themes and entries set aside;
 * saveTheme() changes the list, and persist() writes both groups back. A write replaces the whole
 * stored value, so whatever is in neither list by then is gone from it.
 */
#include "document/CustomThemeManager.h"

#include "platform/Log.h"
#include "platform/UserDefaults.h"

#include <QJsonDocument>
#include <QJsonObject>

CustomThemeManager &CustomThemeManager::shared()
{
    static CustomThemeManager manager(UserDefaults::standard());
    return manager;
}

CustomThemeManager::CustomThemeManager(UserDefaults &defaults)
    : m_defaults(defaults)
{
    loadThemes();
}

void CustomThemeManager::loadThemes()
{
    // Nothing stored, or a value that is no list, leaves both lists as they are; the next
    // persist() deals with the unusable value.
    const std::optional<QJsonDocument> stored = m_defaults.json(key);
    if (!stored || !stored->isArray())
        return;
    QList<DocumentTheme> loaded;
    QJsonArray unreadable;
    for (const QJsonValue &entry : stored->array()) {
        std::optional<DocumentTheme> theme =
            entry.isObject() ? DocumentTheme::fromJson(entry.toObject()) : std::nullopt;
        if (theme && theme->isValid()) {
            loaded.append(*theme);
        } else {
            qCWarning(lcDocument) << "Skipping a stored document theme that cannot be used:"
                                  << (theme ? theme->validationError() : QStringLiteral("incomplete entry"));
            unreadable.append(entry);
        }
    }
    themes = loaded;
    m_unreadable = unreadable;
}

QString CustomThemeManager::saveTheme(const DocumentTheme &theme)
{
    const QString error = theme.validationError();
    if (!error.isEmpty())
        return error;
    auto existing = std::find_if(themes.begin(), themes.end(),
                                 [&](const DocumentTheme &t) { return t.id == theme.id; });
    if (existing != themes.end())
        *existing = theme;
    else
        themes.append(theme);
    persist();
    return {};
}

void CustomThemeManager::setAsideUnreadableStore()
{
    if (!m_defaults.contains(key))
        return;
    const std::optional<QJsonDocument> stored = m_defaults.json(key);
    if (stored && stored->isArray())
        return;
    // A value that is no list at all (cut off, hand-edited) would be replaced
    // whole by the next write; keep its text aside first.
    QString aside = key + QStringLiteral(".unreadable");
    // Looks for a free key, so earlier copies survive: with ".unreadable" taken the next is
    // ".unreadable.2", then ".unreadable.3".
    for (int n = 2; m_defaults.contains(aside); ++n)
        aside = key + QStringLiteral(".unreadable.") + QString::number(n);
    m_defaults.setValue(aside, m_defaults.value(key));
    qCWarning(lcDocument) << "The stored document themes could not be read; their text was kept under" << aside;
}

void CustomThemeManager::persist()
{
    // Has to run before setJSON() below, which overwrites the value it copies.
    setAsideUnreadableStore();
    QJsonArray array;
    for (const DocumentTheme &theme : std::as_const(themes)) {
        // Callers may edit the list directly, so validity is checked again here.
        if (theme.isValid())
            array.append(theme.toJson());
    }
    for (const QJsonValue &entry : std::as_const(m_unreadable))
        array.append(entry);
    m_defaults.setJSON(key, QJsonDocument(array));
}
