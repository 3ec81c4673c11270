/*
 * Turns input, layout snapshots and tour ticks into changes of one scene: node positions, zoom,
 * pan, active and hovered node. The handlers write that state and then call sceneChanged(), which
 * raises a version and schedules a paint. paintEvent draws small graphs itself; for large ones it
 * shows the newest finished image and asks for another when the version, size or pixel ratio has
 * moved on. Positions travel both ways: the runner's come in through takeSnapshot(), while drags
 * and resets are written here and sent to the runner.
 */
#include "vault/graph/NeonGraphView.h"

#include "vault/graph/GraphBuilder.h"
#include "vault/graph/GraphFrameRenderer.h"
#include "vault/graph/GraphLayoutRunner.h"

#include <QMouseEvent>
#include <QNativeGestureEvent>
#include <QPainter>
#include <QPainterPath>
#include <QWheelEvent>

#include <algorithm>
#include <cmath>

NeonGraphView::NeonGraphView(QWidget *parent)
    : QWidget(parent)
    , m_runner(new GraphLayoutRunner(this))
    , m_frames(new GraphFrameRenderer(this))
    , m_random(systemGraphRandom())
{
    setMouseTracking(true);
    setFocusPolicy(Qt::ClickFocus);
    m_clock.start();
    // Integer division makes this 16 ms. Each tick passes now() to the tour, so its time comes
    // from m_clock and not from a count of ticks.
    m_tourTimer.setInterval(1000 / 60);
    m_tourTimer.setTimerType(Qt::PreciseTimer);
    connect(&m_tourTimer, &QTimer::timeout, this, &NeonGraphView::tourTick);
    connect(m_runner, &GraphLayoutRunner::snapshotReady, this, &NeonGraphView::takeSnapshot);
    // A finished frame calls update() and not sceneChanged(): a raised version would make the next
    // paint ask for yet another frame, without end.
    connect(m_frames, &GraphFrameRenderer::frameReady, this, qOverload<>(&QWidget::update));
}

// Both are children of this widget, but QObject deletes children only after this class's members
// are destroyed, hence the deletes by hand.
NeonGraphView::~NeonGraphView()
{
    // The workers stop and are joined before anything they report to goes.
    delete m_runner;
    delete m_frames;
}

void NeonGraphView::setSimulation(const GraphSimulation &simulation)
{
    m_simulation = simulation;
    // The spare list holds the old graph's notes; if the new graph had as many nodes,
    // takeSnapshot() could swap them back in.
    m_spareNodes.clear();
    // Indexes of the old graph mean other notes in the new one.
    m_dragNode.reset();
    if (m_hovered && *m_hovered >= m_simulation.nodes.size())
        m_hovered.reset();
    m_generation = m_runner->setGraph(m_simulation, m_fixedSimBounds);
    sceneChanged();
}

void NeonGraphView::setActiveNodeIndex(std::optional<int> index)
{
    if (m_simulation.activeNodeIndex == index)
        return;
    m_simulation.activeNodeIndex = index;
    sceneChanged();
}

void NeonGraphView::setOnNodeClicked(std::function<void(const VaultFile &)> callback)
{
    m_onNodeClicked = std::move(callback);
}

void NeonGraphView::setCompactLabels(bool compact)
{
    m_compactLabels = compact;
    sceneChanged();
}

void NeonGraphView::setTagSource(std::function<QSet<QString>(const VaultFile &)> tagsOf)
{
    m_tagsOf = std::move(tagsOf);
}

void NeonGraphView::setRandomSource(GraphRandom random)
{
    m_random = std::move(random);
}

void NeonGraphView::setCornerRadius(double radius)
{
    m_cornerRadius = radius;
    sceneChanged();
}

// Nothing in scene() depends on the bounds, so no repaint is needed. They go to the runner and
// into the next resetLayout(), which therefore wants them set beforehand.
void NeonGraphView::setFixedSimBounds(const QSizeF &bounds)
{
    m_fixedSimBounds = bounds;
    m_runner->setBounds(bounds);
}

void NeonGraphView::setZoomAndPan(double zoom, const QPointF &pan)
{
    m_zoom = zoom;
    m_pan = pan;
    sceneChanged();
}

void NeonGraphView::startSimulation()
{
    m_runner->start();
}

void NeonGraphView::stopSimulation()
{
    m_runner->stop();
}

