/*
 * Builds and paints the toolbar's small controls: icon buttons, the export button with its
 * spinner, the pulsing folder-access button and the divider. The buttons paint themselves through
 * the same two helpers, one for the centred symbol and one for the press feedback, and share one
 * fixed size. The animations only store or hold a value and ask for a repaint; paintEvent() then
 * reads that value together with the button's state flags. What a click does is passed in as a
 * callback, so nothing here knows about windows or documents.
 */
#include "chrome/ToolbarButtons.h"

#include "chrome/ChromeStyle.h"
#include "platform/CommandShortcuts.h"
#include "platform/HexColor.h"
#include "platform/Icons.h"
#include "platform/OutsideText.h"
#include "style/StyleKit.h"

#include <QPainter>
#include <QPainterPath>
#include <QSequentialAnimationGroup>
#include <QVariantAnimation>

namespace {

constexpr int buttonWidth = 28;
constexpr int buttonHeight = 24;
constexpr int symbolSize = 15;

// Draws nothing when the icon can't be had. The size is in logical pixels; the device pixel ratio
// only makes the pixmap sharper.
void drawCentredSymbol(QPainter &painter, const QRectF &frame, const QString &symbol, int size, const QBrush &fill,
                       qreal devicePixelRatio, qreal scale = 1.0)
{
    const QPixmap pixmap = Icons::pixmap(symbol, size, fill, devicePixelRatio);
    if (pixmap.isNull())
        return;
    painter.save();
    // The origin moves to the frame's centre before scaling, so a pulsing symbol grows evenly on
    // all sides instead of drifting from its corner. A 15-pixel symbol is then drawn from (-7.5,
    // -7.5).
    painter.translate(frame.center());
    painter.scale(scale, scale);
    painter.drawPixmap(QPointF(-size / 2.0, -size / 2.0), pixmap);
    painter.restore();
}

// The press feedback of the toolbar's plain buttons.
void drawPressed(QPainter &painter, const QRectF &frame)
{
    QPainterPath path;
    path.addRoundedRect(frame.adjusted(1, 1, -1, -1), 5, 5);
    painter.fillPath(path, ChromeStyle::withOpacity(StyleKit::styleTextPrimary(), 0.10));
}

} // namespace

ToolbarButton::ToolbarButton(const QString &symbol, const QString &help, std::function<void()> action,
                             QWidget *parent)
    : PaneToolbarButton(symbol, false, StyleKit::styleAccent(), StyleKit::styleIconMuted(), help, std::move(action),
                        parent)
{
    setFocusPolicy(Qt::NoFocus);
    // During construction this call resolves to ToolbarButton::sizeHint(), so the size is 28 by 24
    // whatever a subclass may override.
    setFixedSize(sizeHint());
}

void ToolbarButton::setHelp(const QString &help)
{
    setToolTip(help);
    setAccessibleName(help);
}

void ToolbarButton::setGradientWhenActive(bool gradient)
{
    m_gradientWhenActive = gradient;
    update();
}

QSize ToolbarButton::sizeHint() const
{
    return {buttonWidth, buttonHeight};
}

void ToolbarButton::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    if (isDown())
        drawPressed(painter, rect());
    QBrush fill(currentIconColor());
    // The gradient spans the symbol's own square, starting at 0, because the brush fills the
    // pixmap and not the button.
    if (isActive() && m_gradientWhenActive)
        fill = QBrush(StyleKit::styleGradient(QRectF(0, 0, symbolSize, symbolSize)));
    drawCentredSymbol(painter, rect(), iconName(), symbolSize, fill, devicePixelRatioF());
}

