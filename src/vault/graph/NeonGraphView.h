#pragma once

#include "platform/WatchedWindow.h"
#include "vault/graph/GraphPainter.h"
#include "vault/graph/GraphSimulation.h"
#include "vault/graph/GraphTour.h"

#include <QElapsedTimer>
#include <QTimer>
#include <QWidget>

class GraphFrameRenderer;
class GraphLayoutRunner;

// The knowledge graph drawn with QPainter: hover, click, drag a node, pan the
// background, pinch to zoom, double-click to reset, and the automatic tour.
// The layout steps on a worker (GraphLayoutRunner); the view keeps the graph's
// names, links and active node and takes the positions from the worker's
// snapshots. Serves the vault sidebar (compact labels) and the floating window.
class NeonGraphView : public QWidget
{
    Q_OBJECT

public:
    static constexpr double minZoom = 0.3;
    static constexpr double maxZoom = 5.0;

    explicit NeonGraphView(QWidget *parent = nullptr);
    ~NeonGraphView() override;

    const GraphSimulation &simulation() const { return m_simulation; }
    // Replaces the graph (the worker gets its copy); the layout does not start.
    void setSimulation(const GraphSimulation &simulation);
    void setActiveNodeIndex(std::optional<int> index);

    // Called with the note of a clicked node that was not active yet.
    void setOnNodeClicked(std::function<void(const VaultFile &)> callback);
    void setCompactLabels(bool compact);
    bool compactLabels() const { return m_compactLabels; }
    // Where the tag line under the emphasised nodes comes from.
    void setTagSource(std::function<QSet<QString>(const VaultFile &)> tagsOf);
    // The random source of resets and reheats (tests make it repeatable).
    void setRandomSource(GraphRandom random);
    const GraphRandom &randomSource() const { return m_random; }
    // Rounds the view's corners (the sidebar's clip).
    void setCornerRadius(double radius);

    QSizeF fixedSimBounds() const { return m_fixedSimBounds; }
    void setFixedSimBounds(const QSizeF &bounds);
    double zoomScale() const { return m_zoom; }
    QPointF panOffset() const { return m_pan; }
    void setZoomAndPan(double zoom, const QPointF &pan);
    std::optional<int> hoveredNodeIndex() const { return m_hovered; }

    // The layout: startSimulation does nothing while it runs; reheat shakes
    // every node and starts it; resetLayout puts the nodes on a small ring,
    // resets zoom and pan and starts it.
    void startSimulation();
    void stopSimulation();
    bool isSimulating() const;
    void reheat();
    void resetLayout();

    void startTour();
    void endTour();
    bool isTourRunning() const { return m_tour.isRunning(); }
    const GraphTour &tour() const { return m_tour; }

    std::optional<int> nodeIndexAt(const QPointF &simulationPoint) const;
    QPointF toSimulation(const QPointF &viewPoint) const;
    QPointF toView(const QPointF &simulationPoint) const;

    GraphScene scene() const;
    // Large graphs are painted on a worker; the view shows its newest frame.
    GraphFrameRenderer *frameRenderer() const { return m_frames; }
    GraphLayoutRunner *layoutRunner() const { return m_runner; }

protected:
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void mouseDoubleClickEvent(QMouseEvent *event) override;
    void wheelEvent(QWheelEvent *event) override;
    bool event(QEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void takeSnapshot();
    void tourTick();
    double now() const;
    void updatePause();
    // Every change of what the view shows goes through here: it repaints,
    // and a view painting on the worker asks for a new frame.
    void sceneChanged();
    bool paintsOnWorker() const;
    void requestFrame();

    GraphSimulation m_simulation;
    // The nodes of the same graph as the frame before the last had them: once
    // the worker that painted it lets go, the next positions go into them.
    QList<GraphNode> m_spareNodes;
    quint64 m_generation = 0;
    GraphLayoutRunner *m_runner;
    GraphFrameRenderer *m_frames;
    struct AskedFrame
    {
        quint64 version = ~quint64(0);
        QSize size;
        double devicePixelRatio = 0;
        bool operator==(const AskedFrame &) const = default;
    };
    quint64 m_sceneVersion = 0;
    AskedFrame m_askedFrame;
    std::function<void(const VaultFile &)> m_onNodeClicked;
    std::function<QSet<QString>(const VaultFile &)> m_tagsOf;
    GraphRandom m_random;
    bool m_compactLabels = false;
    double m_cornerRadius = 0;
    std::optional<int> m_hovered;
    std::optional<int> m_dragNode;
    QPointF m_dragPosition;
    bool m_panning = false;
    QPointF m_lastPanPoint;
    double m_zoom = 1.0;
    QPointF m_pan;
    QSizeF m_fixedSimBounds{280, 200};

    GraphTour m_tour;
    QTimer m_tourTimer;
    QElapsedTimer m_clock;
    WatchedWindow m_watchedWindow;
};
