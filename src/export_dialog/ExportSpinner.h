#pragma once

#include <QColor>
#include <QWidget>

class QVariantAnimation;

// An indeterminate progress indicator: an arc that turns while the widget is
// shown. Drawn at any square size (12 in the footer's button, larger in the
// preview's notices).
class ExportSpinner : public QWidget
{
    Q_OBJECT

public:
    explicit ExportSpinner(int size, QWidget *parent = nullptr);

    void setColor(const QColor &color);
    QSize sizeHint() const override { return {m_size, m_size}; }

protected:
    void paintEvent(QPaintEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;

private:
    int m_size;
    QColor m_color;
    qreal m_angle = 0;
    QVariantAnimation *m_turn;
};
