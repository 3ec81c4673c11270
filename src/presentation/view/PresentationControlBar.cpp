/*
 * Builds the control layer over a slide: help and exit in the top corner, and a bar along the
 * bottom with counter, navigation, zoom, layout and other controls. Button clicks go straight to
 * PresentationState, and the bar changes nothing of its own in response. The state's signals lead
 * back to refresh(), which reads the current values afresh and updates the labels, icons and
 * visibility that depend on them. Resizing places the two groups by hand and masks out the rest,
 * while an event filter tells the state when the pointer enters or leaves the bar's area.
 */
#include "presentation/view/PresentationControlBar.h"

#include "platform/Icons.h"
#include "presentation/PresentationState.h"

#include <QApplication>
#include <QEvent>
#include <QFontDatabase>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

constexpr int IconFrame = 32;
constexpr int SymbolSize = 14;

QColor white(double alpha)
{
    return QColor::fromRgbF(1, 1, 1, float(alpha));
}

// The bar's words ("1 / 4", "100%", "3 due"): light enough to read at 4.5:1
// or better on the bar, whatever slide shows through its glass.
constexpr double CounterAlpha = 0.85;
constexpr double ZoomAlpha = 0.8;
constexpr double NothingDueAlpha = 0.75;

// Read from the palette at each call, so a changed highlight colour shows the next time a symbol
// is drawn.
QColor accentColour()
{
    return QApplication::palette().color(QPalette::Highlight);
}

QFont monospaced(int pixelSize)
{
    QFont font = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    font.setPixelSize(pixelSize);
    font.setWeight(QFont::Medium);
    return font;
}

// Qt style sheets take alpha here as 0 to 255, which is what alpha() returns: white at 0.8 becomes
// rgba(255, 255, 255, 204). The transparent background keeps the label from covering the bar's
// glass.
QString colourRule(const QColor &colour)
{
    return QStringLiteral("color: rgba(%1, %2, %3, %4); background: transparent;")
        .arg(colour.red())
        .arg(colour.green())
        .arg(colour.blue())
        .arg(colour.alpha());
}

// Shows a symbol in a control's look: the accent colour when active, else
// white at 70 %. The symbol and state are kept as properties ("symbol",
// "active") so what the button shows can be read back.
void setSymbol(QToolButton *button, const QString &symbol, bool active, double inactiveAlpha = 0.7)
{
    button->setProperty("symbol", symbol);
    button->setProperty("active", active);
    const QColor colour = active ? accentColour() : white(inactiveAlpha);
    // The colour is baked into the pixmap, so a change of state needs a new call. The device pixel
    // ratio is passed along so that the symbol can be drawn sharply on a scaled screen.
    button->setIcon(QIcon(Icons::pixmap(symbol, SymbolSize, colour, button->devicePixelRatioF())));
}

// The texts are looked up through PresentationControlBar::tr so that they share the translation
// context of the bar's other strings, although this is a free function.
QString layoutName(PresentationLayout layout)
{
    switch (layout) {
    case PresentationLayout::standard:
        return PresentationControlBar::tr("Standard");
    case PresentationLayout::wide:
        return PresentationControlBar::tr("Wide");
    case PresentationLayout::card:
        return PresentationControlBar::tr("Card");
    }
    return {};
}

QString layoutSymbol(PresentationLayout layout)
{
    switch (layout) {
    case PresentationLayout::standard:
        return QStringLiteral("rectangle");
    case PresentationLayout::wide:
        return QStringLiteral("rectangle.arrowtriangle.2.outward");
    case PresentationLayout::card:
        return QStringLiteral("rectangle.portrait");
    }
    return QStringLiteral("rectangle");
}

// The bar's glass: black at 60 % over a light translucent layer that stands
// in for a blurred backdrop, with a light inner border and a faint highlight
// along the top edge, so the bar reads as a pane of its own over the black
// around the slide. Clicks on it stay on it.
class ControlBarMaterial : public QWidget
{
public:
    explicit ControlBarMaterial(QWidget *parent)
        : QWidget(parent)
    {
    }

protected:
    // A plain QWidget ignores mouse presses, which would hand the click on to its parents.
    void mousePressEvent(QMouseEvent *event) override { event->accept(); }

