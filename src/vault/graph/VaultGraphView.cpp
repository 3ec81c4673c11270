#include "vault/graph/VaultGraphView.h"

#include "vault/VaultManager.h"
#include "vault/graph/GraphBuilder.h"
#include "vault/graph/NeonGraphView.h"

#include <QFutureWatcher>
#include <QVBoxLayout>
#include <QtConcurrent>

VaultGraphView::Update VaultGraphView::decide(int tourTrigger, int lastTourTrigger, int resetTrigger,
                                              int lastResetTrigger, qsizetype nodeCount, qsizetype noteCount)
{
    if (tourTrigger != lastTourTrigger)
        return Update::ToggleTour;
    if (resetTrigger != lastResetTrigger)
        return Update::RebuildAndReset;
    if (nodeCount != noteCount)
        return Update::RebuildAndStart;
    return Update::FollowActiveNote;
}

VaultGraphView::VaultGraphView(VaultManager &manager, int resetTrigger, int tourTrigger, QWidget *parent)
    : QWidget(parent)
    , m_manager(manager)
    , m_view(new NeonGraphView(this))
    , m_resetTrigger(resetTrigger)
    , m_tourTrigger(tourTrigger)
    , m_lastResetTrigger(resetTrigger)
    , m_lastTourTrigger(tourTrigger)
{
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_view);
    m_view->setCompactLabels(true);
    VaultManager *source = &m_manager;
    m_view->setTagSource([source](const VaultFile &file) { return source->fileTags().value(file.relativePath); });

    connect(&m_manager, &VaultManager::vaultURLChanged, this, &VaultGraphView::refresh);
    connect(&m_manager, &VaultManager::isScanningChanged, this, &VaultGraphView::refresh);
    connect(&m_manager, &VaultManager::filesChanged, this, &VaultGraphView::refresh);
}

void VaultGraphView::setActiveFileName(const std::optional<QString> &name)
{
    if (m_activeFileName == name)
        return;
    m_activeFileName = name;
    refresh();
}

void VaultGraphView::setResetTrigger(int trigger)
{
    if (m_resetTrigger == trigger)
        return;
    m_resetTrigger = trigger;
    refresh();
}

void VaultGraphView::setTourTrigger(int trigger)
{
    if (m_tourTrigger == trigger)
        return;
    m_tourTrigger = trigger;
    refresh();
}

void VaultGraphView::setOnOpenFile(std::function<void(const VaultFile &)> onOpenFile)
{
    m_view->setOnNodeClicked(std::move(onOpenFile));
}

qsizetype VaultGraphView::noteCountOf(const QList<VaultFile> &files)
{
    // One scan's list is asked about several times (scanning ends, files
    // change): a large vault's is counted once.
    if (files.constData() != m_countedFiles.constData() || files.size() != m_countedFiles.size()) {
        m_countedFiles = files;
        m_countedNotes = GraphBuilder::noteCount(files);
    }
    return m_countedNotes;
}

void VaultGraphView::refresh()
{
    const qsizetype notes = noteCountOf(m_manager.vaultFiles());
    const qsizetype nodes = m_pendingNoteCount.value_or(m_view->simulation().nodes.size());
    switch (decide(m_tourTrigger, m_lastTourTrigger, m_resetTrigger, m_lastResetTrigger, nodes, notes)) {
    case Update::ToggleTour:
        m_lastTourTrigger = m_tourTrigger;
        if (m_view->isTourRunning())
            m_view->endTour();
        else
            m_view->startTour();
        break;
    case Update::RebuildAndReset:
        m_lastResetTrigger = m_resetTrigger;
        // The camera answers at once; the nodes are laid out anew when the
        // rebuilt graph arrives.
        m_view->setZoomAndPan(1, QPointF());
        buildGraph(true);
        break;
    case Update::RebuildAndStart:
        buildGraph(false);
        break;
    case Update::FollowActiveNote:
        if (!m_pendingNoteCount)
            m_view->setActiveNodeIndex(GraphBuilder::nodeIndexNamed(m_view->simulation(), m_activeFileName));
        break;
    }
}

void VaultGraphView::buildGraph(bool resetLayout)
{
    const quint64 generation = ++m_buildGeneration;
    const QList<VaultFile> files = m_manager.vaultFiles();
    const QHash<QString, QSet<QString>> links = m_manager.forwardLinks();
    m_pendingNoteCount = noteCountOf(files);
    auto *watcher = new QFutureWatcher<GraphSimulation>(this);
    connect(watcher, &QFutureWatcherBase::finished, this, [this, watcher, generation, resetLayout] {
        watcher->deleteLater();
        if (generation != m_buildGeneration)
            return;
        m_pendingNoteCount.reset();
        showBuiltGraph(watcher->result(), resetLayout);
    });
    watcher->setFuture(QtConcurrent::run([files, links] { return GraphBuilder::linkedNotes(files, links, {}); }));
}

void VaultGraphView::showBuiltGraph(GraphSimulation simulation, bool resetLayout)
{
    // No notes: the view keeps what it had.
    if (simulation.nodes.isEmpty())
        return;
    // A view not shown yet has no size of its own (Qt gives it a stand-in).
    const QSizeF bounds =
        m_view->isVisible() && m_view->width() > 0 ? QSizeF(m_view->size()) : GraphBuilder::defaultSimBounds;
    GraphBuilder::placeForSidebar(simulation, bounds, m_view->randomSource());
    // The window's document may have changed while the build ran.
    simulation.activeNodeIndex = GraphBuilder::nodeIndexNamed(simulation, m_activeFileName);
    m_view->setFixedSimBounds(bounds);
    m_view->setSimulation(simulation);
    if (resetLayout)
        m_view->resetLayout();
    else
        m_view->startSimulation();
}

void VaultGraphView::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    // The first build wants the view's real size for its simulation area.
    refresh();
}

void VaultGraphView::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    // The sidebar gives the graph less height when its other sections need
    // room: the notes flow into the new area rather than off its edge.
    if (m_view->simulation().nodes.isEmpty() || !m_view->isVisible() || m_view->size().isEmpty()
        || QSizeF(m_view->size()) == m_view->fixedSimBounds())
        return;
    m_view->setFixedSimBounds(QSizeF(m_view->size()));
    m_view->startSimulation();
}
