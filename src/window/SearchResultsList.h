#pragma once

#include "window/SearchRowText.h"

#include <QAbstractListModel>
#include <QStyledItemDelegate>

class FindReplace;

// The rows of the list of matches, built as the view asks for them: the view
// lays out only what it shows, so 500 results cost no more than a screenful.
class SearchResultsModel : public QAbstractListModel
{
    Q_OBJECT

public:
    enum Role { LineNumberRole = Qt::UserRole + 1, LineContentRole, HighlightRole, IsCurrentRole };

    explicit SearchResultsModel(FindReplace &find, QObject *parent = nullptr);

    int rowCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;

private:
    FindReplace &m_find;
    int m_current = 0;
};

// One row: the line number (accent, right-aligned in 40 px), the trimmed
// line with its match coloured, cut at its ends around the match when too
// long; a divider indented 60 px under every row but the last.
class SearchResultsDelegate : public QStyledItemDelegate
{
    Q_OBJECT

public:
    using QStyledItemDelegate::QStyledItemDelegate;

    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override;
    QSize sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const override;

    static QFont rowFont();
    // Where a row of `row`'s rectangle draws its line, and what it draws there.
    static QRect lineTextRect(const QRect &row);
    static SearchRowText::Shown shownText(const QModelIndex &index, int width);
};
