/*
 * Stacks the widgets of a running presentation and connects them to the PresentationState it owns.
 * Keys, clicks and pointer movement become calls on the state, and the state's signals come back
 * to change the widgets. A change of slide runs in a loop: transitionStarted darkens the cover,
 * itemRendered hands the new fragment to the web view, and pageLoaded clears the cover again. The
 * order in which the constructor creates the children is their stacking order, so moving a line
 * there can put one layer behind another. The state is set up on the first show and cleaned up in
 * the destructor.
 */
#include "presentation/view/PresentationModeView.h"

#include "platform/Icons.h"
#include "platform/WindowFullScreen.h"
#include "presentation/PresentationState.h"
#include "presentation/view/KeyboardHandler.h"
#include "presentation/view/PresentationControlBar.h"
#include "presentation/view/PresentationHelpOverlay.h"
#include "presentation/view/PresentationWebView.h"

#include <QAbstractButton>
#include <QApplication>
#include <QGraphicsOpacityEffect>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>
#include <QVariantAnimation>
#include <QWindow>

#include <algorithm>

namespace {

// Leaves the three pixel progress bar clear of the page.
constexpr int PageTopPadding = 4;
constexpr int PageBottomPadding = 60;
// Measured from the bottom of the view, not of the page. The page ends 60 above it, so the hint
// and the rating buttons end 20 pixels inside the page.
constexpr int CardOverlayBottom = 80;
constexpr double DimmedControlsOpacity = 0.3;
constexpr int ControlsAnimationMs = 300;
constexpr int ProgressAnimationMs = 250;
// Largest sum of the horizontal and vertical distance between press and release that still counts
// as a click.
constexpr int ClickSlop = 4;

QColor white(double alpha)
{
    return QColor::fromRgbF(1, 1, 1, float(alpha));
}

QFont pixelFont(int size, QFont::Weight weight = QFont::Normal)
{
    QFont font;
    font.setPixelSize(size);
    font.setWeight(weight);
    return font;
}

// The black cover drawn over the page while it fades.
class FadeCover : public QWidget
{
public:
    // Keeps a reference to the view's own number instead of a copy. Whoever changes that number
    // must call update on the cover, or the old shade stays on screen.
    explicit FadeCover(const double &opacity, QWidget *parent)
        : QWidget(parent)
        , m_opacity(opacity)
    {
        // The cover lies over the page even when it is fully clear, so without this it would
        // swallow the page's clicks.
        setAttribute(Qt::WA_TransparentForMouseEvents);
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        if (m_opacity > 0)
            QPainter(this).fillRect(rect(), QColor::fromRgbF(0, 0, 0, float(m_opacity)));
    }

private:
    const double &m_opacity;
};

// A thin track along the top with a fill as wide as the progress.
class ProgressBar : public QWidget
{
public:
    explicit ProgressBar(QWidget *parent)
        : QWidget(parent)
        , m_animation(new QVariantAnimation(this))
    {
        setAttribute(Qt::WA_TransparentForMouseEvents);
        m_animation->setDuration(ProgressAnimationMs);
        m_animation->setEasingCurve(QEasingCurve::InOutQuad);
        connect(m_animation, &QVariantAnimation::valueChanged, this, [this](const QVariant &value) {
            m_shown = value.toDouble();
            update();
        });
    }