    // The layers are painted from back to front: grey gradient, black tint, highlight, outline.
    // Moving the tint to the end would darken the highlight and the outline as well.
    void paintEvent(QPaintEvent *) override
    {
        constexpr qreal radius = 12;
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        // Half a pixel of inset puts the centre of the 1 px outline in the middle of the pixels,
        // so its straight edges stay crisp and inside the widget.
        const QRectF box = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
        QPainterPath shape;
        shape.addRoundedRect(box, radius, radius);
        painter.setClipPath(shape);
        QLinearGradient material(box.topLeft(), box.bottomLeft());
        material.setColorAt(0, QColor::fromRgbF(0.42f, 0.43f, 0.47f, 0.55f));
        material.setColorAt(1, QColor::fromRgbF(0.30f, 0.31f, 0.35f, 0.55f));
        painter.fillRect(box, material);
        painter.fillRect(box, QColor::fromRgbF(0, 0, 0, 0.6f));
        // The highlight fades out 45 % of the way down: in a box 100 px high it is gone 45 px
        // below the top.
        QLinearGradient highlight(box.topLeft(), QPointF(box.left(), box.top() + box.height() * 0.45));
        highlight.setColorAt(0, white(0.10));
        highlight.setColorAt(1, white(0));
        painter.fillRect(box, highlight);
        // The outline runs along the clip path itself, so with clipping still on its outer half
        // would be cut away.
        painter.setClipping(false);
        painter.setPen(QPen(white(0.14), 1));
        painter.setBrush(Qt::NoBrush);
        painter.drawPath(shape);
    }
};

} // namespace

