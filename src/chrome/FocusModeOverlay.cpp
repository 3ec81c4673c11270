/*
 * Draws a small capsule holding two icon buttons and fades the whole widget through one opacity
 * effect. Clicks run the callbacks given to the constructor, while pointer entry is only reported
 * by signal: nothing here decides to show the controls, so the owner must answer with
 * setShowControls(). The owner also reports preview changes through setPreviewVisible(), since a
 * click does not update the button by itself.
 */
#include "chrome/FocusModeOverlay.h"

#include "chrome/ChromeStyle.h"
#include "platform/CommandShortcuts.h"
#include "platform/Icons.h"
#include "style/StyleKit.h"

#include <QAbstractButton>
#include <QGraphicsOpacityEffect>
#include <QHBoxLayout>
#include <QPainter>
#include <QPainterPath>
#include <QPropertyAnimation>

namespace {

constexpr int margin = 8; // top and right, part of the overlay's area
constexpr int capsuleCornerRadius = 6;

// A plain 20 × 20 symbol button in the label colour at 70 %.
class OverlayButton : public QAbstractButton
{
public:
    OverlayButton(int symbolSize, QWidget *parent = nullptr)
        : QAbstractButton(parent)
        , m_symbolSize(symbolSize)
    {
        setFixedSize(20, 20);
        setFocusPolicy(Qt::NoFocus);
    }

    void setSymbol(const QString &symbol)
    {
        m_symbol = symbol;
        update();
    }
    QString symbol() const { return m_symbol; }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        const QColor colour = ChromeStyle::withOpacity(palette().color(QPalette::WindowText), 0.7);
        const int size = m_symbolSize + 3; // the symbol's drawing fills more of its box than a glyph
        // Symbol sizes 10 and 9 become 13 and 12 pixels, placed 3.5 and 4 pixels in from the
        // button's edges.
        painter.drawPixmap(QPointF((width() - size) / 2.0, (height() - size) / 2.0),
                           Icons::pixmap(m_symbol, size, colour, devicePixelRatioF()));
    }

private:
    int m_symbolSize;
    QString m_symbol;
};

} // namespace

FocusModeOverlay::FocusModeOverlay(std::function<void()> onExit, std::function<void()> onTogglePreview,
                                   QWidget *parent)
    : QWidget(parent)
    , m_preview(new OverlayButton(10))
    , m_exit(new OverlayButton(9))
    , m_opacity(new QGraphicsOpacityEffect(this))
    , m_fade(new QPropertyAnimation(m_opacity, "opacity", this))
{
    auto *row = new QHBoxLayout(this);
    // The capsule's insets plus the outer margin at the top and right.
    row->setContentsMargins(6, 4 + margin, 6 + margin, 4);
    row->setSpacing(4);
    // The buttons were made without a parent; adding them to this widget's layout gives them one,
    // and with it their owner.
    row->addWidget(m_preview, 0, Qt::AlignVCenter);
    row->addWidget(m_exit, 0, Qt::AlignVCenter);
    static_cast<OverlayButton *>(m_exit)->setSymbol(QStringLiteral("arrow.down.right.and.arrow.up.left"));
    m_exit->setToolTip(exitTooltip());
    // The flag already starts true; the call is needed to give the button its first symbol and
    // tooltip.
    setPreviewVisible(true);

    connect(m_preview, &QAbstractButton::clicked, this, [onTogglePreview = std::move(onTogglePreview)] {
        if (onTogglePreview)
            onTogglePreview();
    });
    connect(m_exit, &QAbstractButton::clicked, this, [onExit = std::move(onExit)] {
        if (onExit)
            onExit();
    });

    // Opacity affects painting only, so the invisible overlay still gets enter events and can ask
    // to be revealed.
    m_opacity->setOpacity(0);
    setGraphicsEffect(m_opacity);
    m_fade->setDuration(200);
    m_fade->setEasingCurve(QEasingCurve::InOutQuad);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    // Margins, two 20-pixel buttons and the gap give a width of 6 + 20 + 4 + 20 + 14 = 64 and a
    // height of 12 + 20 + 4 = 36.
    adjustSize();
}

QString FocusModeOverlay::previewSymbol(bool isPreviewVisible)
{
    return isPreviewVisible ? QStringLiteral("eye.fill") : QStringLiteral("eye.slash");
}

QString FocusModeOverlay::previewTooltip(bool isPreviewVisible)
{
    return isPreviewVisible ? QStringLiteral("Hide Preview") : QStringLiteral("Show Preview");
}

QString FocusModeOverlay::exitTooltip()
{
    return CommandShortcuts::withHint(QStringLiteral("Exit Focus Mode"), ShortcutCommand::toggleFocusMode);
}

void FocusModeOverlay::setShowControls(bool show)
{
    if (m_showControls == show)
        return;
    m_showControls = show;
    m_fade->stop();
    // Starting from the current opacity keeps a reversal smooth: hiding at 0.4 fades from 0.4, not
    // from 1.
    m_fade->setStartValue(m_opacity->opacity());
    m_fade->setEndValue(show ? 1.0 : 0.0);
    m_fade->start();
}

void FocusModeOverlay::setPreviewVisible(bool visible)
{
    m_isPreviewVisible = visible;
    // The cast holds because the constructor makes both buttons as OverlayButton; the header knows
    // only the base class.
    static_cast<OverlayButton *>(m_preview)->setSymbol(previewSymbol(visible));
    m_preview->setToolTip(previewTooltip(visible));
}

qreal FocusModeOverlay::opacity() const
{
    return m_opacity->opacity();
}

void FocusModeOverlay::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // Leaves the outer margin unpainted and insets by half a pixel for the outline. At 64 × 36
    // this spans x 0.5 to 55.5 and y 8.5 to 35.5.
    const QRectF capsule = QRectF(rect()).adjusted(0.5, margin + 0.5, -margin - 0.5, -0.5);
    // A soft shadow two pixels down, then the capsule and its faint outline.
    QPainterPath shadow;
    shadow.addRoundedRect(capsule.translated(0, 2), capsuleCornerRadius, capsuleCornerRadius);
    painter.fillPath(shadow, QColor(0, 0, 0, 38));
    QPainterPath shape;
    shape.addRoundedRect(capsule, capsuleCornerRadius, capsuleCornerRadius);
    painter.fillPath(shape, StyleKit::styleSurfaceHigh());
    painter.setPen(QPen(ChromeStyle::withOpacity(StyleKit::styleTextPrimary(), 0.15), 0.5));
    painter.drawPath(shape);
}

void FocusModeOverlay::enterEvent(QEnterEvent *event)
{
    Q_EMIT pointerEntered();
    QWidget::enterEvent(event);
}
