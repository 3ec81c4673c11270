#include "vault/graph/GraphBuilder.h"

#include <cmath>
#include <numbers>

namespace GraphBuilder {

namespace {

QList<VaultFile> notesOf(const QList<VaultFile> &files)
{
    QList<VaultFile> notes;
    for (const VaultFile &file : files) {
        if (isNote(file))
            notes.append(file);
    }
    return notes;
}

QPointF onRing(const QPointF &centre, double radius, qsizetype i, qsizetype n)
{
    const double angle = 2 * std::numbers::pi * double(i) / double(n);
    return centre + radius * QPointF(std::cos(angle), std::sin(angle));
}

// Nodes with placement, then edges and the active node by the shared rules.
GraphSimulation connect(const QList<VaultFile> &notes, const QHash<QString, QSet<QString>> &forwardLinks,
                        const std::optional<QString> &activeFileName,
                        const std::function<void(GraphNode &, qsizetype)> &place)
{
    GraphSimulation simulation;
    QHash<QString, int> nameIndex;
    for (qsizetype i = 0; i < notes.size(); ++i) {
        GraphNode node;
        node.name = notes[i].name;
        node.file = notes[i];
        place(node, i);
        simulation.nodes.append(node);
        // A later note of the same name (ignoring case) takes the links.
        nameIndex.insert(notes[i].name.toLower(), int(i));
    }

    QSet<QString> pairs;
    for (const VaultFile &note : notes) {
        const QString name = note.name.toLower();
        const int source = nameIndex.value(name);
        const auto targets = forwardLinks.constFind(name);
        if (targets == forwardLinks.constEnd())
            continue;
        for (const QString &target : *targets) {
            const auto found = nameIndex.constFind(target);
            if (found == nameIndex.constEnd() || *found == source)
                continue;
            const int other = *found;
            const QString key = QString::number(std::min(source, other)) + QLatin1Char('-')
                + QString::number(std::max(source, other));
            if (pairs.contains(key))
                continue;
            pairs.insert(key);
            simulation.edges.append({source, other});
            ++simulation.nodes[source].linkCount;
            ++simulation.nodes[other].linkCount;
        }
    }

    if (activeFileName) {
        const auto found = nameIndex.constFind(activeFileName->toLower());
        if (found != nameIndex.constEnd())
            simulation.activeNodeIndex = *found;
    }
    return simulation;
}

} // namespace

bool isNote(const VaultFile &file)
{
    return file.ext == QLatin1String("md") || file.ext == QLatin1String("markdown");
}

qsizetype noteCount(const QList<VaultFile> &files)
{
    return std::count_if(files.cbegin(), files.cend(), isNote);
}

std::optional<GraphSimulation> buildSidebarGraph(const QList<VaultFile> &files,
                                                 const QHash<QString, QSet<QString>> &forwardLinks,
                                                 const std::optional<QString> &activeFileName, const QSizeF &bounds,
                                                 const GraphRandom &random)
{
    const QList<VaultFile> notes = notesOf(files);
    if (notes.isEmpty())
        return std::nullopt;
    const QSizeF area = bounds.width() > 0 ? bounds : defaultSimBounds;
    const double radius = 0.4 * std::min(area.width(), area.height());
    const QPointF centre(area.width() / 2, area.height() / 2);
    return connect(notes, forwardLinks, activeFileName, [&](GraphNode &node, qsizetype i) {
        const QPointF jitter(random(-10, 10), random(-10, 10));
        node.position = onRing(centre, radius, i, notes.size()) + jitter;
        node.velocity = QPointF(random(-1.5, 1.5), random(-1.5, 1.5));
    });
}

GraphSimulation buildWindowGraph(const QList<VaultFile> &files, const QHash<QString, QSet<QString>> &forwardLinks,
                                 const std::optional<QString> &activeFileName, const GraphRandom &random)
{
    const QList<VaultFile> notes = notesOf(files);
    GraphSimulation simulation = connect(notes, forwardLinks, activeFileName, [&](GraphNode &node, qsizetype i) {
        const QPointF jitter(random(-10, 10), random(-10, 10));
        node.position = onRing(QPointF(350, 250), 200, i, notes.size()) + jitter;
    });
    simulation.slowOrbit = true;
    return simulation;
}

std::optional<int> nodeIndexNamed(const GraphSimulation &simulation, const std::optional<QString> &name)
{
    if (!name)
        return std::nullopt;
    for (qsizetype i = 0; i < simulation.nodes.size(); ++i) {
        if (simulation.nodes[i].name.toLower() == name->toLower())
            return int(i);
    }
    return std::nullopt;
}

QList<QPointF> resetPositions(qsizetype nodeCount, const QSizeF &bounds, const GraphRandom &random)
{
    const QPointF centre(bounds.width() / 2, bounds.height() / 2);
    const double radius = 0.25 * std::min(bounds.width(), bounds.height());
    QList<QPointF> positions;
    positions.reserve(nodeCount);
    for (qsizetype i = 0; i < nodeCount; ++i) {
        const QPointF jitter(random(-15, 15), random(-15, 15));
        positions.append(onRing(centre, radius, i, nodeCount) + jitter);
    }
    return positions;
}

QList<QPointF> reheatKicks(qsizetype nodeCount, const GraphRandom &random)
{
    QList<QPointF> kicks;
    kicks.reserve(nodeCount);
    for (qsizetype i = 0; i < nodeCount; ++i)
        kicks.append(QPointF(random(-2.5, 2.5), random(-2.5, 2.5)));
    return kicks;
}

} // namespace GraphBuilder
