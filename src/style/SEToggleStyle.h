#pragma once

#include <QProxyStyle>

class QAbstractButton;

// The on/off switch of the settings: set on a QCheckBox (or any checkable
// button drawn as a check box) with setStyle, it draws a 36 × 20 capsule
// instead of the box and its label; the knob slides between the ends over
// 0.18 s whenever the value changes. The whole capsule is the hit area.
class SEToggleStyle : public QProxyStyle
{
    Q_OBJECT

public:
    explicit SEToggleStyle(QStyle *base = nullptr);

    static constexpr int trackWidth = 36;
    static constexpr int trackHeight = 20;
    static constexpr int knobSize = 16;
    static constexpr int knobInset = 2;
    static constexpr int animationMs = 180;

    // Track colour: styleAccentSecondary when on, #2a2d42 when off.
    static QColor trackColor(bool isOn);
    // Left edge of the knob inside the track for a position 0 (off) … 1 (on):
    // 2 when off, 18 when on.
    static qreal knobLeft(qreal position);

    void polish(QWidget *widget) override;
    void unpolish(QWidget *widget) override;
    void drawControl(ControlElement element, const QStyleOption *option, QPainter *painter,
                     const QWidget *widget = nullptr) const override;
    QSize sizeFromContents(ContentsType type, const QStyleOption *option, const QSize &size,
                           const QWidget *widget = nullptr) const override;
    QRect subElementRect(SubElement element, const QStyleOption *option, const QWidget *widget = nullptr) const override;

    // The knob position the widget shows now (animated), 0 … 1.
    static qreal knobPosition(const QWidget *widget, bool isOn);
};
