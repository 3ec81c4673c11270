#pragma once

#include "vault/VaultFile.h"
#include "vault/sidebar/SidebarSection.h"

class VaultFileListView;
class VaultManager;

// "Backlinks": the vault files that link to the window's note, from the
// vault's link index; absent while nothing links to it.
class BacklinksSection : public SidebarSection
{
    Q_OBJECT

public:
    static inline const QString expandedKey = QStringLiteral("vaultBacklinksExpanded");

    explicit BacklinksSection(VaultManager &manager, QWidget *parent = nullptr);

    // The note's name (its file name without extension); empty for none.
    void setFileName(const QString &name);
    QList<VaultFile> backlinks() const { return m_files; }
    VaultFileListView *list() const { return m_list; }

Q_SIGNALS:
    void openFileRequested(const VaultFile &file);
    void openExternallyRequested(const VaultFile &file);

private:
    void refresh();

    VaultManager &m_manager;
    VaultFileListView *m_list;
    QString m_fileName;
    QList<VaultFile> m_files;
};