// Widgets are created as children, so Qt's parent ownership deletes them with the bar. Buttons
// whose look depends on the state are kept in members for refresh(); the others stay in local
// variables and can be found again through button(). The symbols, tooltips and texts left unset
// here are filled in by the refresh() at the end, which therefore has to come after every widget
// exists.
PresentationControlBar::PresentationControlBar(PresentationState &state, QWidget *parent)
    : QWidget(parent)
    , m_state(state)
    , m_topButtons(new QWidget(this))
    , m_hoverArea(new QWidget(this))
    , m_bar(new ControlBarMaterial(m_hoverArea))
    , m_counter(new QLabel(m_bar))
    , m_due(new QLabel(m_bar))
    , m_zoom(new QLabel(m_bar))
    , m_interval(new QToolButton(m_bar))
{
    // Without a background of its own, the layer leaves the slide visible around its parts.
    setAttribute(Qt::WA_NoSystemBackground);

    auto *top = new QHBoxLayout(m_topButtons);
    top->setContentsMargins(0, 0, 0, 0);
    QToolButton *help = addIconButton(m_topButtons, QStringLiteral("help"), tr("Help (?)"));
    setSymbol(help, QStringLiteral("questionmark.circle"), false);
    connect(help, &QToolButton::clicked, &m_state, &PresentationState::toggleHelp);
    QToolButton *exit = addIconButton(m_topButtons, QStringLiteral("exit"), tr("Exit (Esc)"));
    setSymbol(exit, QStringLiteral("xmark"), false);
    connect(exit, &QToolButton::clicked, &m_state, &PresentationState::exit);
    top->addWidget(help);
    top->addWidget(exit);

    // The counter: "n / m", and the due count under it in flash-card mode.
    auto *counterColumn = new QWidget(m_bar);
    // A fixed width keeps the buttons from shifting as the counter grows from "9 / 12" to "10 /
    // 12". The stretches above and below keep the counter centred when the due label is hidden.
    counterColumn->setFixedWidth(60);
    auto *counterLayout = new QVBoxLayout(counterColumn);
    counterLayout->setContentsMargins(0, 0, 0, 0);
    counterLayout->setSpacing(1);
    counterLayout->addStretch();
    counterLayout->addWidget(m_counter);
    counterLayout->addWidget(m_due);
    counterLayout->addStretch();
    m_counter->setFont(monospaced(13));
    m_counter->setStyleSheet(colourRule(white(CounterAlpha)));
    QFont dueFont;
    dueFont.setPixelSize(10);
    dueFont.setWeight(QFont::Medium);
    m_due->setFont(dueFont);
    // Plain text stops the labels from guessing whether a string is rich text.
    for (QLabel *label : {m_counter, m_due, m_zoom})
        label->setTextFormat(Qt::PlainText);

    QToolButton *previous = addIconButton(m_bar, QStringLiteral("previous"), tr("Previous (\u2190)"));
    setSymbol(previous, QStringLiteral("backward.end.fill"), false);
    connect(previous, &QToolButton::clicked, &m_state, &PresentationState::previous);
    m_answer = addIconButton(m_bar, QStringLiteral("answer"), QString());
    connect(m_answer, &QToolButton::clicked, &m_state, &PresentationState::toggleAnswer);
    m_play = addIconButton(m_bar, QStringLiteral("play"), tr("Play/Pause (Space)"));
    connect(m_play, &QToolButton::clicked, &m_state, &PresentationState::togglePlayPause);
    QToolButton *next = addIconButton(m_bar, QStringLiteral("next"), tr("Next (\u2192)"));
    setSymbol(next, QStringLiteral("forward.end.fill"), false);
    connect(next, &QToolButton::clicked, &m_state, &PresentationState::next);
    m_shuffle = addIconButton(m_bar, QStringLiteral("shuffle"), tr("Shuffle (R)"));
    connect(m_shuffle, &QToolButton::clicked, &m_state, &PresentationState::toggleShuffle);

    // The interval menu; no choice is marked, and the starting 6 s is none.
    m_interval->setObjectName(QStringLiteral("interval"));
    m_interval->setToolTip(tr("Auto-play speed"));
    m_interval->setFocusPolicy(Qt::NoFocus);
    m_interval->setFixedSize(IconFrame, IconFrame);
    m_interval->setIconSize(QSize(SymbolSize, SymbolSize));
    // The button has no click action, so a press opens the menu at once; the style rule below
    // hides the small arrow Qt would draw for it.
    m_interval->setPopupMode(QToolButton::InstantPopup);
    m_interval->setStyleSheet(QStringLiteral("QToolButton { border: none; background: transparent; }"
                                             "QToolButton::menu-indicator { image: none; width: 0; }"));
    setSymbol(m_interval, QStringLiteral("timer"), false, 0.6);
    auto *menu = new QMenu(m_interval);
    // The lambda copies its own number of seconds, as the loop variable is gone by the time a
    // choice is made. The menu belongs to the interval button and so to the bar, which means the
    // captured this outlives the actions.
    for (const int seconds : {3, 5, 8, 12, 20}) {
        menu->addAction(tr("%1 seconds").arg(seconds), &m_state,
                        [this, seconds] { m_state.setPlayInterval(seconds); });
    }
    m_interval->setMenu(menu);

    QToolButton *zoomOut = addIconButton(m_bar, QStringLiteral("zoomOut"), tr("Zoom out (-)"));
    setSymbol(zoomOut, QStringLiteral("minus.magnifyingglass"), false);
    connect(zoomOut, &QToolButton::clicked, &m_state, &PresentationState::zoomOut);
    m_zoom->setFont(monospaced(11));
    m_zoom->setStyleSheet(colourRule(white(ZoomAlpha)));
    // Wide enough to stay put while the digits change, so the zoom buttons do not move under the
    // pointer between clicks.
    m_zoom->setFixedWidth(36);
    m_zoom->setAlignment(Qt::AlignCenter);
    QToolButton *zoomIn = addIconButton(m_bar, QStringLiteral("zoomIn"), tr("Zoom in (+)"));
    setSymbol(zoomIn, QStringLiteral("plus.magnifyingglass"), false);
    connect(zoomIn, &QToolButton::clicked, &m_state, &PresentationState::zoomIn);
    m_layout = addIconButton(m_bar, QStringLiteral("layout"), QString());
    connect(m_layout, &QToolButton::clicked, &m_state, &PresentationState::cycleLayout);
    m_reset = addIconButton(m_bar, QStringLiteral("reset"), tr("Reset progress"));
    setSymbol(m_reset, QStringLiteral("arrow.counterclockwise"), false);
    connect(m_reset, &QToolButton::clicked, &m_state, &PresentationState::resetProgress);
    QToolButton *fullScreen = addIconButton(m_bar, QStringLiteral("fullScreen"), tr("Fullscreen (F)"));
    setSymbol(fullScreen, QStringLiteral("arrow.up.left.and.arrow.down.right"), false);
    connect(fullScreen, &QToolButton::clicked, &m_state, &PresentationState::toggleFullScreen);

    // The two stretches keep the navigation group apart from the counter and the tools. A hidden
    // widget takes no room in a layout, so the answer and play buttons, of which refresh() shows
    // one at a time, appear to share a place.
    auto *row = new QHBoxLayout(m_bar);
    row->setContentsMargins(24, 12, 24, 12);
    row->setSpacing(20);
    row->addWidget(counterColumn);
    row->addStretch();
    row->addWidget(previous);
    row->addWidget(m_answer);
    row->addWidget(m_play);
    row->addWidget(next);
    row->addStretch();
    // The casts give the braced list a single element type, since it mixes tool buttons with a
    // label.
    for (QWidget *item : {static_cast<QWidget *>(m_shuffle), static_cast<QWidget *>(m_interval),
                          static_cast<QWidget *>(zoomOut), static_cast<QWidget *>(m_zoom),
                          static_cast<QWidget *>(zoomIn), static_cast<QWidget *>(m_layout),
                          static_cast<QWidget *>(m_reset), static_cast<QWidget *>(fullScreen)})
        row->addWidget(item);

    auto *padding = new QVBoxLayout(m_hoverArea);
    // The margins belong to the hover area, so the pointer already counts as over the controls 40
    // px beside the bar or 16 px below it.
    padding->setContentsMargins(40, 0, 40, 16);
    padding->addWidget(m_bar);
    m_hoverArea->installEventFilter(this);

    // One loop serves these two because their member pointers have the same type, which a braced
    // list requires. The slot takes no arguments, so it fits signals whatever they carry.
    for (auto signal : {&PresentationState::positionChanged, &PresentationState::reviewsChanged})
        connect(&m_state, signal, this, &PresentationControlBar::refresh);
    connect(&m_state, &PresentationState::answerRevealedChanged, this, &PresentationControlBar::refresh);
    connect(&m_state, &PresentationState::playingChanged, this, &PresentationControlBar::refresh);
    connect(&m_state, &PresentationState::shuffledChanged, this, &PresentationControlBar::refresh);
    connect(&m_state, &PresentationState::layoutModeChanged, this, &PresentationControlBar::refresh);
    connect(&m_state, &PresentationState::zoomLevelChanged, this, &PresentationControlBar::refresh);
    connect(&m_state, &PresentationState::itemRendered, this, &PresentationControlBar::refresh);
    refresh();
}

