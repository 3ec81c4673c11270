#pragma once

#include "vault/sidebar/SidebarSection.h"

#include <QAbstractButton>
#include <QStringList>

class VaultManager;

// One recent document: symbol by extension, name, a vault mark when it lies
// in the open vault, and its folder's name. Its menu reveals it, copies its
// path and, for a document outside the open vault, copies it into the vault.
class RecentFileRow : public QAbstractButton
{
    Q_OBJECT

public:
    // The name shown: without the extension for md and markdown only.
    static QString displayName(const QString &path);
    static QString iconName(const QString &path);

    RecentFileRow(const QString &path, bool isInVault, VaultManager &manager, QWidget *parent = nullptr);

    QString path() const { return m_path; }
    bool isInVault() const { return m_isInVault; }
    // The context menu's actions (tests).
    QList<QAction *> contextActions(QObject *parent);

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;
    void enterEvent(QEnterEvent *event) override;
    void leaveEvent(QEvent *event) override;
    void contextMenuEvent(QContextMenuEvent *event) override;

private:
    QString m_path;
    bool m_isInVault;
    VaultManager &m_manager;
    bool m_hovered = false;
};

// "Recents": the sidebar's recent documents; the sidebar shows it while
// there are any and no search or tag filter is on.
class RecentsSection : public SidebarSection
{
    Q_OBJECT

public:
    static inline const QString expandedKey = QStringLiteral("vaultRecentsExpanded");

    explicit RecentsSection(VaultManager &manager, QWidget *parent = nullptr);

    // The documents in display order; rebuilds the rows.
    void setRecentFiles(const QStringList &paths);
    QList<RecentFileRow *> rows() const { return m_rows; }

Q_SIGNALS:
    void openRequested(const QString &path);

private:
    VaultManager &m_manager;
    QStringList m_paths;
    QList<RecentFileRow *> m_rows;
};