namespace ToolbarButtons {

// The one factory here whose tooltip carries no shortcut hint. As with the others, the new button
// belongs to the parent if there is one, else to the caller.
ToolbarButton *vault(std::function<void()> onToggle, QWidget *parent)
{
    return new ToolbarButton(QStringLiteral("folder"), QStringLiteral("Vault File Browser"), std::move(onToggle),
                             parent);
}

ToolbarButton *ai(std::function<void()> onToggle, QWidget *parent)
{
    auto *button = new ToolbarButton(QStringLiteral("sparkles"),
                                     CommandShortcuts::withHint(QStringLiteral("AI Workspace"),
                                                                ShortcutCommand::toggleAIPanel),
                                     std::move(onToggle), parent);
    button->setGradientWhenActive(true);
    return button;
}

ToolbarButton *focusMode(std::function<void()> onToggle, QWidget *parent)
{
    return new ToolbarButton(
        QStringLiteral("eyeglasses"),
        CommandShortcuts::withHint(QStringLiteral("Focus Mode"), ShortcutCommand::toggleFocusMode),
        std::move(onToggle), parent);
}

ToolbarButton *help(std::function<void()> showKeyboardShortcuts, QWidget *parent)
{
    return new ToolbarButton(
        QStringLiteral("questionmark.circle"),
        CommandShortcuts::withHint(QStringLiteral("Keyboard shortcuts"), ShortcutCommand::showKeyboardShortcuts),
        std::move(showKeyboardShortcuts), parent);
}

ToolbarButton *newTab(std::function<void()> onNewTab, QWidget *parent)
{
    return new ToolbarButton(QStringLiteral("plus"),
                             CommandShortcuts::withHint(QStringLiteral("New Tab"), ShortcutCommand::newTab),
                             std::move(onNewTab), parent);
}

} // namespace ToolbarButtons

ExportButton::ExportButton(std::function<void()> onExport, QWidget *parent)
    : QAbstractButton(parent)
    , m_onExport(std::move(onExport))
    , m_spin(new QVariantAnimation(this))
{
    m_help = CommandShortcuts::withHint(QStringLiteral("Export document"), ShortcutCommand::exportDocument);
    setToolTip(m_help);
    setAccessibleName(QStringLiteral("Export"));
    setFocusPolicy(Qt::NoFocus);
    setFixedSize(sizeHint());
    // One turn takes 900 ms and repeats until stop(); paintEvent() reads the current angle from
    // the animation, so no angle is stored in the button.
    m_spin->setStartValue(0.0);
    m_spin->setEndValue(360.0);
    m_spin->setDuration(900);
    m_spin->setLoopCount(-1);
    // update() has several overloads; this picks the one without arguments, which repaints the
    // whole button.
    connect(m_spin, &QVariantAnimation::valueChanged, this, qOverload<>(&QWidget::update));
    // An empty callback makes a click do nothing. The export flag is tested here as well as
    // through the disabled state set by setExporting().
    connect(this, &QAbstractButton::clicked, this, [this] {
        if (!m_isExporting && m_onExport)
            m_onExport();
    });
}

// The caller must switch this on and off around the export; a click alone does not start the
// spinner. A repeated call with the same value changes nothing.
void ExportButton::setExporting(bool exporting)
{
    if (m_isExporting == exporting)
        return;
    m_isExporting = exporting;
    setEnabled(!exporting);
    if (exporting)
        m_spin->start();
    else
        m_spin->stop();
    refreshToolTip();
    update();
}

// May be called before or after the export starts, since this and setExporting() both refresh the
// tooltip. Outside an export the message is only stored.
void ExportButton::setProgressMessage(const QString &message)
{
    if (m_progressMessage == message)
        return;
    m_progressMessage = message;
    refreshToolTip();
}

void ExportButton::refreshToolTip()
{
    setToolTip(m_isExporting && !m_progressMessage.isEmpty() ? plainToolTip(m_progressMessage) : m_help);
}

QSize ExportButton::sizeHint() const
{
    return {buttonWidth, buttonHeight};
}

void ExportButton::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    if (!m_isExporting) {
        if (isDown())
            drawPressed(painter, rect());
        drawCentredSymbol(painter, rect(), QStringLiteral("square.and.arrow.up"), symbolSize,
                          StyleKit::styleTextSecondary(), devicePixelRatioF());
        return;
    }
    // The indeterminate spinner: a 16-pixel ring at 0.7 scale, a quarter of it bright.
    const qreal side = 16 * 0.7;
    // 16 * 0.7 is 11.2, so in a 28 by 24 button centred on (14, 12) the ring starts at (8.4, 6.4).
    const QRectF ring(QRectF(rect()).center() - QPointF(side / 2, side / 2), QSizeF(side, side));
    painter.setPen(QPen(ChromeStyle::withOpacity(StyleKit::styleTextSecondary(), 0.25), 2));
    painter.drawEllipse(ring);
    painter.setPen(QPen(StyleKit::styleTextSecondary(), 2, Qt::SolidLine, Qt::RoundCap));
    // QPainter counts angles in sixteenths of a degree, counter-clockwise from three o'clock, so
    // the minus sign makes the arc turn clockwise. At 90 degrees the start is -1440, six o'clock,
    // and the span of 1440 reaches back up to three o'clock.
    const int start = -int(m_spin->currentValue().toDouble() * 16);
    painter.drawArc(ring, start, 90 * 16);
}

