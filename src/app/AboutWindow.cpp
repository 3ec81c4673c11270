#include "app/AboutWindow.h"

#include "onboarding/AboutView.h"
#include "platform/Compositing.h"

#include <QPainter>
#include <QVBoxLayout>

AboutWindow::AboutWindow(std::function<void()> onClose, QWidget *parent)
    : QWidget(parent, Qt::Window | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint)
    , m_onClose(std::move(onClose))
{
    setAttribute(Qt::WA_DeleteOnClose);
    setAttribute(Qt::WA_QuitOnClose, false);
    // Rounded corners need a compositor to show the desktop behind them;
    // without one they would be black squares, so the card stays square.
    const bool composited = Compositing::isActive();
    setAttribute(Qt::WA_TranslucentBackground, composited);
    setWindowTitle(tr("About tallowPress"));
    // A composited window leaves room around the card for its glow.
    const int margin = composited ? AboutView::glowMargin : 0;
    if (!composited) {
        // Behind the card while it grows in: its own dark surface.
        QPalette background = palette();
        background.setColor(QPalette::Window, QColor(0x10, 0x14, 0x1a));
        setPalette(background);
        setAutoFillBackground(true);
    }
    setFixedSize(width + 2 * margin, height + 2 * margin);
    m_card = new AboutView([this] { closeAbout(); }, {}, {}, this);
    m_card->setFixedSize(width, height);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(margin, margin, margin, margin);
    layout->addWidget(m_card);
}

void AboutWindow::closeAbout()
{
    m_card->musicPlayer().stop();
    if (m_onClose)
        m_onClose();
    close();
}

void AboutWindow::paintEvent(QPaintEvent *)
{
    // The card's glow, once the card has finished growing in.
    if (!testAttribute(Qt::WA_TranslucentBackground) || m_card->isAppearing())
        return;
    QPainter(this).drawPixmap(0, 0, m_card->glow());
}
