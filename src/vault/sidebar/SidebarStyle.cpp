/*
 * Supplies the sidebar's fonts and colours, mostly by passing requests on to ChromeStyle and
 * StyleKit.
 */
#include "vault/sidebar/SidebarStyle.h"

#include "chrome/ChromeStyle.h"
#include "style/StyleKit.h"

#include <QFontDatabase>
#include <QLabel>

namespace SidebarStyle {

QFont font(int pixelSize, QFont::Weight weight)
{
    return ChromeStyle::systemFont(pixelSize, weight);
}

QFont monoFont(int pixelSize, QFont::Weight weight)
{
    QFont mono = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    mono.setPixelSize(pixelSize);
    mono.setWeight(weight);
    return mono;
}

QFont uiFont(int pixelSize, QFont::Weight weight)
{
    QFont ui = StyleKit::styleFont(pixelSize, weight);
    // A QFont keeps either a point size or a pixel size, so setting it here settles the unit.
    ui.setPixelSize(pixelSize);
    return ui;
}

QColor color(const QColor &base, qreal opacity)
{
    return ChromeStyle::withOpacity(base, opacity);
}

void setTextColor(QLabel *label, const QColor &textColor)
{
    // Starts from the label's own palette to keep its other roles; setColor() without a group
    // covers disabled and inactive labels too.
    QPalette palette = label->palette();
    palette.setColor(QPalette::WindowText, textColor);
    palette.setColor(QPalette::Text, textColor);
    label->setPalette(palette);
}

QColor editedDotColor()
{
    return color(QColor(0xff, 0xd6, 0x0a), 0.8);
}

} // namespace SidebarStyle