// Sets up the look and behaviour the icon buttons share. The caller still has to give the button a
// symbol, a connection and a place in a layout. The object name is what button() searches for, so
// it must stay unique within the bar.
QToolButton *PresentationControlBar::addIconButton(QWidget *parent, const QString &objectName, const QString &toolTip)
{
    auto *button = new QToolButton(parent);
    button->setObjectName(objectName);
    button->setToolTip(toolTip);
    button->setFixedSize(IconFrame, IconFrame);
    button->setIconSize(QSize(SymbolSize, SymbolSize));
    button->setAutoRaise(true);
    // Space and the arrows stay the presentation's.
    button->setFocusPolicy(Qt::NoFocus);
    button->setCursor(Qt::PointingHandCursor);
    button->setStyleSheet(QStringLiteral("QToolButton { border: none; background: transparent; }"));
    return button;
}

QToolButton *PresentationControlBar::button(const QString &name) const
{
    // Searches nested children too, so it finds buttons in both groups; the result is null when no
    // button has the name.
    return findChild<QToolButton *>(name);
}

// Takes everything from the state and keeps nothing between calls, so it may run at any time and
// in any order of signals. Progress counts and the reset button need both flash-card mode and a
// review manager, hence the combined flag, which also guards the pointer used for the due count.
void PresentationControlBar::refresh()
{
    const bool cards = m_state.playMode() == PlayMode::flashCards;
    const bool store = cards && m_state.srsManager();
    const int count = m_state.itemCount();
    // An empty deck shows no item: "0 / 0".
    m_counter->setText(QStringLiteral("%1 / %2").arg(count == 0 ? 0 : m_state.actualIndex() + 1).arg(count));
    m_due->setVisible(store);
    if (store) {
        const int due = m_state.srsManager()->dueCount(m_state.flashCards());
        m_due->setText(tr("%1 due").arg(due));
        m_due->setStyleSheet(colourRule(due > 0 ? QColor::fromRgbF(1.0f, 0.66f, 0.1f) : white(NothingDueAlpha)));
    }

    m_answer->setVisible(cards);
    m_play->setVisible(!cards);
    const bool revealed = m_state.isAnswerRevealed();
    // The eye is struck through and accented while the answer shows, as the symbol stands for what
    // a click would do.
    setSymbol(m_answer, revealed ? QStringLiteral("eye.slash") : QStringLiteral("eye"), revealed);
    m_answer->setToolTip(revealed ? tr("Hide Answer (Space)") : tr("Show Answer (Space)"));
    setSymbol(m_play, m_state.isPlaying() ? QStringLiteral("pause.fill") : QStringLiteral("play.fill"), false);
    setSymbol(m_shuffle, QStringLiteral("shuffle"), m_state.isShuffled());
    setSymbol(m_layout, layoutSymbol(m_state.layoutMode()), false);
    m_layout->setToolTip(layoutName(m_state.layoutMode()) + tr(" layout (W)"));
    m_reset->setVisible(store);
    m_zoom->setText(QString::number(int(m_state.zoomLevel() * 100)) + QLatin1Char('%'));
    // The layer is drawn through its opacity effect, whose picture of the
    // layer is only redrawn when the layer itself asks.
    update();
}

