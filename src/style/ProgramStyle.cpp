#include "style/ProgramStyle.h"

#include "platform/Icons.h"
#include "style/StyleKit.h"

#include <QApplication>
#include <QWidget>
#include <QStyleFactory>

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
