/*
 * Gives the sidebar tests a vault on disk that is already scanned, and ways to look up rows by the
 * name they show. SidebarFixture writes its files, opens the vault and waits, so a test can build
 * its sidebar on a filled manager.
 */
#pragma once

#include "vault/VaultManager.h"
#include "vault/sidebar/VaultFileListView.h"
#include "vault/sidebar/VaultListModel.h"
#include "vault/sidebar/VaultSidebarView.h"

#include "VaultTestSupport.h"

// A small vault: two folders (one nested) and two files at the root; Inbox is
// linked from two notes, two tags.
struct SidebarFixture
{
    SidebarFixture()
        : manager(temp.defaults.get())
    {
        temp.write(QStringLiteral("Daily/Today.md"), "# Today\nplanning the day #daily\n");
        temp.write(QStringLiteral("Projects/Plan.md"), "# Plan\n[[Inbox]] #project\n");
        temp.write(QStringLiteral("Projects/Archive/Old.md"), "# Old\n[[inbox]] #project\n");
        temp.write(QStringLiteral("Inbox.md"), "# Inbox\n");
        temp.write(QStringLiteral("cat.png"), "png");
        manager.openVault(temp.url());
        // An idle manager is not scanning either, so the file count is what shows that the scan
        // has been done.
        waitUntil([this] { return !manager.isScanning() && manager.vaultFiles().size() == 5; }, 20000);
    }

    // Searches depth first, a folder before what lies in it; no match gives an invalid index.
    QModelIndex find(VaultSidebarView &sidebar, const QString &name, const QModelIndex &parent = {})
    {
        const VaultListModel *model = sidebar.fileList()->listModel();
        for (int row = 0; row < model->rowCount(parent); ++row) {
            const QModelIndex index = model->index(row, 0, parent);
            if (index.data().toString() == name)
                return index;
            if (const QModelIndex below = find(sidebar, name, index); below.isValid())
                return below;
        }
        return {};
    }

    // Declared before manager, which is built from temp.defaults and so has to be destroyed first.
    TempVault temp;
    VaultManager manager;
};

inline QStringList topLevel(const VaultListModel *model)
{
    QStringList names;
    for (int row = 0; row < model->rowCount(); ++row)
        names << model->index(row, 0).data().toString();
    return names;
}

