#pragma once

#include <QJsonObject>
#include <QList>
#include <QString>

#include <optional>
#include <utility>

class UserDefaults;

// The eight settings each document window keeps for itself. A window opened
// anew starts from the defaults; the launch restore gives a reopened document
// the values stored under its file.
struct WindowSettings
{
    QString viewModeRawValue = QStringLiteral("split");
    bool showPDFPreview = false;
    bool showOutlineSidebar = false;
    // The preview zoom's controls step within this range.
    static constexpr double minimumPreviewZoom = 0.25;
    static constexpr double maximumPreviewZoom = 4.0;

    double previewZoomLevel = 1.0;
    double splitRatio = 0.5;
    double sidebarWidth = 340;
    QString activeSidebarTabRaw = QStringLiteral("ai");
    bool showSidebar = false;

    // Defaults of a new window: the side-column tab starts from the shared
    // "lastActiveSidebarTab" when there is one, else "ai".
    static WindowSettings defaults(const UserDefaults &store);

    // The stored keys ("viewMode", "showPDFPreview", "showOutlineSidebar",
    // "previewZoomLevel", "splitRatio", "sidebarWidth", "activeSidebarTab",
    // "showVaultSidebar"). A missing or wrongly typed key keeps the value of
    // `base`; a number outside what its control allows (a hand-edited zoom of
    // -5) is taken as the nearest value inside.
    QJsonObject toJSON() const;
    static WindowSettings fromJSON(const QJsonObject &object, const WindowSettings &base);

    bool operator==(const WindowSettings &) const = default;
};

// The per-document store of window settings, one JSON object per absolute
// file path, in the user defaults under "documentWindowSettings".
namespace WindowSettingsStore {
void save(UserDefaults &store, const QString &filePath, const WindowSettings &settings);
// The settings of several files, read and written once.
void save(UserDefaults &store, const QList<std::pair<QString, WindowSettings>> &settingsByFile);
// None when nothing was stored for the file (or the blob does not decode).
std::optional<WindowSettings> load(const UserDefaults &store, const QString &filePath);
void remove(UserDefaults &store, const QString &filePath);
} // namespace WindowSettingsStore
