#pragma once

#include "vault/VaultFile.h"
#include "vault/graph/GraphSimulation.h"

#include <QWidget>

#include <functional>
#include <optional>

class NeonGraphView;
class VaultManager;

// The sidebar's graph: one NeonGraphView over the shared vault, kept in step
// with its inputs. Every change of an input or of the vault takes the first
// of four actions: a new tour trigger starts or ends the tour; a new reset
// trigger rebuilds and resets the layout; a changed note count rebuilds and
// starts it; otherwise only the active note follows the window's document.
// Renames and link edits alone do not rebuild the graph. Nodes and links are
// worked out on a worker (a large vault's take tens of milliseconds), and the
// newest result is placed and shown when it arrives.
class VaultGraphView : public QWidget
{
    Q_OBJECT

public:
    enum class Update { ToggleTour, RebuildAndReset, RebuildAndStart, FollowActiveNote };

    static Update decide(int tourTrigger, int lastTourTrigger, int resetTrigger, int lastResetTrigger,
                         qsizetype nodeCount, qsizetype noteCount);

    // Records the triggers as they are now: only later changes act.
    VaultGraphView(VaultManager &manager, int resetTrigger, int tourTrigger, QWidget *parent = nullptr);

    NeonGraphView *graphView() const { return m_view; }

    void setActiveFileName(const std::optional<QString> &name);
    void setResetTrigger(int trigger);
    void setTourTrigger(int trigger);
    void setOnOpenFile(std::function<void(const VaultFile &)> onOpenFile);

    // Runs the update rules once.
    void refresh();

protected:
    void showEvent(QShowEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    qsizetype noteCountOf(const QList<VaultFile> &files);
    void buildGraph(bool resetLayout);
    void showBuiltGraph(GraphSimulation simulation, bool resetLayout);

    VaultManager &m_manager;
    NeonGraphView *m_view;
    std::optional<QString> m_activeFileName;
    int m_resetTrigger;
    int m_tourTrigger;
    int m_lastResetTrigger;
    int m_lastTourTrigger;
    // The build in flight: newer asks drop older results, and its note count
    // stands for the graph while it runs so one change starts one build.
    quint64 m_buildGeneration = 0;
    std::optional<qsizetype> m_pendingNoteCount;
    QList<VaultFile> m_countedFiles;
    qsizetype m_countedNotes = 0;
};