    // Moves the fill to a fraction from 0 to 1, where 0.25 fills 200 of 800 pixels. An animated
    // move starts from what is on screen: if a run from 0.2 to 0.4 is interrupted at 0.3, the next
    // one starts at 0.3 and does not jump.
    void setProgress(double progress, bool animated)
    {
        // Stopped before the direct path too, or a run still going would overwrite the value set
        // below.
        m_animation->stop();
        // A hidden bar takes the value at once, so it does not appear halfway through a movement.
        if (!animated || !isVisible()) {
            m_shown = progress;
            update();
            return;
        }
        m_animation->setStartValue(m_shown);
        m_animation->setEndValue(progress);
        m_animation->start();
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.fillRect(rect(), white(0.08));
        painter.fillRect(QRectF(0, 0, width() * m_shown, height()), white(0.35));
    }

private:
    QVariantAnimation *m_animation;
    double m_shown = 1.0;
};

// One of the four rating buttons under a revealed card: its label over its
// key, white on the rating's colour.
class RatingButton : public QAbstractButton
{
public:
    // The key is only drawn on the button. Pressing it is handled by the actions set in the view's
    // constructor.
    RatingButton(const QString &label, const QString &key, const QColor &colour, QWidget *parent)
        : QAbstractButton(parent)
        , m_key(key)
        , m_colour(colour)
    {
        setText(label);
        setFixedSize(70, 44);
        // Space must never press a button: it belongs to the presentation.
        setFocusPolicy(Qt::NoFocus);
        setCursor(Qt::PointingHandCursor);
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        QColor fill = m_colour;
        fill.setAlphaF(isDown() ? 0.4f : 0.25f);
        QColor outline = m_colour;
        outline.setAlphaF(0.4f);
        painter.setPen(QPen(outline, 1));
        painter.setBrush(fill);
        // The half pixel inset centres the one pixel outline on whole pixels and keeps all of it
        // inside the widget.
        painter.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 8, 8);
        const QFont labelFont = pixelFont(13, QFont::DemiBold);
        const QFont keyFont = pixelFont(10, QFont::Medium);
        const int labelHeight = QFontMetrics(labelFont).height();
        const int keyHeight = QFontMetrics(keyFont).height();
        // Centres the two lines and the 2 pixel gap as one block. With heights of 16 and 12 the
        // top is (44 - 16 - 2 - 12) / 2 = 7, and the key's line starts at 25.
        const int top = (height() - labelHeight - 2 - keyHeight) / 2;
        painter.setPen(Qt::white);
        painter.setFont(labelFont);
        painter.drawText(QRect(0, top, width(), labelHeight), Qt::AlignCenter, text());
        painter.setPen(white(0.5));
        painter.setFont(keyFont);
        painter.drawText(QRect(0, top + labelHeight + 2, width(), keyHeight), Qt::AlignCenter, m_key);
    }

private:
    QString m_key;
    QColor m_colour;
};

} // namespace

