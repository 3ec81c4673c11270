#pragma once

#include "vault/sidebar/VaultListModel.h"

#include <QModelIndex>
#include <QString>

// The sidebar's row of the file or folder named `name`, looked for in every
// folder below `parent`, as a user scans the tree for it.
inline QModelIndex findRow(const VaultListModel *model, const QString &name, const QModelIndex &parent = {})
{
    for (int row = 0; row < model->rowCount(parent); ++row) {
        const QModelIndex index = model->index(row, 0, parent);
        if (index.data().toString() == name)
            return index;
        if (const QModelIndex below = findRow(model, name, index); below.isValid())
            return below;
    }
    return {};
}
