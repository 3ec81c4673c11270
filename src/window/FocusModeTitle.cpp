#include "window/FocusModeTitle.h"

#include "platform/OutsideText.h"
#include "window/WindowState.h"

#include <QEvent>
#include <QPainter>
#include <QPropertyAnimation>

namespace {

constexpr int fadeInMs = 150;
constexpr int fadeOutMs = 300;

} // namespace

FocusModeTitle::FocusModeTitle(WindowState &state, QWidget *parent)
    : QLabel(parent)
    , m_state(state)
    , m_fade(new QPropertyAnimation(this, "fade", this))
{
    setTextFormat(Qt::PlainText);
    setAttribute(Qt::WA_TransparentForMouseEvents);
    QFont font = this->font();
    font.setPixelSize(13);
    font.setWeight(QFont::Medium);
    setFont(font);
    connect(m_fade, &QPropertyAnimation::finished, this, [this] {
        if (!m_shown)
            hide();
    });
    hide();

    parent->installEventFilter(this);
    connect(&state, &WindowState::isFocusModeChanged, this, &FocusModeTitle::refresh);
    connect(&state, &WindowState::showFocusModeControlsChanged, this, &FocusModeTitle::refresh);
    connect(&state, &WindowState::showPresentationModeChanged, this, &FocusModeTitle::refresh);
    refresh();
}

void FocusModeTitle::setTitle(const QString &title)
{
    m_title = title;
    place();
}

void FocusModeTitle::setArea(const QRect &area)
{
    if (area == m_area)
        return;
    m_area = area;
    place();
}

void FocusModeTitle::setFade(qreal fade)
{
    m_fadeLevel = fade;
    update();
}

void FocusModeTitle::refresh()
{
    // A presentation covers the whole window, its title included.
    const bool shown = m_state.isFocusMode() && m_state.showFocusModeControls() && !m_state.showPresentationMode();
    if (shown == m_shown)
        return;
    m_shown = shown;
    m_fade->stop();
    m_fade->setEasingCurve(shown ? QEasingCurve::InQuad : QEasingCurve::OutQuad);
    m_fade->setDuration(shown ? fadeInMs : fadeOutMs);
    m_fade->setEndValue(shown ? 1.0 : 0.0);
    if (shown) {
        show();
        place();
    }
    m_fade->start();
}

void FocusModeTitle::place()
{
    const QRect area = m_area.isValid() ? m_area : parentWidget()->rect();
    const int room = qMax(0, area.width() - 2 * sideRoom);
    const QString shown = fontMetrics().elidedText(m_title, Qt::ElideRight, room);
    setText(shown);
    setToolTip(shown == m_title ? QString() : plainToolTip(m_title));
    const QSize size = sizeHint();
    setGeometry(area.left() + (area.width() - size.width()) / 2, topGap, size.width(), size.height());
    // Panes and layers made after the title would otherwise lie over it.
    if (isVisible())
        raise();
}

bool FocusModeTitle::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == parentWidget() && (event->type() == QEvent::Resize || event->type() == QEvent::ChildAdded))
        place();
    return QLabel::eventFilter(watched, event);
}

void FocusModeTitle::changeEvent(QEvent *event)
{
    QLabel::changeEvent(event);
    if (event->type() == QEvent::FontChange)
        place();
}

void FocusModeTitle::paintEvent(QPaintEvent *)
{
    // The fade is painted here rather than through a graphics effect: an
    // effect draws from a cached picture, and the web preview repainting
    // beneath could cover part of the title until its next full repaint.
    QPainter painter(this);
    painter.setOpacity(m_fadeLevel);
    // White at 35 %, whatever the program's style sheet says of labels.
    painter.setPen(QColor(255, 255, 255, int(0.35 * 255)));
    painter.setFont(font());
    painter.drawText(contentsRect(), Qt::AlignCenter, text());
}
