/*
 * Puts the graph into a foldable sidebar section, with header buttons for the tour and for a
 * separate window. The graph widget exists only while the section is expanded, so the file name,
 * the triggers and the open callback are kept here and given to each new widget. Setters store
 * their value first and pass it on if there is a graph to take it.
 */
#include "vault/sidebar/GraphSection.h"

#include "style/StyleKit.h"
#include "vault/VaultManager.h"
#include "vault/graph/GraphBuilder.h"
#include "vault/graph/GraphIconButton.h"
#include "vault/graph/GraphWindowController.h"
#include "vault/graph/NeonGraphView.h"
#include "vault/graph/VaultGraphView.h"
#include "vault/sidebar/SidebarStyle.h"

#include <QHBoxLayout>
#include <QVBoxLayout>

const QString GraphSection::expandedKey = QStringLiteral("vaultGraphExpanded");

GraphSection::GraphSection(VaultManager &manager, QWidget *parent)
    : SidebarSection(QStringLiteral("circle.grid.cross"), StyleKit::styleAccentSecondary(), tr("Graph"), expandedKey,
                     parent, true)
    , m_manager(manager)
    , m_tourButton(new GraphIconButton(QStringLiteral("play.fill"), 8,
                                       SidebarStyle::color(StyleKit::styleAccentSecondary(), 0.6), 6,
                                       tr("Tour graph nodes"), header()))
    , m_openButton(new GraphIconButton(QStringLiteral("arrow.up.left.and.arrow.down.right"), 9,
                                       SidebarStyle::color(StyleKit::styleTextSecondary(), 0.6), 6,
                                       tr("Open graph in window"), header()))
{
    // The two buttons sit at the trailing end of the header row.
    header()->setCountVisible(false);
    auto *buttons = new QHBoxLayout(header());
    buttons->setContentsMargins(0, 0, 12 - 6, 0);
    buttons->setSpacing(0);
    buttons->addStretch();
    buttons->addWidget(m_tourButton);
    buttons->addWidget(m_openButton);

    body()->setContentsMargins(4, 4, 4, 4);
    connect(this, &SidebarSection::expandedChanged, this, &GraphSection::updateExpansion);
    connect(m_tourButton, &QAbstractButton::clicked, this, [this] {
        // The trigger is a counter of which only a change matters. After three clicks it is 3; a
        // graph created then records 3 as already seen, and the next click, 4, toggles its tour.
        ++m_tourTrigger;
        if (m_graph)
            m_graph->setTourTrigger(m_tourTrigger);
    });
    connect(m_openButton, &QAbstractButton::clicked, this, &GraphSection::openGraphWindow);
    // The signal tells only of later changes, so the state the section starts in is applied here.
    updateExpansion();
}

void GraphSection::updateExpansion()
{
    m_tourButton->setVisible(isExpanded());
    m_openButton->setVisible(isExpanded());
    if (!isExpanded()) {
        // Folding destroys the graph along with its layout and camera. m_graph goes null with it,
        // which the checks in the other methods rely on.
        delete m_graph.data();
        return;
    }
    if (m_graph)
        return;
    m_graph = new VaultGraphView(m_manager, m_resetTrigger, m_tourTrigger, bodyWidget());
    m_graph->setMinimumHeight(graphMinimumHeight);
    m_graph->setMaximumHeight(graphHeight);
    m_graph->graphView()->setCornerRadius(4);
    // A name that is set makes the graph refresh at once, which can already start a build.
    m_graph->setActiveFileName(m_activeFileName);
    m_graph->setOnOpenFile([this](const VaultFile &file) {
        if (m_onOpenFile)
            m_onOpenFile(file);
    });
    body()->addWidget(m_graph);
}

// The margins of 4 set in the constructor make this graphHeight + 8.
int GraphSection::naturalBodyHeight() const
{
    const QMargins margins = body()->contentsMargins();
    return graphHeight + margins.top() + margins.bottom();
}

int GraphSection::minimumBodyHeight() const
{
    const QMargins margins = body()->contentsMargins();
    return graphMinimumHeight + margins.top() + margins.bottom();
}

VaultGraphView *GraphSection::graphView() const
{
    return m_graph;
}

void GraphSection::setActiveFileName(const std::optional<QString> &name)
{
    m_activeFileName = name;
    if (m_graph)
        m_graph->setActiveFileName(name);
}

void GraphSection::setResetTrigger(int trigger)
{
    m_resetTrigger = trigger;
    if (m_graph)
        m_graph->setResetTrigger(trigger);
}

// The graph need not be told: its own callback reads m_onOpenFile at the moment of the click.
void GraphSection::setOnOpenFile(std::function<void(const VaultFile &)> onOpenFile)
{
    m_onOpenFile = std::move(onOpenFile);
}

// The window gets a graph of its own, built during this call from the vault's present files and
// links, so it does not depend on m_graph.
void GraphSection::openGraphWindow()
{
    GraphWindowController::shared().showGraph(
        GraphBuilder::buildWindowGraph(m_manager.vaultFiles(), m_manager.forwardLinks(), m_activeFileName,
                                       systemGraphRandom()),
        [guard = QPointer<GraphSection>(this)](const VaultFile &file) {
            // The window can outlive the sidebar that opened it.
            if (guard && guard->m_onOpenFile)
                guard->m_onOpenFile(file);
        });
}
