#pragma once

#include <QColor>
#include <QWidget>

#include <functional>

class QPainter;
class QPixmap;
class QVariantAnimation;

// An indeterminate progress indicator: an arc that turns while the widget is
// shown. Drawn at any square size (12 in the export dialog's button, larger
// in its preview's notices; 12 in the feedback form's Send button).
class Spinner : public QWidget
{
    Q_OBJECT

public:
    explicit Spinner(int size, QWidget *parent = nullptr);

    void setColor(const QColor &color);
    QSize sizeHint() const override { return {m_size, m_size}; }

    // How long one turn takes.
    static constexpr int turnMs = 900;
    // The spinner turned by `angle` degrees, drawn inside `square`.
    static void paint(QPainter &painter, const QRectF &square, qreal angle, const QColor &color);
    // The same as a picture (for a button's icon), the spinner filling
    // `scale` of a `size` square.
    static QPixmap pixmap(int size, qreal scale, qreal angle, const QColor &color, qreal devicePixelRatio);
    // The turn of every spinner, for one drawn as such a picture: owned by
    // `owner`, it hands `onAngle` each angle from start() until stop().
    static QVariantAnimation *makeTurn(QObject *owner, std::function<void(qreal angle)> onAngle);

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
