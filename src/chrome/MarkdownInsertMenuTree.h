#pragma once

#include "editor/MarkdownInsertItem.h"

#include <QList>
#include <QString>

// The toolbar's "Insert Markdown" menu as data: items (with a key hint in the
// first section only), separators and titled submenus, in menu order.
struct InsertMenuNode
{
    enum class Kind { item, separator, submenu };
    Kind kind = Kind::item;
    MarkdownInsertItem item = MarkdownInsertItem::bold; // for Kind::item
    QString shortcut;                                  // key hint, often empty
    QString title;                                     // for Kind::submenu
    QList<InsertMenuNode> children;                    // for Kind::submenu
};

namespace MarkdownInsertMenuTree {

const QList<InsertMenuNode> &entries();

} // namespace MarkdownInsertMenuTree
