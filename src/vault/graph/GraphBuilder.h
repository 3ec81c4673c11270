#pragma once

#include "vault/graph/GraphSimulation.h"

#include <QHash>
#include <QSet>

// Builds the knowledge graph from the vault manager's file list and link
// index: one node per Markdown note, one edge per linked pair of notes.
namespace GraphBuilder {

// Sidebar placement: a ring of 0.4 × min(w, h) about the centre with a little
// jitter and a small random start velocity.
constexpr QSizeF defaultSimBounds{280, 200};
// The floating window's simulation area.
constexpr QSizeF windowSimBounds{700, 500};

bool isNote(const VaultFile &file);
qsizetype noteCount(const QList<VaultFile> &files);

// The notes and their links without placement: every node at the origin, at
// rest. Touches nothing but its arguments, so a large vault's graph can be
// worked out away from the main thread.
GraphSimulation linkedNotes(const QList<VaultFile> &files, const QHash<QString, QSet<QString>> &forwardLinks,
                            const std::optional<QString> &activeFileName);

// Places linked notes as the sidebar starts them (see buildSidebarGraph).
void placeForSidebar(GraphSimulation &simulation, const QSizeF &bounds, const GraphRandom &random);

// The sidebar's graph over `bounds` (an empty or zero-width size means
// defaultSimBounds). No Markdown notes: std::nullopt, the caller keeps what it had.
std::optional<GraphSimulation> buildSidebarGraph(const QList<VaultFile> &files,
                                                 const QHash<QString, QSet<QString>> &forwardLinks,
                                                 const std::optional<QString> &activeFileName, const QSizeF &bounds,
                                                 const GraphRandom &random);

// The floating window's graph: a ring of radius 200 about (350, 250), still,
// turning slowly. Without notes, an empty slow-orbit simulation.
GraphSimulation buildWindowGraph(const QList<VaultFile> &files, const QHash<QString, QSet<QString>> &forwardLinks,
                                 const std::optional<QString> &activeFileName, const GraphRandom &random);

// The first node whose name equals `name` ignoring case.
std::optional<int> nodeIndexNamed(const GraphSimulation &simulation, const std::optional<QString> &name);

// A fresh ring of 0.25 × min(w, h) with jitter of ±15, for a layout reset.
QList<QPointF> resetPositions(qsizetype nodeCount, const QSizeF &bounds, const GraphRandom &random);
// A shake of ±2.5 per axis and node that sets a settled layout moving again.
QList<QPointF> reheatKicks(qsizetype nodeCount, const GraphRandom &random);

} // namespace GraphBuilder
