/*
 * Dims a window for the guided tour, leaves a rounded hole around the current step's target, and
 * shows a card with the step's text and buttons. The card's buttons only call the
 * OnboardingManager; its currentStepChanged signal then brings the panel to rebuildCard, which
 * replaces the card as a whole. A changed target frame or a resized window keeps the card and just
 * places it again. The hole and the card's position both come from SpotlightGeometry, fed with the
 * same target frame, panel size and metrics, so the two stay matched.
 */
#include "onboarding/TourPanel.h"

#include "onboarding/OnboardingManager.h"
#include "platform/Icons.h"
#include "platform/PaintedTransition.h"
#include "style/StyleKit.h"

#include <QEvent>
#include <QGraphicsDropShadowEffect>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

// The accent is used solid for the Next button, the icon and the key text, at 0.12 behind the icon
// and the key chip, and at 0.7 for the ring around the hole.
const QColor accent(0xa9, 0xc7, 0xff);
const QColor surface(0x26, 0x2a, 0x31);
const QColor primary(0xe3, 0xe2, 0xe6);
const QColor secondary(0xc4, 0xc6, 0xd0);
const QColor onAccent(0x00, 0x30, 0x63);

// Writes a colour for a style sheet. The opacity is a fraction from 0 to 1 and replaces the
// colour's own alpha, which is not read: rgba(accent, 0.12) gives "rgba(169,199,255,0.12)".
QString rgba(const QColor &colour, double opacity)
{
    return QStringLiteral("rgba(%1,%2,%3,%4)")
        .arg(colour.red())
        .arg(colour.green())
        .arg(colour.blue())
        .arg(opacity);
}

// Plain text format keeps characters that look like markup as they are. The colour goes in through
// the palette, which leaves the label's style sheet free for a caller such as the key chip, which
// sets a background and padding there.
QLabel *text(const QString &content, const QFont &font, const QColor &colour, QWidget *parent)
{
    auto *label = new QLabel(parent);
    label->setTextFormat(Qt::PlainText);
    label->setText(content);
    label->setFont(font);
    QPalette palette = label->palette();
    palette.setColor(QPalette::WindowText, colour);
    label->setPalette(palette);
    return label;
}

// With Qt::TabFocus a button can be reached by Tab, but a mouse click does not move the focus to
// it.
QPushButton *cardButton(const QString &title, const QString &style, QWidget *parent)
{
    auto *button = new QPushButton(title, parent);
    button->setFocusPolicy(Qt::TabFocus);
    button->setCursor(Qt::PointingHandCursor);
    button->setStyleSheet(style);
    return button;
}

} // namespace

