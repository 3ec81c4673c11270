#pragma once

#include "editor/MarkdownInsertItem.h"
#include "platform/CommandShortcuts.h"

#include <QList>
#include <QString>

#include <functional>
#include <optional>

class QAction;
class QMenu;

// The menu bar's Insert menu as data: the titles are the menu's own (not the
// snippets' display titles) and the order is the menu's (the diagrams too).
struct InsertMenuEntry
{
    enum class Kind { item, separator, submenu };
    Kind kind = Kind::item;
    QString title;
    MarkdownInsertItem item = MarkdownInsertItem::bold; // for Kind::item
    std::optional<ShortcutCommand> shortcut;
    QList<InsertMenuEntry> children; // for Kind::submenu
};

namespace InsertMenu {

const QList<InsertMenuEntry> &entries();

// Fills `menu` with the entries; each item calls `insert` with its snippet.
// Returns the top-level entries' actions (items and submenus), which are
// enabled only while a document window is key.
QList<QAction *> fill(QMenu *menu, const std::function<void(MarkdownInsertItem)> &insert);

} // namespace InsertMenu
