/*
 * Turns a vault's file list and its table of links into a graph of nodes and edges, and computes
 * starting positions for the nodes. Both graph variants share one routine that creates the nodes,
 * joins them and finds the active one; they differ in placement, which the window graph does while
 * nodes are created and the sidebar graph does afterwards. Nodes are identified by their index
 * throughout, so positions and kicks are returned in node order. Nothing is kept between calls,
 * and randomness comes from the function the caller passes in.
 */
#include "vault/graph/GraphBuilder.h"

#include <cmath>
#include <numbers>

namespace GraphBuilder {

namespace {

// Keeps the order of the files, which fixes the node indices: node i is made from note i of this
// list.
QList<VaultFile> notesOf(const QList<VaultFile> &files)
{
    QList<VaultFile> notes;
    for (const VaultFile &file : files) {
        if (isNote(file))
            notes.append(file);
    }
    return notes;
}

// `n` must not be zero; the callers here loop up to `n`, so they never call with an empty ring.
// With centre (350, 250), radius 200 and n = 4, index 0 lands at (550, 250) and index 1 at (350,
// 450).
QPointF onRing(const QPointF &centre, double radius, qsizetype i, qsizetype n)
{
    const double angle = 2 * std::numbers::pi * double(i) / double(n);
    return centre + radius * QPointF(std::cos(angle), std::sin(angle));
}

// Nodes with placement, then edges and the active node by the shared rules.
// Runs on every rescan that changes the note count, so a large vault must not
// pay for a string per link: pairs are keyed by their two indices.
GraphSimulation connect(const QList<VaultFile> &notes, const QHash<QString, QSet<QString>> &forwardLinks,
                        const std::optional<QString> &activeFileName,
                        const std::function<void(GraphNode &, qsizetype)> &place)
{
    GraphSimulation simulation;
    simulation.nodes.reserve(notes.size());
    QList<QString> lowerNames;
    lowerNames.reserve(notes.size());
    QHash<QString, int> nameIndex;
    nameIndex.reserve(notes.size());
    for (qsizetype i = 0; i < notes.size(); ++i) {
        GraphNode node;
        node.name = notes[i].name;
        node.file = std::make_shared<const VaultFile>(notes[i]);
        // Placement happens before the node is moved into the list, so the callback must not look
        // for it in the simulation.
        place(node, i);
        simulation.nodes.append(std::move(node));
        // A later note of the same name (ignoring case) takes the links.
        lowerNames.append(notes[i].name.toLower());
        nameIndex.insert(lowerNames.last(), int(i));
    }

    QSet<quint64> pairs;
    // Names shared by several notes occur here more than once, but each time they resolve to the
    // same source index, and the pair set stops their edges from being added again.
    for (const QString &name : std::as_const(lowerNames)) {
        // Keys and targets of the link table must already be in lower case, since both are looked
        // up unchanged against lower-case names.
        const auto targets = forwardLinks.constFind(name);
        if (targets == forwardLinks.constEnd())
            continue;
        const int source = nameIndex.value(name);
        for (const QString &target : *targets) {
            const auto found = nameIndex.constFind(target);
            // Links to names that no note has, and links from a note to itself, produce no edge.
            if (found == nameIndex.constEnd() || *found == source)
                continue;
            const int other = *found;
            // Putting the smaller index in the upper half gives both directions one key: 5 to 2
            // and 2 to 5 both become (2 << 32) | 5. Two notes that link to each other thus get one
            // edge, in the direction met first.
            const quint64 key = (quint64(quint32(std::min(source, other))) << 32) | quint32(std::max(source, other));
            if (pairs.contains(key))
                continue;
            pairs.insert(key);
            simulation.edges.append({source, other});
            // Counts distinct neighbours rather than links, because repeated pairs have been
            // skipped above.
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

// The extension is compared exactly, including case. Node creation and the note count both use
// this test, so the count equals the number of nodes a graph of the same files gets.
bool isNote(const VaultFile &file)
{
    return file.ext == QLatin1String("md") || file.ext == QLatin1String("markdown");
}

qsizetype noteCount(const QList<VaultFile> &files)
{
    return std::count_if(files.cbegin(), files.cend(), isNote);
}

// The empty callback leaves every node where its default puts it, so a caller that wants a layout
// has to place the nodes afterwards.
GraphSimulation linkedNotes(const QList<VaultFile> &files, const QHash<QString, QSet<QString>> &forwardLinks,
                            const std::optional<QString> &activeFileName)
{
    return connect(notesOf(files), forwardLinks, activeFileName, [](GraphNode &, qsizetype) {});
}

void placeForSidebar(GraphSimulation &simulation, const QSizeF &bounds, const GraphRandom &random)
{
    // Bounds without a positive width are replaced by the default size. An area of 300 by 200
    // gives centre (150, 100) and radius 80.
    const QSizeF area = bounds.width() > 0 ? bounds : defaultSimBounds;
    const double radius = 0.4 * std::min(area.width(), area.height());
    const QPointF centre(area.width() / 2, area.height() / 2);
    const qsizetype count = simulation.nodes.size();
    for (qsizetype i = 0; i < count; ++i) {
        GraphNode &node = simulation.nodes[i];
        const QPointF jitter(random(-10, 10), random(-10, 10));
        node.position = onRing(centre, radius, i, count) + jitter;
        node.velocity = QPointF(random(-1.5, 1.5), random(-1.5, 1.5));
    }
}

std::optional<GraphSimulation> buildSidebarGraph(const QList<VaultFile> &files,
                                                 const QHash<QString, QSet<QString>> &forwardLinks,
                                                 const std::optional<QString> &activeFileName, const QSizeF &bounds,
                                                 const GraphRandom &random)
{
    GraphSimulation simulation = linkedNotes(files, forwardLinks, activeFileName);
    // Files without a single note give no graph at all, rather than an empty one.
    if (simulation.nodes.isEmpty())
        return std::nullopt;
    placeForSidebar(simulation, bounds, random);
    return simulation;
}

GraphSimulation buildWindowGraph(const QList<VaultFile> &files, const QHash<QString, QSet<QString>> &forwardLinks,
                                 const std::optional<QString> &activeFileName, const GraphRandom &random)
{
    const QList<VaultFile> notes = notesOf(files);
    // The lambda refers to the local list of notes for the ring size, which is fine because it is
    // only called before `connect` returns. The ring is fixed and independent of any view size,
    // and velocities are not set here.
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

// The ring is tighter than the sidebar's first layout: 400 by 300 gives centre (200, 150) and
// radius 75. The bounds are used as given, with no default for an empty size.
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

// Entry i is meant for node i; nothing is applied here, and a count of zero gives an empty list.
QList<QPointF> reheatKicks(qsizetype nodeCount, const GraphRandom &random)
{
    QList<QPointF> kicks;
    kicks.reserve(nodeCount);
    for (qsizetype i = 0; i < nodeCount; ++i)
        kicks.append(QPointF(random(-2.5, 2.5), random(-2.5, 2.5)));
    return kicks;
}

} // namespace GraphBuilder
