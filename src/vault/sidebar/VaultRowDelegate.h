#pragma once

#include <QStyledItemDelegate>

// Paints the rows of the sidebar's file list: folder rows (chevron, folder
// symbol, name, file count) and file rows (symbol, name, unsaved-edits dot,
// optional folder line), indented by depth.
class VaultRowDelegate : public QStyledItemDelegate
{
    Q_OBJECT

public:
    using QStyledItemDelegate::QStyledItemDelegate;

    // Left edge of a row's content at `depth`: 12, 28, 44, …
    static int indentFor(int depth) { return 16 * depth + 12; }
    static int singleLineHeight();
    static int twoLineHeight();
    static int snippetRowHeight();

    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override;
    QSize sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const override;
};
