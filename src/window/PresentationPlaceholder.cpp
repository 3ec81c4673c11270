/*
 * Darkens its whole area and centres a card with a message and a button. The button and the Escape
 * key both lead to the one exit callback given at construction; Escape arrives in two stages,
 * claimed first in event and acted on in keyPressEvent.
 */
#include "window/PresentationPlaceholder.h"

#include <QKeyEvent>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QVBoxLayout>

PresentationPlaceholder::PresentationPlaceholder(std::function<void()> onExit, QWidget *parent)
    : QWidget(parent)
    , m_onExit(std::move(onExit))
{
    setFocusPolicy(Qt::StrongFocus);
    auto *card = new QWidget(this);
    card->setObjectName(QStringLiteral("presentationCard"));
    card->setAttribute(Qt::WA_StyledBackground);
    // The selector by object name keeps the background and rounded corners on the card, so that
    // its label and button do not take them on.
    card->setStyleSheet(QStringLiteral("#presentationCard { background: #262a31; border-radius: 12px; }"
                                       "QLabel { color: #e3e2e6; font-size: 15px; }"));
    auto *message = new QLabel(tr("Presentation mode is not available yet."), card);
    message->setTextFormat(Qt::PlainText);
    auto *exit = new QPushButton(tr("Exit"), card);
    // The button never takes the focus, so a click on it does not draw key presses away from this
    // widget.
    exit->setFocusPolicy(Qt::NoFocus);
    connect(exit, &QPushButton::clicked, this, [this] {
        if (m_onExit)
            m_onExit();
    });
    auto *cardLayout = new QVBoxLayout(card);
    cardLayout->setContentsMargins(32, 24, 32, 24);
    cardLayout->setSpacing(16);
    cardLayout->addWidget(message, 0, Qt::AlignCenter);
    cardLayout->addWidget(exit, 0, Qt::AlignCenter);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(card, 0, Qt::AlignCenter);
}

bool PresentationPlaceholder::event(QEvent *event)
{
    // Escape is the presentation's while it shows: taking the shortcut
    // override keeps the window's own Escape shortcuts from firing.
    if (event->type() == QEvent::ShortcutOverride && static_cast<QKeyEvent *>(event)->key() == Qt::Key_Escape) {
        // Once the override is accepted, Qt delivers Escape as an ordinary key press, which
        // keyPressEvent handles.
        event->accept();
        return true;
    }
    return QWidget::event(event);
}

void PresentationPlaceholder::keyPressEvent(QKeyEvent *event)
{
    // Without a callback, Escape goes to the base class like other keys; calling an empty
    // std::function would throw.
    if (event->key() == Qt::Key_Escape && m_onExit) {
        m_onExit();
        return;
    }
    QWidget::keyPressEvent(event);
}

void PresentationPlaceholder::paintEvent(QPaintEvent *)
{
    QPainter(this).fillRect(rect(), QColor(0x10, 0x14, 0x1a));
}
