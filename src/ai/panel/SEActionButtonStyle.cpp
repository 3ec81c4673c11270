/*
 * Gives an existing button the panel's action look through a style sheet and a pointing-hand
 * cursor.
 */
#include "ai/panel/SEActionButtonStyle.h"

#include "ai/panel/PanelWidgets.h"
#include "style/StyleKit.h"

#include <QAbstractButton>

void SEActionButtonStyle::apply(QAbstractButton &button)
{
    using PanelWidgets::css;
    button.setCursor(Qt::PointingHandCursor);
    // This replaces any style sheet the button already had. The accent colour, %1, serves both the
    // label and the focus border.
    button.setStyleSheet(QStringLiteral("QAbstractButton { color: %1; background: %2; border: none;"
                                        " border-radius: 12px; padding: 4px 12px; }"
                                        " QAbstractButton:pressed { background: %3; }"
                                        " QAbstractButton:focus { border: 1px solid %1; }")
                             .arg(css(StyleKit::styleAccent()), css(StyleKit::styleAccentContainer(), 0.5),
                                  css(StyleKit::styleAccentContainer())));
}
