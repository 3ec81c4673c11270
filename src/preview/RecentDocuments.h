#pragma once

#include <QString>
#include <QStringList>

class UserDefaults;

// The documents the user opened last, most recent first, kept in the user's
// settings under `storeKey`.
class RecentDocuments
{
public:
    static constexpr int MaximumCount = 10;
    static inline const QString storeKey = QStringLiteral("recentDocumentPaths");

    explicit RecentDocuments(UserDefaults &store);

    QStringList paths() const;
    // The paths that still name a file, in order: what the menus and sheets
    // offer to open (the list keeps the others).
    QStringList openablePaths() const;
    // Puts the path first; an earlier entry of the same path goes.
    void noteOpened(const QString &path);
    // The document at `from` now lives at `to`: its entry takes the new path
    // and goes first, so no list offers the old name.
    void noteMoved(const QString &from, const QString &to);
    void clear();

private:
    UserDefaults &m_store;
};
