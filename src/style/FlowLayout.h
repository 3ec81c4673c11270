#pragma once

#include <QLayout>
#include <QList>
#include <QPoint>
#include <QSize>

// Lays its items out left to right in rows, starting a new row when the next
// item would pass the width, like words in a paragraph. Items keep their
// ideal size and are top-aligned in their row.
class FlowLayout : public QLayout
{
public:
    struct Arrangement
    {
        QSize size;
        QList<QPoint> positions;
    };

    // The one rule of the layout, on plain sizes: an item goes to a new row
    // only when the row already holds something and the item would end past
    // maxWidth; the width counts one spacing after the widest row's last item,
    // the height none below the last row.
    static Arrangement arrangeSubviews(int maxWidth, const QList<QSize> &sizes, int spacing);

    explicit FlowLayout(QWidget *parent = nullptr, int spacing = 4);
    ~FlowLayout() override;

    void addItem(QLayoutItem *item) override;
    int count() const override;
    QLayoutItem *itemAt(int index) const override;
    QLayoutItem *takeAt(int index) override;
    Qt::Orientations expandingDirections() const override;
    bool hasHeightForWidth() const override;
    int heightForWidth(int width) const override;
    QSize sizeHint() const override;
    QSize minimumSize() const override;
    void setGeometry(const QRect &rect) override;

private:
    QList<QSize> itemSizes() const;

    QList<QLayoutItem *> m_items;
    int m_spacing;
};