PresentationModeView::PresentationModeView(PresentationInputs inputs, QWidget *parent)
    : QWidget(parent)
    , m_state(new PresentationState(std::move(inputs), this))
    , m_webView(new PresentationWebView(this))
    , m_cover(new FadeCover(m_coverOpacity, this))
    , m_progressBar(nullptr)
    , m_capture(new KeyCaptureView(this))
    , m_coverAnimation(new QVariantAnimation(this))
    , m_controlsAnimation(new QVariantAnimation(this))
{
    // paintEvent fills the whole rectangle with black, so Qt need not clear the background first.
    // That full fill has to stay for this to hold.
    setAttribute(Qt::WA_OpaquePaintEvent);
    setMouseTracking(true);
    setFocusPolicy(Qt::StrongFocus);
    // Focus given to the view lands on the capture view, which turns keys into actions.
    setFocusProxy(m_capture);
    m_capture->lower();

    // The active window is looked up at each call, not stored here.
    m_state->setFullScreenToggle([] { WindowFullScreen::toggle(QApplication::activeWindow()); });
    // Sends the page's input events to eventFilter below, which passes them to filterPageInput.
    m_webView->setPageInputFilter(this);
    buildCardLayers();
    buildEmptyState();
    // Created after the card layers and before the control bar, and so stacked between them.
    m_progressBar = new ProgressBar(this);
    m_controlBar = new PresentationControlBar(*m_state, this);
    addControlsWidget(m_controlBar);
    buildSaveNotice();
    // "Format with AI" asks the window a moment after the presentation has
    // gone: the window is the timer's context, so the call never outlives it.
    m_state->setDelayedCall([this](int ms, std::function<void()> call) {
        QTimer::singleShot(ms, window(), std::move(call));
    });

    connect(m_coverAnimation, &QVariantAnimation::valueChanged, this, [this](const QVariant &value) {
        m_coverOpacity = value.toDouble();
        m_cover->update();
    });
    // Every widget in this list got its effect in addControlsWidget, and the cast is unchecked.
    // Adding a widget another way or replacing its effect would break it.
    connect(m_controlsAnimation, &QVariantAnimation::valueChanged, this, [this](const QVariant &value) {
        m_controlsOpacity = value.toDouble();
        for (QWidget *widget : m_controlsWidgets.items())
            static_cast<QGraphicsOpacityEffect *>(widget->graphicsEffect())->setOpacity(m_controlsOpacity);
    });

    // The number keys use rateIfRevealed because they can be pressed while the answer is still
    // hidden. The rating buttons call rateCard directly, since they are visible only after the
    // reveal.
    KeyboardHandler::Actions actions;
    PresentationState *state = m_state;
    actions.onRight = [state] { state->next(); };
    actions.onLeft = [state] { state->previous(); };
    actions.onSpace = [state] { state->toggleSpace(); };
    actions.onR = [state] { state->toggleShuffle(); };
    actions.onF = [state] { state->toggleFullScreen(); };
    actions.onW = [state] { state->cycleLayout(); };
    actions.onPlus = [state] { state->zoomIn(); };
    actions.onMinus = [state] { state->zoomOut(); };
    actions.on1 = [state] { state->rateIfRevealed(ReviewRating::again); };
    actions.on2 = [state] { state->rateIfRevealed(ReviewRating::hard); };
    actions.on3 = [state] { state->rateIfRevealed(ReviewRating::good); };
    actions.on4 = [state] { state->rateIfRevealed(ReviewRating::easy); };
    actions.onEscape = [state] { state->exit(); };
    actions.onQuestion = [state] { state->toggleHelp(); };
    m_capture->setActions(std::move(actions));

    // Comes last, when the widgets its handlers touch exist.
    connectState();
}

// The cleanup runs in the destructor body, while the child widgets and the view's members still
// exist. The state itself is a child and is deleted later by the base class.
PresentationModeView::~PresentationModeView()
{
    m_state->onDisappearCleanup();
}

// Creates the hint and the four rating buttons hidden. refreshLayers decides when either is seen,
// and placeLayers gives them their place.
void PresentationModeView::buildCardLayers()
{
    m_revealHint = new QLabel(tr("Click or press Space to reveal answer"), this);
    m_revealHint->setTextFormat(Qt::PlainText);
    m_revealHint->setAlignment(Qt::AlignCenter);
    m_revealHint->setFont(pixelFont(12, QFont::Medium));
    m_revealHint->setStyleSheet(QStringLiteral("color: rgba(255, 255, 255, 89); background: transparent;"));
    // A click on the hint's words has to reach the page below, where it reveals the answer.
    m_revealHint->setAttribute(Qt::WA_TransparentForMouseEvents);
    m_revealHint->hide();

    m_ratingButtons = new QWidget(this);
    auto *row = new QHBoxLayout(m_ratingButtons);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(12);
    const struct
    {
        const char *label;
        const char *key;
        QColor colour;
        ReviewRating rating;
    } ratings[] = {
        {QT_TR_NOOP("Again"), "1", QColor(255, 69, 58), ReviewRating::again},
        {QT_TR_NOOP("Hard"), "2", QColor(255, 159, 10), ReviewRating::hard},
        {QT_TR_NOOP("Good"), "3", QColor(10, 132, 255), ReviewRating::good},
        {QT_TR_NOOP("Easy"), "4", QColor(48, 209, 88), ReviewRating::easy},
    };
    for (const auto &rating : ratings) {
        auto *button = new RatingButton(tr(rating.label), QString::fromLatin1(rating.key), rating.colour,
                                        m_ratingButtons);
        button->setObjectName(QStringLiteral("rating-") + QString::fromLatin1(rating.key));
        // Copied because the loop variable refers to a local array that no longer exists when the
        // click arrives.
        const ReviewRating value = rating.rating;
        connect(button, &QAbstractButton::clicked, m_state, [this, value] { m_state->rateCard(value); });
        row->addWidget(button);
    }
    m_ratingButtons->adjustSize();
    m_ratingButtons->hide();
}