// The flag is only stored here; the pulse waits for the first showEvent(), so nothing animates on
// a button that was never shown.
FolderAccessButton::FolderAccessButton(bool needsAttention, std::function<void()> onRequestFolderAccess,
                                       QWidget *parent)
    : QAbstractButton(parent)
    , m_onRequestFolderAccess(std::move(onRequestFolderAccess))
    , m_pulse(new QSequentialAnimationGroup(this))
    , m_needsAttention(needsAttention)
{
    setToolTip(QStringLiteral("Grant access to load local images"));
    setAccessibleName(toolTip());
    setFocusPolicy(Qt::NoFocus);
    setFixedSize(sizeHint());
    // 1.0 to 1.1 and back, 0.6 s each way with ease-in-out, for as long as the pulse lasts.
    for (const auto &[from, to] : {std::pair{1.0, 1.1}, std::pair{1.1, 1.0}}) {
        // The group owns both legs and runs them in turn. Each writes the same m_scale, and since
        // one ends where the other begins, the size never jumps.
        auto *leg = new QVariantAnimation(m_pulse);
        leg->setStartValue(from);
        leg->setEndValue(to);
        leg->setDuration(600);
        leg->setEasingCurve(QEasingCurve::InOutQuad);
        connect(leg, &QVariantAnimation::valueChanged, this, [this](const QVariant &value) {
            m_scale = value.toDouble();
            update();
        });
        m_pulse->addAnimation(leg);
    }
    m_pulse->setLoopCount(-1);
    connect(this, &QAbstractButton::clicked, this, [this] {
        if (m_onRequestFolderAccess)
            m_onRequestFolderAccess();
    });
}

// After the first show this alone starts and stops the pulse. It may also start it earlier, in
// which case the setPulsing() call in showEvent() finds it running and returns.
void FolderAccessButton::setNeedsAttention(bool needsAttention)
{
    if (m_needsAttention == needsAttention)
        return;
    m_needsAttention = needsAttention;
    setPulsing(needsAttention);
    update();
}

void FolderAccessButton::showEvent(QShowEvent *event)
{
    QAbstractButton::showEvent(event);
    // Only the first show counts. Hiding and showing the button again leaves the pulse as it was.
    if (!m_wasShown) {
        m_wasShown = true;
        if (m_needsAttention)
            setPulsing(true);
    }
}

void FolderAccessButton::setPulsing(bool pulsing)
{
    if (m_isPulsing == pulsing)
        return;
    m_isPulsing = pulsing;
    if (pulsing) {
        m_pulse->start();
    } else {
        m_pulse->stop();
        // Stopping an animation leaves its last value in place, perhaps 1.06, so the scale is put
        // back by hand.
        m_scale = 1.0;
    }
    update();
}

QSize FolderAccessButton::sizeHint() const
{
    return {buttonWidth, buttonHeight};
}

void FolderAccessButton::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    if (isDown())
        drawPressed(painter, rect());
    const QColor colour = m_needsAttention ? QColor(255, 149, 0) : palette().color(QPalette::WindowText);
    // The scale applies only while both flags are set, so a symbol that no longer needs attention
    // is drawn at its plain size.
    const qreal scale = m_needsAttention && m_isPulsing ? m_scale : 1.0;
    drawCentredSymbol(painter, rect(), QStringLiteral("folder.badge.questionmark"), 16, colour, devicePixelRatioF(),
                      scale);
}

ToolbarDivider::ToolbarDivider(QWidget *parent)
    : QWidget(parent)
{
    // One pixel of line with four of space on each side: 9 wide in all, with the line painted at x
    // = 4.
    setFixedSize(1 + 4 + 4, 16);
}

void ToolbarDivider::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.fillRect(QRect(4, 0, 1, height()), colorFromHexARGB(QStringLiteral("#262839")));
}