// The card is a snapshot: progress, step index and the last-step test are read here once and not
// updated later, so a new step needs a new card.
TourCard::TourCard(OnboardingManager &manager, const OnboardingStep &step, QWidget *parent)
    : QWidget(parent)
{
    // The width is fixed so that wrapped text can grow the card only downwards; placeCard then
    // measures the resulting height.
    setFixedWidth(320);
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(16, 16, 16, 16);
    column->setSpacing(10);

    auto *header = new QHBoxLayout;
    header->setSpacing(10);
    if (!step.iconName.isEmpty()) {
        auto *icon = new QLabel(this);
        icon->setFixedSize(26, 26);
        icon->setAlignment(Qt::AlignCenter);
        icon->setPixmap(Icons::pixmap(step.iconName, 14, accent, devicePixelRatioF()));
        icon->setStyleSheet(QStringLiteral("background:%1;border-radius:6px;").arg(rgba(accent, 0.12)));
        header->addWidget(icon);
    }
    QFont titleFont = StyleKit::styleFont(16, QFont::DemiBold);
    titleFont.setPixelSize(16);
    // A title longer than the card is wide goes on to a second line rather
    // than being cut.
    auto *title = text(step.title, titleFont, primary, this);
    title->setWordWrap(true);
    // The stretch gives the title all the spare width, so it wraps as late as it can while the
    // progress text keeps its own size.
    header->addWidget(title, 1);
    header->addSpacing(8);
    header->addWidget(text(manager.progressText(), StyleKit::pixelFont(11, QFont::Medium),
                           StyleKit::withAlpha(secondary, 0.7), this));
    column->addLayout(header);

    auto *description = text(step.description, StyleKit::pixelFont(13), secondary, this);
    description->setWordWrap(true);
    column->addWidget(description);

    if (!step.shortcutHint.isEmpty()) {
        QFont chipFont = StyleKit::pixelFont(11, QFont::DemiBold);
        chipFont.setFamily(QStringLiteral("monospace"));
        auto *chip = text(step.shortcutHint, chipFont, accent, this);
        chip->setStyleSheet(QStringLiteral("background:%1;border-radius:5px;padding:4px 8px;").arg(rgba(accent, 0.12)));
        column->addWidget(chip, 0, Qt::AlignLeft);
    }

    auto *footer = new QHBoxLayout;
    footer->setSpacing(8);
    m_skip = cardButton(tr("Skip"),
                        QStringLiteral("QPushButton{border:none;background:transparent;color:%1;padding:7px 12px;"
                                       "font-size:12px;font-weight:500;}")
                            .arg(secondary.name()),
                        this);
    // Naming the manager as context ties the connection to its lifetime as well as the button's,
    // since the lambda holds a reference to it.
    connect(m_skip, &QPushButton::clicked, &manager, [&manager] { manager.finish(false); });
    footer->addWidget(m_skip);
    footer->addStretch(1);
    // The first step, index 0, has nothing to go back to. There m_back stays null, so callers of
    // backButton() must expect null.
    if (manager.currentStepIndex() >= 1) {
        m_back = cardButton(tr("Back"),
                            QStringLiteral("QPushButton{border:none;background:%1;color:%2;padding:7px 12px;"
                                           "border-radius:6px;font-size:12px;font-weight:500;}")
                                .arg(rgba(primary, 0.08), primary.name()),
                            this);
        connect(m_back, &QPushButton::clicked, &manager, &OnboardingManager::previous);
        footer->addWidget(m_back);
    }
    // Only the label differs on the last step. Both "Next" and "Done" call next(), so what follows
    // the last step is the manager's decision.
    m_next = cardButton(manager.isLastStep() ? tr("Done") : tr("Next"),
                        QStringLiteral("QPushButton{border:none;background:%1;color:%2;padding:7px 14px;"
                                       "border-radius:6px;font-size:12px;font-weight:600;}")
                            .arg(accent.name(), onAccent.name()),
                        this);
    m_next->setDefault(true);
    connect(m_next, &QPushButton::clicked, &manager, &OnboardingManager::next);
    footer->addWidget(m_next);
    column->addLayout(footer);

    auto *shadow = new QGraphicsDropShadowEffect(this);
    shadow->setColor(StyleKit::withAlpha(Qt::black, 0.45));
    shadow->setBlurRadius(24);
    shadow->setOffset(0, 12);
    setGraphicsEffect(shadow);
}

void TourCard::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath shape;
    // The half-pixel inset puts the one-pixel outline on pixel centres. On a card 320 wide it runs
    // from x = 0.5 to 319.5 and fills the columns 0 and 319, where an outline on the bare edge
    // would be blurred and partly clipped.
    shape.addRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 12, 12);
    painter.fillPath(shape, surface);
    painter.setPen(QPen(StyleKit::withAlpha(primary, 0.08), 1));
    painter.drawPath(shape);
}

// The filter on the window lets the panel follow resizes and stay on top. The first rebuildCard
// runs before show(), with no card yet, so it does not cross-fade and the card is already in place
// when the panel first appears.
TourPanel::TourPanel(OnboardingManager &manager, QWidget *window)
    : QWidget(window)
    , m_manager(manager)
    , m_window(window)
{
    setObjectName(QStringLiteral("tourPanel"));
    setGeometry(window->rect());
    window->installEventFilter(this);
    connect(&m_manager, &OnboardingManager::currentStepChanged, this, &TourPanel::rebuildCard);
    connect(&m_manager, &OnboardingManager::framesChanged, this, [this](OnboardingManager::WindowID changed) {
        // A window's id is its pointer as a number. Frames reported for other windows are ignored,
        // as each panel follows just its own.
        if (changed == quintptr(m_window.data())) {
            placeCard();
            update();
        }
    });
    rebuildCard();
    show();
    raise();
}