void PresentationModeView::buildSaveNotice()
{
    // Over the controls and at full strength: a rating that did not reach
    // the disk is news the user must not miss.
    m_saveNotice = new QLabel(this);
    // The style sheet below selects the label by this name, so the two must change together.
    m_saveNotice->setObjectName(QStringLiteral("saveNotice"));
    m_saveNotice->setTextFormat(Qt::PlainText);
    m_saveNotice->setWordWrap(true);
    m_saveNotice->setAlignment(Qt::AlignCenter);
    m_saveNotice->setFont(pixelFont(13, QFont::Medium));
    m_saveNotice->setStyleSheet(QStringLiteral("#saveNotice { color: white; background: rgba(255, 69, 58, 191);"
                                               " border-radius: 8px; padding: 8px 14px; }"));
    m_saveNotice->setAttribute(Qt::WA_TransparentForMouseEvents);
    m_saveNotice->hide();
    // An empty notice hides the label. The text is set before placeLayers runs because the label's
    // height follows from it, and raising it each time puts it above a help card opened since.
    connect(m_state, &PresentationState::saveNoticeChanged, this, [this](const QString &notice) {
        m_saveNotice->setText(notice);
        m_saveNotice->setVisible(!notice.isEmpty());
        m_saveNotice->raise();
        placeLayers();
    });
}

// Shown in place of the page when the presentation has no items. It has its own Close button,
// which leaves through the same exit call as Escape.
void PresentationModeView::buildEmptyState()
{
    m_emptyState = new QWidget(this);
    auto *column = new QVBoxLayout(m_emptyState);
    column->setSpacing(16);
    auto *symbol = new QLabel(m_emptyState);
    symbol->setPixmap(Icons::pixmap(QStringLiteral("rectangle.split.1x2"), 48, white(0.4), devicePixelRatioF()));
    auto *title = new QLabel(tr("No slides found"), m_emptyState);
    title->setFont(pixelFont(22));
    title->setStyleSheet(QStringLiteral("color: rgba(255, 255, 255, 179);"));
    auto *detail = new QLabel(tr("Add --- dividers or ## headings to create slides"), m_emptyState);
    detail->setFont(pixelFont(13));
    detail->setStyleSheet(QStringLiteral("color: rgba(255, 255, 255, 102);"));
    auto *close = new QPushButton(tr("Close"), m_emptyState);
    close->setObjectName(QStringLiteral("emptyStateClose"));
    close->setFocusPolicy(Qt::NoFocus);
    close->setCursor(Qt::PointingHandCursor);
    close->setStyleSheet(QStringLiteral("QPushButton { color: rgba(255, 255, 255, 179); background: rgba(255, 255, 255, 26);"
                                        " border: none; border-radius: 8px; padding: 8px 16px; }"
                                        "QPushButton:pressed { background: rgba(255, 255, 255, 51); }"));
    connect(close, &QPushButton::clicked, m_state, [this] { m_state->exit(); });
    for (QLabel *label : {symbol, title, detail}) {
        label->setTextFormat(Qt::PlainText);
        column->addWidget(label, 0, Qt::AlignHCenter);
    }
    column->addSpacing(8);
    column->addWidget(close, 0, Qt::AlignHCenter);
    m_emptyState->adjustSize();
    m_emptyState->hide();
}

