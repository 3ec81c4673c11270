#pragma once

#include "window/OutlineHeadings.h"

#include <QAbstractListModel>
#include <QStyledItemDelegate>
#include <QWidget>

class QLabel;
class QListView;

// The outline's rows: one per heading, in document order. A new list that
// only moves headings to other lines (an edit above them) changes no row;
// one that changes the texts or levels but not the count updates those rows;
// only a new count resets the list.
class OutlineModel : public QAbstractListModel
{
    Q_OBJECT

public:
    enum Role { levelRole = Qt::UserRole + 1, lineRole };

    using QAbstractListModel::QAbstractListModel;

    const QList<OutlineHeading> &headings() const { return m_headings; }
    void setHeadings(const QList<OutlineHeading> &headings);

    int rowCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;

private:
    QList<OutlineHeading> m_headings;
};

// One heading of the outline: indented by level, a coloured dot, the text on
// one line in the level's font; tinted while hovered. No row is ever shown as
// current.
class OutlineRow : public QStyledItemDelegate
{
    Q_OBJECT

public:
    explicit OutlineRow(QObject *parent = nullptr);

    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override;
    QSize sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const override;

    static QFont font(int level);
    static QColor dotColor(int level);
    // The gap before the dot: (level − 1) × 12.
    static int indent(int level);

private:
    int m_heights[3] = {};
};

// The outline column: a header ("Outline" and a close button) over the
// document's headings, or "No headings" when there are none. A click on a
// heading reports its line.
class OutlineSidebar : public QWidget
{
    Q_OBJECT

public:
    explicit OutlineSidebar(QWidget *parent = nullptr);

    void setHeadings(const QList<OutlineHeading> &headings);
    OutlineModel *model() const { return m_model; }
    QListView *list() const { return m_list; }
    QLabel *emptyLabel() const { return m_empty; }
    QWidget *closeButton() const { return m_close; }

    static constexpr int headerHeight = 29;
    static constexpr qreal cornerRadius = 4;

Q_SIGNALS:
    void headingSelected(int line);
    void closeRequested();
    // Each time the column comes on screen.
    void shown();

protected:
    void paintEvent(QPaintEvent *event) override;
    void showEvent(QShowEvent *event) override;

private:
    void refreshEmptyState();

    OutlineModel *m_model;
    QListView *m_list;
    QLabel *m_empty;
    QWidget *m_close = nullptr;
};
