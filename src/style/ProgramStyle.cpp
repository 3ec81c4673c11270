#include "style/ProgramStyle.h"

#include "platform/Icons.h"
#include "style/FocusMark.h"
#include "style/StyleKit.h"

#include <QApplication>
#include <QFocusFrame>
#include <QPainter>
#include <QStyleFactory>
#include <QStyleOption>
#include <QWidget>

namespace {

// The focus frame asks with itself as the widget, or only with its option.
const QFocusFrame *focusFrameAsking(const QStyleOption *option, const QWidget *widget)
{
    const QObject *asking = widget ? widget : option ? option->styleObject : nullptr;
    return qobject_cast<const QFocusFrame *>(asking);
}

} // namespace

ProgramStyle::ProgramStyle()
    : QProxyStyle(QStyleFactory::create(QStringLiteral("Fusion")))
{
}

ProgramStyle::Symbol ProgramStyle::symbolFor(StandardPixmap standardIcon)
{
    switch (standardIcon) {
    case SP_TabCloseButton:
    case SP_DockWidgetCloseButton:
    case SP_LineEditClearButton:
        return {QStringLiteral("xmark"), StyleKit::styleIconMuted()};
    case SP_MessageBoxWarning:
        return {QStringLiteral("exclamationmark.triangle"), StyleKit::styleWarning()};
    case SP_MessageBoxCritical:
        return {QStringLiteral("xmark.circle"), StyleKit::styleError()};
    case SP_MessageBoxInformation:
        return {QStringLiteral("info.circle"), StyleKit::styleAccent()};
    case SP_MessageBoxQuestion:
        return {QStringLiteral("questionmark.circle"), StyleKit::styleAccent()};
    default:
        return {};
    }
}

QIcon ProgramStyle::standardIcon(StandardPixmap standardIcon, const QStyleOption *option, const QWidget *widget) const
{
    const Symbol symbol = symbolFor(standardIcon);
    if (symbol.name.isEmpty())
        return QProxyStyle::standardIcon(standardIcon, option, widget);
    const qreal ratio = widget ? widget->devicePixelRatioF() : qApp->devicePixelRatio();
    // Close buttons brighten under the pointer (Active); the tab bar asks for
    // Disabled on tabs that are neither current nor hovered.
    const bool isCloseButton = symbol.colour == StyleKit::styleIconMuted();
    QIcon icon;
    for (const int size : {12, 16, 24, 32, 48, 64}) {
        icon.addPixmap(Icons::pixmap(symbol.name, size, symbol.colour, ratio), QIcon::Normal);
        if (isCloseButton) {
            icon.addPixmap(Icons::pixmap(symbol.name, size, StyleKit::styleIconBright(), ratio), QIcon::Active);
            icon.addPixmap(Icons::pixmap(symbol.name, size, StyleKit::withAlpha(symbol.colour, 0.6), ratio),
                           QIcon::Disabled);
        }
    }
    return icon;
}

int ProgramStyle::pixelMetric(PixelMetric metric, const QStyleOption *option, const QWidget *widget) const
{
    // Item views take their text inset from the same metrics: only the ring
    // stands out further.
    if ((metric == PM_FocusFrameHMargin || metric == PM_FocusFrameVMargin) && focusFrameAsking(option, widget))
        return FocusMark::margin;
    return QProxyStyle::pixelMetric(metric, option, widget);
}

int ProgramStyle::styleHint(StyleHint hint, const QStyleOption *option, const QWidget *widget,
                            QStyleHintReturn *returnData) const
{
    if (focusFrameAsking(option, widget)) {
        // Above the neighbours, so a bar's edge or the next button does not
        // hide part of the ring; no mask, as the ring is drawn smooth on a
        // see-through frame.
        if (hint == SH_FocusFrame_AboveWidget)
            return 1;
        if (hint == SH_FocusFrame_Mask)
            return 0;
    }
    return QProxyStyle::styleHint(hint, option, widget, returnData);
}

void ProgramStyle::drawControl(ControlElement element, const QStyleOption *option, QPainter *painter,
                               const QWidget *widget) const
{
    const QFocusFrame *frame = element == CE_FocusFrame ? focusFrameAsking(option, widget) : nullptr;
    if (!frame) {
        QProxyStyle::drawControl(element, option, painter, widget);
        return;
    }
    const QColor background = frame->widget() ? FocusMark::backgroundBehind(*frame->widget())
                                               : option->palette.color(QPalette::Window);
    const qreal half = FocusMark::thickness / 2.0;
    const qreal radius = FocusMark::margin + 3;
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);
    painter->setPen(QPen(FocusMark::colourAgainst(background), FocusMark::thickness));
    painter->setBrush(Qt::NoBrush);
    painter->drawRoundedRect(QRectF(option->rect).adjusted(half, half, -half, -half), radius, radius);
    painter->restore();
}
