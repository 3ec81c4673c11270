/*
 * Draws a check box as a sliding switch and animates its knob. When a button is polished it gets
 * an animation child, which writes the knob position into a dynamic property on the button and
 * asks for a repaint; drawControl reads that property back through knobPosition. The style object
 * keeps no state per button, so one instance can serve several. Other controls, sizes and
 * rectangles go to the base style.
 */
#include "style/SEToggleStyle.h"

#include "platform/HexColor.h"
#include "style/StyleKit.h"

#include <QAbstractButton>
#include <QPainter>
#include <QPainterPath>
#include <QStyleOptionButton>
#include <QVariantAnimation>

namespace {

const char *const KnobProperty = "seToggleKnobPosition";
const char *const AnimationName = "seToggleAnimation";

} // namespace

// QProxyStyle takes ownership of base, so the caller must not delete it or share it with another
// proxy.
SEToggleStyle::SEToggleStyle(QStyle *base)
    : QProxyStyle(base)
{
}

QColor SEToggleStyle::trackColor(bool isOn)
{
    return isOn ? StyleKit::styleAccentSecondary() : colorFromHexARGB(QStringLiteral("#2a2d42"));
}

qreal SEToggleStyle::knobLeft(qreal position)
{
    // Travel is 36 - 16 - 2 * 2 = 16, so position 0.5 puts the left edge at 2 + 8 = 10. Positions
    // outside 0 to 1 are clamped, which keeps the knob in the track.
    const qreal travel = trackWidth - knobSize - 2 * knobInset;
    return knobInset + travel * qBound<qreal>(0, position, 1);
}

qreal SEToggleStyle::knobPosition(const QWidget *widget, bool isOn)
{
    // Without a widget, or before polish has set the property, the knob rests at the end that
    // matches isOn.
    const QVariant animated = widget ? widget->property(KnobProperty) : QVariant();
    return animated.isValid() ? animated.toReal() : (isOn ? 1.0 : 0.0);
}

void SEToggleStyle::polish(QWidget *widget)
{
    QProxyStyle::polish(widget);
    auto *button = qobject_cast<QAbstractButton *>(widget);
    // Polish can run more than once on the same button; a second animation would fight the first
    // over the property.
    if (!button || button->findChild<QVariantAnimation *>(QLatin1String(AnimationName)))
        return;
    auto *animation = new QVariantAnimation(button);
    animation->setObjectName(QLatin1String(AnimationName));
    animation->setDuration(animationMs);
    animation->setEasingCurve(QEasingCurve::InOutQuad);
    button->setProperty(KnobProperty, button->isChecked() ? 1.0 : 0.0);
    connect(animation, &QVariantAnimation::valueChanged, button, [button](const QVariant &value) {
        button->setProperty(KnobProperty, value.toReal());
        button->update();
    });
    // Starts from where the knob is now, so a toggle in mid-slide turns back without a jump. The
    // animation is the context object, so deleting it also ends this connection.
    connect(button, &QAbstractButton::toggled, animation, [button, animation](bool on) {
        animation->stop();
        animation->setStartValue(button->property(KnobProperty).toReal());
        animation->setEndValue(on ? 1.0 : 0.0);
        animation->start();
    });
}

void SEToggleStyle::unpolish(QWidget *widget)
{
    if (auto *animation = widget->findChild<QVariantAnimation *>(QLatin1String(AnimationName)))
        delete animation;
    // An invalid QVariant removes the dynamic property.
    widget->setProperty(KnobProperty, QVariant());
    QProxyStyle::unpolish(widget);
}

void SEToggleStyle::drawControl(ControlElement element, const QStyleOption *option, QPainter *painter,
                                const QWidget *widget) const
{
    if (element != CE_CheckBox) {
        QProxyStyle::drawControl(element, option, painter, widget);
        return;
    }
    // The track takes its new colour at once; the knob alone slides.
    const bool isOn = option->state & State_On;
    const QRectF track(option->rect.left(), option->rect.center().y() - trackHeight / 2.0 + 0.5, trackWidth,
                       trackHeight);
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);
    QPainterPath capsule;
    capsule.addRoundedRect(track, trackHeight / 2.0, trackHeight / 2.0);
    painter->fillPath(capsule, trackColor(isOn));

    const QRectF knob(track.left() + knobLeft(knobPosition(widget, isOn)), track.center().y() - knobSize / 2.0,
                      knobSize, knobSize);
    // The soft shadow: black at 30 %, 0.5 below the knob.
    painter->setPen(Qt::NoPen);
    painter->setBrush(QColor(0, 0, 0, 77));
    painter->drawEllipse(knob.translated(0, 0.5).adjusted(-0.5, -0.5, 0.5, 0.5));
    painter->setBrush(Qt::white);
    painter->drawEllipse(knob);
    painter->restore();
}

QSize SEToggleStyle::sizeFromContents(ContentsType type, const QStyleOption *option, const QSize &size,
                                      const QWidget *widget) const
{
    if (type == CT_CheckBox)
        return {trackWidth, trackHeight};
    return QProxyStyle::sizeFromContents(type, option, size, widget);
}

QRect SEToggleStyle::subElementRect(SubElement element, const QStyleOption *option, const QWidget *widget) const
{
    switch (element) {
    case SE_CheckBoxIndicator:
    case SE_CheckBoxClickRect:
    case SE_CheckBoxContents:
    case SE_CheckBoxFocusRect:
        return QRect(option->rect.topLeft(), QSize(trackWidth, trackHeight));
    default:
        return QProxyStyle::subElementRect(element, option, widget);
    }
}
