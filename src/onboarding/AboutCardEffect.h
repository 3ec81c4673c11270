#pragma once

#include <QColor>
#include <QGraphicsEffect>
#include <QPixmap>

// How the About card is drawn onto its window: growing from 90 % to its full
// size while it fades in (`appearance` 0 → 1), and, on a window that shows
// what lies behind it, with its soft glow (made by glowImage()) that reaches
// `glowMargin` beyond its edges.
class AboutCardEffect : public QGraphicsEffect
{
    Q_OBJECT

public:
    // No glow: a null `glow` and a zero margin.
    AboutCardEffect(int glowMargin, const QPixmap &glow, QObject *parent = nullptr);

    qreal appearance() const { return m_appearance; }
    void setAppearance(qreal appearance);
    int glowMargin() const { return m_glowMargin; }

    QRectF boundingRectFor(const QRectF &sourceRect) const override;

    // The glow around a rounded rectangle of `size`: `colour` blurred by a
    // Gaussian of about `margin` / 3, on a picture `margin` larger each side.
    static QImage glowImage(const QSize &size, qreal cornerRadius, int margin, const QColor &colour);

protected:
    void draw(QPainter *painter) override;

private:
    int m_glowMargin;
    qreal m_appearance = 1;
    QPixmap m_glow;
};
