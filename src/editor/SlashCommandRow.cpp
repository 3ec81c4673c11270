/*
 * Builds one palette row and supplies the text and symbol helpers. Mouse events leave the row as
 * signals carrying the command or its id; the highlight comes back through setHighlight(), which
 * picks the symbol's colour and requests the repaint that fills the background. Tinted symbols are
 * kept in the application-wide pixmap cache.
 */
#include "editor/SlashCommandRow.h"

#include "platform/Icons.h"

#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPixmapCache>

namespace SlashPaletteStyle {

QColor color(const char *hex, qreal opacity)
{
    QColor result(QString::fromLatin1(hex));
    result.setAlphaF(float(opacity));
    return result;
}

QLabel *label(const QString &text, int pixelSize, const QColor &color, QFont::Weight weight)
{
    // Made without a parent; the caller must put it in a layout or otherwise take ownership.
    auto *label = new QLabel(text);
    // Command texts are shown as written, never as markup.
    label->setTextFormat(Qt::PlainText);
    QFont font = label->font();
    font.setPixelSize(pixelSize);
    font.setWeight(weight);
    label->setFont(font);
    QPalette palette = label->palette();
    palette.setColor(QPalette::WindowText, color);
    label->setPalette(palette);
    return label;
}

// The cache key holds whatever changes the pixels: name, size, colour with alpha, and screen
// ratio. At ratio 2 a 12 px symbol is asked for with 24 device pixels a side, so it must not share
// an entry with the one for ratio 1.
QPixmap symbol(const QString &name, int pixelSize, const QColor &color)
{
    const qreal ratio = qApp ? qApp->devicePixelRatio() : 1.0;
    // The palette is rebuilt on every keystroke; the drawn symbols are kept.
    const QString key = QStringLiteral("slashPalette:%1:%2:%3:%4").arg(name).arg(pixelSize).arg(color.name(QColor::HexArgb)).arg(ratio);
    QPixmap pixmap;
    if (QPixmapCache::find(key, &pixmap))
        return pixmap;
    // A null result is returned before the insert, so a missing symbol is looked up again next
    // time.
    pixmap = Icons::icon(name).pixmap(QSize(pixelSize, pixelSize), ratio);
    if (pixmap.isNull())
        return pixmap;
    // The bundled symbols are single-colour line drawings: paint them in the wanted colour.
    QPainter painter(&pixmap);
    // SourceIn takes the colour from the fill and multiplies its alpha by what is already drawn,
    // so empty areas stay empty and smooth edges stay smooth.
    painter.setCompositionMode(QPainter::CompositionMode_SourceIn);
    painter.fillRect(pixmap.rect(), color);
    // The painter must let go of the pixmap before it is copied into the cache.
    painter.end();
    QPixmapCache::insert(key, pixmap);
    return pixmap;
}

} // namespace SlashPaletteStyle

namespace {
const char *const accent = "#a9c7ff";
const char *const secondaryText = "#c4c6d0";
const char *const primaryText = "#e3e2e6";
constexpr int iconSize = 12;
} // namespace

using namespace SlashPaletteStyle;

SlashCommandRow::SlashCommandRow(const SlashCommand &command, QWidget *parent)
    : QWidget(parent)
    , m_command(command)
    , m_icon(new QLabel)
{
    setCursor(Qt::PointingHandCursor);
    setAttribute(Qt::WA_Hover);

    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(16, 5, 16, 5);
    layout->setSpacing(12);
    m_icon->setFixedWidth(16);
    m_icon->setAlignment(Qt::AlignCenter);
    layout->addWidget(m_icon);

    auto *texts = new QVBoxLayout;
    texts->setSpacing(1);
    texts->addWidget(label(command.name, 12, color(primaryText), QFont::Medium));
    texts->addWidget(label(command.description, 10, color(secondaryText, 0.6)));
    layout->addLayout(texts);
    layout->addStretch(1);
    if (command.shortcutHint)
        layout->addWidget(label(*command.shortcutHint, 10, color(secondaryText, 0.35)));
    // Sets the first symbol: both flags are already false, but the icon has no pixmap yet, so the
    // early return in setHighlight() is not taken.
    setHighlight(false, false);
}

void SlashCommandRow::setHighlight(bool selected, bool hovered)
{
    const bool highlighted = selected || hovered;
    if (!m_icon->pixmap().isNull() && selected == m_selected && highlighted == m_highlighted)
        return;
    m_selected = selected;
    m_highlighted = highlighted;
    // Hover alone fills the background but leaves the symbol in the secondary colour; the accent
    // marks the keyboard selection.
    m_icon->setPixmap(symbol(m_command.icon, iconSize, color(selected ? accent : secondaryText)));
    update();
}

void SlashCommandRow::enterEvent(QEnterEvent *event)
{
    QWidget::enterEvent(event);
    Q_EMIT hovered(m_command.id);
}

void SlashCommandRow::leaveEvent(QEvent *event)
{
    QWidget::leaveEvent(event);
    Q_EMIT unhovered();
}

void SlashCommandRow::mouseReleaseEvent(QMouseEvent *event)
{
    // Qt sends the release to the row where the press began, even if the pointer has left it. The
    // position test lets the user cancel a click by dragging away.
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()))
        Q_EMIT clicked(m_command);
}

void SlashCommandRow::paintEvent(QPaintEvent *)
{
    if (!m_highlighted)
        return;
    QPainter painter(this);
    painter.fillRect(rect(), color(accent, 0.1));
}
