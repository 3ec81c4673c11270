#include "vault/sidebar/GraphSection.h"

#include "app/StyleKit.h"
#include "platform/UserDefaults.h"
#include "vault/VaultManager.h"
#include "vault/graph/GraphBuilder.h"
#include "vault/graph/GraphIconButton.h"
#include "vault/graph/GraphWindowController.h"
#include "vault/graph/NeonGraphView.h"
#include "vault/graph/VaultGraphView.h"
#include "vault/sidebar/SidebarSection.h"
#include "vault/sidebar/SidebarStyle.h"

#include <QHBoxLayout>
#include <QVBoxLayout>

namespace {

const QString expandedKey = QStringLiteral("vaultGraphExpanded");

} // namespace

bool GraphSection::storedExpansion(const UserDefaults &defaults)
{
    const QVariant stored = defaults.value(expandedKey);
    if (stored.typeId() == QMetaType::Bool)
        return stored.toBool();
    // The settings file keeps a Bool as its text.
    if (stored.typeId() == QMetaType::QString
        && (stored.toString() == QLatin1String("true") || stored.toString() == QLatin1String("false")))
        return stored.toString() == QLatin1String("true");
    return true;
}

GraphSection::GraphSection(VaultManager &manager, QWidget *parent)
    : QWidget(parent)
    , m_manager(manager)
    , m_expanded(storedExpansion(UserDefaults::standard()))
    , m_header(new SidebarSectionHeader(QStringLiteral("circle.grid.cross"), StyleKit::styleAccentSecondary(),
                                        tr("Graph"), this))
    , m_tourButton(new GraphIconButton(QStringLiteral("play.fill"), 8,
                                       SidebarStyle::color(StyleKit::styleAccentSecondary(), 0.6), 6,
                                       tr("Tour graph nodes"), m_header))
    , m_openButton(new GraphIconButton(QStringLiteral("arrow.up.left.and.arrow.down.right"), 9,
                                       SidebarStyle::color(StyleKit::styleTextSecondary(), 0.6), 6,
                                       tr("Open graph in window"), m_header))
    , m_body(new QWidget(this))
    , m_bodyLayout(new QVBoxLayout(m_body))
{
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    auto *separator = new QWidget(this);
    separator->setFixedHeight(1);
    separator->setAutoFillBackground(true);
    QPalette palette = separator->palette();
    palette.setColor(QPalette::Window, SidebarStyle::color(StyleKit::styleBorder(), 0.2));
    separator->setPalette(palette);
    layout->addWidget(separator);
    layout->addWidget(m_header);
    layout->addWidget(m_body);

    // The two buttons sit at the trailing end of the header row.
    m_header->setCountVisible(false);
    auto *buttons = new QHBoxLayout(m_header);
    buttons->setContentsMargins(0, 0, 12 - 6, 0);
    buttons->setSpacing(0);
    buttons->addStretch();
    buttons->addWidget(m_tourButton);
    buttons->addWidget(m_openButton);

    m_bodyLayout->setContentsMargins(4, 4, 4, 4);
    connect(m_header, &QAbstractButton::clicked, this, [this] { setExpanded(!m_expanded); });
    connect(m_tourButton, &QAbstractButton::clicked, this, [this] {
        ++m_tourTrigger;
        if (m_graph)
            m_graph->setTourTrigger(m_tourTrigger);
    });
    connect(m_openButton, &QAbstractButton::clicked, this, &GraphSection::openGraphWindow);
    updateExpansion();
}

void GraphSection::setExpanded(bool expanded)
{
    if (m_expanded == expanded)
        return;
    m_expanded = expanded;
    UserDefaults::standard().setValue(expandedKey, expanded);
    updateExpansion();
}

void GraphSection::updateExpansion()
{
    m_header->setExpanded(m_expanded);
    m_tourButton->setVisible(m_expanded);
    m_openButton->setVisible(m_expanded);
    m_body->setVisible(m_expanded);
    if (!m_expanded) {
        delete m_graph.data();
        return;
    }
    if (m_graph)
        return;
    m_graph = new VaultGraphView(m_manager, m_resetTrigger, m_tourTrigger, m_body);
    m_graph->setFixedHeight(graphHeight);
    m_graph->graphView()->setCornerRadius(4);
    m_graph->setActiveFileName(m_activeFileName);
    m_graph->setOnOpenFile([this](const VaultFile &file) {
        if (m_onOpenFile)
            m_onOpenFile(file);
    });
    m_bodyLayout->addWidget(m_graph);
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

void GraphSection::setOnOpenFile(std::function<void(const VaultFile &)> onOpenFile)
{
    m_onOpenFile = std::move(onOpenFile);
}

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