// Makes a widget fade with the controls. Each one needs an effect of its own, because a graphics
// effect can serve only one widget, and it starts at the current opacity so that it matches the
// others.
void PresentationModeView::addControlsWidget(QWidget *widget)
{
    auto *effect = new QGraphicsOpacityEffect(widget);
    effect->setOpacity(m_controlsOpacity);
    widget->setGraphicsEffect(effect);
    m_controlsWidgets.append(widget);
}

// Routes the state's signals to the layers. itemRendered has two receivers, called in the order
// they are connected: the page is asked to load first, then the layers around it are updated.
void PresentationModeView::connectState()
{
    // The cover stays black until pageLoaded, the only signal here that clears it, so the change
    // from one slide to the next happens out of sight.
    connect(m_state, &PresentationState::transitionStarted, this,
            [this] { animateCover(1.0, PresentationState::fadeOutMs); });
    connect(m_state, &PresentationState::itemRendered, this, &PresentationModeView::loadShownItem);
    connect(m_webView, &PresentationWebView::pageLoaded, this, [this] {
        animateCover(0.0, PresentationState::fadeInMs);
        // A click on the page may have taken the focus; the keys are the
        // capture view's again.
        if (isVisible())
            m_capture->setFocus();
    });
    connect(m_state, &PresentationState::positionChanged, this, [this] {
        static_cast<ProgressBar *>(m_progressBar)->setProgress(m_state->progress(), true);
    });
    connect(m_state, &PresentationState::answerRevealedChanged, this, &PresentationModeView::refreshLayers);
    connect(m_state, &PresentationState::itemRendered, this, &PresentationModeView::refreshLayers);
    connect(m_state, &PresentationState::showControlsChanged, this,
            [this](bool show) { animateControls(show ? 1.0 : DimmedControlsOpacity); });
    connect(m_state, &PresentationState::showHelpChanged, this, &PresentationModeView::refreshHelp);
}

PresentationHelpOverlay *PresentationModeView::helpOverlay() const
{
    return m_help;
}

// Brings the overlay in line with the state's flag. Each opening builds a new one, because the
// guide's rows depend on the play mode at construction.
void PresentationModeView::refreshHelp()
{
    if (!m_state->showHelp()) {
        // It may be the one asking (a click on its dimmed area).
        if (m_help) {
            // Hidden at once and deleted only when control is back in the event loop, since its
            // own mouse handler may still be running.
            m_help->hide();
            m_help->deleteLater();
        }
        // Cleared right away, so that reopening help before the deletion happens builds a new
        // overlay.
        m_help = nullptr;
        return;
    }
    if (m_help)
        return;
    m_help = new PresentationHelpOverlay(*m_state, this);
    m_help->setGeometry(rect());
    m_help->show();
    m_help->raise();
}

// Reads everything from the state at the moment of the call. In this view it is the only path by
// which zoom and layout reach the page, so a change to either shows once the state has rendered
// the item again.
void PresentationModeView::loadShownItem()
{
    m_webView->showItem(m_state->renderedFragment(), m_state->layoutMode(), m_state->zoomLevel(),
                        m_state->baseFolder());
}

// Picks the visible layers from the state. With no items only the empty state remains. For flash
// cards the hint shows while an existing answer is hidden, and the ratings once it is revealed, so
// the two never show together. A card without an answer gets no hint, and without an srsManager
// there are no rating buttons.
void PresentationModeView::refreshLayers()
{
    const bool empty = m_state->itemCount() == 0;
    const bool cards = !empty && m_state->playMode() == PlayMode::flashCards;
    m_webView->setVisible(!empty);
    m_cover->setVisible(!empty);
    m_emptyState->setVisible(empty);
    m_revealHint->setVisible(cards && !m_state->isAnswerRevealed() && m_state->shownCardHasAnswer());
    m_ratingButtons->setVisible(cards && m_state->isAnswerRevealed() && m_state->srsManager());
    placeLayers();
}

