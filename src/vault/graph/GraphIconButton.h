#pragma once

#include <QAbstractButton>
#include <QColor>

// A borderless symbol button of the graph's bars: the symbol at a size and
// tint, with padding around it; the whole frame takes the click.
class GraphIconButton : public QAbstractButton
{
    Q_OBJECT

public:
    GraphIconButton(const QString &symbol, int iconSize, const QColor &tint, int padding, const QString &help,
                    QWidget *parent = nullptr);

    QString symbol() const { return m_symbol; }
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;
    bool hitButton(const QPoint &pos) const override { return rect().contains(pos); }

private:
    QString m_symbol;
    int m_iconSize;
    QColor m_tint;
    int m_padding;
};