bool NeonGraphView::isSimulating() const
{
    return m_runner->isRunning();
}

void NeonGraphView::reheat()
{
    m_runner->addVelocities(GraphBuilder::reheatKicks(m_simulation.nodes.size(), m_random));
    startSimulation();
}

// The new positions go to the view's own nodes and to the runner alike, so the next paint shows
// them without waiting for a snapshot.
void NeonGraphView::resetLayout()
{
    m_zoom = 1;
    m_pan = QPointF();
    const QList<QPointF> positions = GraphBuilder::resetPositions(m_simulation.nodes.size(), m_fixedSimBounds, m_random);
    for (qsizetype i = 0; i < positions.size(); ++i)
        m_simulation.nodes[i].position = positions[i];
    m_runner->setPositions(positions);
    startSimulation();
    sceneChanged();
}

void NeonGraphView::takeSnapshot()
{
    const GraphLayoutRunner::Snapshot snapshot = m_runner->snapshot();
    // Positions of a graph that was replaced meanwhile are dropped.
    if (snapshot.generation != m_generation || snapshot.positions.size() != m_simulation.nodes.size())
        return;
    // A frame painting on a worker shares the list of nodes, and writing the
    // new positions into it would copy every node of a large vault, each
    // frame. The list the frame before painted from holds the same nodes and
    // is free again by now: it takes the positions, all of them, and the
    // shared one waits for the next turn.
    if (!m_simulation.nodes.isDetached()) {
        // The swap needs a spare list that nobody else holds and that has a place for each node.
        // When the spare is empty after setSimulation(), or a worker still holds it, it becomes a
        // second reference to the current list instead; the first write below then detaches
        // m_simulation.nodes, which costs one full copy that turn.
        if (m_spareNodes.isDetached() && m_spareNodes.size() == m_simulation.nodes.size())
            std::swap(m_simulation.nodes, m_spareNodes);
        else
            m_spareNodes = m_simulation.nodes;
    }
    for (qsizetype i = 0; i < snapshot.positions.size(); ++i)
        m_simulation.nodes[i].position = snapshot.positions[i];
    // The dragged node stays under the mouse even when the worker has not
    // seen the latest move yet.
    if (m_dragNode)
        m_simulation.nodes[*m_dragNode].position = m_dragPosition;
    sceneChanged();
}

std::optional<int> NeonGraphView::nodeIndexAt(const QPointF &simulationPoint) const
{
    return GraphPainter::nodeIndexAt(m_simulation, simulationPoint, m_zoom);
}

QPointF NeonGraphView::toSimulation(const QPointF &viewPoint) const
{
    return GraphPainter::toSimulation(viewPoint, m_zoom, m_pan);
}

QPointF NeonGraphView::toView(const QPointF &simulationPoint) const
{
    return simulationPoint * m_zoom + m_pan;
}

// The scene points at m_simulation instead of copying it, so it is good only on this thread and
// while the view lives.
GraphScene NeonGraphView::scene() const
{
    GraphScene scene;
    scene.simulation = &m_simulation;
    scene.size = size();
    scene.zoom = m_zoom;
    scene.pan = m_pan;
    scene.hoveredNodeIndex = m_hovered;
    scene.compactLabels = m_compactLabels;
    scene.tagsOf = m_tagsOf;
    return scene;
}

void NeonGraphView::sceneChanged()
{
    ++m_sceneVersion;
    update();
}

bool NeonGraphView::paintsOnWorker() const
{
    return m_simulation.nodes.size() >= GraphFrameRenderer::workerNodeThreshold;
}

void NeonGraphView::requestFrame()
{
    GraphFrameRenderer::Request request;
    // The copy shares the node list until one side writes to it, so no node is copied here. The
    // scene's pointer is then cleared because it leads to the view's own graph, which this thread
    // goes on changing.
    request.simulation = m_simulation;
    request.scene = scene();
    request.scene.simulation = nullptr;
    // The tag line reads the vault, which belongs to this thread: the few
    // emphasised nodes' tags go along with the frame.
    QHash<QString, QSet<QString>> tags;
    for (const std::optional<int> &index : {m_simulation.activeNodeIndex, m_hovered}) {
        if (m_tagsOf && index && *index < m_simulation.nodes.size() && m_simulation.nodes[*index].file) {
            const VaultFile &file = *m_simulation.nodes[*index].file;
            tags.insert(file.relativePath, m_tagsOf(file));
        }
    }
    request.scene.tagsOf = [tags](const VaultFile &file) { return tags.value(file.relativePath); };
    request.devicePixelRatio = devicePixelRatioF();
    request.cornerRadius = m_cornerRadius;
    m_askedFrame = {m_sceneVersion, size(), request.devicePixelRatio};
    m_frames->render(std::move(request));
}

