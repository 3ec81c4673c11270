#pragma once

#include "document/DocumentTheme.h"

#include <QObject>

#include <functional>
#include <optional>

class CustomThemeManager;
class UserDefaults;

// The Themes page without its widgets: which theme is in use, the grid's
// themes, and the actions of the cards, the new-theme card and the editor.
// The user themes live in the custom theme store; a user theme is told from a
// built-in one by its "custom-" id.
class ThemeSettingsModel : public QObject
{
    Q_OBJECT

public:
    inline static const QString selectedThemeKey = QStringLiteral("selectedThemeId");
    inline static const QString customPrefix = QStringLiteral("custom-");

    // `suffix` gives four characters for new ids (default: the start of a
    // fresh UUID, upper-case hexadecimal).
    ThemeSettingsModel(UserDefaults &defaults, CustomThemeManager &store,
                       std::function<QString()> suffix = {}, QObject *parent = nullptr);

    QString selectedThemeId() const;
    // The theme in use, when its id names one.
    std::optional<DocumentTheme> selectedTheme() const;
    // The built-in themes, then the user's in the store's order.
    QList<DocumentTheme> gridThemes() const;
    bool isThemeSelected(const DocumentTheme &theme) const;
    static bool isCustom(const DocumentTheme &theme);

    const std::optional<DocumentTheme> &editingTheme() const { return m_editingTheme; }
    bool showCustomEditor() const { return m_showCustomEditor; }

    void selectTheme(const QString &id);
    void openThemeEditor(const DocumentTheme &theme);
    void createCustomTheme();
    // Stores and selects a copy named "<name> Copy", then opens it in the editor.
    // Returns the store's reason when the copy cannot be stored.
    QString duplicateAsCustom(const DocumentTheme &theme);
    void deleteCustomTheme(const QString &id);
    // Stores the theme, selects it and closes the editor; or changes nothing
    // and returns why the store refused it.
    QString saveEditedTheme(const DocumentTheme &theme);
    void cancelThemeEditing();

    // The name lower-cased with each space made a hyphen.
    static QString slug(const QString &displayName);
    // "custom-<slug>-<suffix>", drawn again while a theme has that id.
    QString newThemeId(const QString &displayName) const;

Q_SIGNALS:
    void selectionChanged();
    void editorChanged();
    // The store changed: the grid is built again.
    void refresh();

private:
    bool isTaken(const QString &id) const;

    UserDefaults &m_defaults;
    CustomThemeManager &m_store;
    std::function<QString()> m_suffix;
    std::optional<DocumentTheme> m_editingTheme;
    bool m_showCustomEditor = false;
};
