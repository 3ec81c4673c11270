#include "vault/graph/VaultGraphView.h"

#include "vault/VaultManager.h"
#include "vault/graph/GraphBuilder.h"
#include "vault/graph/NeonGraphView.h"

#include <QVBoxLayout>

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

void VaultGraphView::refresh()
{
    const qsizetype notes = GraphBuilder::noteCount(m_manager.vaultFiles());
    switch (decide(m_tourTrigger, m_lastTourTrigger, m_resetTrigger, m_lastResetTrigger,
                   m_view->simulation().nodes.size(), notes)) {
    case Update::ToggleTour:
        m_lastTourTrigger = m_tourTrigger;
        if (m_view->isTourRunning())
            m_view->endTour();
        else
            m_view->startTour();
        break;
    case Update::RebuildAndReset:
        m_lastResetTrigger = m_resetTrigger;
        buildGraph();
        m_view->resetLayout();
        break;
    case Update::RebuildAndStart:
        buildGraph();
        m_view->startSimulation();
        break;
    case Update::FollowActiveNote:
        m_view->setActiveNodeIndex(GraphBuilder::nodeIndexNamed(m_view->simulation(), m_activeFileName));
        break;
    }
}

void VaultGraphView::buildGraph()
{
    // A view not shown yet has no size of its own (Qt gives it a stand-in).
    const QSizeF bounds =
        m_view->isVisible() && m_view->width() > 0 ? QSizeF(m_view->size()) : GraphBuilder::defaultSimBounds;
    std::optional<GraphSimulation> simulation = GraphBuilder::buildSidebarGraph(
        m_manager.vaultFiles(), m_manager.forwardLinks(), m_activeFileName, bounds, m_view->randomSource());
    if (!simulation)
        return;
    m_view->setFixedSimBounds(bounds);
    m_view->setSimulation(*simulation);
}