void NeonGraphView::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    if (m_cornerRadius > 0) {
        QPainterPath clip;
        clip.addRoundedRect(QRectF(rect()), m_cornerRadius, m_cornerRadius);
        painter.setClipPath(clip);
    }
    if (!paintsOnWorker()) {
        GraphPainter::paint(painter, scene());
        return;
    }
    const AskedFrame now{m_sceneVersion, size(), devicePixelRatioF()};
    // Size and pixel ratio are compared as well because a resize or a move to another screen does
    // not pass through sceneChanged(). The repaint on frameReady finds its values already asked
    // for and asks for nothing. Until a newer frame arrives the last one is drawn, or plain
    // background if there is none.
    if (!(m_askedFrame == now))
        requestFrame();
    const QImage &frame = m_frames->frame();
    if (frame.isNull())
        painter.fillRect(rect(), GraphPainter::bgColor());
    else
        painter.drawImage(QPointF(0, 0), frame);
}

void NeonGraphView::mousePressEvent(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton)
        return QWidget::mousePressEvent(event);
    if (m_tour.isRunning()) {
        endTour();
        return;
    }
    const QPointF point = event->position();
    if (const std::optional<int> hit = nodeIndexAt(toSimulation(point))) {
        m_dragNode = hit;
        // Snapshots write m_dragPosition into the held node, so it has to start at the node's
        // place; a value left from an earlier drag would make the node jump.
        m_dragPosition = m_simulation.nodes[*hit].position;
        startSimulation();
    } else {
        m_panning = true;
        m_lastPanPoint = point;
    }
}

void NeonGraphView::mouseDoubleClickEvent(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton)
        return QWidget::mouseDoubleClickEvent(event);
    if (m_tour.isRunning()) {
        endTour();
        return;
    }
    // Qt sends this event in place of the second press, and a release follows. With no drag node
    // set, that release cannot count as a click on a note.
    m_dragNode.reset();
    m_panning = false;
    resetLayout();
}

void NeonGraphView::mouseMoveEvent(QMouseEvent *event)
{
    const QPointF point = event->position();
    if (event->buttons() & Qt::LeftButton) {
        if (m_dragNode) {
            m_dragPosition = toSimulation(point);
            m_simulation.nodes[*m_dragNode].position = m_dragPosition;
            m_runner->moveNode(*m_dragNode, m_dragPosition);
        } else if (m_panning) {
            m_pan += point - m_lastPanPoint;
            m_lastPanPoint = point;
        }
        sceneChanged();
        return;
    }
    const std::optional<int> hit = nodeIndexAt(toSimulation(point));
    if (hit != m_hovered) {
        m_hovered = hit;
        sceneChanged();
    }
}

void NeonGraphView::mouseReleaseEvent(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton)
        return QWidget::mouseReleaseEvent(event);
    const std::optional<int> dragged = m_dragNode;
    m_dragNode.reset();
    m_panning = false;
    if (!dragged || *dragged >= m_simulation.nodes.size())
        return;
    const GraphNode &node = m_simulation.nodes[*dragged];
    const QPointF d = toSimulation(event->position()) - node.position;
    // Dividing by the zoom keeps the limit at 15 view pixels: at zoom 2 that is 7.5 simulation
    // units. A node without a file, or one already active, opens nothing.
    if (std::hypot(d.x(), d.y()) >= 15 / m_zoom || !node.file || m_simulation.activeNodeIndex == *dragged)
        return;
    m_simulation.activeNodeIndex = *dragged;
    sceneChanged();
    // Copied first, because the callback may replace the graph and leave the reference into its
    // nodes dangling.
    const VaultFile file = *node.file;
    if (m_onNodeClicked)
        m_onNodeClicked(file);
}

