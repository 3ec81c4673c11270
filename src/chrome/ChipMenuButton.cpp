/*
 * Paints a compact menu button from a list of parts, each drawn as a symbol or as text, and
 * measures it with the same part widths it paints with. A new label or a switch to icon-only mode
 * refreshes the tooltip, asks the layout for a new size and repaints. The full and icon-only
 * widths can be asked for in either mode, so a caller can compare both with the room it has before
 * switching. Hovering is reported by a signal and does not affect the painting.
 */
#include "chrome/ChipMenuButton.h"

#include "chrome/ChromeStyle.h"
#include "platform/Icons.h"
#include "style/PaneToolbarButton.h"

#include <QMenu>
#include <QPainter>
#include <QPainterPath>

#include <algorithm>

ChipMenuButton::ChipMenuButton(const QString &help, QWidget *parent)
    : QToolButton(parent)
    , m_menu(new QMenu(this))
    , m_help(help)
{
    ChromeStyle::setUpMenuButton(*this, help, m_menu);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    setAttribute(Qt::WA_Hover);
}

void ChipMenuButton::setLabel(const QList<Part> &parts, const Look &look)
{
    m_parts = parts;
    m_look = look;
    refreshToolTip();
    // Makes the layout ask for sizeHint again; update alone would repaint the new label at the old
    // size.
    updateGeometry();
    update();
}

void ChipMenuButton::setIconOnly(bool iconOnly)
{
    // An unchanged mode returns early, so calling this at every resize starts no new layout.
    if (m_iconOnly == iconOnly)
        return;
    m_iconOnly = iconOnly;
    refreshToolTip();
    updateGeometry();
    update();
}

void ChipMenuButton::refreshToolTip()
{
    // Words the chip no longer shows are still a hover away.
    const QString words = labelText();
    // With the words "Draft" and the help "Status", the icon-only chip says "Draft — Status";
    // otherwise it shows the help alone.
    setToolTip(m_iconOnly && !words.isEmpty() ? words + QStringLiteral(" — ") + m_help : m_help);
}

QString ChipMenuButton::labelText() const
{
    QStringList texts;
    // Independent of the mode, and the text of a symbol part counts too, although only its symbol
    // is painted.
    for (const Part &part : m_parts)
        if (!part.text.isEmpty())
            texts << part.text;
    return texts.join(QLatin1Char(' '));
}

bool ChipMenuButton::hasText() const
{
    // A part without a symbol is a text part; measuring and painting use the same test.
    return std::any_of(m_parts.cbegin(), m_parts.cend(), [](const Part &part) { return part.symbol.isEmpty(); });
}

QFont ChipMenuButton::partFont(const Part &part) const
{
    return ChromeStyle::systemFont(part.size, part.weight);
}

int ChipMenuButton::partWidth(const Part &part) const
{
    // For a symbol, size is its width and height in pixels; for text it is the font size.
    if (!part.symbol.isEmpty())
        return part.size;
    return QFontMetrics(partFont(part)).horizontalAdvance(part.text);
}

int ChipMenuButton::labelWidth(bool withText) const
{
    int width = 2 * m_look.horizontalInset;
    int shown = 0;
    for (const Part &part : m_parts) {
        if (!withText && part.symbol.isEmpty())
            continue;
        // Spacing goes only between shown parts. With inset 6, spacing 4, a symbol of 12 and a
        // text of 30, the full width is 12 + 12 + 4 + 30 = 58, and without text 24.
        width += partWidth(part) + (shown++ > 0 ? m_look.spacing : 0);
    }
    return width;
}

int ChipMenuButton::fullWidth() const
{
    return labelWidth(true);
}

int ChipMenuButton::iconOnlyWidth() const
{
    return labelWidth(false);
}

QSize ChipMenuButton::sizeHint() const
{
    int height = 0;
    // Hidden text counts here as well, so the chip keeps its height when its words go. It is never
    // lower than 18 pixels.
    for (const Part &part : m_parts)
        height = qMax(height, part.symbol.isEmpty() ? QFontMetrics(partFont(part)).height() : part.size);
    return {labelWidth(!m_iconOnly), qMax(height + 2 * m_look.verticalInset, 18)};
}

void ChipMenuButton::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF frame = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    QPainterPath path;
    path.addRoundedRect(frame, 4, 4);
    painter.fillPath(path, m_look.fill);
    // Pressed (menu open): the pane-bar press tint over the chip.
    const QColor pressed = PaneToolbarButtonStyle{false}.backgroundColor(isDown());
    if (pressed.alpha() > 0)
        painter.fillPath(path, pressed);
    if (m_look.outline.alpha() > 0) {
        painter.setPen(QPen(m_look.outline, 1));
        painter.drawPath(path);
    }
    int x = m_look.horizontalInset;
    for (const Part &part : m_parts) {
        // A skipped part does not move x, so the shown ones close up without a gap.
        if (!isShown(part))
            continue;
        // An invalid colour on a part means the look's foreground.
        const QColor colour = part.colour.isValid() ? part.colour : m_look.foreground;
        const int w = partWidth(part);
        if (!part.symbol.isEmpty()) {
            painter.drawPixmap(QPointF(x, (height() - part.size) / 2.0),
                               Icons::pixmap(part.symbol, part.size, colour, devicePixelRatioF()));
        } else {
            painter.setFont(partFont(part));
            painter.setPen(colour);
            // The extra pixel only gives the text room at its right edge; x moves on by w, in line
            // with labelWidth.
            painter.drawText(QRect(x, 0, w + 1, height()), Qt::AlignVCenter | Qt::AlignLeft, part.text);
        }
        x += w + m_look.spacing;
    }
}

void ChipMenuButton::enterEvent(QEnterEvent *event)
{
    // Set before the signal goes out, so the field is already up to date when a slot runs.
    m_hovered = true;
    Q_EMIT hoveredChanged(true);
    QToolButton::enterEvent(event);
}

void ChipMenuButton::leaveEvent(QEvent *event)
{
    m_hovered = false;
    Q_EMIT hoveredChanged(false);
    QToolButton::leaveEvent(event);
}
