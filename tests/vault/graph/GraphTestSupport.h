#pragma once

#include "vault/graph/GraphSimulation.h"

#include <QUrl>

// A note of a made-up vault at the root folder.
inline VaultFile graphNote(const QString &name, const QString &ext = QStringLiteral("md"))
{
    VaultFile file;
    file.name = name;
    file.ext = ext;
    file.relativePath = name + QLatin1Char('.') + ext;
    file.url = QUrl::fromLocalFile(QStringLiteral("/vault/") + file.relativePath);
    return file;
}

// Draws the same sequence every run: 0, 1/7, 2/7 … of each interval, cycling.
inline GraphRandom steppingRandom()
{
    auto counter = std::make_shared<int>(0);
    return [counter](double low, double high) { return low + (high - low) * ((*counter)++ % 8) / 7.0; };
}

// Nodes at the given positions, at rest, with edges.
inline GraphSimulation graphOf(const QList<QPointF> &positions, const QList<GraphEdge> &edges = {})
{
    GraphSimulation simulation;
    for (qsizetype i = 0; i < positions.size(); ++i) {
        GraphNode node;
        node.name = QStringLiteral("N%1").arg(i);
        node.file = std::make_shared<const VaultFile>(graphNote(node.name));
        node.position = positions[i];
        simulation.nodes.append(node);
    }
    simulation.edges = edges;
    for (const GraphEdge &edge : edges) {
        ++simulation.nodes[edge.sourceIndex].linkCount;
        ++simulation.nodes[edge.targetIndex].linkCount;
    }
    return simulation;
}
