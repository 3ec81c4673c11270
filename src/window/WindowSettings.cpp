/*
 * Converts a window's settings to and from JSON and keeps them per document inside a single stored
 * object. Saving and removing read that whole object, change the entries concerned and write it
 * all back, so the entries of other files survive. Loading lays the stored values over the current
 * defaults, and the read helpers leave a target untouched when its key is absent or has the wrong
 * type.
 */
#include "window/WindowSettings.h"

#include "platform/UserDefaults.h"
#include "window/PaneLayout.h"

#include <QFileInfo>
#include <QJsonDocument>

#include <algorithm>

namespace {

const QString StoreKey = QStringLiteral("documentWindowSettings");

QString normalisedPath(const QString &filePath)
{
    // Save, load and remove must all build their key here, or an entry would not be found again.
    // Symbolic links are not resolved, so a file reached through a link has an entry of its own.
    return QFileInfo(filePath).absoluteFilePath();
}

QJsonObject storedObject(const UserDefaults &store)
{
    const std::optional<QJsonDocument> document = store.json(StoreKey);
    // A missing or undecodable value reads as an empty object, so the next save starts afresh and
    // replaces it.
    return document && document->isObject() ? document->object() : QJsonObject();
}

void readString(const QJsonObject &object, const QString &key, QString &target)
{
    if (object.value(key).isString())
        target = object.value(key).toString();
}

void readBool(const QJsonObject &object, const QString &key, bool &target)
{
    if (object.value(key).isBool())
        target = object.value(key).toBool();
}

void readDouble(const QJsonObject &object, const QString &key, double &target, double minimum, double maximum)
{
    // A stored splitRatio of 1.7 becomes 1.0, while the string "0.5" is not a number and leaves
    // the target as it was.
    if (object.value(key).isDouble())
        target = std::clamp(object.value(key).toDouble(), minimum, maximum);
}

} // namespace

WindowSettings WindowSettings::defaults(const UserDefaults &store)
{
    WindowSettings settings;
    const QString lastTab = store.stringValue(QStringLiteral("lastActiveSidebarTab"));
    // Without a stored tab the member's own initial value stands.
    if (store.contains(QStringLiteral("lastActiveSidebarTab")))
        settings.activeSidebarTabRaw = lastTab;
    return settings;
}

QJsonObject WindowSettings::toJSON() const
{
    // These keys must match the ones fromJSON reads; note that showSidebar is stored as
    // "showVaultSidebar".
    return {
        {QStringLiteral("viewMode"), viewModeRawValue},
        {QStringLiteral("showPDFPreview"), showPDFPreview},
        {QStringLiteral("showOutlineSidebar"), showOutlineSidebar},
        {QStringLiteral("previewZoomLevel"), previewZoomLevel},
        {QStringLiteral("splitRatio"), splitRatio},
        {QStringLiteral("sidebarWidth"), sidebarWidth},
        {QStringLiteral("activeSidebarTab"), activeSidebarTabRaw},
        {QStringLiteral("showVaultSidebar"), showSidebar},
    };
}

WindowSettings WindowSettings::fromJSON(const QJsonObject &object, const WindowSettings &base)
{
    WindowSettings settings = base;
    readString(object, QStringLiteral("viewMode"), settings.viewModeRawValue);
    readBool(object, QStringLiteral("showPDFPreview"), settings.showPDFPreview);
    readBool(object, QStringLiteral("showOutlineSidebar"), settings.showOutlineSidebar);
    readDouble(object, QStringLiteral("previewZoomLevel"), settings.previewZoomLevel, minimumPreviewZoom,
               maximumPreviewZoom);
    readDouble(object, QStringLiteral("splitRatio"), settings.splitRatio, 0.0, 1.0);
    readDouble(object, QStringLiteral("sidebarWidth"), settings.sidebarWidth, PaneLayout::sidebarMinWidth,
               PaneLayout::sidebarMaxWidth);
    readString(object, QStringLiteral("activeSidebarTab"), settings.activeSidebarTabRaw);
    readBool(object, QStringLiteral("showVaultSidebar"), settings.showSidebar);
    return settings;
}

namespace WindowSettingsStore {

void save(UserDefaults &store, const QString &filePath, const WindowSettings &settings)
{
    save(store, {{filePath, settings}});
}

void save(UserDefaults &store, const QList<std::pair<QString, WindowSettings>> &settingsByFile)
{
    QJsonObject all = storedObject(store);
    // When a path occurs twice in the list, the later settings win.
    for (const auto &[filePath, settings] : settingsByFile)
        all.insert(normalisedPath(filePath), settings.toJSON());
    store.setJSON(StoreKey, QJsonDocument(all));
}

std::optional<WindowSettings> load(const UserDefaults &store, const QString &filePath)
{
    const QJsonValue value = storedObject(store).value(normalisedPath(filePath));
    // An absent key yields an undefined value, which is not an object either, so both cases end
    // here.
    if (!value.isObject())
        return std::nullopt;
    // The defaults are read at load time, so an entry without a tab takes the last active tab of
    // now, not of when it was saved.
    return WindowSettings::fromJSON(value.toObject(), WindowSettings::defaults(store));
}

void remove(UserDefaults &store, const QString &filePath)
{
    QJsonObject all = storedObject(store);
    all.remove(normalisedPath(filePath));
    store.setJSON(StoreKey, QJsonDocument(all));
}

} // namespace WindowSettingsStore