// Gives each layer its geometry from the view's size, hidden ones included, so they are in place
// when shown. In a view of 1000 by 700 the page takes y 4 to 640, and the rating row, 4 * 70 + 3 *
// 12 = 316 wide and 44 high, sits at x 342, y 576.
void PresentationModeView::placeLayers()
{
    const QRect page = rect().adjusted(0, PageTopPadding, 0, -PageBottomPadding);
    m_webView->setGeometry(page);
    m_cover->setGeometry(page);
    const int hintHeight = m_revealHint->sizeHint().height();
    m_revealHint->setGeometry(0, height() - CardOverlayBottom - hintHeight, width(), hintHeight);
    const QSize buttons = m_ratingButtons->sizeHint();
    m_ratingButtons->setGeometry((width() - buttons.width()) / 2, height() - CardOverlayBottom - buttons.height(),
                                 buttons.width(), buttons.height());
    const QSize empty = m_emptyState->sizeHint();
    m_emptyState->setGeometry((width() - empty.width()) / 2, (height() - empty.height()) / 2, empty.width(),
                              empty.height());
    m_progressBar->setGeometry(0, 0, width(), 3);
    m_controlBar->setGeometry(rect());
    // At most 560 wide with at least 20 pixels free on each side: a view 500 wide gives 460. The
    // wrapped text then sets the height for that width.
    const int noticeWidth = std::min(width() - 40, 560);
    const int noticeHeight = m_saveNotice->heightForWidth(noticeWidth);
    m_saveNotice->setGeometry((width() - noticeWidth) / 2, 16, noticeWidth, noticeHeight);
    if (m_help)
        m_help->setGeometry(rect());
    // Kept at one pixel instead of hidden, because a hidden widget cannot hold the keyboard focus.
    m_capture->setGeometry(0, 0, 1, 1);
}

// Fades from the opacity on screen, not from the end of the last fade. If a new slide starts while
// the cover is clearing at 0.4, it darkens from 0.4 to 1 over the full duration.
void PresentationModeView::animateCover(double to, int durationMs)
{
    m_coverAnimation->stop();
    // qFuzzyCompare works relative to the size of its numbers and is no use against 0, which is a
    // usual target here. Adding 1 to both sides avoids that.
    if (qFuzzyCompare(m_coverOpacity + 1.0, to + 1.0))
        return;
    m_coverAnimation->setDuration(durationMs);
    m_coverAnimation->setEasingCurve(to > m_coverOpacity ? QEasingCurve::OutQuad : QEasingCurve::InQuad);
    m_coverAnimation->setStartValue(m_coverOpacity);
    m_coverAnimation->setEndValue(to);
    m_coverAnimation->start();
}

// Also starts from the current opacity, so pointer movement during the dimming brightens the
// controls without a jump.
void PresentationModeView::animateControls(double to)
{
    m_controlsAnimation->stop();
    m_controlsAnimation->setDuration(ControlsAnimationMs);
    m_controlsAnimation->setEasingCurve(QEasingCurve::InOutQuad);
    m_controlsAnimation->setStartValue(m_controlsOpacity);
    m_controlsAnimation->setEndValue(to);
    m_controlsAnimation->start();
}

// Does its work on the first show only; showing the view again after a hide changes nothing here.
// It cannot move to the constructor, because the native window may not exist yet at that point.
void PresentationModeView::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    if (m_appeared)
        return;
    m_appeared = true;
    // Pointer movement reaches the window before any widget over it (the
    // page's own widget keeps it), so it is watched there.
    if (QWindow *handle = window()->windowHandle())
        handle->installEventFilter(this);
    // Runs before the lines below, which read the progress and the items it prepares.
    m_state->onAppearSetup();
    // Set without animation, so the bar opens at its place instead of shrinking from the full
    // width it starts with.
    static_cast<ProgressBar *>(m_progressBar)->setProgress(m_state->progress(), false);
    refreshLayers();
    m_capture->setFocus();
}

void PresentationModeView::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    placeLayers();
}

void PresentationModeView::paintEvent(QPaintEvent *)
{
    // Shows as the black strips above and below the page, and as the background of the empty
    // state.
    QPainter(this).fillRect(rect(), Qt::black);
}