void PresentationControlBar::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    placeParts();
}

// The parts sit in no layout of this widget, so their places are worked out from their size hints.
// In a layer 1000 px wide, a 70 px button group starts at 1000 - 16 - 70 = 914; in one 800 px
// high, a 72 px hover area starts at 728. The mask comes last because it is built from the
// geometries just set.
void PresentationControlBar::placeParts()
{
    const QSize top = m_topButtons->sizeHint();
    m_topButtons->setGeometry(width() - 16 - top.width(), 12, top.width(), top.height());
    const int barHeight = m_hoverArea->sizeHint().height();
    m_hoverArea->setGeometry(0, height() - barHeight, width(), barHeight);
    // Elsewhere the pointer reaches the slide below.
    setMask(QRegion(m_topButtons->geometry()) + QRegion(m_hoverArea->geometry()));
}

// The Enter and Leave events go to the hover area, not to this widget, hence the filter. Moving
// onto a button inside the area brings no Leave, since a child still counts as part of it. The
// events are only observed: the base class decides the result, so the hover area still receives
// them.
bool PresentationControlBar::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_hoverArea) {
        if (event->type() == QEvent::Enter)
            m_state.controlsHoverChanged(true);
        else if (event->type() == QEvent::Leave)
            m_state.controlsHoverChanged(false);
    }
    return QWidget::eventFilter(watched, event);
}
