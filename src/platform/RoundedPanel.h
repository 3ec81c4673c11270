#pragma once

#include <QColor>
#include <QWidget>

// A panel that fills a rounded rectangle with one colour (a card, a floating
// bar) and keeps the clicks on it: a click on the panel never reaches what
// lies behind it.
class RoundedPanel : public QWidget
{
public:
    RoundedPanel(qreal radius, const QColor &fill, QWidget *parent = nullptr);

protected:
    void mousePressEvent(QMouseEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

private:
    qreal m_radius;
    QColor m_fill;
};
