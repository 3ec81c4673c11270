/*
 * Builds the floating graph window and looks after its single instance. showGraph() makes a fresh
 * window, fills its view, connects the buttons and starts the simulation last. A close, by button
 * or by frame, passes through closeEvent(), whose signal stops the simulation and queues the
 * release for a later turn of the event loop. m_window is a QPointer and may be null at any time,
 * so the slots check it before they act.
 */
#include "vault/graph/GraphWindowController.h"

#include "vault/graph/GraphBuilder.h"
#include "vault/graph/GraphIconButton.h"
#include "vault/graph/GraphPainter.h"
#include "vault/graph/NeonGraphView.h"

#include "style/StyleKit.h"
#include "vault/VaultManager.h"

#include <QApplication>
#include <QCloseEvent>
#include <QScreen>
#include <QTimer>
#include <QVBoxLayout>

namespace {

constexpr int buttonInset = 8;

QColor tint(float r, float g, float b, float a)
{
    return QColor::fromRgbF(r, g, b, a);
}

} // namespace

GraphWindow::GraphWindow(QWidget *parent)
    : QWidget(parent,
              // The floating level; the window manager's frame stays so the
              // window can be moved and resized.
              Qt::Tool | Qt::WindowStaysOnTopHint)
    , m_graphView(new NeonGraphView(this))
    , m_tour(new GraphIconButton(QStringLiteral("play.fill"), 14, tint(1.0f, 0.667f, 0.969f, 0.7f), 4,
                                 tr("Tour graph nodes"), this))
    , m_reset(new GraphIconButton(QStringLiteral("arrow.counterclockwise"), 14, tint(0.663f, 0.78f, 1.0f, 0.7f), 4,
                                  tr("Reset graph layout (or double-click)"), this))
    , m_close(new GraphIconButton(QStringLiteral("xmark.circle.fill"), 14, tint(0.6f, 0.62f, 0.68f, 0.5f), 4,
                                  tr("Close graph window"), this))
{
    setWindowTitle(QString());
    setPalette(StyleKit::darkPalette());
    // Starts from the dark palette just set and replaces only its Window colour, which
    // autoFillBackground then paints behind the children.
    QPalette background = palette();
    background.setColor(QPalette::Window, GraphPainter::bgColor());
    setPalette(background);
    setAutoFillBackground(true);
    m_tour->setAccessibleName(tr("Tour"));
    m_reset->setAccessibleName(tr("Reset"));
    m_close->setAccessibleName(tr("Close"));
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_graphView);
    // The buttons are not in the layout: they lie over the view that fills the window, so they
    // must stay above it and are placed by hand in resizeEvent().
    for (GraphIconButton *button : {m_tour, m_reset, m_close})
        button->raise();
    resize(700, 500);
}

void GraphWindow::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    const QSize size = m_reset->sizeHint();
    m_reset->setGeometry(width() - buttonInset - size.width(), buttonInset, size.width(), size.height());
    // Reads the new position of m_reset, which therefore has to be placed first. With a width of
    // 700 and a 22-point hint, reset lands at 670 and tour at 644.
    m_tour->setGeometry(m_reset->x() - 4 - size.width(), buttonInset, size.width(), size.height());
    m_close->setGeometry(buttonInset, buttonInset, size.width(), size.height());
}

void GraphWindow::closeEvent(QCloseEvent *event)
{
    // Emitted before the base class handles the event, so the window still exists and is visible
    // when windowWillClose() runs.
    Q_EMIT closing();
    QWidget::closeEvent(event);
}

GraphWindowController &GraphWindowController::shared()
{
    // Made on first use with qApp as its parent, so the application object must exist by then.
    // Deleting a null window at quit does nothing.
    static GraphWindowController *controller = [] {
        auto *made = new GraphWindowController(qApp);
        // The window is a top-level widget of its own: it goes before the
        // application does.
        connect(qApp, &QCoreApplication::aboutToQuit, made, [made] { delete made->m_window.data(); });
        return made;
    }();
    return *controller;
}

GraphWindowController::GraphWindowController(QObject *parent)
    : QObject(parent)
{
}

NeonGraphView *GraphWindowController::graphView() const
{
    return m_window ? m_window->graphView() : nullptr;
}

void GraphWindowController::showGraph(const GraphSimulation &simulation,
                                      std::function<void(const VaultFile &)> onNodeClicked)
{
    if (m_window && m_window->isVisible()) {
        m_window->raise();
        m_window->activateWindow();
        return;
    }
    // A closed window may still be waiting for its queued release; it is let go here so that
    // m_window can take the new one.
    releaseWindow();

    auto *window = new GraphWindow;
    NeonGraphView *view = window->graphView();
    view->setFixedSimBounds(GraphBuilder::windowSimBounds);
    view->setSimulation(simulation);
    view->setOnNodeClicked(std::move(onNodeClicked));
    VaultManager *vault = &VaultManager::shared();
    // The vault is asked at each call, so tags that change while the window is open are picked up.
    view->setTagSource([vault](const VaultFile &file) { return vault->fileTags().value(file.relativePath); });
    view->setZoomAndPan(1, QPointF());
    connect(window->tourButton(), &QAbstractButton::clicked, this, &GraphWindowController::toggleTour);
    connect(window->resetButton(), &QAbstractButton::clicked, this, &GraphWindowController::resetGraphView);
    connect(window->closeButton(), &QAbstractButton::clicked, this, &GraphWindowController::closeGraphWindow);
    connect(window, &GraphWindow::closing, this, &GraphWindowController::windowWillClose);
    m_window = window;

    if (const QScreen *screen = QGuiApplication::primaryScreen()) {
        QRect frame = window->frameGeometry();
        // Centred by the frame, because move() places a window by its frame's top left corner.
        frame.moveCenter(screen->availableGeometry().center());
        window->move(frame.topLeft());
    }
    window->show();
    window->raise();
    window->activateWindow();
    view->startSimulation();
}

void GraphWindowController::toggleTour()
{
    if (NeonGraphView *view = graphView()) {
        if (view->isTourRunning())
            view->endTour();
        else
            view->startTour();
    }
}

void GraphWindowController::resetGraphView()
{
    if (NeonGraphView *view = graphView())
        view->resetLayout();
}

void GraphWindowController::closeGraphWindow()
{
    // Uses close() and not releaseWindow(), so the button takes the same path through closeEvent()
    // as the window's frame.
    if (m_window)
        m_window->close();
}

void GraphWindowController::windowWillClose()
{
    if (NeonGraphView *view = graphView())
        view->stopSimulation();
    // Dropped one turn later: the close may still be on the window's stack.
    QPointer<GraphWindow> closing = m_window;
    // By the time this runs the window may be deleted, replaced by a new showGraph() or shown
    // again. Only a window that is still the current one and still hidden is released.
    QTimer::singleShot(0, this, [this, closing] {
        if (closing && closing == m_window && !closing->isVisible())
            releaseWindow();
    });
}

void GraphWindowController::releaseWindow()
{
    if (!m_window)
        return;
    m_window->graphView()->stopSimulation();
    // Cuts the window's own signal, so a closing sent before the deferred deletion can't act on a
    // window shown after it. The button connections end with the buttons.
    m_window->disconnect(this);
    // deleteLater: a release from within the window's own event (a click on
    // its close button) must not delete it under its feet.
    m_window->deleteLater();
    // Cleared by hand, since the QPointer turns null only once the deletion has run; until then
    // graphView() would return the old window's view.
    m_window = nullptr;
}
