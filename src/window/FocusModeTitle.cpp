#include "window/FocusModeTitle.h"

#include "window/WindowState.h"

#include <QEvent>
#include <QGraphicsOpacityEffect>
#include <QPropertyAnimation>

namespace {

constexpr int fadeInMs = 150;
constexpr int fadeOutMs = 300;

} // namespace

FocusModeTitle::FocusModeTitle(WindowState &state, QWidget *parent)
    : QLabel(parent)
    , m_state(state)
    , m_opacity(new QGraphicsOpacityEffect(this))
    , m_fade(new QPropertyAnimation(m_opacity, "opacity", this))
{
    setTextFormat(Qt::PlainText);
    setAttribute(Qt::WA_TransparentForMouseEvents);
    QFont font = this->font();
    font.setPixelSize(13);
    font.setWeight(QFont::Medium);
    setFont(font);
    QPalette palette = this->palette();
    palette.setColor(QPalette::WindowText, QColor(255, 255, 255, int(0.35 * 255)));
    setPalette(palette);
    m_opacity->setOpacity(0);
    setGraphicsEffect(m_opacity);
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
    setText(title);
    place();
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
        place();
        show();
        raise();
    }
    m_fade->start();
}

void FocusModeTitle::place()
{
    const QSize size = sizeHint();
    setGeometry((parentWidget()->width() - size.width()) / 2, topGap, size.width(), size.height());
}

bool FocusModeTitle::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == parentWidget() && event->type() == QEvent::Resize)
        place();
    return QLabel::eventFilter(watched, event);
}