void PresentationModeView::keyPressEvent(QKeyEvent *event)
{
    // Keys the capture view passes on: the scrolling ones move a tall slide.
    switch (event->key()) {
    case Qt::Key_Up:
    case Qt::Key_Down:
    case Qt::Key_PageUp:
    case Qt::Key_PageDown:
    case Qt::Key_Home:
    case Qt::Key_End:
        // With Ctrl, Alt or Meta held the key is not a scroll and goes on to the base class. Shift
        // does not prevent scrolling.
        if (!(event->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier))) {
            m_webView->scrollPage(event->key());
            event->accept();
            return;
        }
        break;
    default:
        break;
    }
    QWidget::keyPressEvent(event);
}

void PresentationModeView::mousePressEvent(QMouseEvent *event)
{
    // A click outside the page.
    m_state->revealControls();
    QWidget::mousePressEvent(event);
}

void PresentationModeView::leaveEvent(QEvent *event)
{
    m_state->revealControls();
    QWidget::leaveEvent(event);
}

// Sees the page's input before the page does. Returning true keeps an event from the page. Mouse
// events all return false, so the page still handles its own clicks while the view only watches
// for taps.
bool PresentationModeView::filterPageInput(QEvent *event)
{
    switch (event->type()) {
    case QEvent::ShortcutOverride:
        // Accepting the override makes Qt deliver the key as an ordinary press, which arrives in
        // the next case, instead of triggering a window shortcut.
        if (KeyboardHandler::takesShortcutOverride(*static_cast<QKeyEvent *>(event))) {
            event->accept();
            return true;
        }
        return false;
    case QEvent::KeyPress:
        // The page has the focus after a click: the presentation's keys are
        // still the presentation's, the others (arrows up and down) the page's.
        return m_capture->handleKeyPress(*static_cast<QKeyEvent *>(event));
    case QEvent::MouseButtonPress: {
        const auto *mouse = static_cast<QMouseEvent *>(event);
        m_pagePressed = mouse->button() == Qt::LeftButton;
        m_pagePressAt = mouse->position();
        return false;
    }
    // Qt sends this in place of the second press. Clearing the flag means its release is no tap,
    // so a double click counts once and does not undo or repeat the first.
    case QEvent::MouseButtonDblClick:
        m_pagePressed = false;
        return false;
    case QEvent::MouseButtonRelease: {
        const auto *mouse = static_cast<QMouseEvent *>(event);
        // A tap is a left press and release that barely moved: 3 across and 1 down is 4 and
        // counts, 3 and 2 is 5 and is taken for a drag, such as selecting text.
        const bool click = m_pagePressed && mouse->button() == Qt::LeftButton
            && (mouse->position() - m_pagePressAt).manhattanLength() <= ClickSlop;
        m_pagePressed = false;
        if (click)
            m_state->pageTapped();
        return false;
    }
    default:
        return false;
    }
}

// Serves two sources: the widget that takes the page's input, and the native window watched since
// the first show. Window events are only observed and always passed on.
bool PresentationModeView::eventFilter(QObject *watched, QEvent *event)
{
    // The proxy is asked for at each event, not remembered, so the comparison holds if the web
    // view changes it.
    if (watched == m_webView->focusProxy())
        return filterPageInput(event);
    // isWindowType makes the cast valid. The visibility test is needed because the filter stays
    // installed while the view is hidden.
    if (event->type() == QEvent::MouseMove && watched->isWindowType() && isVisible()
        && static_cast<QWindow *>(watched) == window()->windowHandle()) {
        const QPointF inWindow = static_cast<QMouseEvent *>(event)->position();
        // The position is relative to the window, so it is mapped into the view first. Movement
        // over other parts of the window does not wake the controls.
        if (rect().contains(mapFrom(window(), inWindow.toPoint())))
            m_state->revealControls();
    }
    return QWidget::eventFilter(watched, event);
}