// The hole is worked out afresh on each call and not cached, so a repaint is enough to show a
// changed frame or panel size. A step without a frame passes nullopt on, and SpotlightGeometry
// decides the result.
std::optional<QRectF> TourPanel::cutout() const
{
    const auto frame = m_manager.currentTargetFrame(quintptr(m_window.data()));
    return SpotlightGeometry::cutoutRect(frame ? std::optional<QRectF>(QRectF(*frame)) : std::nullopt, size(),
                                         m_metrics);
}

bool TourPanel::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_window && (event->type() == QEvent::Resize || event->type() == QEvent::ChildAdded)) {
        // The panel takes its new size first, because placeCard works from size().
        setGeometry(m_window->rect());
        // A sheet or bar added later must not cover the tour.
        raise();
        placeCard();
    }
    // The event is only observed; returning true here would keep the window from handling its own
    // resize.
    return false;
}

void TourPanel::rebuildCard()
{
    // From one step to the next the window cross-fades: the old ring and card
    // fade into the new ones.
    const bool stepChange = m_card && isVisible() && m_window;
    // An earlier step's fade is ended first so that the picture taken next does not hold a
    // half-faded mix. That picture must in turn be taken before the old card is deleted.
    if (m_stepFade)
        m_stepFade->finish();
    const QPixmap before = stepChange ? PaintedTransition::capture(m_window) : QPixmap();
    // Runs last on both paths below, once the panel is in its new state, because the old picture
    // has to fade over the finished new one. It does nothing when there was no visible card to
    // fade from.
    const auto fade = [&] {
        if (stepChange)
            m_stepFade = PaintedTransition::fadeOut(m_window, m_window->rect(), before, stepMs,
                                                    QEasingCurve(QEasingCurve::InOutQuad));
    };
    delete m_card;
    const auto step = m_manager.currentStep();
    // Without a current step the panel stays up with no card. m_card is a QPointer and reads null
    // after the delete, so placeCard returns early until a later step builds a card.
    if (!step) {
        update();
        fade();
        return;
    }
    m_card = new TourCard(m_manager, *step, this);
    m_card->show();
    placeCard();
    update();
    // If a button of the old card had the focus, it was lost with that card, so the new Next
    // button is given it.
    m_card->nextButton()->setFocus();
    fade();
}

// Called after a rebuild, a window resize and a frame change. It may come at a time with no card
// or no step, and then does nothing.
void TourPanel::placeCard()
{
    const auto step = m_manager.currentStep();
    if (!m_card || !step)
        return;
    // The card must have its final size before the move, since the corner below is worked out from
    // its width and height.
    m_card->adjustSize();
    const auto frame = m_manager.currentTargetFrame(quintptr(m_window.data()));
    const QPointF centre = SpotlightGeometry::tooltipPosition(
        *step, frame ? std::optional<QRectF>(QRectF(*frame)) : std::nullopt, size(), m_metrics);
    // tooltipPosition gives the card's centre, while move() wants its top left corner. With a
    // centre of (500, 300) and a card of 320 by 180 the corner is (500 - 160, 300 - 90) = (340,
    // 210).
    m_card->move((centre - QPointF(m_card->width() / 2.0, m_card->height() / 2.0)).toPoint());
}

void TourPanel::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QColor dim = StyleKit::withAlpha(Qt::black, 0.55);
    const auto hole = cutout();
    if (!hole) {
        painter.fillRect(rect(), dim);
        return;
    }
    // Under the odd-even rule a point inside both the panel's rectangle and the rounded one is
    // enclosed twice, an even count, and stays unfilled. That is what leaves the hole clear.
    QPainterPath path;
    path.setFillRule(Qt::OddEvenFill);
    path.addRect(QRectF(rect()));
    QPainterPath rounded;
    rounded.addRoundedRect(*hole, m_metrics.cutoutCornerRadius, m_metrics.cutoutCornerRadius);
    path.addPath(rounded);
    painter.fillPath(path, dim);
    // Drawn after the dimming so that it is not covered. The two-pixel pen is centred on the
    // hole's edge, so one pixel lies inside the hole and one outside.
    painter.setPen(QPen(StyleKit::withAlpha(accent, 0.7), 2));
    painter.drawPath(rounded);
}

// An ignored mouse event would go on to the parent widget, which here is the window under the
// tour.
void TourPanel::mousePressEvent(QMouseEvent *event)
{
    // Clicks on the dimmed window do nothing.
    event->accept();
}
