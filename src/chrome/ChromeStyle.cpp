/*
 * Gives the chrome's widgets their shared font, colour arithmetic and set-up for pane bars and
 * menu buttons. The functions keep no state of their own and work on the objects passed in.
 */
#include "chrome/ChromeStyle.h"

#include "style/StyleKit.h"

#include <QFontDatabase>
#include <QHBoxLayout>
#include <QPalette>
#include <QToolButton>
#include <QWidget>

namespace ChromeStyle {

QFont systemFont(int pixelSize, QFont::Weight weight)
{
    QFont font = QFontDatabase::systemFont(QFontDatabase::GeneralFont);
    font.setPixelSize(pixelSize);
    font.setWeight(weight);
    return font;
}

QColor withOpacity(QColor color, qreal opacity)
{
    // The opacity scales the alpha the colour already has: 0.5 at an opacity of 0.3 becomes 0.15.
    color.setAlphaF(float(color.alphaF() * opacity));
    return color;
}

} // namespace ChromeStyle

void ChromeStyle::setUpPaneBar(QWidget &bar, QHBoxLayout &row, int height, int spacing)
{
    bar.setFixedHeight(height);
    // A plain child widget fills no background by itself; with auto-fill it is painted in the
    // palette's Window colour, set below.
    bar.setAutoFillBackground(true);
    QPalette background = bar.palette();
    background.setColor(QPalette::Window, StyleKit::styleSurfaceLow());
    bar.setPalette(background);
    row.setContentsMargins(8, 0, 8, 0);
    row.setSpacing(spacing);
}

void ChromeStyle::setUpMenuButton(QToolButton &button, const QString &help, QMenu *menu)
{
    button.setToolTip(help);
    button.setAccessibleName(help);
    button.setPopupMode(QToolButton::InstantPopup);
    button.setFocusPolicy(Qt::NoFocus);
    button.setMenu(menu);
}
