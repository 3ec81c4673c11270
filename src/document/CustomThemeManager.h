#pragma once

#include "document/DocumentTheme.h"

#include <QJsonArray>
#include <QList>
#include <QString>

class UserDefaults;

// The user's own document themes, stored as one JSON array under
// "customDocumentThemes". Sends no notifications; views re-read `themes`.
class CustomThemeManager
{
public:
    // The store over the standard user defaults, created and loaded on first use.
    static CustomThemeManager &shared();

    // A store over `defaults` (tests); loads at once.
    explicit CustomThemeManager(UserDefaults &defaults);

    const QString key = QStringLiteral("customDocumentThemes");

    // In the order the user created them; callers may replace the list and then
    // call persist().
    QList<DocumentTheme> themes;

    // Reloads `themes` from the settings. Entries that do not decode, or that
    // carry a colour or font list a page must not receive, are left out but kept
    // aside: the next persist() writes them back unchanged, so one damaged entry
    // never costs the user the others.
    void loadThemes();

    // Inserts or replaces (by id) the theme and stores the list. A theme that
    // fails DocumentTheme::validationError() is refused: nothing changes and
    // the reason is returned. Empty on success.
    QString saveTheme(const DocumentTheme &theme);

    // Stores the valid themes of the list, followed by the entries set aside at
    // load time. Themes failing validation are not stored. A stored value that
    // is no JSON list at all is first copied to "customDocumentThemes.unreadable".
    void persist();

    // The stored entries that loadThemes() set aside (tests, diagnostics).
    const QJsonArray &unreadableEntries() const { return m_unreadable; }

private:
    void setAsideUnreadableStore();

    UserDefaults &m_defaults;
    QJsonArray m_unreadable;
};