// Angle deltas come in eighths of a degree: one notch of a common wheel is 120 and pans by 15
// pixels.
void NeonGraphView::wheelEvent(QWheelEvent *event)
{
    // The wheel pans; only a pinch zooms.
    const QPointF delta = !event->pixelDelta().isNull() ? QPointF(event->pixelDelta())
                                                         : QPointF(event->angleDelta()) / 8.0;
    m_pan += delta;
    sceneChanged();
    event->accept();
}

bool NeonGraphView::event(QEvent *event)
{
    if (event->type() == QEvent::NativeGesture) {
        auto *gesture = static_cast<QNativeGestureEvent *>(event);
        if (gesture->gestureType() == Qt::ZoomNativeGesture) {
            const double zoom = std::clamp(m_zoom * (1 + gesture->value()), minZoom, maxZoom);
            // The point under the fingers stays where it is.
            const QPointF mouse = gesture->position();
            // m_zoom must still be the old one here. Going from zoom 1 to 1.2 with the mouse at
            // 100 and pan 20, the new pan is 100 - 80 * 1.2 = 4, and simulation point 80 still
            // shows at 80 * 1.2 + 4 = 100. At a zoom limit the ratio is 1 and the pan stays put.
            m_pan = mouse - (mouse - m_pan) * (zoom / m_zoom);
            m_zoom = zoom;
            sceneChanged();
            return true;
        }
    }
    return QWidget::event(event);
}

void NeonGraphView::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    m_watchedWindow.follow(this, this);
    updatePause();
}

void NeonGraphView::hideEvent(QHideEvent *event)
{
    QWidget::hideEvent(event);
    updatePause();
}

void NeonGraphView::updatePause()
{
    // Nothing to look at: a hidden view or a minimised window.
    const QWidget *top = window();
    m_runner->setPaused(!isVisible() || (top && top->isMinimized()));
}

bool NeonGraphView::eventFilter(QObject *watched, QEvent *event)
{
    if (m_watchedWindow.is(watched)) {
        if (event->type() == QEvent::WindowActivate) {
            // The window came to the front: a settled layout moves once more.
            if (!isSimulating() && !m_simulation.nodes.isEmpty())
                reheat();
        } else if (event->type() == QEvent::WindowStateChange) {
            updatePause();
        }
    }
    return QWidget::eventFilter(watched, event);
}

double NeonGraphView::now() const
{
    return double(m_clock.nsecsElapsed()) / 1e9;
}

void NeonGraphView::startTour()
{
    if (m_simulation.nodes.isEmpty())
        return;
    // A return animation still under way ends where it was going, so the
    // new tour saves the user's own view.
    if (const std::optional<GraphTour::Camera> target = m_tour.returnTarget()) {
        m_zoom = target->zoom;
        m_pan = target->pan;
        m_tour.cancelReturn();
    }
    stopSimulation();
    if (!m_tour.start(m_simulation, {m_zoom, m_pan}, size(), now()))
        return;
    m_tourTimer.start();
}

void NeonGraphView::endTour()
{
    if (!m_tour.isRunning())
        return;
    // The tour gets the camera as it is now, and tourTick() brings it back from there. The tour
    // had set both the active and the hovered node, so one is restored and the other cleared.
    m_tour.end({m_zoom, m_pan}, now());
    m_simulation.activeNodeIndex = m_tour.savedActiveIndex();
    m_hovered.reset();
    m_tourTimer.start();
    sceneChanged();
}

void NeonGraphView::tourTick()
{
    if (m_tour.isRunning()) {
        const GraphTour::Tick tick = m_tour.tick(m_simulation, size(), now());
        if (tick.camera) {
            m_zoom = tick.camera->zoom;
            m_pan = tick.camera->pan;
        }
        if (tick.shownNode) {
            m_simulation.activeNodeIndex = tick.shownNode;
            m_hovered = tick.shownNode;
        }
        // While a node is held nothing moves: no repaint until something does
        // (ending the tour repaints by itself).
        if (tick.ended)
            endTour();
        else if (tick.camera || tick.shownNode)
            sceneChanged();
    } else if (m_tour.isReturning()) {
        bool done = false;
        const GraphTour::Camera camera = m_tour.returnTick(now(), &done);
        m_zoom = camera.zoom;
        m_pan = camera.pan;
        if (done)
            m_tourTimer.stop();
        sceneChanged();
    } else {
        // Reached when startTour() cancels a return and the new tour does not start: the timer is
        // still running and stops itself here.
        m_tourTimer.stop();
    }
}
