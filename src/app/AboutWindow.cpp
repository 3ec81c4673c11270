#include "app/AboutWindow.h"

#include "onboarding/AboutView.h"
#include "platform/Compositing.h"

#include <QVBoxLayout>

AboutWindow::AboutWindow(std::function<void()> onClose, QWidget *parent)
    : QWidget(parent, Qt::Window | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint)
    , m_onClose(std::move(onClose))
{
    setAttribute(Qt::WA_DeleteOnClose);
    setAttribute(Qt::WA_QuitOnClose, false);
    // Rounded corners need a compositor to show the desktop behind them;
    // without one they would be black squares, so the card stays square.
    setAttribute(Qt::WA_TranslucentBackground, Compositing::isActive());
    setWindowTitle(tr("About tallowPress"));
    setFixedSize(width, height);
    m_card = new AboutView([this] { closeAbout(); }, {}, {}, this);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_card);
}

void AboutWindow::closeAbout()
{
    m_card->musicPlayer().stop();
    if (m_onClose)
        m_onClose();
    close();
}
