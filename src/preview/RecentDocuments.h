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
    // Puts the path first; an earlier entry of the same path goes.
    void noteOpened(const QString &path);
    void clear();

private:
    UserDefaults &m_store;
};
