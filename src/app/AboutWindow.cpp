#include "app/AboutWindow.h"

#include "onboarding/AboutView.h"

#include <QGuiApplication>
#include <QScreen>
#include <QVBoxLayout>

AboutWindow::AboutWindow(std::function<void()> onClose, QWidget *parent)
    : QWidget(parent, Qt::Window | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint)
    , m_onClose(std::move(onClose))
{
    setAttribute(Qt::WA_DeleteOnClose);
    setAttribute(Qt::WA_QuitOnClose, false);
    setAttribute(Qt::WA_TranslucentBackground);
    setWindowTitle(tr("About tallowPress"));
    setFixedSize(width, height);
    m_card = new AboutView([this] { closeAbout(); }, {}, {}, this);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_card);

    if (QScreen *screen = QGuiApplication::primaryScreen())
        move(screen->availableGeometry().center() - rect().center());
}

void AboutWindow::closeAbout()
{
    m_card->musicPlayer().stop();
    if (m_onClose)
        m_onClose();
    close();
}
